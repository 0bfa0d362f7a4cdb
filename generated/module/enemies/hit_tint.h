#pragma once
// The body tint of the units that flash on the first frame of a hit: the
// boxes' hit bits are taken and cleared, a frame with any of them counts
// one more hit frame and shows the flash colour when that count is odd;
// a frame without them shows the low-strength blink, or the normal colour.
// (UnitHitFlash of the model steps flashes on an odd count before the hit.)
//
// W names the words: `hit_target`, `colour`, `hit_count`, `strength` and
// `max_strength`.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

template <typename W>
void TintOnFirstHitFrame(const GuestContext& c, W& w) {
  w.colour = kPartColour;
  if ((TakeHitContactFlags(gp<HitEntry>(w.hit_target)) & kCellHitFlags) != 0) {
    const int32_t count = AddWrap(w.hit_count.get(), 1);
    w.hit_count = count;
    if ((count & 1) != 0) w.colour = kHitFlashColour;
  } else if (UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }
}

}  // namespace orvane::module
