#pragma once
// The common build's fan sub-tasks of the group-5 composites that take the
// place of the base module's routines of the same role and run at their
// symbols: the side stream fan at the large unit's side volleys, which the
// crossing phase starts (large_unit_patterns.cpp); the cycling fan at the
// boss's accelerating burst, which the three-phase cycle starts
// (boss_timed_volleys.cpp); the sweeping fan bursts at the second
// composite's rotating sweep burst (g5b_spread_bursts.cpp) and the
// quickening fan at its quick aimed shot, which its step sequencer starts
// (g5b_aimed_shots.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t CyclingFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> params);
uint32_t QuickeningFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> params);
uint32_t QuickeningFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);
uint32_t SweepingFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> params);
uint32_t SideStreamFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> params);
uint32_t SideStreamFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> params);

}  // namespace orvane::module
