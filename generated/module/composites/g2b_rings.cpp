// Composite enemy G2B's gap fan, twin ring and aimed fan. The gap fan
// volleys until it is stopped; the ring and the aimed fan fire one burst and
// end. The common build's libraries carry their own copies of the three
// starters, which switch to that build's own workers: the wide fan barrage
// and the side ring at the gap fan's and the twin ring's symbols, and the
// raised aim for the aimed fan.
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

template <G2BStarterVersion Version>
uint32_t G2BGapFanVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  constexpr bool kBaseCopy = Version == G2BStarterVersion::kBase;
  return StartSubTask<G2BSplitFanBlock>(c, owner, manager, handle, sym::G2BGapFanVolley, [&](gp<G2BSplitFanBlock> b) {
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

template <G2BStarterVersion Version>
uint32_t G2BTwinRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  constexpr bool kBaseCopy = Version == G2BStarterVersion::kBase;
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BTwinRing, [&](gp<G2BVolleyBlock> b) {
    FillSubTaskCounters(b->counters, 128, kBaseCopy ? 16 : 4, kBaseCopy ? 2 : 8);
    b->side = static_cast<int32_t>(SubTaskRandomBit(c));
    b->preset = 256;
    b->kind = kBaseCopy ? 19 : 18;
    b->speed = -20;
    b->start_speed = -20;
  });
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

ORVANE_ROUTINE_VERSIONS(sym::G2BGapFanVolleyStarter, &BuildDescriptor::g2b_starters,
                        &g2b_rings::G2BGapFanVolleyStarter<G2BStarterVersion::kBase>,
                        &g2b_rings::G2BGapFanVolleyStarter<G2BStarterVersion::kFirstCopy>,
                        &g2b_rings::G2BGapFanVolleyStarter<G2BStarterVersion::kFirstCopyWideGap>);
ORVANE_ROUTINE_VERSIONS(sym::G2BTwinRingStarter, &BuildDescriptor::g2b_starters,
                        &g2b_rings::G2BTwinRingStarter<G2BStarterVersion::kBase>,
                        &g2b_rings::G2BTwinRingStarter<G2BStarterVersion::kFirstCopy>,
                        &g2b_rings::G2BTwinRingStarter<G2BStarterVersion::kFirstCopy>);
XRT_GUEST_ROUTINE(sym::G2BAimedFanStarter, g2b_rings::G2BAimedFanStarter);
// The common build's copies of the starters switch to that build's own
// workers at the same symbols.
ORVANE_ROUTINE_VERSIONS(sym::G2BGapFanVolley, &BuildDescriptor::g2b_starters, &g2b_rings::G2BGapFanVolley,
                        &WideFanBarrageTask, &WideFanBarrageTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BTwinRing, &BuildDescriptor::g2b_starters, &g2b_rings::G2BTwinRing, &SideRingTask,
                        &SideRingTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BAimedFan, &BuildDescriptor::g2b_starters, &g2b_rings::G2BAimedFan,
                        &CompositeUnit2BRaisedAimTask, &CompositeUnit2BRaisedAimTask);

}  // namespace orvane::module
