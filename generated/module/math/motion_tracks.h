#pragma once
// Fly-in motion tracks: a record wound out along a fixed angle by
// accelerating steps, then brought back to rest by the same steps in reverse
// (the screens add its offsets to the positions they draw at).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

enum TrackState : uint32_t {
  kTrackSetUp = 0,
  kTrackWaiting = 1,
  kTrackMoving = 2,
  kTrackArrived = 3
};

struct MotionTrack {
  be<uint32_t> state;
  be<int32_t> delay;
  be<uint32_t> angle;
  be<int32_t> step;
  be<int32_t> distance;
  be<int32_t> x;   // the sine component of the displacement
  be<int32_t> y;   // the cosine component
  be<int32_t> steps;
  uint8_t unused_32[4];
};
XRT_CHECK_OFFSET(MotionTrack, x, 20);
XRT_CHECK_OFFSET(MotionTrack, steps, 28);
XRT_CHECK_SIZE(MotionTrack, 36);

// Sets the track up (state 0) and winds it out by `count` steps, adding to
// the distance, offsets and step count it held.
void WindMotionTrack(const GuestContext& c, MotionTrack& t, int32_t count, uint32_t angle, int32_t step,
                     int32_t delay);
// One frame of a track: a waiting track counts its delay down and starts
// moving when it runs out; a moving one takes one step back, and after its
// last step rests at offset 0 in `arrived`.
void StepMotionTrack(const GuestContext& c, MotionTrack& t, uint32_t arrived);

}  // namespace orvane::module
