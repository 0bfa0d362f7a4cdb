#pragma once
// The players' ships: one 248-byte record per player in module data, driven
// once a frame by the ship's controller through its job node, drawn by the
// side display, and its pose record beside it. Offsets are the base build's;
// the other builds' records differ in size (`player_ship_size`).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "generated/module/players/player_pose.h"

namespace orvane::module {

// Special states: the controller hands the ship to the special-state step
// from 3 on; the side display draws only the status sprite in 3 and 4 and
// nothing in 5.
inline constexpr uint8_t kShipNormal = 0;
inline constexpr uint8_t kShipDestroyed = 3;
inline constexpr uint8_t kShipRising = 4;
inline constexpr uint8_t kShipWaiting = 5;

struct PlayerShip {
  uint8_t ship_owned_0;
  uint8_t player;             // 0 or 1
  uint8_t ship_owned_2[2];
  be<int32_t> x, y;           // 16.16
  be<int32_t> vx, vy;         // per frame
  be<uint32_t> linked_entry;  // ended when the ship is removed
  be<int32_t> speed;          // multiplies the sine table values
  be<int32_t> slow_speed;     // while fire is held
  be<int32_t> normal_speed;
  uint8_t ship_owned_36[4];
  be<int32_t> speed_step;
  uint8_t ship_owned_44[12];
  be<int32_t> formation;      // copied from the player record
  uint8_t ship_owned_60[16];
  be<uint32_t> key;           // the value the controller is called with
  be<uint32_t> status;        // the player's record
  uint8_t special_state;
  uint8_t ship_owned_85;
  be<uint16_t> explosion;     // of the rising state
  uint8_t ship_owned_88[24];
  be<int32_t> hold_gauge;     // 80 or 120 to 224
  be<int32_t> anchor_timer;   // the side display's anchor-frame timer
  be<int32_t> anchor_period;  // its reload; the ship type switch sets it to 1
  be<int32_t> anchor_frame;   // 0..63
  uint8_t ship_owned_128[16];
  // Fire control.
  uint8_t auto_fire_pulse;
  uint8_t auto_fire_block;
  uint8_t auto_fire_pending;
  int8_t auto_fire_phase;
  uint8_t ship_owned_148;
  int8_t burst_left;
  uint8_t burst_length;
  uint8_t burst_fired;
  int8_t burst_countdown;
  uint8_t burst_interval;
  int8_t hold_fire_countdown;
  uint8_t hold_fire_reload;
  uint8_t hold_fire_mode;     // 0 or 1
  int8_t hold_countdown;      // 16 frames
  int8_t ship_type;           // 0..3; the side display's style
  int8_t spread_timer;
  uint8_t spread_reload;
  uint8_t ship_owned_161;
  be<int16_t> spread_offset;  // the steering value the side's chains follow
  int8_t left_tilt_timer;
  uint8_t ship_owned_165;
  be<int16_t> left_tilt;      // -64..0
  uint8_t ship_owned_168[4];
  int8_t right_tilt_timer;
  uint8_t ship_owned_173;
  be<int16_t> right_tilt;     // 0..64
  uint8_t ship_owned_176[2];
  int8_t speed_change_timer;
  uint8_t ship_owned_179;
  be<uint16_t> frame_counter;  // +4 per controlled frame
  be<uint16_t> fire_latch;
  uint8_t special_step_timer;
  uint8_t special_step_count;
  int8_t level_timer;          // the side display's level sprites
  uint8_t level_period;
  int8_t level_frame;          // 0..15
  uint8_t ship_owned_189[3];
  be<uint32_t> hit_entry;      // in the collision registry
  uint8_t ship_owned_196[4];
  be<int32_t> cycle_timer;
  be<int32_t> cycle_reload;
  be<uint32_t> cycle_index;    // 0..15; the side pair's frame
  be<int32_t> exhaust_timer;
  be<int32_t> exhaust_reload;
  be<int32_t> exhaust_speed;
  be<int32_t> exhaust_angle;
  be<uint32_t> ship_parameter;  // stored by the type switch; the side pair's colour
  be<int32_t> exhaust_attribute;
  be<int32_t> second_cycle_timer;
  be<uint32_t> second_cycle_index;  // 0..43; the main overlay's sprite base
  be<uint32_t> idle_frames;         // 0..300
};
XRT_CHECK_OFFSET(PlayerShip, x, 4);
XRT_CHECK_OFFSET(PlayerShip, linked_entry, 20);
XRT_CHECK_OFFSET(PlayerShip, speed_step, 40);
XRT_CHECK_OFFSET(PlayerShip, formation, 56);
XRT_CHECK_OFFSET(PlayerShip, key, 76);
XRT_CHECK_OFFSET(PlayerShip, status, 80);
XRT_CHECK_OFFSET(PlayerShip, special_state, 84);
XRT_CHECK_OFFSET(PlayerShip, explosion, 86);
XRT_CHECK_OFFSET(PlayerShip, hold_gauge, 112);
XRT_CHECK_OFFSET(PlayerShip, anchor_period, 120);
XRT_CHECK_OFFSET(PlayerShip, anchor_frame, 124);
XRT_CHECK_OFFSET(PlayerShip, auto_fire_pulse, 144);
XRT_CHECK_OFFSET(PlayerShip, burst_left, 149);
XRT_CHECK_OFFSET(PlayerShip, burst_interval, 153);
XRT_CHECK_OFFSET(PlayerShip, hold_fire_mode, 156);
XRT_CHECK_OFFSET(PlayerShip, ship_type, 158);
XRT_CHECK_OFFSET(PlayerShip, spread_reload, 160);
XRT_CHECK_OFFSET(PlayerShip, spread_offset, 162);
XRT_CHECK_OFFSET(PlayerShip, left_tilt_timer, 164);
XRT_CHECK_OFFSET(PlayerShip, left_tilt, 166);
XRT_CHECK_OFFSET(PlayerShip, right_tilt_timer, 172);
XRT_CHECK_OFFSET(PlayerShip, right_tilt, 174);
XRT_CHECK_OFFSET(PlayerShip, speed_change_timer, 178);
XRT_CHECK_OFFSET(PlayerShip, frame_counter, 180);
XRT_CHECK_OFFSET(PlayerShip, fire_latch, 182);
XRT_CHECK_OFFSET(PlayerShip, special_step_count, 185);
XRT_CHECK_OFFSET(PlayerShip, level_timer, 186);
XRT_CHECK_OFFSET(PlayerShip, level_frame, 188);
XRT_CHECK_OFFSET(PlayerShip, hit_entry, 192);
XRT_CHECK_OFFSET(PlayerShip, cycle_timer, 200);
XRT_CHECK_OFFSET(PlayerShip, cycle_index, 208);
XRT_CHECK_OFFSET(PlayerShip, exhaust_timer, 212);
XRT_CHECK_OFFSET(PlayerShip, ship_parameter, 228);
XRT_CHECK_OFFSET(PlayerShip, second_cycle_index, 240);
XRT_CHECK_OFFSET(PlayerShip, idle_frames, 244);
XRT_CHECK_SIZE(PlayerShip, 248);

// The first character's abnormal module keeps a 1,928-byte ship record: the
// common record above, then words of its own. These are the ones its fire
// control and destruction use (offsets from the ship record's start in the
// comments); the tail exists only where `player_ship_size` reaches it.
struct PlayerShipTail {
  uint8_t ship_owned_248[92];
  be<uint32_t> extra_button_mark;  // +340: set when the extra button's request is taken
  be<uint32_t> hold_unit_word;     // +344: cleared as ship types 2 and 3 start their hold-fire unit
  uint8_t ship_owned_348[12];
  be<uint32_t> debris_raise;       // +360: added to the destruction's explosion and debris kinds
  uint8_t ship_owned_364[1564];
};
XRT_CHECK_OFFSET(PlayerShipTail, extra_button_mark, 340 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, hold_unit_word, 344 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, debris_raise, 360 - sizeof(PlayerShip));
XRT_CHECK_SIZE(PlayerShipTail, 1928 - sizeof(PlayerShip));

inline gp<PlayerShipTail> TailOf(gp<PlayerShip> ship) {
  return gp<PlayerShipTail>(ship.address() + static_cast<uint32_t>(sizeof(PlayerShip)));
}

// The ship of a player (0 or 1).
inline gp<PlayerShip> ShipOf(const GuestContext& c, uint32_t player) {
  return gp<PlayerShip>(c.Address(sym::PlayerShipRecords) + Build().player_ship_size * player);
}

// The players' 160-byte pose records, one per player.
inline constexpr uint32_t kPlayerPoseSize = 160;

inline uint32_t PoseRecordOf(const GuestContext& c, uint32_t player) {
  return c.Address(sym::PlayerPoseRecords) + kPlayerPoseSize * player;
}
inline gp<PlayerPose> PoseOf(const GuestContext& c, uint32_t player) {
  return gp<PlayerPose>(PoseRecordOf(c, player));
}

}  // namespace orvane::module
