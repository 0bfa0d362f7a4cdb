// Composite enemy G2B's gap fan, twin ring and aimed fan. The gap fan
// volleys until it is stopped; the ring and the aimed fan fire one burst and
// end. The common build's libraries carry each of the three starters twice:
// the second copy, with the values of the base build's, stands here and
// switches to that build's dense fan barrage, second side ring and raised
// aim; the first copy stands at the first block's starter of the same place
// in the attack (the sweep fan's, the ring volley's and the aimed shot's),
// whose set-byte values it stores, and switches to the worker there
// (g2b_sub_tasks.h).
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_rings {

// The gap fan's parameter word +0: clear, the centre starts on the other
// side and drifts back.
constexpr uint32_t kSideWord = 0;
// The aimed fan's parameter word +0: the base of its speed.
constexpr uint32_t kSpeedWord = 0;

// ---- gap fan ---------------------------------------------------------------------

// The starter and its first copy, which runs at the sweep fan's starter and
// switches to the worker there.
template <G2BStarterVersion Version>
uint32_t StartGapFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> p,
                     CodeSymbol worker) {
  constexpr bool kBaseCopy = Version == G2BStarterVersion::kBase;
  return StartSubTask<G2BSplitFanBlock>(c, owner, manager, handle, worker, [&](gp<G2BSplitFanBlock> b) {
    const bool side = p[kSideWord].get() != 0;
    const int32_t drift = kBaseCopy ? 13 : 6;
    FillSubTaskCounters(b->counters, 128, kBaseCopy ? 14 : 3, 1);
    b->drift = side ? drift : -drift;
    b->half_gap = Version == G2BStarterVersion::kFirstCopyWideGap ? 46 : 32;
    b->centre = side ? 224 : 288;
    b->kind = 46;
    b->speed = 0;
    b->start_speed = 0;
  });
}

uint32_t G2BGapFanVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return StartGapFan<G2BStarterVersion::kBase>(c, owner, manager, handle, p, sym::G2BGapFanVolley);
}

// A split fan and a layered shot into the gap every volley; the gap then
// narrows by 3 (and opens again on the other side) as the centre drifts.
uint32_t G2BGapFanVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSplitFanBlock>(run, [&](gp<G2BSplitFanBlock> b) -> uint32_t {
    return G2BWorkerFrame(
        c, b->counters, 10, [&] { b->speed = b->start_speed.get(); },
        [&] {
          const G2BPoint body = G2BBodyPoint(owner);
          const G2BPoint at{body.x, SubWrap(body.y, kG2BMuzzleRise)};
          const bool players = PlayerStateSet(c);
          FireG2BSplitFan(c, owner,
                          {b->kind, at, players ? b->speed.get() : SubWrap(b->speed.get(), 5), b->centre, b->half_gap,
                           players ? 18 : 9, players ? 8 : 16});
          const int32_t r = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
          c.Call(sym::FireEnemyBulletVariant5, owner.address(), 19u, at.x, at.y,
                 static_cast<uint32_t>(PlayerStateSet(c) ? -2 : -7),
                 static_cast<uint32_t>(AddWrap(b->centre.get(), 2 * r - 8)), 3u, static_cast<uint32_t>(-2), 0u);
          b->half_gap = SubWrap(b->half_gap.get(), 3);
          b->centre = AddWrap(b->centre.get(), b->drift.get());
          return EndG2BIfStopped(run);
        });
  });
}

// ---- twin ring -------------------------------------------------------------------

// The starter and its first copy, which runs at the ring volley's starter
// and switches to the worker there.
template <bool kBaseCopy>
uint32_t StartTwinRing(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, worker, [&](gp<G2BVolleyBlock> b) {
    FillSubTaskCounters(b->counters, 128, kBaseCopy ? 16 : 4, kBaseCopy ? 2 : 8);
    b->side = static_cast<int32_t>(SubTaskRandomBit(c));
    b->preset = 256;
    b->kind = kBaseCopy ? 19 : 18;
    b->speed = -20;
    b->start_speed = -20;
  });
}

uint32_t G2BTwinRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartTwinRing<true>(c, owner, manager, handle, sym::G2BTwinRing);
}

// Two rings, the second on the other side; the burst ends the task.
uint32_t G2BTwinRing(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> b) -> uint32_t {
    return G2BWorkerFrame(
        c, b->counters, 5, [&] { b->speed = b->start_speed.get(); },
        [&] {
          FireG2BRing(c, *G2BWorkAreaOf(owner.address()), *b, b->speed);
          return EndG2BBurstStep(run, b->counters);
        });
  });
}

// ---- aimed fan -------------------------------------------------------------------

// Every library starts the same block; the common build runs its raised
// aimed shot at the aimed fan.
uint32_t G2BAimedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BAimedFan, [&](gp<G2BVolleyBlock> b) {
    FillSubTaskCounters(b->counters, 128, 4, 1);
    b->side = static_cast<int32_t>(SubTaskRandomBit(c));
    b->preset = 256;
    b->kind = 46;
    const int32_t speed = AddWrap(p[kSpeedWord].get(), 6);
    b->speed = speed;
    b->start_speed = speed;
  });
}

// One aimed fan of 11 from 40 pixels above the body, then the task ends.
uint32_t G2BAimedFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> b) -> uint32_t {
    return G2BWorkerFrame(
        c, b->counters, 10, [&] { b->speed = b->start_speed.get(); },
        [&] {
          const G2BPoint body = G2BBodyPoint(owner);
          const int32_t y = SubWrap(body.y, kG2BMuzzleRise);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, body.x, y));
          const int32_t speed = PlayerStateSet(c) ? b->speed.get() : SubWrap(b->speed.get(), 5);
          FireSubTaskFan(c, owner, {b->kind, body.x, y, speed, aim, 11, 12, 0});
          return EndG2BBurstStep(run, b->counters);
        });
  });
}

}  // namespace g2b_rings
}  // namespace

template <G2BStarterVersion Version>
uint32_t G2BGapFanVolleyStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params) {
  return g2b_rings::StartGapFan<Version>(c, owner, manager, handle, params, sym::G2BSweepFan);
}
template uint32_t G2BGapFanVolleyStarterFirstCopy<G2BStarterVersion::kFirstCopy>(GuestContext&, gp<ObjectRecord>,
                                                                                 uint32_t, uint32_t,
                                                                                 gp<be<int32_t>>);
template uint32_t G2BGapFanVolleyStarterFirstCopy<G2BStarterVersion::kFirstCopyWideGap>(GuestContext&,
                                                                                        gp<ObjectRecord>, uint32_t,
                                                                                        uint32_t, gp<be<int32_t>>);
uint32_t G2BTwinRingStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return g2b_rings::StartTwinRing<false>(c, owner, manager, handle, sym::G2BRingVolley);
}

// Every library runs the second copies of the starters here, with the base
// build's values.
XRT_GUEST_ROUTINE(sym::G2BGapFanVolleyStarter, g2b_rings::G2BGapFanVolleyStarter);
XRT_GUEST_ROUTINE(sym::G2BTwinRingStarter, g2b_rings::G2BTwinRingStarter);
XRT_GUEST_ROUTINE(sym::G2BAimedFanStarter, g2b_rings::G2BAimedFanStarter);
// The common build's workers of the second block.
ORVANE_ROUTINE_VERSIONS(sym::G2BGapFanVolley, &BuildDescriptor::g2b_starters, &g2b_rings::G2BGapFanVolley,
                        &DenseFanBarrageTask, &DenseFanBarrageTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BTwinRing, &BuildDescriptor::g2b_starters, &g2b_rings::G2BTwinRing, &SideRingTask,
                        &SideRingTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BAimedFan, &BuildDescriptor::g2b_starters, &g2b_rings::G2BAimedFan,
                        &CompositeUnit2BRaisedAimTask, &CompositeUnit2BRaisedAimTask);

}  // namespace orvane::module
