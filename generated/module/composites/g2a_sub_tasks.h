#pragma once
// G2A's attack sub-tasks: the pairs that its follow-up phases start on the
// 30-record pool of its task manager. They fire from the two curves of the
// body, from muzzles fixed to its position and from the reach points of four
// of its segments. Every block starts with the schedule of the sub-task
// model: a worker arms on its first frame and fires first on its second.
//
// This header holds their blocks and the points they fire from.

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/unit_c.h"

namespace orvane::module {

// ---- the blocks ---------------------------------------------------------------

// The words after +36 of the curve sub-tasks' 112-byte blocks. The starters
// write the words that no worker reads as they always have.
struct G2ACurveTail {
  be<int32_t> drawn_bit;  // +40: a random bit, never read
  be<int32_t> unused_44;  // 256
  uint8_t unused_48[4];
  be<int32_t> unused_52;  // 64
  uint8_t unused_56[8];
  be<int32_t> unused_64;  // 64
  uint8_t unused_68[24];
  be<int32_t> unused_92;
  be<int32_t> speed;        // +96
  be<int32_t> start_speed;  // +100: copied to the speed when the wait runs out
  uint8_t unused_104[8];
};
XRT_CHECK_SIZE(G2ACurveTail, 72);

// The curve fan and the curve line: a volley along curve 1 every
// step_interval + 1 frames.
struct G2ACurveFanBlock {
  SubTaskSchedule schedule;  // steps_left is only an armed flag here
  be<int32_t> params[2];     // +24: the parameter words +0 and +4, never read
  uint8_t unused_32[8];
  G2ACurveTail tail;
};
XRT_CHECK_OFFSET(G2ACurveFanBlock, tail, 40);
XRT_CHECK_SIZE(G2ACurveFanBlock, 112);

// The curve walk and the curve sweep: one shot a step from a point that
// walks along a curve.
struct G2ACurveWalkBlock {
  SubTaskSchedule schedule;
  be<int32_t> t;         // +24: the walk, 0 to 128
  be<int32_t> curve;     // +28: 0 or 1
  be<int32_t> mirrored;  // +32: non-zero walks the point at 128 - t
  be<int32_t> t_step;    // +36
  G2ACurveTail tail;
};
XRT_CHECK_OFFSET(G2ACurveWalkBlock, tail, 40);
XRT_CHECK_SIZE(G2ACurveWalkBlock, 112);

// The 60-byte block of the body volleys, the fixed segment fan, the curve
// mines and the streams.
struct G2AVolleyBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  be<int32_t> counter;  // +28: the volleys fired (the side fan's muzzle by bit 0)
  be<int32_t> angle;    // +32: the aim of the volley (a stream's fixed angle)
  uint8_t unused_36[8];
  be<int32_t> fan;          // +44: the fan count (the pincer's aim offset, a stream's side)
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> start_speed;  // +56: copied to the speed when the wait runs out
};
XRT_CHECK_OFFSET(G2AVolleyBlock, fan, 44);
XRT_CHECK_SIZE(G2AVolleyBlock, 60);

struct G2ASegmentAimedFanBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[20];
  be<int32_t> aims[4];  // +44: of reach points 0 to 3, taken at a burst's first volley
  uint8_t unused_60[4];
  be<int32_t> kind;         // +64
  be<int32_t> speed;        // +68: +2 a volley
  be<int32_t> start_speed;  // +72
};
XRT_CHECK_OFFSET(G2ASegmentAimedFanBlock, aims, 44);
XRT_CHECK_OFFSET(G2ASegmentAimedFanBlock, kind, 64);
XRT_CHECK_SIZE(G2ASegmentAimedFanBlock, 76);

// The stream spawner: three cycles of shots that each start two streams.
struct G2AStreamSpawnerBlock {
  SubTaskSchedule schedule;
  be<int32_t> offset;        // +24: +24 a shot, from 0 in every cycle
  be<int32_t> cycles_left;   // +28
  be<int32_t> stream_count;  // +32: the streams' bullets, doubled every cycle
  uint8_t unused_36[16];
  be<int32_t> unused_52;  // 1
  be<int32_t> unused_56;  // 19
  be<int32_t> unused_60;  // copied from +64 at every cycle start
  be<int32_t> unused_64;  // 4
};
XRT_CHECK_OFFSET(G2AStreamSpawnerBlock, unused_52, 52);
XRT_CHECK_SIZE(G2AStreamSpawnerBlock, 68);

// The split pair: three cycles of layered pairs, a layer more each cycle.
struct G2ASplitPairBlock {
  SubTaskSchedule schedule;
  be<int32_t> offset;       // +24: +24 a pair, from 0 in every cycle
  be<int32_t> cycles_left;  // +28
  uint8_t unused_32[16];
  be<int32_t> layers;       // +48
  be<int32_t> kind;         // +52
  be<int32_t> speed;        // +56
  be<int32_t> start_speed;  // +60: copied to the speed at every cycle start
};
XRT_CHECK_OFFSET(G2ASplitPairBlock, layers, 48);
XRT_CHECK_SIZE(G2ASplitPairBlock, 64);

// The parameter words of a stream, as the spawner hands them on.
enum G2AStreamWord : uint32_t { kG2AStreamSide, kG2AStreamAngle, kG2AStreamCount };

// ---- the points they fire from --------------------------------------------------

struct G2APoint {
  int32_t x, y;  // 16.16
};

// The point at t (0 to 128) of curve 1 or curve 0 of the body.
G2APoint G2ACurvePoint(GuestContext& c, int32_t curve, int32_t t, gp<G2AWorkArea> w);

// The side muzzles: 48 pixels to the left or right of the body and 16
// above it. The common build's sweep description writes the side offset as
// "3.0 (0x300000)"; the hex word, which the base description gives too,
// holds (3.0 would put the muzzles sixteen times closer).
inline G2APoint G2ASideMuzzle(const G2AWorkArea& w, bool right) {
  constexpr int32_t kSide = 0x300000, kRise = 0x100000;
  return {right ? AddWrap(w.origin_x.get(), kSide) : SubWrap(w.origin_x.get(), kSide),
          SubWrap(w.origin_y.get(), kRise)};
}

// ---- the steps they share --------------------------------------------------------

// The step countdown's reload of most workers: the block's own interval.
inline constexpr auto kG2AStepInterval = [](const auto& b) { return b.schedule.step_interval.get(); };

// Each wave of a 60-byte block's worker starts at its first speed.
inline void ResetG2AVolleySpeed(G2AVolleyBlock& b) { b.speed = b.start_speed.get(); }

// One frame of a worker on `Block`: while it waits, `begin` starts each
// wave as the wait runs out; once armed, `step` fires each time the step
// countdown runs out (reloaded with what `interval` gives) and returns what
// the worker returns. Without a block the task ends.
template <typename Block, typename Begin, typename Interval, typename Step>
uint32_t RunG2AWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Begin&& begin,
                      Interval&& interval, Step&& step) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<G2AWorkArea> w = G2AWorkAreaOf(owner.address());
  return RunWorker<Block>(run, [&](gp<Block> b) -> uint32_t {
    SubTaskSchedule& s = b->schedule;
    if (ScheduleWaits(s, [&] { begin(*b); })) return 1;
    if (!SubTaskStepDue(s, interval(*b))) return 1;
    return step(run, *b, w);
  });
}

// The end of an open-ended worker's volley: it ends when its owner has asked
// it to stop.
inline uint32_t G2AEndOnStop(const TaskRun& run) { return SubTaskStopRequested(run) ? run.End() : 1; }

// One bullet through the checked firing routine, which holds it back while
// enemy fire is blocked.
void G2AFireChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t speed, int32_t angle,
                    int32_t tag);

// The fixed fans from the four reach points: the starter fills the burst's
// schedule and switches to them.
uint32_t G2ASegmentFixedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> parameters);

}  // namespace orvane::module
