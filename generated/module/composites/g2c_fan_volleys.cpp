// G2C's fan volleys, all from the muzzle 72 pixels above the attack origin.
// The cross volley fires four-armed crosses of fans whose base angle turns
// after every burst; its bursts come in cycles that grow by two bursts up to
// eight, each cycle turning the other way, until its stop word ends it at a
// burst end. The twin fan volley fires a wide and a dense fan at the target
// player each burst until its stop word ends it. The split fan volley fires
// two groups of fans in three aimed directions whose bullet counts trade
// against each other shot by shot, aims at the other player each burst and
// ends after its bursts.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_starters.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit_2b_flank_pairs.h"
#include "generated/module/composites/unit_2b_rotating_cross.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_fan_volleys {

constexpr int32_t kMuzzleRise = 0x480000;

G2COrigin FanMuzzle(gp<ObjectRecord> owner) {
  const G2COrigin o = G2CAttackOrigin(owner);
  return {o.x, SubWrap(o.y, kMuzzleRise)};
}

int32_t DrawnSign(const GuestContext& c) { return SubTaskRandomBit(c) == 1 ? -1 : 1; }

// ---- cross volley -----------------------------------------------------------------

constexpr int32_t kCrossKind = 61;
constexpr int32_t kCrossBurstPause = 16;  // added to the shot reload between the bursts of a cycle
constexpr int32_t kCrossMostBursts = 8;

uint32_t G2CCrossVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CCrossVolleyBlock>(
      c, owner, manager, handle, sym::G2CCrossVolley, [&](G2CCrossVolleyBlock& b) {
        G2CSchedule& n = b.counters;
        const int32_t bursts = parameters[0].get();
        StartG2CSchedule(n, {.wait = 0, .pause = 32, .step_countdown = 0, .step_interval = 4, .steps = 4});
        b.unused_28 = 0;
        b.bursts_left = bursts;
        b.bursts = bursts;
        b.kind = kCrossKind;
        b.speed = -20;
        b.unused_52 = 0;
        b.rotation = 16;
        b.parity = static_cast<int32_t>(SubTaskRandomBit(c));
        // The base angle is not set here: the cross starts one unit from
        // what the task memory held there toward the target player.
        const G2COrigin m = FanMuzzle(owner);
        b.angle =
            static_cast<int32_t>(TurnAngle(SubTaskAim(c, owner, m.x, m.y), static_cast<uint32_t>(b.angle.get()), 1));
        b.sign_60 = DrawnSign(c);
        if (!PlayerStateSet(c)) {
          n.pause = 64;
          n.step_interval = 3;
          n.steps = 2;
          b.speed = -30;
          b.rotation = 24;
        }
        if (SubTaskRandomBit(c) == 1) b.rotation = SubWrap(0, b.rotation.get());
      });
}

// Four fans a quarter turn apart around the base angle, the first at a
// quarter turn past it; 4 or 5 bullets an arm (2 or 3 with the byte clear),
// alternating from burst to burst.
void FireCross(GuestContext& c, gp<ObjectRecord> owner, const G2CCrossVolleyBlock& b) {
  const bool players = PlayerStateSet(c);
  const int32_t odd = b.parity.get() & 1;
  const G2COrigin m = FanMuzzle(owner);
  for (int32_t arm = 1; arm <= 4; ++arm) {
    FireSubTaskFan(c, owner,
                   {b.kind, m.x, m.y, b.speed, AddWrap(b.angle.get(), 128 * arm), players ? odd + 4 : odd + 2,
                    players ? 24 : 36, 0});
  }
}

uint32_t G2CCrossVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CCrossVolleyBlock>(run, [&](gp<G2CCrossVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          b->speed = PlayerStateSet(c) ? -20 : -30;
        },
        [&] { FireCross(c, owner, *b); });
    if (!burst_done) return 1;

    // The next burst of the cycle is armed at once, after a longer pause,
    // with the other bullet count and the cross turned on.
    n.step_countdown = AddWrap(n.step_interval.get(), kCrossBurstPause);
    b->parity = AddWrap(b->parity.get(), 1);
    n.steps_left = n.steps.get();
    b->angle = AddWrap(b->angle.get(), b->rotation.get());
    if (SubTaskStopRequested(run)) return run.End();
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    if (b->bursts_left.get() > 0) return 1;

    // The cycle is over: a wait, then a longer cycle turning the other way.
    n.steps_left = 0;
    b->bursts = std::min(AddWrap(b->bursts.get(), 2), kCrossMostBursts);
    b->rotation = SubWrap(0, b->rotation.get());
    b->bursts_left = b->bursts.get();
    return 1;
  });
}

// ---- twin fan volley --------------------------------------------------------------

uint32_t G2CTwinFanVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return StartQuietSubTask<G2CTwinFanVolleyBlock>(
      c, owner, manager, handle, sym::G2CTwinFanVolley, [&](G2CTwinFanVolleyBlock& b) {
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 32, .step_countdown = 64, .step_interval = 8, .steps = 1});
        b.unused_28[0] = 1;
        b.unused_28[1] = 256;
        b.wide_kind = 59;
        b.wide_speed = -40;
        b.unused_44 = -40;
        b.dense_kind = 55;
        b.dense_speed = -32;
      });
}

uint32_t G2CTwinFanVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CTwinFanVolleyBlock>(run, [&](gp<G2CTwinFanVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          const G2COrigin m = FanMuzzle(owner);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
          FireSubTaskFan(c, owner, {b->wide_kind, m.x, m.y, b->wide_speed, aim, 14, 6, 0});
          FireSubTaskFan(c, owner, {b->dense_kind, m.x, m.y, b->dense_speed, aim, 19, 2, 0});
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    return SubTaskStopRequested(run) ? run.End() : 1;
  });
}

// ---- split fan volley -------------------------------------------------------------

constexpr int32_t kSplitKind = 18;
constexpr int32_t kSplitWaysTotal = 10;  // the two groups' bullets per direction, the second at least 1

uint32_t G2CSplitFanVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CSplitFanVolleyBlock>(
      c, owner, manager, handle, sym::G2CSplitFanVolley, [&](G2CSplitFanVolleyBlock& b) {
        G2CSchedule& n = b.counters;
        StartG2CSchedule(n, {.wait = 24, .pause = 28, .step_countdown = 0, .step_interval = 2, .steps = 6});
        const int32_t sign = DrawnSign(c);
        b.kind = kSplitKind;
        b.bursts_left = parameters[0].get();
        b.bursts = parameters[0].get();
        b.speed = -16;
        b.unused_28 = 0;
        b.kept_80 = parameters[1].get();
        b.aim_offset = MulWrap(4, parameters[2].get());
        b.ways = 1;
        b.spacing = 7;
        b.cleared_64 = 0;
        b.unused_84[0] = 0;
        b.unused_84[1] = 2;
        b.unused_84[2] = 2;
        b.sign_76 = sign;
        if (!PlayerStateSet(c)) {
          n.steps = 5;
          n.wait = 40;
          n.pause = 54;
          b.speed = -30;
          b.spacing = 5;
        }
      });
}

// One shot: the first group's fans in the three directions, then the
// second group's with the bullets the first hasn't taken.
void FireSplitFans(GuestContext& c, gp<ObjectRecord> owner, G2CSplitFanVolleyBlock& b) {
  const bool players = PlayerStateSet(c);
  const G2COrigin m = FanMuzzle(owner);
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
  if (FirstOfG2CSeries(b.counters)) b.aim = aim;
  const int32_t base = players ? AddWrap(b.aim.get(), b.aim_offset.get()) : b.aim.get();
  const int32_t side = players ? 72 : 80;
  const int32_t second_ways = std::max(SubWrap(kSplitWaysTotal, b.ways.get()), 1);
  for (const auto& [speed, ways] :
       {std::pair{b.speed.get(), b.ways.get()}, std::pair{b.second_speed.get(), second_ways}}) {
    for (int32_t angle : {base, AddWrap(base, side), SubWrap(base, side)}) {
      FireSubTaskFan(c, owner, {b.kind, m.x, m.y, speed, angle, ways, b.spacing, 0});
    }
  }
  b.speed = AddWrap(b.speed.get(), players ? 4 : 1);
  b.ways = AddWrap(b.ways.get(), 1);
  b.second_speed = SubWrap(b.second_speed.get(), 1);
}

uint32_t G2CSplitFanVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CSplitFanVolleyBlock>(run, [&](gp<G2CSplitFanVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          const G2COrigin m = FanMuzzle(owner);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
          b->aim = aim;
          b->aim_copy = aim;
          const bool players = PlayerStateSet(c);
          b->second_speed = players ? -20 : -34;
          b->speed = players ? -16 : -30;
          // Each burst goes for the other player.
          ToggleTargetPlayer(owner);
        },
        [&] { FireSplitFans(c, owner, *b); });
    if (!burst_done) return 1;

    // The next burst has one shot more and starts again from one bullet.
    n.steps_left = 0;
    b->cleared_64 = 0;
    n.steps = AddWrap(n.steps.get(), 1);
    b->ways = 1;
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    if (b->bursts_left.get() <= 0) {
      // Left in the freed block, where the next task to take it finds them.
      n.wait = AddWrap(n.wait.get(), 16);
      b->bursts_left = b->bursts.get();
      run.End();
    }
    return 1;
  });
}

}  // namespace g2c_fan_volleys
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::G2CCrossVolleyStarter, &BuildDescriptor::g2b_starters,
                        &g2c_fan_volleys::G2CCrossVolleyStarter, &unit_2b_rotating_cross::RotatingCrossStarter,
                        &unit_2b_rotating_cross::RotatingCrossStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CCrossVolley, &BuildDescriptor::g2b_starters, &g2c_fan_volleys::G2CCrossVolley,
                        &unit_2b_rotating_cross::RotatingCrossTask, &unit_2b_rotating_cross::RotatingCrossTask);
XRT_GUEST_ROUTINE(sym::G2CTwinFanVolleyStarter, g2c_fan_volleys::G2CTwinFanVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CTwinFanVolley, &BuildDescriptor::g2b_starters, &g2c_fan_volleys::G2CTwinFanVolley,
                        &unit_2b_flank_pairs::DoubleAimTask, &unit_2b_flank_pairs::DoubleAimTask);
ORVANE_ROUTINE_VERSIONS(sym::G2CSplitFanVolleyStarter, &BuildDescriptor::g2b_starters,
                        &g2c_fan_volleys::G2CSplitFanVolleyStarter, &common_attack_starters::Group2AttackStarterB,
                        &common_attack_starters::Group2AttackStarterB);
ORVANE_ROUTINE_VERSIONS(sym::G2CSplitFanVolley, &BuildDescriptor::g2b_starters, &g2c_fan_volleys::G2CSplitFanVolley,
                        &unit_2b_rotating_cross::TwinFanTask, &unit_2b_rotating_cross::TwinFanTask);

}  // namespace orvane::module
