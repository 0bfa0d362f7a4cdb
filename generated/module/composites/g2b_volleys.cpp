// G2B's volley sub-tasks, pairs on the 30-record pool of its task manager:
// rings of 32 bullets beside the body, one aimed fan, two aimed streams
// that turn after the target, and series of bullet pairs from alternating
// sides. Every starter flips the owner's target player; the first three
// workers fire one series and end, the side pairs go on series after series
// until a series ends with their stop word set.
//
// The workers share one schedule: a wait (+0, reloaded from +4) before each
// series, then a volley every +12 + 1 frames until the +20 volleys of the
// series are fired.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_volleys {

constexpr int32_t kWaitPause = 128;
constexpr int32_t kPreset = 256;

// A value, or its other value while the player-state byte is clear.
int32_t G2BPick(bool set, int32_t value, int32_t clear_value) { return set ? value : clear_value; }

// One worker frame of the series schedule: `begin` on the frame the wait
// runs out, `fire` on each due volley, and `end` (the worker's result) after
// the series' last.
template <typename Begin, typename Fire, typename End>
uint32_t G2BSeriesFrame(GuestContext& c, SubTaskCounters& k, Begin&& begin, Fire&& fire, End&& end) {
  return G2BWorkerFrame(c, k, 0, begin, [&]() -> uint32_t {
    fire();
    return CountStep(k) ? 1 : end();
  });
}

// The start values the ring, the aimed shot and the twin stream share: the
// counters, the drawn bit, the preset word, the kind and the speed.
void FillG2BVolley(GuestContext& c, G2BVolleyBlock& b, int32_t pause, int32_t interval, int32_t volleys, int32_t kind,
                   int32_t speed) {
  FillSubTaskCounters(b.counters, pause, interval, volleys);
  b.side = static_cast<int32_t>(SubTaskRandomBit(c));
  b.preset = kPreset;
  b.kind = kind;
  b.speed = speed;
  b.start_speed = speed;
}

// The worker of the volleys that fire one series and end: `fire` gets the
// work area and the block on each due volley.
template <typename Fire>
uint32_t RunG2BOneSeries(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Fire&& fire) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> block) {
    G2BVolleyBlock& b = *block;
    const G2BWorkArea& w = *G2BWorkAreaOf(owner.address());
    return G2BSeriesFrame(
        c, b.counters, [&] { b.speed = b.start_speed; }, [&] { fire(w, b); }, [&] { return run.End(); });
  });
}

// ---- [ring] --------------------------------------------------------------------

constexpr int32_t kRingClearSpeed = -20;

// The ring fires at the block's speed, or at -20 while the player-state
// byte is clear.
void FireG2BRingVolley(GuestContext& c, const G2BWorkArea& w, G2BVolleyBlock& b) {
  FireG2BRing(c, w, b, PlayerStateSet(c) ? b.speed.get() : kRingClearSpeed);
}

uint32_t G2BRingVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BRingVolley, [&](gp<G2BVolleyBlock> block) {
    const bool set = PlayerStateSet(c);
    FillG2BVolley(c, *block, kWaitPause, G2BPick(set, 4, 64), G2BPick(set, 8, 4), 18, G2BPick(set, -20, -36));
  });
}

uint32_t G2BRingVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BRingVolley(c, w, b); });
}

// ---- [aimed shot] --------------------------------------------------------------

constexpr int32_t kAimedRise = 0x280000;

void FireG2BAimedShot(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, const G2BVolleyBlock& b) {
  const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kAimedRise);
  const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  const bool set = PlayerStateSet(c);
  FireSubTaskFan(c, owner, {b.kind.get(), x, y, b.speed.get(), a, G2BPick(set, 11, 4), G2BPick(set, 12, 48), 0});
}

// The common build's copy stores the values of a set byte whatever the
// byte holds; at the aimed shot that build runs its raised aimed shot.
template <bool Common>
uint32_t G2BAimedShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BAimedShot, [&](gp<G2BVolleyBlock> block) {
    const bool set = Common || PlayerStateSet(c);
    FillG2BVolley(c, *block, kWaitPause, G2BPick(set, 4, 8), 1, 46, AddWrap(p[0].get(), G2BPick(set, 6, -18)));
  });
}

uint32_t G2BAimedShot(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BAimedShot(c, owner, w, b); });
}

// ---- [twin stream] -------------------------------------------------------------

// The streams' fans are thinner while the player-state byte is clear.
void FireG2BTwinStream(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BVolleyBlock& b) {
  const bool set = PlayerStateSet(c);
  FireG2BTwinStreams(c, owner, w, b, G2BPick(set, 11, 5), G2BPick(set, 22, 56));
}

// The common build's copy stores the values of a set byte whatever the
// byte holds: its first block takes the second block's shape, and the block
// written here is the one that build's own turning gun starter writes for
// the same pair of guns, which run at the twin stream there.
template <bool Common>
uint32_t G2BTwinStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BTwinStream, [&](gp<G2BVolleyBlock> block) {
    const bool set = Common || PlayerStateSet(c);
    FillG2BVolley(c, *block, G2BPick(set, 128, 160), G2BPick(set, 4, 5), p[0].get(), 19, G2BPick(set, 4, -11));
  });
}

uint32_t G2BTwinStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BTwinStream(c, owner, w, b); });
}

// ---- [side pairs] --------------------------------------------------------------

constexpr int32_t kPairAimRise = 0x400000;
// Each shot of a pair: how far to the side and how far up it starts, and
// its fan (ways, spacing), the second pair while the player-state byte is
// clear.
struct G2BPairShot {
  int32_t side, rise;
  int32_t ways, spacing, clear_ways, clear_spacing;
};
constexpr G2BPairShot kPairShots[] = {
    {0x140000, 0x4A0000, 7, 24, 3, 80},
    {0x180000, 0x600000, 8, 32, 4, 88},
};
constexpr int32_t kPairSpeedStep = 3;

// Side 0 fires on the left and sweeps its offset up, side 1 on the right
// and down.
void FireG2BSidePair(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BSidePairBlock& b) {
  const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, w.x.get(), SubWrap(w.y.get(), kPairAimRise)));
  if (FirstOfSeries(b.counters)) b.aim = a;
  const bool right = (b.series.get() & 1) != 0;
  be<int32_t>& sweep = right ? b.sweeps.right_sweep : b.sweeps.left_sweep;
  const int32_t angle = AddWrap(b.aim.get(), sweep.get());
  const bool set = PlayerStateSet(c);
  for (const G2BPairShot& shot : kPairShots) {
    const int32_t x = right ? AddWrap(w.x.get(), shot.side) : SubWrap(w.x.get(), shot.side);
    FireSubTaskFan(c, owner,
                   {b.kind.get(), x, SubWrap(w.y.get(), shot.rise), b.speed.get(), angle,
                    G2BPick(set, shot.ways, shot.clear_ways), G2BPick(set, shot.spacing, shot.clear_spacing), 0});
  }
  sweep = right ? SubWrap(sweep.get(), 1) : AddWrap(sweep.get(), 1);
  if (set) b.speed = AddWrap(b.speed.get(), kPairSpeedStep);
}

// The common build's copy stores the values of a set byte whatever the
// byte holds; at the side pair volley that build runs its side burst.
template <bool Common>
uint32_t G2BSidePairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<G2BSidePairBlock>(c, owner, manager, handle, sym::G2BSidePairVolley,
                                        [&](gp<G2BSidePairBlock> block) {
                                          G2BSidePairBlock& b = *block;
                                          const bool set = Common || PlayerStateSet(c);
                                          FillSubTaskCounters(b.counters, G2BPick(set, 5, 32), 3, G2BPick(set, 5, 4));
                                          b.series = static_cast<int32_t>(SubTaskRandomBit(c));
                                          b.aim = kPreset;
                                          b.parameter = p[0];
                                          b.kind = 33;
                                          b.speed = G2BPick(set, -16, -26);
                                          b.start_speed = G2BPick(set, -16, -26);
                                        });
}

// A series ends the task only while its stop word is set; otherwise the
// pairs wait for the next series.
uint32_t G2BSidePairVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSidePairBlock>(run, [&](gp<G2BSidePairBlock> block) {
    G2BSidePairBlock& b = *block;
    const G2BWorkArea& w = *G2BWorkAreaOf(owner.address());
    return G2BSeriesFrame(
        c, b.counters,
        [&] {
          b.sweeps.right_sweep = 0;
          b.sweeps.left_sweep = 0;
          b.speed = b.start_speed;
          b.series = AddWrap(b.series.get(), 1);
        },
        [&] { FireG2BSidePair(c, owner, w, b); }, [&] { return EndG2BIfStopped(run); });
  });
}

}  // namespace g2b_volleys
}  // namespace

// The common build runs the twin ring's starter's first copy and its first
// side ring here, and the turning guns' first copy at the twin stream
// (g2b_sub_tasks.h), from its own twin stream starter.
ORVANE_ROUTINE_VERSIONS(sym::G2BRingVolleyStarter, &BuildDescriptor::g2b_starters,
                        &g2b_volleys::G2BRingVolleyStarter, &G2BTwinRingStarterFirstCopy,
                        &G2BTwinRingStarterFirstCopy);
ORVANE_ROUTINE_VERSIONS(sym::G2BRingVolley, &BuildDescriptor::g2b_starters, &g2b_volleys::G2BRingVolley,
                        &SideRingTask, &SideRingTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BAimedShotStarter, &BuildDescriptor::g2b_starters,
                        &g2b_volleys::G2BAimedShotStarter<false>, &g2b_volleys::G2BAimedShotStarter<true>,
                        &g2b_volleys::G2BAimedShotStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2BAimedShot, &BuildDescriptor::g2b_starters, &g2b_volleys::G2BAimedShot,
                        &CompositeUnit2BRaisedAimTask, &CompositeUnit2BRaisedAimTask);
ORVANE_ROUTINE_VERSIONS(sym::G2BTwinStreamStarter, &BuildDescriptor::g2b_guns,
                        &g2b_volleys::G2BTwinStreamStarter<false>, &g2b_volleys::G2BTwinStreamStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2BTwinStream, &BuildDescriptor::g2b_guns, &g2b_volleys::G2BTwinStream,
                        &G2BTurningGunPairFirstCopy);
ORVANE_ROUTINE_VERSIONS(sym::G2BSidePairStarter, &BuildDescriptor::g2b_starters,
                        &g2b_volleys::G2BSidePairStarter<false>, &g2b_volleys::G2BSidePairStarter<true>,
                        &g2b_volleys::G2BSidePairStarter<true>);
ORVANE_ROUTINE_VERSIONS(sym::G2BSidePairVolley, &BuildDescriptor::g2b_starters, &g2b_volleys::G2BSidePairVolley,
                        &CompositeUnit2BSideBurstTask, &CompositeUnit2BSideBurstTask);

}  // namespace orvane::module
