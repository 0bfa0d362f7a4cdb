#pragma once
// The common build's crossing pair and two scissor pairs of the group-5
// unit: their starters and workers take the places of the G5B crossing gun
// streams' (g5b_gun_patterns.cpp), twin-gun spread's and narrow twin-gun
// spread's (g5b_spread_bursts.cpp) and run at their symbols, which the
// unit's driver starts and the starters install.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CrossPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t CrossPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t ScissorPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            uint32_t parameters);
uint32_t ScissorPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           uint32_t parameters);
uint32_t ScissorPairStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters);
uint32_t ScissorPairWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
