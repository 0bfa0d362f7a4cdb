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
struct G2BSideLaunchBlock {
  SubTaskCounters counters;  // its +24 is the right side's table index
  be<int32_t> left_index;    // +28
  be<int32_t> side_counter;  // +32: odd launches on the right
  be<int32_t> wobble_phase;  // +36
  uint8_t unused_40[8];
  be<int32_t> heading;  // +48
  uint8_t unused_52[4];
  be<int32_t> unused_kind;    // +56
  be<int32_t> unused_word;    // +60: reloaded from +64 when the wait ends
  be<int32_t> unused_reload;  // +64
  be<int32_t>& right_index() { return counters.segment_step; }
};
XRT_CHECK_OFFSET(G2BSideLaunchBlock, side_counter, 32);
XRT_CHECK_OFFSET(G2BSideLaunchBlock, heading, 48);
XRT_CHECK_OFFSET(G2BSideLaunchBlock, unused_reload, 64);
XRT_CHECK_SIZE(G2BSideLaunchBlock, 68);

// The single bursts of the ring, the aimed fan and the turning guns.
struct G2BBurstBlock {
  SubTaskCounters counters;   // its +24 is the turning guns' left heading
  be<int32_t> right_heading;  // +28: the turning guns'
  be<int32_t> side_counter;   // +32: the ring's, odd rings on the right
  be<int32_t> unused_36;      // 256
  uint8_t unused_40[4];
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> start_speed;  // +52
  be<int32_t>& left_heading() { return counters.segment_step; }
};
XRT_CHECK_OFFSET(G2BBurstBlock, side_counter, 32);
XRT_CHECK_OFFSET(G2BBurstBlock, kind, 44);
XRT_CHECK_SIZE(G2BBurstBlock, 56);

// The side sweep streams: bursts of paired fans from one side, the side
// changing from burst to burst, each burst's heading sweeping away from its
// first aim.
struct G2BSideSweepBlock {
  SubTaskCounters counters;  // its +24 is the right side's sweep
  be<int32_t> left_sweep;    // +28
  be<int32_t> side_counter;  // +32: odd bursts on the right
  be<int32_t> aim;           // +36: the burst's first aim
  be<int32_t> unused_param;  // +40: parameter word +0
  uint8_t unused_44[32];
  be<int32_t> kind;         // +76
  be<int32_t> speed;        // +80: +3 a volley
  be<int32_t> start_speed;  // +84
  uint8_t unused_88[8];
  be<int32_t>& right_sweep() { return counters.segment_step; }
};
XRT_CHECK_OFFSET(G2BSideSweepBlock, left_sweep, 28);
XRT_CHECK_OFFSET(G2BSideSweepBlock, kind, 76);
XRT_CHECK_SIZE(G2BSideSweepBlock, 96);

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

}  // namespace orvane::module
