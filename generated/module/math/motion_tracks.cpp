// Fly-in motion tracks (wound out by accelerating steps, brought back by the
// same steps in reverse) and two small record helpers.
#include "generated/module/math/motion_tracks.h"

#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

void WindMotionTrack(const GuestContext& c, MotionTrack& t, int32_t count, uint32_t angle, int32_t step,
                     int32_t delay) {
  t.angle = angle;
  t.step = step;
  t.state = kTrackSetUp;
  t.delay = delay;
  const uint32_t a = angle & kAngleMask;
  int32_t d = t.distance;
  for (int32_t i = 0; i < count; ++i) {
    d = AddWrap(d, step);
    t.distance = d;
    t.x = AddWrap(t.x, MulWrap(Sine(c, a), d));
    t.y = AddWrap(t.y, MulWrap(Sine(c, a + 128), d));
    t.steps = AddWrap(t.steps, 1);
  }
}

void StepMotionTrack(const GuestContext& c, MotionTrack& t, uint32_t arrived) {
  if (t.state.get() == kTrackWaiting) {
    t.delay = SubWrap(t.delay, 1);
    if (t.delay.get() >= 0) return;
    t.state = kTrackMoving;
  }
  if (t.state.get() != kTrackMoving) return;
  const int32_t d = t.distance;
  const int32_t n = SubWrap(t.steps, 1);
  t.steps = n;
  t.distance = SubWrap(d, t.step);
  const uint32_t a = t.angle.get() & kAngleMask;
  t.x = SubWrap(t.x, MulWrap(Sine(c, a), d));
  t.y = SubWrap(t.y, MulWrap(Sine(c, a + 128), d));
  if (n <= 0) {
    t.x = 0;
    t.y = 0;
    t.state = arrived;
  }
}

namespace {

constexpr uint32_t kTracks = 5;

void InitMotionTrack(GuestContext& c, gp<MotionTrack> t, int32_t count, uint32_t angle,
                     int32_t step, int32_t delay) {
  WindMotionTrack(c, *t, count, angle, step, delay);
}

void UpdateMotionTracks(GuestContext& c, gp<MotionTrack> first) {
  for (uint32_t i = 0; i < kTracks; ++i) StepMotionTrack(c, first[i], kTrackArrived);
}

// Signed division toward zero (the divisors are constants).
int32_t Div(int32_t a, int32_t b) { return a / b; }

void ScaleRecordPair(GuestContext&, uint32_t record, gp<be<int32_t>> pa, gp<be<int32_t>> pb) {
  const int32_t mode = *gp<be<int32_t>>(record);
  const int32_t a = Div(MulWrap(MulWrap(*gp<be<int32_t>>(record + 8), 5), 64), 480);
  const int32_t b = Div(MulWrap(*gp<be<int32_t>>(record + 12), 240), 224);
  if (mode == 1) {
    *pa = Div(a, 2);
    *pb = Div(b, 2);
  } else {
    *pb = b;
    *pa = a;
  }
}

struct PairStepper {
  uint8_t unused_0[4];
  be<int32_t> index;
  be<uint32_t> pair[2];
  be<uint32_t> table;
};

void StepPairTable(GuestContext&, gp<PairStepper> r) {
  const uint32_t table = r->table;
  if (table == 0) return;
  const int32_t i = r->index;
  const uint32_t p = table + 8 * static_cast<uint32_t>(i);
  const uint32_t first = *gp<be<uint32_t>>(p);
  const uint32_t second = *gp<be<uint32_t>>(p + 4);
  r->pair[0] = first;
  r->pair[1] = second;
  // The pair that sums to 0 ends the table; it is still delivered.
  if (first + second == 0) r->table = 0;
  r->index = AddWrap(i, 1);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::InitMotionTrack, InitMotionTrack);
XRT_GUEST_ROUTINE(sym::UpdateMotionTracks, UpdateMotionTracks);
XRT_GUEST_ROUTINE(sym::ScaleRecordPair, ScaleRecordPair);
XRT_GUEST_ROUTINE(sym::StepPairTable, StepPairTable);

}  // namespace orvane::module
