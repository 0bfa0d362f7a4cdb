#pragma once
// The trail shooter's work area, shared by its set-up and drawing
// (trail_shooter.cpp) and its update, attack and hit (trail_shooter_attack.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One of the four bobbing oscillators: its phase (0 to 511) and the value
// it has summed up.
struct TrailShooterOscillator {
  be<int32_t> phase;
  uint8_t unused_4[4];
  be<int32_t> value;
  uint8_t unused_12[60];
};
XRT_CHECK_OFFSET(TrailShooterOscillator, value, 8);
XRT_CHECK_SIZE(TrailShooterOscillator, 72);

struct TrailShooterWork {
  be<uint32_t> course;  // the game block's course index at the start
  be<uint32_t> owner;
  be<int32_t> pos_x, pos_y;  // the pair both boxes follow
  be<int32_t> speed;
  be<uint32_t> heading;
  be<int32_t> aim;
  be<int32_t> aim_countdown;
  be<int32_t> aim_reload;
  be<int32_t> frame;            // the animation frame, one step every second frame
  be<int32_t> frame_countdown;
  be<int32_t> shot_countdown;
  be<int32_t> burst_pause;      // the shot countdown's reload after a burst
  be<int32_t> shots;            // shots left in the burst
  be<int32_t> burst_length;
  be<int32_t> hit_points;
  be<uint32_t> players;         // the players in play, counted at a kill
  be<uint32_t> colour;          // handed to every sprite drawn
  be<int32_t> hit_frames;
  be<uint32_t> entered;         // 1 once it has been on the screen
  be<uint32_t> layer;
  be<int32_t> invulnerable;     // frames left
  be<uint32_t> body;
  // The update's second way out, with these two words at 205 and 992; no
  // routine of the shooter writes them.
  be<uint32_t> exit_words[2];
  be<uint32_t> killer_word;     // the attacker's owner word
  be<uint32_t> killer;
  be<uint32_t> drops;           // non-zero: a kill drops the spawn's items
  be<int32_t> anchors[2][2];    // x, y of the two pairs of parts
  TrailShooterOscillator oscillators[4];
  uint8_t unused_416[192];
};
XRT_CHECK_OFFSET(TrailShooterWork, owner, 4);
XRT_CHECK_OFFSET(TrailShooterWork, pos_x, 8);
XRT_CHECK_OFFSET(TrailShooterWork, speed, 16);
XRT_CHECK_OFFSET(TrailShooterWork, aim, 24);
XRT_CHECK_OFFSET(TrailShooterWork, frame, 36);
XRT_CHECK_OFFSET(TrailShooterWork, shot_countdown, 44);
XRT_CHECK_OFFSET(TrailShooterWork, burst_length, 56);
XRT_CHECK_OFFSET(TrailShooterWork, hit_points, 60);
XRT_CHECK_OFFSET(TrailShooterWork, players, 64);
XRT_CHECK_OFFSET(TrailShooterWork, colour, 68);
XRT_CHECK_OFFSET(TrailShooterWork, entered, 76);
XRT_CHECK_OFFSET(TrailShooterWork, layer, 80);
XRT_CHECK_OFFSET(TrailShooterWork, invulnerable, 84);
XRT_CHECK_OFFSET(TrailShooterWork, body, 88);
XRT_CHECK_OFFSET(TrailShooterWork, exit_words, 92);
XRT_CHECK_OFFSET(TrailShooterWork, killer_word, 100);
XRT_CHECK_OFFSET(TrailShooterWork, drops, 108);
XRT_CHECK_OFFSET(TrailShooterWork, anchors, 112);
XRT_CHECK_OFFSET(TrailShooterWork, oscillators, 128);
XRT_CHECK_SIZE(TrailShooterWork, 608);

// The oscillators whose values bob the body and the gun.
inline constexpr uint32_t kTrailBodyOscillator = 0;
inline constexpr uint32_t kTrailGunOscillator = 1;

}  // namespace orvane::module
