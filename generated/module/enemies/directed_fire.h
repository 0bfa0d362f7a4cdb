#pragma once
// The single shot the turret classes and the large swaying enemy fire
// through (directed_fire.cpp).

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A bullet of `kind` at (x, y) with the speed word and angle, owned by
// `shooter`: none while the no-fire word is set, nor below 160 pixels while
// the player-state byte is clear.
void FireSimpleShot(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                    uint32_t angle);

}  // namespace orvane::module
