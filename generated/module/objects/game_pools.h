#pragma once
// The per-play pools of the module: cleared together when a play starts.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void ResetGamePools(GuestContext& c, uint32_t game_block);

}  // namespace orvane::module
