#pragma once
// The common build's bodies of the group-5 boss's gun-pair and single-point
// fan sub-tasks, which share their symbols
// with the base library's patterns of the same places: the base library
// registers its own, the seven common libraries these.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The narrowing pair volley, one body under both of its symbols.
uint32_t CommonNarrowingPairVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params);
uint32_t CommonAimedSevenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>> params);
uint32_t CommonSideThirteenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> params);
// The paired-gun fans, at the base library's twin-muzzle aimed pair.
uint32_t CommonPairedGunFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> params);

}  // namespace orvane::module
