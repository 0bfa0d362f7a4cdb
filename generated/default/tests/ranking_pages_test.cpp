/*
 * Runs the build and refresh routines of the local and online ranking screens on guest memory and
 * checks the rows, cell layouts, page window, arrows, messages and highlight bar they leave there.
 * A test pokes screen fields at their struct offsets, runs a routine through Call, then peeks the
 * same memory. Building needs a display node from GiveItemLayer first; refreshing needs the arrows
 * from GiveArrows, and GivePageRows supplies short rows with a known height. The expected cell
 * positions rest on the column tables the fixture writes. Calls with an outside effect are logged
 * in events_, which is matched whole, so their order and number count too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/ranking_test.h"
#include "generated/default/widgets/text_widget.h"

namespace orvane::main_image {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The helpers take a bare guest address and use the RankingList fields both screens share, so they
// work for a local or an online screen alike. The row_slots field belongs to the derived screens,
// so the caller passes its offset to Slot.
class RankingPagesTest : public RankingTest {
 protected:
  RankingPagesTest() {
    SeedPageDoubles();
    // One entry for each of the 13 cells of a local row. An entry is 100 times the line plus a
    // signed offset, so -3 and 188 give negative offsets and 105 a positive one.
    const std::vector<int32_t> local = {-3, 105, 10, 20, 30, 40, 50, 60, 70, 80, 90, 188, 150};
    for (uint32_t i = 0; i < local.size(); ++i) Poke<int32_t>(Addr(sym::LocalRankingScreen_ColumnPositions) + 4 * i, local[i]);
    const std::vector<int32_t> online = {-10, 95, 0, 1, 2, 3, 4, 5, 6, 7};
    for (uint32_t i = 0; i < online.size(); ++i) Poke<int32_t>(Addr(sym::OnlineRankingScreen_ColumnPositions) + 4 * i, online[i]);
  }
  // A display node for the screen's cells, as the base build makes it.
  void GiveItemLayer(uint32_t screen) {
    Poke<uint32_t>(screen + offsetof(Widget, display_node), NewCellList());
  }
  // The word at offset 12 of layouts is the address of the first element and the one at 16 the
  // end, so row r lies r whole RowLayouts further. No range is checked here. Fetch the address
  // again after a build, which may have moved the array.
  uint32_t LayoutAt(uint32_t list, uint32_t r) {
    return Peek<uint32_t>(list + offsetof(RankingList, layouts) + 12) + r * uint32_t(sizeof(RowLayout));
  }
  // The slots are 32-bit guest pointers inside the screen itself, so unlike in LayoutAt no pointer
  // is followed first. A result of 0 means the slot holds no row.
  uint32_t Slot(uint32_t screen, uint32_t offset, uint32_t i) { return Peek<uint32_t>(screen + offset + 4 * i); }

  // A page test's list: `rows` rows whose layouts show one cell.
  void GivePageRows(uint32_t screen, int32_t rows, int32_t page_size) {
    GiveRows(screen, rows);
    // One visible cell per row is enough: a refresh that puts the row on the page unhides cell 0,
    // and ShownRows goes by that cell alone.
    for (int32_t i = 0; i < rows; ++i) {
      WriteLayout(ListRow(screen, uint32_t(i)) + offsetof(RankingRow, layout), 1, {{.visible = 1}});
    }
    Poke<int32_t>(screen + offsetof(RankingList, page_size), page_size);
    // The second float of size is the height. At 200 the page starts at y -100, which the expected
    // row and bar positions depend on.
    Poke<float>(screen + offsetof(Widget, size) + 4, 200.0f);
  }
  // The rows shown after a refresh, by their first cell.
  std::vector<int32_t> ShownRows(uint32_t screen, int32_t rows) {
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < rows; ++i) {
      if (CellHidden(ListRow(screen, uint32_t(i)), 0) == 0) shown.push_back(i);
    }
    return shown;
  }
  float RowY(uint32_t screen, uint32_t i) { return Peek<float>(ListRow(screen, i) + offsetof(RankingRow, y)); }
  // Here arrow is the offset of a pointer field in the screen, not an address. The pointer is read
  // first and the flag then from the widget it names, so GiveArrows must have run.
  uint8_t ArrowHidden(uint32_t screen, uint32_t arrow) {
    return Peek<uint8_t>(Peek<uint32_t>(screen + arrow) + offsetof(Task, hidden));
  }
  void GiveArrows(uint32_t screen) {
    for (const uint32_t arrow : {offsetof(RankingList, up_arrow), offsetof(RankingList, down_arrow)}) {
      const uint32_t widget = Alloc(sizeof(ItemWidget));
      // 9 is neither of the values 0 and 1 that the tests expect, so a refresh that leaves the
      // flag alone fails the check instead of matching by luck.
      Poke<uint8_t>(widget + offsetof(Task, hidden), 9);
      Poke<uint32_t>(screen + arrow, widget);
    }
  }
};

// ---- Row building ---------------------------------------------------------

TEST_F(RankingPagesTest, TheLocalRowsGetTheirTitleRowsAndNumberedLayouts) {
  struct Case {
    int32_t opened_from_menu, all_kinds;
    std::string title;
  };
  // The two flags are crossed, so the four cases cover each combination: opened_from_menu selects
  // the scene or the menu title, all_kinds the variant for all kinds.
  const std::vector<Case> cases = {{0, 0, "Scene ranking"}, {1, 0, "Menu ranking"}, {0, 1, "Scene, all kinds"},
                                   {1, 1, "Menu, all kinds"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    const uint32_t screen = NewLocalScreen(0, test.opened_from_menu, -1);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    // BuildRows hangs the cells on the screen's display node, so the node has to be there before
    // the call.
    GiveItemLayer(screen);
    Call(sym::LocalRankingScreen_BuildRows, screen);
    EXPECT_THAT(events_, ElementsAre("title '" + test.title + "'"));
  }

  const uint32_t screen = NewLocalScreen(0, 1, -1);
  GiveItemLayer(screen);
  Call(sym::LocalRankingScreen_BuildRows, screen);
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, row_count)), 99);
  std::vector<uint32_t> rows;
  for (uint32_t i = 0; i < kLocalRankingSlots; ++i) rows.push_back(Slot(screen, offsetof(LocalRankingScreen, row_slots), i));
  EXPECT_THAT(rows, ::testing::Not(Contains(0u)));
  std::vector<uint32_t> children = ListChildren(screen + offsetof(TaskGroup, parallel));
  // The screen may have had children before, so only the last 99 are compared. They must be the
  // rows, with nothing in between.
  EXPECT_THAT(std::vector<uint32_t>(children.end() - 99, children.end()), ElementsAreArray(rows)) << "in slot order";
  // The nodes are counted on the screen's display node, not on the rows: kRowCells for each of the
  // 99 rows.
  EXPECT_EQ(ListChildren(Peek<uint32_t>(screen + offsetof(Widget, display_node))).size(), 99u * kRowCells);
  EXPECT_EQ(Peek<uint32_t>(rows[0] + offsetof(RankingRow, font)), Peek<uint32_t>(screen + offsetof(RankingList, font)));
  EXPECT_EQ(Peek<uint32_t>(rows[0] + offsetof(RankingRow, alt_font)),
            Peek<uint32_t>(screen + offsetof(RankingList, second_font)));

  // End minus begin, divided by the element size, gives the number of layouts. The ASSERT stops
  // the test on a wrong count, because the reads below go up to layout 98.
  ASSERT_EQ((Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 16) - LayoutAt(screen, 0)) / sizeof(RowLayout), 99u);
  // The number is the index plus one, padded with a space to two digits: index 8 gives " 9." and
  // index 9 gives "10.". The pairs cover both sides of that change and both ends of the list.
  for (const auto& [r, number] : std::vector<std::pair<uint32_t, std::string>>{{0, " 1."}, {8, " 9."}, {9, "10."}, {98, "99."}}) {
    EXPECT_EQ(ReadCell(LayoutAt(screen, r), 0).text, number) << r;
  }
  const uint32_t layout = LayoutAt(screen, 0);
  EXPECT_EQ(Peek<int32_t>(layout), 13);
  EXPECT_EQ(ReadCell(layout, 12).text, "pts/end");
  // Cells 0 and 1: -3 is line 0 at offset -3, 105 line 1 at offset 5; 188 is line 2 at offset -12.
  EXPECT_EQ(std::pair(ReadCell(layout, 0).x, ReadCell(layout, 0).y), std::pair(-3 * kCellWidth, 0.0f));
  EXPECT_EQ(std::pair(ReadCell(layout, 1).x, ReadCell(layout, 1).y), std::pair(5 * kCellWidth, kCellHeight));
  EXPECT_EQ(std::pair(ReadCell(layout, 11).x, ReadCell(layout, 11).y), std::pair(-12 * kCellWidth, 2 * kCellHeight));
  // Each triple is visible, takes_row_colour and alt_font of one cell. Only the number in cell 0
  // and the text in cell 12 start visible; the eleven between them start with 0.
  const std::vector<std::vector<uint8_t>> flags = {
      {1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 1},
      {0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {1, 1, 0}};
  for (uint32_t i = 0; i < flags.size(); ++i) {
    const TestCell cell = ReadCell(layout, i);
    EXPECT_THAT(std::vector<uint8_t>({cell.visible, cell.takes_row_colour, cell.alt_font}), ElementsAreArray(flags[i]))
        << i;
  }
}

TEST_F(RankingPagesTest, ASecondRunReusesTheRowsAndHidesTheirCells) {
  const uint32_t screen = NewLocalScreen(0, 1, -1);
  GiveItemLayer(screen);
  Call(sym::LocalRankingScreen_BuildRows, screen);
  const uint32_t row = Slot(screen, offsetof(LocalRankingScreen, row_slots), 4);
  // Row 4 is made to look used: two cells in its layout, cell 1 unhidden and a fixed colour of
  // 0x11. The second build has to hide the cell and put the colour back to 0xFFFFFFFF while
  // keeping the row object itself.
  WriteLayout(row + offsetof(RankingRow, layout), 2, {{}, {}});
  Poke<uint8_t>(RowCellAt(row, 1) + offsetof(Task, hidden), 0);
  Poke<uint32_t>(row + offsetof(RankingRow, fixed_colour), 0x11);
  const size_t children = ListChildren(screen + offsetof(TaskGroup, parallel)).size();
  Call(sym::LocalRankingScreen_BuildRows, screen);
  EXPECT_EQ(ListChildren(screen + offsetof(TaskGroup, parallel)).size(), children);
  EXPECT_EQ(Slot(screen, offsetof(LocalRankingScreen, row_slots), 4), row);
  EXPECT_EQ(CellHidden(row, 1), 1);
  EXPECT_EQ(Peek<uint32_t>(row + offsetof(RankingRow, fixed_colour)), 0xFFFFFFFFu);
  // The layouts are replaced, not appended: a second build that only added to them would give 198.
  EXPECT_EQ((Peek<uint32_t>(screen + offsetof(RankingList, layouts) + 16) - LayoutAt(screen, 0)) / sizeof(RowLayout), 99u);
}

TEST_F(RankingPagesTest, AListWithoutCaptionBuildsItsRowsWithoutTitle) {
  const uint32_t screen = NewLocalScreen(0, 0, -1);
  // With a caption of 0 there is no widget to take the title, so BuildRows must skip that call and
  // carry on. Slot 98 is the last of the 99, so a row there shows that building ran to the end.
  Poke<uint32_t>(screen + offsetof(LocalRankingScreen, caption), 0);
  GiveItemLayer(screen);
  Call(sym::LocalRankingScreen_BuildRows, screen);
  EXPECT_THAT(events_, IsEmpty());
  EXPECT_NE(Slot(screen, offsetof(LocalRankingScreen, row_slots), 98), 0u);
}

TEST_F(RankingPagesTest, TheOnlineRowsGetTheHighlightBarOnce) {
  const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
  GiveItemLayer(screen);
  Call(sym::OnlineRankingScreen_BuildRows, screen);
  Call(sym::OnlineRankingScreen_BuildRows, screen);
  // Both builds set the title, but the bar is made by the first alone; a second bar would show up
  // as a fourth event.
  EXPECT_THAT(events_, ElementsAre("title 'Leaderboard'", "highlight bar", "title 'Leaderboard'"));
  EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, row_count)), 101);
  // The online list has 101 rows, two more than the local one, so its last slot and layout have
  // index 100.
  EXPECT_NE(Slot(screen, offsetof(OnlineRankingScreen, row_slots), 100), 0u);
  const uint32_t layout = LayoutAt(screen, 100);
  EXPECT_EQ(Peek<int32_t>(layout), 10);
  EXPECT_EQ(ReadCell(layout, 0).text, "rank:");
  EXPECT_EQ(ReadCell(layout, 9).text, "online!");
  // With the bias 10: -10 is line 0 at offset -10, 95 line 1 at offset -5.
  EXPECT_EQ(std::pair(ReadCell(layout, 0).x, ReadCell(layout, 0).y), std::pair(-10 * kCellWidth, 0.0f));
  EXPECT_EQ(std::pair(ReadCell(layout, 1).x, ReadCell(layout, 1).y), std::pair(-5 * kCellWidth, kCellHeight));
  // Both flags differ from the local row, where cell 2 has takes_row_colour 1 and cell 7 has
  // alt_font 0, so a mix-up of the two screens would show here.
  EXPECT_EQ(ReadCell(layout, 2).takes_row_colour, 0);
  EXPECT_EQ(ReadCell(layout, 7).alt_font, 1);
}

// ---- The visible page -----------------------------------------------------

TEST_F(RankingPagesTest, TheLocalPageFollowsTheSelection) {
  struct Case {
    const char* name;
    int32_t first, selected;
    int32_t first_after;
    uint8_t up_hidden, down_hidden;
  };
  // With 10 rows and a page of 6 the first row can be 0 to 4. Selection 8 lies below a page
  // starting at 0, so the first row becomes 8 - 6 + 1 = 3; selection 2 above a page starting at 4
  // becomes the first row itself. -1 and 10 name no row and move nothing. A first row of 7 is
  // clamped to 10 - 6 = 4. The up arrow hides at 0, the down arrow at 4.
  const std::vector<Case> cases = {
      {"below the page", 0, 8, 3, 0, 0},  {"above the page", 4, 2, 2, 0, 0},
      {"no selection", 2, -1, 2, 0, 0},   {"past the rows", 1, 10, 1, 0, 0},
      {"the last page", 4, 9, 4, 0, 1},   {"the top", 0, 0, 0, 1, 0},
      {"clamped to the last page", 7, -1, 4, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = NewLocalScreen(0, 1, -1);
    GivePageRows(screen, 10, 6);
    GiveArrows(screen);
    Poke<int32_t>(screen + offsetof(RankingList, first_visible), test.first);
    Poke<int32_t>(screen + offsetof(RankingList, selected), test.selected);
    Call(sym::LocalRankingScreen_RefreshPage, screen);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, first_visible)), test.first_after);
    std::vector<int32_t> page;
    for (int32_t i = test.first_after; i < test.first_after + 6; ++i) page.push_back(i);
    // The check looks at the ten rows, not just the six on the page, so a row left showing outside
    // the page fails as well.
    EXPECT_THAT(ShownRows(screen, 10), ElementsAreArray(page));
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, up_arrow)), test.up_hidden);
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, down_arrow)), test.down_hidden);
    // The page's top is -0.5 of the height 200, the pitch 1.5 lines of 16.
    EXPECT_EQ(RowY(screen, uint32_t(test.first_after)), -100.0f);
    EXPECT_EQ(RowY(screen, uint32_t(test.first_after + 1)), -76.0f);
  }
}

TEST_F(RankingPagesTest, AnEmptyLocalListShowsOneMessageByItsLoadStatus) {
  struct Case {
    int32_t status;
    std::string text;
  };
  // No rows are given here, so the refresh takes its message path. Statuses 3 and 6 select the
  // text about a failed read, 1 and 0 the plain empty one.
  const std::vector<Case> cases = {{3, "The ranking could not be read"}, {6, "The ranking could not be read"},
                                   {1, "No entries yet"}, {0, "No entries yet"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.status);
    const uint32_t screen = NewLocalScreen(0, 1, -1);
    GiveArrows(screen);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, load_status), test.status);
    Call(sym::LocalRankingScreen_RefreshPage, screen);
    const uint32_t first = Peek<uint32_t>(screen + offsetof(LocalRankingScreen, message));
    // The local screen makes a new message on each refresh, so both events are logged twice. The
    // first address has to be saved before this call because the field then points to the second
    // message.
    Call(sym::LocalRankingScreen_RefreshPage, screen);
    const uint32_t second = Peek<uint32_t>(screen + offsetof(LocalRankingScreen, message));
    EXPECT_THAT(events_, ElementsAre("message '" + test.text + "' 1 0", "help 4 0", "message '" + test.text + "' 1 0",
                                     "help 4 0"));
    EXPECT_EQ(Peek<int32_t>(first + offsetof(Task, state)), 2) << "the first run's message goes";
    EXPECT_EQ(Peek<int32_t>(second + offsetof(Task, state)), 0);
    EXPECT_THAT(ListChildren(screen + offsetof(TaskGroup, parallel)), Contains(second));
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, up_arrow)), 1);
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, down_arrow)), 1);
  }
}

TEST_F(RankingPagesTest, TheOnlinePageFollowsTheBoard) {
  struct Case {
    const char* name;
    int32_t rows;
    std::vector<uint32_t> ranks;
    int32_t total, first, selected;
    int32_t first_after;
    std::vector<int32_t> shown;
    uint8_t up_hidden, down_hidden;
  };
  // The loaded rows are a window on a longer board, and the arrows follow the board. Selection 7
  // makes row 7 - 6 + 1 = 2 the first, so the page ends at rank 18: with a total of 50 the down
  // arrow shows, with 18 it hides. The up arrow shows there because the page starts at rank 13.
  const std::vector<Case> cases = {
      {"fewer rows than a page", 4, {1, 2, 3, 4}, 4, 0, 3, 0, {0, 1, 2, 3}, 1, 1},
      {"the top of a long board", 8, {1, 2, 3, 4, 5, 6, 7, 8}, 50, 0, 0, 0, {0, 1, 2, 3, 4, 5}, 1, 0},
      {"further down", 8, {11, 12, 13, 14, 15, 16, 17, 18}, 50, 0, 7, 2, {2, 3, 4, 5, 6, 7}, 0, 0},
      {"the end of the board", 8, {11, 12, 13, 14, 15, 16, 17, 18}, 18, 2, 7, 2, {2, 3, 4, 5, 6, 7}, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
    GivePageRows(screen, test.rows, 6);
    GiveArrows(screen);
    std::vector<std::pair<uint32_t, uint64_t>> records;
    for (const uint32_t rank : test.ranks) records.emplace_back(rank, 1000 + rank);
    GiveRecords(screen, records);
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, total_entries), test.total);
    Poke<int32_t>(screen + offsetof(RankingList, first_visible), test.first);
    Poke<int32_t>(screen + offsetof(RankingList, selected), test.selected);
    Call(sym::OnlineRankingScreen_RefreshPage, screen);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(RankingList, first_visible)), test.first_after);
    // With 4 rows and a page of 6 the page ends at the last row, so the expected rows are listed
    // per case, not counted off from the first one.
    EXPECT_THAT(ShownRows(screen, test.rows), ElementsAreArray(test.shown));
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, up_arrow)), test.up_hidden);
    EXPECT_EQ(ArrowHidden(screen, offsetof(RankingList, down_arrow)), test.down_hidden);
  }
}

TEST_F(RankingPagesTest, TheOnlineMessageIsKeptWhileEmptyAndRemovedOnceRowsCome) {
  const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
  GiveArrows(screen);
  Call(sym::OnlineRankingScreen_RefreshPage, screen);
  const uint32_t message = Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, message));
  // The second refresh must find the message in the field and leave it, which the single event and
  // the unchanged address show. The local screen, by contrast, replaces its message each time.
  Call(sym::OnlineRankingScreen_RefreshPage, screen);
  EXPECT_THAT(events_, ElementsAre("message 'Nobody has played this yet' 1 0"));
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, message)), message);

  // Still appearing, it would not close when asked: it is removed outright.
  GivePageRows(screen, 2, 6);
  GiveRecords(screen, {{1, 1}, {2, 2}});
  Call(sym::OnlineRankingScreen_RefreshPage, screen);
  EXPECT_EQ(Peek<int32_t>(message + offsetof(Task, state)), 2);
  // The pointer has to be dropped in the same refresh that removes the message; otherwise the next
  // refresh would take the old widget for a live one.
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, message)), 0u);

  // A shown message is asked to close and goes through its closing state.
  const uint32_t shown = Alloc(sizeof(TextWidget));
  // With Widget_IdleStub as its state routine the message counts as fully shown. The refresh then
  // swaps in Widget_FinishStub and leaves the task state at 0, where the message above went
  // straight to 2.
  Poke<uint32_t>(shown + offsetof(Widget, state_routine), Addr(sym::Widget_IdleStub));
  Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, message), shown);
  Call(sym::OnlineRankingScreen_RefreshPage, screen);
  EXPECT_EQ(Peek<uint32_t>(shown + offsetof(Widget, state_routine)), Addr(sym::Widget_FinishStub));
  EXPECT_EQ(Peek<int32_t>(shown + offsetof(Task, state)), 0);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, message)), 0u);
}

TEST_F(RankingPagesTest, TheHighlightBarMarksTheOwnRowOnThePage) {
  struct Case {
    const char* name;
    uint64_t own;
    std::vector<std::string> bar;
    float offset_y;
  };
  // The bar is 8 x 40 wide and 16 x 1.5 - 2 high; the row at index 2 sits at -100 + 2 x 24.
  const std::vector<Case> cases = {
      {"on the page", 1003, {"bar show 0", "bar size 320.000000 22.000000", "bar show 1"}, 52.0f},
      {"not on the page", 1009, {"bar show 0"}, 0.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
    GiveItemLayer(screen);
    Call(sym::OnlineRankingScreen_BuildRows, screen);
    GivePageRows(screen, 8, 6);
    GiveArrows(screen);
    GiveRecords(screen, {{1, 1001}, {2, 1002}, {3, 1003}, {4, 1004}, {5, 1005}, {6, 1006}, {7, 1007}, {8, 1008}});
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, total_entries), 8);
    Poke<uint64_t>(screen + offsetof(OnlineRankingScreen, own_xuid), test.own);
    // BuildRows makes the bar, so its address can be read only after that call. The events of the
    // build are cleared next, leaving those of the refresh alone to compare.
    const uint32_t bar = Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, highlight));
    events_.clear();
    Call(sym::OnlineRankingScreen_RefreshPage, screen);
    EXPECT_THAT(events_, ElementsAreArray(test.bar));
    EXPECT_EQ(Peek<float>(bar + offsetof(Widget, position) + 4), test.offset_y);
  }
}

}  // namespace
}  // namespace orvane::main_image
