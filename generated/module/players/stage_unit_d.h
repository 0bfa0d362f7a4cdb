#pragma once
// `StageUnitD`, the ship-type-3 shots: what the stage-object hubs and the
// ship's fire reach of it.

#include "generated/module/module_image.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

// Empties both sides' groups and draws slot 0's frame selectors.
void ResetStageUnitD(GuestContext& c);
// One frame of every live shot of the unit.
void StepStageUnitD(GuestContext& c);
// Places the shots of the request's pattern for its owner's side; gives 1.
uint32_t SpawnStageObjectsD(GuestContext& c, gp<ShotRequest> request);

}  // namespace orvane::module
