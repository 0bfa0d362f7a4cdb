#pragma once
// The common build's sub-task starters and shot worker that take the places
// of the base module's of the same sub-tasks at the same drivers and run at
// their symbols:
//   SubTaskStartA           - the G5B opening side sweep's starter (g5b_side_sweeps.cpp)
//   SubTaskStartB           - the G5B rotating sweep burst's starter, which starts the
//                             sweeping fan bursts (g5b_spread_bursts.cpp)
//   SubTaskStartD           - the twin-muzzle template volley's starter (boss_twin_muzzles.cpp)
//   SubTaskStartF           - the paired aimed wave's starter (twin_muzzle_waves.cpp)
//   SubTaskStartG           - the base unit's second wing-volley starter (wing_volleys.cpp)
//   StartTwinStreamShotTask - the twin-gun fan's starter (twin_gun_bursts.cpp)
//   TwinStreamShotTask      - the twin-gun fan's worker (twin_gun_bursts.cpp)

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t SubTaskStartA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
uint32_t SubTaskStartB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
uint32_t SubTaskStartD(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
uint32_t SubTaskStartF(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
uint32_t SubTaskStartG(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params);
uint32_t StartTwinStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> params);
uint32_t TwinStreamShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params);

}  // namespace orvane::module
