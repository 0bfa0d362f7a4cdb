#pragma once
// The tint of a unit's frame that the rising hoverer and the trail hopper
// share: the hit flash, or else the low-strength blink.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The unit's work area names `hit_target`, `colour`, `hit_count`,
// `strength` and `max_strength`.
template <typename W>
void TintUnitForFrame(const GuestContext& c, W& w) {
  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  const uint32_t bits =
      UnitHitFlash(gp<HitEntry>(w.hit_target), w.colour, w.hit_count, kCellHitFlags, FlashCount::kAfter);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }
}

}  // namespace orvane::module
