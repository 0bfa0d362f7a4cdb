#pragma once
// Composite unit 1C's spiral-and-stream sub-task in the common build. It
// stands in for the base unit's spiral pair and runs at the spiral pair's
// starter and worker symbols in the libraries that carry it, which the
// unit's driver starts.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CompositeUnit1CSpiralStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                            uint32_t handle, gp<be<int32_t>> parameters);
uint32_t CompositeUnit1CSpiralStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> parameters);

}  // namespace orvane::module
