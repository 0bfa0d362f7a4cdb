/*
 * Queues sound requests in a ring held in guest memory and carries them out later. The push
 * functions fill the entry at the write index and move that index on; SoundRingStep takes the
 * entry at the read index and hands it to the start routine that its kind selects, or stops a
 * sound. Equal indices mean an empty ring. Besides the indices, both sides share a busy word,
 * which makes a push wait for a running step, and a guard word, which makes a step leave the ring
 * alone.
 */
#include "generated/module/sound/sound_ring.h"

#include <bit>

#include "generated/module/sound/slot_requests.h"
#include "generated/module/sound/sound_start.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFirstStoppableSlot = 1;
// The held sounds' commands: slot x + 3, priority x + 73.
constexpr uint32_t kHeldSlotBase = 3;
constexpr uint32_t kHeldPriorityBase = 73;

// The hand-over words are shared by the worker and the sound thread: stores
// release and loads acquire, so each side sees whole entries.
uint32_t* HostWord(const GuestContext& c, DataSymbol symbol, uint32_t index = 0) {
  return reinterpret_cast<uint32_t*>(&Word(c, symbol, index));
}
// Guest words are big-endian, so the raw word is loaded atomically first and swapped afterwards on
// a little-endian host. A plain read through Word would give the same number but not the acquire
// ordering.
uint32_t Load(const GuestContext& c, DataSymbol symbol) {
  uint32_t raw = __atomic_load_n(HostWord(c, symbol), __ATOMIC_ACQUIRE);
  if constexpr (std::endian::native == std::endian::little) raw = __builtin_bswap32(raw);
  return raw;
}
// The swap comes before the store so that the other thread sees the finished word in one piece: 1
// goes out as 0x01000000 on a little-endian host.
void Store(const GuestContext& c, DataSymbol symbol, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
  __atomic_store_n(HostWord(c, symbol), value, __ATOMIC_RELEASE);
}

// Wraps after the last entry: 126 gives 127, and 127 gives 0 because 128 is above 127.
uint32_t NextIndex(uint32_t index) {
  return static_cast<int32_t>(index + 1) > static_cast<int32_t>(kSoundRingEntries - 1) ? 0
                                                                                       : index + 1;
}

// Returns a reference into guest memory, so writes through it change the ring itself. Index 2 lies
// at byte 10, and 130 lands on the same entry. The fields are single bytes and need no swapping.
SoundCommand& Entry(const GuestContext& c, uint32_t index) {
  // An index word overwritten from outside never reaches past the ring.
  return *gp<SoundCommand>(c.Address(sym::SoundCommandRing) +
                           sizeof(SoundCommand) * (index % kSoundRingEntries));
}

// Waits for a running step to end, writes the entry and publishes it. The
// wait is a plain spin: a step lasts one command's execution.
template <typename Fill>
void Push(GuestContext& c, Fill fill) {
  while (Load(c, sym::SoundRingBusyWord) != 0) {
  }
  const uint32_t w = Load(c, sym::SoundRingWriteIndex);
  // The entry has to be complete before the write index is stored below: that release store is
  // what lets a step see it.
  fill(Entry(c, w));
  Store(c, sym::SoundRingGuardWord, 1);
  Store(c, sym::SoundRingGuardWord, 0);
  Store(c, sym::SoundRingWriteIndex, NextIndex(w));
}

// Each argument keeps its low byte only, so a volume of 300 is queued as 44 and one of -1 as 255.
void PushKind(GuestContext& c, uint8_t kind, uint32_t slot, uint32_t sound, uint32_t volume,
              uint32_t priority) {
  Push(c, [&](SoundCommand& e) {
    e.sound = static_cast<uint8_t>(sound);
    e.volume = static_cast<uint8_t>(volume);
    e.priority = static_cast<uint8_t>(priority);
    e.slot = static_cast<uint8_t>(slot);
    e.kind = kind;
  });
}

// Stops at 0 instead of wrapping round to the largest value.
void CountDown(GuestContext& c, DataSymbol guard) {
  be<uint32_t>& word = Word(c, guard);
  if (word.get() != 0) word = word.get() - 1;
}

// Stops the first of slots 1 to 7 whose sound was started with the
// priority; false when none carries it.
bool StopHeldSound(GuestContext& c, uint8_t priority) {
  // Slot 0 is left out, and one call stops at most one slot. The match is on the tag alone, not on
  // which sound the slot holds.
  for (uint32_t slot = kFirstStoppableSlot; slot < kCueSlots; ++slot) {
    if (RequestOf(c, slot)->tag.get() == priority) {
      c.Call(sym::StopSoundInSlot, slot);
      return true;
    }
  }
  return false;
}

// The repeat guards count down on each call, even when the ring is empty or guarded; at most one
// command is handled. The busy word is raised before anything else and lowered last, so a push
// that finds it set waits until the read index has been updated.
void SoundRingStep(GuestContext& c) {
  Store(c, sym::SoundRingBusyWord, 1);
  CountDown(c, sym::SoundRepeatGuardC);
  CountDown(c, sym::SoundRepeatGuardD);
  CountDown(c, sym::SoundRepeatGuardB);
  CountDown(c, sym::SoundRepeatGuardA);
  const uint32_t read = Load(c, sym::SoundRingReadIndex);
  if (Load(c, sym::SoundRingGuardWord) == 0 && read != Load(c, sym::SoundRingWriteIndex)) {
    // Works on a copy, so the fields stay fixed while the start routines run.
    const SoundCommand e = Entry(c, read);
    const uint32_t slot = e.slot, sound = e.sound, volume = e.volume, priority = e.priority;
    bool consumed = true;
    switch (e.kind) {
      case kSoundByPriority:
        // A result of 0 means nothing was started, and the same sound then gets a second try under
        // the rule that looks for its own id first.
        if (StartSoundByPriority(c, slot, sound, volume, priority) == 0) {
          StartSoundSameIdFirst(c, slot, sound, volume, priority);
        }
        break;
      case kSoundSameIdFirst:
        StartSoundSameIdFirst(c, slot, sound, volume, priority);
        break;
      case kSoundPreferredSlot:
        StartSoundPreferredSlot(c, slot, sound, volume, priority);
        break;
      case kSoundMarked:
        StartMarkedSound(c, slot, sound, volume, priority);
        break;
      case kSoundStopHeld:
        // The command stays at the head until no slot carries its priority.
        consumed = !StopHeldSound(c, e.priority);
        break;
      default:
        break;
    }
    if (consumed) Store(c, sym::SoundRingReadIndex, NextIndex(read));
  }
  Store(c, sym::SoundRingBusyWord, 0);
}

void ResetSoundRing(GuestContext& c) { ClearSoundRingState(c); }

}  // namespace

// Setting both indices to 0 empties the ring; the entries themselves keep their old bytes.
void ClearSoundRingState(GuestContext& c) {
  for (DataSymbol word : {sym::SoundRingBusyWord, sym::SoundRingGuardWord, sym::SoundRepeatGuardA,
                          sym::SoundRepeatGuardB, sym::SoundRepeatGuardC, sym::SoundRepeatGuardD,
                          sym::SoundRingReadIndex, sym::SoundRingWriteIndex}) {
    Store(c, word, 0);
  }
  Word(c, sym::HeldSoundFlags, 0) = 0;
  Word(c, sym::HeldSoundFlags, 1) = 0;
}

// The letters don't follow the order of the kinds: C queues kind 0, B kind 1, the plain name kind
// 2 and D kind 3.
void PushSoundCommandC(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority) {
  PushKind(c, kSoundByPriority, slot, sound, volume, priority);
}
void PushSoundCommandB(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority) {
  PushKind(c, kSoundSameIdFirst, slot, sound, volume, priority);
}
void PushSoundCommand(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                      uint32_t priority) {
  PushKind(c, kSoundPreferredSlot, slot, sound, volume, priority);
}
void PushSoundCommandD(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority) {
  PushKind(c, kSoundMarked, slot, sound, volume, priority);
}

// For held 1 this queues slot 4 and priority 74. The sound byte keeps whatever the entry held
// before, which does no harm because the step reads only the priority for this kind. The flag is
// cleared inside the fill, thus after the wait and before the command is published.
void PushSoundCommandE(GuestContext& c, uint32_t held) {
  Push(c, [&](SoundCommand& e) {
    e.kind = kSoundStopHeld;
    e.volume = static_cast<uint8_t>(held);
    e.priority = static_cast<uint8_t>(held + kHeldPriorityBase);
    e.slot = static_cast<uint8_t>(held + kHeldSlotBase);
    // The flag index is the caller's: only the two held sounds have one.
    if (held < 2) Word(c, sym::HeldSoundFlags, held) = 0;
  });
}

XRT_GUEST_ROUTINE(sym::PushSoundCommandC, PushSoundCommandC);
XRT_GUEST_ROUTINE(sym::PushSoundCommandB, PushSoundCommandB);
XRT_GUEST_ROUTINE(sym::PushSoundCommand, PushSoundCommand);
XRT_GUEST_ROUTINE(sym::PushSoundCommandD, PushSoundCommandD);
XRT_GUEST_ROUTINE(sym::PushSoundCommandE, PushSoundCommandE);
XRT_GUEST_ROUTINE(sym::SoundRingStep, SoundRingStep);
XRT_GUEST_ROUTINE(sym::ResetSoundRing, ResetSoundRing);

}  // namespace orvane::module
