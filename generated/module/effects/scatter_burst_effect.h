#pragma once
// The fourth character's own break-up of a stage object of unit C, a short
// burst effect run on the object's slot.

#include <cstdint>

#include "generated/module/players/shot_units.h"

namespace orvane::module {

// One frame of the burst; 0 once its eighth frame has run.
uint32_t UpdateBurstEffect(GuestContext& c, gp<ShotSlot> slot);

}  // namespace orvane::module
