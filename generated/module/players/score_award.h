#pragma once
// The slot units' score award: what their shots' hit handlers call in the
// first character's normal module.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// Credits 10 x (level + 1) points to `owner` for the contact `report`
// names, and marks the award at the x, y pair at `position` with an effect
// (see the body for which).
void AwardScoreWithEffect(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t level, uint32_t position,
                          uint32_t show_effect);

}  // namespace orvane::module
