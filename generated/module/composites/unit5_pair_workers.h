#pragma once
// The common build's mirrored point stream and swinging pair of the unit-5
// composite: they take the place of the base module's mirror spiral and
// cross sweep and run at those routines' symbols, which the shared sway
// sequences start (large_unit_patterns.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t MirrorPointStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> params);
uint32_t MirrorPointStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> params);
// The large unit's twin fixed aim in the common build: its twin-muzzle
// aimed pair.
uint32_t CommonTwinMuzzleAimedPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> params);
uint32_t CommonTwinMuzzleAimedPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params);
uint32_t SwingingPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);
uint32_t SwingingPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params);

}  // namespace orvane::module
