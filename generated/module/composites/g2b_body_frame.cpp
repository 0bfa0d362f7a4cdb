// G2B's body frame: once per tick its movement moves the body point by its
// speed and direction, then everything that hangs on it follows: the dying
// impulse, the layer's scroll, the trail, the parts' pose histories and
// sway, and the segments' animation counters.
#include <cstdint>
#include <cstring>

#include "generated/module/composites/g2b_body.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/body_layout.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_body_frame {

constexpr int32_t kImpulseDecay = 2;
constexpr uint32_t kSwayStep = 8;  // a 64-frame period for every part

// How a part sways: its X offset moves by (x_amplitude x sin) / x_divisor
// toward its side (+1 or -1; 0: no sideways sway), its Y offset by
// (y_amplitude x cos) / y_divisor; products wrap, quotients truncate toward
// zero.
struct G2BSway {
  int32_t side, x_amplitude, x_divisor;
  int32_t y_amplitude, y_divisor;
};
constexpr G2BSway kSway[G2BWorkArea::kParts] = {
    {0, 0, 1, 78, 1},    // 0
    {0, 0, 1, 72, 1},    // 1
    {0, 0, 1, 72, 1},    // 2
    {1, 40, 4, 40, 2},   // 3
    {-1, 40, 4, 40, 2},  // 4
    {1, 44, 2, 44, 2},   // 5
    {-1, 44, 2, 44, 2},  // 6
    {1, 46, 4, 46, 2},   // 7
    {-1, 46, 4, 46, 2},  // 8
    {1, 46, 4, 46, 2},   // 9
    {-1, 46, 4, 46, 2},  // 10
    {1, 46, 4, 46, 2},   // 11
    {-1, 46, 4, 46, 2},  // 12
    {1, 66, 4, 66, 2},   // 13
    {-1, 66, 4, 66, 2},  // 14
    {1, 66, 4, 66, 2},   // 15
    {-1, 66, 4, 66, 2},  // 16
};

// The two segments whose counters run at a fixed pace unless held.
constexpr uint32_t kHeldSegments[] = {5, 6};
constexpr int32_t kHeldSegmentDelay = 3;
constexpr int32_t kHeldSegmentFrames = 8;

void PushBody(const GuestContext& c, G2BWorkArea& w) {
  int32_t r = w.impulse_speed.get();
  if (r == 0) return;
  MoveAlong(c, w.x, w.y, static_cast<uint32_t>(w.impulse_direction.get()), r);
  r = SubWrap(r, kImpulseDecay);
  w.impulse_speed = r > 0 ? r : 0;
}

void ScrollWithLayer(const GuestContext& c, G2BWorkArea& w) {
  const int32_t d = PartLayoutDrift(c, w.layer.get());
  w.x = AddWrap(w.x.get(), d);
  for (auto& entry : w.trail) entry[0] = AddWrap(entry[0].get(), d);
}

void PushTrailPoint(G2BWorkArea& w) {
  std::memmove(&w.trail[1], &w.trail[0], sizeof(w.trail[0]) * (G2BWorkArea::kTrailLength - 1));
  w.trail[0][0] = w.x;
  w.trail[0][1] = w.y;
}

void AgePoses(G2BWorkArea& w) {
  for (G2BPartBlock& part : w.parts) {
    std::memmove(&part.poses[1], &part.poses[0], sizeof(G2BPose) * (G2BPartBlock::kPoses - 1));
  }
}

void SwayParts(const GuestContext& c, G2BWorkArea& w) {
  for (uint32_t g = 0; g < G2BWorkArea::kParts; ++g) {
    G2BPose& pose = w.parts[g].poses[0];
    const G2BSway& sway = kSway[g];
    const uint32_t phase = (static_cast<uint32_t>(pose.sway_phase.get()) + kSwayStep) & kAngleMask;
    pose.sway_phase = static_cast<int32_t>(phase);
    const int32_t dx = SinTimes(c, phase, sway.x_amplitude) / sway.x_divisor;
    if (sway.side > 0) pose.offset_x = AddWrap(pose.offset_x.get(), dx);
    if (sway.side < 0) pose.offset_x = SubWrap(pose.offset_x.get(), dx);
    pose.offset_y = AddWrap(pose.offset_y.get(), CosTimes(c, phase, sway.y_amplitude) / sway.y_divisor);
  }
}

// A frame of `delay` + 1 ticks has passed: on to the next of `frames`.
void StepSegmentFrame(G2BSegment& s, int32_t frames, int32_t delay) {
  s.frame_countdown = SubWrap(s.frame_countdown.get(), 1);
  if (s.frame_countdown.get() >= 0) return;
  s.frame_delay = delay;
  s.frame_countdown = delay;
  s.frame_index = AddWrap(s.frame_index.get(), 1);
  if (s.frame_index.get() >= frames) s.frame_index = 0;
}

// The table comes with the game's data: an entry that names no segment of
// the body is skipped rather than stepping memory past the segments.
void StepTableCounters(const GuestContext& c, G2BWorkArea& w) {
  const gp<G2BFrameCounter> table(c.Address(sym::G2BFrameCounters));
  for (uint32_t i = 0; i < G2BFrameCounter::kEntries; ++i) {
    const G2BFrameCounter& e = table[i];
    const uint32_t j = static_cast<uint32_t>(e.segment.get());
    if (j >= G2BWorkArea::kSegments) continue;
    StepSegmentFrame(w.segments[j], e.frames.get(), e.delay.get());
  }
}

void StepHeldCounters(G2BWorkArea& w) {
  for (const uint32_t j : kHeldSegments) {
    G2BSegment& s = w.segments[j];
    if (s.hold.get() != 0) continue;
    StepSegmentFrame(s, kHeldSegmentFrames, kHeldSegmentDelay);
  }
}

// Everything that hangs on the body follows it, in this order.
void G2BLayoutParts(GuestContext& c, gp<G2BWorkArea> work) {
  G2BWorkArea& w = *work;
  PushBody(c, w);
  ScrollWithLayer(c, w);
  PushTrailPoint(w);
  AgePoses(w);
  SwayParts(c, w);
  StepTableCounters(c, w);
  StepHeldCounters(w);
}

}  // namespace g2b_body_frame
}  // namespace

uint32_t G2BStepBody(GuestContext& c, gp<G2BWorkArea> work) {
  G2BWorkArea& w = *work;
  MoveAlong(c, w.x, w.y, static_cast<uint32_t>(w.direction.get()), w.speed.get());
  g2b_body_frame::G2BLayoutParts(c, work);
  return 1;
}

XRT_GUEST_ROUTINE(sym::G2BLayoutParts, g2b_body_frame::G2BLayoutParts);
XRT_GUEST_ROUTINE(sym::G2BStepBody, G2BStepBody);

}  // namespace orvane::module
