#pragma once
// Composite unit 2A's common-build sub-tasks that stand in for the base
// unit's own of the same role: the crossing side streams for the stream
// spawner, the four-gun burst for the aimed segment fans, the curve volley
// for the curve mines, the quickening column for the side fan and the
// scissor pair for the split pair. The libraries that carry them run them at the base
// routines' symbols, so the unit's shared attack routines reach them.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CompositeUnit2ACrossStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> parameters);
uint32_t CompositeUnit2ACrossStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AFourGunBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                            gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AFourGunBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> parameters);
uint32_t CompositeUnit2ACurveVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> parameters);
uint32_t CompositeUnit2ACurveVolleyTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AQuickeningColumnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AQuickeningColumnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                             gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AScissorPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> parameters);
uint32_t CompositeUnit2AScissorPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> parameters);
// The aimed stream, the common build's aimed fan, and the fourth
// character's; the four-point volley, the common build's fixed segment fans
// (unit2_common_barrages.cpp).
uint32_t AimedStreamTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params);
uint32_t FourthCharacterAimedStreamTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                                        uint32_t params);
uint32_t FourPointVolleyTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params);

}  // namespace orvane::module
