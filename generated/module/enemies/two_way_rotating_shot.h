#pragma once
// The common build's two-way rotating shot: it takes the place of the drift
// gunner's sweep fire in the same slot and runs at that routine's symbol.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void TwoWayRotatingShot(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
