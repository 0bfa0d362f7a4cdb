/*
 * Runs the ranking list's routines by symbol on objects in guest memory and checks the words they
 * leave there. The shared fixture stands in for the screen's operations, sounds and base calls and
 * writes each as a line of text into events_, so one comparison covers both what ran and in which
 * order. The tests follow the life of a list: construction, build, input, the response to a new
 * selection, the result and the teardown. Input compares selected with reported_selected and
 * reports a difference, and most setups write both fields for that reason. Allocation failures are
 * injected by count, so those tests depend on the order in which the routines allocate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class RankingListTest : public RankingTest {
 protected:
  // Takes a signed pad because the input tests also store -1 and 5, which lie outside the range
  // the list reads.
  void SetActivePad(int32_t pad) { Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), pad); }
  // Reads the word as signed, so a field that holds "none" compares equal to -1.
  int32_t Field(uint32_t list, uint32_t offset) { return Peek<int32_t>(list + offset); }
};

// ---- Construction ---------------------------------------------------------

TEST_F(RankingListTest, ConstructionSetsUpFontsSelectionAndHelpList) {
  // The word that receives the chosen row. The constructor keeps its address in Widget::first, and
  // the report writes through it at the end.
  const uint32_t result = Alloc(4);
  const uint32_t list = HeapAlloc(sizeof(RankingList));
  std::vector<std::pair<uint32_t, float>> sprites;
  // Replaces the sprite constructor. It gives the new object a function table in its first word
  // and notes the font table and the scale it was called with, which are not otherwise visible
  // from the list.
  RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition, [&](PPCContext& ctx, uint8_t*) {
    Poke<uint32_t>(uint32_t(ctx.r3), TestFontTable());
    sprites.emplace_back(uint32_t(ctx.r4), float(ctx.f1));
  });
  EXPECT_EQ(Call<uint32_t>(sym::RankingList_RankingList, list, result), list);
  EXPECT_EQ(Peek<uint32_t>(list), list_table_);
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(Widget, first)), result);
  EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 1) << "starts active";
  EXPECT_EQ(Peek<int32_t>(list + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(list + offsetof(Widget, name)), "Rankng");
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, font_table)), kFontTableRoot);
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, second_font_table)), kSecondFontTableRoot);
  EXPECT_EQ(Peek<float>(list + offsetof(RankingList, font_scale)), kFontScale);
  EXPECT_EQ(Peek<float>(list + offsetof(RankingList, second_font_scale)), kFontScale);
  // The order counts too: the first font is created before the second. The allocation counts in
  // the failure tests rest on the same order.
  EXPECT_THAT(sprites, ElementsAre(std::pair(kFontTableRoot, kFontSizeFactor * kFontScale),
                                   std::pair(kSecondFontTableRoot, kSecondFontScale)))
      << "the second font is not scaled by the list's factor";
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(list + offsetof(RankingList, font))));
  EXPECT_TRUE(IsLiveBlock(Peek<uint32_t>(list + offsetof(RankingList, second_font))));
  EXPECT_EQ(PeekVec(list + offsetof(RankingList, list_width)), std::pair(kListWidth, kListHeight));
  EXPECT_EQ(Field(list, offsetof(RankingList, row_count)), 0);
  EXPECT_EQ(Field(list, offsetof(RankingList, page_size)), 0);
  EXPECT_THAT(VectorWords(list + offsetof(RankingList, layouts)), IsEmpty());
  EXPECT_THAT(VectorWords(list + offsetof(RankingList, rows)), IsEmpty());
  EXPECT_EQ(Field(list, offsetof(RankingList, selected)), 0);
  // Starts different from selected, which is 0, so the first input frame sees a change and reports
  // row 0. The -1 also tells the selection response that there is no earlier row.
  EXPECT_EQ(Field(list, offsetof(RankingList, reported_selected)), -1);
  EXPECT_EQ(Field(list, offsetof(RankingList, first_visible)), 0);
  EXPECT_EQ(Field(list, offsetof(RankingList, shown_first_visible)), -1);
  // The help list is reachable in two ways, through content_list and as the single child of the
  // parallel list, and both must give the same object.
  const uint32_t help = Peek<uint32_t>(list + offsetof(Widget, content_list));
  EXPECT_THAT(events_, ElementsAre("help list rankhelp"));
  EXPECT_THAT(ListChildren(list + offsetof(TaskGroup, parallel)), ElementsAre(help));
}

TEST_F(RankingListTest, WithoutRoomAFontOrTheHelpListStaysNull) {
  struct Case {
    const char* name;
    // Counts the constructor's own allocations from 1. The proxies take 1 and 2, so the first font
    // is 3, the second font 4 and the help list 5.
    uint32_t failing;  // the fonts, then the help list
    bool font, second_font, help;
  };
  // The two vectors' proxies come first.
  const std::vector<Case> cases = {
      {"the first font", 3, false, true, true},
      {"the second font", 4, true, false, true},
      {"the help list", 5, true, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Allocated before the failing allocator exists, so the list's own block does not enter the
    // count.
    const uint32_t list = HeapAlloc(sizeof(RankingList));
    {
      // Without a second argument just the numbered allocation fails. In the first case number 3
      // fails, while 4 and 5 still give a second font and a help list.
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::RankingList_RankingList, list, uint32_t{0});
    }
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, font)) != 0, test.font);
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, second_font)) != 0, test.second_font);
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(Widget, content_list)) != 0, test.help);
    EXPECT_EQ(Field(list, offsetof(RankingList, reported_selected)), -1) << "construction goes on";
  }
}

// ---- Build ----------------------------------------------------------------

// A hub without its pad part: there is no repeat to set, and the build runs
// the screen's operations as with one.
TEST_F(RankingListTest, WithoutAPadPartTheBuildSetsNoRepeat) {
  const uint32_t list = NewList();
  // Cleared beforehand, so that a zero after the build proves that nothing was written. The build
  // with a pad part sets all 32 bits here.
  Poke<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask), 0);
  // Detaches the mapping from the hub. The memory at mapping_ stays readable, which the last check
  // of this test needs.
  DropInputMapping();
  Call(sym::RankingList_Build, list);
  EXPECT_THAT(events_, ElementsAre("base build", "build rows", "fill rows", "size 300 200", "refresh"));
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0u);
}

TEST_F(RankingListTest, TheBuildPlacesTheArrowsAndRunsTheScreensOperationsInOrder) {
  const uint32_t list = NewList();
  Poke<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask), 0);
  Call(sym::RankingList_Build, list);
  EXPECT_THAT(events_, ElementsAre("base build", "build rows", "fill rows", "size 300 200", "refresh"));
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_delay)), 20u);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_interval)), 3u);

  // The arrows sit outside the visible area on both sides of the centre. Half of 200 is 100, so
  // the lower arrow starts at 100, and the upper one goes a full line higher than the opposite
  // edge: -(100 + 16) = -116.
  const uint32_t up = Peek<uint32_t>(list + offsetof(RankingList, up_arrow));
  const uint32_t down = Peek<uint32_t>(list + offsetof(RankingList, down_arrow));
  // Edge 0.5 of the height 200, a line of 16.
  EXPECT_EQ(PeekVec(up + offsetof(ItemWidget, position)), std::pair(0.0f, -116.0f));
  EXPECT_EQ(PeekVec(down + offsetof(ItemWidget, position)), std::pair(0.0f, 100.0f));
  EXPECT_EQ(Narrow(ReadWideString(up + offsetof(ItemWidget, text))), "^");
  EXPECT_EQ(Narrow(ReadWideString(down + offsetof(ItemWidget, text))), "vv");
  EXPECT_EQ(Peek<uint8_t>(up + offsetof(Task, hidden)), 0);
  EXPECT_EQ(Peek<uint8_t>(down + offsetof(Task, hidden)), 0);
  // The arrow borrows the list's first font instead of creating its own, so the font has to
  // outlive the arrow's drawing.
  EXPECT_EQ(Peek<uint32_t>(up + offsetof(ItemWidget, font)), Peek<uint32_t>(list + offsetof(RankingList, font)));
  // Up is linked before down, and nothing else is put under the display node by the build.
  EXPECT_THAT(ListChildren(Peek<uint32_t>(list + offsetof(Widget, display_node))), ElementsAre(up, down));
}

TEST_F(RankingListTest, ABuildWithoutFontShowsTheBaseBuildAlone) {
  uint32_t list = 0;
  {
    // The list, its vectors' proxies, then the font.
    xrt::testkit::FailingAllocator fail(4);
    list = NewList();
  }
  // With no first font the build stops right after the base build: no arrows, no rows, no size and
  // no refresh.
  Call(sym::RankingList_Build, list);
  EXPECT_THAT(events_, ElementsAre("base build"));
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, up_arrow)), 0u);
}

TEST_F(RankingListTest, AnArrowWithoutRoomIsLeftOut) {
  const uint32_t list = NewList();
  {
    // The count starts inside the build, whose first allocation is the up arrow. The down arrow is
    // a later one and succeeds.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::RankingList_Build, list);
  }
  const uint32_t down = Peek<uint32_t>(list + offsetof(RankingList, down_arrow));
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, up_arrow)), 0u);
  EXPECT_THAT(ListChildren(Peek<uint32_t>(list + offsetof(Widget, display_node))), ElementsAre(down));
  // A missing arrow does not stop the build; the operations are the same as with both arrows.
  EXPECT_THAT(events_, ElementsAre("base build", "build rows", "fill rows", "size 300 200", "refresh"));
}

// ---- Input ----------------------------------------------------------------

TEST_F(RankingListTest, InputMovesTheSelectionWithWrapAndDecidesOrCancels) {
  struct Case {
    const char* name;
    // The state before the call. Where reported differs from selected, as in the first frame, the
    // call reports even though no button is down.
    int32_t rows, selected, reported, pad;
    uint32_t repeat, pressed;
    // Expected in both selected and reported_selected, since a call never leaves a change
    // unreported in these cases.
    int32_t selected_after;
    std::vector<std::string> events;
  };
  // Bit 0x80000 moves down and 0x40000 moves up, and the result wraps over the row count: with 5
  // rows, 0 up gives 4 and 4 down gives 0. Both bits together make no net move, so nothing is
  // reported. The pads 4 and 5 mark the upper bound of the accepted range.
  const std::vector<Case> cases = {
      {"down", 5, 1, 1, 0, 0x80000, 0, 2, {"select 2 1", "sound 5 on 1", "refresh"}},
      {"up on row 0 wraps to the last", 5, 0, 0, 0, 0x40000, 0, 4, {"select 4 0", "sound 5 on 1", "refresh"}},
      {"down on the last wraps to 0", 5, 4, 4, 0, 0x80000, 0, 0, {"select 0 4", "sound 5 on 1", "refresh"}},
      {"up and down cancel out at row 0", 5, 0, 0, 0, 0xC0000, 0, 0, {}},
      {"one row never moves", 1, 0, 0, 0, 0x80000, 0, 0, {}},
      {"the first frame reports without sound", 5, 0, -1, 0, 0, 0, 0, {"select 0 -1", "refresh"}},
      {"no rows: no move", 0, 0, 0, 0, 0x80000, 0, 0, {}},
      {"controller 5 is ignored", 5, 1, 1, 5, 0x80000, 0x1, 1, {}},
      {"controller -1 is ignored", 5, 1, 1, -1, 0x80000, 0x2, 1, {}},
      {"controller 4 reads", 5, 1, 1, 4, 0x80000, 0, 2, {"select 2 1", "sound 5 on 1", "refresh"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewList();
    GiveRows(list, test.rows);
    Poke<int32_t>(list + offsetof(RankingList, selected), test.selected);
    Poke<int32_t>(list + offsetof(RankingList, reported_selected), test.reported);
    SetActivePad(test.pad);
    // Buttons are set for pads 0 to 4 alone; cast to unsigned, -1 would become 4294967295.
    if (test.pad >= 0 && test.pad <= 4) Press(uint32_t(test.pad), test.repeat, test.pressed);
    // Drops whatever the setup logged, so the comparison sees the events of this one call.
    events_.clear();
    Call(sym::RankingList_HandleInput, list);
    EXPECT_EQ(Field(list, offsetof(RankingList, selected)), test.selected_after);
    EXPECT_EQ(Field(list, offsetof(RankingList, reported_selected)), test.selected_after);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(State(list), kInitialState) << "no decision, no cancel";
  }
}

TEST_F(RankingListTest, DecideWinsOverCancel) {
  struct Case {
    const char* name;
    uint32_t pressed;
    std::vector<std::string> events;
    CodeSymbol state;
  };
  const std::vector<Case> cases = {
      {"decide", 0x1, {"row 2 2"}, sym::Widget_DecidedState},
      {"cancel", 0x2, {"sound 3 on 1"}, sym::Widget_CancelledState},
      {"both", 0x3, {"row 2 2"}, sym::Widget_DecidedState},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Runs with no rows as well: a decision or a cancel is handled the same way whether or not
    // there is anything to select.
    for (const int32_t rows : {0, 5}) {
      const uint32_t list = NewList();
      GiveRows(list, rows);
      Poke<int32_t>(list + offsetof(RankingList, selected), 2);
      // Equal to selected, so no selection report mixes into the log and the decision or cancel
      // stands alone.
      Poke<int32_t>(list + offsetof(RankingList, reported_selected), 2);
      SetActivePad(1);
      Press(1, 0, test.pressed);
      events_.clear();
      Call(sym::RankingList_HandleInput, list);
      EXPECT_THAT(events_, ElementsAreArray(test.events)) << "with " << rows << " rows";
      EXPECT_EQ(State(list), Addr(test.state));
    }
  }
}

// ---- Selection response ---------------------------------------------------

TEST_F(RankingListTest, TheSelectionMarksTheNewRowAndRestoresThePreviousOne) {
  struct Case {
    const char* name;
    int32_t selected, previous;
    std::vector<uint32_t> colours;  // of rows 0 to 2, all 0x123 before
    std::vector<std::string> events;
  };
  constexpr uint32_t kOld = 0x123;
  // The two indices are checked separately. A new index outside the rows still restores the
  // previous row but plays no sound; a previous index of 9 restores nothing, yet the sound plays.
  // A previous index of -1 means that there was no selection before, so the first report is
  // silent.
  const std::vector<Case> cases = {
      {"a move", 2, 0, {kRowNormal, kOld, kRowSelected}, {"sound 5 on 1", "refresh"}},
      {"the first report", 1, -1, {kOld, kRowSelected, kOld}, {"refresh"}},
      {"a new index outside the rows", 7, 1, {kOld, kRowNormal, kOld}, {"refresh"}},
      {"a previous index outside the rows", 0, 9, {kRowSelected, kOld, kOld}, {"sound 5 on 1", "refresh"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t list = NewList();
    GiveRows(list, 3);
    for (uint32_t i = 0; i < 3; ++i) Poke<uint32_t>(ListRow(list, i) + offsetof(RankingRow, row_colour), kOld);
    events_.clear();
    Call(sym::RankingList_SelectionChanged, list, SelectionArgument(test.selected, test.previous));
    EXPECT_THAT(std::vector<uint32_t>({RowColour(list, 0), RowColour(list, 1), RowColour(list, 2)}),
                ElementsAreArray(test.colours));
    EXPECT_THAT(events_, ElementsAreArray(test.events));
  }
}

TEST_F(RankingListTest, NoPageRefreshWithoutRows) {
  const uint32_t list = NewList();
  GiveRows(list, 2);
  // Sets the count to 0 while the two row objects stay in the vector. The colour and the sound
  // still follow the vector; the refresh alone depends on row_count.
  Poke<int32_t>(list + offsetof(RankingList, row_count), 0);
  Call(sym::RankingList_SelectionChanged, list, SelectionArgument(1, 0));
  EXPECT_THAT(events_, ElementsAre("sound 5 on 1"));
  EXPECT_EQ(RowColour(list, 1), kRowSelected);
}

// ---- Result, sound and teardown -------------------------------------------

TEST_F(RankingListTest, TheReportGivesTheSelectedRowOrMinusOne) {
  struct Case {
    const char* name;
    int32_t status;
    bool has_result;
    int32_t reported;
  };
  // Status -1 is the one value that reports -1. Other statuses, 0 included, report the selected
  // row 3.
  const std::vector<Case> cases = {
      {"a cancel", -1, true, -1},
      {"a decision", 1, true, 3},
      {"another status", 0, true, 3},
      {"no result word", 1, false, 77},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t result = Alloc(4);
    // A value the report never writes in these cases, so 77 afterwards means that the word was
    // left alone.
    Poke<int32_t>(result, 77);
    const uint32_t list = NewList(test.has_result ? result : 0);
    Poke<int32_t>(list + offsetof(RankingList, selected), 3);
    Call(sym::RankingList_ReportAndClose, list, test.status);
    EXPECT_EQ(Peek<int32_t>(result), test.reported);
    // The list finishes in each case, also when there is no result word to write.
    EXPECT_EQ(State(list), Addr(sym::Widget_FinishStub));
  }
}

TEST_F(RankingListTest, TheActivationSoundGoesOnTheFirstFreeSlot) {
  const uint32_t list = NewList();
  Call(sym::RankingList_PlayActivateSound, list);
  EXPECT_THAT(events_, ElementsAre("sound 1 on 1"));
}

TEST_F(RankingListTest, TheDestructorReleasesFontsRowsAndLayouts) {
  const uint32_t list = NewList();
  GiveRows(list, 2);
  // The long text makes the layout's string hold its characters outside its own buffer, so the
  // teardown has more than a flat record to release.
  const uint32_t layout = NewLayout(1, {{.text = "a text longer than the buffer"}});
  Call(sym::RowLayoutList_Append, list + offsetof(RankingList, layouts), layout);
  const uint32_t font = Peek<uint32_t>(list + offsetof(RankingList, font));
  const uint32_t second = Peek<uint32_t>(list + offsetof(RankingList, second_font));
  // Read before the call, like the two fonts, because the destructor empties the vector that leads
  // to the row.
  const uint32_t row = ListRow(list, 0);
  font_events_.clear();
  Call(sym::RankingList_Destructor, list);
  EXPECT_THAT(font_events_, ElementsAre(FontEvent{FontEvent::kDelete, font}, FontEvent{FontEvent::kDelete, second}));
  EXPECT_THAT(events_, ElementsAre("widget destructor"));
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, rows) + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(list + offsetof(RankingList, layouts) + 12), 0u);
  EXPECT_TRUE(IsLiveBlock(row)) << "the rows go with the child lists";
}

TEST_F(RankingListTest, TheDestructorSkipsMissingFonts) {
  uint32_t list = 0;
  {
    // Here the list's block is allocated inside the scope and is number 1, the proxies are 2 and
    // 3, and everything from 4 on fails. So both fonts and the help list are missing.
    xrt::testkit::FailingAllocator fail(4, xrt::testkit::FailingAllocator::After::kFail);
    list = HeapAlloc(sizeof(RankingList));
    Call(sym::RankingList_RankingList, list, uint32_t{0});
  }
  font_events_.clear();
  events_.clear();
  Call(sym::RankingList_Destructor, list);
  // A null font must not reach the delete call, while the base destructor still runs.
  EXPECT_THAT(font_events_, IsEmpty());
  EXPECT_THAT(events_, ElementsAre("widget destructor"));
}

}  // namespace
}  // namespace orvane::main_image
