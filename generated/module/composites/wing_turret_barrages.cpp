// The wing-and-turret unit's three wing barrages in the common build.
//
// Each fires every second or fourth frame from its two wing points and, on
// an interval that shortens cycle by cycle, aimed fans from the unit's body
// followed (except after the fourth phase) by a random spread; it ends its
// task after its last aimed cycle. The spray patterns start over when a
// player's end signal is raised and cleared again.
//  - Fan barrage: two mirrored sprays of eight two-bullet fans whose spacing
//    closes in and then breathes while their angles sway.
//  - Sweep barrage: two-bullet fans of two kinds and single shots that sweep
//    in from the sides; once closed, the six angles drift in step.
//  - Converge barrage: one shot from each wing, the angles closing in to
//    straight up and then following the aim one unit per volley.
//
// They are the common build's versions of the base unit's twin-point
// volleys, sweep salvo and converging salvo, and run at those routines'
// symbols. The fan barrage's starter is the base one: it fills the same
// block in every library but for the shortening cycles.

#include <cstdint>

#include "generated/module/composites/wing_turret_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace wing_turret_barrages {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the fan barrage ----------------------------------------------------------

struct FanBarrageBlock {
  be<int32_t> aimed_countdown;     // +0
  be<int32_t> reload;              // +4: the aimed interval minus 1
  be<int32_t> volleys_left;        // +8: in the cycle, minus 1
  be<int32_t> volleys;             // +12: reload of +8
  be<int32_t> shortening_cycles;   // +16
  be<int32_t> further_cycles;      // +20
  be<int32_t> aim;                 // +24
  be<int32_t> angle_a;             // +28: wing A's spray
  be<int32_t> angle_b;             // +32: wing B's spray
  be<int32_t> sway_step;           // +36: +1 or -1
  be<int32_t> sway_countdown;      // +40: in volleys
  be<int32_t> aimed_speed;         // +44
  be<int32_t> spacing;             // +48: the sprays' spacing base
  be<int32_t> spray_countdown;     // +52
  be<int32_t> spray_speed;         // +56
  be<int32_t> reset_seen;          // +60
  be<int32_t> phase;               // +64
  be<int32_t> swaying;             // +68
  be<int32_t> breathing;           // +72
  be<int32_t> breath_step;         // +76: +1 or -1
  be<int32_t> breath_countdown;    // +80: in volleys
};
XRT_CHECK_OFFSET(FanBarrageBlock, aim, 24);
XRT_CHECK_OFFSET(FanBarrageBlock, aimed_speed, 44);
XRT_CHECK_OFFSET(FanBarrageBlock, reset_seen, 60);
XRT_CHECK_OFFSET(FanBarrageBlock, breath_countdown, 80);
XRT_CHECK_SIZE(FanBarrageBlock, 84);

constexpr int32_t kFanAngleA = 232, kFanAngleB = 280, kFanSpacing = 160;

// The spray spacing: first it closes in by 2 a volley; at 10 or less the
// sway and the breathing start, and the spacing then breathes between 0
// and 28.
void FanSpacing(const GuestContext& c, FanBarrageBlock& b) {
  if (b.breathing.get() != 0) {
    if (!CountDown(b.breath_countdown)) return;
    b.breath_countdown = 1;
    b.spacing = AddWrap(b.spacing.get(), b.breath_step.get());
    if (b.spacing.get() <= 0) {
      b.breath_countdown = 2;
      b.breath_step = 1;
    } else if (b.spacing.get() >= 28) {
      b.breath_countdown = 2;
      b.breath_step = -1;
    }
    return;
  }
  if (b.spacing.get() == 0) return;
  b.spacing = SubWrap(b.spacing.get(), 2);
  if (b.spacing.get() > 10) return;
  b.swaying = 1;
  b.sway_countdown = 48;
  b.sway_step = 1;
  if (WingTurretDraw(c, 2) == 1) b.sway_step = -1;
  b.breathing = 1;
  b.breath_countdown = 0;
  b.breath_step = 1;
}

void FanSway(FanBarrageBlock& b) {
  if (b.swaying.get() == 0 || !CountDown(b.sway_countdown)) return;
  const WingTurretRules& rules = Build().wing_turret_rules;
  b.sway_countdown = 3;
  const int32_t step = b.sway_step.get();
  b.angle_a = SubWrap(b.angle_a.get(), step);
  b.angle_b = SubWrap(b.angle_b.get(), step);
  if ((step > 0 && b.angle_a.get() <= rules.fan_sway_low) || (step <= 0 && b.angle_a.get() >= rules.fan_sway_high)) {
    b.sway_countdown = 32;
    b.sway_step = -step;
  }
}

void FanSprays(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, FanBarrageBlock& b) {
  const gp<WingTurretArea> points = WingTurretPoints(owner);
  const int32_t base = b.spacing.get();
  const int32_t widening = AddWrap(base / 2, 16);
  const int32_t speed = AddWrap(b.spray_speed.get(), 20);
  const WingTurretPoint* wings[] = {&points->wing_a, &points->wing_b};
  const int32_t angles[] = {b.angle_a.get(), b.angle_b.get()};
  for (int w = 0; w < 2; ++w) {
    for (int32_t i = 0; i < 8; ++i) {
      shots.Queue({35, wings[w]->x.get(), wings[w]->y.get(), speed, angles[w], 2,
                                     AddWrap(AddWrap(base, MulWrap(i, widening)), 8)});
    }
  }
  if (b.spray_speed.get() <= 5) b.spray_speed = AddWrap(b.spray_speed.get(), 2);
  FanSpacing(c, b);
  FanSway(b);
  if (WingTurretResetRaised(c)) {
    b.reset_seen = 1;
  } else if (b.reset_seen.get() != 0) {
    b.reset_seen = 0;
    b.breathing = 0;
    b.angle_a = kFanAngleA;
    b.angle_b = kFanAngleB;
    b.spacing = kFanSpacing;
  }
}

void FanAimed(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, const TaskRun& run, FanBarrageBlock& b, int32_t px,
              int32_t py) {
  b.aimed_countdown = b.reload.get();
  b.aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
  b.phase = AddWrap(b.phase.get(), 1);
  const int32_t phase = b.phase.get() & 3;
  const int32_t aim = b.aim.get();
  const int32_t speed = b.aimed_speed.get();
  if (phase >= 2) {
    shots.Queue({46, px, py, SubWrap(speed, 8), phase == 3 ? aim - 8 : aim + 8, 11, 10, 1});
  } else {
    const int32_t angle = phase == 1 ? 246 : 266;
    shots.Queue({51, px, py, SubWrap(speed, 10), angle, 11, 7, 1});
    shots.Queue({51, px, py, SubWrap(speed, 11), angle, 12, 7, 1});
  }
  if (phase != 0) {
    const int32_t angle = aim + WingTurretDraw(c, 16) - 8;
    shots.Queue({18, px, py, -21, angle, 0, 0, 2});
    shots.Queue({18, px, py, -17, angle, 2, 8, 2});
    shots.Queue({18, px, py, -13, angle, 0, 0, 2});
  }
  EndWingTurretCycle(run, b, [&] { b.aimed_speed = AddWrap(b.aimed_speed.get(), 1); });
}

// ---- the sweep barrage --------------------------------------------------------

struct SweepBarrageBlock {
  be<int32_t> aimed_countdown;    // +0
  be<int32_t> reload;             // +4
  be<int32_t> volleys_left;       // +8
  be<int32_t> volleys;            // +12
  be<int32_t> shortening_cycles;  // +16
  be<int32_t> further_cycles;     // +20
  be<int32_t> aim;                // +24
  be<int32_t> single_a;           // +28: wing A's single-shot base angle
  be<int32_t> second_a;           // +32: wing A's second-kind fan
  be<int32_t> fan_a;              // +36
  be<int32_t> single_b;           // +40
  be<int32_t> second_b;           // +44
  be<int32_t> fan_b;              // +48
  be<int32_t> drift_step;         // +52: +1 or -1
  be<int32_t> drift_countdown;    // +56: in volleys
  be<int32_t> aimed_speed;        // +60
  be<int32_t> single_offset;      // +64
  be<int32_t> second_spacing;     // +68
  be<int32_t> fan_spacing;        // +72
  be<int32_t> volley_countdown;   // +76
  be<int32_t> volley_speed;       // +80
  be<int32_t> reset_seen;         // +84
  be<int32_t> phase;              // +88
  be<int32_t> drifting;           // +92
};
XRT_CHECK_OFFSET(SweepBarrageBlock, single_a, 28);
XRT_CHECK_OFFSET(SweepBarrageBlock, aimed_speed, 60);
XRT_CHECK_OFFSET(SweepBarrageBlock, volley_countdown, 76);
XRT_CHECK_SIZE(SweepBarrageBlock, 96);

// The spray words a reset restores.
void SweepSprayStart(SweepBarrageBlock& b) {
  b.single_a = 264;
  b.second_a = 224;
  b.fan_a = 232;
  b.single_b = 248;
  b.second_b = 288;
  b.fan_b = 280;
  b.single_offset = 128;
  b.second_spacing = 192;
  b.fan_spacing = 256;
}

void SweepVolley(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, SweepBarrageBlock& b) {
  const gp<WingTurretArea> points = WingTurretPoints(owner);
  const int32_t speed = b.volley_speed.get();
  const int32_t fan_spacing = AddWrap(b.fan_spacing.get(), 152);
  const int32_t second_spacing = AddWrap(b.second_spacing.get(), 64);
  const int32_t offset = b.single_offset.get();
  const int32_t ax = points->wing_a.x.get(), ay = points->wing_a.y.get();
  const int32_t bx = points->wing_b.x.get(), by = points->wing_b.y.get();
  shots.Queue({18, ax, ay, AddWrap(speed, 20), b.fan_a.get(), 2, fan_spacing});
  shots.Queue({19, ax, ay, AddWrap(speed, 10), b.second_a.get(), 2, second_spacing});
  shots.Queue({18, ax, ay, speed, AddWrap(b.single_a.get(), offset)});
  shots.Queue({18, bx, by, AddWrap(speed, 20), b.fan_b.get(), 2, fan_spacing});
  shots.Queue({19, bx, by, AddWrap(speed, 10), b.second_b.get(), 2, second_spacing});
  shots.Queue({18, bx, by, speed, SubWrap(b.single_b.get(), offset)});

  if (speed <= 25) b.volley_speed = AddWrap(speed, 2);
  if (offset != 0) b.single_offset = SubWrap(offset, 4);
  if (b.second_spacing.get() != 0) {
    b.second_spacing = SubWrap(b.second_spacing.get(), 6);
    b.drifting = 1;
    b.drift_countdown = 48;
    b.drift_step = 1;
    if (WingTurretDraw(c, 2) == 1) b.drift_step = -1;
  }
  if (b.fan_spacing.get() != 0) b.fan_spacing = SubWrap(b.fan_spacing.get(), 8);

  if (b.drifting.get() != 0 && CountDown(b.drift_countdown)) {
    const int32_t d = b.drift_step.get();
    b.drift_countdown = 5;
    b.single_a = SubWrap(b.single_a.get(), d);
    b.fan_a = SubWrap(b.fan_a.get(), d);
    b.second_b = SubWrap(b.second_b.get(), d);
    b.second_a = AddWrap(b.second_a.get(), d);
    b.single_b = AddWrap(b.single_b.get(), d);
    b.fan_b = AddWrap(b.fan_b.get(), d);
    if ((d > 0 && b.second_a.get() >= 248) || (d <= 0 && b.second_a.get() <= 200)) {
      b.drift_countdown = Build().wing_turret_rules.sweep_turn_pause;
      b.drift_step = -d;
    }
  }

  if (WingTurretResetRaised(c)) {
    b.reset_seen = 1;
  } else if (b.reset_seen.get() != 0) {
    b.reset_seen = 0;
    SweepSprayStart(b);
  }
}

void SweepAimed(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, const TaskRun& run, SweepBarrageBlock& b, int32_t px,
                int32_t py) {
  b.aimed_countdown = b.reload.get();
  b.aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
  b.phase = AddWrap(b.phase.get(), 1);
  const int32_t phase = b.phase.get() & 3;
  const int32_t aim = b.aim.get();
  static constexpr int32_t kAngleShift[] = {266, 246, 8, -8};
  const int32_t angle = phase >= 2 ? aim + kAngleShift[phase] : kAngleShift[phase];
  // The aimed fan goes through the firing service (which reads the no-fire
  // word itself); the random shot is the worker's own request.
  c.Call(sym::FireEnemyBullet, owner.address(), 46u, px, py, SubWrap(b.aimed_speed.get(), 10), angle, 5u,
         static_cast<uint32_t>(phase >= 2 ? 10 : 3), 1u);
  if (phase != 0) {
    shots.Queue({51, px, py, -21, aim + WingTurretDraw(c, 16) - 8, 0, 0, 2});
  }
  EndWingTurretCycle(run, b, [&] { b.aimed_speed = AddWrap(b.aimed_speed.get(), 3); });
}

// ---- the converge barrage -----------------------------------------------------

struct ConvergeBarrageBlock {
  be<int32_t> aimed_countdown;    // +0
  be<int32_t> reload;             // +4
  be<int32_t> volleys_left;       // +8
  be<int32_t> volleys;            // +12
  be<int32_t> shortening_cycles;  // +16
  be<int32_t> further_cycles;     // +20
  be<int32_t> aim;                // +24
  be<int32_t> angle_a;            // +28: wing A's shot
  be<int32_t> angle_b;            // +32: wing B's shot
  be<int32_t> aimed_speed;        // +36
  be<int32_t> wing_countdown;     // +40
  be<int32_t> wing_speed;         // +44
  be<int32_t> reset_seen;         // +48
  be<int32_t> phase;              // +52
  be<int32_t> tracking;           // +56
};
XRT_CHECK_OFFSET(ConvergeBarrageBlock, angle_a, 28);
XRT_CHECK_OFFSET(ConvergeBarrageBlock, wing_countdown, 40);
XRT_CHECK_OFFSET(ConvergeBarrageBlock, tracking, 56);
XRT_CHECK_SIZE(ConvergeBarrageBlock, 60);

constexpr int32_t kConvergeAngleA = 384, kConvergeAngleB = 128, kStraightUp = 256;

void ConvergeWings(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, ConvergeBarrageBlock& b, int32_t px, int32_t py) {
  const gp<WingTurretArea> points = WingTurretPoints(owner);
  const int32_t speed = SubWrap(b.wing_speed.get(), 16);
  shots.Queue({19, points->wing_a.x.get(), points->wing_a.y.get(), speed, b.angle_a.get()});
  shots.Queue({19, points->wing_b.x.get(), points->wing_b.y.get(), speed, b.angle_b.get()});
  if (b.wing_speed.get() <= 45) b.wing_speed = AddWrap(b.wing_speed.get(), 2);
  if (b.tracking.get() != 0) {
    const int32_t turned = TurnSubTaskAngle(c, SubTaskAim(c, owner, px, py), b.angle_a.get(), 1);
    b.angle_a = turned;
    b.angle_b = turned;
  } else {
    b.angle_a = SubWrap(b.angle_a.get(), 4);
    b.angle_b = AddWrap(b.angle_b.get(), 4);
    if (b.angle_a.get() <= kStraightUp) {
      b.angle_a = kStraightUp;
      b.angle_b = kStraightUp;
      b.tracking = 1;
    }
  }
  if (WingTurretResetRaised(c)) {
    b.reset_seen = 1;
  } else if (b.reset_seen.get() != 0) {
    b.reset_seen = 0;
    b.angle_a = kConvergeAngleA;
    b.angle_b = kConvergeAngleB;
  }
}

void ConvergeAimed(GuestContext& c, gp<ObjectRecord> owner, WingTurretShots& shots, const TaskRun& run, ConvergeBarrageBlock& b,
                   int32_t px, int32_t py) {
  b.aimed_countdown = b.reload.get();
  b.aim = static_cast<int32_t>(SubTaskAim(c, owner, px, py));
  b.phase = AddWrap(b.phase.get(), 1);
  const int32_t phase = b.phase.get() & 3;
  const int32_t aim = b.aim.get();
  int32_t spacing = 3;
  if (Build().wing_turret_rules.converge_drawn_spacing && WingTurretDraw(c, 3) == 0) spacing = 10;
  static constexpr int32_t kAngleShift[] = {266, 246, 10, -10};
  const int32_t angle = phase >= 2 ? aim + kAngleShift[phase] : kAngleShift[phase];
  shots.Queue({46, px, py, SubWrap(b.aimed_speed.get(), 26), angle, phase >= 2 ? 5 : 4, spacing});
  if (phase != 0) {
    shots.Queue({51, px, py, -53, aim + WingTurretDraw(c, 16) - 8, 0, 0, 1});
  }
  EndWingTurretCycle(run, b, [&] { b.aimed_speed = AddWrap(b.aimed_speed.get(), 4); });
}

// ---- what the barrages share -------------------------------------------------

// A barrage starter's aimed cycle and its steps after the block: the first
// aimed volley on the 65th frame, `volleys` a cycle `reload` + 1 frames
// apart, `cycles` shortening cycles; the reset flag clear and the phase
// drawn; then the part opened, the target player flipped and the linked
// record told.
template <typename Block>
void StartWingBarrage(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, Block& b, int32_t reload,
                      int32_t volleys, int32_t cycles) {
  b.aimed_countdown = 64;
  b.reload = reload;
  b.volleys_left = volleys;
  b.volleys = volleys;
  b.shortening_cycles = cycles;
  b.further_cycles = 0;
  b.reset_seen = 0;
  b.phase = WingTurretDraw(c, 2);
  StartWingTurretPartMode(c, manager, sym::PartModeOneStarter);
  ToggleTargetPlayer(owner);
  MarkWingTurretLink(owner);
}

// One frame of a barrage worker: the wing section when its countdown runs
// out (reloaded with `period`), then the aimed section when the aimed
// countdown does; both fire from the body point below the unit.
template <typename Block, typename Wings, typename Aimed>
uint32_t RunWingBarrage(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        be<int32_t> Block::*wing_countdown, int32_t period, Wings&& wings, Aimed&& aimed) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> block) -> uint32_t {
    Block& b = *block;
    WingTurretShots shots(c, owner);
    const gp<WingTurretArea> area = WingTurretAreaOf(owner);
    const int32_t px = area->x.get(), py = AddWrap(area->y.get(), kWingTurretBodyDrop);
    if (CountDown(b.*wing_countdown)) {
      b.*wing_countdown = period;
      wings(shots, b, px, py);
    }
    if (CountDown(b.aimed_countdown)) aimed(shots, run, b, px, py);
    return 1;
  });
}

}  // namespace wing_turret_barrages
}  // namespace

using namespace wing_turret_barrages;

uint32_t FanBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  return RunWingBarrage<FanBarrageBlock>(
      c, owner, manager, handle, &FanBarrageBlock::spray_countdown, 1,
      [&](WingTurretShots& shots, FanBarrageBlock& b, int32_t, int32_t) { FanSprays(c, owner, shots, b); },
      [&](WingTurretShots& shots, const TaskRun& run, FanBarrageBlock& b, int32_t px, int32_t py) {
        FanAimed(c, owner, shots, run, b, px, py);
      });
}

uint32_t SweepBarrageStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartWingTurretTask<SweepBarrageBlock>(c, owner, manager, handle, sym::SweepBarrageWorker,
                                                [&](SweepBarrageBlock& b) {
    SweepSprayStart(b);
    b.aimed_speed = -25;
    b.volley_countdown = 16;
    b.volley_speed = -20;
    b.drifting = 0;
    StartWingBarrage(c, owner, manager, b, 32, 7, Build().wing_turret_rules.sweep_cycles);
  });
}

uint32_t SweepBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return RunWingBarrage<SweepBarrageBlock>(
      c, owner, manager, handle, &SweepBarrageBlock::volley_countdown, 1,
      [&](WingTurretShots& shots, SweepBarrageBlock& b, int32_t, int32_t) { SweepVolley(c, owner, shots, b); },
      [&](WingTurretShots& shots, const TaskRun& run, SweepBarrageBlock& b, int32_t px, int32_t py) {
        SweepAimed(c, owner, shots, run, b, px, py);
      });
}

uint32_t ConvergeBarrageStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return StartWingTurretTask<ConvergeBarrageBlock>(c, owner, manager, handle, sym::ConvergeBarrageWorker,
                                                   [&](ConvergeBarrageBlock& b) {
    b.angle_a = kConvergeAngleA;
    b.angle_b = kConvergeAngleB;
    b.aimed_speed = -12;
    b.wing_countdown = 16;
    b.wing_speed = -30;
    b.tracking = 0;
    StartWingBarrage(c, owner, manager, b, 18, 9, Build().wing_turret_rules.converge_cycles);
  });
}

uint32_t ConvergeBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  return RunWingBarrage<ConvergeBarrageBlock>(
      c, owner, manager, handle, &ConvergeBarrageBlock::wing_countdown, 3,
      [&](WingTurretShots& shots, ConvergeBarrageBlock& b, int32_t px, int32_t py) {
        ConvergeWings(c, owner, shots, b, px, py);
      },
      [&](WingTurretShots& shots, const TaskRun& run, ConvergeBarrageBlock& b, int32_t px, int32_t py) {
        ConvergeAimed(c, owner, shots, run, b, px, py);
      });
}

}  // namespace orvane::module
