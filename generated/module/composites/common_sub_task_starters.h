#pragma once
// The common build's sub-task starter G, which stands in for the base
// unit's second wing-volley starter and runs at its symbol in the libraries
// that carry it.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t SubTaskStartG(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);

}  // namespace orvane::module
