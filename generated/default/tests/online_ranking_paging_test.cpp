/*
 * Exercises the online ranking screen, which shows a long board one page of up to 100 entries at a
 * time. Input picks a row or asks for another page, a read task fills the records and the total,
 * and the screen's state routine and override handler carry the result back onto the screen. While
 * the override is nonzero it runs instead of the state, and that is how the screen waits for a
 * read. The two read tasks are replaced by doubles that log to events_, so a test plays the
 * finished read itself before it lets the screen go on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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

// The view id and the list choice reappear in the logged text, as in "page read 7 2 301".
constexpr int32_t kViewId = 7;
constexpr int32_t kListChoice = 2;
constexpr uint64_t kOwnXuid = 0x0009000011112222ull;
constexpr uint32_t kActiveUser = 2;

// The online ranking screen between its reads: the page read and the
// statistics read are doubles that record their arguments and behave as
// their owners do at construction (the page read marks the total "being
// read", the statistics read clears its done word), and fill what the
// test asks for once they run.
class OnlineRankingTest : public RankingTest {
 protected:
  OnlineRankingTest() {
    SeedPageDoubles();
    GiveUserState(kActiveUser);
    Poke<uint32_t>(online_table_ + 4 * kListSlotHandleInput, Addr(sym::OnlineRankingScreen_HandleInput));

    RegisterRoutine(ThisImage(), sym::Widget_Open, [this](PPCContext&, uint8_t*) { events_.push_back("open"); });
    // Arguments, as the checks show: r3 the task, r4 the view, r5 the list choice, r6 the gate, r7
    // the records, r8 the total and r9 the start rank.
    RegisterRoutine(ThisImage(), sym::LeaderboardPageTask_LeaderboardPageTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      // The double still builds a real task group, because the screen links the task into its
      // child list and the list later deletes it.
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      // Works back from the address of the records to the screen that holds them, so the next
      // check can show that the total belongs to the same screen.
      const uint32_t screen = uint32_t(ctx.r7) - uint32_t(offsetof(OnlineRankingScreen, records));
      EXPECT_EQ(uint32_t(ctx.r8), screen + offsetof(OnlineRankingScreen, total_entries));
      EXPECT_EQ(uint32_t(ctx.r6), read_gate_);
      // Until a test puts a real total here, the screen's routines take this -1 to mean that no
      // board came.
      Poke<int32_t>(uint32_t(ctx.r8), -1);
      events_.push_back("page read " + std::to_string(int32_t(ctx.r4)) + " " + std::to_string(int32_t(ctx.r5)) +
                        " " + std::to_string(int32_t(ctx.r9)));
      pending_page_ = screen;
    });
    RegisterRoutine(ThisImage(), sym::StatsReadTask_StatsReadTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      // The screen is found from the address of its own_xuid in the same way. r5 and r7 are the
      // counts for the id list and the view list, one entry each.
      const uint32_t screen = uint32_t(ctx.r4) - uint32_t(offsetof(OnlineRankingScreen, own_xuid));
      EXPECT_EQ(uint32_t(ctx.r5), 1u);
      EXPECT_EQ(uint32_t(ctx.r6), screen + offsetof(OnlineRankingScreen, view_id));
      EXPECT_EQ(uint32_t(ctx.r7), 1u);
      EXPECT_EQ(uint32_t(ctx.r8), screen + offsetof(OnlineRankingScreen, own_records));
      EXPECT_EQ(uint32_t(ctx.r9), screen + offsetof(OnlineRankingScreen, own_read_done));
      Poke<int32_t>(uint32_t(ctx.r9), 0);
      // Logs 1 only if the player's id was already in place when the task was constructed, so "own
      // read 1" also proves the id was fetched first.
      events_.push_back("own read " + std::to_string(Peek<uint64_t>(uint32_t(ctx.r4)) == kOwnXuid ? 1 : 0));
    });
    FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("xuid of " + std::to_string(uint32_t(ctx.r3)));
      Poke<uint64_t>(uint32_t(ctx.r4), kOwnXuid);
      ctx.r3 = 0;
    });
  }

  uint32_t Screen() {
    // Each screen gets a new gate and the page double compares against the latest one, so reads
    // have to be started on the newest screen.
    read_gate_ = Alloc(4);
    return NewOnlineScreen(kViewId, kListChoice, read_gate_, 0);
  }
  int32_t Word(uint32_t screen, uint32_t offset) { return Peek<int32_t>(screen + offset); }
  void SetWord(uint32_t screen, uint32_t offset, int32_t value) { Poke<int32_t>(screen + offset, value); }
  uint32_t Override(uint32_t screen) { return Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, override_handler)); }
  // Reads hang in the sequence list; while one is there, the screen counts as still reading.
  std::vector<uint32_t> FirstChildren(uint32_t screen) { return ListChildren(screen + offsetof(TaskGroup, sequence)); }
  void SetActivePad(int32_t pad) { Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), pad); }
  // Records ranked from `first` on, the player's at `own` (-1: none).
  void GivePage(uint32_t screen, uint32_t first, uint32_t count, int32_t own = -1) {
    // The other entries get ids from 0x100 up, which can't match the player's. With own at -1 no
    // index matches either, so the page comes without the player.
    std::vector<std::pair<uint32_t, uint64_t>> records;
    for (uint32_t i = 0; i < count; ++i) {
      records.emplace_back(first + i, int32_t(i) == own ? kOwnXuid : 0x100 + i);
    }
    GiveRecords(screen, records);
  }

  uint32_t read_gate_ = 0;
  uint32_t pending_page_ = 0;
};

// ---- Input ----------------------------------------------------------------

TEST_F(OnlineRankingTest, InputMovesRowsAndTurnsPagesAtTheEdges) {
  // The inputs are the page and row before the key, then the held and newly pressed buttons; the
  // rest is what must follow. In repeat, 0x10000 is right, 0x20000 left, 0x40000 up and 0x80000
  // down.
  struct Case {
    const char* name;
    int32_t rows, start, total, selected, first_visible;
    uint32_t repeat, pressed;
    int32_t selected_after, start_after, first_visible_after;
    bool reads;
    std::vector<std::string> events;
  };
  // A turn moves the start rank by 100 and never goes below 1, so 57 - 100 becomes 1. Going down
  // needs start + 100 to be less than the total: from rank 1 a total of 101 stays and 102 turns to
  // 101. Right adds six rows, so 97 + 6 passes row 99 and turns the page. An upward turn leaves
  // selected at -1, which stands for the last row of a page whose length isn't known yet.
  const std::vector<Case> cases = {
      {"rank 1: up on the first row stays", 100, 1, 250, 0, 0, 0x40000, 0, 0, 1, 0, false, {}},
      {"rank 101: up reads rank 1 and opens on its last entry", 100, 101, 250, 0, 0, 0x40000, 0, -1, 1, 0, true, {}},
      {"rank 57: up reads rank 1, not below", 100, 57, 250, 0, 0, 0x40000, 0, -1, 1, 0, true, {}},
      {"rank 201 of 250: down on row 49 stays", 50, 201, 250, 49, 0, 0x80000, 0, 49, 201, 0, false, {}},
      {"rank 101 of 250: down on row 99 reads rank 201", 100, 101, 250, 99, 0, 0x80000, 0, 0, 201, 0, true, {}},
      {"board of 101: down on row 99 stays", 100, 1, 101, 99, 0, 0x80000, 0, 99, 1, 0, false, {}},
      {"board of 102: down on row 99 reads rank 101", 100, 1, 102, 99, 0, 0x80000, 0, 0, 101, 0, true, {}},
      {"right from row 97 crosses the page end", 100, 1, 300, 97, 90, 0x10000, 0, 0, 101, 96, true, {}},
      {"left by six", 100, 1, 300, 10, 8, 0x20000, 0, 4, 1, 2, false, {"select 4 10", "refresh", "refresh"}},
      {"a page turn beats decide and cancel", 100, 101, 300, 0, 0, 0x40000, 0x3, -1, 1, 0, true, {}},
      {"no rows: nothing moves", 0, 101, 300, 0, 0, 0xF0000, 0, 0, 101, 0, false, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    SetWord(screen, offsetof(RankingList, row_count), test.rows);
    SetWord(screen, offsetof(OnlineRankingScreen, page_start_rank), test.start);
    SetWord(screen, offsetof(OnlineRankingScreen, total_entries), test.total);
    SetWord(screen, offsetof(RankingList, selected), test.selected);
    // The reported selection and the shown first row start out equal to the real ones, so a
    // "select" or "refresh" in the log comes from this key alone. Moving left from 10 gives
    // "select 4 10", the new row and then the old.
    SetWord(screen, offsetof(RankingList, reported_selected), test.selected);
    SetWord(screen, offsetof(RankingList, first_visible), test.first_visible);
    SetWord(screen, offsetof(RankingList, shown_first_visible), test.first_visible);
    SetActivePad(1);
    Press(1, test.repeat, test.pressed);
    Call(sym::OnlineRankingScreen_HandleInput, screen);
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), test.selected_after);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), test.start_after);
    EXPECT_EQ(Word(screen, offsetof(RankingList, first_visible)), test.first_visible_after);
    // HandleInput just names the next state. The total is left as it was until that state runs and
    // constructs the read.
    EXPECT_EQ(State(screen), test.reads ? Addr(sym::OnlineRankingScreen_RequestPage) : kInitialState);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_THAT(FirstChildren(screen), IsEmpty()) << "the read starts in the request state";
  }
}

TEST_F(OnlineRankingTest, InputButtonsDecideCancelOrJump) {
  // In pressed, 0x1 is decide, 0x2 cancel and 0x400 the jump to the player's own entry. A jump
  // needs own_ranked set and no jump pending.
  struct Case {
    const char* name;
    uint32_t pressed;
    int32_t pad, own_ranked, jump_pending;
    uint32_t highlight;
    std::vector<std::string> events;
    std::optional<CodeSymbol> state;
    bool jumps;
  };
  // A named nullopt keeps the empty state readable in the table; such a row expects the state to
  // stay as it was.
  const std::nullopt_t kNone = std::nullopt;
  const std::vector<Case> cases = {
      {"decide wins over cancel", 0x3, 0, 0, 0, 0, {"row 5 5"}, sym::Widget_DecidedState, false},
      {"cancel puts the bar back", 0x2, 0, 0, 0, 0x6000, {"sound 3 on 1", "bar show 0"}, sym::Widget_CancelledState,
       false},
      {"cancel without a bar", 0x2, 0, 0, 0, 0, {"sound 3 on 1"}, sym::Widget_CancelledState, false},
      {"jump", 0x400, 0, 1, 0, 0, {"sound 5 on 1"}, kNone, true},
      {"no jump without an own entry", 0x400, 0, 0, 0, 0, {}, kNone, false},
      {"no second jump while one is pending", 0x400, 0, 1, 1, 0, {}, kNone, false},
      {"controller 5 is ignored", 0x403, 5, 1, 0, 0, {}, kNone, false},
      {"controller -1 is ignored", 0x403, -1, 1, 0, 0, {}, kNone, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    SetWord(screen, offsetof(RankingList, row_count), 10);
    SetWord(screen, offsetof(RankingList, selected), 5);
    SetWord(screen, offsetof(RankingList, reported_selected), 5);
    SetWord(screen, offsetof(RankingList, shown_first_visible), 0);
    SetWord(screen, offsetof(OnlineRankingScreen, own_ranked), test.own_ranked);
    SetWord(screen, offsetof(OnlineRankingScreen, jump_pending), test.jump_pending);
    // A nonzero highlight is the bar that cancel has to deal with, which adds "bar show 0" to the
    // log; with 0 the sound is the only event.
    Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, highlight), test.highlight);
    SetActivePad(test.pad);
    // The pads keep their buttons from one case to the next, so all five are cleared before the
    // one under test is pressed.
    for (uint32_t pad = 0; pad <= 4; ++pad) Press(pad, 0, 0);
    if (test.pad >= 0 && test.pad <= 4) Press(uint32_t(test.pad), 0, test.pressed);
    Call(sym::OnlineRankingScreen_HandleInput, screen);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(State(screen), test.state ? Addr(*test.state) : kInitialState);
    // A jump is started through the override and leaves the state alone, unlike a page turn, which
    // goes through the state.
    EXPECT_EQ(Override(screen), test.jumps ? Addr(sym::OnlineRankingScreen_JumpToOwnEntry) : 0u);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), test.jumps ? 1 : test.jump_pending);
  }
}

TEST_F(OnlineRankingTest, TheSelectionShowsTheGuideOnlyForARow) {
  // With three rows, 0 and 2 are valid, while -1 and 3 lie just outside. An upward page turn
  // really does set -1, so the routine has to cope with it.
  for (const int32_t selected : {-1, 0, 2, 3}) {
    SCOPED_TRACE(selected);
    const uint32_t screen = Screen();
    GiveRows(screen, 3);
    Call(sym::OnlineRankingScreen_SelectionChanged, screen, SelectionArgument(selected, -1));
    std::vector<std::string> expected = {"refresh"};
    if (selected >= 0 && selected < 3) expected.push_back("help 0 0");
    EXPECT_THAT(events_, ElementsAreArray(expected));
  }
}

TEST_F(OnlineRankingTest, ResumingNamesTheRunningState) {
  const uint32_t screen = Screen();
  // Resuming sets the state and nothing has to be read again, because the page is still in the
  // screen.
  Call(sym::OnlineRankingScreen_ResumeInput, screen);
  EXPECT_EQ(State(screen), Addr(sym::Widget_RunningState));
}

// ---- Reads ----------------------------------------------------------------

TEST_F(OnlineRankingTest, TheOverrideRunsInsteadOfTheState) {
  const uint32_t screen = Screen();
  const uint32_t state = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("state"); });
  const uint32_t override = NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("override"); });
  Poke<uint32_t>(screen + offsetof(Widget, state_routine), state);
  Call(sym::OnlineRankingScreen_RunState, screen);
  // The state routine stays set beside the override. A nonzero override is enough to hold it back,
  // and clearing the override lets the state run again.
  Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, override_handler), override);
  Call(sym::OnlineRankingScreen_RunState, screen);
  EXPECT_THAT(events_, ElementsAre("state", "override"));
}

TEST_F(OnlineRankingTest, PageReadsTakeTheStartRankOrThePageAroundThePlayer) {
  // A normal read passes the list choice and the start rank, 2 and 301. A read for a jump passes 0
  // and 0, which asks for the page around the player, whose rank the screen need not know.
  struct Case {
    const char* name;
    CodeSymbol routine;
    int32_t jump_pending;
    std::vector<std::string> events;
    std::optional<CodeSymbol> override;
  };
  const std::nullopt_t kNone = std::nullopt;
  const std::vector<Case> cases = {
      {"opening", sym::OnlineRankingScreen_StartPageRead, 0, {"open", "page read 7 2 301"},
       sym::OnlineRankingScreen_AwaitPage},
      {"a page", sym::OnlineRankingScreen_ReadPage, 0, {"page read 7 2 301"}, kNone},
      {"a page for a jump", sym::OnlineRankingScreen_ReadPage, 1, {"page read 7 0 0"}, kNone},
      {"a page turn", sym::OnlineRankingScreen_RequestPage, 0, {"page read 7 2 301"},
       sym::OnlineRankingScreen_AwaitPage},
      {"the jump", sym::OnlineRankingScreen_JumpToOwnEntry, 1, {"page read 7 0 0"},
       sym::OnlineRankingScreen_AwaitPage},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    SetWord(screen, offsetof(OnlineRankingScreen, page_start_rank), 301);
    SetWord(screen, offsetof(OnlineRankingScreen, jump_pending), test.jump_pending);
    SetWord(screen, offsetof(OnlineRankingScreen, total_entries), 400);
    Call(test.routine, screen);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(FirstChildren(screen).size(), 1u);
    // The -1 is written by the read's constructor, so the old 400 can't be mistaken for the new
    // page's total.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, total_entries)), -1);
    // ReadPage on its own leaves the override alone. The three routines that call for a wait set
    // AwaitPage, which then runs each frame until the read is gone.
    EXPECT_EQ(Override(screen), test.override ? Addr(*test.override) : 0u);
    EXPECT_EQ(State(screen), kInitialState);
    // The pending jump outlives the start of the read; it is cleared when the page is taken,
    // because that is where it decides which row gets selected.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), test.jump_pending);
  }
}

TEST_F(OnlineRankingTest, WithoutRoomForAReadNothingWaitsForIt) {
  // Three routines, three answers to a read that can't be allocated. Opening leaves the total at
  // -1, a page turn keeps both the total and its state so that the next frame tries again, and a
  // jump clears jump_pending, since a word left at 1 would block the jump button for good.
  struct Case {
    const char* name;
    CodeSymbol routine;
    int32_t total_after, jump_after;
  };
  const std::vector<Case> cases = {
      {"opening: no board, so the build closes the screen", sym::OnlineRankingScreen_StartPageRead, -1, 1},
      {"a page turn is tried again", sym::OnlineRankingScreen_RequestPage, 400, 1},
      {"the jump ends and can be asked again", sym::OnlineRankingScreen_JumpToOwnEntry, 400, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    SetWord(screen, offsetof(OnlineRankingScreen, total_entries), 400);
    // Set to 1 in all three rows so that the jump's row shows the word being cleared and the
    // others show it kept.
    SetWord(screen, offsetof(OnlineRankingScreen, jump_pending), 1);
    {
      // The first allocation and those after it fail, so a second attempt within the same call
      // can't succeed either.
      xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
      Call(test.routine, screen);
    }
    EXPECT_THAT(FirstChildren(screen), IsEmpty());
    // AwaitPage takes an empty child list for a finished read. Had the override been set with no
    // read in the list, the old page would be handled as a new one.
    EXPECT_EQ(Override(screen), 0u);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, total_entries)), test.total_after);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), test.jump_after);
    EXPECT_EQ(State(screen), kInitialState);
  }
}

TEST_F(OnlineRankingTest, TheOwnEntryIsReadUnlessNoBoardCameOrThePlayerCancelled) {
  // The read goes ahead when total is not -1 and done is 0. A total of 0 still counts as a board.
  struct Case {
    const char* name;
    int32_t total, done;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"a board and no read yet", 40, 0, true},
      {"a failed read left the word 0: read again", 0, 0, true},
      {"no board", -1, 0, false},
      {"the player cancelled the read", 40, 1, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    GiveRecords(screen, {});
    GuestContext c = Guest();
    const gp<GuestVector> own(screen + offsetof(OnlineRankingScreen, own_records));
    // Gives the screen one old entry, so the test can tell whether it was erased before the new
    // read.
    std::vector<uint8_t> record(sizeof(ListItemRecord), 0);
    AppendElement(c, kImageHeap, own, record);
    // The name string is set up after the append because it is done in place, on the element
    // inside the vector.
    MakeEmpty(gp<GuestString>(own->first + offsetof(ListItemRecord, gamer_tag)));
    SetWord(screen, offsetof(OnlineRankingScreen, total_entries), test.total);
    SetWord(screen, offsetof(OnlineRankingScreen, own_read_done), test.done);
    // A made-up value: it is never run, but it has to be 0 afterwards in every case, including
    // those that start no read.
    Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, override_handler), 0x1234);
    Call(sym::OnlineRankingScreen_ReadOwnEntry, screen);
    if (test.reads) {
      EXPECT_THAT(events_, ElementsAre("xuid of 2", "own read 1"));
      EXPECT_EQ(VectorCount(own, sizeof(ListItemRecord)), 0u) << "the old entry went first";
      EXPECT_EQ(FirstChildren(screen).size(), 1u);
    } else {
      EXPECT_THAT(events_, IsEmpty());
      EXPECT_EQ(VectorCount(own, sizeof(ListItemRecord)), 1u);
      EXPECT_THAT(FirstChildren(screen), IsEmpty());
    }
    // In the rows that read, done starts at 0 and the double writes 0 again, so the starting value
    // is the right one to compare with in all four rows.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, own_read_done)), test.done);
    EXPECT_EQ(Override(screen), 0u);
  }
}

TEST_F(OnlineRankingTest, TakingAPageFindsThePlayerOnlyForAJump) {
  // TakePage returns 1 only when the player was found for a jump. With a jump pending and records
  // present, the start rank comes from the first record, 57 here, and selected becomes the
  // player's index or -1. An empty page has no first record, so 9 and 301 stay. The reported row
  // goes to -1, so the next selection counts as a change.
  struct Case {
    const char* name;
    int32_t jump_pending;
    uint32_t count;
    int32_t own;
    int32_t result, selected, reported, start;
  };
  const std::vector<Case> cases = {
      {"no jump: nothing changes", 0, 5, 2, 0, 9, 9, 301},
      {"an empty page ends the jump", 1, 0, -1, 0, 9, 9, 301},
      {"the player's entry is selected", 1, 5, 2, 1, 2, -1, 57},
      {"a page without the player", 1, 5, -1, 0, -1, -1, 57},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    GivePage(screen, 57, test.count, test.own);
    // The search compares each record's id with this word, so it has to hold the player's id
    // before TakePage runs.
    Poke<uint64_t>(screen + offsetof(OnlineRankingScreen, own_xuid), kOwnXuid);
    SetWord(screen, offsetof(OnlineRankingScreen, jump_pending), test.jump_pending);
    SetWord(screen, offsetof(OnlineRankingScreen, page_start_rank), 301);
    SetWord(screen, offsetof(RankingList, selected), 9);
    SetWord(screen, offsetof(RankingList, reported_selected), 9);
    EXPECT_EQ(Call<int32_t>(sym::OnlineRankingScreen_TakePage, screen), test.result);
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), test.selected);
    EXPECT_EQ(Word(screen, offsetof(RankingList, reported_selected)), test.reported);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), test.start);
    // Whatever the page holds, the jump is over; left pending, the word would make the next
    // ordinary read a jump as well.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), 0);
  }
}

TEST_F(OnlineRankingTest, LocatingThePlayerReadsTheirPageThenShowsIt) {
  const uint32_t screen = Screen();
  Poke<uint64_t>(screen + offsetof(OnlineRankingScreen, own_xuid), kOwnXuid);
  Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, override_handler), 0x1234);
  // First step: own_ranked is still 0, so the routine clears the override and does nothing else.
  Call(sym::OnlineRankingScreen_LocateOwnEntry, screen);
  EXPECT_EQ(State(screen), kInitialState) << "no own entry: nothing but the override";
  EXPECT_EQ(Override(screen), 0u);

  SetWord(screen, offsetof(OnlineRankingScreen, own_ranked), 1);
  GivePage(screen, 1, 3);
  // Second step: the player has a rank but isn't among ranks 1 to 3, so a jump is marked as
  // pending and a page is requested.
  Call(sym::OnlineRankingScreen_LocateOwnEntry, screen);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), 1);
  EXPECT_EQ(State(screen), Addr(sym::OnlineRankingScreen_RequestPage));

  GuestContext c = Guest();
  // The first page is erased before the next is given, so the player's index of 3 counts from rank
  // 140.
  EraseListItems(c, gp<GuestVector>(screen + offsetof(OnlineRankingScreen, records)));
  GivePage(screen, 140, 4, 3);
  // Third step: the player is on the page, at index 3. No read is needed, so the screen goes
  // straight to showing it and the pending jump is cleared.
  Call(sym::OnlineRankingScreen_LocateOwnEntry, screen);
  EXPECT_EQ(State(screen), Addr(sym::OnlineRankingScreen_ShowPage));
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 3);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), 140);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), 0);
}

TEST_F(OnlineRankingTest, AnArrivedPageIsTakenOrTheScreenCloses) {
  // The page has 5 entries with the player at index 2. A selected of -1 resolves to the last
  // entry, 5 - 1 = 4, a 0 is kept, and a pending jump overrides both with 2. A total of -1 means
  // there is nothing to show.
  struct Case {
    const char* name;
    int32_t total, selected, jump_pending;
    int32_t selected_after;
    bool closes;
  };
  const std::vector<Case> cases = {
      {"no board: the screen is deleted at the frame's end", -1, 3, 0, 3, true},
      {"a page turned upwards opens on its last entry", 300, -1, 0, 4, false},
      {"a page turned downwards keeps row 0", 300, 0, 0, 0, false},
      {"a jump selects the player", 300, 0, 1, 2, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = Screen();
    GivePage(screen, 101, 5, 2);
    Poke<uint64_t>(screen + offsetof(OnlineRankingScreen, own_xuid), kOwnXuid);
    SetWord(screen, offsetof(OnlineRankingScreen, total_entries), test.total);
    SetWord(screen, offsetof(RankingList, selected), test.selected);
    SetWord(screen, offsetof(OnlineRankingScreen, jump_pending), test.jump_pending);
    Call(sym::OnlineRankingScreen_PageArrived, screen);
    EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), test.selected_after);
    if (test.closes) {
      EXPECT_THAT(events_, IsEmpty());
      // Closing isn't done on the spot. PageArrived adds one child to the list, and updating the
      // group runs that child, which sets the screen's task state to 2.
      ASSERT_EQ(FirstChildren(screen).size(), 1u);
      Call(sym::TaskGroup_Update, screen);
      EXPECT_EQ(Peek<int32_t>(screen + offsetof(Task, state)), 2);
    } else {
      EXPECT_THAT(events_, ElementsAre("build rows", "fill rows", "refresh"));
      EXPECT_THAT(FirstChildren(screen), IsEmpty());
    }
  }
}

TEST_F(OnlineRankingTest, AwaitingWaitsForTheReadThenHandsOver) {
  // The read at opening goes on with the own entry; a later one is taken
  // into the built screen and shown.
  const uint32_t screen = Screen();
  // This empty group stands for a read that is still running. It comes from the heap because
  // DeleteAll below deletes it.
  const uint32_t busy = HeapAlloc(sizeof(TaskGroup));
  GuestContext c = Guest();
  ConstructTaskGroup(c, gp<TaskGroup>(busy));
  LinkAtTail(gp<TaskList>(screen + offsetof(TaskGroup, sequence)), gp<Task>(busy));
  Poke<uint32_t>(screen + offsetof(OnlineRankingScreen, override_handler), Addr(sym::OnlineRankingScreen_AwaitPage));
  // While the list holds a child, AwaitPage changes nothing and stays on as the override, so it
  // runs again next frame.
  Call(sym::OnlineRankingScreen_AwaitPage, screen);
  EXPECT_EQ(Override(screen), Addr(sym::OnlineRankingScreen_AwaitPage)) << "the read is still there";
  Call(sym::TaskList_DeleteAll, screen + offsetof(TaskGroup, sequence));

  // The list is empty now, but the screen has no rows, which marks the read at opening. The
  // player's own entry is read next, and the page is left alone until the screen is built.
  Call(sym::OnlineRankingScreen_AwaitPage, screen);
  EXPECT_EQ(Override(screen), Addr(sym::OnlineRankingScreen_ReadOwnEntry)) << "not built yet";
  EXPECT_THAT(events_, IsEmpty());

  // With rows in place the same routine takes the other path: it fills the rows, clears the
  // override and moves on to ShowPage.
  GiveRows(screen, 2);
  SetWord(screen, offsetof(OnlineRankingScreen, total_entries), 50);
  Poke<uint32_t>(screen + offsetof(Widget, state_routine), Addr(sym::OnlineRankingScreen_RequestPage));
  Call(sym::OnlineRankingScreen_AwaitPage, screen);
  EXPECT_EQ(Override(screen), 0u);
  EXPECT_EQ(State(screen), Addr(sym::OnlineRankingScreen_ShowPage));
  EXPECT_THAT(events_, ElementsAre("build rows", "fill rows", "refresh"));
  // ShowPage lasts one call and then gives the screen back to its running state, where input is
  // handled.
  Call(sym::OnlineRankingScreen_ShowPage, screen);
  EXPECT_EQ(State(screen), Addr(sym::Widget_RunningState));
}

// ---- A browse through the board ------------------------------------------

// Pages down, up and to the player's own entry on a built screen: every
// page is read into the screen that was built once, with its one picture
// and its two arrows.
class OnlineRankingBrowseTest : public OnlineRankingTest {
 protected:
  // The browse uses the screen's real row routines, so the data they read has to exist too: ten
  // column positions are written into the image's table.
  OnlineRankingBrowseTest() {
    const std::vector<int32_t> columns = {-10, 95, 0, 1, 2, 3, 4, 5, 6, 7};
    for (uint32_t i = 0; i < columns.size(); ++i) {
      Poke<int32_t>(Addr(sym::OnlineRankingScreen_ColumnPositions) + 4 * i, columns[i]);
    }
    const std::vector<std::pair<uint32_t, CodeSymbol>> slots = {
        {kListSlotBuildRows, sym::OnlineRankingScreen_BuildRows},
        {kListSlotFillRows, sym::OnlineRankingScreen_FillRows},
        {kListSlotRefreshPage, sym::OnlineRankingScreen_RefreshPage},
        {kListSlotSelectionChanged, sym::OnlineRankingScreen_SelectionChanged},
    };
    // Replaces the table entries that just log with the real routines, so rows are truly built,
    // filled and refreshed.
    for (const auto& [slot, routine] : slots) Poke<uint32_t>(online_table_ + 4 * slot, Addr(routine));
  }

  // The reads in the first child list finish: the page read has filled the
  // page and the total, the statistics read the player's entry.
  void FinishReads(uint32_t screen, uint32_t first_rank, int32_t own_at) {
    // Replaces the page as a whole: the old records go first, then 100 new ones come in, from
    // first_rank up.
    GuestContext c = Guest();
    EraseListItems(c, gp<GuestVector>(screen + offsetof(OnlineRankingScreen, records)));
    GivePage(screen, first_rank, 100, own_at);
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, total_entries), kBoard);
    const gp<GuestVector> own(screen + offsetof(OnlineRankingScreen, own_records));
    // Fills the player's entry only when the vector is empty. ReadOwnEntry erases it before
    // reading, so the call after that puts it back, and later page reads leave it alone.
    if (VectorCount(own, sizeof(ListItemRecord)) == 0) {
      std::vector<uint8_t> record(sizeof(ListItemRecord), 0);
      // Guest words are big-endian, so a small rank sits in the last byte of its word.
      record[11] = 150;  // the player's rank
      AppendElement(c, kImageHeap, own, record);
      MakeEmpty(gp<GuestString>(own->first + offsetof(ListItemRecord, gamer_tag)));
    }
    // Deleting the children is what marks a read as finished, since AwaitPage goes by the empty
    // list. It comes last so that the data is complete by then.
    Call(sym::TaskList_DeleteAll, screen + offsetof(TaskGroup, sequence));
  }
  // Runs the screen's states until it is back at its input.
  void RunToInput(uint32_t screen) {
    // A finished page needs two frames: AwaitPage moves the state to ShowPage, and ShowPage moves
    // it to running. The limit of four keeps a screen that never gets there from hanging the test.
    for (int frame = 0; frame < 4 && (Override(screen) != 0 || State(screen) != Addr(sym::Widget_RunningState));
         ++frame) {
      Call(sym::OnlineRankingScreen_RunState, screen);
    }
  }
  void Input(uint32_t screen, uint32_t repeat, uint32_t pressed = 0) {
    // Pad 0 is used here, so a test must first make pad 0 the active one.
    Press(0, repeat, pressed);
    Call(sym::OnlineRankingScreen_HandleInput, screen);
  }
  size_t Count(const std::string& event) const { return size_t(std::count(events_.begin(), events_.end(), event)); }

  // Three full pages, starting at ranks 1, 101 and 201.
  static constexpr int32_t kBoard = 300;
};

TEST_F(OnlineRankingBrowseTest, EveryPageIsReadIntoTheScreenBuiltOnce) {
  const uint32_t screen = Screen();
  SetActivePad(0);
  Call(sym::OnlineRankingScreen_StartPageRead, screen);
  FinishReads(screen, 1, -1);
  // Runs AwaitPage. No rows exist yet, so it sets ReadOwnEntry as the override for the next call.
  Call(sym::OnlineRankingScreen_RunState, screen);  // the read at opening has gone
  // Runs ReadOwnEntry, which clears the override and starts the statistics read that the next
  // FinishReads completes.
  Call(sym::OnlineRankingScreen_RunState, screen);  // the player's own entry
  FinishReads(screen, 1, -1);
  EXPECT_EQ(Override(screen), 0u);
  // Build is called by hand, and the state is then set to running by hand, because the test has no
  // frame loop to pass through the states before it.
  Call(sym::OnlineRankingScreen_Build, screen);
  Poke<uint32_t>(screen + offsetof(Widget, state_routine), Addr(sym::Widget_RunningState));
  // The arrows, the number of children and the rows are noted before any paging; the same values
  // at the end show that paging made nothing new.
  const uint32_t up = Peek<uint32_t>(screen + offsetof(RankingList, up_arrow));
  const uint32_t down = Peek<uint32_t>(screen + offsetof(RankingList, down_arrow));
  const uint32_t node = Peek<uint32_t>(screen + offsetof(Widget, display_node));
  const size_t shown = ListChildren(node).size();
  const std::vector<uint32_t> rows = VectorWords(screen + offsetof(RankingList, rows));
  ASSERT_NE(up, 0u);
  ASSERT_NE(down, 0u);
  // Build found the player's entry with its rank, which is what allows the jump later on.
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, own_ranked)), 1);

  // Down past the last row: the page at rank 101.
  SetWord(screen, offsetof(RankingList, selected), 99);
  Input(screen, 0x80000);
  EXPECT_EQ(State(screen), Addr(sym::OnlineRankingScreen_RequestPage));
  // Runs RequestPage, which starts the read at rank 101 and sets the override to AwaitPage.
  Call(sym::OnlineRankingScreen_RunState, screen);
  FinishReads(screen, 101, -1);
  RunToInput(screen);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), 101);
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 0);

  // Up past the first row: back at rank 1, on its last entry.
  Input(screen, 0x40000);
  // The turn set the start rank to 1 and selected to -1; once 100 entries arrive, that -1 becomes
  // row 99.
  Call(sym::OnlineRankingScreen_RunState, screen);
  FinishReads(screen, 1, -1);
  RunToInput(screen);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), 1);
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 99);

  // The jump: the page around the player, with the player selected.
  Input(screen, 0, 0x400);
  // The state is still running at this point; the override takes its place on the next call.
  EXPECT_EQ(Override(screen), Addr(sym::OnlineRankingScreen_JumpToOwnEntry));
  Call(sym::OnlineRankingScreen_RunState, screen);
  // The page starts at rank 140 with the player at index 10, which is rank 150, the same as in the
  // player's own entry.
  FinishReads(screen, 140, 10);
  RunToInput(screen);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), 140);
  EXPECT_EQ(Word(screen, offsetof(RankingList, selected)), 10);
  EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, jump_pending)), 0);

  EXPECT_EQ(Count("open"), 1u);
  EXPECT_EQ(Count("base build"), 1u) << "one picture";
  EXPECT_EQ(Count("highlight bar"), 1u);
  // Rank 1 is read twice, at opening and again after the upward turn, so a page left behind is
  // read anew and not kept.
  EXPECT_EQ(Count("page read 7 2 1"), 2u);
  EXPECT_EQ(Count("page read 7 2 101"), 1u);
  // The jump made one read, with no list choice and no start rank.
  EXPECT_EQ(Count("page read 7 0 0"), 1u);
  EXPECT_EQ(Count("own read 1"), 1u) << "the player's entry is read once";
  // Equal addresses show that the arrows are the same objects as before, not new ones made in
  // their place.
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(RankingList, up_arrow)), up);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(RankingList, down_arrow)), down);
  EXPECT_EQ(ListChildren(node).size(), shown) << "two arrows, no more";
  EXPECT_EQ(VectorWords(screen + offsetof(RankingList, rows)), rows) << "the rows were made once";
}

}  // namespace
}  // namespace orvane::main_image
