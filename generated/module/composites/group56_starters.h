#pragma once
// The common build's starters of the group-5 composite's cycling fan and
// double-fan lattice: they take the places of the base module's
// accelerating burst and aimed triple volley and run at their symbols
// (boss_timed_volleys.cpp), which the enemy's three-phase cycle starts.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CyclingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p);
uint32_t DoubleFanLatticeStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p);

}  // namespace orvane::module
