#pragma once
// The common build's shot step of the segmented neck unit's mode-0 head
// gun: it takes the place of that gun and runs at its symbol.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void UnitShotStep(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
