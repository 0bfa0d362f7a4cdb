#pragma once
// The ranking board's block: its state, the row's selection and thirty
// cells (six rows of five places), one per entry of the ranking tables,
// and the words its drawing animates.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "generated/module/records/ranking_tables.h"

namespace orvane::module {

enum RankingBoardState : uint32_t {
  kBoardFadingIn = 0,
  kBoardShown = 1,
  kBoardFadingOut = 2,
  kBoardFinished = 3,
};

enum RankingCellPhase : int16_t {
  kCellStill = 0,
  kCellSlidingIn = 1,
  kCellLeaving = 2,
};

// One place of the board, with its entry's fields.
struct RankingCell {
  be<int16_t> attribute_d;
  be<int16_t> attribute_a;
  be<int16_t> attribute_c;
  be<int16_t> player;
  be<int16_t> kind;
  be<int16_t> player_byte;
  be<uint32_t> key;
  be<int16_t> row;
  be<int16_t> cover;         // 255: hidden
  be<int16_t> phase;         // RankingCellPhase
  be<int16_t> table_switch;  // odd: the working table, even: the stored one
  be<int16_t> delay;
  be<int16_t> radius;
  be<int16_t> angle;
  be<int16_t> steps;
  uint8_t unused_32[8];
  be<int32_t> slide_x;       // 16.16
  be<int32_t> slide_y;
  be<int32_t> offset;        // never written by the board
  uint8_t unused_52[4];
  be<int32_t> drift;         // 16.16
  be<int16_t> drift_speed;
  be<int16_t> category;
  be<uint32_t> sparkle;      // 0..511
};
XRT_CHECK_OFFSET(RankingCell, key, 12);
XRT_CHECK_OFFSET(RankingCell, cover, 18);
XRT_CHECK_OFFSET(RankingCell, steps, 30);
XRT_CHECK_OFFSET(RankingCell, slide_x, 40);
XRT_CHECK_OFFSET(RankingCell, offset, 48);
XRT_CHECK_OFFSET(RankingCell, drift, 56);
XRT_CHECK_OFFSET(RankingCell, category, 62);
XRT_CHECK_SIZE(RankingCell, 68);

inline constexpr uint32_t kBoardTabs = 3;

// The board's alphabet of name letters; a letter equal to the unused mark is
// never reported.
inline constexpr int32_t kRankingAlphabetSize = 28;
inline constexpr uint8_t kUnusedLetter = 0xFE;

// The words after the cells that the drawing animates, at the library's
// offset in the block.
struct RankingBoardWords {
  be<uint32_t> working_row;   // the last row loaded came from the working table
  be<int32_t> indicator_level;
  be<int32_t> scroll;         // 16.16
  uint8_t unused_12[4];
  be<uint32_t> tab_phase;     // 0..511
  be<int32_t> arrow_levels[2];
  be<int32_t> tab_levels[kBoardTabs];
};
XRT_CHECK_OFFSET(RankingBoardWords, scroll, 8);
XRT_CHECK_OFFSET(RankingBoardWords, tab_phase, 16);
XRT_CHECK_OFFSET(RankingBoardWords, tab_levels, 28);
XRT_CHECK_SIZE(RankingBoardWords, 40);

struct RankingBoardBlock {
  be<uint32_t> state;        // RankingBoardState
  be<int32_t> cover;         // 255: covered
  be<int32_t> idle;
  be<int32_t> hold_off;
  be<int32_t> category;
  be<int32_t> set;
  be<int32_t> categories;
  be<uint32_t> word_28;
  be<uint32_t> long_countdown;
  RankingCell cells[kRankingCells];
  RankingBoardWords words;
};
XRT_CHECK_OFFSET(RankingBoardBlock, cells, 36);
XRT_CHECK_OFFSET(RankingBoardBlock, words, 2076);
XRT_CHECK_SIZE(RankingBoardBlock, 2116);

// A place of the board in the libraries whose scores are eleven decimal
// digits: the score's digits (the units first) in place of the key, and
// every field after them 8 bytes further on.
struct DigitRankingCell {
  be<int16_t> attribute_d;
  be<int16_t> attribute_a;
  be<int16_t> attribute_c;
  be<int16_t> player;
  be<int16_t> kind;
  be<int16_t> player_byte;
  uint8_t digits[kRankingDigits];
  uint8_t unused_23;
  be<int16_t> row;
  be<int16_t> cover;         // 255: hidden
  be<int16_t> phase;         // RankingCellPhase
  be<int16_t> table_switch;  // odd: the working table, even: the stored one
  be<int16_t> delay;
  be<int16_t> radius;
  be<int16_t> angle;
  be<int16_t> steps;
  be<int16_t> word_40;
  be<int16_t> rise;          // 64 + 12 x place
  be<int16_t> word_44;
  be<int16_t> word_46;
  be<int32_t> slide_x;       // 16.16
  be<int32_t> slide_y;
  be<int32_t> offset;        // never written by the board
  uint8_t unused_60[4];
  be<int32_t> drift;         // 16.16
  be<int16_t> drift_speed;
  be<int16_t> category;
  be<uint32_t> sparkle;      // 0..511
};
XRT_CHECK_OFFSET(DigitRankingCell, digits, 12);
XRT_CHECK_OFFSET(DigitRankingCell, row, 24);
XRT_CHECK_OFFSET(DigitRankingCell, table_switch, 30);
XRT_CHECK_OFFSET(DigitRankingCell, rise, 42);
XRT_CHECK_OFFSET(DigitRankingCell, slide_x, 48);
XRT_CHECK_OFFSET(DigitRankingCell, offset, 56);
XRT_CHECK_OFFSET(DigitRankingCell, drift, 64);
XRT_CHECK_OFFSET(DigitRankingCell, category, 70);
XRT_CHECK_SIZE(DigitRankingCell, 76);

struct DigitRankingBoardBlock {
  be<uint32_t> state;        // RankingBoardState
  be<int32_t> cover;         // 255: covered
  be<int32_t> idle;
  be<int32_t> hold_off;
  be<int32_t> category;
  be<int32_t> set;
  be<int32_t> categories;
  be<uint32_t> word_28;
  be<uint32_t> long_countdown;
  DigitRankingCell cells[kRankingCells];
  RankingBoardWords words;
};
XRT_CHECK_OFFSET(DigitRankingBoardBlock, cells, 36);
XRT_CHECK_OFFSET(DigitRankingBoardBlock, words, 2316);
XRT_CHECK_SIZE(DigitRankingBoardBlock, 2356);

// What the set-up takes of the working entry into a digit cell, and the row
// fill over digit cells (ranking_board_digits.cpp).
void TakeDigitSetUpFields(GuestContext& c, DigitRankingCell& cell, uint32_t row, uint32_t column);
void ShowDigitRankingRow(GuestContext& c, gp<DigitRankingBoardBlock> block, uint32_t row);

// The drawing's words of a board block in the library in force.
inline gp<RankingBoardWords> BoardWords(uint32_t block) {
  return gp<RankingBoardWords>(block + Build().ranking_board_words);
}

// Drawing of the board (ranking_board_drawing.cpp).
void DrawRankingBackdrop(GuestContext& c, uint32_t block);
void DrawRankingFrame(GuestContext& c, uint32_t block);
void DrawRankingCell(GuestContext& c, uint32_t column, gp<RankingCell> cell);
int32_t FindAlphabetIndex(GuestContext& c, uint32_t character);

}  // namespace orvane::module
