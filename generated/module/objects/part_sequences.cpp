// The parts' open and close sequences: a part's frame runs from 7 up to 15
// as it opens, and back down to 0 as it closes, while its angle turns home
// and its close timer runs out. One task drives a part at a time; a new
// sequence ends the part's current driver before it takes over.
#include <algorithm>
#include <cstring>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"

namespace orvane::module {
namespace {

struct PartTaskBlock {
  be<int32_t> phase;
  be<uint32_t> part;
  be<int32_t> countdown;
  be<int32_t> interval;
  uint8_t unused_16[80];
};
XRT_CHECK_SIZE(PartTaskBlock, 96);

constexpr int32_t kPartStepInterval = 2;
constexpr int32_t kFrameOpenFrom = 7;
constexpr int32_t kFrameOpen = 15;
constexpr uint32_t kHomeAngle = 256;
constexpr uint32_t kHomeTurn = 2;
constexpr int32_t kCloseTime = 128;
constexpr int32_t kCloseTick = 3;
constexpr int32_t kStageOpened = 0;
constexpr int32_t kStageClosing = 5;
constexpr int32_t kStageClosed = 7;

struct Driven {
  gp<PartTaskBlock> block;
  gp<PartRecord> part;
  gp<AnimRecord> anim;
};

// The block and the part it drives; no block when the task memory heap had
// none for the task.
Driven DrivenPart(const PoolTask& t) {
  const gp<PartTaskBlock> b = t.Memory<PartTaskBlock>();
  if (!b) return {};
  const uint32_t index = b->part.get();
  return {b, PartAt(t.work(), index), AnimAt(t.work(), kPartAnims + index)};
}

bool PartSteps(const Driven& d) { return IntervalStepPastZero(d.block->countdown, d.block->interval); }

uint32_t PartOpenTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                      uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const Driven d = DrivenPart(t);
  if (!d.block) return t.End();
  PartRecord& p = *d.part;
  if (d.block->phase.get() == 0) {
    for (PartEntry& entry : t.work()->part_entries[d.block->part.get()]) entry.live = 0;
    p.frame = kFrameOpenFrom;
    d.block->phase = 1;
  }
  if (d.block->phase.get() != 1) return 1;
  if (!PartSteps(d)) return 1;
  if (p.frame.get() == kFrameOpenFrom) {
    p.opening = 1;
    d.anim->mode = kAnimFalling;
    p.word_112 = 64;
    p.cleared_a = 0;
    p.cleared_b = 0;
    p.x_copy_a = p.x.get();
    p.x_copy_b = p.x.get();
    p.y_copy_a = p.y.get();
    p.y_copy_b = p.y.get();
    p.closing_a = 0;
    p.closing_b = 0;
    std::memset(p.pairs, 0, sizeof(p.pairs));
    p.word_116 = 256;
  }
  const int32_t frame = p.frame.get() + 1;
  p.frame = frame;
  if (frame < kFrameOpen) return 1;
  p.frame = kFrameOpen;
  t.End();
  p.driver = 0;
  p.active = 1;
  p.stage = kStageOpened;
  return 0;
}

uint32_t PartCloseTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                       uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const Driven d = DrivenPart(t);
  if (!d.block) return t.End();
  PartRecord& p = *d.part;
  switch (d.block->phase.get()) {
    case 0:
      p.closing_a = 1;
      p.closing_b = 1;
      p.stage = kStageClosing;
      p.close_timer = kCloseTime;
      d.block->phase = 1;
      return 1;
    case 1: {
      p.angle = TurnAngleToward(c, kHomeAngle, p.angle.get(), kHomeTurn) & 0xFFFF;
      if (p.active.get() == 1 && p.angle.get() == kHomeAngle) {
        p.active = 0;
        p.frame = kFrameOpen;
      }
      if (p.active.get() == 0 && PartSteps(d)) p.frame = std::max(p.frame.get() - 1, kFrameOpenFrom);
      const int32_t timer = p.close_timer.get() - kCloseTick;
      p.close_timer = timer;
      if (timer > 0) return 1;
      if (p.active.get() == 1) p.frame = kFrameOpen;
      p.active = 0;
      p.close_timer = 0;
      p.opening = 0;
      p.stage = kStageClosed;
      d.block->countdown = d.block->interval.get();
      d.anim->mode = kAnimRising;
      StartTask20(c, manager, c.Address(sym::StartFollowOffset), 0);
      d.block->phase = 2;
      return 1;
    }
    case 2: {
      if (!PartSteps(d)) return 1;
      const int32_t frame = p.frame.get() - 1;
      p.frame = frame;
      if (frame > 0) return 1;
      p.frame = 0;
      t.End();
      p.driver = 0;
      return 0;
    }
    default:
      return 1;
  }
}

// A starter: ends the part's driver and drives the part itself from the
// next frame on.
template <uint32_t Part, CodeSymbol Worker>
uint32_t StartPartSequence(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                           uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<PartTaskBlock> b = t.Allocate<PartTaskBlock>();
  // Without a block the sequence cannot run; the current driver goes on.
  if (!b) return t.End();
  b->phase = 0;
  b->part = Part;
  b->countdown = 1;
  b->interval = kPartStepInterval;
  PartRecord& p = *PartAt(t.work(), Part);
  if (const uint32_t driver = p.driver.get()) KillTask20(c, manager, driver);
  p.driver = handle;
  return t.SwitchTo(Worker);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PartOpenTask, PartOpenTask);
XRT_GUEST_ROUTINE(sym::PartCloseTask, PartCloseTask);
XRT_GUEST_ROUTINE(sym::StartPartOpen1, (StartPartSequence<1, sym::PartOpenTask>));
XRT_GUEST_ROUTINE(sym::StartPartOpen0, (StartPartSequence<0, sym::PartOpenTask>));
XRT_GUEST_ROUTINE(sym::StartPartClose1, (StartPartSequence<1, sym::PartCloseTask>));
XRT_GUEST_ROUTINE(sym::StartPartClose0, (StartPartSequence<0, sym::PartCloseTask>));

}  // namespace orvane::module
