#pragma once
// The common build's starters of six attacks of the composite enemies of
// unit groups 2 and 3 (their bodies, for the routine version rows of the
// base build's starters whose places they take).
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"

namespace orvane::module::common_attack_starters {

uint32_t Group2AttackStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);
uint32_t Group2AttackStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);
uint32_t Group3AttackStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);
uint32_t Group3AttackStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);
uint32_t Group3AttackStarterC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);
uint32_t Group3AttackStarterD(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p);

}  // namespace orvane::module::common_attack_starters
