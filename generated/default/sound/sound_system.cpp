// The sound system's operations: bank creation, cues played by name into the
// eight slots, slot volumes, stops and fades, the listed categories, the tick
// callback word and the engine's notifications.
//
//   Banks         CreateBanks, GetEngine, GetBankRecords
//   Cues          PlayByName, QueueCue, SetSlotVolume, ResetSlot, StartSlotFade
//   Categories    SetCategoryVolume, StopCategory, PauseCategory
//   Thread words  SetTickCallback
//   Engine        OnNotification

#include <algorithm>
#include <cstring>

#include "generated/default/sound/sound_system.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::audio::xact::CueProperties;
using xrt::audio::xact::kNoIndex;
using xrt::audio::xact::kNotifyCueStop;
using xrt::audio::xact::kNotifyWaveBankPrepared;
using xrt::audio::xact::Notification;
using xrt::audio::xact::NotificationDescription;
using xrt::audio::xact::StreamingParameters;

constexpr int32_t kInMemoryWaveBank = -1;
constexpr uint16_t kStreamingPacketSize = 64;
constexpr uint32_t kStopImmediately = 1;
constexpr uint32_t kSourceChannels = 2;

// A bank that can play: in range and its wave bank prepared.
gp<SoundBankRecord> PlayableBank(gp<SoundSystem> sound, uint32_t bank) {
  if (bank >= kSoundBankCount || !sound->banks[bank].prepared) return gp<SoundBankRecord>();
  return gp<SoundBankRecord>(sound.address() + uint32_t(offsetof(SoundSystem, banks)) +
                             bank * uint32_t(sizeof(SoundBankRecord)));
}

gp<SoundSlot> SlotOf(gp<SoundSystem> sound, uint32_t slot) {
  return gp<SoundSlot>(sound.address() + uint32_t(offsetof(SoundSystem, slots)) +
                       slot * uint32_t(sizeof(SoundSlot)));
}

// Byte comparison up to and including the terminating zero; the cue's
// friendly name is a fixed field, so the comparison stops at its end.
bool SameCueName(const uint8_t* base, const CueProperties& cue, uint32_t name) {
  for (uint32_t i = 0; i < xrt::audio::xact::kCueNameLength; ++i) {
    const char wanted = char(base[name + i]);
    if (cue.friendly_name[i] != wanted) return false;
    if (wanted == 0) return true;
  }
  return false;
}

bool SameText(const uint8_t* base, uint32_t a, uint32_t b) {
  return std::strcmp(reinterpret_cast<const char*>(base + a), reinterpret_cast<const char*>(base + b)) == 0;
}

// A description of the cue-stop notification of one cue, the other fields 0.
void DescribeCueStop(gp<NotificationDescription> description, uint32_t cue) {
  std::memset(description.get(), 0, sizeof(NotificationDescription));
  description->type = kNotifyCueStop;
  description->cue = cue;
}

uint32_t CreateBanks(GuestContext& c, gp<SoundBankRecord> record) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return 0;
  if (!record->sound_data || !record->sound_data_size) return 0;

  const uint32_t engine = sound->engine;
  const uint32_t at = record.address();
  if (SoundFailed(c.CallVirtual<int32_t>(gp<void>(engine), kEngineCreateSoundBank, record->sound_data.get(),
                                    record->sound_data_size.get(), 0u, 0u,
                                    at + uint32_t(offsetof(SoundBankRecord, sound_bank))))) {
    return 0;
  }

  if (record->wave_file == kInMemoryWaveBank) {
    if (SoundFailed(c.CallVirtual<int32_t>(gp<void>(engine), kEngineCreateInMemoryWaveBank, record->wave_data.get(),
                                      record->wave_data_size.get(), 0u, 0u,
                                      at + uint32_t(offsetof(SoundBankRecord, wave_bank))))) {
      return 0;
    }
    record->prepared = 1;
    return 1;
  }

  // A streaming wave bank is prepared by its notification.
  StackFrame frame(c.ctx, c.base, sizeof(StreamingParameters));
  const gp<StreamingParameters> parameters = frame.Alloc<StreamingParameters>();
  std::memset(parameters.get(), 0, sizeof(StreamingParameters));
  parameters->file = uint32_t(record->wave_file.get());
  parameters->packet_size = kStreamingPacketSize;
  return SoundFailed(c.CallVirtual<int32_t>(gp<void>(engine), kEngineCreateStreamingWaveBank, parameters,
                                       at + uint32_t(offsetof(SoundBankRecord, wave_bank))))
             ? 0
             : 1;
}

uint32_t QueueCue(GuestContext& c, gp<SoundSystem> sound, uint32_t slot, uint32_t bank, uint32_t cue_index,
                  float volume) {
  if (!sound || slot >= kSoundSlotCount) return 0;
  const gp<SoundBankRecord> record = PlayableBank(sound, bank);
  if (!record) return 0;

  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>) + sizeof(NotificationDescription));
  const gp<be<uint32_t>> cue = frame.Alloc<be<uint32_t>>();
  *cue = 0;
  if (SoundFailed(c.CallVirtual<int32_t>(gp<void>(record->sound_bank.get()), kSoundBankPlay, uint32_t(cue_index & 0xFFFF),
                                    0u, 0u, cue))) {
    return 0;
  }

  // A cue already in the slot plays on untracked: its stop notification no
  // longer matches the slot.
  const gp<SoundSlot> target = SlotOf(sound, slot);
  {
    SoundLockScope lock(c);
    target->cue = cue->get();
    target->active = 1;
    target->started = 1;
    target->volume = volume;
    target->fade_length = 0;
    target->fade_countdown = 0;
  }

  const gp<NotificationDescription> stop = frame.Alloc<NotificationDescription>(1, 4);
  DescribeCueStop(stop, cue->get());
  stop->cue_index = kNoIndex;
  stop->context = target.address();
  c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineRegisterNotification, stop);

  SetSoundSlotVolume(c, sound, slot, volume);
  return 1;
}

uint32_t PlayByName(GuestContext& c, uint32_t slot, uint32_t bank, gp<GuestString> name, float volume) {
  uint32_t started = 0;
  const gp<SoundSystem> sound = TheSoundSystem(c);
  const gp<SoundBankRecord> record = sound ? PlayableBank(sound, bank) : gp<SoundBankRecord>();
  if (record) {
    const gp<void> sound_bank(record->sound_bank.get());
    // The properties start on 8 bytes.
    StackFrame frame(c.ctx, c.base, 8 + sizeof(CueProperties));
    const gp<be<uint16_t>> count = frame.Alloc<be<uint16_t>>();
    *count = 0;
    c.CallVirtual<int32_t>(sound_bank, kSoundBankGetNumCues, count);
    const gp<CueProperties> properties = frame.Alloc<CueProperties>();
    const uint32_t text = TextOf(name);
    for (uint32_t i = 0; i < count->get(); ++i) {
      std::memset(properties.get(), 0, sizeof(CueProperties));
      c.CallVirtual<int32_t>(sound_bank, kSoundBankGetCueProperties, i, properties);
      if (SameCueName(c.base, *properties, text)) {
        started = QueueCue(c, sound, slot, bank, i, volume);
        break;
      }
    }
  }
  // The name is the call's own.
  ReleaseString(c, name);
  return started;
}

void StartSlotFade(GuestContext& c, uint32_t slot, uint32_t length) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound || slot >= kSoundSlotCount) return;
  const gp<SoundSlot> target = SlotOf(sound, slot);
  SoundLockScope lock(c);
  target->fade_length = length;
  target->fade_countdown = length;
  target->fade_level = NeutralSoundLevel(c);
}

void SetCategoryVolume(GuestContext& c, uint32_t name, float volume) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return;

  for (uint32_t i = 0; i < CategoryCount(sound); ++i) {
    if (!SameText(c.base, CategoryName(sound, i), name)) continue;
    *CategoryVolume(sound, i) = volume;
    // While muted the stored volume waits for the restore.
    if (sound->categories_muted) return;
    break;
  }

  const uint16_t index = SoundCategoryIndex(c, sound, name);
  if (index != kNoIndex) c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineSetVolume, uint32_t(index), volume);
}

void StopCategory(GuestContext& c, uint32_t name) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return;
  const uint16_t index = SoundCategoryIndex(c, sound, name);
  if (index != kNoIndex) {
    c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineStopCategory, uint32_t(index), kStopImmediately);
  }
}

void PauseCategory(GuestContext& c, uint32_t name, uint32_t pause) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return;
  const uint16_t index = SoundCategoryIndex(c, sound, name);
  if (index != kNoIndex) c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEnginePause, uint32_t(index), pause);
}

// A module installs its sound routine here and removes it before it is
// unloaded. A call of the old routine may be running on the sound thread
// outside SoundLock; the sound thread holds SoundTickLock across every call,
// so taking it here waits for that call to finish, and a routine that removes
// itself from the sound thread passes (the lock is recursive).
void SetTickCallback(GuestContext& c, gp<SoundSystem> sound, uint32_t routine) {
  // The start-up block hands out the sound system's address, 0 while none runs.
  if (!sound) return;
  {
    SoundLockScope lock(c);
    sound->tick_callback = routine;
  }
  c.Import("RtlEnterCriticalSection", c.Address(sym::SoundTickLock));
  c.Import("RtlLeaveCriticalSection", c.Address(sym::SoundTickLock));
}

}  // namespace

uint32_t GetSoundEngine(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  return sound ? sound->engine.get() : 0;
}

uint32_t GetSoundBankRecords(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  return sound && sound->engine ? sound.address() + uint32_t(offsetof(SoundSystem, banks)) : 0;
}

uint16_t SoundCategoryIndex(GuestContext& c, gp<SoundSystem> sound, uint32_t name) {
  return uint16_t(c.CallVirtual<uint32_t>(gp<void>(sound->engine.get()), kEngineGetCategory, name) & 0xFFFF);
}

void SetSoundSlotVolume(GuestContext& c, gp<SoundSystem> sound, uint32_t slot, float volume) {
  if (!sound || slot >= kSoundSlotCount) return;
  const gp<SoundSlot> target = SlotOf(sound, slot);
  uint32_t cue = 0;
  {
    SoundLockScope lock(c);
    target->volume = volume;
    cue = target->cue;
  }
  if (!cue) return;

  // The volume scales the two source channels onto the first two outputs
  // without cross-feed. The template covers at most eight outputs.
  const uint32_t outputs = std::min<uint32_t>(sound->channel_count, kMaxMixChannels);
  StackFrame frame(c.ctx, c.base, sizeof(sound->coefficients));
  const gp<be<float>> block = frame.Alloc<be<float>>(2 * kMaxMixChannels, 4);
  std::memcpy(block.get(), sound->coefficients, sizeof(sound->coefficients));
  const float neutral = NeutralSoundLevel(c);
  block[0] = volume;
  block[1] = neutral;
  block[2] = neutral;
  block[3] = volume;
  c.CallVirtual<int32_t>(gp<void>(cue), kCueSetMatrixCoefficients, kSourceChannels, outputs, block);
}

void ResetSoundSlot(GuestContext& c, uint32_t slot) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound || slot >= kSoundSlotCount) return;
  const gp<SoundSlot> target = SlotOf(sound, slot);
  uint32_t cue = 0;
  {
    SoundLockScope lock(c);
    cue = target->cue;
    std::memset(target.get(), 0, sizeof(SoundSlot));
  }
  if (!cue) return;

  StackFrame frame(c.ctx, c.base, sizeof(NotificationDescription));
  const gp<NotificationDescription> stop = frame.Alloc<NotificationDescription>(1, 4);
  DescribeCueStop(stop, cue);
  c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineUnregisterNotification, stop);
  c.CallVirtual<int32_t>(gp<void>(cue), kCueDestroy);
}

void OnSoundNotification(GuestContext& c, uint32_t address) {
  const gp<Notification> notification(address);
  switch (notification->type.get()) {
    case kNotifyCueStop: {
      const gp<SoundSlot> slot(notification->context.get());
      SoundLockScope lock(c);
      if (slot->cue == notification->cue.cue.get()) slot->active = 0;
      break;
    }
    case kNotifyWaveBankPrepared: {
      const gp<SoundSystem> sound = TheSoundSystem(c);
      if (!sound) break;
      for (SoundBankRecord& record : sound->banks) {
        if (record.wave_bank == notification->wave_bank.wave_bank.get()) record.prepared = 1;
      }
      break;
    }
    default:
      break;
  }
}

XRT_GUEST_ROUTINE(sym::SoundSystem_CreateBanks, CreateBanks);
XRT_GUEST_ROUTINE(sym::SoundSystem_PlayByName, PlayByName);
XRT_GUEST_ROUTINE(sym::SoundSystem_QueueCue, QueueCue);
XRT_GUEST_ROUTINE(sym::SoundSystem_SetSlotVolume, SetSoundSlotVolume);
XRT_GUEST_ROUTINE(sym::SoundSystem_ResetSlot, ResetSoundSlot);
XRT_GUEST_ROUTINE(sym::SoundSystem_StartSlotFade, StartSlotFade);
XRT_GUEST_ROUTINE(sym::SoundSystem_SetCategoryVolume, SetCategoryVolume);
XRT_GUEST_ROUTINE(sym::SoundSystem_StopCategory, StopCategory);
XRT_GUEST_ROUTINE(sym::SoundSystem_PauseCategory, PauseCategory);
XRT_GUEST_ROUTINE(sym::SoundSystem_GetEngine, GetSoundEngine);
XRT_GUEST_ROUTINE(sym::SoundSystem_GetBankRecords, GetSoundBankRecords);
XRT_GUEST_ROUTINE(sym::SoundSystem_SetTickCallback, SetTickCallback);
XRT_GUEST_ROUTINE(sym::SoundSystem_OnNotification, OnSoundNotification);

}  // namespace orvane::main_image
