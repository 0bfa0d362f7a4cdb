#pragma once
// The common build's wobble spray and double-fan lattice workers of the
// group-5 composite: they take the places of the base module's sweeping
// twin fan and aimed triple volley and run at their symbols
// (boss_twin_muzzles.cpp, boss_timed_volleys.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t WobbleSprayWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t DoubleFanLatticeWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
