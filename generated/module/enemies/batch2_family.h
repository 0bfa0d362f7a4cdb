#pragma once
// The second batch's family enemies (E to L): one work area for all eight,
// filled by their inits and the family's set-up, stepped by each member's
// own frame routine.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Batch2FamilyWorkArea {
  be<uint32_t> object;  // the owning object record
  be<uint32_t> player_block;
  be<int32_t> x, y;  // 16.16
  be<int32_t> speed;
  be<int32_t> heading;  // 512 or more: to be replaced by aiming
  be<int32_t> frame_countdown, frame_reload, frame;
  be<int32_t> shot_countdown;
  be<int32_t> member_word_40;
  be<int32_t> turn_countdown, turn_reload;
  be<int32_t> aiming;
  be<int32_t> turn_step;
  be<int32_t> return_heading;
  be<int32_t> aim;
  be<int32_t> speed_countdown, speed_reload;
  be<int32_t> phase;
  be<int32_t> burst_shots;  // member E: shots left in a burst
  be<int32_t> aim_turns;    // aim turns left
  be<int32_t> member_word_88;
  be<int32_t> no_shot;
  be<int32_t> off_screen_frames;
  be<int32_t> stage;  // the player block's stage, copied by the init
  be<int32_t> scroll_layer;
  be<int32_t> word_108;
  be<int32_t> flash_colour, flash_toggle, on_screen;
  uint8_t unit_owned_124[8];
  be<int32_t> play_mode;  // the player block's mode word, copied by the set-up
  be<uint32_t> entry;     // the sprite-list entry
  uint8_t unit_owned_140[4];
};
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, x, 8);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, heading, 20);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, frame, 32);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, shot_countdown, 36);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, turn_countdown, 44);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, aiming, 52);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, return_heading, 60);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, aim, 64);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, speed_countdown, 68);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, phase, 76);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, burst_shots, 80);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, no_shot, 92);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, stage, 100);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, word_108, 108);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, on_screen, 120);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, play_mode, 132);
XRT_CHECK_OFFSET(Batch2FamilyWorkArea, entry, 136);
XRT_CHECK_SIZE(Batch2FamilyWorkArea, 144);

// The common build's inits of members E to L, which stand in for the small
// gunners' inits of types A to H and run at their symbols, through which the
// gunners' creation routines call them (small_gunner.cpp): the work area's
// address, or 0 when the heap had no room.
uint32_t Batch2EnemyEInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyFInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyGInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyHInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyIInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyJInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyKInit(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch2EnemyLInit(GuestContext& c, gp<ObjectRecord> object);

// The common build's frame routines of members E, H, J and K, which take
// the place of the small gunners' updates of types A, D, F and G and run at
// their symbols, where those members' inits store them
// (small_gunner_variants.cpp).
void Batch2EnemyEUpdate(GuestContext& c, gp<ObjectRecord> object);
void Batch2EnemyHUpdate(GuestContext& c, gp<ObjectRecord> object);
void Batch2EnemyJUpdate(GuestContext& c, gp<ObjectRecord> object);
void Batch2EnemyKUpdate(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
