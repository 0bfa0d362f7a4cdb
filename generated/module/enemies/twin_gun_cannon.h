#pragma once
// The twin-gun cannon: a large ground enemy on two pairs of treads with a
// centre cannon that turns toward the player inside a fixed arc and two
// side guns. Its first form ends with the guns blown off, its second with a
// four-state destruction; in its second form it opens a pair of spread
// muzzles and, in modes 1 and 2, launches pods that relay their hits into
// its work area (launched_pod_enemy.h).
//
// The work area the init fills (twin_gun_cannon.cpp: set-up, update,
// destruction, hits and drawing) and the attack routines run on
// (twin_gun_cannon_attacks.cpp).

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

enum CannonRemovalState : uint32_t { kCannonInPlay = 0, kCannonDestroyed = 1, kCannonLeaving = 2 };

struct TwinGunCannonWork {
  UnitHead head;  // owner, then the body's x, y (the hit box follows it)
  struct GunPoint {
    be<int32_t> x, y;
  } guns[2];  // gun 1 left of the body, gun 2 right of it
  uint8_t unused_28[16];
  be<int32_t> speed;  // the script's course
  be<uint32_t> heading;
  be<uint32_t> gun1_direction;  // 0..511
  be<int32_t> common_init_words_56[2];  // 1 from the common build's init; no routine here reads them
  be<uint32_t> gun1_hold;  // 1 while a gun burst runs: gun 1 doesn't turn
  be<uint32_t> gun2_direction;
  be<int32_t> common_init_word_72;  // likewise
  be<uint32_t> gun2_hold;
  be<int32_t> tread1_timer, tread1_interval;
  be<uint32_t> left_tread1_frame, right_tread1_frame;  // 0..15
  be<int32_t> tread2_timer, tread2_interval;
  be<uint32_t> left_tread2_frame, right_tread2_frame;
  be<int32_t> body_timer, body_interval;
  be<uint32_t> body_frame;  // 0..21
  be<int32_t> opening_countdown, opening_interval;
  be<uint32_t> opening_frame_a, opening_frame_b;  // 0..7
  be<uint32_t> cannon_direction;                  // inside 214..298 once turned
  be<uint32_t> cannon_firing;                     // non-zero: the update leaves the cannon where it is
  be<uint32_t> first_form_state;                  // 0 start, 1 attacking
  be<int32_t> gun_wait, gun_wait_per_burst, gun_wait_per_volley;
  be<int32_t> gun_shot_countdown, gun_shot_interval;
  be<int32_t> gun_shots_left, gun_shots_per_burst;  // 0 shots left: waiting
  be<int32_t> gun_bursts_left, gun_bursts_per_volley;
  uint8_t unused_188[8];
  be<uint32_t> first_form_start;  // 256 once the first-form attack has started
  be<uint32_t> gun_burst_count;   // bit 0 picks the gun of modes 0 and 1
  be<int32_t> gun_pattern_value, gun_pattern_start;
  be<int32_t> cannon_wait, cannon_wait_per_burst, cannon_wait_per_volley;
  be<int32_t> cannon_shot_countdown, cannon_shot_interval;
  be<int32_t> cannon_shots_left, cannon_shots_per_burst, cannon_shots_per_burst_start;
  be<int32_t> cannon_bursts_left, cannon_bursts_per_volley;
  be<uint32_t> cannon_shot_count;
  be<int32_t> launcher_countdown, launcher_interval;
  uint8_t unused_264[32];
  be<uint32_t> launch_count;
  be<uint32_t> second_form_state;  // 0 start, 1 opening, 2 spread attack
  be<int32_t> spread_pause, spread_pause_length, spread_pause_per_cycle;
  be<int32_t> spread_shot_countdown, spread_shot_interval;
  be<int32_t> spread_pairs_left, spread_pairs_per_step;  // 0 pairs left: pausing
  be<int32_t> spread_steps_left, spread_steps_per_cycle;
  be<int32_t> right_muzzle_offset, left_muzzle_offset;
  be<int32_t> right_muzzle_step, left_muzzle_step;
  be<uint32_t> spread_aim;
  // Pauses the common build's init draws from the seed (92 to 123) with
  // their intervals; the base build leaves them 0.
  be<int32_t> drawn_pause_a;
  uint8_t unused_364[4];
  be<int32_t> drawn_pause_interval_a;
  be<int32_t> drawn_pause_b;
  uint8_t unused_376[4];
  be<int32_t> drawn_pause_interval_b;
  be<uint32_t> form;       // 0 first form, 1 second form
  be<int32_t> hit_points;  // of the current form
  be<int32_t> second_form_hit_points;
  be<int32_t> full_hit_points;  // at the start of the current form
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> entered;  // 1 once inside the active area
  be<uint32_t> layer;
  be<uint32_t> spawn_word;  // the record's +164
  be<uint32_t> hit_entry;
  be<uint32_t> part_link;    // the second wreck part's
  be<uint32_t> death_state;  // 0 alive, 1..4 destruction
  be<int32_t> death_timer;
  be<int32_t> debris_countdown, debris_interval;
  be<int32_t> boom_countdown, boom_interval;
  be<uint32_t> debris_index;   // 0..3
  be<uint32_t> removal_state;  // a CannonRemovalState
  be<int32_t> removal_countdown;
  be<uint32_t> killer_word, killer;
  // What the launched pods hand in: the sum of their damage since the
  // update last applied it, and a copy of their latest contact (its damage
  // word overwritten with the sum as it is applied).
  be<int32_t> relayed_damage;
  HitRecord relayed_contact;
  // The killer's words B and C follow the contact, at
  // `cannon_killer_words` of the descriptor (the library whose contacts
  // are longer keeps them 4 bytes later): see KillerWordsOf.
  uint8_t killer_words_508[8];
};
XRT_CHECK_OFFSET(TwinGunCannonWork, guns, 12);
XRT_CHECK_OFFSET(TwinGunCannonWork, speed, 44);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun1_direction, 52);
XRT_CHECK_OFFSET(TwinGunCannonWork, common_init_words_56, 56);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun1_hold, 64);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun2_direction, 68);
XRT_CHECK_OFFSET(TwinGunCannonWork, common_init_word_72, 72);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun2_hold, 76);
XRT_CHECK_OFFSET(TwinGunCannonWork, tread1_timer, 80);
XRT_CHECK_OFFSET(TwinGunCannonWork, tread2_timer, 96);
XRT_CHECK_OFFSET(TwinGunCannonWork, body_frame, 120);
XRT_CHECK_OFFSET(TwinGunCannonWork, opening_countdown, 124);
XRT_CHECK_OFFSET(TwinGunCannonWork, cannon_direction, 140);
XRT_CHECK_OFFSET(TwinGunCannonWork, first_form_state, 148);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun_wait, 152);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun_shot_countdown, 164);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun_bursts_per_volley, 184);
XRT_CHECK_OFFSET(TwinGunCannonWork, first_form_start, 196);
XRT_CHECK_OFFSET(TwinGunCannonWork, gun_pattern_start, 208);
XRT_CHECK_OFFSET(TwinGunCannonWork, cannon_wait, 212);
XRT_CHECK_OFFSET(TwinGunCannonWork, cannon_shots_left, 232);
XRT_CHECK_OFFSET(TwinGunCannonWork, cannon_bursts_per_volley, 248);
XRT_CHECK_OFFSET(TwinGunCannonWork, cannon_shot_count, 252);
XRT_CHECK_OFFSET(TwinGunCannonWork, launcher_interval, 260);
XRT_CHECK_OFFSET(TwinGunCannonWork, launch_count, 296);
XRT_CHECK_OFFSET(TwinGunCannonWork, spread_pause, 304);
XRT_CHECK_OFFSET(TwinGunCannonWork, spread_pairs_left, 324);
XRT_CHECK_OFFSET(TwinGunCannonWork, right_muzzle_offset, 340);
XRT_CHECK_OFFSET(TwinGunCannonWork, right_muzzle_step, 348);
XRT_CHECK_OFFSET(TwinGunCannonWork, spread_aim, 356);
XRT_CHECK_OFFSET(TwinGunCannonWork, drawn_pause_a, 360);
XRT_CHECK_OFFSET(TwinGunCannonWork, drawn_pause_interval_a, 368);
XRT_CHECK_OFFSET(TwinGunCannonWork, drawn_pause_b, 372);
XRT_CHECK_OFFSET(TwinGunCannonWork, drawn_pause_interval_b, 380);
XRT_CHECK_OFFSET(TwinGunCannonWork, form, 384);
XRT_CHECK_OFFSET(TwinGunCannonWork, tint, 400);
XRT_CHECK_OFFSET(TwinGunCannonWork, layer, 412);
XRT_CHECK_OFFSET(TwinGunCannonWork, hit_entry, 420);
XRT_CHECK_OFFSET(TwinGunCannonWork, death_state, 428);
XRT_CHECK_OFFSET(TwinGunCannonWork, debris_index, 452);
XRT_CHECK_OFFSET(TwinGunCannonWork, removal_state, 456);
XRT_CHECK_OFFSET(TwinGunCannonWork, killer_word, 464);
XRT_CHECK_OFFSET(TwinGunCannonWork, relayed_damage, 472);
XRT_CHECK_OFFSET(TwinGunCannonWork, relayed_contact, 476);
XRT_CHECK_OFFSET(TwinGunCannonWork, killer_words_508, 508);
XRT_CHECK_SIZE(TwinGunCannonWork, 516);

inline gp<TwinGunCannonWork> CannonWorkOf(gp<ObjectRecord> object) {
  return gp<TwinGunCannonWork>(object->work_address);
}

// The killer's words B and C as the hit routine keeps them in the work
// area.
struct CannonKillerWords {
  be<uint32_t> b, c;
};
inline CannonKillerWords& KillerWordsOf(gp<TwinGunCannonWork> w) {
  return *gp<CannonKillerWords>(w.address() + Build().cannon_killer_words);
}
// The work area's size in the library in force: it ends with those words.
inline uint32_t CannonWorkSize() { return Build().cannon_killer_words + sizeof(CannonKillerWords); }
// Bytes of a contact the pods copy into the work area: up to those words.
inline uint32_t RelayedContactSize() {
  return Build().cannon_killer_words - offsetof(TwinGunCannonWork, relayed_contact);
}

}  // namespace orvane::module
