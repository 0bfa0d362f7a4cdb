#pragma once
// The eleven-digit score: one decimal digit value per byte, the units
// first, and the 44-byte high-score entries of the libraries that keep it.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

struct DecimalHighScoreEntry {
  uint8_t score[kScoreDigits];
  uint8_t unused_11;            // never written
  be<int32_t> player;           // the player index, sign-extended
  uint8_t ship[4];              // the ship byte, then three zero bytes
  be<uint32_t> segment_number;  // the game block's words at the time
  be<uint32_t> segment_pair_b;
  be<uint32_t> segment_word;
  uint8_t setup_byte[4];        // the ranking byte, then three zero bytes
  be<uint32_t> continues;
  // While the name is not entered, each byte holds the player's marker.
  uint8_t name[4];
};
XRT_CHECK_OFFSET(DecimalHighScoreEntry, player, 12);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, ship, 16);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, segment_number, 20);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, segment_pair_b, 24);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, segment_word, 28);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, setup_byte, 32);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, continues, 36);
XRT_CHECK_OFFSET(DecimalHighScoreEntry, name, 40);
XRT_CHECK_SIZE(DecimalHighScoreEntry, 44);

inline constexpr uint32_t kDecimalHighScoreTableBytes = 220;
inline constexpr uint32_t kDecimalHighScorePlaces = 5;

int32_t CompareScoreDigits(GuestContext& c, uint32_t a, uint32_t b);
void InsertDecimalHighScore(GuestContext& c, uint32_t record, uint32_t unused);
void FillDecimalHighScoreEntry(GuestContext& c, uint32_t entry, uint32_t record);

}  // namespace orvane::module
