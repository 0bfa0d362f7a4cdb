#pragma once
// Composite unit 1C's sub-tasks in the common build. Each stands in for the
// base unit's sub-task of the same place in the driver's order (the twin
// stream, the aimed curtain, the spiral pair and the crossfire) and runs at
// that sub-task's starter and worker symbols in the libraries that carry it,
// which the unit's driver starts. The barrage keeps the crossfire's starter.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CompositeUnit1CTripleGunStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1CTripleGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CompositeUnit1CEscalatingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                             uint32_t handle, gp<be<int32_t>> parameters);
uint32_t CompositeUnit1CEscalatingFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                          gp<be<int32_t>> parameters);
uint32_t CompositeUnit1CSpiralStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                            uint32_t handle, gp<be<int32_t>> parameters);
uint32_t CompositeUnit1CSpiralStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> parameters);
uint32_t CompositeUnit1CBarrageTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> parameters);

}  // namespace orvane::module
