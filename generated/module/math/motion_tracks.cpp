// Fly-in motion tracks (wound out by accelerating steps, brought back by the
// same steps in reverse) and two small record helpers.
#include "generated/module/math/motion_tracks.h"

#include "generated/module/build/routine_versions.h"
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

void InitMotionTrack(GuestContext& c, gp<MotionTrack> t, int32_t count, uint32_t angle,
                     int32_t step, int32_t delay) {
  WindMotionTrack(c, *t, count, angle, step, delay);
}

void UpdateMotionTracks(GuestContext& c, gp<MotionTrack> first) {
  for (uint32_t i = 0; i < kMotionTracks; ++i) StepMotionTrack(c, first[i], kTrackArrived);
}

void ScaleRecordPair(GuestContext&, gp<OffsetPairRecord> record, gp<be<int32_t>> pa, gp<be<int32_t>> pb) {
  const ScaledOffsets scaled = ScaleOffsetPair(*record);
  if (record->mode.get() == 1) {
    *pa = scaled.a;
    *pb = scaled.b;
  } else {
    *pb = scaled.b;
    *pa = scaled.a;
  }
}

void StepPairTable(GuestContext&, gp<OffsetPairRecord> r) { StepOffsetPairs(*r); }

}  // namespace

// The first character's normal module and the third character's have no
// set-up of their own for the tracks (nor the controller set-up that calls
// it).
ORVANE_ROUTINE_VERSIONS(sym::InitMotionTrack, &BuildDescriptor::motion_track_setup, kNotBuilt, &InitMotionTrack);
XRT_GUEST_ROUTINE(sym::UpdateMotionTracks, UpdateMotionTracks);
XRT_GUEST_ROUTINE(sym::ScaleRecordPair, ScaleRecordPair);
XRT_GUEST_ROUTINE(sym::StepPairTable, StepPairTable);

}  // namespace orvane::module
