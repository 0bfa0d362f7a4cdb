#pragma once
// The third character's growing burst: it stands in for the composite
// unit's wing worker and runs at that worker's symbol in the third
// character's libraries.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t AmbrelGrowingBurstWorker(GuestContext& c, gp<ObjectRecord> enemy, uint32_t manager, uint32_t handle);

}  // namespace orvane::module
