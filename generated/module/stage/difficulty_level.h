#pragma once
// The difficulty level's start, which a segment restart runs itself.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::difficulty_level {

// Starts the level of the game block's segment and course from the level
// table.
void InitDifficultyLevel(GuestContext& c, uint32_t block);

}  // namespace orvane::module::difficulty_level
