#pragma once
// The player-record routines that the game flow and the play step call
// directly.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module::player_records {

// Loads the record's extend thresholds and mode from the setting the launch
// options pick for `owner`'s course.
void LoadExtendSetting(GuestContext& c, PlayerBlock record, GameBlock owner);
// Sets the record up for a new game.
void InitPlayerRecord(GuestContext& c, PlayerBlock record);
// Clears both records of the game block and links them to it.
void ClearPlayerRecords(GuestContext& c);
// A lost life takes a sixteenth off the level's frames, counted in whole
// sixteens.
inline void ShortenLevelFrames(GameBlock block) {
  be<uint32_t>& frames = block->level_frames;
  const uint32_t x = frames.get();
  frames = (x & ~0xFu) - (x >> 4);
}

}  // namespace orvane::module::player_records
