// Composite enemy G2B's sweeping fan and spawn stream, which run until they
// are stopped, and the split fans and side launches that its other pairs
// share. Neither pair thins its step interval with the player-state byte:
// their starters pick the interval. The common build runs copies of the gap
// fan's and the launcher's routines in their places (g2b_sub_tasks.h).
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_fans {

// The sweeping fan's parameter word +0: clear, the fan starts on the other
// side and sweeps back.
constexpr uint32_t kSideWord = 0;

uint32_t G2BSweepFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<G2BSweepFanBlock>(c, owner, manager, handle, sym::G2BSweepFan, [&](gp<G2BSweepFanBlock> b) {
    const bool players = PlayerStateSet(c);
    const bool side = p[kSideWord].get() != 0;
    G2BSplitFanBlock& f = b->fan;
    FillSubTaskCounters(f.counters, 128, players ? 3 : 4, 1);
    const int32_t sweep = players ? 6 : 4;
    f.drift = side ? sweep : -sweep;
    f.half_gap = players ? 32 : 64;
    f.centre = side ? (players ? 224 : 240) : (players ? 288 : 272);
    f.kind = 46;
    f.speed = players ? 0 : -5;
    f.start_speed = players ? 0 : -5;
    b->volley_count = 0;
  });
}

// A split fan a volley, and an extra shot: a layered fan every volley with
// the byte set, a plain one every second volley with it clear.
uint32_t G2BSweepFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSweepFanBlock>(run, [&](gp<G2BSweepFanBlock> b) -> uint32_t {
    G2BSplitFanBlock& f = b->fan;
    return G2BWorkerFrame(
        c, f.counters, 0, [&] { f.speed = f.start_speed.get(); },
        [&] {
          const G2BPoint body = G2BBodyPoint(owner);
          const G2BPoint at{body.x, SubWrap(body.y, kG2BMuzzleRise)};
          const bool players = PlayerStateSet(c);
          FireG2BSplitFan(c, owner, {f.kind, at, f.speed, f.centre, f.half_gap, players ? 14 : 10, players ? 14 : 20});
          const int32_t r = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 9);
          const int32_t d = AddWrap(f.centre.get(), 2 * (r - 4));
          if (players) {
            c.Call(sym::FireEnemyBulletVariant6, owner.address(), 15u, at.x, at.y, static_cast<uint32_t>(-2),
                   static_cast<uint32_t>(d), 9u, 24u, 2u, static_cast<uint32_t>(-2), 1u);
          } else {
            b->volley_count = AddWrap(b->volley_count.get(), 1);
            if ((b->volley_count.get() & 1) != 0) FireSubTaskFan(c, owner, {15, at.x, at.y, -29, d, 5, 48, 1});
          }
          f.centre = AddWrap(f.centre.get(), f.drift.get());
          f.half_gap = SubWrap(f.half_gap.get(), 1);
          return EndG2BIfStopped(run);
        });
  });
}

uint32_t G2BSpawnStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  return StartSubTask<G2BSideLaunchBlock>(c, owner, manager, handle, sym::G2BSpawnStream,
                                          [&](gp<G2BSideLaunchBlock> b) {
                                            FillSubTaskCounters(b->counters, 96, PlayerStateSet(c) ? 1 : 4, 4);
                                            b->indices.right_index = 0;
                                            b->indices.left_index = 0;
                                            b->side_counter = static_cast<int32_t>(SubTaskRandomBit(c));
                                            b->wobble_phase = 0;
                                            b->heading = 256;
                                          });
}

// Once its wait is over it never counts its steps down: it spawns on every
// step for as long as its task lives.
uint32_t G2BSpawnStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSideLaunchBlock>(run, [&](gp<G2BSideLaunchBlock> b) -> uint32_t {
    b->wobble_phase = AddWrap(b->wobble_phase.get(), 1);
    G2BWorkerFrame(
        c, b->counters, 0, [] {},
        [&] {
          const int32_t wobble = MulWrap(28, Sine(c, static_cast<uint32_t>(b->wobble_phase.get()))) / 2048;
          const bool players = PlayerStateSet(c);
          LaunchG2BSide(c, owner, *b, {sym::G2BSpawnOffsets, players ? sym::G2BSpawnTurns : sym::G2BSpawnTurnsThinned},
                        wobble, players ? 32 : 20);
          return 1u;
        });
    return 1;
  });
}

}  // namespace g2b_fans
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::G2BSweepFanStarter, &BuildDescriptor::g2b_starters, &g2b_fans::G2BSweepFanStarter,
                        &G2BGapFanVolleyStarterFirstCopy<G2BStarterVersion::kFirstCopy>,
                        &G2BGapFanVolleyStarterFirstCopy<G2BStarterVersion::kFirstCopyWideGap>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSweepFan, &BuildDescriptor::g2b_starters, &g2b_fans::G2BSweepFan,
                        &WideFanBarrageTask, &WideFanBarrageTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BSpawnStreamStarter, &BuildDescriptor::g2b_guns, &g2b_fans::G2BSpawnStreamStarter,
                        &G2BSideLauncherStarterFirstCopy);
ORVANE_ROUTINE_VERSIONS(sym::G2BSpawnStream, &BuildDescriptor::g2b_guns, &g2b_fans::G2BSpawnStream,
                        &G2BCommonSideLauncher);

}  // namespace orvane::module
