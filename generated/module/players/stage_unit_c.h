#pragma once
// `StageUnitC`, the objects the type-3 options send off from their anchors:
// what the stage-object hubs reach of it.

#include "generated/module/module_image.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

// The unit's groups in this build; the stage-object reset clears their
// table, the unit having no reset of its own.
const ShotUnitShape& StageUnitCShapeOfBuild();
// One frame of every live object of the unit.
void StepStageUnitC(GuestContext& c);

}  // namespace orvane::module
