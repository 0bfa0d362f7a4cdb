// The bursts the aimed streams chain. A burst stays at the trail segment its
// parent fired from, reading the segment afresh at every step: the scissor
// burst fires fans along one of two arms that open from the parent's sweep
// angle, the last one a special bullet; the fan burst fires turning 5-way
// fans every 3 frames. The common build's scissor burst takes the set
// player-state byte's values whatever the byte holds, and its starters
// fill a word or two more.
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace scissor_fan_bursts {

// The parameter words the parents hand on.
enum BurstWord : uint32_t { kSegmentWord, kSpeedWord, kTurnWord, kAngleWord, kStepWord, kArmWord };

constexpr int32_t kScissorKind = 26;
constexpr int32_t kScissorLastKind = 79;
constexpr int32_t kScissorInterval = 1;
constexpr int32_t kScissorSlowInterval = 10;  // added while the player-state byte is clear
constexpr int32_t kScissorSlowSpeed = 10;     // taken off the ordinary steps' speed then
constexpr uint32_t kScissorTemplateBytes = 72;

// The bullet template of the scissor's last shot: the side the arm opens
// to, -1 for arm A and +1 for arm B, at word +8.
struct ScissorTemplate {
  uint8_t bullet_owned_0[8];
  be<int32_t> side;
  uint8_t bullet_owned_12[60];
};
XRT_CHECK_SIZE(ScissorTemplate, kScissorTemplateBytes);

constexpr int32_t kFanKind = 46;
constexpr int32_t kFanInterval = 2;

// The common build's starters also write the wait reload +4, which a burst
// of one volley never uses, and the speed, which the burst's start sets
// again.
constexpr int32_t kCommonBurstPause = 64;

// The counters of a burst: no wait, steps `interval` + 1 frames apart, the
// burst's steps from parameter word 4 and its segment from word 0.
void FillBurstCounters(SubTaskCounters& n, gp<be<int32_t>> p, int32_t interval, int32_t steps_base) {
  n.wait = 0;
  n.step_countdown = 0;
  n.step_interval = interval;
  n.steps_left = 0;
  n.steps = AddWrap(p[kStepWord].get(), steps_base);
  n.segment_step = p[kSegmentWord].get();
}

uint32_t StartScissorBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> p) {
  return StartSubTask<ScissorBurstBlock>(c, owner, manager, handle, sym::RunScissorBurstTask,
                                         [&](gp<ScissorBurstBlock> b) {
                                           FillBurstCounters(b->counters, p, kScissorInterval, 8);
                                           b->arm_a = p[kAngleWord].get();
                                           b->arm_b = p[kAngleWord].get();
                                           b->arm_bit = p[kArmWord].get();
                                           b->arm_step = SubWrap(p[kTurnWord].get(), 2);
                                           b->kind = kScissorKind;
                                           b->start_speed = SubWrap(p[kSpeedWord].get(), 24);
                                           if (CommonTrailShotTasks()) {
                                             b->counters.pause = kCommonBurstPause;
                                             b->speed = b->start_speed.get();
                                           }
                                         });
}

uint32_t RunScissorBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ScissorBurstBlock>(run, [&](gp<ScissorBurstBlock> b) -> uint32_t {
    SubTaskCounters& n = b->counters;
    // The common build never reads the byte: every burst is the set byte's.
    // Its burst also reloads the wait from +4 as it begins.
    const bool common = Build().group_1_side_streams == CommonOwnRoutineVersion::kCommon;
    if (SubTaskWaits(n, [&] {
          if (common) n.wait = n.pause.get();
          n.steps_left = n.steps.get();
          b->speed = b->start_speed.get();
        })) {
      return 1;
    }
    const bool players = common || PlayerStateSet(c);
    const int32_t interval = n.step_interval;
    if (!SubTaskStepDue(n, players ? interval : AddWrap(interval, kScissorSlowInterval))) return 1;

    const TrailSegment& segment = StepSegment(owner, n.segment_step);
    const int32_t x = segment.x, y = segment.y;
    // An odd arm word fires along arm B, an even one along arm A.
    const bool arm_b = (b->arm_bit.get() & 1) != 0;
    const int32_t arm = arm_b ? b->arm_b.get() : b->arm_a.get();
    if (n.steps_left.get() != 1) {
      if (players) {
        FireSubTaskFan(c, owner, {b->kind, x, y, b->speed, arm, 5, 36, -1});
      } else {
        FireSubTaskFan(c, owner, {kScissorKind, x, y, SubWrap(b->speed.get(), kScissorSlowSpeed), arm, 2, 72, -1});
      }
    } else {
      // The template goes out zeroed but for its side word.
      xrt::kit::StackFrame frame(c.ctx, c.base, kScissorTemplateBytes);
      const gp<ScissorTemplate> shot = frame.Alloc<ScissorTemplate>();
      shot->side = arm_b ? 1 : -1;
      c.Call(sym::FireEnemyBulletKind2, owner.address(), static_cast<uint32_t>(kScissorLastKind), x, y,
             static_cast<uint32_t>(b->speed.get()), static_cast<uint32_t>(arm), 5u, 36u, shot.address());
    }

    // The scissor opens: arm B turns by the arm step, arm A the other way.
    b->arm_b = AddWrap(b->arm_b.get(), b->arm_step.get());
    b->arm_a = SubWrap(b->arm_a.get(), b->arm_step.get());
    b->speed = AddWrap(b->speed.get(), 1);
    if (CountStep(n)) return 1;
    run.End();
    return common ? 1 : 0;
  });
}

uint32_t StartFanBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p) {
  return StartSubTask<FanBurstBlock>(c, owner, manager, handle, sym::RunFanBurstTask, [&](gp<FanBurstBlock> b) {
    FillBurstCounters(b->counters, p, kFanInterval, 5);
    b->angle = p[kAngleWord].get();
    b->angle_step = p[kTurnWord].get();
    b->kind = kFanKind;
    b->start_speed = SubWrap(p[kSpeedWord].get(), 8);
    if (CommonTrailShotTasks()) {
      b->counters.pause = kCommonBurstPause;
      b->speed = b->start_speed.get();
    }
  });
}

uint32_t RunFanBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<FanBurstBlock>(run, [&](gp<FanBurstBlock> b) -> uint32_t {
    SubTaskCounters& n = b->counters;
    if (SubTaskWaits(n, [&] {
          n.steps_left = n.steps.get();
          b->speed = b->start_speed.get();
        })) {
      return 1;
    }
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const TrailSegment& segment = StepSegment(owner, n.segment_step);
    FireSubTaskFan(c, owner, {b->kind, segment.x, segment.y, b->speed, b->angle, 5, 36, -1});
    b->angle = AddWrap(b->angle.get(), b->angle_step.get());
    return CountStep(n) ? 1 : run.End();
  });
}

}  // namespace scissor_fan_bursts
}  // namespace

XRT_GUEST_ROUTINE(sym::StartScissorBurstTask, scissor_fan_bursts::StartScissorBurstTask);
XRT_GUEST_ROUTINE(sym::RunScissorBurstTask, scissor_fan_bursts::RunScissorBurstTask);
XRT_GUEST_ROUTINE(sym::StartFanBurstTask, scissor_fan_bursts::StartFanBurstTask);
XRT_GUEST_ROUTINE(sym::RunFanBurstTask, scissor_fan_bursts::RunFanBurstTask);

}  // namespace orvane::module
