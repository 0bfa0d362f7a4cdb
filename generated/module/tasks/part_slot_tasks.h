#pragma once
// What the seven-part-slot unit's task routines share: their block, its
// countdown, the shot pieces and the unit's sound command.

#include <cstdint>

#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

// The block of a slot burst or salvo task (56 bytes as the starters take it).
struct PartSlotTaskBlock {
  be<int32_t> state;      // 0 when started, then the worker's phase number
  be<uint32_t> part;      // a burst's SlotPartRecord
  be<int32_t> depth;      // the owner's depth + 3
  be<uint32_t> copy;      // a salvo's copy of the unit's burst copy word
  be<int32_t> countdown;  // a shot fires when it drops below 0
  be<int32_t> period;     // its reload
  be<int32_t> phase;      // the next shot of the running phase
  be<int32_t> side;       // a burst's +1 or -1 on the horizontal offsets
  uint8_t unused_32[24];
};
XRT_CHECK_OFFSET(PartSlotTaskBlock, countdown, 16);
XRT_CHECK_OFFSET(PartSlotTaskBlock, side, 28);
XRT_CHECK_SIZE(PartSlotTaskBlock, 56);

// One frame of a shot countdown: true when a shot fires (the countdown is
// then reloaded).
inline bool PartSlotShotDue(gp<PartSlotTaskBlock> b) {
  const int32_t left = SubWrap(b->countdown, 1);
  b->countdown = left;
  if (left >= 0) return false;
  b->countdown = b->period.get();
  return true;
}

inline int32_t PartSlotTaskDepth(gp<ObjectRecord> owner) { return AddWrap(BaseDrawOrder(owner), 3); }

inline void PushPartSlotSound(GuestContext& c, uint32_t a, uint32_t b, uint32_t d) {
  c.Call(sym::PushSoundCommandC, 5u, a, b, d);
}

// Links a debris object to the hitter `link` names, through the owner's link
// word.
void AimPartSlotDebris(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisRecord> r, gp<ParentLinkRecord> link);

}  // namespace orvane::module
