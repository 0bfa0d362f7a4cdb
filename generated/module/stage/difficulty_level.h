#pragma once
// The difficulty level's start, which a segment restart and the game flow
// run themselves, and its frame step, which the play step runs.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::difficulty_level {

// Once a frame of play: the level from the players' terms, the frames of
// play and the course's cap.
void UpdateDifficultyLevel(GuestContext& c);
// Starts the level of the game block's segment and course from the level
// table; gives the level.
uint32_t InitDifficultyLevel(GuestContext& c, uint32_t block);

}  // namespace orvane::module::difficulty_level
