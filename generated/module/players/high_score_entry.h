#pragma once
// One entry of the high-score tables: six tables (course plus three times
// the ship) of five places, best first, in the game block.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct HighScoreEntry {
  be<uint32_t> score;
  be<int32_t> player;
  be<uint32_t> ship;
  be<int32_t> segment_number;   // the game block's words at the time
  be<int32_t> segment_pair_b;
  be<uint32_t> segment_word;
  be<uint32_t> setup_byte;      // the player's ranking byte
  be<uint32_t> continues;
  // While the name is not entered, each byte holds the player's marker.
  uint8_t name[4];
};
XRT_CHECK_OFFSET(HighScoreEntry, player, 4);
XRT_CHECK_OFFSET(HighScoreEntry, ship, 8);
XRT_CHECK_OFFSET(HighScoreEntry, segment_number, 12);
XRT_CHECK_OFFSET(HighScoreEntry, segment_pair_b, 16);
XRT_CHECK_OFFSET(HighScoreEntry, segment_word, 20);
XRT_CHECK_OFFSET(HighScoreEntry, setup_byte, 24);
XRT_CHECK_OFFSET(HighScoreEntry, continues, 28);
XRT_CHECK_OFFSET(HighScoreEntry, name, 32);
XRT_CHECK_SIZE(HighScoreEntry, 36);

// The name bytes of an entry that player k has not named yet.
inline uint8_t UnnamedMarker(int32_t player) { return player == 0 ? 255 : 254; }

}  // namespace orvane::module
