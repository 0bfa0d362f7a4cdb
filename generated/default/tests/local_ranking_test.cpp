/*
 * Exercises a list screen of ranking records in guest memory by calling its routines through their
 * symbols and reading back the words they wrote. The fixture registers doubles for routines the
 * screen calls, and these record their calls as text in events_, so a test can check which calls
 * were made and in what order. A test builds a screen with Screen(), pokes the fields its case
 * needs, calls a routine and compares events_, the state routine and the sub-state. Longer work
 * such as the load appears as a task in the screen's child list plus a sub-state that a later
 * RunState call runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr uint32_t kLoadTaskSize = 96;

// Keeps the addresses the doubles were given and a snapshot of the screen built last. WorkTasks
// and the name fill double depend on that snapshot, so they give right answers just for the screen
// that the latest Screen() call returned.
class LocalRankingTest : public RankingTest {
 protected:
  LocalRankingTest() {
    SeedPageDoubles();
    // These two table slots get the real routines, so a call made through the table for input or
    // for a choice reaches the screen's own code.
    Poke<uint32_t>(local_table_ + 4 * kListSlotHandleInput, Addr(sym::LocalRankingScreen_HandleInput));
    Poke<uint32_t>(local_table_ + 4 * kListSlotReport, Addr(sym::LocalRankingScreen_OnChoice));
    RegisterRoutine(ThisImage(), sym::Widget_Open, [this](PPCContext&, uint8_t*) { events_.push_back("open"); });
    RegisterRoutine(ThisImage(), sym::Widget_AcknowledgeChoice, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("acknowledge " + std::to_string(uint32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::ListWidget_ShowEntryText, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("prompt " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("close message " + std::to_string(int32_t(ctx.r4)));
      // r3 carries the return value, so whoever closes a message through this double sees a
      // non-zero answer.
      ctx.r3 = 1;
    });
    // Builds a plain task group in the block at r3, which gives the screen a real task to link,
    // and keeps the two addresses it was passed. It writes no status, so load_status stays as the
    // test left it.
    RegisterRoutine(ThisImage(), sym::RankingLoadTask_RankingLoadTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      load_records_ = uint32_t(ctx.r4);
      load_status_ = uint32_t(ctx.r5);
      events_.push_back("load");
    });
    RegisterRoutine(ThisImage(), sym::PromptTask_PromptTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      // The 7 is a mark written through the address in r5. The choice test finds it again in
      // prompt_result, which shows that the screen passed the address of that word.
      Poke<int32_t>(uint32_t(ctx.r5), 7);
      events_.push_back("prompt task " + std::to_string(int32_t(ctx.r4)));
    });
    RegisterRoutine(ThisImage(), sym::NameFillTask_NameFillTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      // The text ends in 1 when r4 is the record table of the screen built last and in 0
      // otherwise, so the expected event needs no guest address.
      events_.push_back("name fill " + std::to_string(uint32_t(ctx.r4) == records_of_ ? 1 : 0));
    });
  }

  // The defaults give a screen opened from the menu, with kind filter -1 and with result 0, which
  // means no word to report the choice to.
  uint32_t Screen(int32_t opened_from_menu = 1, int32_t kind_filter = -1, uint32_t result = 0) {
    const uint32_t screen = NewLocalScreen(result, opened_from_menu, kind_filter);
    records_of_ = screen + offsetof(LocalRankingScreen, records);
    // Has to be counted straight after construction. Counted after a routine had linked a work
    // task, it would include that task and WorkTasks would leave it out.
    constructed_ = ListTasks(screen + offsetof(TaskGroup, sequence)).size();
    return screen;
  }
  int32_t Word(uint32_t screen, uint32_t offset) { return Peek<int32_t>(screen + offset); }
  void SetWord(uint32_t screen, uint32_t offset, int32_t value) { Poke<int32_t>(screen + offset, value); }
  // Slots lie back to back from the start of the table, so slot 5 begins five record sizes in. The
  // slot is not checked against the table's length.
  uint32_t Record(uint32_t screen, uint32_t slot) {
    return screen + offsetof(LocalRankingScreen, records) + slot * uint32_t(sizeof(LocalRankingRecord));
  }
  // Makes the row at this position show the record in this slot. Entries are 4-byte words, so
  // position 3 lies 12 bytes into display_order.
  void SetOrder(uint32_t screen, uint32_t position, int32_t slot) {
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, display_order) + 4 * position, slot);
  }
  // The tasks linked into the first child list after the construction's.
  std::vector<uint32_t> WorkTasks(uint32_t screen) {
    const std::vector<uint32_t> tasks = ListTasks(screen + offsetof(TaskGroup, sequence));
    // With 2 tasks from construction and 3 linked now, this returns the third. The construction's
    // tasks must still be linked, because a start iterator beyond the end of the list would be
    // undefined behaviour.
    return std::vector<uint32_t>(tasks.begin() + std::ptrdiff_t(constructed_), tasks.end());
  }
  std::vector<uint32_t> ListTasks(uint32_t list) { return ListChildren(list); }
  uint32_t SubState(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state)); }
  // Takes the index unchecked, so that a test can also set -1 or 5, outside the 0 to 4 whose
  // buttons the screen reads.
  void SetActivePad(int32_t pad) { Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), pad); }

  uint32_t load_records_ = 0;
  // Guest address that the load was given for its status, not the status itself.
  uint32_t load_status_ = 0;
  uint32_t records_of_ = 0;
  // Number of tasks in the first child list when Screen() returned, used by WorkTasks as the count
  // to skip.
  size_t constructed_ = 0;
};

// ---- Input ----------------------------------------------------------------

TEST_F(LocalRankingTest, InputStepsRowsAndPagesBySix) {
  struct Case {
    const char* name;
    int32_t rows, selected, first_visible;
    uint32_t repeat;
    int32_t selected_after, first_visible_after;
  };
  // The repeat bits are 0x40000 up, 0x80000 down, 0x20000 left and 0x10000 right. Paging moves the
  // selection and the first visible row by six and stops at the ends: from row 17 of 20, right
  // gives the last row 19, and the first visible row becomes 20 - 6 = 14. With four bits set at
  // once on row 0 of 20, up wraps to 19, down wraps back to 0, left stays at 0 and right goes to
  // 6.
  const std::vector<Case> cases = {
      {"up on row 0 wraps", 5, 0, 0, 0x40000, 4, 0},
      {"down on the last wraps", 5, 4, 0, 0x80000, 0, 0},
      {"one row keeps row 0", 1, 0, 0, 0xC0000, 0, 0},
      {"left to the top", 20, 4, 2, 0x20000, 0, 0},
      {"left by six", 20, 10, 8, 0x20000, 4, 2},
      {"right past the end", 20, 17, 15, 0x10000, 19, 14},
      {"right past the end of a short list", 4, 1, 0, 0x10000, 3, 0},
      {"right by six", 20, 3, 1, 0x10000, 9, 7},
      {"up, down, left and right in that order", 20, 0, 0, 0xF0000, 6, 6},
      {"no rows: nothing moves", 0, 3, 2, 0xF0000, 3, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    GiveRows(screen, test.rows);
    SetWord(screen, offsetof(RankingList, selected), test.selected);
    // The reported row starts equal to the selected one, so a "select" event can come just from a
    // move made in this call.
    SetWord(screen, offsetof(RankingList, reported_selected), test.selected);
    SetWord(screen, offsetof(RankingList, first_visible), test.first_visible);
    SetActivePad(2);
    Press(2, test.repeat);
    // Drops whatever the setup recorded, because the check below looks at the first event.
    events_.clear();
    Call(sym::LocalRankingScreen_HandleInput, screen);
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), test.selected_after);
    EXPECT_EQ(Word(screen, offsetof(RankingList, first_visible)), test.first_visible_after);
    EXPECT_EQ(Word(screen, offsetof(RankingList, reported_selected)), test.selected_after);
    const bool moved = test.selected_after != test.selected;
    // rfind with position 0 tests for a prefix. The equality works both ways: a move must report
    // first, and a frame without a move must not report at its start.
    EXPECT_EQ(!events_.empty() && events_[0].rfind("select ", 0) == 0, moved) << "reported only after a move";
    EXPECT_EQ(State(screen), kInitialState);
  }
}

TEST_F(LocalRankingTest, InputButtonsActInTheirOrderWithOrWithoutRows) {
  struct Case {
    const char* name;
    uint32_t pressed;
    int32_t pad;
    std::vector<std::string> events;
    uint32_t state;  // 0: unchanged
    int32_t all_kinds;
    bool device;
  };
  // The button bits are 0x1 decide, 0x2 cancel, 0x400 switch and 0x800 storage device. Each of the
  // first three cases also presses the buttons that come later in this order: 0xC03 holds all four
  // and decide wins, 0xC02 leaves cancel first, and 0xC00 leaves the switch before the storage
  // device.
  const std::vector<Case> cases = {
      {"decide", 0xC03, 0, {"row 2 2"}, Addr(sym::Widget_DecidedState), 0, false},
      {"cancel", 0xC02, 0, {"sound 3 on 1"}, Addr(sym::Widget_CancelledState), 0, false},
      {"switch", 0xC00, 0, {"sound 5 on 1"}, Addr(sym::Widget_RestartingState), 1, false},
      {"storage device", 0x800, 4, {"prompt -1 0", "sound 5 on 1"}, 0, 0, true},
      {"controller 5 is ignored", 0xC03, 5, {}, 0, 0, false},
      {"controller -1 is ignored", 0xC03, -1, {}, 0, 0, false},
  };
  for (const Case& test : cases) {
    // Zero rows shows that the buttons work on an empty list too. Five rows lets the down repeat
    // move the selection before a button is tested.
    for (const int32_t rows : {0, 5}) {
      SCOPED_TRACE(std::string(test.name) + " with " + std::to_string(rows) + " rows");
      const uint32_t screen = Screen();
      GiveRows(screen, rows);
      SetWord(screen, offsetof(RankingList, selected), 2);
      SetWord(screen, offsetof(RankingList, reported_selected), 2);
      SetActivePad(test.pad);
      // An index outside 0 to 4 gets no press. Converted to unsigned, -1 would become 4294967295.
      if (test.pad >= 0 && test.pad <= 4) Press(uint32_t(test.pad), 0x80000, test.pressed);
      events_.clear();
      Call(sym::LocalRankingScreen_HandleInput, screen);
      std::vector<std::string> got = events_;
      if (rows > 0 && test.pad >= 0 && test.pad <= 4) {
        // The down button moved the selection first.
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[0], "select 3 2");
        // Moving from row 2 to row 3 records three events, the first naming the new row and then
        // the old one. They are removed so that the rest can be compared with the button's events;
        // the assertion above stops the test before an erase beyond the end.
        got.erase(got.begin(), got.begin() + 3);
        std::vector<std::string> expected = test.events;
        // The case lists the event for an unmoved selection. Here the down repeat came first, so
        // decide reports row 3 instead of 2.
        if (!expected.empty() && expected[0] == "row 2 2") expected[0] = "row 3 3";
        EXPECT_THAT(got, ElementsAreArray(expected));
      } else {
        EXPECT_THAT(got, ElementsAreArray(test.events));
      }
      EXPECT_EQ(State(screen), test.state ? test.state : kInitialState);
      EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, all_kinds)), test.all_kinds);
      // The storage device button leaves the state routine alone and sets a sub-state instead. For
      // the other buttons the sub-state has to stay 0.
      EXPECT_EQ(SubState(screen), test.device ? Addr(sym::LocalRankingScreen_ChooseStorageDevice) : 0u);
    }
  }
}

// The selection's response may hand the input to another controller within
// the frame: the buttons tested after it are the new controller's.
TEST_F(LocalRankingTest, TheButtonsAfterTheSelectionResponseAreThoseOfTheControllerThenActive) {
  struct Case {
    const char* name;
    int32_t switched_to;
    uint32_t its_pressed;
    uint32_t state;  // 0: unchanged
    int32_t all_kinds;
  };
  // Controller 0 presses all four buttons in each case, yet none of them may act once the response
  // has switched away. In the second case controller 1 presses just the switch, so all_kinds
  // becomes 1 although controller 0 was also pressing decide, which comes earlier in the order.
  const std::vector<Case> cases = {
      {"to a controller pressing nothing", 1, 0, 0, 0},
      {"to a controller pressing the switch", 1, 0x400, Addr(sym::Widget_RestartingState), 1},
      {"to an index above 4", 5, 0, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    GiveRows(screen, 5);
    SetWord(screen, offsetof(RankingList, selected), 0);
    SetWord(screen, offsetof(RankingList, reported_selected), 0);
    // The response changes the active controller in the middle of the HandleInput call. It holds
    // test by reference, which is valid because the call happens within the same loop pass, and
    // the next pass replaces the table slot.
    Poke<uint32_t>(local_table_ + 4 * kListSlotSelectionChanged,
                   NewRoutine([this, &test](PPCContext&, uint8_t*) { SetActivePad(test.switched_to); }));
    // Must be set again in each pass, since the previous pass's response left another controller
    // active.
    SetActivePad(0);
    Press(0, 0x80000, 0xC03);  // down, then decide, cancel, switch and storage device
    Press(1, 0, test.its_pressed);
    events_.clear();
    Call(sym::LocalRankingScreen_HandleInput, screen);
    // The move itself still counts, because the down repeat was read from controller 0 before the
    // response ran.
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 1);
    EXPECT_EQ(State(screen), test.state ? test.state : kInitialState);
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, all_kinds)), test.all_kinds);
    EXPECT_EQ(SubState(screen), 0u);
  }
}

TEST_F(LocalRankingTest, TheSwitchTogglesBetweenTheKindAndAllSlots) {
  const uint32_t screen = Screen();
  SetActivePad(0);
  // One screen takes three presses in a row, so each result depends on the one before: 0 to 1,
  // back to 0, and to 1 again.
  for (const int32_t expected : {1, 0, 1}) {
    Press(0, 0, 0x400);
    Call(sym::LocalRankingScreen_HandleInput, screen);
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, all_kinds)), expected);
  }
}

// ---- State dispatch and loading -------------------------------------------

TEST_F(LocalRankingTest, TheSubStateRunsInsteadOfTheStateRoutine) {
  const uint32_t screen = Screen();
  const uint32_t state = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("state " + std::to_string(uint32_t(ctx.r3)));
  });
  const uint32_t sub = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("sub " + std::to_string(uint32_t(ctx.r3)));
  });
  Poke<uint32_t>(screen + offsetof(Widget, state_routine), state);
  Call(sym::LocalRankingScreen_RunState, screen);
  Poke<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state), sub);
  Call(sym::LocalRankingScreen_RunState, screen);
  EXPECT_THAT(events_, ElementsAre("state " + std::to_string(screen), "sub " + std::to_string(screen)));
}

TEST_F(LocalRankingTest, OpeningStartsTheLoadIntoTheTable) {
  const uint32_t screen = Screen();
  Call(sym::LocalRankingScreen_Open, screen);
  EXPECT_THAT(events_, ElementsAre("open", "load"));
  // The load fills the screen's own table and status word in place, so both addresses must point
  // into this screen.
  EXPECT_EQ(load_records_, screen + offsetof(LocalRankingScreen, records));
  EXPECT_EQ(load_status_, screen + offsetof(LocalRankingScreen, load_status));
  EXPECT_EQ(WorkTasks(screen).size(), 1u);
  EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_LoadFinished));
}

TEST_F(LocalRankingTest, AFailedLoadAsksOnlyOnAScreenOpenedFromTheMenu) {
  struct Case {
    int32_t opened_from_menu, status;
    bool notice;
  };
  // A notice needs two things: a screen opened from the menu and a status of 3 or 6. Statuses 1
  // and 4 go on silently, and so do 3 and 6 when the screen was not opened from the menu.
  const std::vector<Case> cases = {{1, 3, true}, {1, 6, true}, {1, 1, false}, {1, 4, false},
                                   {0, 3, false}, {0, 6, false}, {0, 1, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.opened_from_menu) + " " + std::to_string(test.status));
    const uint32_t screen = Screen(test.opened_from_menu);
    SetWord(screen, offsetof(LocalRankingScreen, load_status), test.status);
    // Enters LoadFinished through the sub-state, as after a real load. The routine must then
    // replace that sub-state with NoticeAnswered or clear it to 0; left in place, it would run
    // again on the next RunState.
    Poke<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state), Addr(sym::LocalRankingScreen_LoadFinished));
    Call(sym::LocalRankingScreen_RunState, screen);
    if (test.notice) {
      // The message event carries the address where the answer will be stored, which must be this
      // screen's notice_answer word.
      const std::string answer = std::to_string(screen + offsetof(LocalRankingScreen, notice_answer));
      EXPECT_THAT(events_, ElementsAre("message 'The ranking could not be read' 4 " + answer));
      EXPECT_EQ(WorkTasks(screen).size(), 1u);
      EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_NoticeAnswered));
    } else {
      EXPECT_THAT(events_, IsEmpty());
      EXPECT_THAT(WorkTasks(screen), IsEmpty());
      EXPECT_EQ(SubState(screen), 0u);
    }
  }
}

TEST_F(LocalRankingTest, TheNoticeAnswerGoesOnOrLeavesBuildingFirst) {
  struct Case {
    const char* name;
    int32_t answer;
    uint8_t built;
    std::vector<std::string> events;
    bool cancelled;
  };
  // Answer 1 goes on, while 0 and 2 both cancel. A cancelled screen that was not yet built is
  // built first, which accounts for the six events in the last case; a screen already built
  // records none.
  const std::vector<Case> cases = {
      {"accepted", 1, 0, {}, false},
      {"declined, built", 0, 1, {}, true},
      {"declined before the build", 2, 0,
       {"base build", "build rows", "fill rows", "size 500 320", "refresh", "prompt -1 0"}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    SetWord(screen, offsetof(LocalRankingScreen, notice_answer), test.answer);
    Poke<uint8_t>(screen + offsetof(LocalRankingScreen, built), test.built);
    Poke<uint32_t>(screen + offsetof(LocalRankingScreen, sub_state), Addr(sym::LocalRankingScreen_NoticeAnswered));
    // Zeroed so that the 12 expected after a late build can come just from the call below.
    SetWord(screen, offsetof(Widget, animator_frames), 0);
    Call(sym::LocalRankingScreen_NoticeAnswered, screen);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(SubState(screen), 0u);
    EXPECT_EQ(State(screen), test.cancelled ? Addr(sym::Widget_CancelledState) : kInitialState);
    EXPECT_EQ(Word(screen, offsetof(Widget, animator_frames)), test.built == 0 && test.cancelled ? 12 : 0);
  }
}

TEST_F(LocalRankingTest, ARestartResetsTheSelectionAndRebuildsTheRows) {
  // Status 1 stands for a loaded table, whose records must survive the restart. With status 3 the
  // table must be emptied, so the marked record's kind goes from 2 to -1.
  for (const int32_t status : {1, 3}) {
    SCOPED_TRACE(status);
    const uint32_t screen = Screen();
    Poke<int32_t>(Record(screen, 5) + offsetof(LocalRankingRecord, kind), 2);
    SetWord(screen, offsetof(LocalRankingScreen, load_status), status);
    // Selection and scroll start away from the top, and their reported and shown copies match
    // them, so each of the four values has to change for the checks to pass.
    SetWord(screen, offsetof(RankingList, selected), 7);
    SetWord(screen, offsetof(RankingList, reported_selected), 7);
    SetWord(screen, offsetof(RankingList, first_visible), 4);
    SetWord(screen, offsetof(RankingList, shown_first_visible), 4);
    Call(sym::LocalRankingScreen_Restart, screen);
    EXPECT_THAT(events_, ElementsAre("build rows", "fill rows", "refresh"));
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 0);
    // -1 is no row, so the reported copy differs from the new selection 0, as the shown copy does
    // from the new first visible row.
    EXPECT_EQ(Word(screen, offsetof(RankingList, reported_selected)), -1);
    EXPECT_EQ(Word(screen, offsetof(RankingList, first_visible)), 0);
    EXPECT_EQ(Word(screen, offsetof(RankingList, shown_first_visible)), -1);
    EXPECT_EQ(Peek<int32_t>(Record(screen, 5) + offsetof(LocalRankingRecord, kind)), status == 1 ? 2 : -1)
        << "a table not loaded is cleared";
  }
}

TEST_F(LocalRankingTest, AReloadRunsOnlyWhenRequestedAndANoticeOnlyOnAllKinds) {
  struct Case {
    const char* name;
    CodeSymbol routine;
    int32_t reload_requested, all_kinds;
    uint32_t b;
    bool loads, clears, restarts;
  };
  // The two ways into a reload differ in what else they do. A requested reload clears the records
  // before loading and keeps the state; a notice with b set, on the list of all kinds, keeps the
  // records and moves to the restarting state.
  const std::vector<Case> cases = {
      {"reload requested", sym::LocalRankingScreen_ReloadIfRequested, 1, 0, 0, true, true, false},
      {"no reload requested", sym::LocalRankingScreen_ReloadIfRequested, 0, 0, 0, false, false, false},
      {"notice on all kinds", sym::LocalRankingScreen_Notify, 0, 1, 1, true, false, true},
      {"notice on all kinds, b 0", sym::LocalRankingScreen_Notify, 0, 1, 0, false, false, false},
      {"notice on the kind's list", sym::LocalRankingScreen_Notify, 0, 0, 1, false, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    Poke<int32_t>(Record(screen, 5) + offsetof(LocalRankingRecord, kind), 2);
    SetWord(screen, offsetof(LocalRankingScreen, reload_requested), test.reload_requested);
    SetWord(screen, offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    // Both routines are called with the same two extra arguments. The expected events show that 9
    // and b matter to the notice alone.
    Call(test.routine, screen, 9u, test.b);
    std::vector<std::string> expected;
    // The acknowledgement is expected for each notice, even one that causes no load, and it comes
    // before the load.
    if (Addr(test.routine) == Addr(sym::LocalRankingScreen_Notify)) expected.push_back("acknowledge 9 " + std::to_string(test.b));
    if (test.loads) expected.push_back("load");
    EXPECT_THAT(events_, ElementsAreArray(expected));
    EXPECT_EQ(WorkTasks(screen).size(), test.loads ? 1u : 0u);
    EXPECT_EQ(SubState(screen), test.loads ? Addr(sym::LocalRankingScreen_LoadFinished) : 0u);
    // The request is used up: a word that was 1 must read 0 afterwards, or the next check would
    // load again.
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, reload_requested)), 0);
    EXPECT_EQ(Peek<int32_t>(Record(screen, 5) + offsetof(LocalRankingRecord, kind)), test.clears ? -1 : 2);
    EXPECT_EQ(State(screen), test.restarts ? Addr(sym::Widget_RestartingState) : kInitialState);
  }
}

TEST_F(LocalRankingTest, TheOwnNamesAndTheFollowUpRunThroughTheSubState) {
  const uint32_t screen = Screen();
  Call(sym::LocalRankingScreen_FillOwnNames, screen);
  EXPECT_THAT(events_, ElementsAre("name fill 1"));
  EXPECT_EQ(WorkTasks(screen).size(), 1u);
  // The sub-state names the routine to run next, and running it once through RunState returns the
  // word to 0. The follow-up below goes through the same cycle but has no task.
  EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_NamesFilled));
  Call(sym::LocalRankingScreen_RunState, screen);
  EXPECT_EQ(SubState(screen), 0u);
  Call(sym::LocalRankingScreen_StartFollowUp, screen);
  EXPECT_EQ(SubState(screen), Addr(sym::LocalRankingScreen_FollowUp));
  Call(sym::LocalRankingScreen_RunState, screen);
  EXPECT_EQ(SubState(screen), 0u);
}

TEST_F(LocalRankingTest, WithoutRoomForAWorkTaskNeitherLinkNorSubStateIsSet) {
  struct Case {
    const char* name;
    CodeSymbol routine;
  };
  const std::vector<Case> cases = {{"the load", sym::LocalRankingScreen_Open},
                                   {"the notice", sym::LocalRankingScreen_LoadFinished},
                                   {"the name fill", sym::LocalRankingScreen_FillOwnNames}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    // The notice case needs status 3 on a screen opened from the menu; otherwise LoadFinished
    // would not try to create a task.
    SetWord(screen, offsetof(LocalRankingScreen, load_status), 3);
    {
      // Created after the screen, whose own construction needs memory, and confined to this block
      // so that it is gone before the checks read the lists.
      xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
      Call(test.routine, screen);
    }
    EXPECT_THAT(WorkTasks(screen), IsEmpty());
    EXPECT_EQ(SubState(screen), 0u);
  }
}

// ---- Choices --------------------------------------------------------------

TEST_F(LocalRankingTest, AChoiceReportsTheSlotOrTheRowAndCloses) {
  struct Case {
    const char* name;
    int32_t all_kinds, index, selected;
    int32_t occupied_state;  // of slot 57
    int32_t reported;
    std::vector<std::string> events;
    CodeSymbol state;
  };
  // An index of -1 means cancel and reports -1. On the kind's list the selected row is looked up
  // in display_order, so row 3 reports slot 57, and row 4 reports -1 even though the index is 3.
  // Among all slots the row number 3 is reported, while the entry state and the prompt use the
  // record in slot 57. State 0 closes at once; 1 and -1 both ask first.
  const std::vector<Case> cases = {
      {"cancel on the kind's list", 0, -1, 3, 0, -1, {"close message 0", "title ''"}, sym::Widget_FinishStub},
      {"cancel on all kinds", 1, -1, 3, 0, -1, {"close message 0", "title ''"}, sym::Widget_FinishStub},
      {"the kind's list reports the slot", 0, 3, 3, 1, 57, {"close message 0", "title ''"}, sym::Widget_FinishStub},
      {"a row past the entries reports none", 0, 3, 4, 1, -1, {"close message 0", "title ''"},
       sym::Widget_FinishStub},
      {"an empty slot among all", 1, 3, 3, 0, 3, {"close message 0", "acknowledge"}, sym::Widget_FinishStub},
      {"an occupied slot among all asks", 1, 3, 3, 1, 3, {"close message 0", "prompt task 57"},
       sym::Widget_WaitForChildState},
      {"an unreadable slot among all asks", 1, 3, 3, -1, 3, {"close message 0", "prompt task 57"},
       sym::Widget_WaitForChildState},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t result = Alloc(4);
    const uint32_t screen = Screen(1, 2, result);
    const uint32_t message = Alloc(sizeof(Task));
    Poke<uint32_t>(screen + offsetof(LocalRankingScreen, message), message);
    SetWord(screen, offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    SetWord(screen, offsetof(RankingList, selected), test.selected);
    // Position 3 and slot 57 differ on purpose, so that a row number and a slot number cannot be
    // confused in the results.
    SetOrder(screen, 3, 57);
    Poke<int32_t>(Record(screen, 57) + offsetof(LocalRankingRecord, entry_state), test.occupied_state);
    Call(sym::LocalRankingScreen_OnChoice, screen, test.index);
    // The acknowledgement takes no words of its own here.
    for (std::string& event : events_) {
      if (event.rfind("acknowledge", 0) == 0) event = "acknowledge";
    }
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(Peek<int32_t>(result), test.reported);
    EXPECT_EQ(State(screen), Addr(test.state));
    // The screen must forget the message once it is closed, whether the choice ends the screen or
    // opens a prompt.
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(LocalRankingScreen, message)), 0u);
    const bool prompt = Addr(test.state) == Addr(sym::Widget_WaitForChildState);
    EXPECT_EQ(WorkTasks(screen).size(), prompt ? 1u : 0u);
    if (prompt) {
      EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, prompt_result)), 7);
    }
  }
}

TEST_F(LocalRankingTest, AChoiceWithoutResultWordOrMessageOnlyCloses) {
  // Result 0 means there is no word to write to, and no message is set either, so neither a "close
  // message" event nor a report may follow.
  const uint32_t screen = Screen(1, 2, 0);
  SetOrder(screen, 0, 5);
  Call(sym::LocalRankingScreen_OnChoice, screen, 0);
  EXPECT_THAT(events_, ElementsAre("title ''"));
  EXPECT_EQ(State(screen), Addr(sym::Widget_FinishStub));
}

TEST_F(LocalRankingTest, WithoutRoomForThePromptTheChoiceStillCloses) {
  const uint32_t result = Alloc(4);
  const uint32_t screen = Screen(1, -1, result);
  SetWord(screen, offsetof(LocalRankingScreen, all_kinds), 1);
  SetOrder(screen, 0, 0);
  // Marks the record as occupied, which is what sends the choice towards the prompt and so to the
  // allocation that fails.
  Poke<int32_t>(Record(screen, 0) + offsetof(LocalRankingRecord, entry_state), 1);
  {
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Call(sym::LocalRankingScreen_OnChoice, screen, 0);
  }
  EXPECT_THAT(WorkTasks(screen), IsEmpty());
  EXPECT_EQ(State(screen), Addr(sym::Widget_FinishStub));
  // Row 0 is reported although the prompt could not be created.
  EXPECT_EQ(Peek<int32_t>(result), 0);
}

TEST_F(LocalRankingTest, ANewSelectionShowsThePromptLineOfTheList) {
  struct Case {
    int32_t opened_from_menu, all_kinds, prompt;
  };
  for (const Case& test : std::vector<Case>{{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}}) {
    const uint32_t screen = Screen(test.opened_from_menu);
    GiveRows(screen, 3);
    SetWord(screen, offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    Call(sym::LocalRankingScreen_SelectionChanged, screen, SelectionArgument(1, 0));
    EXPECT_THAT(events_, ElementsAre("sound 5 on 1", "refresh", "prompt " + std::to_string(test.prompt) + " 0"));
    EXPECT_EQ(RowColour(screen, 1), kRowSelected);
  }
}

// ---- From opening to the reported slot ------------------------------------

TEST_F(LocalRankingTest, AScreenOfOneKindLoadsBuildsMovesSwitchesAndReportsTheChosenSlot) {
  const std::vector<int32_t> columns = {-3, 105, 10, 20, 30, 40, 50, 60, 70, 80, 90, 188, 150};
  for (uint32_t i = 0; i < columns.size(); ++i) {
    Poke<int32_t>(Addr(sym::LocalRankingScreen_ColumnPositions) + 4 * i, columns[i]);
  }
  // Puts the real row routines into the table, so that this test runs building, filling,
  // refreshing and selecting together.
  for (const auto& [slot, routine] : std::vector<std::pair<uint32_t, CodeSymbol>>{
           {kListSlotBuildRows, sym::LocalRankingScreen_BuildRows},
           {kListSlotFillRows, sym::LocalRankingScreen_FillRows},
           {kListSlotRefreshPage, sym::LocalRankingScreen_RefreshPage},
           {kListSlotSelectionChanged, sym::LocalRankingScreen_SelectionChanged}}) {
    Poke<uint32_t>(local_table_ + 4 * slot, Addr(routine));
  }
  // The load fills slots 10, 20 and 30 with entries of kind 3 and slot 5
  // with one of kind 1.
  RegisterRoutine(ThisImage(), sym::RankingLoadTask_RankingLoadTask, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
    for (const auto& [slot, kind] : std::vector<std::pair<uint32_t, int32_t>>{{5, 1}, {10, 3}, {20, 3}, {30, 3}}) {
      const uint32_t record = uint32_t(ctx.r4) + slot * uint32_t(sizeof(LocalRankingRecord));
      Poke<int32_t>(record + offsetof(LocalRankingRecord, entry_state), 1);
      Poke<int32_t>(record + offsetof(LocalRankingRecord, kind), kind);
    }
    // Status 1 marks the table as loaded, which lets LoadFinished go on without a notice.
    Poke<int32_t>(uint32_t(ctx.r5), 1);
  });

  const uint32_t result = Alloc(4);
  // 99 is neither the slot expected at the end nor the -1 of a cancel, so the final check proves
  // that the word was written.
  Poke<int32_t>(result, 99);
  const uint32_t screen = Screen(0, 3, result);
  Poke<uint32_t>(screen + offsetof(Widget, display_node), NewCellList());
  Call(sym::LocalRankingScreen_Open, screen);
  Call(sym::LocalRankingScreen_RunState, screen);
  EXPECT_EQ(SubState(screen), 0u) << "a loaded table needs no notice";

  Call(sym::LocalRankingScreen_Build, screen);
  EXPECT_EQ(Word(screen, offsetof(RankingList, row_count)), 3);
  for (uint32_t i = 0; i < 3; ++i) {
    // Rows 0, 1 and 2 map to slots 10, 20 and 30. Slot 5 comes earlier in the table but has kind
    // 1, so the filter for kind 3 skips it.
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, display_order) + 4 * i), int32_t(10 + 10 * i));
  }

  SetActivePad(0);
  const auto frame = [&](uint32_t repeat, uint32_t pressed) {
    Press(0, repeat, pressed);
    Call(sym::LocalRankingScreen_HandleInput, screen);
  };
  // Down goes from row 0 to 1, and six further would be row 7, which is held at the last row, 2.
  frame(0x80000 | 0x10000, 0);  // down, then six rows forward
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 2);
  frame(0, 0x400);
  EXPECT_EQ(State(screen), Addr(sym::Widget_RestartingState));
  // The switch just selects the restarting state. The rows change when Restart runs, which the
  // test calls itself because nothing here runs the state.
  Call(sym::LocalRankingScreen_Restart, screen);
  EXPECT_EQ(Word(screen, offsetof(RankingList, row_count)), 99) << "every slot";
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 0);

  frame(0, 0x400);
  Call(sym::LocalRankingScreen_Restart, screen);
  EXPECT_EQ(Word(screen, offsetof(RankingList, row_count)), 3) << "the kind's entries again";
  // The restart put the selection back on row 0, so one step down reaches row 1, which is slot 20.
  frame(0x80000, 0);
  frame(0, 0x1);
  EXPECT_EQ(State(screen), Addr(sym::Widget_DecidedState));
  Call(sym::LocalRankingScreen_OnChoice, screen, Word(screen, offsetof(RankingList, selected)));
  EXPECT_EQ(Peek<int32_t>(result), 20) << "the slot of the chosen row";
  EXPECT_EQ(State(screen), Addr(sym::Widget_FinishStub));
}

}  // namespace
}  // namespace orvane::main_image
