#pragma once
// The landers, two children of the two-block core that come down onto a
// target point, land, fire, crouch and take off again: their work area,
// which their updates and their drawing share.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Posture: in the air, on the ground, taken off.
enum LanderPosture : int32_t { kLanderInAir = 0, kLanderLanded = 1, kLanderTakenOff = 2 };

struct LanderWork {
  be<uint32_t> parent_work;
  be<uint32_t> object;
  be<int32_t> x, y;                // 16.16; the node follows this pair
  be<int32_t> target_x, target_y;  // 16.16
  uint8_t unused_24[4];
  be<int32_t> height;     // lander A's height over its track
  be<int32_t> distance;   // from the spawn position to the target, at the start
  be<int32_t> wait;       // lander B: frames before it moves in
  be<int32_t> closeness;  // 0 to 8, for the shadow
  be<int32_t> word_44;
  be<int32_t> aim_frames;  // lander A: frames left of turning toward the aim
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> leave_direction;  // lander B: where it turns after take-off
  be<int32_t> aim;              // lander A: the aim taken at take-off
  uint8_t unused_68[4];
  be<int32_t> word_72;
  be<int32_t> phase;
  be<int32_t> word_80, word_84, word_88, word_92;
  uint8_t unused_96[4];
  be<int32_t> word_100, start_direction, word_108, word_112;
  be<int32_t> motion_countdown, motion_period, motion_frame;  // frame 0 to 5
  uint8_t unused_128[4];
  be<int32_t> word_132;
  uint8_t unused_136[4];
  be<int32_t> air_countdown, air_period, air_frame;              // frame 0 to 7
  be<int32_t> landing_countdown, landing_period, landing_frame;  // frame 0 to 5
  be<int32_t> posture;                                           // LanderPosture
  be<uint32_t> mode;
  be<int32_t> hit_points;
  be<int32_t> start_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<uint32_t> seen;          // has been inside the screen box
  be<uint32_t> scroll_layer;  // also the tag of the objects it breaks up into
  be<uint32_t> entry;
  uint8_t unused_200[4];
  be<uint32_t> hitter_word_20;
  be<uint32_t> hitter;
};
XRT_CHECK_OFFSET(LanderWork, height, 28);
XRT_CHECK_OFFSET(LanderWork, closeness, 40);
XRT_CHECK_OFFSET(LanderWork, aim, 64);
XRT_CHECK_OFFSET(LanderWork, word_72, 72);
XRT_CHECK_OFFSET(LanderWork, phase, 76);
XRT_CHECK_OFFSET(LanderWork, word_100, 100);
XRT_CHECK_OFFSET(LanderWork, motion_countdown, 116);
XRT_CHECK_OFFSET(LanderWork, word_132, 132);
XRT_CHECK_OFFSET(LanderWork, air_countdown, 140);
XRT_CHECK_OFFSET(LanderWork, posture, 164);
XRT_CHECK_OFFSET(LanderWork, tint, 180);
XRT_CHECK_OFFSET(LanderWork, scroll_layer, 192);
XRT_CHECK_OFFSET(LanderWork, entry, 196);
XRT_CHECK_OFFSET(LanderWork, hitter, 208);
XRT_CHECK_SIZE(LanderWork, 212);

}  // namespace orvane::module
