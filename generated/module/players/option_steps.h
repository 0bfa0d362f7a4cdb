#pragma once
// Steps the three option units share: the distance bands that set an
// option's speed, a side's drift, and the units' inline random draw. The
// units turn angles with TurnAngle (math/random_angles.h) and patch their
// drawn sprites with FlagSprite (sprites/sprite_drawing.h).

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/side_drift.h"

namespace orvane::module {

// A record of a distance band table in module data; the table ends with a
// record whose threshold is negative.
struct OptionBand {
  be<int32_t> threshold;
  be<int32_t> value;          // the speed in its upper half
};
XRT_CHECK_SIZE(OptionBand, 8);

// Where a band walk stops: at the first band whose threshold lies above the
// distance, or already at one the distance only reaches.
enum class BandStop : uint8_t { kAboveDistance, kAtThreshold };

// Walks a band table for an option `distance` away: every band passed sets
// the speed, the band `stop` names is the last. A table that ends at once
// leaves the speed as it was.
inline void TakeBandSpeed(gp<OptionBand> table, int32_t distance, be<int16_t>& speed,
                          BandStop stop = BandStop::kAboveDistance) {
  for (gp<OptionBand> band = table; band->threshold.get() >= 0; band = band + 1) {
    speed = static_cast<int16_t>(static_cast<uint32_t>(band->value.get()) >> 16);
    const int32_t threshold = band->threshold.get();
    if (distance < threshold || (stop == BandStop::kAtThreshold && distance == threshold)) return;
  }
}

// A side's drift in this frame, for the side whose player record is `owner`.
inline int32_t OptionSideDrift(const GuestContext& c, uint32_t owner) {
  return SideDrift(GameBlock(c.Address(sym::PlayerBlock)), PlayerBlock(owner));
}

// One inline step of the module's seed; the value drawn is its upper half.
inline uint32_t OptionRandom(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

}  // namespace orvane::module
