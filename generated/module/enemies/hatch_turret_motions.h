#pragma once
// The walking machine's weapons for play modes 0 and 2 in the common build,
// which stand in for the base weapons of those modes: they fire fans from
// the side muzzles and the hatch, and take the set player-state byte's
// values for mode 2 (the common build has no such byte).

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void HatchTurretModeZeroMotion(GuestContext& c, gp<ObjectRecord> object);
void HatchTurretModeTwoMotion(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
