// Composite enemy G2B's gun sub-tasks: a pair of guns that turn toward the
// target, streams from alternating sides that sweep away from it, and a
// launcher of listed objects beside the body. The common build's libraries
// carry the turning guns twice, the launcher twice and its starter three
// times: the second copies, as the base build's but for a launcher whose
// interval never grows while the player-state byte is clear, stand here;
// the first copies (wider fans from the guns, a starter that launches on
// every second frame) stand at the first block's twin stream and spawn
// stream with its starter (g2b_sub_tasks.h); the starter's third copy
// switches to another unit's worker and stands at one of that unit's
// places, which no routine here names. Its turning gun and sweep stream
// starters are its own: they store the base build's values for a set byte
// without reading the byte, and the sweep stream starter installs that
// build's second side burst in place of the sweep streams.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_guns {

// The turning gun pair's parameter word +0: its volleys (half of them while
// the player-state byte is clear). The sweep streams keep their word +0 in
// the block unread.
constexpr uint32_t kVolleysWord = 0;
constexpr uint32_t kSweepWord = 0;

// ---- turning gun pair -------------------------------------------------------------

// The common build's copy never reads the player-state byte: it always
// stores the set byte's whole volley count.
template <G2BGunVersion Version>
uint32_t G2BTurningGunPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BTurningGunPair, [&](gp<G2BVolleyBlock> b) {
    const int32_t volleys = p[kVolleysWord].get();
    const bool set = Version != G2BGunVersion::kBase || PlayerStateSet(c);
    FillSubTaskCounters(b->counters, 128, 4, set ? volleys : volleys / 2);
    b->side = static_cast<int32_t>(SubTaskRandomBit(c));
    b->preset = 256;
    b->kind = 19;
    b->speed = 4;
    b->start_speed = 4;
  });
}

// The two guns' fans, wider in the common build's first copy; the burst
// ends the task.
template <bool kFirstCopy>
uint32_t TurningGunPair(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  constexpr int32_t kWays = kFirstCopy ? 11 : 7;
  constexpr int32_t kSpacing = kFirstCopy ? 22 : 38;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> b) -> uint32_t {
    return G2BWorkerFrame(
        c, b->counters, 0, [&] { b->speed = b->start_speed.get(); },
        [&] {
          FireG2BTwinStreams(c, owner, *G2BWorkAreaOf(owner.address()), *b, kWays, kSpacing);
          return EndG2BBurstStep(run, b->counters);
        });
  });
}

uint32_t G2BTurningGunPair(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  return TurningGunPair<false>(c, owner, manager, handle);
}

// ---- side sweep streams -----------------------------------------------------------

// The common build's copy stores the set byte's five volleys a burst
// whatever the byte holds, and installs that build's second side burst,
// which fires from the same block.
template <G2BGunVersion Version>
uint32_t G2BSideSweepStreamsStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  constexpr bool kBase = Version == G2BGunVersion::kBase;
  return StartSubTask<G2BSidePairBlock>(c, owner, manager, handle, sym::G2BSideSweepStreams,
                                        [&](gp<G2BSidePairBlock> b) {
                                          const bool set = !kBase || PlayerStateSet(c);
                                          FillSubTaskCounters(b->counters, 5, 3, set ? 5 : 2);
                                          b->series = static_cast<int32_t>(SubTaskRandomBit(c));
                                          b->aim = 256;
                                          b->parameter = p[kSweepWord].get();
                                          b->kind = 33;
                                          b->speed = -16;
                                          b->start_speed = -16;
                                        });
}

// Each burst comes from the side after the last one's: two fans a volley
// from points 20 and 24 pixels to that side, the heading sweeping 2 units a
// volley away from the burst's first aim (toward higher headings on the
// left, lower on the right) and the speed rising by 3.
uint32_t G2BSideSweepStreams(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSidePairBlock>(run, [&](gp<G2BSidePairBlock> b) -> uint32_t {
    return G2BWorkerFrame(
        c, b->counters, 5,
        [&] {
          b->sweeps.right_sweep = 0;
          b->sweeps.left_sweep = 0;
          b->speed = b->start_speed.get();
          b->series = AddWrap(b->series.get(), 1);
        },
        [&]() -> uint32_t {
          const G2BPoint body = G2BBodyPoint(owner);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, body.x, SubWrap(body.y, 0x400000)));
          if (FirstOfSeries(b->counters)) b->aim = aim;
          const bool right = (b->series.get() & 1) != 0;
          be<int32_t>& sweep = right ? b->sweeps.right_sweep : b->sweeps.left_sweep;
          const int32_t side = right ? 1 : -1;
          const int32_t heading = AddWrap(b->aim.get(), MulWrap(2, sweep.get()));
          const int32_t speed = PlayerStateSet(c) ? b->speed.get() : AddWrap(b->speed.get(), 10);
          FireSubTaskFan(
              c, owner,
              {b->kind, AddWrap(body.x, side * 0x140000), SubWrap(body.y, 0x4A0000), speed, heading, 3, 96, 0});
          FireSubTaskFan(
              c, owner,
              {b->kind, AddWrap(body.x, side * 0x180000), SubWrap(body.y, 0x600000), speed, heading, 2, 112, 0});
          sweep = SubWrap(sweep.get(), side);
          b->speed = AddWrap(b->speed.get(), 3);
          return CountStep(b->counters) ? 1 : EndG2BIfStopped(run);
        });
  });
}

// ---- side launcher ----------------------------------------------------------------

// The starter and its first copy, which runs at the spawn stream's starter
// and switches to the worker there.
template <bool kFirstCopy>
uint32_t StartSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           CodeSymbol worker) {
  return StartSubTask<G2BSideLaunchBlock>(
      c, owner, manager, handle, worker, [&](gp<G2BSideLaunchBlock> b) {
        FillSubTaskCounters(b->counters, 96, kFirstCopy ? 1 : 3, 4);
        b->indices.right_index = 0;
        b->indices.left_index = 0;
        b->side_counter = static_cast<int32_t>(SubTaskRandomBit(c));
        b->wobble_phase = 0;
        b->heading = 256;
        b->unused_kind = 46;
        b->unused_word = 12;
        b->unused_reload = 12;
      });
}

uint32_t G2BSideLauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return StartSideLauncher<false>(c, owner, manager, handle, sym::G2BSideLauncher);
}

// Once its wait is over it launches on every step for as long as its task
// lives; the wobble's phase moves every frame, waits included.
template <G2BGunVersion Version>
uint32_t RunSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSideLaunchBlock>(run, [&](gp<G2BSideLaunchBlock> b) -> uint32_t {
    b->wobble_phase = AddWrap(b->wobble_phase.get(), 1);
    const int32_t wobble = MulWrap(28, Sine(c, static_cast<uint32_t>(b->wobble_phase.get()))) >> 11;
    G2BWorkerFrame(
        c, b->counters, Version == G2BGunVersion::kBase ? 10 : 0, [&] { b->unused_word = b->unused_reload.get(); },
        [&] {
          LaunchG2BSide(c, owner, *b, {sym::G2BLauncherOffsetTable, sym::G2BLauncherAngleTable}, wobble, 32);
          return 1u;
        });
    return 1;
  });
}

uint32_t G2BSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunSideLauncher<G2BGunVersion::kBase>(c, owner, manager, handle);
}

}  // namespace g2b_guns
}  // namespace

uint32_t G2BTurningGunPairFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return g2b_guns::TurningGunPair<true>(c, owner, manager, handle);
}
uint32_t G2BSideLauncherStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>>) {
  return g2b_guns::StartSideLauncher<true>(c, owner, manager, handle, sym::G2BSpawnStream);
}
uint32_t G2BCommonSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  return g2b_guns::RunSideLauncher<G2BGunVersion::kCommon>(c, owner, manager, handle);
}

ORVANE_ROUTINE_VERSIONS(sym::G2BTurningGunPairStarter, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BTurningGunPairStarter<G2BGunVersion::kBase>,
                        &g2b_guns::G2BTurningGunPairStarter<G2BGunVersion::kCommon>);
// Every library runs the second copies of the turning guns and of the
// launcher's starter here, with the base build's values.
XRT_GUEST_ROUTINE(sym::G2BTurningGunPair, g2b_guns::G2BTurningGunPair);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideSweepStreamsStarter, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BSideSweepStreamsStarter<G2BGunVersion::kBase>,
                        &g2b_guns::G2BSideSweepStreamsStarter<G2BGunVersion::kCommon>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideSweepStreams, &BuildDescriptor::g2b_guns, &g2b_guns::G2BSideSweepStreams,
                        &CompositeUnit2BSideBurstTaskB);
XRT_GUEST_ROUTINE(sym::G2BSideLauncherStarter, g2b_guns::G2BSideLauncherStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideLauncher, &BuildDescriptor::g2b_guns, &g2b_guns::G2BSideLauncher,
                        &G2BCommonSideLauncher);

}  // namespace orvane::module
