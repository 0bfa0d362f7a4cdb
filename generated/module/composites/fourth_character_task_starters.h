#pragma once
// The fourth character's starter of the large unit's swinging pair: it runs
// at the cross sweep's starter symbol, which the shared sway sequence starts
// (large_unit_patterns.cpp). Its entry of the first composite unit into its
// first break runs at the common starter's symbol, which the unit's phase
// end starts (composite_b_phases.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t Group5AttackStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p);
uint32_t EnterUnitStageA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
