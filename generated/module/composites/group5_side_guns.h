#pragma once
// The common build's two scissor pairs of the group-5 unit: their starters
// and workers take the places of the G5B twin-gun spread's and narrow
// twin-gun spread's and run at their symbols, which the unit's driver
// starts and the starters install (g5b_spread_bursts.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t ScissorPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            uint32_t parameters);
uint32_t ScissorPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           uint32_t parameters);
uint32_t ScissorPairStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters);
uint32_t ScissorPairWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
