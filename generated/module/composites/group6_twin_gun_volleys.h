#pragma once
// The common build's group-6 sub-task routines that stand in for the base
// module's routines of the same role and run at their symbols.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The mounted part's homing burst (part_mounted_shots.cpp).
uint32_t TurningFanStreamStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                 uint32_t parameters);
uint32_t TurningFanStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t params);
// The four-part unit's quad volley (quad_unit_guns.cpp).
uint32_t CrossingQuadShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                uint32_t params);
// Its twin aimed burst and growing pair burst (quad_unit_guns.cpp).
uint32_t LockedTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t params);
uint32_t WideningTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t params);

}  // namespace orvane::module
