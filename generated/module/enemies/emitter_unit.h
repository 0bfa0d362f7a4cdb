#pragma once
// The first character's normal module's frame of the segmented neck unit's
// mode-2 head gun: it takes the place of that gun and runs at its symbol.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void RunEmitterUnitStep(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
