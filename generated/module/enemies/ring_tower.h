#pragma once
// The ring tower's work area, shared by its frame routines (ring_tower.cpp)
// and its hit and destruction (ring_tower_hit.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// How far the tower has unfolded: its two segments slide out one after the
// other.
enum RingTowerUnfold : int32_t {
  kRingTowerFolded = 0,
  kRingTowerFirstSegment = 1,
  kRingTowerSecondSegment = 2,
  kRingTowerUnfolded = 3,
};

struct RingTowerWork {
  be<int32_t> pos_x, pos_y;  // the box follows them
  uint8_t unused_8[8];
  be<int32_t> word_16;    // the common build's init clears it after the script's first step
  be<int32_t> speed;      // the script's drift speed, 0 while it stands
  be<int32_t> direction;  // the script's direction (its low 9 bits)
  // The common build's init loads them: 2, 2, a draw of 0 to 15, 4, 4 and a
  // draw of 0 to 15; the base build leaves them 0.
  be<int32_t> cycle_words[6];
  be<uint32_t> colour;  // the tint of all seven sprites
  be<int32_t> hit_count;
  uint8_t unused_60[4];
  be<uint32_t> layer;
  be<int32_t> strength;
  be<int32_t> max_strength;
  be<uint32_t> owner;        // the object record
  be<uint32_t> damage_lock;  // no damage until the tower has come down far enough
  uint8_t unused_84[12];
  // The common build's init keeps the record's word +4 and its first two
  // draws here: an angle of 0 to 511, and that angle plus 31 to 62.
  be<uint32_t> spawn_word;
  be<int32_t> drawn_angle, drawn_angle_end;
  be<uint32_t> hit_target;
  be<int32_t> unfold;        // RingTowerUnfold
  be<int32_t> extension[2];  // the two segments, 16.16
  be<int32_t> spin_second;   // the frame counter of the second sprite drawn
  be<int32_t> spin_first;    // the frame counter of the first sprite drawn
  uint8_t unused_132[20];
  be<int32_t> phase;  // the attack's: start, unfolding, firing
  uint8_t unused_156[28];
  be<uint32_t> aim;  // the common build's attacks keep the aim of their start here
  uint8_t unused_188[8];
  be<int32_t> ring_countdown;
  be<int32_t> ring_interval;
  be<int32_t> firing;  // the attacks fire only while it is non-zero
  be<int32_t> firing_reload;  // the common build's init sets it with +204; nothing reloads from it
  be<int32_t> second_countdown;
  be<int32_t> second_interval;
  be<int32_t> ring_angle;
  be<int32_t> ring_step;
  be<int32_t> second_angle;
  be<int32_t> second_step;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> mode;  // the game mode at the init
};
XRT_CHECK_OFFSET(RingTowerWork, word_16, 16);
XRT_CHECK_OFFSET(RingTowerWork, speed, 20);
XRT_CHECK_OFFSET(RingTowerWork, cycle_words, 28);
XRT_CHECK_OFFSET(RingTowerWork, colour, 52);
XRT_CHECK_OFFSET(RingTowerWork, layer, 64);
XRT_CHECK_OFFSET(RingTowerWork, owner, 76);
XRT_CHECK_OFFSET(RingTowerWork, damage_lock, 80);
XRT_CHECK_OFFSET(RingTowerWork, spawn_word, 96);
XRT_CHECK_OFFSET(RingTowerWork, drawn_angle_end, 104);
XRT_CHECK_OFFSET(RingTowerWork, hit_target, 108);
XRT_CHECK_OFFSET(RingTowerWork, extension, 116);
XRT_CHECK_OFFSET(RingTowerWork, spin_first, 128);
XRT_CHECK_OFFSET(RingTowerWork, phase, 152);
XRT_CHECK_OFFSET(RingTowerWork, aim, 184);
XRT_CHECK_OFFSET(RingTowerWork, ring_countdown, 196);
XRT_CHECK_OFFSET(RingTowerWork, firing, 204);
XRT_CHECK_OFFSET(RingTowerWork, firing_reload, 208);
XRT_CHECK_OFFSET(RingTowerWork, second_countdown, 212);
XRT_CHECK_OFFSET(RingTowerWork, ring_angle, 220);
XRT_CHECK_OFFSET(RingTowerWork, second_step, 232);
XRT_CHECK_OFFSET(RingTowerWork, killer_word, 236);
XRT_CHECK_OFFSET(RingTowerWork, mode, 244);
XRT_CHECK_SIZE(RingTowerWork, 248);

inline gp<RingTowerWork> RingTowerOf(gp<ObjectRecord> object) { return gp<RingTowerWork>(object->work_address); }

// The common build's init and attacks (ring_tower_common.cpp): the tower
// as the base build sets it up and fires it with the player-state byte set,
// its rings taken straight from the bullet pool.
void CommonRingTowerInit(GuestContext& c, gp<ObjectRecord> object);
void CommonRingTowerAttackMode0(GuestContext& c, gp<ObjectRecord> object);
void CommonRingTowerAttackMode1(GuestContext& c, gp<ObjectRecord> object);
void CommonRingTowerAttackMode2(GuestContext& c, gp<ObjectRecord> object);
// The init of both builds: `common` never reads the player-state byte and
// takes the hit box's side from the library's descriptor.
void SetUpRingTower(GuestContext& c, gp<ObjectRecord> object, bool common);

}  // namespace orvane::module
