/*
 * Checks one frame of name entry input at a time: moving the cursor, selecting and deleting
 * letters, ending a name, confirming it and closing the screen. The player's state runs from 1
 * (entering) through 2 (ended) and 3 (closing) to 4 (done), and a test either starts at a state or
 * reaches it by repeated calls of Input. Most checks read the player's fields, and the sound and
 * name logs show the calls that went out. Pads stay held between calls, so a repeated Input
 * repeats the action.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "generated/module/tests/name_entry_fixture.h"

namespace orvane::module {
namespace {

using entry::kColumn;
using entry::kLength;
using entry::kRow;
using entry::kState;

constexpr uint32_t kMoveSound = 65, kSelectSound = 66;
constexpr uint32_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
constexpr uint32_t kSelect = 0x10, kDelete = 0x20, kEnd = 0x8000;

// Counts the used slots among the 20 sparks of 88 bytes each, which fill the record from 1100 up
// to the letter index at 2860.
uint32_t SparksIn(NameEntryTest& t, uint32_t i) {
  uint32_t n = 0;
  for (uint32_t s = 0; s < 20; ++s) n += t.Get<uint32_t>(i, entry::kSparks + 88 * s) != 0 ? 1 : 0;
  return n;
}

// The cursor on the grid: each direction is held back at the grid's edge,
// and only a move that happened plays the move sound, once a frame.
struct CursorCase {
  const char* what;
  int32_t column, row;
  uint32_t directions;
  int32_t column_after, row_after;
  size_t move_sounds;
};
// Opposite directions are both applied: up and down from row 1 end on row 1 again, yet the sound
// plays because a move took place. A diagonal move still plays it once.
const CursorCase kCursorCases[] = {
    {"right in the last column", 6, 1, kRight, 6, 1, 0},
    {"right in the last column, up with it", 6, 1, kRight | kUp, 6, 0, 1},
    {"left in the first column", 0, 2, kLeft, 0, 2, 0},
    {"up on the top row", 3, 0, kUp, 3, 0, 0},
    {"down on the bottom row", 3, 3, kDown, 3, 3, 0},
    {"down and right", 2, 1, kDown | kRight, 3, 2, 1},
    {"up and down", 2, 1, kUp | kDown, 2, 1, 1},
    {"no direction", 2, 1, 0, 2, 1, 0},
};

TEST_F(NameEntryTest, TheCursorMovesOnTheGridAndPlaysTheMoveSound) {
  for (const CursorCase& k : kCursorCases) {
    SCOPED_TRACE(k.what);
    StartEntering(0, {}, k.column, k.row);
    // The sound log grows over the whole test, so each case compares with the count taken before
    // its own frame.
    const size_t before = Sounds(kMoveSound);
    SetPad(0, 0, k.directions);
    Input();
    EXPECT_EQ(Get<int32_t>(0, kColumn), k.column_after);
    EXPECT_EQ(Get<int32_t>(0, kRow), k.row_after);
    EXPECT_EQ(Sounds(kMoveSound) - before, k.move_sounds);
    EXPECT_EQ(Get<uint16_t>(0, kState), 1);
  }
}

TEST_F(NameEntryTest, SelectingLettersFliesThemToTheirPlaceUntilTheThirdMovesToTheEndCell) {
  StartEntering(1, {}, 2, 1);
  SetPad(1, kSelect, 0);
  Input();
  // Column 2 of row 1 is cell 1 * 7 + 2 = 9, the letter J.
  EXPECT_EQ(Cells(1), (std::array<int8_t, 4>{9, -2, -2, -2}));
  EXPECT_EQ(Get<int16_t>(1, kLength), 1);
  EXPECT_EQ(Sounds(kSelectSound), 1u);
  // The letter starts at its cell on player 1's panel.
  const uint32_t letter = entry::kLetterEffects + 88;
  EXPECT_EQ(Get<uint32_t>(1, letter), 1u);
  // In pixels that is 36 + 140 + 56 = 232 across and 12 - 28 + 200 = 184 for y, with cells 18
  // pixels wide and 28 high. The first letter takes slot 1, not slot 0.
  EXPECT_EQ(Get<int32_t>(1, letter + 4), 2 * 18 * kPixel + kPanelX[1] + 56 * kPixel);
  EXPECT_EQ(Get<int32_t>(1, letter + 8), kPanelY[1] - 28 * kPixel + 200 * kPixel);
  EXPECT_EQ(Get<uint16_t>(1, letter + 68), 0);
  EXPECT_EQ(Get<uint32_t>(1, letter + 76), 9u);

  Input();
  Input();
  // The select button is still held, so two more frames add two more letters from the same cell.
  // The third one sends the cursor to column 6, row 3, which is cell 27, but the name stays open
  // until that cell is selected.
  EXPECT_EQ(Cells(1), (std::array<int8_t, 4>{9, 9, 9, -2}));
  EXPECT_EQ(Get<int16_t>(1, kLength), 3);
  EXPECT_EQ(Get<int32_t>(1, kColumn), 6);
  EXPECT_EQ(Get<int32_t>(1, kRow), 3);
  EXPECT_EQ(Get<uint16_t>(1, kState), 1);
  EXPECT_EQ(Get<uint16_t>(1, entry::kLetterEffects + 3 * 88 + 68), 2);

  // Selecting the end cell ends the name.
  Input();
  EXPECT_EQ(Cells(1), (std::array<int8_t, 4>{9, 9, 9, 27}));
  EXPECT_EQ(Get<uint16_t>(1, kState), 2);
}

TEST_F(NameEntryTest, DeletingThrowsSparksForTheLastLetterAndMarksTheEnd) {
  StartEntering(0, {4, 7});
  SetPad(0, kDelete, 0);
  Input();
  EXPECT_EQ(SparksIn(*this, 0), 4u);
  for (uint32_t s = 1; s <= 4; ++s) {
    EXPECT_EQ(Get<uint32_t>(0, entry::kSparks + 88 * s + 76), 7u);
    EXPECT_EQ(Get<int32_t>(0, entry::kSparks + 88 * s + 4), kOriginX[0] + 18 * kPixel);
  }
  // The end mark goes to the index of the old length, 2, and then the length falls to 1. The
  // deleted letter's cell keeps its 7, so the length has to be read along with the cells.
  EXPECT_EQ(Cells(0), (std::array<int8_t, 4>{4, 7, 27, -2}));
  EXPECT_EQ(Get<int16_t>(0, kLength), 1);

  // With an empty name: the end mark in cell 0, the length stays 0.
  StartEntering(1);
  SetPad(1, kDelete, 0);
  // Player 0 is still entering, and a held delete button would take away another of its letters in
  // the same frame.
  SetPad(0, 0, 0);
  Input();
  EXPECT_EQ(SparksIn(*this, 1), 0u);
  EXPECT_EQ(Cells(1), (std::array<int8_t, 4>{27, -2, -2, -2}));
  EXPECT_EQ(Get<int16_t>(1, kLength), 0);
}

// What ends a name: the end button, the scripted end, the time-out, and
// their precedence after a select or a delete of the same frame.
struct EndCase {
  const char* what;
  uint32_t buttons;
  uint8_t script;
  int8_t seconds;
  uint16_t state_after;
  int16_t length_after;
  std::array<int8_t, 4> cells_after;
};
// Each case starts with cell 5 typed and the cursor on cell 0. Pad and script are handled before
// the time-out: a select appends cell 0, then the end mark goes to index 2. After a delete, the
// delete has marked index 1 and the time-out marks index 0, which gives {27, 27}. The end button
// does not act in a frame that deletes, so the state stays 1.
const EndCase kEndCases[] = {
    {"the end button", kEnd, 0, 60, 2, 1, {5, 27, -2, -2}},
    {"the scripted end", 0, 28, 60, 2, 1, {5, 27, -2, -2}},
    {"the time-out", 0, 0, 0, 2, 1, {5, 27, -2, -2}},
    {"the time-out after a letter", kSelect, 0, 0, 2, 2, {5, 0, 27, -2}},
    {"the time-out after a delete", kDelete, 0, 0, 2, 0, {27, 27, -2, -2}},
    {"a delete before the end button", kDelete | kEnd, 0, 60, 1, 0, {5, 27, -2, -2}},
    {"the scripted delete", 0, 29, 60, 1, 0, {5, 27, -2, -2}},
    {"seconds left", 0, 0, 1, 1, 1, {5, -2, -2, -2}},
};

TEST_F(NameEntryTest, ANameEndsByButtonScriptOrTimeOut) {
  for (const EndCase& k : kEndCases) {
    SCOPED_TRACE(k.what);
    StartEntering(0, {5});
    // Has to come after StartEntering, which sets the seconds to 60.
    SetSeconds(k.seconds);
    SetPad(0, k.buttons, 0);
    SetScript(0, k.script);
    Input();
    EXPECT_EQ(Get<uint16_t>(0, kState), k.state_after);
    EXPECT_EQ(Get<int16_t>(0, kLength), k.length_after);
    EXPECT_EQ(Cells(0), k.cells_after);
  }
}

TEST_F(NameEntryTest, AScriptedCellSelectsItWithoutTheDirections) {
  StartEntering(0, {}, 3, 3);
  SetScript(0, 12);  // cell 11: column 4, row 1
  SetPad(0, 0, kUp | kLeft);
  Input();
  EXPECT_EQ(Get<int32_t>(0, kColumn), 4);
  EXPECT_EQ(Get<int32_t>(0, kRow), 1);
  EXPECT_EQ(Cells(0)[0], 11);
  EXPECT_EQ(Sounds(kMoveSound), 0u);
  EXPECT_EQ(Sounds(kSelectSound), 1u);

  // With three letters the scripted cell is ignored and the pad steers.
  StartEntering(0, {1, 2, 3}, 3, 3);
  // Script value and directions are still set from above, so this frame differs only by the full
  // name: up and left now move the cursor from (3, 3) to (2, 2).
  Input();
  EXPECT_EQ(Get<int32_t>(0, kColumn), 2);
  EXPECT_EQ(Get<int32_t>(0, kRow), 2);
  EXPECT_EQ(Get<int16_t>(0, kLength), 3);
}

TEST_F(NameEntryTest, AScriptedCellOffTheGridIsKeptOnIt) {
  const uint32_t row = Addr(sym::NameEntryScriptCells) + 8 * 5;
  // Column 40 is held to 6 and row -9 to 0, so the selected cell is 0 * 7 + 6 = 6.
  Poke<int32_t>(row, 40);
  Poke<int32_t>(row + 4, -9);
  StartEntering(0);
  SetScript(0, 5);
  Input();
  EXPECT_EQ(Get<int32_t>(0, kColumn), 6);
  EXPECT_EQ(Get<int32_t>(0, kRow), 0);
  EXPECT_EQ(Cells(0)[0], 6);
}

// The confirmation: the letters of the cells, a listed or empty name
// replaced by the default, the cells found again from the letters, and the
// name written to the player's ranking place.
struct ConfirmCase {
  const char* what;
  std::array<int8_t, 4> cells;
  int16_t length;
  const char* name;
  int16_t length_after;
  std::array<int8_t, 4> cells_after;
};
// Only the first three cells are found again from the letters, and the fourth keeps its value. The
// name H becomes 'H', 0, 0, and a 0 is found at cell 27, hence {7, 27, 27, -2}. The default QEX
// gives cells 16, 4 and 23 and a length of 3, even when nothing was typed.
const ConfirmCase kConfirmCases[] = {
    {"a name of three letters", {0, 1, 2, 27}, 3, "ABC", 3, {0, 1, 2, 27}},
    {"a name of one letter", {7, 27, -2, -2}, 1, "H", 1, {7, 27, 27, -2}},
    {"a name ended without a letter", {27, -2, -2, -2}, 0, "QEX", 3, {16, 4, 23, -2}},
    {"a listed name", {1, 0, 3, 27}, 3, "QEX", 3, {16, 4, 23, 27}},
    {"a name like a listed one but its last letter", {1, 0, 2, 27}, 3, "BAC", 3, {1, 0, 2, 27}},
};

TEST_F(NameEntryTest, TheConfirmationChecksAndWritesTheName) {
  for (const ConfirmCase& k : kConfirmCases) {
    SCOPED_TRACE(k.what);
    written_names_.clear();
    StartEntering(0);
    for (uint32_t n = 0; n < 4; ++n) Put<int8_t>(0, entry::kCells + n, k.cells[n]);
    Put<int16_t>(0, kLength, k.length);
    Put<uint16_t>(0, kState, 2);
    Input();
    ASSERT_EQ(written_names_.size(), 1u);
    // The log holds four bytes for a name, so the expected text is padded with NULs: H is followed
    // by three of them.
    EXPECT_EQ(written_names_[0], std::string(k.name).append(4 - std::string(k.name).size(), '\0'));
    EXPECT_EQ(written_blocks_.back(), player_blocks_[0]);
    EXPECT_EQ(Get<int16_t>(0, kLength), k.length_after);
    EXPECT_EQ(Cells(0), k.cells_after);
    EXPECT_EQ(Get<int32_t>(0, entry::kFlash), 255);
    EXPECT_EQ(Get<uint16_t>(0, kState), 3);
    EXPECT_EQ(Get<int32_t>(0, kColumn), 6);
    EXPECT_EQ(Get<int32_t>(0, kRow), 3);
  }
}

struct ListedCase {
  const char* what;
  std::array<uint8_t, 3> name;
  uint32_t replaced;
};
// 0xFE is -2 as a signed byte, the value of an unset cell. A first letter of 0 or 0xFE is enough
// for the replacement, while a listed name has to match in all three letters.
const ListedCase kListedCases[] = {
    {"an empty first letter", {0, 'A', 'B'}, 1},
    {"an unset first letter", {0xFE, 'A', 'B'}, 1},
    {"a listed name", {'Z', 'Z', 'Z'}, 1},
    {"the third listed name", {'X', 'Y', 'Z'}, 1},
    {"a name not listed", {'A', 'C', 'E'}, 0},
    {"two letters of a listed name", {'B', 'A', 'E'}, 0},
};

TEST_F(NameEntryTest, TheListedNamesAndAnEmptyNameAreReplaced) {
  for (const ListedCase& k : kListedCases) {
    SCOPED_TRACE(k.what);
    const uint32_t a = Alloc(4);
    for (uint32_t n = 0; n < 3; ++n) Poke<uint8_t>(a + n, k.name[n]);
    // A marker behind the name, which shows that the routine writes no more than three bytes.
    Poke<uint8_t>(a + 3, 0x77);
    EXPECT_EQ(Call<uint32_t>(sym::ReplaceListedName, a), k.replaced);
    const std::array<uint8_t, 3> expected = k.replaced ? std::array<uint8_t, 3>{'Q', 'E', 'X'} : k.name;
    for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(Peek<uint8_t>(a + n), expected[n]);
    EXPECT_EQ(Peek<uint8_t>(a + 3), 0x77);
  }
}

TEST_F(NameEntryTest, TheClosingLastsSixtyFourFramesThenTheScreenFadesOut) {
  StartEntering(0, {0, 1, 2});
  Put<uint16_t>(0, kState, 2);
  // This frame confirms the name and enters state 3, so it is not one of the 64 counted below. The
  // limit of 100 ends the loop if the state never changes.
  Input();
  int frames = 0;
  while (Get<uint16_t>(0, kState) == 3 && frames < 100) {
    EXPECT_EQ(Peek<uint16_t>(Block() + entry::kScreenState), 0);
    Input();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(Get<uint16_t>(0, entry::kClosingCounter), 32);
  EXPECT_EQ(Get<uint16_t>(0, kState), 4);
  // Player 1 is absent: the screen moves on to its fade-out.
  EXPECT_EQ(Peek<uint16_t>(Block() + entry::kScreenState), 3);
}

TEST_F(NameEntryTest, AScreenWaitsForEveryPlayer) {
  StartEntering(0);
  // Both 4 (done) and 0 (absent) let the screen move on, while state 1 of player 0 holds it back.
  Put<uint16_t>(1, kState, 4);
  Input();
  EXPECT_EQ(Peek<uint16_t>(Block() + entry::kScreenState), 0);
  Put<uint16_t>(0, kState, 0);
  Input();
  EXPECT_EQ(Peek<uint16_t>(Block() + entry::kScreenState), 3);
}

}  // namespace
}  // namespace orvane::module
