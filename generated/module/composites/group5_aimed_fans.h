#pragma once
// The group-5 composite enemy's aimed fan sub-tasks in the common build.
// Each stands in for a base sub-task of the same block at the same place
// and runs at that sub-task's symbols in the libraries that carry it: the
// twin-fan burst and the homing stream for G5A's mode-0 pair burst and
// stream (g5a_attack_steps.cpp), the side-step shots for G5B's alternating
// gun shots (g5b_gun_patterns.cpp), the side-switch volley for the
// alternate-muzzle burst (large_unit_patterns.cpp) and the wide-fan burst
// for the fixed-angle stream (boss_timed_volleys.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t TwinFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t HomingStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t SideStepShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t SideStepShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t SideSwitchVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t parameters);
uint32_t SideSwitchVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t WideFanBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters);
uint32_t WideFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
