#pragma once
// The common build's facing-burst motions of the two turret types, one a
// play mode: they stand in for the heavy and the light turret's attack
// routines in the same slot and run at their symbols.

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void FacingBurstMotionMode0(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionMode1(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionMode2(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode0(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode1(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode2(GuestContext& c, gp<ObjectRecord> o);

}  // namespace orvane::module
