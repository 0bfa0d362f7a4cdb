#pragma once
// What the timed bursts of the object classes share: a table of burst
// entries turned into particles of the two particle pools, and a sprite
// group, a run of consecutive sprite ids drawn at one place with an offset
// each.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One entry of a burst table (game data): a pool-A particle with its
// speed, direction and countdown, and pairs of pool-B particles at the same
// place.
struct BurstEntry {
  be<uint32_t> kind_a;
  be<uint32_t> variant;    // its low half becomes the particle's mode word
  be<int32_t> offset_x;    // from the emission position, 16.16
  be<int32_t> offset_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> lifetime;    // the particle's countdown
  be<uint32_t> kind_b;
  be<int32_t> pair_count;  // pool-B pairs; 0 or less: none
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(BurstEntry, speed, 16);
XRT_CHECK_OFFSET(BurstEntry, lifetime, 24);
XRT_CHECK_OFFSET(BurstEntry, pair_count, 32);
XRT_CHECK_SIZE(BurstEntry, 40);

// A run of `count` sprites from `first_sprite`, each at its own offset
// pair (signed bytes dx, dy, whole pixels, at `offsets`). A group with a
// first sprite or a count of 0 is empty.
struct SpriteGroup {
  be<uint16_t> first_sprite;
  be<uint16_t> count;
  be<uint32_t> offsets;
};
XRT_CHECK_SIZE(SpriteGroup, 8);

// The words of a pool-B particle that the bursts set.
struct BurstSpark {
  uint8_t pool_owned_0[26];
  be<uint16_t> word_26;
  uint8_t pool_owned_28[28];
};
XRT_CHECK_SIZE(BurstSpark, 56);

// A position pair {x, y}, 16.16.
struct BurstPosition {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(BurstPosition, 8);

// A position made from host values (its fields are byte arrays: braces
// would spread the values over x's bytes).
inline BurstPosition MakeBurstPosition(int32_t x, int32_t y) {
  BurstPosition at;
  at.x = x;
  at.y = y;
  return at;
}

void EmitBurstTable(GuestContext& c, gp<BurstEntry> table, uint32_t count, gp<BurstPosition> at,
                    uint32_t parameter, int32_t layer);
void DrawSpriteGroup(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t priority);
// Draws `count` sprites from id `first` on, each at (x, y) moved by its pair
// of signed bytes (whole pixels) at `offsets`: the loop of a sprite group.
void DrawSpriteRun(GuestContext& c, uint32_t first, uint32_t count, uint32_t offsets, int32_t x, int32_t y,
                   uint32_t priority);

}  // namespace orvane::module
