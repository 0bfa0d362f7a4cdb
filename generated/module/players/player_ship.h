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
  uint8_t player;             // 0 or 1; a slot unit's unit number, which is its slot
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
  be<int32_t> formation;      // copied from the player record; a slot unit's shot level
  uint8_t ship_owned_60[16];
  be<uint32_t> key;           // the value the controller is called with
  be<uint32_t> status;        // the player's record
  uint8_t special_state;      // while non-zero, harmful contacts are ignored
  uint8_t ship_owned_85;
  be<uint16_t> explosion;     // of the rising state
  uint8_t ship_owned_88[24];
  be<int32_t> hold_gauge;     // 80 or 120 to 224
  be<int32_t> anchor_timer;   // the side display's anchor-frame timer
  be<int32_t> anchor_period;  // its reload; the ship type switch sets it to 1
  be<int32_t> anchor_frame;   // 0..63
  uint8_t ship_owned_128[16];
  // Fire control.
  uint8_t auto_fire_pulse;    // a slot unit's kind effect hands it on sign-extended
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
  uint8_t hold_fire_mode;     // 0 or 1; a slot unit's action byte, 1: charging contacts fill
  int8_t hold_countdown;      // 16 frames
  int8_t ship_type;           // 0..3; the side display's style; a slot unit's shot type and kind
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
  be<uint16_t> frame_counter;  // +4 per controlled frame; the kind-2 effect's parameter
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
XRT_CHECK_OFFSET(PlayerShip, player, 1);
XRT_CHECK_OFFSET(PlayerShip, x, 4);
XRT_CHECK_OFFSET(PlayerShip, y, 8);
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

// The first character's normal module keeps a 1,928-byte ship record: the
// common record above, then words of its own. These are the ones its fire
// control and destruction use (offsets from the ship record's start in the
// comments); the tail exists only where `player_ship_size` reaches it.
//
// In the first character's normal module the record is a slot unit's: the
// tail holds its following, fading, homing markers, trail marks and link
// words, and the words of its contact routine (the unit is the player's side
// object there, the two lying one record apart, side 0 first).

// A homing marker a unit sends to the other slot as it stops being the
// current one.
struct HomingMarker {
  be<uint32_t> state;  // kMarkerFree, kMarkerWaiting or kMarkerFlying
  be<int32_t> countdown;
  be<int32_t> x, y;    // 16.16
  be<int32_t> heading;
  be<int32_t> speed;
  be<int32_t> distance;  // to its target, as its steering estimates it
};
XRT_CHECK_SIZE(HomingMarker, 28);

// A mark a following unit leaves where it was.
struct TrailMark {
  be<uint32_t> state;  // kMarkFree, kMarkNew or kMarkFading
  be<int32_t> x, y;
  be<int32_t> fade;    // 192 down to 0
  be<int32_t> speed;   // the unit's following speed when it was placed
};
XRT_CHECK_SIZE(TrailMark, 20);

inline constexpr uint32_t kHomingMarkers = 8;
inline constexpr uint32_t kTrailMarks = 64;

struct PlayerShipTail {
  uint8_t ship_owned_248[4];
  be<uint32_t> weapon_word_252;    // +252: cleared by the slot unit's weapon set-up
  be<int32_t> countdowns[3];       // +256: each lowered by 1 a frame while non-zero
  be<uint32_t> event_words[7];     // +268: the unit's contact routine's words
  be<int32_t> trail_delay;         // +296: how far back the other unit follows the trail, 0 to 10
  be<int32_t> far_countdown;       // +300: slot unit: far contacts rest until it is 0
  be<int32_t> follow_heading;      // +304: set by the steering toward the trail
  be<int32_t> follow_speed;        // +308
  be<int32_t> blend_base[4];       // +312: the hit block's four blend words at rest
  be<int32_t> blend_delta[2];      // +328: for the first two words, and the last two
  be<int32_t> blend_factor;        // +336: 0 to 256
  union {
    be<uint32_t> extra_button_mark;  // +340: set when the extra button's request is taken
    be<uint32_t> swap_pending;       // slot unit: cleared as its swap timer ends; while set,
                                     // contacts are charging contacts
  };
  union {
    be<uint32_t> hold_unit_word;     // +344: cleared as ship types 2 and 3 start their hold-fire unit
    be<int32_t> swap_timer;          // slot unit: 12 on its first frame as the current unit
  };
  be<uint32_t> was_current;        // +348: slot unit: 1 while it was current last frame
  be<int32_t> heat;                // +352: slot unit: charging contacts heat it up to 255,
                                   // the character display cools it
  be<int32_t> fade_level;          // +356: slot unit: 32 to 255
  union {
    be<uint32_t> debris_raise;       // +360: added to the destruction's explosion and debris kinds
    be<int32_t> side_sign;           // slot unit: 1 for the current unit, -1 for the other
  };
  HomingMarker markers[kHomingMarkers];  // +364
  TrailMark trail_marks[kTrailMarks];    // +588
  be<uint32_t> last_mark;          // +1868: the trail mark taken last, 0 to 63
  uint8_t ship_owned_1872[12];
  be<int32_t> link_speed;          // +1884: the link salvos' speed
  be<int32_t> burst_angle;         // +1888: 0 to 511
  be<int32_t> salvos_left;         // +1892
  be<int32_t> salvo_delay;         // +1896
  be<uint32_t> link_ready;         // +1900: both gauges full, the link not started
  be<int32_t> cycle_countdown;     // +1904
  be<uint32_t> cycle;              // +1908: 0 to 63
  be<uint32_t> fade_in;            // +1912: lets a hidden other unit fade in
  uint8_t ship_owned_1916[4];
  be<uint32_t> word_1920;          // +1920
  be<uint32_t> swap_angle;         // +1924: from the current slot toward this unit's

  // The first character's normal module's character display reads the
  // record as its own: the special state is its display mode and the ship
  // type its size class; these are its words among the ones above.
  be<int32_t>& meter_value() { return reinterpret_cast<be<int32_t>&>(event_words[0]); }        // +268: 0..47
  be<uint32_t>& sparkle_switch() { return event_words[4]; }                                    // +284
  be<int32_t>& sparkle_countdown() { return reinterpret_cast<be<int32_t>&>(event_words[5]); }  // +288
  be<int32_t>& sparkle_frames() { return reinterpret_cast<be<int32_t>&>(event_words[6]); }     // +292
  be<int32_t>& arc_value() { return reinterpret_cast<be<int32_t>&>(word_1920); }               // +1920: 0..249

  // The slot unit's contact routine keeps its timers and marks among the
  // same words: a near contact sets the sparkle switch and draws the sparkle
  // frames the display then shows.
  be<int32_t>& short_timer() { return countdowns[0]; }                                       // +256: 32 or 1
  be<int32_t>& near_timer() { return countdowns[1]; }                                        // +260: 32
  be<int32_t>& full_charge_mark() { return countdowns[2]; }                                  // +264: 0, 16, 32, 48
  be<int32_t>& charged() { return reinterpret_cast<be<int32_t>&>(event_words[1]); }          // +272
  be<int32_t>& glow_a() { return reinterpret_cast<be<int32_t>&>(event_words[2]); }           // +276
  be<int32_t>& glow_b() { return reinterpret_cast<be<int32_t>&>(event_words[3]); }           // +280
};
XRT_CHECK_OFFSET(PlayerShipTail, extra_button_mark, 340 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, swap_pending, 340 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, hold_unit_word, 344 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, debris_raise, 360 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, weapon_word_252, 252 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, countdowns, 256 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, trail_delay, 296 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, follow_heading, 304 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, blend_base, 312 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, blend_factor, 336 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, was_current, 348 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, fade_level, 356 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, markers, 364 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, trail_marks, 588 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, last_mark, 1868 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, link_speed, 1884 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, link_ready, 1900 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, cycle_countdown, 1904 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, fade_in, 1912 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, swap_angle, 1924 - sizeof(PlayerShip));
XRT_CHECK_SIZE(PlayerShipTail, 1928 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, event_words, 268 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, heat, 352 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, far_countdown, 300 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, word_1920, 1920 - sizeof(PlayerShip));
XRT_CHECK_OFFSET(PlayerShipTail, cycle, 1908 - sizeof(PlayerShip));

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
