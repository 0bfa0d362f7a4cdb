#pragma once
// The first batch's enemy E: a unit with hit points that breaks up, when they
// run out, in the way the play mode picks.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Batch1EnemyEWorkArea {
  uint8_t unit_owned_0[4];
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[48];
  be<int32_t> speed;
  uint8_t unit_owned_64[4];
  be<int32_t> heading;
  uint8_t unit_owned_72[60];
  be<uint32_t> variant;  // picks the sprite rows
  uint8_t unit_owned_136[12];
  be<uint32_t> frame;  // 0 to 7 within the variant's sprites
  be<int32_t> hit_points;
  be<uint32_t> owner;          // the owning object record
  be<uint32_t> handed_word;    // handed to the object that replaces it
  uint8_t unit_owned_164[4];
  be<uint32_t> overlay_word;
  uint8_t unit_owned_172[36];
  be<uint32_t> entry;  // the sprite-list entry
};
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, x, 4);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, speed, 60);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, heading, 68);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, variant, 132);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, frame, 148);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, hit_points, 152);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, owner, 156);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, handed_word, 160);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, overlay_word, 168);
XRT_CHECK_OFFSET(Batch1EnemyEWorkArea, entry, 208);
XRT_CHECK_SIZE(Batch1EnemyEWorkArea, 212);

// The common build's draw and hit of the enemy; they stand in for the class
// E part's draw and hit and run at those symbols, which the shared init
// stores.
void Batch1EnemyEDraw(GuestContext& c, gp<ObjectRecord> object);
uint32_t Batch1EnemyEHit(GuestContext& c, uint32_t hitter, uint32_t collision, uint32_t object);

}  // namespace orvane::module
