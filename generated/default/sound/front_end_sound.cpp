// The front end's sound calls: sounds played by id on the sound system's
// slots (slot 0 for the primary sound, id 0; slots 1 to 7 for the rest),
// stops, fades, the volume variables and the listed sound categories.
// Every call does nothing while no sound system runs.
//
//   Play        PlaySoundById, PlaySoundEffect, PlayPrimarySound
//   Stop, fade  StopSoundSlot, StopSound, StopPrimarySound,
//               FadeOutSoundSlot, FadeOutPrimarySound
//   Volumes     SetSoundVariableGroup, ApplySoundVolumes
//   Busy        IsSoundSlotBusy, IsPrimarySoundBusy
//   Categories  StopSoundCategories, PauseSoundCategories

#include "generated/default/sound/front_end_sound.h"

#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPrimarySlot = 0;
constexpr uint32_t kPrimarySound = 0;

bool SlotInUse(gp<SoundSystem> sound, uint32_t slot) { return sound->slots[slot].active != 0u; }

// The names of a zero-terminated list of text pointers, in order.
template <typename Visit>
void ForEachName(uint32_t list, Visit visit) {
  for (gp<be<uint32_t>> name(list); name->get() != 0; name = gp<be<uint32_t>>(name.address() + 4)) {
    visit(name->get());
  }
}

}  // namespace

int32_t PlaySoundById(GuestContext& c, int32_t slot, uint32_t id) {
  if (!TheSoundSystem(c)) return 0;
  const gp<SoundIdEntry> table = c.Data<SoundIdEntry>(sym::SoundIdTable);
  for (uint32_t i = 0; i < kSoundIdEntries; ++i) {
    const SoundIdEntry& entry = table[i];
    if (entry.id != id) continue;
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> name = frame.Alloc<GuestString>();
    c.Call(sym::std_string_from_cstring, name, entry.cue_name.get());
    return c.Call<int32_t>(sym::SoundSystem_PlayByName, slot, entry.bank.get(), name,
                           c.Data<be<float>>(sym::DefaultSoundVolume)->get());
  }
  return 0;
}

// The slots are read without the sound lock: one the sound thread frees in
// the same moment is simply taken as busy.
int32_t PlaySoundEffect(GuestContext& c, uint32_t id) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return 0;
  return PlaySoundById(c, int32_t(FirstFreePlaySlot(sound)), id);
}

int32_t PlayPrimarySound(GuestContext& c) { return PlaySoundById(c, kPrimarySlot, kPrimarySound); }

void StopSoundSlot(GuestContext& c, int32_t slot) {
  if (TheSoundSystem(c)) c.Call(sym::SoundSystem_ResetSlot, slot);
}

void StopSound(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (!sound) return;
  for (uint32_t slot = 1; slot < kSoundSlotCount; ++slot) {
    if (SlotInUse(sound, slot)) c.Call(sym::SoundSystem_ResetSlot, slot);
  }
}

void StopPrimarySound(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (sound && SlotInUse(sound, kPrimarySlot)) c.Call(sym::SoundSystem_ResetSlot, kPrimarySlot);
}

// The slot's occupancy is not tested: a fade of a free slot is written all
// the same.
void FadeOutSoundSlot(GuestContext& c, int32_t slot, int32_t passes) {
  if (TheSoundSystem(c)) c.Call(sym::SoundSystem_StartSlotFade, slot, passes);
}

void FadeOutPrimarySound(GuestContext& c, int32_t passes) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  if (sound && SlotInUse(sound, kPrimarySlot)) c.Call(sym::SoundSystem_StartSlotFade, kPrimarySlot, passes);
}

void SetSoundVariableGroup(GuestContext& c, int32_t group, int32_t level) {
  if (!TheSoundSystem(c)) return;
  const uint32_t names = c.Data<be<uint32_t>>(sym::SoundVariableGroups)[uint32_t(group)].get();
  const float value = float(level) * c.Data<be<float>>(sym::SoundLevelScale)->get();
  ForEachName(names, [&](uint32_t name) { c.Call(sym::SoundSystem_RequestByName, name, value); });
}

void ApplySoundVolumes(GuestContext& c, gp<SoundLevels> volumes, gp<SoundLevels> source) {
  const gp<SoundLevels> levels = source ? source : volumes;
  for (uint32_t group = 0; group < kSoundVolumeGroups; ++group) {
    SetSoundVariableGroup(c, int32_t(group), levels->levels[group]);
  }
}

uint32_t IsSoundSlotBusy(GuestContext& c, int32_t slot) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  return sound ? sound->slots[uint32_t(slot)].active.get() : 0;
}

uint32_t IsPrimarySoundBusy(GuestContext& c) { return IsSoundSlotBusy(c, kPrimarySlot); }

// The category calls skip a name the engine does not know.
void StopSoundCategories(GuestContext& c) {
  if (!TheSoundSystem(c)) return;
  ForEachName(c.Address(sym::SoundCategoryNames), [&](uint32_t name) { c.Call(sym::SoundSystem_StopCategory, name); });
}

void PauseSoundCategories(GuestContext& c, int32_t pause) {
  if (!TheSoundSystem(c)) return;
  ForEachName(c.Address(sym::SoundCategoryNames),
              [&](uint32_t name) { c.Call(sym::SoundSystem_PauseCategory, name, pause); });
}

XRT_GUEST_ROUTINE(sym::PlaySoundById, PlaySoundById);
XRT_GUEST_ROUTINE(sym::PlaySoundEffect, PlaySoundEffect);
XRT_GUEST_ROUTINE(sym::PlayPrimarySound, PlayPrimarySound);
XRT_GUEST_ROUTINE(sym::StopSoundSlot, StopSoundSlot);
XRT_GUEST_ROUTINE(sym::StopSound, StopSound);
XRT_GUEST_ROUTINE(sym::StopPrimarySound, StopPrimarySound);
XRT_GUEST_ROUTINE(sym::FadeOutSoundSlot, FadeOutSoundSlot);
XRT_GUEST_ROUTINE(sym::FadeOutPrimarySound, FadeOutPrimarySound);
XRT_GUEST_ROUTINE(sym::SetSoundVariableGroup, SetSoundVariableGroup);
XRT_GUEST_ROUTINE(sym::ApplySoundVolumes, ApplySoundVolumes);
XRT_GUEST_ROUTINE(sym::IsSoundSlotBusy, IsSoundSlotBusy);
XRT_GUEST_ROUTINE(sym::IsPrimarySoundBusy, IsPrimarySoundBusy);
XRT_GUEST_ROUTINE(sym::StopSoundCategories, StopSoundCategories);
XRT_GUEST_ROUTINE(sym::PauseSoundCategories, PauseSoundCategories);

}  // namespace orvane::main_image
