#pragma once
// The common build's alternate motions of the shutter pod (the group-3
// object G), one a play mode: they stand in for the base pod's volley
// routines in the same slot, at their symbols.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void Group3dObjectGMotion0(GuestContext& c, gp<ObjectRecord> object);
void Group3dObjectGMotion1(GuestContext& c, gp<ObjectRecord> object);
void Group3dObjectGMotion2(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
