#pragma once
// The swoop craft's hit in the common build's libraries, which run their own
// destruction at the craft's hit symbol.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// (hit record, an unused word, the craft's object): 1 while its hit points
// last, 0 for the hit that uses them up.
uint32_t ShotDamageBurst(GuestContext& c, uint32_t shot_address, uint32_t, uint32_t object_address);

}  // namespace orvane::module
