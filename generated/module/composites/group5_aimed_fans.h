#pragma once
// The group-5 composite enemy's wide-fan burst in the common build: it
// stands in for the base enemy's fixed-angle stream and runs at that
// stream's symbols in the libraries that carry it.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

uint32_t WideFanBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters);
uint32_t WideFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t);

}  // namespace orvane::module
