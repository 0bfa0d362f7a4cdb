#pragma once
// The tint of the enemy types that flash on the first frame of a hit and on
// every second one after it (the new hit count odd), where the model's
// UnitHitFlash flashes on an odd count before the hit.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ORs and clears the hit bits of the target's boxes, then the normal
// colour; on a hit of a bit of `mask` one more hit frame and the flash
// colour when the count is then odd. True on such a hit.
inline bool FlashFromFirstHitFrame(gp<HitEntry> entry, be<uint32_t>& colour, be<int32_t>& hit_count,
                                   uint32_t mask = kCellHitFlags) {
  colour = kPartColour;
  if ((TakeHitContactFlags(entry) & mask) == 0) return false;
  const int32_t count = AddWrap(hit_count.get(), 1);
  hit_count = count;
  if ((count & 1) != 0) colour = kHitFlashColour;
  return true;
}

// The flash as FlashFromFirstHitFrame gives it; without a hit the
// low-strength blink.
inline void TintFromFirstHitFrame(const GuestContext& c, gp<HitEntry> entry, be<uint32_t>& colour,
                                  be<int32_t>& hit_count, int32_t strength, int32_t max_strength) {
  if (!FlashFromFirstHitFrame(entry, colour, hit_count) && UnitLowStrengthBlink(c, strength, max_strength)) {
    colour = kLowHealthColour;
  }
}

}  // namespace orvane::module
