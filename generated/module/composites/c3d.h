#pragma once
// Composite unit D, the phased target's sequences: its entry, the break of
// its first form and its defeat, each a 5-pool starter and step on the
// owner's task manager, and the part bursts the break and the defeat throw.
// The work area is the phased target's (objects/phased_target_work.h); the
// burst descriptors are debris table entries, the final explosion's records
// the final debris records.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct Composite3DDefeatBlock {
  be<int32_t> state;  // 0, 1, 2, 10, 20, 25, 30, 34, 35, 40
  be<int32_t> volley_countdown;
  be<int32_t> volley_period;
  be<int32_t> offset_index;  // into the volley offsets, 0 to 7
  be<int32_t> volley_index;  // into the volley table, 0 to 7
  be<int32_t> volleys_left;
  be<int32_t> countdown;     // in state 1 the core's burst timer
  be<int32_t> side_a_timer;  // state 1: the side parts' burst timers
  be<int32_t> side_b_timer;
  uint8_t unused_36[20];
};
XRT_CHECK_OFFSET(Composite3DDefeatBlock, countdown, 24);
XRT_CHECK_OFFSET(Composite3DDefeatBlock, side_b_timer, 32);
XRT_CHECK_SIZE(Composite3DDefeatBlock, 56);

struct Composite3DBreakBlock {
  be<int32_t> state;         // 0 to 3
  be<int32_t> side_a_timer;  // state 1; state 3: the countdown to the hand-over
  be<int32_t> side_b_timer;
  be<int32_t> core_timer;
  uint8_t unused_16[16];
};
XRT_CHECK_SIZE(Composite3DBreakBlock, 32);

struct Composite3DEntryBlock {
  be<int32_t> state;  // 0, 1, 10, 20
  be<int32_t> countdown;
  be<uint32_t> waited;  // the 20-pool task the step waits for
};
XRT_CHECK_SIZE(Composite3DEntryBlock, 12);

// The unit's three part bursts: per descriptor a piece at the descriptor's
// offset from `base`, a spark near `base` and the descriptor's effects at
// the piece. The first two tie every piece and spark to the target of
// `link` while its flag is 1 (the second's sparks also slow down); the
// third never links.
void Composite3DLinkedBurst(GuestContext& c, uint32_t work, gp<RequestPair> link, gp<DebrisEntry> table, int32_t count,
                            gp<BurstPosition> base, int32_t kind, uint32_t tag);
void Composite3DLinkedBurstB(GuestContext& c, uint32_t work, gp<RequestPair> link, gp<DebrisEntry> table, int32_t count,
                             gp<BurstPosition> base, int32_t kind, uint32_t tag);
void Composite3DBurst(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> base, int32_t kind,
                      uint32_t tag);

// The draw order the unit's pieces are counted from: the owner's two draw
// order words and 5.
inline int32_t Composite3DOrder(gp<ObjectRecord> owner) {
  return xrt::kit::AddWrap(xrt::kit::AddWrap(owner->draw_order.get(), owner->draw_order_offset.get()), 5);
}
// The position pair of animation record `anim` (the core and the two side
// parts are records 0, 1 and 2).
inline gp<BurstPosition> Composite3DAnimPoint(gp<PhasedTargetWork> w, uint32_t anim) {
  return gp<BurstPosition>(w.address() + offsetof(PhasedTargetWork, anims) + sizeof(AnimRecord) * anim +
                           offsetof(AnimRecord, x));
}
inline constexpr uint32_t kComposite3DCore = 0, kComposite3DSideA = 1, kComposite3DSideB = 2;
// The target link of form 0 (the first) or 1 (the final one).
inline gp<RequestPair> Composite3DLink(gp<PhasedTargetWork> w, uint32_t form) {
  return gp<RequestPair>(w.address() + offsetof(PhasedTargetWork, pairs) + sizeof(RequestPair) * form);
}
// A 20-pool sub-task on `manager` whose parameter word 0 is `word` (the
// rest 0).
inline void StartComposite3DSubTask(const PhaseTask& t, uint32_t manager, CodeSymbol routine, uint32_t word) {
  const PhaseTask on{t.c, t.owner, gp<TaskManager>(manager), t.handle};
  on.StartWithWords(sym::StartTask20, routine, {word});
}

}  // namespace orvane::module
