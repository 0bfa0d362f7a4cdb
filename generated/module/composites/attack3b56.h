#pragma once
// Attack task families 3B5 and 3B6: the attack sub-tasks that the family-B
// controllers start on the 30-record pool of the owner's task manager. Each
// attack is a starter that fills the task's block and switches to its worker
// (the owner is left as it was), and a worker that runs the attack's idle
// and burst cycle every frame. Most 3B6 attacks are 3B5 attacks that keep
// one set of numbers and instead thin their fire while the player-state byte
// is clear.
//
// Every block holds the same schedule (at +0 or +4 by the block): an idle
// countdown and its reload, a shot countdown and its interval, the shots
// left in the burst (0 while idle) and the burst's length. Every routine of
// the families returns 1, also on the frame it ends its task after its last
// shot; only a task that gets no task memory ends at once, returning 0.

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- the owner ------------------------------------------------------------------

// The words of the owner's work area that the families read: the unit's
// position.
struct AttackTask3B56Area {
  uint8_t owner_owned_0[8];
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_OFFSET(AttackTask3B56Area, x, 8);
XRT_CHECK_OFFSET(AttackTask3B56Area, y, 12);

struct AttackTask3B56Point {
  int32_t x, y;
};
// The point (dx, dy) away from the unit's position, as it is now.
AttackTask3B56Point AttackTask3B56UnitPoint(gp<ObjectRecord> owner, int32_t dx, int32_t dy);

// ---- the blocks ---------------------------------------------------------------

// The ring bursts (double and alternate rings of both families).
struct AttackTask3B5RingBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24
  be<int32_t> unused_28;     // 1 or 3, never read
  be<int32_t> angle;         // +32: taken from the aim as the burst starts
  uint8_t unused_36[4];
  be<int32_t> speed;  // +40
  be<int32_t> shots;  // +44: bit 0 picks the side or the kind of the next shot
};
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, schedule, 4);
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, angle, 32);
XRT_CHECK_OFFSET(AttackTask3B5RingBlock, shots, 44);
XRT_CHECK_SIZE(AttackTask3B5RingBlock, 48);

// The aimed streams.
struct AttackTask3B5StreamBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24
  be<int32_t> bursts_left;   // +28: counted down by 3B6 only
  be<int32_t> angle;         // +32
  be<int32_t> kind;          // +36
  be<int32_t> speed;         // +40
  be<int32_t> shots;         // +44: of the current burst, never read
  uint8_t unused_48[8];
  be<int32_t> ways;     // +56: groups of 3B5's requests, ways of 3B6's
  be<int32_t> spacing;  // +60: their spacing
};
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, bursts_left, 28);
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, shots, 44);
XRT_CHECK_OFFSET(AttackTask3B5StreamBlock, ways, 56);
XRT_CHECK_SIZE(AttackTask3B5StreamBlock, 64);

// The side sweeps.
struct AttackTask3B5SweepBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> unused_24[2];  // 1 and 1, never read
  be<int32_t> angle;         // +32: the aim of the burst's first shot
  be<int32_t> unused_36;     // 256, never read
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> offset;        // +48: of the first shot from the aim
  be<int32_t> sign;          // +52: +1 sweeps down from the aim, -1 up
  be<int32_t> side_x;        // +56: of the muzzle from the unit
  uint8_t unused_60[4];
  be<int32_t> unused_64;  // 0, never read
  be<int32_t> unused_68;  // 4, never read
  uint8_t unused_72[12];
};
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, angle, 32);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, kind, 40);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, side_x, 56);
XRT_CHECK_OFFSET(AttackTask3B5SweepBlock, unused_68, 68);
XRT_CHECK_SIZE(AttackTask3B5SweepBlock, 84);

// ---- the cycle ----------------------------------------------------------------

// The first thing of every worker's frame. While idle the idle countdown
// counts down; when it runs out it is reloaded, the burst's shots are set
// and `begin` runs, and nothing else happens in that frame. While firing the
// shot countdown counts down; true when it ran out (it is then reloaded with
// `interval`) and a shot is due.
template <typename Begin>
bool AttackTask3B56ShotDue(SubTaskSchedule& s, int32_t interval, Begin&& begin) {
  if (ScheduleWaits(s, begin)) return false;
  return SubTaskStepDue(s, interval);
}

// A shot made: true when it was the burst's last (the shots left are then
// held at 0).
inline bool AttackTask3B56BurstSpent(SubTaskSchedule& s) {
  if (CountStep(s)) return false;
  s.steps_left = 0;
  return true;
}

// A burst's first shot is made with all its shots still left.
inline bool AttackTask3B56FirstShot(const SubTaskSchedule& s) { return s.steps_left.get() == s.steps.get(); }

// 3B6's thinning: with the player-state byte clear, a shot is made only on
// even stage frames.
bool AttackTask3B6ShotThinned(const GuestContext& c);

// One frame of a worker of the families: its block, as its starter took it,
// goes to `step`. Without a block the task ends.
template <typename Block, typename Step>
uint32_t AttackTask3B56WorkerFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   Step&& step) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(run, *b); });
}

}  // namespace orvane::module
