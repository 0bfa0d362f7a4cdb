#pragma once
// Composite enemy G2B's attack sub-tasks that fire fans, rings and guns from
// points around its body or launch listed objects beside it: their blocks
// and the steps they share.
//
// Every block starts with the sub-tasks' counters. A worker waits (+0) with
// no steps left (+16 = 0); when the wait runs out it reloads it, loads its
// steps and sets up the burst, and from then on it fires whenever the step
// countdown (+8) runs out, reloaded from +12 (more while the player-state
// byte is clear, for the pairs that thin their fire that way).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/g2b_body.h"
#include "generated/module/composites/sub_task_model.h"

namespace orvane::module {

// ---- the blocks ---------------------------------------------------------------

// The split fans: two fans opening outward from a gap around a centre
// heading that drifts from volley to volley while the gap narrows.
struct G2BSplitFanBlock {
  SubTaskCounters counters;
  uint8_t unused_28[4];
  be<int32_t> drift;     // +32: added to the centre after each volley
  be<int32_t> half_gap;  // +36: lowered after each volley, past 0 too
  be<int32_t> centre;    // +40
  uint8_t unused_44[4];
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(G2BSplitFanBlock, drift, 32);
XRT_CHECK_OFFSET(G2BSplitFanBlock, kind, 48);
XRT_CHECK_SIZE(G2BSplitFanBlock, 60);

// The sweeping fan counts its volleys for the extra shot it fires on every
// second one while the player-state byte is clear.
struct G2BSweepFanBlock {
  G2BSplitFanBlock fan;
  be<int32_t> volley_count;  // +60
};
XRT_CHECK_SIZE(G2BSweepFanBlock, 64);

// The side launches: listed objects started left and right of the body in
// turn, each side walking its own four table entries, their heading turned
// toward the target and wobbling with a phase that moves every frame.
struct G2BLaunchIndices {
  uint8_t counters_0[24];
  be<int32_t> right_index;  // +24
  be<int32_t> left_index;   // +28
};
struct G2BSideLaunchBlock {
  union {
    SubTaskCounters counters;
    G2BLaunchIndices indices;
  };
  be<int32_t> side_counter;  // +32: odd launches on the right
  be<int32_t> wobble_phase;  // +36
  uint8_t unused_40[8];
  be<int32_t> heading;  // +48
  uint8_t unused_52[4];
  be<int32_t> unused_kind;    // +56
  be<int32_t> unused_word;    // +60: reloaded from +64 when the wait ends
  be<int32_t> unused_reload;  // +64
};
XRT_CHECK_OFFSET(G2BSideLaunchBlock, indices.left_index, 28);
XRT_CHECK_OFFSET(G2BSideLaunchBlock, side_counter, 32);
XRT_CHECK_OFFSET(G2BSideLaunchBlock, heading, 48);
XRT_CHECK_OFFSET(G2BSideLaunchBlock, unused_reload, 64);
XRT_CHECK_SIZE(G2BSideLaunchBlock, 68);

// The words the two turning streams or guns keep their directions in,
// after the counters' first six.
struct G2BStreamWords {
  uint8_t counters_0[24];
  be<int32_t> left_direction;   // +24
  be<int32_t> right_direction;  // +28
};

// The block of the single bursts and series: rings, aimed fans and the
// turning streams and guns.
struct G2BVolleyBlock {
  union {
    SubTaskCounters counters;
    G2BStreamWords streams;
  };
  be<int32_t> side;    // +32: the ring's side in bit 0, +1 a ring; drawn, never read by the others
  be<int32_t> preset;  // +36: 256, never read
  uint8_t unused_40[4];
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> start_speed;  // +52: copied to the speed as a burst starts
};
XRT_CHECK_OFFSET(G2BVolleyBlock, streams.left_direction, 24);
XRT_CHECK_OFFSET(G2BVolleyBlock, side, 32);
XRT_CHECK_OFFSET(G2BVolleyBlock, kind, 44);
XRT_CHECK_SIZE(G2BVolleyBlock, 56);

// The side pairs' and side streams' sweep offsets, after the counters'
// first six.
struct G2BSweepWords {
  uint8_t counters_0[24];
  be<int32_t> right_sweep;  // +24: -1 a volley
  be<int32_t> left_sweep;   // +28: +1 a volley
};

// Bursts of shots from one side of the body, the side changing from burst
// to burst, each burst's heading sweeping away from its first aim.
struct G2BSidePairBlock {
  union {
    SubTaskCounters counters;
    G2BSweepWords sweeps;
  };
  be<int32_t> series;     // +32: +1 as a burst starts; bit 0 picks the side
  be<int32_t> aim;        // +36: the burst's direction, taken on its first volley
  be<int32_t> parameter;  // +40: the starter's word, never read
  uint8_t unused_44[32];
  be<int32_t> kind;         // +76
  be<int32_t> speed;        // +80
  be<int32_t> start_speed;  // +84
  uint8_t unused_88[8];
};
XRT_CHECK_OFFSET(G2BSidePairBlock, sweeps.right_sweep, 24);
XRT_CHECK_OFFSET(G2BSidePairBlock, series, 32);
XRT_CHECK_OFFSET(G2BSidePairBlock, kind, 76);
XRT_CHECK_SIZE(G2BSidePairBlock, 96);

// ---- the steps they share -------------------------------------------------------

// The fans leave 40 pixels above the body.
inline constexpr int32_t kG2BMuzzleRise = 0x280000;

struct G2BPoint {
  int32_t x, y;
};
inline G2BPoint G2BBodyPoint(gp<ObjectRecord> owner) {
  const gp<G2BWorkArea> area = G2BWorkAreaOf(owner.address());
  return {area->x, area->y};
}

// One worker frame: the wait, which `arm` ends by setting up the burst, then
// the step countdown, reloaded with +12 plus `thinning` while the
// player-state byte is clear; `step` runs when it is due and its result is
// the frame's.
template <typename Arm, typename Step>
uint32_t G2BWorkerFrame(GuestContext& c, SubTaskCounters& b, int32_t thinning, Arm&& arm, Step&& step) {
  if (SubTaskWaits(b, [&] {
        b.wait = b.pause.get();
        b.steps_left = b.steps.get();
        arm();
      })) {
    return 1;
  }
  const int32_t interval = PlayerStateSet(c) ? b.step_interval.get() : AddWrap(b.step_interval.get(), thinning);
  if (!SubTaskStepDue(b, interval)) return 1;
  return step();
}

// The end of a one-burst pair's step: after the burst's last the task ends.
inline uint32_t EndG2BBurstStep(const TaskRun& run, SubTaskCounters& b) { return CountStep(b) ? 1 : run.End(); }

// Ends the task when its owner has asked it to stop.
inline uint32_t EndG2BIfStopped(const TaskRun& run) {
  return run.c().Call<uint32_t>(sym::GetTaskWord30, run.manager(), run.handle()) != 0 ? run.End() : 1;
}

// The first volley of a burst is fired with all its volleys still left.
inline bool FirstOfSeries(const SubTaskCounters& k) { return k.steps_left.get() == k.steps.get(); }

// A ring of 32 bullets at `speed`, laid on a circle 64 pixels left of the
// body (right while the side word is odd) and 68 above it, each heading back
// through the centre; the side word then moves on. The bullets are the work
// area's owner's.
void FireG2BRing(GuestContext& c, const G2BWorkArea& w, G2BVolleyBlock& b, int32_t speed);

// A fan from each of two streams 12 pixels either side of the body and 28
// above it, the right one first: they point along their aims on a burst's
// first volley and then follow them by at most 2 units a volley.
void FireG2BTwinStreams(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BVolleyBlock& b, int32_t ways,
                        int32_t spacing);

// The two fans from the gap: `pairs` pairs of bullets, the first of each
// pair at centre - half gap - k step, the second at centre + half gap +
// k step, each made the way a single checked bullet is made.
struct G2BSplitFan {
  int32_t kind;
  G2BPoint at;
  int32_t speed;
  int32_t centre, half_gap;
  int32_t pairs, step;
};
void FireG2BSplitFan(GuestContext& c, gp<ObjectRecord> owner, const G2BSplitFan& fan);

// The tables of a side launch: four (dx, dy) byte pairs in pixels and four
// heading offsets.
struct G2BLaunchTables {
  DataSymbol offsets;
  DataSymbol turns;
};
// One side launch of a listed object of type 141 at heading `heading`
// (offset by the side's table entry), with `speed` in its spawn block; the
// side counter then moves on.
void LaunchG2BSide(GuestContext& c, gp<ObjectRecord> owner, G2BSideLaunchBlock& b, const G2BLaunchTables& tables,
                   int32_t heading, int32_t speed);

// G2B's two blocks of sub-tasks in the common build. Its second block (the
// gap fan, twin ring, aimed fan, turning guns and launcher) keeps the base
// build's starters' values, and its first block (the sweep fan, ring volley,
// aimed shot, twin stream and spawn stream) runs copies of the second
// block's routines with the values the base build's first block stores for
// a set player-state byte (where each copy stands follows from those
// values: both fan barrages are copies of the gap fan's worker, but only the
// dense one keeps the gap fan's values, while the wide one's pairs, period
// and drift are the sweep fan's; so for the rings and the launchers):
// - the fan barrages: the wide one at the sweep fan, from the first copy of
//   the gap fan's starter (a wider gap in the ambrel modules), the dense one
//   at the gap fan;
// - the side rings: the first at the ring volley, from the first copy of the
//   twin ring's starter, the second (the same steps) at the twin ring;
// - the turning guns' first copy, with the wider fans, at the twin stream,
//   whose starter stores the set byte's values without reading it;
// - the launcher's starter's first copy, launching on every second frame,
//   at the spawn stream's starter, and the launcher (both copies alike:
//   its interval never grows while the byte is clear) at the spawn stream
//   and at the launcher.
// The bullets of the fans and rings come straight from the pool.
uint32_t WideFanBarrageTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params);
uint32_t DenseFanBarrageTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params);
uint32_t SideRingTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params);
template <G2BStarterVersion Version>
uint32_t G2BGapFanVolleyStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params);
uint32_t G2BTwinRingStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> params);
uint32_t G2BTurningGunPairFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> params);
uint32_t G2BSideLauncherStarterFirstCopy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params);
uint32_t G2BCommonSideLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> params);
// The common build's raised aimed shot and side bursts: the raised aimed
// shot at both blocks' aimed workers (the aimed shot and the aimed fan),
// the side bursts at the first block's side pair volley and the second
// block's side sweep streams.
uint32_t CompositeUnit2BRaisedAimTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>> params);
uint32_t CompositeUnit2BSideBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>> params);
uint32_t CompositeUnit2BSideBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>> params);

}  // namespace orvane::module
