#pragma once
// The sound command ring: 128 five-byte commands that game code pushes on
// the worker thread and the sound thread executes, one per turn of its loop.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kSoundRingEntries = 128;

struct SoundCommand {
  uint8_t sound;
  uint8_t kind;
  uint8_t volume;
  uint8_t priority;
  uint8_t slot;  // preferred cue slot
};
XRT_CHECK_SIZE(SoundCommand, 5);

enum SoundCommandKind : uint8_t {
  kSoundByPriority = 0,  // by priority, else the slot with the same id first
  kSoundSameIdFirst = 1,
  kSoundPreferredSlot = 2,
  kSoundMarked = 3,
  kSoundStopHeld = 4,
};

void PushSoundCommand(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                      uint32_t priority);
void PushSoundCommandB(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority);
void PushSoundCommandC(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority);
void PushSoundCommandD(GuestContext& c, uint32_t slot, uint32_t sound, uint32_t volume,
                       uint32_t priority);
void PushSoundCommandE(GuestContext& c, uint32_t held);

// Clears the ring's ten state words: its indices, its busy and guard words,
// the repeat guards and the held sounds' flags. The ring's reset does this,
// and so does the sound test page when it is entered.
void ClearSoundRingState(GuestContext& c);

}  // namespace orvane::module
