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
// colour; on a hit (a bit of `hit_bits`) one more hit frame and the flash
// colour when the count is then odd; without one the low-strength blink,
// where the unit `may_blink`. The bits that were hit.
inline uint32_t TintFromFirstHitFrame(const GuestContext& c, gp<HitEntry> entry, be<uint32_t>& colour,
                                      be<int32_t>& hit_count, int32_t strength, int32_t max_strength, uint32_t hit_bits,
                                      bool may_blink) {
  colour = kPartColour;
  const uint32_t bits = TakeHitContactFlags(entry);
  if ((bits & hit_bits) != 0) {
    const int32_t count = AddWrap(hit_count.get(), 1);
    hit_count = count;
    if ((count & 1) != 0) colour = kHitFlashColour;
  } else if (may_blink && UnitLowStrengthBlink(c, strength, max_strength)) {
    colour = kLowHealthColour;
  }
  return bits;
}
inline void TintFromFirstHitFrame(const GuestContext& c, gp<HitEntry> entry, be<uint32_t>& colour,
                                  be<int32_t>& hit_count, int32_t strength, int32_t max_strength) {
  TintFromFirstHitFrame(c, entry, colour, hit_count, strength, max_strength, kCellHitFlags, true);
}

}  // namespace orvane::module
