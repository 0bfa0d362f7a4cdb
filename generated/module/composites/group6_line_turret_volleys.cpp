// The group-6 units' sweeping line volleys and turret spawners, as the
// common build's libraries carry them, at the symbols of the base library's
// twin-muzzle fan and turret tasks, whose places they take.
//  - The sweeping line volley: two upper guns 80.0 either side of the unit
//    and 160.0 above it fire lines of bullets spread around the aims locked
//    on the task's first volley; each volley of a burst pushes the lines
//    further to one side, the first adds a nine-way fan along each aim, and
//    every burst is longer, its lines denser and tighter, the sweep turning
//    the other way.
//  - The turret spawners steer the turret of part slot 0, start listed
//    objects of type 162 from its barrel and fire pairs of fans from 24.0
//    below its pivot: the sweep tracks the target inside a cone before each
//    sweep of spawns, the arc turns the turret by a fixed step on a timer.
// All return 1 and end their own task after their last burst or spawn; a
// task without a block ends at once and writes nothing.
#include "generated/module/composites/group6_line_turret_volleys.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3c.h"
#include "generated/module/composites/group6_common_fire.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace group6_line_turret_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = 0x10000;

// ---- the sweeping line volley -------------------------------------------------------

struct LineVolleyBlock {
  SubTaskSchedule schedule;  // +20 volleys a burst, +1 a burst
  be<int32_t> bursts_left;   // +24
  uint8_t unused_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36: locked on the task's first volley
  be<int32_t> sweep;                // +40: 0 at a burst's start
  be<int32_t> kind;                 // +44: of the line bullets
  be<int32_t> fan_speed;            // +48: of the opening fans
  uint8_t unused_52[8];
  be<int32_t> side;  // +60: even sweeps toward larger angles, odd toward smaller
  uint8_t unused_64[4];
  be<int32_t> aimed;    // +68: 1 once the aims are locked
  be<int32_t> bullets;  // +72: a line's, +1 a burst
  be<int32_t> spacing;  // +76: between a line's bullets, -4 a burst
};
XRT_CHECK_OFFSET(LineVolleyBlock, bursts_left, 24);
XRT_CHECK_OFFSET(LineVolleyBlock, left_aim, 32);
XRT_CHECK_OFFSET(LineVolleyBlock, fan_speed, 48);
XRT_CHECK_OFFSET(LineVolleyBlock, side, 60);
XRT_CHECK_OFFSET(LineVolleyBlock, aimed, 68);
XRT_CHECK_SIZE(LineVolleyBlock, 80);

constexpr int32_t kLineGunSide = 80 * kPx, kLineGunRise = 160 * kPx;
constexpr int32_t kOpeningFanKind = 46;

// One gun's line and, on a burst's first volley, its opening fan.
void FireLine(GuestContext& c, gp<ObjectRecord> owner, const LineVolleyBlock& b, int32_t x, int32_t y, int32_t aim,
              int32_t line_reload, bool opening) {
  const int32_t n = b.bullets.get(), s = b.spacing.get();
  const int32_t offset = AddWrap(b.sweep.get(), 8);
  const int32_t push = (b.side.get() & 1) == 0 ? offset : SubWrap(0, offset);
  const int32_t speed = SubWrap(0, static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()));
  const int32_t first = SubWrap(aim, MulWrap(s, n / 2));
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> record = OwnerTemplate(frame, owner.address());
  record->timed_motion = 1;
  record->speed_step = 1;
  record->step_counter = 16;
  record->step_reload = line_reload;
  record->speed_limit = -1;
  for (int32_t k = 0; k < n; ++k) {
    PlainPoolShot(c, {b.kind.get(), x, y, speed, AddWrap(AddWrap(first, MulWrap(k, s)), push)}, record);
  }
  // The opening fan gets the same record with the timed motion off: its
  // bullets still carry the step, reload and limit words, which some bullet
  // kinds read.
  if (!opening) return;
  record->timed_motion = 0;
  MarkedPoolShot(c, {kOpeningFanKind, x, y, b.fan_speed.get(), aim}, record, CarryWords(9, 16));
}

// ---- the turret spawners ----------------------------------------------------------------

struct TurretSweepBlock {
  be<int32_t> spawn_countdown;  // +0
  be<int32_t> spawn_reload;     // +4
  uint8_t unused_8[8];
  be<int32_t> spawns_left;     // +16
  be<int32_t> spawns;          // +20: of a sweep, +4 a sweep
  uint8_t unused_24[4];
  be<int32_t> shot_countdown;  // +28
  be<int32_t> shot_reload;     // +32: -2 a shot, down to 12
  be<int32_t> sweeps_left;     // +36
  uint8_t unused_40[4];
  be<int32_t> angle;  // +44: the tracked turret angle
  uint8_t unused_48[4];
  be<int32_t> angle_offset;  // +52
  be<int32_t> kind;          // +56
  be<int32_t> speed;         // +60: +2 a shot, up to 8
  be<int32_t> spawn_word;    // +64: handed to the spawned objects, +4 a spawn up to 144
  uint8_t unused_68[4];
  be<int32_t> tracking_done;  // +72: 1 from a sweep's first spawn
  uint8_t unused_76[4];
  be<int32_t> shots;  // +80: odd counts fire one way more
};
XRT_CHECK_OFFSET(TurretSweepBlock, spawns_left, 16);
XRT_CHECK_OFFSET(TurretSweepBlock, shot_countdown, 28);
XRT_CHECK_OFFSET(TurretSweepBlock, angle, 44);
XRT_CHECK_OFFSET(TurretSweepBlock, angle_offset, 52);
XRT_CHECK_OFFSET(TurretSweepBlock, tracking_done, 72);
XRT_CHECK_OFFSET(TurretSweepBlock, shots, 80);
XRT_CHECK_SIZE(TurretSweepBlock, 84);

struct TurretArcBlock {
  be<int32_t> spawn_countdown;  // +0
  be<int32_t> spawn_reload;     // +4
  uint8_t unused_8[8];
  be<int32_t> spawns_left;  // +16
  uint8_t unused_20[4];
  be<int32_t> shot_countdown;  // +24
  be<int32_t> shot_reload;     // +28
  be<int32_t> turn_countdown;  // +32
  be<int32_t> turn_reload;     // +36
  uint8_t unused_40[8];
  be<int32_t> angle;       // +48
  be<int32_t> turn_step;   // +52
  be<int32_t> kind;        // +56
  be<int32_t> speed;       // +60: at most 32
  be<int32_t> spawn_word;  // +64: +4 a spawn up to 128
};
XRT_CHECK_OFFSET(TurretArcBlock, shot_countdown, 24);
XRT_CHECK_OFFSET(TurretArcBlock, angle, 48);
XRT_CHECK_OFFSET(TurretArcBlock, spawn_word, 64);
XRT_CHECK_SIZE(TurretArcBlock, 68);

// The turret's tracking cone.
constexpr int32_t kLowestTurret = 192, kHighestTurret = 320;
constexpr int32_t kFanDrop = 24 * kPx;

// A pair of fans from below the turret's pivot, `spread` either side of
// `angle`.
void TurretFans(GuestContext& c, gp<ObjectRecord> owner, const Attack3CArea& area, int32_t kind, int32_t speed,
                int32_t angle, int32_t spread, int32_t ways, int32_t spacing) {
  if (PoolNoFire(c)) return;
  const AnimRecord& turret = area.slots[0];
  const int32_t x = turret.x.get(), y = AddWrap(turret.y.get(), kFanDrop);
  Group6Fan(c, owner.address(), {kind, x, y, speed, AddWrap(angle, spread)}, ways, spacing);
  Group6Fan(c, owner.address(), {kind, x, y, speed, SubWrap(angle, spread)}, ways, spacing);
}

}  // namespace group6_line_turret_volleys
}  // namespace

using namespace group6_line_turret_volleys;

uint32_t SweepingLineVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartSubTask<LineVolleyBlock>(c, owner, manager, handle, sym::SweepingLineVolleyWorker,
                                              [&](gp<LineVolleyBlock> block) {
                                                LineVolleyBlock& b = *block;
                                                FillSubTaskCounters(b.schedule, 4, 1, 2);
                                                b.bursts_left = p[0].get();
                                                b.kind = 40;
                                                b.fan_speed = -4;
                                                b.side = static_cast<int32_t>(SubTaskRandomBit(c));
                                                b.aimed = 0;
                                                b.bullets = 12;
                                                b.spacing = 24;
                                              });
}

uint32_t SweepingLineVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<LineVolleyBlock>(run, [&](gp<LineVolleyBlock> bp) -> uint32_t {
    LineVolleyBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (s.steps_left.get() == 0) {
      if (CountDown(s.wait)) {
        b.sweep = 0;
        s.wait = s.pause.get();
        s.steps_left = s.steps.get();
      }
      return 1;
    }
    if (!CountDown(s.step_countdown)) return 1;
    s.step_countdown = s.step_interval.get();
    const Attack3CArea& area = *Attack3CAreaOf(owner);
    const int32_t y = SubWrap(AddWrap(area.y.get(), area.y_shift.get()), kLineGunRise);
    const int32_t left = SubWrap(area.x.get(), kLineGunSide), right = AddWrap(area.x.get(), kLineGunSide);
    const int32_t left_aim = static_cast<int32_t>(SubTaskAim(c, owner, left, y));
    const int32_t right_aim = static_cast<int32_t>(SubTaskAim(c, owner, right, y));
    if (b.aimed.get() == 0) {
      b.left_aim = left_aim;
      b.right_aim = right_aim;
      b.aimed = 1;
    }
    if (!PoolNoFire(c)) {
      const bool opening = s.steps_left.get() == s.steps.get();
      // The two guns' lines differ in their timed-motion reload (the vostik
      // libraries give both 1).
      FireLine(c, owner, b, left, y, b.left_aim.get(), Group6VostikValues() ? 1 : 2, opening);
      FireLine(c, owner, b, right, y, b.right_aim.get(), 1, opening);
    }
    s.steps_left = SubWrap(s.steps_left.get(), 1);
    b.sweep = SubWrap(AddWrap(b.sweep.get(), s.steps.get()), 1);
    if (s.steps_left.get() > 0) return 1;
    s.steps_left = 0;
    s.steps = AddWrap(s.steps.get(), 1);
    b.spacing = SubWrap(b.spacing.get(), 4);
    b.bullets = AddWrap(b.bullets.get(), 1);
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    b.side = AddWrap(b.side.get(), 1);
    if (b.bursts_left.get() <= 0) run.End();
    return 1;
  });
}

// The turret's starters: the block, the turret's angle and mode words, the
// turret's animation task when the turret is closed, and the other target
// player.
uint32_t TurretSpawnSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartSubTask<TurretSweepBlock>(c, owner, manager, handle, sym::TurretSpawnSweepWorker,
                                        [&](gp<TurretSweepBlock> block) {
                                          TurretSweepBlock& b = *block;
                                          b.spawn_countdown = 64;
                                          b.spawn_reload = 4;
                                          b.spawns_left = 12;
                                          b.spawns = 12;
                                          b.shot_countdown = 96;
                                          b.shot_reload = 32;
                                          b.sweeps_left = 4;
                                          b.angle = 256;
                                          b.angle_offset = 0;
                                          b.kind = 19;
                                          b.speed = -4;
                                          b.spawn_word = 48;
                                          b.tracking_done = 0;
                                          b.shots = static_cast<int32_t>(SubTaskRandomBit(c));
                                          Attack3CArea& area = *Attack3CAreaOf(owner);
                                          area.turret_angle = 256;
                                          area.turret_mode = 2;
                                          OpenAttack3CTurretSlot(c, area);
                                        });
}

uint32_t TurretSpawnArcStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> p) {
  return StartSubTask<TurretArcBlock>(c, owner, manager, handle, sym::TurretSpawnArcWorker,
                                      [&](gp<TurretArcBlock> block) {
                                        TurretArcBlock& b = *block;
                                        const bool back = p[0].get() != 0;
                                        b.spawn_countdown = 64;
                                        b.spawn_reload = 4;
                                        b.spawns_left = 60;
                                        b.shot_countdown = 96;
                                        b.shot_reload = 40;
                                        b.turn_countdown = 64;
                                        b.turn_reload = 3;
                                        b.angle = back ? 296 : 216;
                                        b.turn_step = back ? -1 : 1;
                                        b.kind = 19;
                                        b.speed = -2;
                                        b.spawn_word = 16;
                                        Attack3CArea& area = *Attack3CAreaOf(owner);
                                        area.turret_angle = b.angle.get();
                                        area.turret_mode = 4;
                                        OpenAttack3CTurretSlot(c, area);
                                      });
}

uint32_t TurretSpawnSweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TurretSweepBlock>(run, [&](gp<TurretSweepBlock> bp) -> uint32_t {
    TurretSweepBlock& b = *bp;
    Attack3CArea& area = *Attack3CAreaOf(owner);
    if (b.tracking_done.get() == 0) {
      const AnimRecord& turret = area.slots[0];
      const int32_t aim = std::clamp(static_cast<int32_t>(SubTaskAim(c, owner, turret.x.get(), turret.y.get())), kLowestTurret,
                                     kHighestTurret);
      b.angle = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), b.angle.get(), 1) & 0xFFFF;
      SetAttack3CTurret(c, area, AddWrap(b.angle.get(), b.angle_offset.get()));
    }
    bool last = false;
    if (CountDown(b.spawn_countdown)) {
      b.spawn_countdown = b.spawn_reload.get();
      const int32_t a = AddWrap(b.angle.get(), b.angle_offset.get());
      LaunchFromAttack3CTurret(c, owner, area, a, a, b.spawn_word.get(), 0);
      b.spawn_word = std::min(AddWrap(b.spawn_word.get(), 4), 144);
      b.tracking_done = 1;
      b.spawns_left = SubWrap(b.spawns_left.get(), 1);
      if (b.spawns_left.get() <= 0) {
        // The next sweep: more spawns, the turret tracking again first.
        b.spawn_word = 48;
        b.spawns = AddWrap(b.spawns.get(), 4);
        b.spawns_left = b.spawns.get();
        b.spawn_countdown = 32;
        b.tracking_done = 0;
        b.sweeps_left = SubWrap(b.sweeps_left.get(), 1);
        last = b.sweeps_left.get() <= 0;
      }
    }
    if (CountDown(b.shot_countdown)) {
      b.shot_countdown = b.shot_reload.get();
      b.shot_reload = std::max(SubWrap(b.shot_reload.get(), 2), 12);
      b.speed = std::min(AddWrap(b.speed.get(), 2), 8);
      const bool vostik = Group6VostikValues();
      const bool odd = (b.shots.get() & 1) != 0;
      const int32_t ways = vostik ? (odd ? 9 : 8) : (odd ? 7 : 6);
      TurretFans(c, owner, area, b.kind.get(), b.speed.get(), AddWrap(b.angle.get(), b.angle_offset.get()),
                 vostik ? 80 : 96, ways, vostik ? 16 : 24);
      b.shots = AddWrap(b.shots.get(), 1);
    }
    if (last) run.End();
    return 1;
  });
}

uint32_t TurretSpawnArcWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TurretArcBlock>(run, [&](gp<TurretArcBlock> bp) -> uint32_t {
    TurretArcBlock& b = *bp;
    Attack3CArea& area = *Attack3CAreaOf(owner);
    if (CountDown(b.turn_countdown)) {
      b.turn_countdown = b.turn_reload.get();
      b.angle = AddWrap(b.angle.get(), b.turn_step.get());
    }
    bool last = false;
    if (CountDown(b.spawn_countdown)) {
      b.spawn_countdown = b.spawn_reload.get();
      LaunchFromAttack3CTurret(c, owner, area, b.angle.get(), b.angle.get(), b.spawn_word.get(), 0);
      b.spawn_word = std::min(AddWrap(b.spawn_word.get(), 4), 128);
      SetAttack3CTurret(c, area, b.angle.get());
      b.spawns_left = SubWrap(b.spawns_left.get(), 1);
      last = b.spawns_left.get() <= 0;
    }
    if (CountDown(b.shot_countdown)) {
      b.shot_countdown = b.shot_reload.get();
      const bool vostik = Group6VostikValues();
      if (vostik) b.speed = AddWrap(b.speed.get(), 3);
      b.speed = std::min(b.speed.get(), 32);
      TurretFans(c, owner, area, b.kind.get(), b.speed.get(), b.angle.get(), 80, vostik ? 7 : 6, vostik ? 16 : 24);
    }
    if (last) run.End();
    return 1;
  });
}

}  // namespace orvane::module
