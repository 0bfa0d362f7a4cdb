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
// Sets the record up for its next life at column `x`, in the form the
// library's respawn takes: the record and the column, or, in the third
// character's modules, whose restart places no ship, the record and its
// game block. Every respawn goes through here, so that no caller passes the
// other library's form.
inline void Respawn(GuestContext& c, PlayerBlock record, GameBlock block, int32_t x) {
  if (Build().player_counters == PlayerCounterVersion::kAmbrel) {
    c.Call(sym::RespawnPlayer, record.address(), block.address());
    return;
  }
  c.Call(sym::RespawnPlayer, record.address(), x);
}

// A lost life takes a sixteenth off the level's frames, counted in whole
// sixteens.
inline void ShortenLevelFrames(GameBlock block) {
  be<uint32_t>& frames = block->level_frames;
  const uint32_t x = frames.get();
  frames = (x & ~0xFu) - (x >> 4);
}

}  // namespace orvane::module::player_records
