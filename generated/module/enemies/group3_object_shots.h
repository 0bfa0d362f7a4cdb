#pragma once
// The common build's versions of group-3 objects' routines, which stand in
// for the base routines of the same role at their symbols: the alternate
// motions of the shutter pod (the group-3 object G), one a play mode; the
// drift gunner's mode-1 fan (object D of group 3a); and the two-block
// core's bullet cancellation at its defeat (object E of group 3c).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void Group3aObjectDMotion(GuestContext& c, gp<ObjectRecord> object);
void Group3cObjectECancelBullets(GuestContext& c, uint32_t record);

void Group3dObjectGMotion0(GuestContext& c, gp<ObjectRecord> object);
void Group3dObjectGMotion1(GuestContext& c, gp<ObjectRecord> object);
void Group3dObjectGMotion2(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
