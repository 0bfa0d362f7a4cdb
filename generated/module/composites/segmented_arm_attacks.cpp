// The segmented unit's attacks from the tip of its arm: two shot series
// aimed once per series at the player, and two sweeps that swing the fire
// to and fro across the player and steer the arm along with it. Each is a
// starter and a worker on the owner's 30-record pool.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group56_common_fans.h"
#include "generated/module/composites/segmented_unit.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace segmented_arm_attacks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kTipDrop = 0x80000;     // 8.0: the series and the second guns fire from below the tip
constexpr int32_t kVolleyDrop = 0x40000;  // 4.0: the sweeps' first guns

const SegmentPartRecord& ArmTip(gp<ObjectRecord> owner) { return SegmentedUnitOf(owner)->arm_tip(); }

uint32_t AimFromTip(GuestContext& c, gp<ObjectRecord> owner) {
  const SegmentPartRecord& tip = ArmTip(owner);
  return SubTaskAim(c, owner, tip.x.get(), tip.y.get());
}

uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// ---- shot series -------------------------------------------------------------

struct SeriesBlock {
  SubTaskSchedule schedule;  // +16: shots left in the series, +20 shots per series
  be<int32_t> aim;           // +24: fixed for the series
  be<int32_t> spread;        // +28: p7, one more after every series
  be<int32_t> width;         // +32: p8
  be<int32_t> word_36;       // written 0 by the common build's starters only
  be<int32_t> series_left;   // +40
  be<int32_t> kind;          // +44
  be<int32_t> speed;         // +48: p5
  be<int32_t> speed_copy;    // +52: the common build's starters copy the speed here
};
XRT_CHECK_OFFSET(SeriesBlock, aim, 24);
XRT_CHECK_OFFSET(SeriesBlock, series_left, 40);
XRT_CHECK_OFFSET(SeriesBlock, speed, 48);
XRT_CHECK_SIZE(SeriesBlock, 56);

struct SeriesStart {
  int32_t wait, pause, pause_clear, interval, shots, width, kind, speed, speed_clear;
};
constexpr SeriesStart kShotSeries = {16, 4, 7, 5, 4, 44, 61, -22, -27};
constexpr SeriesStart kDoubleShotSeries = {0, 4, 4, 3, 5, 32, 33, -4, -4};

// The common build's starters (`common`, its fan groups and opening double
// fans) never read the player-state byte: they write the byte-set values,
// and the series' aim, +36 and the speed's copy at +52 as well.
uint32_t StartSeries(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                     gp<be<int32_t>> parameters, CodeSymbol worker, const SeriesStart& v, bool common) {
  const bool set = common || PlayerStateSet(c);
  return StartSubTask<SeriesBlock>(c, owner, manager, handle, worker, [&](gp<SeriesBlock> b) {
    FillSubTaskCounters(b->schedule, set ? v.pause : v.pause_clear, v.interval, v.shots);
    b->schedule.wait = v.wait;
    b->spread = parameters[1];
    b->width = v.width;
    b->series_left = parameters[0];
    b->kind = v.kind;
    b->speed = set ? v.speed : v.speed_clear;
    if (common) {
      b->aim = 0;
      b->word_36 = 0;
      b->speed_copy = v.speed;
    }
  });
}

// The series frame: a wait, then the series' shots; `aim` sets the series'
// aim as its wait ends, `fire` fires one shot (told whether it is the
// series' first) and `next` changes the shots for the next series.
template <typename Aim, typename Fire, typename Next>
uint32_t SeriesFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Aim&& aim, Fire&& fire,
                     Next&& next) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SeriesBlock>(run, [&](gp<SeriesBlock> block) -> uint32_t {
    SeriesBlock& b = *block;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [&] { b.aim = static_cast<int32_t>(aim()); })) return 1;
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const SegmentPartRecord& tip = ArmTip(owner);
    fire(b, tip.x.get(), SubWrap(tip.y.get(), kTipDrop), s.steps_left.get() == s.steps.get());
    if (CountStep(s)) return 1;
    next(b);
    b.series_left = SubWrap(b.series_left.get(), 1);
    if (b.series_left.get() <= 0) return run.End();
    return 1;
  });
}

void Fire9(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t p5, int32_t p6,
           int32_t p7, int32_t p8, int32_t p9) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, p5, p6, p7, p8, p9);
}

uint32_t ArmShotSeriesStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters) {
  return StartSeries(c, owner, manager, handle, parameters, sym::ArmShotSeriesWorker, kShotSeries, false);
}
uint32_t FanGroupBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters) {
  return StartSeries(c, owner, manager, handle, parameters, sym::FanGroupBurstWorker, kShotSeries, true);
}

// The first shot of a series goes through the two-stage gun, its spread
// narrowed; with the player-state byte set the series also speeds up.
uint32_t ArmShotSeriesWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SeriesFrame(
      c, owner, manager, handle, [&] { return AimFromTip(c, owner); },
      [&](SeriesBlock& b, int32_t x, int32_t y, bool first) {
        if (!first) {
          Fire9(c, owner, b.kind, x, y, b.speed, b.aim, b.spread, b.width, 0);
        } else if (PlayerStateSet(c)) {
          c.Call(sym::FireEnemyBulletAlt, owner.address(), b.kind.get(), x, y, b.speed.get(), b.aim.get(),
                 SubWrap(b.spread.get(), 1), b.width.get(), 13, 3, 0);
        } else {
          c.Call(sym::FireEnemyBulletAlt, owner.address(), b.kind.get(), x, y, b.speed.get(), SubWrap(b.aim.get(), 1),
                 SubWrap(b.spread.get(), 2), b.width.get(), 5, 3, 0);
        }
      },
      [&](SeriesBlock& b) {
        if (PlayerStateSet(c)) b.speed = AddWrap(b.speed.get(), 3);
        b.spread = AddWrap(b.spread.get(), 1);
      });
}

uint32_t ArmDoubleShotSeriesStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> parameters) {
  return StartSeries(c, owner, manager, handle, parameters, sym::ArmDoubleShotSeriesWorker, kDoubleShotSeries,
                     false);
}
uint32_t OpeningDoubleFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters) {
  return StartSeries(c, owner, manager, handle, parameters, sym::OpeningDoubleFanWorker, kDoubleShotSeries, true);
}

// The series' aim is spread up to 16 units either side of the player; its
// first shot adds a slower bullet with a wider spread.
uint32_t ArmDoubleShotSeriesWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  constexpr uint32_t kSpreadDraw = 16;
  return SeriesFrame(
      c, owner, manager, handle,
      [&] {
        const int32_t a = static_cast<int32_t>(AimFromTip(c, owner));
        const int32_t r = static_cast<int32_t>(Draw(c, kSpreadDraw));
        return AddWrap(a, MulWrap(2, r) - 16);
      },
      [&](SeriesBlock& b, int32_t x, int32_t y, bool first) {
        if (first) {
          Fire9(c, owner, b.kind, x, y, SubWrap(b.speed.get(), 12), b.aim, AddWrap(b.spread.get(), 1), b.width, 0);
        }
        Fire9(c, owner, b.kind, x, y, b.speed, b.aim, b.spread, b.width, 0);
      },
      [&](SeriesBlock& b) {
        b.spread = AddWrap(b.spread.get(), 1);
        b.speed = AddWrap(b.speed.get(), 4);
      });
}

// ---- arm sweeps ----------------------------------------------------------------

struct SweepBlock {
  be<int32_t> gun1_countdown, gun1_reload;  // +0, +4
  be<int32_t> gun2_countdown, gun2_reload;  // +8, +12
  be<int32_t> sweep, sweep_step;            // +16, +20
  be<int32_t> aim;                          // +24: taken afresh at every reversal
  be<int32_t> pause;                        // +28
  be<int32_t> reversals_left;               // +32
  be<int32_t> reversals;                    // +36: per pass, one more after every pass
  be<int32_t> passes_left;                  // +40
  be<int32_t> gun1_spread;                  // +44: p7 of gun 1
  uint8_t unused_48[12];
  be<int32_t> gun1_speed;  // +60: p5 of gun 1 (the guns only)
  uint8_t unused_64[12];
};
XRT_CHECK_OFFSET(SweepBlock, sweep, 16);
XRT_CHECK_OFFSET(SweepBlock, pause, 28);
XRT_CHECK_OFFSET(SweepBlock, passes_left, 40);
XRT_CHECK_OFFSET(SweepBlock, gun1_speed, 60);
XRT_CHECK_SIZE(SweepBlock, 76);

constexpr int32_t kSweepReach = 96;
constexpr uint32_t kArmSweepTurn = 3;
constexpr int32_t kArmLow = 192, kArmHigh = 320;
constexpr int32_t kGunsPassPause = 64;
constexpr int32_t kGunsClearDelay = 5;

// A sweep step of `step`, or its negative on a draw of 1.
int32_t SweepStep(GuestContext& c, int32_t step) { return Draw(c, 1) == 1 ? -step : step; }

void StartSweepWords(GuestContext& c, gp<ObjectRecord> owner, SweepBlock& b, int32_t reversals) {
  b.aim = static_cast<int32_t>(AimFromTip(c, owner));
  b.pause = 0;
  b.reversals_left = reversals;
  b.reversals = reversals;
  b.passes_left = 1;
}

// The sweep frame: a pause, the two guns on their countdowns (`gun1` and
// `gun2` fire along `d` and return their reload), the sweep with the arm's
// request, and the reversals; `pass_end` changes the guns after a pass.
template <typename Gun1, typename Gun2, typename PassEnd>
uint32_t SweepFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Gun1&& gun1,
                    Gun2&& gun2, PassEnd&& pass_end) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepBlock>(run, [&](gp<SweepBlock> block) -> uint32_t {
    SweepBlock& b = *block;
    if (b.pause.get() != 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() <= 0) b.pause = 0;
      return 1;
    }
    const bool set = PlayerStateSet(c);
    const int32_t d = AddWrap(b.sweep.get(), b.aim.get());
    if (CountDown(b.gun1_countdown)) b.gun1_countdown = gun1(b, set, d);
    if (CountDown(b.gun2_countdown)) b.gun2_countdown = gun2(b, set, d);

    b.sweep = AddWrap(b.sweep.get(), b.sweep_step.get());
    // The arm points along the fire, kept within 192..320; the bullets take
    // the unclamped direction.
    const int32_t e = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(b.sweep.get(), b.aim.get())) & kAngleMask);
    SegmentedUnitWorkArea& w = *SegmentedUnitOf(owner);
    w.arm_turn_rate = kArmSweepTurn;
    w.arm_request = static_cast<uint32_t>(e > kArmHigh - 1 ? kArmHigh : (e < kArmLow + 1 ? kArmLow : e));

    if (b.sweep.get() < kSweepReach && b.sweep.get() > -kSweepReach) return 1;
    b.sweep_step = SubWrap(0, b.sweep_step.get());
    b.aim = static_cast<int32_t>(AimFromTip(c, owner));
    b.pause = 0;
    b.reversals_left = SubWrap(b.reversals_left.get(), 1);
    if (b.reversals_left.get() > 0) return 1;
    pass_end(b);
    b.reversals = AddWrap(b.reversals.get(), 1);
    b.reversals_left = b.reversals;
    b.passes_left = SubWrap(b.passes_left.get(), 1);
    if (b.passes_left.get() <= 0) return run.End();
    return 1;
  });
}

uint32_t ArmSweepVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  const bool set = PlayerStateSet(c);
  return StartSubTask<SweepBlock>(c, owner, manager, handle, sym::ArmSweepVolleyWorker, [&](gp<SweepBlock> b) {
    b->gun1_countdown = set ? 0 : 16;
    b->gun1_reload = set ? 4 : 8;
    b->gun2_countdown = 0;
    b->gun2_reload = set ? 4 : 8;
    b->sweep = 0;
    b->sweep_step = SweepStep(c, 3);
    if (!set) b->sweep_step = SweepStep(c, 4);
    StartSweepWords(c, owner, *b, parameters[0]);
    b->gun1_spread = set ? 2 : 1;
  });
}

// Gun 1 puts two bullets (three with the byte set) on one direction, their
// speeds apart; gun 2 fires one from lower down.
uint32_t ArmSweepVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SweepFrame(
      c, owner, manager, handle,
      [&](SweepBlock& b, bool set, int32_t d) {
        const SegmentPartRecord& tip = ArmTip(owner);
        const int32_t y = SubWrap(tip.y.get(), kVolleyDrop);
        constexpr int32_t kClearSpeeds[] = {-40, -20};
        constexpr int32_t kSetSpeeds[] = {-30, -20, -10};
        if (set) {
          for (int32_t p5 : kSetSpeeds) Fire9(c, owner, 59, tip.x, y, p5, d, b.gun1_spread, 4, 0);
        } else {
          for (int32_t p5 : kClearSpeeds) Fire9(c, owner, 59, tip.x, y, p5, d, b.gun1_spread, 4, 0);
        }
        return b.gun1_reload.get();
      },
      [&](SweepBlock& b, bool set, int32_t d) {
        const SegmentPartRecord& tip = ArmTip(owner);
        Fire9(c, owner, 15, tip.x, SubWrap(tip.y.get(), kTipDrop), -34, d, set ? 9 : 3, set ? 45 : 96, 1);
        return b.gun2_reload.get();
      },
      [](SweepBlock&) {});
}

uint32_t ArmSweepGunsStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters) {
  return StartSubTask<SweepBlock>(c, owner, manager, handle, sym::ArmSweepGunsWorker, [&](gp<SweepBlock> b) {
    b->gun1_countdown = 0;
    b->gun1_reload = 4;
    b->gun2_countdown = 0;
    b->gun2_reload = 2;
    b->sweep = 0;
    b->sweep_step = SweepStep(c, 5);
    StartSweepWords(c, owner, *b, parameters[0]);
    b->gun1_spread = parameters[1];
    b->gun1_speed = parameters[2];
  });
}

// Two single guns, slower while the byte is clear; after every pass gun 1
// is faster and the sweep pauses for 64 frames.
uint32_t ArmSweepGunsWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SweepFrame(
      c, owner, manager, handle,
      [&](SweepBlock& b, bool set, int32_t d) {
        const SegmentPartRecord& tip = ArmTip(owner);
        Fire9(c, owner, 52, tip.x, SubWrap(tip.y.get(), kVolleyDrop), b.gun1_speed, d, b.gun1_spread, 8, 0);
        return AddWrap(b.gun1_reload.get(), set ? 0 : kGunsClearDelay);
      },
      [&](SweepBlock& b, bool set, int32_t d) {
        const SegmentPartRecord& tip = ArmTip(owner);
        c.Call(sym::FireEnemyBulletChecked, owner.address(), 26, tip.x.get(), SubWrap(tip.y.get(), kTipDrop),
               SubWrap(b.gun1_speed.get(), 16), d, 0);
        return AddWrap(b.gun2_reload.get(), set ? 0 : kGunsClearDelay);
      },
      [](SweepBlock& b) {
        b.gun1_speed = AddWrap(b.gun1_speed.get(), 4);
        b.pause = kGunsPassPause;
      });
}

}  // namespace segmented_arm_attacks
}  // namespace

// The common build starts its fan groups and opening double fans with
// starters of its own, which read no player-state byte.
ORVANE_ROUTINE_VERSIONS(sym::ArmShotSeriesStarter, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmShotSeriesStarter, &segmented_arm_attacks::FanGroupBurstStarter,
                        &segmented_arm_attacks::FanGroupBurstStarter);
ORVANE_ROUTINE_VERSIONS(sym::ArmShotSeriesWorker, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmShotSeriesWorker, &CommonFanGroupBurstWorker,
                        &AmbrelFanGroupBurstWorker);
ORVANE_ROUTINE_VERSIONS(sym::ArmDoubleShotSeriesStarter, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmDoubleShotSeriesStarter,
                        &segmented_arm_attacks::OpeningDoubleFanStarter,
                        &segmented_arm_attacks::OpeningDoubleFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::ArmDoubleShotSeriesWorker, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmDoubleShotSeriesWorker, &CommonOpeningDoubleFanWorker,
                        &CommonOpeningDoubleFanWorker);
ORVANE_ROUTINE_VERSIONS(sym::ArmSweepVolleyStarter, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmSweepVolleyStarter, &CommonSweepingTripleStreamStarter,
                        &CommonSweepingTripleStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::ArmSweepVolleyWorker, &BuildDescriptor::group56_fan_forms,
                        &segmented_arm_attacks::ArmSweepVolleyWorker, &CommonSweepingTripleStreamWorker,
                        &AmbrelSweepingTripleStreamWorker);
XRT_GUEST_ROUTINE(sym::ArmSweepGunsStarter, segmented_arm_attacks::ArmSweepGunsStarter);
XRT_GUEST_ROUTINE(sym::ArmSweepGunsWorker, segmented_arm_attacks::ArmSweepGunsWorker);

}  // namespace orvane::module
