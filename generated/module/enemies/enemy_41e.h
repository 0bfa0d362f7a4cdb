#pragma once
// The large mirrored enemy 41E: its work area, which its set-up, hit and
// removal routines (enemy_41e.cpp), its update and body drawing
// (enemy_41e_body.cpp) and its three attack routines
// (enemy_41e_attacks.cpp) share.

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One state of a swaying body part: its phase (an angle) and its offsets
// from the body's position.
struct Enemy41EPartState {
  be<uint32_t> phase;
  be<int32_t> offset_x, offset_y;
};
XRT_CHECK_SIZE(Enemy41EPartState, 12);

// A swaying body part: its live state and the five before it, newest first.
struct Enemy41EPart {
  static constexpr uint32_t kStates = 6;
  Enemy41EPartState states[kStates];
};
XRT_CHECK_SIZE(Enemy41EPart, 72);

// The unit's work area: 1,868 bytes from the work heap, zeroed at init.
struct Enemy41EWork {
  static constexpr uint32_t kParts = 13;
  static constexpr uint32_t kTrail = 78;
  static constexpr uint32_t kFrameCounters = 4;

  UnitHead head;          // the hit box and both emitters follow head.x, head.y
  be<int32_t> speed;      // 0 while the script's heading is 512 or more
  be<int32_t> direction;  // its low 9 bits steer; the emitters aim from it
  be<int32_t> strength;
  uint8_t unused_24[20];
  // The side aim: its gate is never set and its period stays 0, so the
  // two side angles turn every frame.
  be<uint32_t> side_aim_gate;
  uint8_t unused_48[4];
  be<int32_t> side_aim_delay, side_aim_period;
  be<uint32_t> side_aim[2];
  uint8_t unused_68[28];
  be<uint32_t> facing;  // turned toward the player 2 units a frame
  // The attack state (enemy_41e_attacks.cpp).
  be<int32_t> volley_delay, volley_period;
  be<int32_t> gun_delay, gun_period;
  be<int32_t> gun_shots_left, gun_shots_per_volley;
  uint8_t unused_124[4];
  be<int32_t> spray_gauge;     // kept by the mode-0 attack, read by nothing
  be<uint32_t> gun_angles[2];  // left, right
  be<int32_t> gun_speed;
  be<int32_t> spray_speed;
  be<int32_t> spray_ways;
  be<uint32_t> spray_angle;
  be<int32_t> spray_delay, spray_period;
  be<int32_t> spray_shot_delay, spray_shot_period;
  be<int32_t> spray_shots_left, spray_shots_per_burst;
  uint8_t unused_180[20];
  // Frames of three drawn parts: nothing writes them, so they stay 0.
  be<int32_t> part_frame_a;
  uint8_t unused_204[8];
  be<int32_t> part_frame_b;
  uint8_t unused_216[8];
  be<int32_t> part_frame_c;
  be<int32_t> slow_delay, slow_period;
  be<int32_t> slow_frames[kFrameCounters];  // each 0 to 9
  be<int32_t> fast_delay, fast_period;
  be<int32_t> fast_frames[kFrameCounters];  // each 0 to 13
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;  // 1 once the unit has been inside the field
  be<uint32_t> layer;
  be<int32_t> shield;  // no damage while it runs
  be<uint32_t> hit_target;
  Enemy41EPart parts[kParts];
  be<int32_t> trail[kTrail][2];  // (x, y), newest first
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(Enemy41EWork, speed, 12);
XRT_CHECK_OFFSET(Enemy41EWork, strength, 20);
XRT_CHECK_OFFSET(Enemy41EWork, side_aim_gate, 44);
XRT_CHECK_OFFSET(Enemy41EWork, side_aim_delay, 52);
XRT_CHECK_OFFSET(Enemy41EWork, side_aim, 60);
XRT_CHECK_OFFSET(Enemy41EWork, facing, 96);
XRT_CHECK_OFFSET(Enemy41EWork, volley_delay, 100);
XRT_CHECK_OFFSET(Enemy41EWork, gun_shots_per_volley, 120);
XRT_CHECK_OFFSET(Enemy41EWork, spray_gauge, 128);
XRT_CHECK_OFFSET(Enemy41EWork, gun_angles, 132);
XRT_CHECK_OFFSET(Enemy41EWork, spray_angle, 152);
XRT_CHECK_OFFSET(Enemy41EWork, spray_shots_per_burst, 176);
XRT_CHECK_OFFSET(Enemy41EWork, part_frame_a, 200);
XRT_CHECK_OFFSET(Enemy41EWork, part_frame_b, 212);
XRT_CHECK_OFFSET(Enemy41EWork, part_frame_c, 224);
XRT_CHECK_OFFSET(Enemy41EWork, slow_delay, 228);
XRT_CHECK_OFFSET(Enemy41EWork, slow_frames, 236);
XRT_CHECK_OFFSET(Enemy41EWork, fast_delay, 252);
XRT_CHECK_OFFSET(Enemy41EWork, fast_frames, 260);
XRT_CHECK_OFFSET(Enemy41EWork, colour, 276);
XRT_CHECK_OFFSET(Enemy41EWork, layer, 288);
XRT_CHECK_OFFSET(Enemy41EWork, hit_target, 296);
XRT_CHECK_OFFSET(Enemy41EWork, parts, 300);
XRT_CHECK_OFFSET(Enemy41EWork, trail, 1236);
XRT_CHECK_OFFSET(Enemy41EWork, killer_word, 1860);
XRT_CHECK_SIZE(Enemy41EWork, 1868);

inline gp<Enemy41EWork> Enemy41EWorkOf(gp<ObjectRecord> object) { return gp<Enemy41EWork>(object->work_address); }

// The common build's attack routines of game modes 0 (and 3 or more), 1
// and 2 (tri_gun_common_motions.cpp).
void TriGunEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object);
void TriGunEnemyModeOneMotion(GuestContext& c, gp<ObjectRecord> object);
void TriGunEnemyModeTwoMotion(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
