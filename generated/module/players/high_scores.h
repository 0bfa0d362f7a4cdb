#pragma once
// The high-score routines that the game flow's player routines call
// directly.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::high_scores {

// Enters the score of the player record at `record` into its table.
void RecordHighScore(GuestContext& c, uint32_t record);
// The address of entry `place` of table `table` of the game block.
uint32_t GetHighScoreEntry(GuestContext& c, uint32_t block, uint32_t table, uint32_t place);
// The score of the record's place in its table, or 0 when it holds none.
uint32_t GetRankedEntryScore(GuestContext& c, uint32_t record);

}  // namespace orvane::module::high_scores
