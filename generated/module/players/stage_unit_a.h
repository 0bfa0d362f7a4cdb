#pragma once
// The objects the type-3 options launch: what the stage-object hubs reach of
// their unit.

#include "generated/module/module_image.h"

namespace orvane::module {

// Empties the unit's groups and fills its two ramp tables.
void ResetStageUnitA(GuestContext& c);
// One frame of every live object of the unit.
void StepStageUnitA(GuestContext& c);

}  // namespace orvane::module
