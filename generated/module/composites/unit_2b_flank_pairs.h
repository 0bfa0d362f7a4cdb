#pragma once
// Composite unit 2B's small gun-point attacks as the common build fires
// them (their bodies, for the routine version rows of the symbols they share
// with the base build's workers).
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"

namespace orvane::module::unit_2b_flank_pairs {

uint32_t ClosingPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> parameters);
uint32_t ScatterPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> parameters);
uint32_t DoubleAimTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> parameters);
uint32_t FlankShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> parameters);

}  // namespace orvane::module::unit_2b_flank_pairs
