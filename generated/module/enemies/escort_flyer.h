#pragma once
// The escort flyer's death ring, which the common build's libraries replace
// with their own ring at its symbol (batch_enemy_shots.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void EscortFlyerDeathRing(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y);

}  // namespace orvane::module
