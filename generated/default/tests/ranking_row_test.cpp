/*
 * Runs the guest routines of a ranking row on guest memory and compares the words they leave
 * behind. A row test makes a cell list and a row on it, writes the row's layout, calls a routine
 * by symbol or virtual slot, then reads the cell widgets back. The layout starts with the number
 * of cells in use, and showing, hiding, moving and colouring must stop at that number. The layout
 * has to be written before such a call, because the routine reads it while it runs. Layout copies
 * and the layout list are tested without a row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/ranking_test.h"
#include "xrt/guestlib/crt/process.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Rows and cells are handled as guest addresses, so a field is reached by adding its offsetof to
// the address and peeking there.
class RankingRowTest : public RankingTest {
 protected:
  uint32_t Layout(uint32_t row) { return row + offsetof(RankingRow, layout); }
  // Goes through the row's virtual table, so a wrong table entry fails these tests as well as a
  // wrong routine.
  void SetPosition(uint32_t row, float x, float y) {
    GuestContext c = Guest();
    c.CallVirtual(gp<Task>(row), kRowSlotSetPosition, PairArgument(x, y));
  }
  std::pair<float, float> CellPosition(uint32_t row, uint32_t i) {
    return PeekVec(RowCellAt(row, i) + offsetof(ItemWidget, position));
  }
  // Needs a row with at least four cells; with fewer, begin() + 4 would run past the end of the
  // flags.
  std::vector<uint8_t> FirstFour(uint32_t row) {
    const std::vector<uint8_t> flags = HiddenFlags(row);
    return {flags.begin(), flags.begin() + 4};
  }
  uint32_t CellColour(uint32_t row, uint32_t i) { return Peek<uint32_t>(RowCellAt(row, i) + offsetof(ItemWidget, colour)); }
};

// ---- Construction ---------------------------------------------------------

TEST_F(RankingRowTest, ANewRowHasSixteenHiddenCellsInItsCellList) {
  const uint32_t cells = NewCellList();
  // The two font values differ so that they can be told apart: all sixteen cells must carry
  // 0x5000, while 0x6000 is expected only in the row's alt_font.
  const uint32_t row = NewRow(cells, 0x5000, 0x6000);
  EXPECT_EQ(Peek<uint32_t>(row), row_table_);
  EXPECT_EQ(Peek<int32_t>(row + offsetof(Task, state)), 0);
  EXPECT_EQ(Peek<uint8_t>(row + offsetof(Task, hidden)), 0);
  EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, font)), 0x5000u);
  EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, alt_font)), 0x6000u);
  // A new row owns sixteen widgets but has 0 cells in use, so showing or moving it does nothing
  // until a layout is written.
  EXPECT_EQ(Peek<int32_t>(Layout(row)), 0);
  for (uint32_t i = 0; i < kRowCells; ++i) EXPECT_EQ(ReadCell(Layout(row), i).text, "") << i;
  EXPECT_EQ(PeekVec(row + offsetof(RankingRow, x)), std::pair(0.0f, 0.0f));
  EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, row_colour)), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, fixed_colour)), 0xFFFFFFFFu);

  const std::vector<uint32_t> widgets = VectorWords(row + offsetof(RankingRow, cells));
  ASSERT_EQ(widgets.size(), kRowCells);
  EXPECT_THAT(ListChildren(cells), ElementsAreArray(widgets)) << "linked in column order";
  EXPECT_THAT(HiddenFlags(row), Each(1));
  for (const uint32_t cell : widgets) {
    EXPECT_EQ(Peek<uint32_t>(cell), item_table_);
    EXPECT_EQ(Peek<uint32_t>(cell + offsetof(ItemWidget, font)), 0x5000u) << "every cell takes the first font";
    EXPECT_EQ(Peek<uint32_t>(cell + offsetof(ItemWidget, colour)), 0xFFFFFFFFu);
    EXPECT_EQ(PeekVec(cell + offsetof(ItemWidget, spacing)), std::pair(0.0f, 0.0f));
  }
}

TEST_F(RankingRowTest, ARowWithoutRoomForACellKeepsTheCellsItHas) {
  const uint32_t cells = NewCellList();
  // The row's own block is taken before the failing allocator exists, so the allocator counts only
  // what the constructor asks for.
  const uint32_t row = HeapAlloc(sizeof(RankingRow));
  {
    // The cell vector's proxy, cells 0 and 1 with the vector's growth.
    xrt::testkit::FailingAllocator fail(5, xrt::testkit::FailingAllocator::After::kFail);
    Call(sym::RankingRow_RankingRow, row, 0x5000u, 0x6000u, cells);
  }
  const std::vector<uint32_t> widgets = VectorWords(row + offsetof(RankingRow, cells));
  EXPECT_LT(widgets.size(), kRowCells);
  // The vector and the cell list must agree even after a failure: a cell linked in one but absent
  // from the other would break this match.
  EXPECT_THAT(ListChildren(cells), ElementsAreArray(widgets));
  // The layout claims 16 cells while the row has fewer, so each routine must stop at the end of
  // the cell vector as well as at the layout's count.
  WriteLayout(Layout(row), 16, std::vector<TestCell>(16, TestCell{.x = 1.0f, .takes_row_colour = 1}));
  SetPosition(row, 5.0f, 6.0f);
  Call(sym::RankingRow_ShowVisibleCells, row);
  Call(sym::RankingRow_ApplyCellColours, row);
  Call(sym::RankingRow_HideCells, row);
  EXPECT_THAT(HiddenFlags(row), Each(1)) << "the layout's further cells are skipped";
}

// ---- Showing and hiding ---------------------------------------------------

TEST_F(RankingRowTest, HideAndShowTouchOnlyTheUsedCells) {
  // Showing clears the hidden flag of cells below the count that are marked visible and never sets
  // one. Hiding sets the flag of each cell below the count, visible or not. With count 2, all
  // cells visible and flags 1 1 0 1, showing gives 0 0 0 1 and hiding then gives 1 1 0 1.
  struct Case {
    const char* name;
    int32_t cell_count;
    std::vector<uint8_t> visible;  // of cells 0 to 3
    std::vector<uint8_t> before;   // hidden flags of cells 0 to 3
    std::vector<uint8_t> after_show;
    std::vector<uint8_t> after_hide;
  };
  const std::vector<Case> cases = {
      {"no cell in use", 0, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
      {"a negative count", -2, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
      {"no visible cell never hides", 3, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}},
      {"visible cells shown, the rest kept", 3, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}},
      {"cells past the count keep their flag", 2, {1, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t row = NewRow(NewCellList());
    std::vector<TestCell> cells;
    for (const uint8_t visible : test.visible) cells.push_back({.visible = visible});
    WriteLayout(Layout(row), test.cell_count, cells);
    // A new row has all its flags at 1, so mixed flags are poked in to reveal a cell that was
    // changed when it should have been left alone.
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(RowCellAt(row, i) + offsetof(Task, hidden), test.before[i]);
    Call(sym::RankingRow_ShowVisibleCells, row);
    EXPECT_THAT(FirstFour(row), ElementsAreArray(test.after_show));
    // Hiding starts from the flags that showing left, not from the before column, so the two calls
    // cannot be swapped.
    Call(sym::RankingRow_HideCells, row);
    EXPECT_THAT(FirstFour(row), ElementsAreArray(test.after_hide));
  }
}

// ---- Position and colours -------------------------------------------------

TEST_F(RankingRowTest, ThePositionMovesTheUsedCellsByTheirOffsets) {
  const uint32_t row = NewRow(NewCellList());
  WriteLayout(Layout(row), 2, {{.x = 10.0f, .y = 1.5f}, {.x = -4.0f, .y = 20.0f}, {.x = 99.0f, .y = 99.0f}});
  // Each used cell lands at the row's position plus its own offset: cell 0 at 100 + 10 and 50 +
  // 1.5, cell 1 at 100 - 4 and 50 + 20. Cell 2 has an offset too, but the count of 2 leaves it
  // out.
  SetPosition(row, 100.0f, 50.0f);
  EXPECT_EQ(CellPosition(row, 0), std::pair(110.0f, 51.5f));
  EXPECT_EQ(CellPosition(row, 1), std::pair(96.0f, 70.0f));
  EXPECT_EQ(CellPosition(row, 2), std::pair(0.0f, 0.0f)) << "not in use: left where it was";

  const uint32_t result = Alloc(sizeof(Vec2));
  GuestContext c = Guest();
  // Table entries are 4 bytes wide, so the slot number is multiplied by 4 to find the routine's
  // address.
  const uint32_t get_position = Peek<uint32_t>(row_table_ + 4 * kRowSlotGetPosition);
  // The Vec2 comes back through memory, and the address for it is passed ahead of the row's own
  // address.
  c.Call(get_position, Hidden<Vec2>{gp<Vec2>(result)}, gp<RankingRow>(row));
  EXPECT_EQ(PeekVec(result), std::pair(100.0f, 50.0f));

  WriteLayout(Layout(row), 0, {});
  SetPosition(row, 7.0f, 8.0f);
  EXPECT_EQ(PeekVec(row + offsetof(RankingRow, x)), std::pair(7.0f, 8.0f)) << "stored without a cell in use";
  EXPECT_EQ(CellPosition(row, 0), std::pair(110.0f, 51.5f));
}

TEST_F(RankingRowTest, CellsTakeTheRowColourOrTheFixedColourAsTheirLayoutAsks) {
  const uint32_t row = NewRow(NewCellList());
  // Cell 3 asks for the row colour as well, but the count of 3 excludes it, so it must still be
  // white after the colours are applied.
  WriteLayout(Layout(row), 3,
              {{.takes_row_colour = 1}, {.takes_row_colour = 0}, {.takes_row_colour = 1}, {.takes_row_colour = 1}});
  Poke<uint32_t>(row + offsetof(RankingRow, row_colour), 0xFFFF00FFu);
  Poke<uint32_t>(row + offsetof(RankingRow, fixed_colour), 0x12345678u);
  EXPECT_THAT(std::vector<uint32_t>({CellColour(row, 0), CellColour(row, 1), CellColour(row, 2)}),
              Each(0xFFFFFFFFu))
      << "nothing changes until the colours are applied";
  GuestContext c = Guest();
  c.CallVirtual(gp<Task>(row), kRowSlotApplyCellColours);
  EXPECT_THAT(std::vector<uint32_t>({CellColour(row, 0), CellColour(row, 1), CellColour(row, 2), CellColour(row, 3)}),
              ElementsAre(0xFFFF00FFu, 0x12345678u, 0xFFFF00FFu, 0xFFFFFFFFu));
}

// ---- Layouts and the layout list ------------------------------------------

TEST_F(RankingRowTest, ALayoutCopyTakesAllSixteenCells) {
  std::vector<TestCell> cells;
  for (uint32_t i = 0; i < kRowCells; ++i) {
    // The three flags follow different patterns, so a copy that mixed up two of them would differ
    // in some cell: cell 0 has 0 1 0, cell 1 has 1 0 0 and cell 13 has 1 0 1.
    cells.push_back({"cell text number " + std::to_string(i), float(i), float(2 * i), uint8_t(i % 2), uint8_t(i % 3 == 0),
                     uint8_t(i > 12)});
  }
  // The count is 13 although all sixteen cells are filled, which shows that copying does not stop
  // at the cells in use.
  const uint32_t from = NewLayout(13, cells);
  const uint32_t to = Alloc(sizeof(RowLayout));
  Call(sym::RowLayout_RowLayout, to, from);
  // The target already holds a count and a text, so the assignment has to replace old contents
  // rather than fill a fresh layout.
  const uint32_t assigned = NewLayout(2, {{.text = "old"}});
  Call(sym::RowLayout_Assign, assigned, from);
  for (const uint32_t copy : {to, assigned}) {
    EXPECT_EQ(Peek<int32_t>(copy), 13);
    for (uint32_t i = 0; i < kRowCells; ++i) {
      const TestCell got = ReadCell(copy, i);
      EXPECT_EQ(got.text, cells[i].text) << i;
      EXPECT_EQ(std::pair(got.x, got.y), std::pair(cells[i].x, cells[i].y)) << i;
      EXPECT_EQ(got.visible, cells[i].visible) << i;
      EXPECT_EQ(got.takes_row_colour, cells[i].takes_row_colour) << i;
      EXPECT_EQ(got.alt_font, cells[i].alt_font) << i;
    }
  }
  Call(sym::RowLayout_Destructor, to);
  for (uint32_t i = 0; i < kRowCells; ++i) EXPECT_EQ(ReadCell(to, i).text, "") << "released";
}

TEST_F(RankingRowTest, TheLayoutListKeepsItsLayoutsInOrder) {
  const uint32_t list = Alloc(sizeof(GuestVector));
  GuestContext c = Guest();
  ConstructVector(c, gp<GuestVector>(list));
  const uint32_t layout = NewLayout(1, {{.text = "a text longer than the buffer"}});
  // The second round shows that a cleared list can be filled again; 99 layouts, not 198, must be
  // there afterwards.
  for (int32_t round = 0; round < 2; ++round) {
    Call(sym::RowLayoutList_Clear, list);
    for (int32_t i = 0; i < 99; ++i) {
      // One source layout is changed and appended again and again. Reading back 0 to 98 proves
      // that each append stored a copy and not the source's address.
      Poke<int32_t>(layout, i);
      Call(sym::RowLayoutList_Append, list, layout);
    }
    // The words at 12 and 16 are the vector's first and end pointers, so their distance divided by
    // the layout size is the number of layouts.
    ASSERT_EQ((Peek<uint32_t>(list + 16) - Peek<uint32_t>(list + 12)) / sizeof(RowLayout), 99u);
    for (int32_t i = 0; i < 99; ++i) {
      const uint32_t at = Call<uint32_t>(sym::RowLayoutList_At, list, i);
      EXPECT_EQ(Peek<int32_t>(at), i);
      EXPECT_EQ(ReadCell(at, 0).text, "a text longer than the buffer");
    }
  }
}

TEST_F(RankingRowTest, AnAppendWithoutRoomLeavesTheListAsItWas) {
  const uint32_t list = Alloc(sizeof(GuestVector));
  GuestContext c = Guest();
  ConstructVector(c, gp<GuestVector>(list));
  const uint32_t layout = NewLayout(1, {{.text = "a text longer than the buffer"}});
  {
    // The copy's text, then the list's storage.
    xrt::testkit::FailingAllocator fail(2);
    Call(sym::RowLayoutList_Append, list, layout);
  }
  // Equal first and end pointers mean an empty list, so the failed append must not have moved the
  // end.
  EXPECT_EQ(Peek<uint32_t>(list + 16), Peek<uint32_t>(list + 12));
}

using RankingRowDeathTest = RankingRowTest;

// The list holds one layout, which makes 1 the first index out of range. EXPECT_EXIT runs the call
// in a child process, so the exit does not take the other tests with it.
TEST_F(RankingRowDeathTest, AnIndexPastTheLayoutsEndsTheProgram) {
  const uint32_t list = Alloc(sizeof(GuestVector));
  GuestContext c = Guest();
  ConstructVector(c, gp<GuestVector>(list));
  Call(sym::RowLayoutList_Append, list, NewLayout(0, {}));
  EXPECT_EXIT(Call(sym::RowLayoutList_At, list, 1), ::testing::ExitedWithCode(xrt::crt::kAbortExitCode), "");
}

// ---- Destruction ----------------------------------------------------------

TEST_F(RankingRowTest, DestructionLeavesTheCellsToTheirLayer) {
  // Bit 0 alone decides whether the row's block is freed. The value 2 has that bit clear, so the
  // row must stay live just as with 0.
  for (const uint32_t flags : {0u, 1u, 2u}) {
    SCOPED_TRACE(flags);
    const uint32_t cells = NewCellList();
    const uint32_t row = NewRow(cells);
    WriteLayout(Layout(row), 1, {{.text = "a text longer than the buffer"}});
    // The cell addresses are saved first, since destruction gives up the vector that holds them.
    const std::vector<uint32_t> widgets = VectorWords(row + offsetof(RankingRow, cells));
    GuestContext c = Guest();
    EXPECT_EQ(c.CallVirtual<uint32_t>(gp<Task>(row), kTaskSlotDeletingDestructor, flags), row);
    EXPECT_EQ(IsLiveBlock(row), (flags & 1) == 0);
    for (const uint32_t cell : widgets) EXPECT_TRUE(IsLiveBlock(cell));
    EXPECT_THAT(ListChildren(cells), ElementsAreArray(widgets));
    // The row's fields can be read only while its block is still live, so these checks are skipped
    // when bit 0 is set.
    if (!(flags & 1)) {
      // The base class destructor runs last and leaves its own table in the object.
      EXPECT_EQ(Peek<uint32_t>(row), Addr(sym::Task_vtable));
      EXPECT_EQ(ReadCell(Layout(row), 0).text, "");
      EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, cells) + 12), 0u) << "the cell pointers' storage freed";
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
