#pragma once
// The fourth character's sixteen-piece formation frame and the growth of its
// ring. They run at the segment ring's update and growth symbols, where the
// formation's init stores its update and the update asks for the growth.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void FormationUpdate(GuestContext& c, gp<ObjectRecord> object);
// The ring grows as the segment ring does, on this work area's words.
void FormationStateStep(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
