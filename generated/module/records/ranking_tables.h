#pragma once
// The local ranking: six rows of five entries, best first by an unsigned
// 32-bit key, kept twice in module memory (the working table, reset to the
// defaults at every preparation, and the stored table, which outlasts a game)
// and packed into the saved ranking block that the main image exchanges with
// the module.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kRankingRows = 6, kRankingPlaces = 5;
inline constexpr uint32_t kRankingCells = kRankingRows * kRankingPlaces;

// One entry of a ranking table. Only the key is interpreted here; the name
// entry screen fills the rest.
struct RankingEntry {
  be<uint32_t> key;
  uint8_t player;
  uint8_t kind;
  uint8_t attributes;  // attribute B in the high 4 bits, attribute A in the low 4
  uint8_t attribute_c;
  uint8_t player_byte;
  uint8_t attribute_d;
  uint8_t name[4];
  uint8_t unused_14[2];  // not kept in the saved block
};
XRT_CHECK_OFFSET(RankingEntry, player, 4);
XRT_CHECK_OFFSET(RankingEntry, attribute_d, 9);
XRT_CHECK_OFFSET(RankingEntry, name, 10);
XRT_CHECK_SIZE(RankingEntry, 16);

// A ranking table of the word-key libraries: cell 5 x row + place.
struct RankingTableCells {
  RankingEntry cells[kRankingCells];
};
XRT_CHECK_SIZE(RankingTableCells, 480);

// One entry as the saved block packs it.
struct RankingRecord {
  be<uint32_t> zero;  // written 0 by packing, ignored by unpacking
  be<uint32_t> key;
  uint8_t name[4];
  uint8_t player;
  uint8_t kind;
  uint8_t attributes;
  uint8_t attribute_c;
  uint8_t player_byte;
  uint8_t attribute_d;
  uint8_t reserved_18[6];  // neither written nor read
};
XRT_CHECK_OFFSET(RankingRecord, name, 8);
XRT_CHECK_OFFSET(RankingRecord, player, 12);
XRT_CHECK_OFFSET(RankingRecord, attribute_d, 17);
XRT_CHECK_SIZE(RankingRecord, 24);

// The saved ranking block: the stored table packed, cell by cell. All zero
// means nothing is saved.
struct SavedRankingBlock {
  RankingRecord records[kRankingCells];
};
XRT_CHECK_SIZE(SavedRankingBlock, 720);

// One entry of a ranking table in the libraries that keep their scores as
// eleven decimal digits: the digits most significant first (byte 10 holds
// the units), then the fields of the word-key entry in their order.
inline constexpr uint32_t kRankingDigits = 11;
struct DigitRankingEntry {
  uint8_t digits[kRankingDigits];
  uint8_t player;
  uint8_t kind;
  uint8_t attributes;  // attribute B in the high 4 bits, attribute A in the low 4
  uint8_t attribute_c;
  uint8_t player_byte;
  uint8_t attribute_d;
  uint8_t name[4];
};
XRT_CHECK_OFFSET(DigitRankingEntry, player, 11);
XRT_CHECK_OFFSET(DigitRankingEntry, attributes, 13);
XRT_CHECK_OFFSET(DigitRankingEntry, attribute_d, 16);
XRT_CHECK_OFFSET(DigitRankingEntry, name, 17);
XRT_CHECK_SIZE(DigitRankingEntry, 21);

struct DigitRankingTableCells {
  DigitRankingEntry cells[kRankingCells];
};
XRT_CHECK_SIZE(DigitRankingTableCells, 630);

// The saved block's record of a digit entry: the score as the number whose
// digits, from the most significant, are the entry's digits from the units
// up (the entry's digits reversed), then the fields as in a word-key record.
struct DigitRankingRecord {
  be<uint64_t> number;
  uint8_t name[4];
  uint8_t player;
  uint8_t kind;
  uint8_t attributes;
  uint8_t attribute_c;
  uint8_t player_byte;
  uint8_t attribute_d;
  uint8_t reserved_18[6];  // neither written nor read
};
XRT_CHECK_OFFSET(DigitRankingRecord, name, 8);
XRT_CHECK_OFFSET(DigitRankingRecord, player, 12);
XRT_CHECK_OFFSET(DigitRankingRecord, attribute_d, 17);
XRT_CHECK_SIZE(DigitRankingRecord, sizeof(RankingRecord));

// Bytes of one ranking row: five 16-byte entries, or in the libraries that
// keep the scores as decimal digits five 21-byte ones.
uint32_t RankingRowSize();

}  // namespace orvane::module
