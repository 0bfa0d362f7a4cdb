#pragma once
// The twin-turret fortress: a large scripted enemy with a centre gun, two
// turrets that fire fans and turn after every shot, and two arm guns that
// unfold once the turrets are done. Its set-up, frame, drawing and hit
// routine are in twin_turret_fortress.cpp, its three attack routines (one
// per game mode) in twin_turret_fortress_attacks.cpp. The unit holds
// hold-fire word B while it lives.

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace twin_turret_fortress {

// A countdown that steps a left and a right frame together each time it
// runs out, and one that steps a single frame.
struct FramePair {
  be<int32_t> countdown, interval;
  be<int32_t> left, right;
};
struct FrameStep {
  be<int32_t> countdown, interval;
  be<int32_t> frame;
};

struct FortressWork {
  UnitHead head;
  be<int32_t> turret2_x, turret2_y;  // turret anchors, rewritten every frame
  be<int32_t> turret1_x, turret1_y;
  be<int32_t> turret2_recoil, turret2_recoil_direction;  // the length falls by 8 a frame
  be<int32_t> turret1_recoil, turret1_recoil_direction;
  be<int32_t> speed;      // the script's value word
  be<int32_t> direction;  // the script's cell word
  be<int32_t> turret2_direction;
  uint8_t unused_56[12];
  be<int32_t> turret1_direction;
  uint8_t unused_72[8];
  FramePair arms_a, arms_b;
  FramePair body_1, body_2;
  FrameStep body_3;
  FrameStep hatch;
  be<int32_t> turret_countdown, turret_interval;
  uint8_t unused_176[16];
  be<int32_t> burst_wait_countdown, burst_wait;
  be<int32_t> burst_shot_countdown, burst_shot_interval;
  be<int32_t> burst_shots_left, burst_length;  // no shots left: waiting between bursts
  be<int32_t> right_arm_direction, left_arm_direction;
  be<int32_t> burst_speed, burst_pattern_1, burst_pattern_2;
  uint8_t unused_236[4];
  be<int32_t> volley_wait_countdown, volley_wait;
  be<int32_t> volley_shot_countdown, volley_shot_interval;
  be<int32_t> volley_shots_left, volley_length;  // no shots left: waiting between volleys
  be<int32_t> volleys_left;
  be<int32_t> volley_direction;
  be<int32_t> volley_speed;
  be<int32_t> volley_pattern;
  be<int32_t> attack_phase;  // 0 hatch opening, 1 volleys, 2 arms unfolding, 3 bursts
  uint8_t unused_284[4];
  be<int32_t> strength;
  uint8_t unused_292[4];
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  uint8_t unused_316[4];
  be<uint32_t> hit_target;
  be<uint32_t> part_link;   // stays 0
  be<int32_t> death_state;  // 0 alive, 1 to 4 dying
  be<int32_t> death_timer;
  be<int32_t> blast_countdown, blast_interval;
  be<int32_t> rumble_countdown, rumble_interval;
  be<int32_t> blast_index;  // row of the blast table, 0 to 3
  be<int32_t> rise_speed;   // sixteen times the speed while dying
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(FortressWork, turret2_x, 12);
XRT_CHECK_OFFSET(FortressWork, turret1_recoil, 36);
XRT_CHECK_OFFSET(FortressWork, speed, 44);
XRT_CHECK_OFFSET(FortressWork, turret2_direction, 52);
XRT_CHECK_OFFSET(FortressWork, turret1_direction, 68);
XRT_CHECK_OFFSET(FortressWork, arms_a, 80);
XRT_CHECK_OFFSET(FortressWork, arms_b, 96);
XRT_CHECK_OFFSET(FortressWork, body_1, 112);
XRT_CHECK_OFFSET(FortressWork, body_2, 128);
XRT_CHECK_OFFSET(FortressWork, body_3, 144);
XRT_CHECK_OFFSET(FortressWork, hatch, 156);
XRT_CHECK_OFFSET(FortressWork, turret_countdown, 168);
XRT_CHECK_OFFSET(FortressWork, burst_wait_countdown, 192);
XRT_CHECK_OFFSET(FortressWork, burst_length, 212);
XRT_CHECK_OFFSET(FortressWork, burst_pattern_2, 232);
XRT_CHECK_OFFSET(FortressWork, volley_wait_countdown, 240);
XRT_CHECK_OFFSET(FortressWork, volleys_left, 264);
XRT_CHECK_OFFSET(FortressWork, volley_pattern, 276);
XRT_CHECK_OFFSET(FortressWork, attack_phase, 280);
XRT_CHECK_OFFSET(FortressWork, strength, 288);
XRT_CHECK_OFFSET(FortressWork, max_strength, 296);
XRT_CHECK_OFFSET(FortressWork, layer, 312);
XRT_CHECK_OFFSET(FortressWork, hit_target, 320);
XRT_CHECK_OFFSET(FortressWork, death_state, 328);
XRT_CHECK_OFFSET(FortressWork, blast_index, 352);
XRT_CHECK_OFFSET(FortressWork, killer, 364);
XRT_CHECK_SIZE(FortressWork, 368);

inline gp<FortressWork> FortressWorkOf(gp<ObjectRecord> object) { return gp<FortressWork>(object->work_address); }

}  // namespace twin_turret_fortress
}  // namespace orvane::module
