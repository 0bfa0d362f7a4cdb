// Composite enemy G2B's gun sub-tasks: a pair of guns that turn toward the
// target, streams from alternating sides that sweep away from it, and a
// launcher of listed objects beside the body. The common build's libraries
// carry their own copies of the turning guns and of the launcher with its
// starter; its turning gun and sweep stream starters store the base build's
// values for a set player-state byte without reading the byte, and its
// sweep stream starter installs that build's second side burst in place of
// the sweep streams.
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

// The two guns' fans, wider in the common build's copy; the burst ends the
// task.
template <G2BGunVersion Version>
uint32_t G2BTurningGunPair(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  constexpr int32_t kWays = Version == G2BGunVersion::kBase ? 7 : 11;
  constexpr int32_t kSpacing = Version == G2BGunVersion::kBase ? 38 : 22;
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

template <G2BGunVersion Version>
uint32_t G2BSideLauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return StartSubTask<G2BSideLaunchBlock>(
      c, owner, manager, handle, sym::G2BSideLauncher, [&](gp<G2BSideLaunchBlock> b) {
        FillSubTaskCounters(b->counters, 96, Version == G2BGunVersion::kBase ? 3 : 1, 4);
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

// Once its wait is over it launches on every step for as long as its task
// lives; the wobble's phase moves every frame, waits included.
template <G2BGunVersion Version>
uint32_t G2BSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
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

}  // namespace g2b_guns
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::G2BTurningGunPairStarter, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BTurningGunPairStarter<G2BGunVersion::kBase>,
                        &g2b_guns::G2BTurningGunPairStarter<G2BGunVersion::kFirstCopy>);
ORVANE_ROUTINE_VERSIONS(sym::G2BTurningGunPair, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BTurningGunPair<G2BGunVersion::kBase>,
                        &g2b_guns::G2BTurningGunPair<G2BGunVersion::kFirstCopy>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideSweepStreamsStarter, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BSideSweepStreamsStarter<G2BGunVersion::kBase>,
                        &g2b_guns::G2BSideSweepStreamsStarter<G2BGunVersion::kFirstCopy>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideSweepStreams, &BuildDescriptor::g2b_guns, &g2b_guns::G2BSideSweepStreams,
                        &CompositeUnit2BSideBurstTaskB);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideLauncherStarter, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BSideLauncherStarter<G2BGunVersion::kBase>,
                        &g2b_guns::G2BSideLauncherStarter<G2BGunVersion::kFirstCopy>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSideLauncher, &BuildDescriptor::g2b_guns,
                        &g2b_guns::G2BSideLauncher<G2BGunVersion::kBase>,
                        &g2b_guns::G2BSideLauncher<G2BGunVersion::kFirstCopy>);

}  // namespace orvane::module
