#pragma once
// Fly-in motion tracks: a record wound out along a fixed angle by
// accelerating steps, then brought back to rest by the same steps in reverse
// (the screens add its offsets to the positions they draw at). Beside them
// the offset-pair record, which plays a table of (a, b) offset pairs into two
// words and scales them to the screen.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr uint32_t kMotionTracks = 5;  // the tracks the update steps, in a row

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

struct OffsetPairRecord {
  be<int32_t> mode;  // 1 halves the scaled offsets
  be<int32_t> index;
  be<int32_t> pair[2];
  be<uint32_t> table;  // pairs of words; 0 when none plays
};
XRT_CHECK_SIZE(OffsetPairRecord, 20);

// Takes the table's next pair into the record's pair words; the pair that
// sums to 0 ends the table and is still delivered.
inline void StepOffsetPairs(OffsetPairRecord& r) {
  const uint32_t table = r.table;
  if (table == 0) return;
  const int32_t i = r.index;
  const uint32_t p = table + 8 * static_cast<uint32_t>(i);
  const uint32_t first = *gp<be<uint32_t>>(p);
  const uint32_t second = *gp<be<uint32_t>>(p + 4);
  r.pair[0] = static_cast<int32_t>(first);
  r.pair[1] = static_cast<int32_t>(second);
  if (first + second == 0) r.table = 0;
  r.index = AddWrap(i, 1);
}

// The record's pair scaled from the 480 x 224 offset space to the 320 x 240
// screen (divisions toward zero), halved in mode 1.
struct ScaledOffsets {
  int32_t a, b;
};
inline ScaledOffsets ScaleOffsetPair(const OffsetPairRecord& r) {
  const int32_t a = MulWrap(MulWrap(r.pair[0].get(), 5), 64) / 480;
  const int32_t b = MulWrap(r.pair[1].get(), 240) / 224;
  if (r.mode.get() == 1) return {a / 2, b / 2};
  return {a, b};
}

}  // namespace orvane::module
