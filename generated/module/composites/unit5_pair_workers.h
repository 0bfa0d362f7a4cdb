#pragma once
// The common build's mirrored point stream of the unit-5 composite: it takes
// the place of the base module's mirror spiral and runs at that worker's
// symbol, which the shared starter installs (large_unit_patterns.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t MirrorPointStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> params);

}  // namespace orvane::module
