// Whether a started sound may play and in which cue slot: the three slot
// rules and the four start routines of the sound ring's commands.
#include "generated/module/sound/sound_start.h"

#include "generated/module/objects/game_block.h"
#include "generated/module/sound/slot_requests.h"

namespace orvane::module {
namespace {

// Slot 0 is never searched, which leaves 0 free to mean that no slot was found.
constexpr uint32_t kFirstSearchedSlot = 1;
// The one sound that quiet play never quietens.
constexpr uint32_t kAlwaysLoudSound = 64;

// The lowest matching slot number wins, since the search runs upwards and returns at the first
// hit.
template <typename Test>
uint32_t FirstSlot(GuestContext& c, Test test) {
  for (uint32_t slot = kFirstSearchedSlot; slot < kCueSlots; ++slot) {
    if (test(*RequestOf(c, slot))) return slot;
  }
  return 0;
}

// The searches that end every rule: a free slot, else one of lower priority.
uint32_t FreeOrLower(GuestContext& c, uint32_t priority) {
  if (const uint32_t slot = FirstSlot(c, [](const SlotRequest& r) { return r.requested == 0; })) {
    return slot;
  }
  // Takes the first slot below the priority, not the lowest one: with tags 60, 40 and 20 in slots
  // 1 to 3, priority 50 gets slot 2. An equal tag is not displaced.
  return FirstSlot(c, [&](const SlotRequest& r) { return r.tag.get() < priority; });
}

// Here an equal tag does qualify, so a sound can replace itself at the same priority, but not a
// copy of itself started at a higher one.
uint32_t SameSoundNotAbove(GuestContext& c, uint32_t sound, uint32_t priority) {
  return FirstSlot(c, [&](const SlotRequest& r) {
    return r.sound.get() == sound && r.tag.get() <= priority;
  });
}

// Any one condition is enough. The same sound in the preferred slot gives way even when its tag is
// higher, unlike in SameSoundNotAbove.
bool PreferredTakes(const SlotRequest& r, uint32_t sound, uint32_t priority) {
  return r.requested.get() == 0 || r.tag.get() <= priority || r.sound.get() == sound;
}

// Stricter than PreferredTakes: a busy preferred slot with tag 80 refuses priority 80, and the
// search goes on. The mask serves the lookup only; the preferred number is returned as it came.
uint32_t PickSlotByPriority(GuestContext& c, uint32_t preferred, uint32_t priority) {
  const SlotRequest r = *RequestOf(c, preferred & 0xFF);
  if (r.requested.get() == 0 || priority > r.tag.get()) return preferred;
  return FreeOrLower(c, priority);
}

// The slot already playing the sound beats even a free preferred slot. With the sound in slot 5 at
// tag 50, slot 2 preferred and free, and priority 60, this returns 5, while PickSlotPreferredFirst
// returns 2.
uint32_t PickSlotSameIdFirst(GuestContext& c, uint32_t sound, uint32_t preferred,
                             uint32_t priority) {
  if (const uint32_t slot = SameSoundNotAbove(c, sound, priority)) return slot;
  if (PreferredTakes(*RequestOf(c, preferred & 0xFF), sound, priority)) return preferred;
  return FreeOrLower(c, priority);
}

uint32_t PickSlotPreferredFirst(GuestContext& c, uint32_t sound, uint32_t preferred,
                                uint32_t priority) {
  if (PreferredTakes(*RequestOf(c, preferred & 0xFF), sound, priority)) return preferred;
  if (const uint32_t slot = SameSoundNotAbove(c, sound, priority)) return slot;
  return FreeOrLower(c, priority);
}

enum class Rule { kByPriority, kSameIdFirst, kPreferredFirst };

// Settles the volume, then the slot, then calls the play routine. The result is 0 both when quiet
// play suppresses the sound and when the rule yields no slot.
uint32_t StartSound(GuestContext& c, Rule rule, CodeSymbol play, uint32_t preferred, uint32_t sound,
                    uint32_t volume, uint32_t priority) {
  // The volume is read as signed, so a negative one becomes 0. Commands from the ring carry 0 to
  // 255 and pass unchanged.
  uint32_t v = static_cast<int32_t>(volume) > 0 ? volume : 0;
  // During quiet play a volume of 95 becomes 47, and a zero in the quiet-play byte drops the sound
  // before any slot is looked at. Sound 64 skips both.
  if (QuietPlayWord(c).get() != 0 && sound != kAlwaysLoudSound) {
    v /= 2;
    if (*HostOf(c.Address(sym::QuietPlaySoundByte)) == 0) return 0;
  }
  uint32_t slot = 0;
  switch (rule) {
    case Rule::kByPriority:
      slot = PickSlotByPriority(c, preferred, priority);
      break;
    case Rule::kSameIdFirst:
      slot = PickSlotSameIdFirst(c, sound, preferred, priority);
      break;
    case Rule::kPreferredFirst:
      slot = PickSlotPreferredFirst(c, sound, preferred, priority);
      break;
  }
  if (slot == 0) return 0;
  c.Call(play, slot & 0xFF, sound & 0xFF, v & 0xFF, priority);
  return 1;
}

// Goes past the ring and StartSound, so quiet play has no effect and the volume stays 95. Priority
// 255 wins slot 7 unless that slot is busy with a tag of 255 or more; then a free slot or one with
// a lower tag is used.
void PlaySound64Now(GuestContext& c) {
  constexpr uint32_t kSlot = 7, kPriority = 255, kVolume = 95;
  const uint32_t slot = PickSlotByPriority(c, kSlot, kPriority);
  if (slot != 0) c.Call(sym::PlaySoundInSlot, slot, kAlwaysLoudSound, kVolume, kPriority);
}

}  // namespace

uint32_t StartSoundByPriority(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                              uint32_t priority) {
  return StartSound(c, Rule::kByPriority, sym::PlaySoundInSlot, slot, sound, volume, priority);
}
uint32_t StartSoundSameIdFirst(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                               uint32_t priority) {
  return StartSound(c, Rule::kSameIdFirst, sym::PlaySoundInSlot, slot, sound, volume, priority);
}
uint32_t StartSoundPreferredSlot(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                                 uint32_t priority) {
  return StartSound(c, Rule::kPreferredFirst, sym::PlaySoundInSlot, slot, sound, volume, priority);
}
// Picks its slot like StartSoundPreferredSlot and differs only in the play routine it calls;
// whether the sound started is not reported.
void StartMarkedSound(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                      uint32_t priority) {
  StartSound(c, Rule::kPreferredFirst, sym::PlaySoundInSlotMarked, slot, sound, volume, priority);
}

XRT_GUEST_ROUTINE(sym::StartSoundByPriority, StartSoundByPriority);
XRT_GUEST_ROUTINE(sym::StartSoundSameIdFirst, StartSoundSameIdFirst);
XRT_GUEST_ROUTINE(sym::StartSoundPreferredSlot, StartSoundPreferredSlot);
XRT_GUEST_ROUTINE(sym::StartMarkedSound, StartMarkedSound);
XRT_GUEST_ROUTINE(sym::PickSlotByPriority, PickSlotByPriority);
XRT_GUEST_ROUTINE(sym::PickSlotSameIdFirst, PickSlotSameIdFirst);
XRT_GUEST_ROUTINE(sym::PickSlotPreferredFirst, PickSlotPreferredFirst);
XRT_GUEST_ROUTINE(sym::PlaySound64Now, PlaySound64Now);

}  // namespace orvane::module
