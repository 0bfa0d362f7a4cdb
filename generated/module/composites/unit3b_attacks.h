#pragma once
// Composite unit 3B's attack tasks in the common build. Each is the common
// version of a base attack of the same block and steps and runs at that
// routine's symbol (the rows are with the base routines): the twin muzzles
// at family 3A's twin spread, the escalating stream at its staged spread,
// the side spawns at its launcher fan, and the split fan at family 3C's
// wing pair.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CompositeUnit3BTwinMuzzleStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                          uint32_t handle, gp<be<int32_t>> p);
uint32_t CompositeUnit3BTwinMuzzleWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                         uint32_t handle);
uint32_t CompositeUnit3BEscalatingStreamStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                                uint32_t handle, gp<be<int32_t>> p);
uint32_t CompositeUnit3BEscalatingStreamWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                               uint32_t handle);
uint32_t CompositeUnit3BSideSpawnStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                         uint32_t handle, gp<be<int32_t>> p);
uint32_t CompositeUnit3BSideSpawnWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                        uint32_t handle);
uint32_t CompositeUnit3BSplitFanStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p);
uint32_t CompositeUnit3BSplitFanWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle);

}  // namespace orvane::module
