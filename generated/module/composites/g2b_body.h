#pragma once
// The work area of composite enemy G2B: its body point with speed, heading
// and a dying impulse, the layer it moves with, seventeen swaying parts that
// keep their last six poses, twenty-one animated segments and the trail of
// the body's last 72 positions. The body frame, the movements and every
// attack sub-task of G2B read this one view.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One pose of a part; the frame only moves the sway words, the rest belongs
// to the part's drawing and is carried along when the pose ages.
struct G2BPose {
  uint8_t unused_0[28];
  be<int32_t> sway_phase;          // 0 to 511
  be<int32_t> offset_x, offset_y;  // 16.16
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(G2BPose, sway_phase, 28);
XRT_CHECK_OFFSET(G2BPose, offset_x, 32);
XRT_CHECK_SIZE(G2BPose, 48);

// A part with its pose history: pose 0 is the current one, pose k that of k
// frames ago.
struct G2BPartBlock {
  static constexpr uint32_t kPoses = 6;
  G2BPose poses[kPoses];
};
XRT_CHECK_SIZE(G2BPartBlock, 288);

// A segment's animation counter.
struct G2BSegment {
  be<int32_t> frame_index;
  be<int32_t> frame_countdown;
  be<int32_t> frame_delay;
  uint8_t unused_12[52];
  be<int32_t> hold;  // segments 5 and 6: non-zero stops their counter
  uint8_t unused_68[16];
};
XRT_CHECK_OFFSET(G2BSegment, hold, 64);
XRT_CHECK_SIZE(G2BSegment, 84);

struct G2BWorkArea {
  static constexpr uint32_t kParts = 17;
  static constexpr uint32_t kSegments = 21;
  static constexpr uint32_t kTrailLength = 72;
  static constexpr uint32_t kSize = 7332;

  be<uint32_t> owner;  // the G2B object
  uint8_t unused_4[4];
  be<int32_t> x, y;  // 16.16
  uint8_t unused_16[4];
  be<int32_t> speed;      // multiplier of the sine words; 0 = no motion of its own
  be<int32_t> direction;  // low 9 bits used
  uint8_t unused_28[8];
  be<int32_t> layer;
  be<int32_t> impulse_speed;      // decays by 2 a frame to 0
  be<int32_t> impulse_direction;  // low 9 bits used
  be<int32_t> fixed_target;       // non-zero: hover points ignore the layer's X offset
  uint8_t unused_52[44];
  G2BPartBlock parts[kParts];
  G2BSegment segments[kSegments];
  be<int32_t> trail[kTrailLength][2];  // (X, Y), entry 0 the newest
};
XRT_CHECK_OFFSET(G2BWorkArea, x, 8);
XRT_CHECK_OFFSET(G2BWorkArea, speed, 20);
XRT_CHECK_OFFSET(G2BWorkArea, layer, 36);
XRT_CHECK_OFFSET(G2BWorkArea, fixed_target, 48);
XRT_CHECK_OFFSET(G2BWorkArea, parts, 96);
XRT_CHECK_OFFSET(G2BWorkArea, segments, 4992);
XRT_CHECK_OFFSET(G2BWorkArea, trail, 6756);
XRT_CHECK_SIZE(G2BWorkArea, G2BWorkArea::kSize);

// The work area of the G2B object whose ObjectRecord is at `owner`.
inline gp<G2BWorkArea> G2BWorkAreaOf(uint32_t owner) {
  return gp<G2BWorkArea>(gp<ObjectRecord>(owner)->work_address.get());
}

// An entry of the module's table of segment animations that the frame
// steps: which segment, how many frames it cycles through, and how many
// ticks past the first each frame lasts.
struct G2BFrameCounter {
  static constexpr uint32_t kEntries = 9;
  be<int32_t> segment;
  be<int32_t> frames;
  be<int32_t> delay;
};
XRT_CHECK_SIZE(G2BFrameCounter, 12);

// The movements' block in the main task record's memory: the move's speed
// profile toward its target, or the hover's anchor and current point.
struct G2BMoveBlock {
  be<int32_t> state;  // move: 0 accelerate, 1 brake
  uint8_t unused_4[4];
  be<int32_t> anchor_x, anchor_y;  // hover
  be<int32_t> target_x, target_y;  // move: x before the layer's offset
  be<int32_t> countdown, reload, step;
  be<int32_t> half_distance;  // half the distance when the move began
  uint8_t unused_40[8];
};
XRT_CHECK_OFFSET(G2BMoveBlock, anchor_x, 8);
XRT_CHECK_OFFSET(G2BMoveBlock, target_x, 16);
XRT_CHECK_OFFSET(G2BMoveBlock, countdown, 24);
XRT_CHECK_OFFSET(G2BMoveBlock, half_distance, 36);
XRT_CHECK_SIZE(G2BMoveBlock, 48);

// Moves the body by its speed and direction and lays out what hangs on it;
// returns 1.
uint32_t G2BStepBody(GuestContext& c, gp<G2BWorkArea> work);

}  // namespace orvane::module
