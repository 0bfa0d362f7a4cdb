// Attack task family 3A's fans: the twin fans and twin spreads, one burst of
// aimed fans from the unit's two guns, and the staged fans and staged
// spreads, three bursts of turning fans from the muzzle above the unit that
// grow with every burst.
//
// The common build's copies of the twin fan and staged fan starters store
// the words of a set player-state byte without reading it, flip the
// owner's target player like the base ones, and install that build's twin
// aimed burst and sweeping burst (`common_twin_muzzle_unit_tasks.cpp`).
#include <cstdint>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3a.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3b_attacks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3a_fans {

constexpr int32_t kKind = 19;

// ---- twin fans and twin spreads ---------------------------------------------------

// A twin pair's starting words: the volleys of its one burst and its speed
// with the player-state byte set and clear.
struct TwinStart {
  int32_t volleys;
  int32_t speed_set, speed_clear;
};
constexpr TwinStart kTwinFanStart{12, 12, 0};
constexpr TwinStart kTwinSpreadStart{8, 12, 12};

// `common`: the set byte's words, the byte never read.
uint32_t StartTwin(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                   const TwinStart& start, bool common = false) {
  return StartSubTask<AttackTask3ATwinBlock>(c, owner, manager, handle, worker, [&](gp<AttackTask3ATwinBlock> b) {
    const bool players = common || PlayerStateSet(c);
    FillSubTaskCounters(b->counters.schedule, 32, 4, start.volleys);
    b->counters.bursts_left = 4;
    b->kind = kKind;
    b->speed = players ? start.speed_set : start.speed_clear;
    b->unused_56 = 0;
  });
}

struct FanShape {
  int32_t ways, spacing;
};

// A fan from each gun, the left one first. Both guns aim at every volley,
// but only the first volley's aims are kept: the whole burst goes along
// them, wherever the target moves.
void FireTwinVolley(GuestContext& c, gp<ObjectRecord> owner, AttackTask3ATwinBlock& b, FanShape shape) {
  const bool first = AttackTask3AFirstVolley(b.counters.schedule);
  struct Gun {
    int32_t side;
    be<int32_t>& aim;
  };
  for (const Gun& g : {Gun{-1, b.left_aim}, Gun{1, b.right_aim}}) {
    const AttackTask3APoint at = AttackTask3AGun(owner, g.side);
    const uint32_t aim = SubTaskAim(c, owner, at.x, at.y);
    if (first) g.aim = static_cast<int32_t>(aim);
    FireSubTaskFan(c, owner, {b.kind, at.x, at.y, b.speed, g.aim, shape.ways, shape.spacing, 0});
  }
}

// The task ends after its one burst.
template <typename Shape>
uint32_t RunTwin(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Shape&& shape) {
  return AttackTask3AWorkerFrame<AttackTask3ATwinBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3ATwinBlock& b) {
        return AttackTask3ABurstFrame(
            b.counters.schedule, [&] { FireTwinVolley(c, owner, b, shape()); }, [&] { run.End(); });
      });
}

uint32_t AttackTask3ATwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return StartTwin(c, owner, manager, handle, sym::AttackTask3ATwinFanWorker, kTwinFanStart);
}

uint32_t CommonAttackTask3ATwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                          uint32_t handle, gp<be<int32_t>>) {
  return StartTwin(c, owner, manager, handle, sym::AttackTask3ATwinFanWorker, kTwinFanStart, true);
}

// 11-way fans with the byte set, 7-way ones twice as wide with it clear;
// the byte is read at every volley.
uint32_t AttackTask3ATwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunTwin(c, owner, manager, handle, [&] { return PlayerStateSet(c) ? FanShape{11, 14} : FanShape{7, 28}; });
}

uint32_t AttackTask3ATwinSpreadStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return StartTwin(c, owner, manager, handle, sym::AttackTask3ATwinSpreadWorker, kTwinSpreadStart);
}

uint32_t AttackTask3ATwinSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return RunTwin(c, owner, manager, handle, [] { return FanShape{5, 44}; });
}

// ---- staged fans and staged spreads -----------------------------------------------

constexpr int32_t kMuzzleRise = 0x400000;  // the muzzle is 64 pixels above the unit
constexpr uint32_t kStagedTurn = 4;        // the most the aim turns in a volley

// The two speeds of a staged pair with the player-state byte set and clear.
struct StagedSpeeds {
  int32_t a, b;
};
struct StagedStart {
  StagedSpeeds set, clear;
};
constexpr StagedStart kStagedFanStart{{16, 8}, {-2, -10}};
constexpr StagedStart kStagedSpreadStart{{12, 4}, {12, 4}};

// `common`: the set byte's speeds, the byte never read.
uint32_t StartStaged(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                     const StagedStart& start, bool common = false) {
  return StartSubTask<AttackTask3AStagedBlock>(c, owner, manager, handle, worker, [&](gp<AttackTask3AStagedBlock> b) {
    const StagedSpeeds& speeds = common || PlayerStateSet(c) ? start.set : start.clear;
    FillSubTaskCounters(b->counters.schedule, 32, 6, 2);
    b->counters.schedule.wait = 40;
    b->counters.bursts_left = 3;
    b->kind = kKind;
    b->speed_a = speeds.a;
    b->speed_b = speeds.b;
    b->stage = 0;
  });
}

// A shot of a stage's volley: a fan of `ways`, or one checked bullet.
enum class StagedCall : uint8_t { kNone, kFan, kChecked };
struct StagedShot {
  StagedCall call;
  int32_t ways, spacing;
};
// The volley of a stage: a shot at speed A, then one at speed B.
struct StagedVolley {
  int32_t stage;
  StagedShot a, b;
};
constexpr StagedCall kFan = StagedCall::kFan;

constexpr StagedVolley kStagedFanSet[] = {
    {0, {kFan, 9, 16}, {}},
    {2, {kFan, 6, 28}, {kFan, 11, 32}},
    {4, {kFan, 9, 18}, {kFan, 11, 32}},
};
constexpr StagedVolley kStagedFanClear[] = {
    {0, {kFan, 5, 28}, {}},
    {2, {kFan, 4, 80}, {kFan, 7, 64}},
    {4, {kFan, 5, 36}, {kFan, 7, 56}},
};
constexpr StagedVolley kStagedSpread[] = {
    {0, {kFan, 1, 34}, {}},
    {2, {StagedCall::kChecked, 0, 0}, {kFan, 2, 68}},
    {4, {kFan, 2, 68}, {kFan, 3, 68}},
};

void FireStagedShot(GuestContext& c, gp<ObjectRecord> owner, const AttackTask3AStagedBlock& b, AttackTask3APoint m,
                    const StagedShot& shot, int32_t speed) {
  switch (shot.call) {
    case StagedCall::kNone:
      return;
    case StagedCall::kFan:
      FireSubTaskFan(c, owner, {b.kind, m.x, m.y, speed, b.aim, shot.ways, shot.spacing, 0});
      return;
    case StagedCall::kChecked:
      c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), m.x, m.y,
             static_cast<uint32_t>(speed), static_cast<uint32_t>(b.aim.get()), 0u);
      return;
  }
}

// The aim snaps to the target at a burst's first volley and then turns
// toward it by at most 4 units a volley; the stage picks the shots.
void FireStagedVolley(GuestContext& c, gp<ObjectRecord> owner, AttackTask3AStagedBlock& b,
                      std::span<const StagedVolley> volleys) {
  const AttackTask3APoint m = AttackTask3AUnitPoint(owner, 0, -kMuzzleRise);
  const uint32_t aim = SubTaskAim(c, owner, m.x, m.y);
  if (AttackTask3AFirstVolley(b.counters.schedule)) b.aim = static_cast<int32_t>(aim);
  b.aim = TurnSubTaskAngle(c, aim, b.aim, kStagedTurn);
  for (const StagedVolley& v : volleys) {
    if (v.stage != b.stage.get()) continue;
    FireStagedShot(c, owner, b, m, v.a, b.speed_a);
    FireStagedShot(c, owner, b, m, v.b, b.speed_b);
  }
}

// Each burst has a volley more and speed A 3 more than the one before; the
// stage moves on from the second burst, and the task ends after the third.
void EndStagedBurst(const TaskRun& run, AttackTask3AStagedBlock& b) {
  SubTaskSchedule& s = b.counters.schedule;
  s.steps = AddWrap(s.steps.get(), 1);
  b.speed_a = AddWrap(b.speed_a.get(), 3);
  b.counters.bursts_left = SubWrap(b.counters.bursts_left.get(), 1);
  if (b.counters.bursts_left.get() <= 0) {
    run.End();
    return;
  }
  if (b.counters.bursts_left.get() <= 2) b.stage = AddWrap(b.stage.get(), 2);
}

template <typename Volleys>
uint32_t RunStaged(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Volleys&& volleys) {
  return AttackTask3AWorkerFrame<AttackTask3AStagedBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3AStagedBlock& b) {
        return AttackTask3ABurstFrame(
            b.counters.schedule, [&] { FireStagedVolley(c, owner, b, volleys()); }, [&] { EndStagedBurst(run, b); });
      });
}

uint32_t AttackTask3AStagedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return StartStaged(c, owner, manager, handle, sym::AttackTask3AStagedFanWorker, kStagedFanStart);
}

uint32_t CommonAttackTask3AStagedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                            uint32_t handle, gp<be<int32_t>>) {
  return StartStaged(c, owner, manager, handle, sym::AttackTask3AStagedFanWorker, kStagedFanStart, true);
}

// The byte is read at every volley.
uint32_t AttackTask3AStagedFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return RunStaged(c, owner, manager, handle, [&] {
    return PlayerStateSet(c) ? std::span<const StagedVolley>(kStagedFanSet)
                             : std::span<const StagedVolley>(kStagedFanClear);
  });
}

uint32_t AttackTask3AStagedSpreadStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>>) {
  return StartStaged(c, owner, manager, handle, sym::AttackTask3AStagedSpreadWorker, kStagedSpreadStart);
}

uint32_t AttackTask3AStagedSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return RunStaged(c, owner, manager, handle, [] { return std::span<const StagedVolley>(kStagedSpread); });
}

}  // namespace attack3a_fans
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ATwinFanStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3a_fans::AttackTask3ATwinFanStarter, &attack3a_fans::CommonAttackTask3ATwinFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ATwinFanWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3a_fans::AttackTask3ATwinFanWorker, &TwinAimedBurstTask);
// The common build's twin spread is composite unit 3B's twin muzzles.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ATwinSpreadStarter, &BuildDescriptor::unit3b_tasks,
                        &attack3a_fans::AttackTask3ATwinSpreadStarter, &CompositeUnit3BTwinMuzzleStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ATwinSpreadWorker, &BuildDescriptor::unit3b_tasks,
                        &attack3a_fans::AttackTask3ATwinSpreadWorker, &CompositeUnit3BTwinMuzzleWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3AStagedFanStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3a_fans::AttackTask3AStagedFanStarter,
                        &attack3a_fans::CommonAttackTask3AStagedFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3AStagedFanWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3a_fans::AttackTask3AStagedFanWorker, &SweepingBurstTask);
// The common build's staged spread is composite unit 3B's escalating stream.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3AStagedSpreadStarter, &BuildDescriptor::unit3b_tasks,
                        &attack3a_fans::AttackTask3AStagedSpreadStarter, &CompositeUnit3BEscalatingStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3AStagedSpreadWorker, &BuildDescriptor::unit3b_tasks,
                        &attack3a_fans::AttackTask3AStagedSpreadWorker, &CompositeUnit3BEscalatingStreamWorker);

}  // namespace orvane::module
