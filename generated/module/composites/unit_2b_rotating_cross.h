#pragma once
// Composite unit 2B's rotating cross with its starter and its twin fan as
// the common build has them (their bodies, for the routine version rows of
// the symbols they share with the base build's cross and split fan volleys).
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"

namespace orvane::module::unit_2b_rotating_cross {

uint32_t RotatingCrossStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters);
uint32_t RotatingCrossTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> parameters);
uint32_t TwinFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                     gp<be<int32_t>> parameters);

}  // namespace orvane::module::unit_2b_rotating_cross
