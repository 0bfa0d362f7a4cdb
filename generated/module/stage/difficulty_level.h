#pragma once
// The difficulty level's routines that the game flow runs directly.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::difficulty_level {

// Once a frame of play: the level from the players' terms, the frames of
// play and the course's cap.
void UpdateDifficultyLevel(GuestContext& c);
// The level a play starts at, from the game block at `block`.
void InitDifficultyLevel(GuestContext& c, uint32_t block);

}  // namespace orvane::module::difficulty_level
