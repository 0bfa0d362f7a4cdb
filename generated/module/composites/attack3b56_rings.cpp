// The aimed ring bursts of families 3B5 and 3B6: one burst of full rings
// from 8 pixels below the unit, its angle taken from the aim as the burst
// starts and turned toward the aim by at most 4 units before each shot. The
// double rings fire two rings a shot from 16 pixels either side of the unit
// in turn; the alternate rings fire one ring a shot from the unit's middle,
// alternating two kinds. The task ends on the burst's last shot.
//
// The common build's copies of the starters store the words of a set byte
// whatever the byte holds, flip the owner's target player as every starter
// of that build's unit does, and install the family's workers, which in
// that build are its stream workers and always fire the set byte's rings.
#include <cstdint>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3b.h"
#include "generated/module/composites/unit3a_workers.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack3b56_rings {

constexpr int32_t kRingDrop = 0x80000;   // 8 pixels below the unit
constexpr int32_t kRingSide = 0x100000;  // the double rings' 16 pixels either side
constexpr int32_t kRingTurn = 4;
constexpr int32_t kFirstAngle = 256;
constexpr int32_t kKindA = 42, kKindB = 59;
// 3B6's double ring waits 5 frames more between shots with the byte clear.
constexpr int32_t kThinnedIntervalGrowth = 5;

// A member's starting words with the player-state byte set and clear.
struct RingStart {
  int32_t idle_set, idle_clear;
  int32_t reload_set, reload_clear;
  int32_t interval_set, interval_clear;
  int32_t speed_set, speed_clear;
  int32_t tag;  // written, never read
};
constexpr RingStart k3B5DoubleStart{32, 48, 8, 20, 4, 8, -20, -35, 1};
constexpr RingStart k3B5AlternateStart{8, 40, 8, 40, 8, 40, -20, -35, 3};
constexpr RingStart k3B6DoubleStart{32, 32, 8, 8, 4, 4, -20, -20, 1};
constexpr RingStart k3B6AlternateStart{8, 8, 8, 8, 8, 8, -16, -16, 3};

// The burst's length is parameter word 0. The shot count (+44) is left as
// the block held it, so the first double ring's side and the first
// alternate ring's kind follow its parity: even fires from the right and
// with kind B.
void FillRing(GuestContext& c, AttackTask3B5RingBlock& b, gp<be<int32_t>> params, const RingStart& start,
              bool common) {
  const bool players = common || PlayerStateSet(c);
  FillSubTaskCounters(b.schedule, players ? start.reload_set : start.reload_clear,
                      players ? start.interval_set : start.interval_clear, params[0].get());
  b.schedule.wait = players ? start.idle_set : start.idle_clear;
  b.unused_28 = start.tag;
  b.angle = kFirstAngle;
  b.speed = players ? start.speed_set : start.speed_clear;
}

uint32_t StartRing(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params,
                   CodeSymbol worker, const RingStart& start) {
  return StartQuietSubTask<AttackTask3B5RingBlock>(
      c, owner, manager, handle, worker, [&](AttackTask3B5RingBlock& b) { FillRing(c, b, params, start, false); });
}

uint32_t StartCommonRing(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> params, CodeSymbol worker, const RingStart& start) {
  return StartSubTask<AttackTask3B5RingBlock>(
      c, owner, manager, handle, worker, [&](gp<AttackTask3B5RingBlock> b) { FillRing(c, *b, params, start, true); });
}

// One ring request of a shot: its kind, speed and angle from the block's
// speed and the burst's angle, and its ways and their spacing.
struct RingRequest {
  int32_t kind;
  int32_t speed_add;
  int32_t turn;
  int32_t ways, spacing;
};

using RingRequests = std::span<const RingRequest>;

uint32_t AimFromDrop(GuestContext& c, gp<ObjectRecord> owner) {
  const Attack3BPoint at = AttackTask3B56UnitPoint(owner, 0, kRingDrop);
  return SubTaskAim(c, owner, at.x, at.y);
}

// The frame of every ring worker: the interval of the shot countdown, then
// `shot` with the burst's turned angle.
template <typename Interval, typename Shot>
uint32_t RunRing(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Interval&& interval,
                 Shot&& shot) {
  return AttackTask3B56WorkerFrame<AttackTask3B5RingBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3B5RingBlock& b) {
        SubTaskSchedule& s = b.schedule;
        const bool due =
            AttackTask3B56ShotDue(s, interval(b), [&] { b.angle = static_cast<int32_t>(AimFromDrop(c, owner)); });
        if (!due) return 1u;
        b.angle = TurnSubTaskAngle(c, AimFromDrop(c, owner), b.angle.get(), kRingTurn);
        shot(b);
        b.shots = AddWrap(b.shots.get(), 1);
        if (AttackTask3B56BurstSpent(s)) run.End();
        return 1u;
      });
}

void FireRings(GuestContext& c, gp<ObjectRecord> owner, const AttackTask3B5RingBlock& b, Attack3BPoint at,
               RingRequests requests, int32_t extra) {
  for (const RingRequest& r : requests) {
    FireSubTaskFan(c, owner,
                   {r.kind, at.x, at.y, AddWrap(b.speed.get(), r.speed_add), AddWrap(b.angle.get(), r.turn), r.ways,
                    r.spacing, extra});
  }
}

// ---- double rings -------------------------------------------------------------

constexpr RingRequest kDoubleFull[] = {{kKindA, 0, 0, 16, 32}, {kKindB, 6, 16, 16, 32}};
constexpr RingRequest k3B5DoubleThin[] = {{kKindA, 0, 32, 8, 64}, {kKindB, 2, 32, 8, 64}};
constexpr RingRequest k3B6DoubleThin[] = {{kKindA, 0, 0, 16, 32}};

// Even shots from the right, odd ones from the left.
void FireDouble(GuestContext& c, gp<ObjectRecord> owner, const AttackTask3B5RingBlock& b, RingRequests requests) {
  const int32_t side = (b.shots.get() & 1) == 0 ? kRingSide : -kRingSide;
  FireRings(c, owner, b, AttackTask3B56UnitPoint(owner, side, kRingDrop), requests, 0);
}

uint32_t AttackTask3B5DoubleRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> params) {
  return StartRing(c, owner, manager, handle, params, sym::AttackTask3B5DoubleRingWorker, k3B5DoubleStart);
}

// In the common build both double ring workers run its one twin stream.
uint32_t CommonAttackTask3B5DoubleRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                              uint32_t handle, gp<be<int32_t>> params) {
  return StartCommonRing(c, owner, manager, handle, params, sym::AttackTask3B5DoubleRingWorker, k3B5DoubleStart);
}

uint32_t AttackTask3B5DoubleRingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return RunRing(
      c, owner, manager, handle, [](const AttackTask3B5RingBlock& b) { return b.schedule.step_interval.get(); },
      [&](const AttackTask3B5RingBlock& b) {
        FireDouble(c, owner, b, PlayerStateSet(c) ? RingRequests(kDoubleFull) : RingRequests(k3B5DoubleThin));
      });
}

uint32_t AttackTask3B6DoubleRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> params) {
  return StartRing(c, owner, manager, handle, params, sym::AttackTask3B6DoubleRingWorker, k3B6DoubleStart);
}

uint32_t CommonAttackTask3B6DoubleRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                              uint32_t handle, gp<be<int32_t>> params) {
  return StartCommonRing(c, owner, manager, handle, params, sym::AttackTask3B6DoubleRingWorker, k3B6DoubleStart);
}

// With the byte clear one ring a shot, and the shots come slower.
uint32_t AttackTask3B6DoubleRingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return RunRing(
      c, owner, manager, handle,
      [&](const AttackTask3B5RingBlock& b) {
        const int32_t interval = b.schedule.step_interval.get();
        return PlayerStateSet(c) ? interval : AddWrap(interval, kThinnedIntervalGrowth);
      },
      [&](const AttackTask3B5RingBlock& b) {
        FireDouble(c, owner, b, PlayerStateSet(c) ? RingRequests(kDoubleFull) : RingRequests(k3B6DoubleThin));
      });
}

// ---- alternate rings ----------------------------------------------------------

// A member's shots by the byte: the even (kind B) and odd (kind A) request.
struct AlternateShots {
  RingRequest even, odd;
  int32_t extra;
};
constexpr AlternateShots k3B5AlternateFull{{kKindB, 6, 4, 64, 8}, {kKindA, 0, 0, 64, 8}, 4};
constexpr AlternateShots k3B5AlternateThin{{kKindB, 0, 8, 32, 16}, {kKindA, 0, 0, 32, 16}, 4};
constexpr AlternateShots k3B6Alternate{{kKindB, 6, 8, 32, 16}, {kKindA, 0, 0, 32, 16}, 0};

void FireAlternate(GuestContext& c, gp<ObjectRecord> owner, const AttackTask3B5RingBlock& b,
                   const AlternateShots& shots) {
  const RingRequest& r = (b.shots.get() & 1) == 0 ? shots.even : shots.odd;
  FireRings(c, owner, b, AttackTask3B56UnitPoint(owner, 0, kRingDrop), RingRequests(&r, 1), shots.extra);
}

uint32_t AttackTask3B5AlternateRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> params) {
  return StartRing(c, owner, manager, handle, params, sym::AttackTask3B5AlternateRingWorker, k3B5AlternateStart);
}

uint32_t CommonAttackTask3B5AlternateRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                 uint32_t handle, gp<be<int32_t>> params) {
  return StartCommonRing(c, owner, manager, handle, params, sym::AttackTask3B5AlternateRingWorker, k3B5AlternateStart);
}

uint32_t AttackTask3B5AlternateRingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  return RunRing(
      c, owner, manager, handle, [](const AttackTask3B5RingBlock& b) { return b.schedule.step_interval.get(); },
      [&](const AttackTask3B5RingBlock& b) {
        FireAlternate(c, owner, b, PlayerStateSet(c) ? k3B5AlternateFull : k3B5AlternateThin);
      });
}

uint32_t AttackTask3B6AlternateRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> params) {
  return StartRing(c, owner, manager, handle, params, sym::AttackTask3B6AlternateRingWorker, k3B6AlternateStart);
}

uint32_t CommonAttackTask3B6AlternateRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                 uint32_t handle, gp<be<int32_t>> params) {
  return StartCommonRing(c, owner, manager, handle, params, sym::AttackTask3B6AlternateRingWorker, k3B6AlternateStart);
}

// A thinned shot is skipped but still counted.
uint32_t AttackTask3B6AlternateRingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>>) {
  return RunRing(
      c, owner, manager, handle, [](const AttackTask3B5RingBlock& b) { return b.schedule.step_interval.get(); },
      [&](const AttackTask3B5RingBlock& b) {
        if (!AttackTask3B6ShotThinned(c)) FireAlternate(c, owner, b, k3B6Alternate);
      });
}

}  // namespace attack3b56_rings
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5DoubleRingStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B5DoubleRingStarter,
                        &attack3b56_rings::CommonAttackTask3B5DoubleRingStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5DoubleRingWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B5DoubleRingWorker, &CompositeUnit3ATwinStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5AlternateRingStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B5AlternateRingStarter,
                        &attack3b56_rings::CommonAttackTask3B5AlternateRingStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B5AlternateRingWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B5AlternateRingWorker, &CompositeUnit3AAlternatingStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6DoubleRingStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B6DoubleRingStarter,
                        &attack3b56_rings::CommonAttackTask3B6DoubleRingStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6DoubleRingWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B6DoubleRingWorker, &CompositeUnit3ATwinStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6AlternateRingStarter, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B6AlternateRingStarter,
                        &attack3b56_rings::CommonAttackTask3B6AlternateRingStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3B6AlternateRingWorker, &BuildDescriptor::unit3a_workers,
                        &attack3b56_rings::AttackTask3B6AlternateRingWorker, &CompositeUnit3AAlternatingStreamWorkerB);

}  // namespace orvane::module
