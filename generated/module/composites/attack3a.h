#pragma once
// Attack task family 3A: the attack sub-tasks that the family-A composite
// enemies' drivers start on the 30-record pool of the owner's task manager.
// Seven pairs (twin fans, twin spreads, staged fans, staged spreads, the
// launcher, the launcher with a fan and the sway streams), each a starter
// that fills the task's block, flips the owner's target player and switches
// to its worker.
//
// Every block starts with the same words: a pause countdown (+0) and its
// reload (+4), a volley countdown (+8) and its reload (+12), the volleys
// left in the burst (+16, 0 while pausing), the volleys of a burst (+20)
// and, for the members that count them, the bursts left (+24). Every routine
// of the family returns 1, also on the frame it ends its task after its last
// burst; only a task that gets no task memory ends at once, returning 0.

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- the owner ------------------------------------------------------------------

// The words of the owner's work area that the family reads: the unit's
// position.
struct AttackTask3AArea {
  uint8_t owner_owned_0[4];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(AttackTask3AArea, x, 4);
XRT_CHECK_OFFSET(AttackTask3AArea, y, 8);

inline gp<AttackTask3AArea> AttackTask3AAreaOf(gp<ObjectRecord> owner) {
  return gp<AttackTask3AArea>(owner->work_address);
}

// The point (dx, dy) away from the unit's position.
struct AttackTask3APoint {
  int32_t x, y;
};
inline AttackTask3APoint AttackTask3AUnitPoint(gp<ObjectRecord> owner, int32_t dx, int32_t dy) {
  const gp<AttackTask3AArea> area = AttackTask3AAreaOf(owner);
  return {AddWrap(area->x.get(), dx), AddWrap(area->y.get(), dy)};
}

// The unit's two guns, 68 pixels either side of it and 24 above it: the
// left one (side -1) and the right one (side +1).
inline constexpr int32_t kAttackTask3AGunSide = 0x440000, kAttackTask3AGunRise = 0x180000;
inline AttackTask3APoint AttackTask3AGun(gp<ObjectRecord> owner, int32_t side) {
  return AttackTask3AUnitPoint(owner, side * kAttackTask3AGunSide, -kAttackTask3AGunRise);
}

// ---- the blocks ---------------------------------------------------------------

struct AttackTask3ACounters {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> bursts_left;   // +24; written, never read, by the one-burst members
};
XRT_CHECK_SIZE(AttackTask3ACounters, 28);

// The twin fans and twin spreads: one burst of volleys from two guns, along
// the aims of its first volley.
struct AttackTask3ATwinBlock {
  AttackTask3ACounters counters;
  uint8_t unused_28[4];
  be<int32_t> left_aim;   // +32
  be<int32_t> right_aim;  // +36
  be<int32_t> kind;       // +40
  be<int32_t> speed;      // +44
  uint8_t unused_48[8];
  be<int32_t> unused_56;  // written, never read
  uint8_t unused_60[4];
};
XRT_CHECK_OFFSET(AttackTask3ATwinBlock, left_aim, 32);
XRT_CHECK_OFFSET(AttackTask3ATwinBlock, speed, 44);
XRT_CHECK_OFFSET(AttackTask3ATwinBlock, unused_56, 56);
XRT_CHECK_SIZE(AttackTask3ATwinBlock, 64);

// The staged fans and staged spreads: three bursts, each a volley longer
// and a stage further than the one before, along a turning aim.
struct AttackTask3AStagedBlock {
  AttackTask3ACounters counters;
  uint8_t unused_28[4];
  be<int32_t> aim;      // +32: snapped to the aim at a burst's first volley
  be<int32_t> kind;     // +36
  be<int32_t> speed_a;  // +40: 3 more after every burst
  be<int32_t> speed_b;  // +44
  uint8_t unused_48[8];
  be<int32_t> stage;  // +56: 0, 2 or 4
  uint8_t unused_60[4];
};
XRT_CHECK_OFFSET(AttackTask3AStagedBlock, aim, 32);
XRT_CHECK_OFFSET(AttackTask3AStagedBlock, speed_b, 44);
XRT_CHECK_OFFSET(AttackTask3AStagedBlock, stage, 56);
XRT_CHECK_SIZE(AttackTask3AStagedBlock, 64);

// The two launchers: listed objects from the unit's two sides in turn.
struct AttackTask3ALauncherBlock {
  AttackTask3ACounters counters;
  uint8_t unused_28[8];
  be<int32_t> unused_36;  // the plain launcher writes 19 and 8, never read
  be<int32_t> unused_40;
  uint8_t unused_44[4];
  be<int32_t> side_counter;  // +48: bit 0 picks the side of the next volley
  be<int32_t> unused_52;     // written, never read
  uint8_t unused_56[4];
};
XRT_CHECK_OFFSET(AttackTask3ALauncherBlock, unused_36, 36);
XRT_CHECK_OFFSET(AttackTask3ALauncherBlock, side_counter, 48);
XRT_CHECK_SIZE(AttackTask3ALauncherBlock, 60);

// The sway streams: mirrored fans of direct requests from two guns, swaying
// with a phase whose step keeps growing.
struct AttackTask3ASwayBlock {
  AttackTask3ACounters counters;
  uint8_t unused_28[4];
  be<int32_t> phase;           // +32
  be<int32_t> phase_step;      // +36: added to the phase every volley
  be<int32_t> ramp_countdown;  // +40: the step grows when it runs out
  be<int32_t> ramp_reload;     // +44
  be<int32_t> unused_48[2];    // written, never read
  be<int32_t> kind;            // +56
  be<int32_t> unused_60;       // written, never read
  uint8_t unused_64[8];
  be<int32_t> unused_72;  // written, never read
  uint8_t unused_76[4];
};
XRT_CHECK_OFFSET(AttackTask3ASwayBlock, phase, 32);
XRT_CHECK_OFFSET(AttackTask3ASwayBlock, ramp_reload, 44);
XRT_CHECK_OFFSET(AttackTask3ASwayBlock, kind, 56);
XRT_CHECK_OFFSET(AttackTask3ASwayBlock, unused_72, 72);
XRT_CHECK_SIZE(AttackTask3ASwayBlock, 80);

// The sway starter: fills the sway block, flips the owner's target player
// and switches to `worker`. The common build's spinning fan starters (the
// sway's own and composite unit C's volley's) write the same words.
uint32_t StartAttackTask3ASway(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               CodeSymbol worker);

// ---- the burst timing ---------------------------------------------------------

// The first thing of every worker's frame. While pausing the pause counts
// down; when it runs out it is reloaded and a burst starts, and nothing
// else happens in that frame. While firing the volley countdown counts
// down; true when it ran out (it is then reloaded) and a volley is due.
inline bool AttackTask3AVolleyDue(SubTaskSchedule& s) {
  if (ScheduleWaits(s, [] {})) return false;
  return SubTaskStepDue(s, s.step_interval.get());
}

// A burst's first volley is fired with all its volleys still left.
inline bool AttackTask3AFirstVolley(const SubTaskSchedule& s) { return s.steps_left.get() == s.steps.get(); }

// One frame of a member whose bursts end: the timing, then `volley` when one
// is due, then, after the burst's last volley, `end_of_burst` with no
// volleys left.
template <typename Volley, typename EndOfBurst>
uint32_t AttackTask3ABurstFrame(SubTaskSchedule& s, Volley&& volley, EndOfBurst&& end_of_burst) {
  if (!AttackTask3AVolleyDue(s)) return 1;
  volley();
  if (CountStep(s)) return 1;
  s.steps_left = 0;
  end_of_burst();
  return 1;
}

// One frame of a worker of the family: its block, as its starter took it,
// goes to `step`. Without a block the task ends.
template <typename Block, typename Step>
uint32_t AttackTask3AWorkerFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 Step&& step) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(run, *b); });
}

}  // namespace orvane::module
