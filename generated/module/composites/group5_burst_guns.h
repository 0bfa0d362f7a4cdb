#pragma once
// The group-5 composite enemy's aimed bursts and relocating part gun in the
// common build: the paired, tracking and re-aiming bursts and the part gun
// stand in for the base enemy's paired, homing and delayed aimed bursts and
// its relocating side-unit volleys, and run at their workers' symbols in the
// libraries that carry them.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t PairedBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t TrackingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t ReaimingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);
uint32_t RelocatingPartGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
