// The group-2 composite's pattern tasks as the common build's libraries
// carry them: rings of eight bullets from eight points of the unit's
// movement pattern, fanned around the pattern direction, and walks that fire
// from a point moving along the pattern. The bullets come straight from the
// pool, held only by the no-fire word; the player-state byte is never read.
//
// - The rings fire every period until their owner stops them (the period
//   that sees the stop word still fires). A's bullets carry the pool words
//   of a moving shot; B's keep the pool's defaults.
// - The walk fires one bullet straight down per period; the aimed walk
//   fires bursts aimed off the unit's aim direction. Both advance the walk
//   by the step increment a bullet and end when the step passes 128 or the
//   unit's pattern ends.
#include "generated/module/composites/unit2_pattern_tasks.h"

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/unit_c.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace unit2_pattern_tasks {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct PatternTaskBlock {
  SubTaskCounters counters;  // +24: the walk's counted step
  be<int32_t> mode;          // +28: the pattern the walk follows
  be<int32_t> reverse;       // +32: not 0 = the walk runs from 128 down
  be<int32_t> increment;     // +36
  uint8_t starter_40[56];
  be<int32_t> speed;        // +96
  be<int32_t> start_speed;  // +100
  uint8_t unused_104[8];
};
XRT_CHECK_OFFSET(PatternTaskBlock, mode, 28);
XRT_CHECK_OFFSET(PatternTaskBlock, increment, 36);
XRT_CHECK_OFFSET(PatternTaskBlock, speed, 96);
XRT_CHECK_OFFSET(PatternTaskBlock, start_speed, 100);
XRT_CHECK_SIZE(PatternTaskBlock, 112);

// The unit's three pattern words, where this library keeps them.
struct PatternWords {
  be<int32_t> direction;  // the pattern's direction (rings)
  be<int32_t> aim;        // the unit's aim direction (aimed walk)
  be<int32_t> end;        // not 0 once the pattern has ended (walks)
};
gp<PatternWords> PatternWordsOf(gp<G2AWorkArea> w) {
  return gp<PatternWords>(w.address() + Build().unit_2_pattern_words);
}

constexpr int32_t kRingKind = 20, kWalkKind = 18;
constexpr int32_t kRingPoints = 8, kRingPointStep = 16;
constexpr int32_t kRingFanOffset = 64;
constexpr int32_t kWalkDirection = 256;
constexpr int32_t kAimedWalkOffset = 32;
constexpr int32_t kWalkEnd = 128;

// One frame: the wait (arming reloads the speed), then the period; `act`
// runs when a period is due. Without a block the task ends.
template <typename Act>
uint32_t PatternFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, Act&& act) {
  const TaskRun run = SubTaskRun(c, gp<ObjectRecord>(owner), manager, handle);
  const gp<PatternTaskBlock> block = run.Resume<PatternTaskBlock>();
  if (!block) {
    run.End();
    return 1;
  }
  PatternTaskBlock& b = *block;
  if (ScheduleWaits(b.counters, [&] { b.speed = b.start_speed.get(); })) return 1;
  if (!SubTaskStepDue(b.counters, b.counters.step_interval)) return 1;
  act(run, G2AWorkAreaOf(owner), b);
  return 1;
}

}  // namespace

template <bool kMovingShots>
uint32_t PatternRingTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return PatternFrame(c, owner, manager, handle, [&](const TaskRun& run, gp<G2AWorkArea> w, PatternTaskBlock& b) {
    const bool held = PoolNoFire(c);
    const int32_t direction = PatternWordsOf(w)->direction;
    for (int32_t k = 0; k < kRingPoints; ++k) {
      const int32_t v = kRingPointStep * k;
      const G2APoint at = G2ACurvePoint(c, 1, v, w);
      if (held) continue;
      xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
      const gp<BulletRequest> r = AttachedPoolShot(
          c, {kRingKind, at.x, at.y, b.speed, AddWrap(SubWrap(direction, v), kRingFanOffset)},
          OwnerTemplate(frame, owner));
      if (!r) continue;
      if (kMovingShots) {
        r->state = 2;
        r->fan_count = 3;
        r->fan_spacing = 32;
        r->layer_offset = -1;
      } else {
        r->layer_offset = 1;
      }
    }
    if (SubTaskStopRequested(run)) run.End();
  });
}

template uint32_t PatternRingTask<true>(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t);
template uint32_t PatternRingTask<false>(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t);

namespace {

// The walk's end: the unit's pattern is over, or the step passes 128.
void AdvanceWalk(const TaskRun& run, gp<G2AWorkArea> w, PatternTaskBlock& b) {
  if (PatternWordsOf(w)->end.get() != 0) {
    run.End();
    return;
  }
  b.counters.segment_step = AddWrap(b.counters.segment_step.get(), b.increment.get());
  if (b.counters.segment_step.get() > kWalkEnd) run.End();
}

}  // namespace

template <bool kMarked>
uint32_t PatternWalkTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return PatternFrame(c, owner, manager, handle, [&](const TaskRun& run, gp<G2AWorkArea> w, PatternTaskBlock& b) {
    const int32_t s = b.counters.segment_step;
    const G2APoint at = G2ACurvePoint(c, b.mode, b.reverse.get() != 0 ? SubWrap(kWalkEnd, s) : s, w);
    if (!PoolNoFire(c)) {
      const PoolShot shot{kWalkKind, at.x, at.y, b.speed, kWalkDirection};
      if (kMarked) {
        TakeOwnedPoolShot(c, owner, shot, CarryWords(3, 32));
      } else {
        TakeOwnedPoolShot(c, owner, shot);
      }
    }
    AdvanceWalk(run, w, b);
  });
}

template uint32_t PatternWalkTask<false>(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t);
template uint32_t PatternWalkTask<true>(GuestContext&, uint32_t, uint32_t, uint32_t, uint32_t);

uint32_t PatternWalkAimedTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return PatternFrame(c, owner, manager, handle, [&](const TaskRun& run, gp<G2AWorkArea> w, PatternTaskBlock& b) {
    const int32_t s = b.counters.segment_step;
    const int32_t aim = PatternWordsOf(w)->aim;
    const bool reverse = b.reverse.get() != 0;
    const int32_t step = reverse ? SubWrap(kWalkEnd, s) : s;
    const int32_t direction = reverse ? AddWrap(AddWrap(aim, s), kAimedWalkOffset)
                                      : SubWrap(SubWrap(aim, s), kAimedWalkOffset);
    const G2APoint at = G2ACurvePoint(c, b.mode, step, w);
    if (!PoolNoFire(c)) TakeOwnedPoolShot(c, owner, {kWalkKind, at.x, at.y, b.speed, direction & 0xFFFF});
    b.counters.steps_left = SubWrap(b.counters.steps_left.get(), 1);
    AdvanceWalk(run, w, b);
  });
}

}  // namespace unit2_pattern_tasks
}  // namespace orvane::module
