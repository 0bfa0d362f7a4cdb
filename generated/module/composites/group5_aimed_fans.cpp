// The group-5 composite enemy's aimed fan sub-tasks as the common build
// carries them: the twin-fan burst, the homing stream, the side-step shots
// from alternating guns, the side-switch volley (two bullets and two fans
// from one side of the enemy a shot) and the wide-fan burst on one fixed
// aim. Their fans come from the pool directly, held back by the no-fire
// word alone.
#include "generated/module/composites/group5_aimed_fans.h"

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group5_aimed_fans {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The stream and twin-fan muzzle: 28 pixels above the centre.
constexpr int32_t kMuzzleRise = 0x1C0000;
// The side-step guns: 48 to either side, 16 above.
constexpr int32_t kGunSide = 0x300000, kGunRise = 0x100000;

// One fan of `count` bullets `spacing` apart, centred on the shot's angle.
void Fan(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot, int32_t count, int32_t spacing) {
  TakeOwnedPoolShot(c, owner.address(), shot, CarryWords(count, spacing));
}

// ---- the twin-fan burst and the homing stream ---------------------------------

struct TwinFanBurstBlock {
  SubTaskSchedule schedule;  // +0..+20
  uint8_t unused_24[12];
  be<int32_t> speed;        // +36: +2 a burst
  be<int32_t> start_speed;  // +40
};
XRT_CHECK_OFFSET(TwinFanBurstBlock, speed, 36);
XRT_CHECK_SIZE(TwinFanBurstBlock, 44);

}  // namespace group5_aimed_fans
}  // namespace

uint32_t TwinFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TwinFanBurstBlock>(run, [&](gp<TwinFanBurstBlock> bp) -> uint32_t {
    TwinFanBurstBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [&] { b.speed = b.start_speed.get(); })) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get(), y = SubWrap(area->y.get(), kMuzzleRise);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    if (!PoolNoFire(c)) {
      const int32_t speed = AddWrap(b.speed.get(), 8);
      Fan(c, owner, PoolShot{19, x, y, speed, AddWrap(aim, 8)}, 7, 32);
      Fan(c, owner, PoolShot{19, x, y, speed, SubWrap(aim, 8)}, 7, 32);
    }
    b.speed = AddWrap(b.speed.get(), 2);
    if (CountStep(s)) return 1;
    return run.End();
  });
}

namespace {
namespace group5_aimed_fans {

struct HomingStreamBlock {
  SubTaskSchedule schedule;  // +0..+20; +16 only says the stream is on
  uint8_t unused_24[4];
  be<int32_t> angle;   // +28
  be<int32_t> bursts;  // +32: its low bit adds a bullet to the fan
  uint8_t unused_36[8];
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> start_speed;  // +52
};
XRT_CHECK_OFFSET(HomingStreamBlock, angle, 28);
XRT_CHECK_OFFSET(HomingStreamBlock, kind, 44);
XRT_CHECK_SIZE(HomingStreamBlock, 56);

}  // namespace group5_aimed_fans
}  // namespace

uint32_t HomingStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<HomingStreamBlock>(run, [&](gp<HomingStreamBlock> bp) -> uint32_t {
    HomingStreamBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [&] { b.speed = b.start_speed.get(); })) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get(), y = SubWrap(area->y.get(), kMuzzleRise);
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    // The stream is never counted down, so once it is on, every burst
    // starts from the fresh aim.
    if (s.steps_left.get() == s.steps.get()) b.angle = static_cast<int32_t>(aim);
    b.angle = TurnSubTaskAngle(c, aim, b.angle.get(), 2);
    if (!PoolNoFire(c)) {
      Fan(c, owner, PoolShot{b.kind.get(), x, y, SubWrap(b.speed.get(), 16), b.angle.get()}, 6 + (b.bursts.get() & 1),
          32);
    }
    b.bursts = AddWrap(b.bursts.get(), 1);
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

namespace {
namespace group5_aimed_fans {

// ---- the side-step shots ------------------------------------------------------

struct SideStepShotBlock {
  SubTaskSchedule schedule;  // +0..+20; the shot interval (+12) shrinks by 3 a shot
  uint8_t unused_24[4];
  be<int32_t> shots;  // +28: its low bit picks the gun
  uint8_t unused_32[12];
  be<int32_t> fan_size;     // +44: +1 a shot
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52: +6 a shot
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(SideStepShotBlock, shots, 28);
XRT_CHECK_OFFSET(SideStepShotBlock, fan_size, 44);
XRT_CHECK_OFFSET(SideStepShotBlock, start_speed, 56);
XRT_CHECK_SIZE(SideStepShotBlock, 60);

}  // namespace group5_aimed_fans
}  // namespace

uint32_t SideStepShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  return StartSubTask<SideStepShotBlock>(c, owner, manager, handle, sym::AlternatingGunShotG5BWorker,
                                         [](gp<SideStepShotBlock> bp) {
                                           SideStepShotBlock& b = *bp;
                                           FillSubTaskCounters(b.schedule, 16, 31, 6);
                                           b.schedule.step_countdown = 32;
                                           // The first shot comes from the right gun (the
                                           // task memory isn't cleared when it is taken).
                                           b.shots = 0;
                                           b.fan_size = 5;
                                           b.kind = 19;
                                           b.speed = -20;
                                           b.start_speed = -20;
                                         });
}

uint32_t SideStepShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SideStepShotBlock>(run, [&](gp<SideStepShotBlock> bp) -> uint32_t {
    SideStepShotBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [&] { b.speed = b.start_speed.get(); })) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get();
    const int32_t gun_x = (b.shots.get() & 1) == 0 ? AddWrap(x, kGunSide) : SubWrap(x, kGunSide);
    const int32_t gun_y = SubWrap(area->y.get(), kGunRise);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gun_x, gun_y));
    if (!PoolNoFire(c)) Fan(c, owner, PoolShot{b.kind.get(), gun_x, gun_y, b.speed.get(), aim}, b.fan_size.get(), 5);
    // Each shot is one bullet larger, faster and 3 frames sooner.
    b.shots = AddWrap(b.shots.get(), 1);
    b.fan_size = AddWrap(b.fan_size.get(), 1);
    s.step_interval = SubWrap(s.step_interval.get(), 3);
    b.speed = AddWrap(b.speed.get(), 6);
    if (CountStep(s)) return 1;
    return run.End();
  });
}

namespace {
namespace group5_aimed_fans {

// ---- the side-switch volley ---------------------------------------------------

struct SideSwitchVolleyBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> right_shots;   // +24: 0 at each burst, -1 a right-side shot; never read
  be<int32_t> left_shots;    // +28: 0 at each burst, +1 a left-side shot; never read
  be<int32_t> bursts;        // +32: its parity picks the side (even: left)
  be<int32_t> burst_aim;     // +36: the centre's aim at a burst's first shot; never read
  uint8_t unused_40[40];
  be<int32_t> speed;       // +80: +7 a shot
  be<int32_t> speed_copy;  // +84: never read
  uint8_t unused_88[8];
};
XRT_CHECK_OFFSET(SideSwitchVolleyBlock, right_shots, 24);
XRT_CHECK_OFFSET(SideSwitchVolleyBlock, burst_aim, 36);
XRT_CHECK_OFFSET(SideSwitchVolleyBlock, speed, 80);
XRT_CHECK_SIZE(SideSwitchVolleyBlock, 96);

// The centre's aim is taken 64 pixels up; the inner muzzles are 20 to the
// side and 74 up, the outer ones 24 to the side and 96 up.
constexpr int32_t kCentreAimRise = 0x400000;
constexpr int32_t kInnerSide = 0x140000, kInnerRise = 0x4A0000;
constexpr int32_t kOuterSide = 0x180000, kOuterRise = 0x600000;

}  // namespace group5_aimed_fans
}  // namespace

uint32_t SideSwitchVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  using namespace group5_aimed_fans;
  const gp<be<int32_t>> params(parameters);
  return StartSubTask<SideSwitchVolleyBlock>(
      c, owner, manager, handle, sym::AlternateMuzzleBurstWorker, [&](gp<SideSwitchVolleyBlock> bp) {
        SideSwitchVolleyBlock& b = *bp;
        FillSubTaskCounters(b.schedule, 20, 2, 1);
        b.schedule.wait = params[0].get();
        b.bursts = static_cast<int32_t>(SubTaskRandomBit(c));
        b.burst_aim = 256;
        const int32_t speed = SubWrap(params[1].get(), Build().group5_side_values.side_switch_speed_drop);
        b.speed = speed;
        b.speed_copy = speed;
      });
}

uint32_t SideSwitchVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SideSwitchVolleyBlock>(run, [&](gp<SideSwitchVolleyBlock> bp) -> uint32_t {
    SideSwitchVolleyBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (s.steps_left.get() == 0) {
      // The attack sequence's end request is honoured in any waiting frame.
      if (SubTaskStopRequested(run)) return run.End();
      if (ScheduleWaits(s, [&] {
            b.right_shots = 0;
            b.left_shots = 0;
            b.bursts = AddWrap(b.bursts.get(), 1);
          })) {
        return 1;
      }
    }
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get(), y = area->y.get();
    const uint32_t centre_aim = SubTaskAim(c, owner, x, SubWrap(y, kCentreAimRise));
    if (s.steps_left.get() == s.steps.get()) b.burst_aim = static_cast<int32_t>(centre_aim);
    const int32_t v = b.speed.get();
    const bool left = (b.bursts.get() & 1) == 0;
    const int32_t inner_x = left ? SubWrap(x, kInnerSide) : AddWrap(x, kInnerSide);
    const int32_t inner_y = SubWrap(y, kInnerRise);
    // Both muzzles fire along the inner muzzle's aim.
    const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, inner_x, inner_y));
    if (!PoolNoFire(c)) {
      TakeOwnedPoolShot(c, owner.address(), PoolShot{19, inner_x, inner_y, v, a});
      TakeOwnedPoolShot(c, owner.address(), PoolShot{18, inner_x, inner_y, SubWrap(v, 4), a});
      const int32_t outer_x = left ? SubWrap(x, kOuterSide) : AddWrap(x, kOuterSide);
      const int32_t outer_y = SubWrap(y, kOuterRise);
      const int32_t spacing = Build().group5_side_values.side_switch_fan_spacing;
      Fan(c, owner, PoolShot{19, outer_x, outer_y, v, a}, 2, spacing);
      Fan(c, owner, PoolShot{18, outer_x, outer_y, SubWrap(v, 4), a}, 2, spacing);
    }
    if (left) {
      b.left_shots = AddWrap(b.left_shots.get(), 1);
    } else {
      b.right_shots = SubWrap(b.right_shots.get(), 1);
    }
    b.speed = AddWrap(v, 7);
    if (CountStep(s)) return 1;
    // A request during a burst waits for its last shot.
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

namespace {
namespace group5_aimed_fans {

// ---- the wide-fan burst -------------------------------------------------------

struct WideFanBurstBlock {
  uint8_t unused_0[4];
  SubTaskSchedule schedule;  // +4..+24: one word later than the other blocks'
  be<int32_t> unread_28;     // +28
  be<int32_t> aim;           // +32: taken as the wait ends
  be<int32_t> kind;          // +36
  be<int32_t> speed;         // +40
  uint8_t unused_44[8];
  be<int32_t> width;  // +52: negative gives 18 ways, else 16; negated a fan
};
XRT_CHECK_OFFSET(WideFanBurstBlock, schedule, 4);
XRT_CHECK_OFFSET(WideFanBurstBlock, aim, 32);
XRT_CHECK_OFFSET(WideFanBurstBlock, width, 52);
XRT_CHECK_SIZE(WideFanBurstBlock, 56);

// The wide fans leave 68 pixels above the attack origin.
constexpr int32_t kWideMuzzleRise = 0x440000;

}  // namespace group5_aimed_fans
}  // namespace

uint32_t WideFanBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters) {
  using namespace group5_aimed_fans;
  const gp<be<int32_t>> params(parameters);
  return StartQuietSubTask<WideFanBurstBlock>(c, owner, manager, handle, sym::WideFanBurstWorker,
                                              [&](WideFanBurstBlock& b) {
                                                FillSubTaskCounters(b.schedule, 40, params[2].get(), params[0].get());
                                                b.schedule.wait = 32;
                                                b.unread_28 = 0;
                                                b.aim = 256;
                                                b.kind = 19;
                                                b.speed = -28;
                                                b.width = params[1].get() == 0 ? -1 : 1;
                                              });
}

uint32_t WideFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_aimed_fans;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<WideFanBurstBlock>(run, [&](gp<WideFanBurstBlock> bp) -> uint32_t {
    WideFanBurstBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t mx = area->attack_origin()[0].get(), my = SubWrap(area->attack_origin()[1].get(), kWideMuzzleRise);
    if (ScheduleWaits(s, [&] {
          b.aim = static_cast<int32_t>(SubTaskAim(c, owner, mx, my));
          ToggleTargetPlayer(owner);
        })) {
      return 1;
    }
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    if (!PoolNoFire(c))
      Fan(c, owner, PoolShot{b.kind.get(), mx, my, b.speed.get(), b.aim.get()}, b.width.get() < 0 ? 18 : 16, 12);
    b.width = SubWrap(0, b.width.get());
    s.steps_left = SubWrap(s.steps_left.get(), 1);
    // The worker keeps its frame's result after ending its own task.
    if (s.steps_left.get() <= 0) run.End();
    return 1;
  });
}

}  // namespace orvane::module
