#pragma once
// Composite unit 1B's shot workers in the common build. Each stands in for
// the base module's worker of the same role in the second sub-task group and
// runs at that worker's symbol in the libraries that carry it; the starters
// are the same in both builds.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CompositeUnit1BSweepFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1BAimedPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1BRotatingPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1BTrackingShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1BDropObjectTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1BCrossShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);

}  // namespace orvane::module
