#pragma once
// The group-6 unit's sweeping line volley and turret spawners in the common
// build: their starters and workers stand in for the base unit's twin-muzzle
// fan (twin_muzzle_waves.cpp) and its turret and sweep tasks, and run at
// those tasks' symbols in the libraries that carry them.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t SweepingLineVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p);
uint32_t SweepingLineVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  uint32_t);
uint32_t TurretSpawnSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t parameters);
uint32_t TurretSpawnSweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t TurretSpawnArcStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters);
uint32_t TurretSpawnArcWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
