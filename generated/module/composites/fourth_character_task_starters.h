#pragma once
// The fourth character's starter of the large unit's swinging pair: it runs
// at the cross sweep's starter symbol, which the shared sway sequence starts
// (large_unit_patterns.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t Group5AttackStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p);

}  // namespace orvane::module
