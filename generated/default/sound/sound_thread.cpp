// The sound system's start and stop and the sound thread that owns the
// engine: its loop calls the tick callback on every pass and services the
// slots, the listed categories and the engine's periodic work on every
// sixteenth.
//
//   Start    StartSoundSystem, SoundSystem::SoundSystem, StartSoundThread
//   Thread   SoundThreadEntry, SoundThreadMain, CreateEngine, ProcessRequests,
//            ShutdownEngine
//   Stop     Stop, StopThread, FreeTables, WaitForever

#include <algorithm>
#include <cstring>

#include "generated/default/frontend/storage_task.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::audio::xact::kNoIndex;
using xrt::audio::xact::kNotifyFlagPersist;
using xrt::audio::xact::kNotifyWaveBankPrepared;
using xrt::audio::xact::MixFormat;
using xrt::audio::xact::NotificationDescription;
using xrt::audio::xact::RuntimeParameters;

constexpr uint32_t kSoundSystemSize = 632;
constexpr uint32_t kSettingsAttributes = 0xA0000000;  // physical memory
constexpr uint32_t kCreateSuspended = 4;
constexpr uint32_t kSoundProcessor = 4;
constexpr uint32_t kTimeCritical = 15;
constexpr uint32_t kNoTimeOut = 0xFFFFFFFF;
constexpr uint32_t kPassTime = 1;  // milliseconds
constexpr uint32_t kWaitSignalled = 0;
// SoundThreadMain raises the counter before testing it, so from 0 the first service falls on pass
// 16, when 15 + 1 wraps to 0, and the next on pass 32.
constexpr uint32_t kServicePasses = 16;
constexpr uint32_t kLookAheadTime = 250;
constexpr uint32_t kSettingsHandedOver = 1;

void WaitForever(GuestContext& c, uint32_t handle) { c.Import("WaitForSingleObject", handle, kNoTimeOut); }

gp<SoundSystem> ConstructSoundSystem(GuestContext& c, gp<SoundSystem> sound) {
  sound->engine = 0;
  sound->settings = 0;
  sound->settings_size = 0;
  std::memset(sound->banks, 0, sizeof(sound->banks));
  sound->thread = 0;
  sound->start_event = 0;
  sound->stop_event = 0;
  sound->tick_callback = 0;
  sound->pass_counter = 0;
  ConstructVector(c, sound.at<GuestVector>(offsetof(SoundSystem, category_names)));
  ConstructVector(c, sound.at<GuestVector>(offsetof(SoundSystem, category_volumes)));
  sound->categories_muted = 0;
  return sound;
}

void CreateEngine(GuestContext& c, gp<SoundSystem> sound) {
  // Runs before start_event is set, so the bank records may be filled once StartSoundThread has
  // returned; anything filled earlier would be wiped here.
  std::memset(sound->banks, 0, sizeof(sound->banks));
  std::memset(sound->slots, 0, sizeof(sound->slots));

  const uint32_t engine_word = sound.address() + uint32_t(offsetof(SoundSystem, engine));
  if (SoundFailed(c.Call<int32_t>(sym::XACT3CreateEngine, 0u, engine_word))) return;
  const gp<void> engine(sound->engine.get());

  // The mix format starts on 8 bytes.
  StackFrame frame(c.ctx, c.base, 48 + sizeof(MixFormat) + sizeof(NotificationDescription));
  const gp<RuntimeParameters> parameters = frame.Alloc<RuntimeParameters>();
  std::memset(parameters.get(), 0, sizeof(RuntimeParameters));
  parameters->look_ahead_time = kLookAheadTime;
  // Both words are needed: StartSoundSystem leaves them 0 without data or room for the copy, and
  // the zeroed parameters then name no global settings.
  if (sound->settings && sound->settings_size) {
    parameters->global_settings = sound->settings.get();
    parameters->global_settings_size = sound->settings_size.get();
    parameters->global_settings_flags = kSettingsHandedOver;
  }
  parameters->notification_callback = c.Address(sym::SoundSystem_OnNotification);
  if (SoundFailed(c.CallVirtual<int32_t>(engine, kEngineInitialize, parameters))) return;

  const gp<MixFormat> format = frame.Alloc<MixFormat>();
  std::memset(format.get(), 0, sizeof(MixFormat));
  if (SoundFailed(c.CallVirtual<int32_t>(engine, kEngineGetFinalMixFormat, format))) return;
  const uint32_t channels = format->channels;
  // channel_count keeps the engine's full number while the fill stops at the array's end: 6
  // channels set 12 coefficients, 10 channels set 16, not 20. Code that indexes the coefficients
  // by channel_count needs the same limit.
  sound->channel_count = channels;
  const float neutral = NeutralSoundLevel(c);
  for (uint32_t i = 0; i < 2 * std::min(channels, kMaxMixChannels); ++i) sound->coefficients[i] = neutral;

  const gp<NotificationDescription> prepared = frame.Alloc<NotificationDescription>(1, 4);
  std::memset(prepared.get(), 0, sizeof(NotificationDescription));
  prepared->type = kNotifyWaveBankPrepared;
  // Without the persist flag the registration would end with the first notification, and wave
  // banks prepared later would go unreported.
  prepared->flags = kNotifyFlagPersist;
  prepared->cue_index = kNoIndex;
  c.CallVirtual<int32_t>(engine, kEngineRegisterNotification, prepared);
}

// The front end's sound gate; a front end without its services task or
// listener yet holds the categories too.
bool SoundGateOpen(GuestContext& c) {
  const gp<StorageTask> storage = TheStorageTask(c);
  if (!storage) return false;
  const gp<NotifyListener> listener(storage->console.get());
  if (!listener) return false;
  const gp<SystemStatus> status = listener->status;
  return status && status->player_control;
}

// Sets every listed category that the engine has to one volume each.
template <typename VolumeOf>
void SetListedCategories(GuestContext& c, gp<SoundSystem> sound, VolumeOf volume_of) {
  // The engine's index comes from the name while i goes to volume_of unchanged, so skipping a
  // category the engine lacks does not shift the volumes of those after it.
  for (uint32_t i = 0; i < CategoryCount(sound); ++i) {
    const uint16_t index = SoundCategoryIndex(c, sound, CategoryName(sound, i));
    if (index != kNoIndex) {
      c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineSetVolume, uint32_t(index), volume_of(i));
    }
  }
}

// Moves each slot's fade on by one step under SoundLock, then acts on the copied cue and level
// once the lock is released. A value still at the neutral level means there is nothing to do.
void ServiceSlots(GuestContext& c, gp<SoundSystem> sound) {
  const float neutral = NeutralSoundLevel(c);
  for (uint32_t i = 0; i < kSoundSlotCount; ++i) {
    SoundSlot& slot = sound->slots[i];
    float value = neutral;
    uint32_t cue = 0;
    {
      SoundLockScope lock(c);
      if (slot.fade_length) {
        const uint32_t was = slot.fade_countdown;
        // With volume 0.8 and both fade words at 4, the passes give 0.8 * 3 / 4 = 0.6, then 0.4
        // and 0.2; the fourth finds was at 1, takes the end level and clears fade_length, which
        // ends the fade.
        slot.fade_countdown = was - 1;
        if (was == 1) {
          value = c.Data<be<float>>(sym::SoundFadeEndLevel)->get();
          slot.fade_length = 0;
        } else {
          const float steps = float(int32_t(slot.fade_countdown.get()));
          value = slot.volume.get() * steps / float(int32_t(slot.fade_length.get()));
        }
      }
      cue = slot.cue;
    }
    // An empty slot's fade still counts down but is applied to nothing. With a cue, a level below
    // the neutral one resets the slot and a level above it becomes the new volume.
    if (!cue || value == neutral) continue;
    if (value < neutral) {
      ResetSoundSlot(c, i);
    } else {
      SetSoundSlotVolume(c, sound, i, value);
    }
  }
}

void ServiceCategories(GuestContext& c, gp<SoundSystem> sound) {
  if (sound->category_names.first == sound->category_names.last) return;
  const bool open = SoundGateOpen(c);
  // The flag limits the work to changes of the gate: volumes go out once when it closes and once
  // when it opens. An empty list returns before the flag is touched, so a list first filled while
  // the gate is closed still gets muted.
  if (!open && !sound->categories_muted) {
    const float neutral = NeutralSoundLevel(c);
    SetListedCategories(c, sound, [neutral](uint32_t) { return neutral; });
    sound->categories_muted = 1;
  } else if (open && sound->categories_muted == 1) {
    SetListedCategories(c, sound, [sound](uint32_t i) { return CategoryVolume(sound, i)->get(); });
    sound->categories_muted = 0;
  }
}

void ProcessRequests(GuestContext& c, gp<SoundSystem> sound) {
  // If CreateEngine could not make an engine, the thread keeps calling the tick callback and this
  // returns at once.
  if (!sound || !sound->engine) return;
  ServiceSlots(c, sound);
  ServiceCategories(c, sound);
  c.CallVirtual<int32_t>(gp<void>(sound->engine.get()), kEngineDoWork);
}

void ShutdownEngine(GuestContext& c, gp<SoundSystem> sound) {
  if (const gp<void> engine(sound->engine.get()); engine) {
    // The engine goes first because its banks may still use the wave data, sound data and
    // streaming files that the loop below releases.
    c.CallVirtual<int32_t>(engine, kEngineShutDown);
    c.CallVirtual<uint32_t>(engine, kEngineRelease);
    sound->engine = 0;
  }
  for (SoundBankRecord& record : sound->banks) {
    const int32_t file = record.wave_file;
    if (file != -1 && file != 0) c.Import("CloseHandle", uint32_t(file));
    if (record.wave_data) GuestDeleteArray(c, record.wave_data);
    if (record.sound_data) GuestDeleteArray(c, record.sound_data);
  }
  std::memset(sound->banks, 0, sizeof(sound->banks));
}

void SoundThreadMain(GuestContext& c, gp<SoundSystem> sound) {
  CreateEngine(c, sound);
  // Set whether or not CreateEngine succeeded, since StartSoundThread waits on it without a time
  // limit.
  c.Import("SetEvent", sound->start_event.get());

  const uint32_t tick_lock = c.Address(sym::SoundTickLock);
  for (;;) {
    // A routine being removed waits on SoundTickLock until its call is over.
    c.Import("RtlEnterCriticalSection", tick_lock);
    // The locks nest with SoundTickLock outside and SoundLock inside; code that needs both must
    // take them in this order, or it and the sound thread can deadlock.
    uint32_t tick = 0;
    {
      SoundLockScope lock(c);
      tick = sound->tick_callback;
    }
    if (tick) c.Call(tick);
    c.Import("RtlLeaveCriticalSection", tick_lock);

    sound->pass_counter = (sound->pass_counter + 1) % kServicePasses;
    if (sound->pass_counter == 0) ProcessRequests(c, sound);

    // This wait is both the loop's pace and its way out: it times out after 1 ms on an ordinary
    // pass and is signalled once StopThread sets the event.
    if (c.Import<uint32_t>("WaitForSingleObject", sound->stop_event.get(), kPassTime) == kWaitSignalled) break;
  }

  ShutdownEngine(c, sound);
  c.Import("ExitThread", 0u);
}

void SoundThreadEntry(GuestContext& c, gp<SoundSystem> sound) { SoundThreadMain(c, sound); }

void StartSoundThread(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  // The zero arguments ask for unnamed auto-reset events that start unsignalled. Both must exist
  // before the thread runs, because it sets one and waits on the other.
  sound->start_event = c.Import<uint32_t>("CreateEvent", 0u, 0u, 0u, 0u);
  sound->stop_event = c.Import<uint32_t>("CreateEvent", 0u, 0u, 0u, 0u);
  // Created suspended so that its processor and priority are in place before it runs its first
  // instruction.
  const uint32_t thread =
      c.Import<uint32_t>("CreateThread", 0u, 0u, c.Address(sym::SoundThreadEntry), sound.address(), kCreateSuspended, 0u);
  sound->thread = thread;
  c.Import("XSetThreadProcessor", thread, kSoundProcessor);
  c.Import("SetThreadPriority", thread, kTimeCritical);
  c.Import("ResumeThread", thread);
  WaitForever(c, sound->start_event);
}

// Does nothing while a system exists. The pointer is stored before StartSoundThread, which finds
// the system through it, and both locks are initialised before the thread can enter them.
void StartSoundSystem(GuestContext& c, uint32_t data, uint32_t size) {
  const gp<be<uint32_t>> pointer = c.Data<be<uint32_t>>(sym::SoundSystemPointer);
  if (pointer->get()) return;

  c.Import("RtlInitializeCriticalSection", c.Address(sym::SoundLock));
  c.Import("RtlInitializeCriticalSection", c.Address(sym::SoundTickLock));
  const gp<SoundSystem> sound = GuestNew<SoundSystem>(c, kSoundSystemSize);
  if (!sound) return;
  ConstructSoundSystem(c, sound);
  *pointer = sound.address();

  if (data && size) {
    const uint32_t copy = c.Call<uint32_t>(sym::XMemAlloc, size, kSettingsAttributes);
    // Without room for the copy the engine runs without the global settings.
    if (copy) {
      sound->settings = copy;
      std::memcpy(c.base + copy, c.base + data, size);
      sound->settings_size = size;
    }
  }
  StartSoundThread(c);
}

// Must not run on the sound thread, for example from the tick callback, as it would wait for
// itself, nor under SoundLock or SoundTickLock, which the thread needs to reach its stop wait. The
// handles are closed only after the thread has ended, since it uses stop_event until then.
void StopThread(GuestContext& c, gp<SoundSystem> sound) {
  if (!sound->thread) return;
  c.Import("SetEvent", sound->stop_event.get());
  WaitForever(c, sound->thread);
  c.Import("CloseHandle", sound->thread.get());
  c.Import("CloseHandle", sound->start_event.get());
  c.Import("CloseHandle", sound->stop_event.get());
  sound->thread = 0;
  sound->start_event = 0;
  sound->stop_event = 0;
}

void FreeTables(GuestContext& c, gp<SoundSystem> sound) {
  // The engine was handed the settings copy to keep.
  sound->settings = 0;
  const uint32_t names = sound->category_names.first;
  // The strings lie inside the vector's storage, so they are released before it is destroyed; at
  // 28 bytes each, string 2 is at names + 56. The volumes are plain floats and need no such step.
  for (uint32_t i = 0; i < CategoryCount(sound); ++i) ReleaseString(c, gp<GuestString>(names + i * kCategoryNameSize));
  DestroyVector(c, sound.at<GuestVector>(offsetof(SoundSystem, category_names)));
  DestroyVector(c, sound.at<GuestVector>(offsetof(SoundSystem, category_volumes)));
}

void StopSoundSystem(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return;
  {
    SoundLockScope lock(c);
    // Passes that start after this read 0 and skip the call. The lock is given back before
    // StopThread waits, because the thread enters SoundLock on every pass.
    sound->tick_callback = 0;
  }
  StopThread(c, sound);
  FreeTables(c, sound);
  GuestDelete(c, sound.address());
  *c.Data<be<uint32_t>>(sym::SoundSystemPointer) = 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StartSoundSystem, StartSoundSystem);
XRT_GUEST_ROUTINE(sym::StartSoundThread, StartSoundThread);
XRT_GUEST_ROUTINE(sym::SoundThreadEntry, SoundThreadEntry);
XRT_GUEST_ROUTINE(sym::SoundThreadMain, SoundThreadMain);
XRT_GUEST_ROUTINE(sym::SoundSystem_SoundSystem, ConstructSoundSystem);
XRT_GUEST_ROUTINE(sym::SoundSystem_CreateEngine, CreateEngine);
XRT_GUEST_ROUTINE(sym::SoundSystem_ProcessRequests, ProcessRequests);
XRT_GUEST_ROUTINE(sym::SoundSystem_ShutdownEngine, ShutdownEngine);
XRT_GUEST_ROUTINE(sym::SoundSystem_Stop, StopSoundSystem);
XRT_GUEST_ROUTINE(sym::SoundSystem_StopThread, StopThread);
XRT_GUEST_ROUTINE(sym::SoundSystem_FreeTables, FreeTables);
XRT_GUEST_ROUTINE(sym::WaitForever, WaitForever);

}  // namespace orvane::main_image
