#pragma once
// The common build's starter of the group-5 composite's double-fan lattice:
// it takes the place of the base module's aimed triple volley and runs at
// its symbol (boss_timed_volleys.cpp), which the enemy's three-phase cycle
// starts.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t DoubleFanLatticeStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p);

}  // namespace orvane::module
