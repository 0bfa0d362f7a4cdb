#pragma once
// The high-score routines that the game flow's player routines call
// directly.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::high_scores {

// Enters the score of the player record at `record` into its table.
void RecordHighScore(GuestContext& c, uint32_t record);

}  // namespace orvane::module::high_scores
