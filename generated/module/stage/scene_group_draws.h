#pragma once
// The scene groups' per-side draws, which the side display runs once per
// frame for its side.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// A side's short chains (scene group 1), bending chains (scene group 3)
// and straight chain (scene group 4).
void SceneGroup1Draw(GuestContext& c, uint32_t side);
void SceneGroup3Draw(GuestContext& c, uint32_t side);
void SceneGroup4Draw(GuestContext& c, uint32_t side);

}  // namespace orvane::module
