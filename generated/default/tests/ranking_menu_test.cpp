// The ranking menu: its rows by mode number, the choices its rows record,
// the decision that opens the online ranking screen over it, and the
// monitor that closes it with what it opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/ranking_menu.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds to the ranking fixture what the menu needs to run: a module loader that answers with mode_,
// function tables for the menu and its monitor, and short texts whose names tell which table entry
// was read. Tests call NewMenu first, since the helpers below work on the menu it leaves in menu_.
class RankingMenuTest : public RankingTest {
 protected:
  RankingMenuTest() {
    SeedTaskModel();
    SeedPageDoubles();
    // A loader of which a single slot is filled, the one that gives the mode number. The routine
    // reads mode_ when it is called, so a test can choose the mode after the fixture is built. A
    // mode of -1 is returned as 0xFFFFFFFF in the low word.
    const uint32_t loader_table = Alloc(4 * 8);
    Poke<uint32_t>(loader_table + 4 * kLoaderSlotModeNumber,
                   NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = uint64_t(uint32_t(mode_)); }));
    loader_ = Alloc(sizeof(ModuleLoaderWords));
    Poke<uint32_t>(loader_, loader_table);

    // The menu starts from the container's 24 entries and then replaces three of them. The copy
    // has to come first, or it would overwrite the replacements.
    for (uint32_t i = 0; i < 24; ++i) Poke<uint32_t>(Addr(sym::RankingMenu_vtable) + 4 * i, Peek<uint32_t>(container_table_ + 4 * i));
    Poke<uint32_t>(Addr(sym::RankingMenu_vtable), Addr(sym::RankingMenu_DeletingDestructor));
    Poke<uint32_t>(Addr(sym::RankingMenu_vtable) + 4 * kWidgetSlotAcknowledgeChoice,
                   NewRoutine([this](PPCContext&, uint8_t*) { events_.push_back("acknowledge"); }));
    // The real routine, so a choice reported through the table ends up in the code under test.
    Poke<uint32_t>(Addr(sym::RankingMenu_vtable) + 4 * kContainerSlotReport, Addr(sym::RankingMenu_OnChoice));
    SeedTable(sym::RankingMenuMonitor_vtable, {Addr(sym::RankingMenuMonitor_DeletingDestructor),
                                               Addr(sym::RankingMenuMonitor_Update)});

    // Longer than the caption the menu takes. The construction test expects the first 11
    // characters, "Leaderboard", so the XYZ shows whether the copy stops there.
    PokeText(sym::RankingMenu_Caption, "LeaderboardXYZ");
    // Nine labels of 32 bytes each, three for each of the three row sets: row r of set s is entry
    // s * 3 + r, so set 1, row 2 reads L5.
    for (uint32_t i = 0; i < 9; ++i) PokeLabel(Addr(sym::RankingMenu_RowLabels) + 32 * i, "L" + std::to_string(i));
    // The letter names a group of options and the digit the place in it. The groups lie one after
    // another with 3, 5, 3, 3, 1 and 2 entries, 17 in all, so a wrong start or length shows up in
    // the texts.
    const char* options[] = {"A0", "A1", "A2", "B0", "B1", "B2", "B3", "B4", "C0",
                             "C1", "C2", "D0", "D1", "D2", "E0", "F0", "F1"};
    for (uint32_t i = 0; i < 17; ++i) PokeLabel(Addr(sym::RankingMenu_OptionTexts) + 16 * i, options[i]);
    for (uint32_t i = 0; i < 3; ++i) {
      PokeLabel(Addr(sym::RankingMenu_HelpKeys) + 16 * i, "hk" + std::to_string(i));
      PokeLabel(Addr(sym::RankingMenu_HelpRowKeys) + 16 * i, "hr" + std::to_string(i));
    }
    Poke<float>(Addr(sym::RankingMenu_PositionX), 64.0f);
    Poke<float>(Addr(sym::RankingMenu_PositionY), 96.0f);
    PokeText(sym::RankingMenuMonitor_MessageKey, "gone");
    // What the monitor's message key resolves to; the message event is expected to carry this text
    // and not the key.
    texts_["/gone"] = "Offline";

    // Builds a real task group as well as logging the call, because the menu links the object into
    // a child list that the tests walk afterwards. The logged number is the address of the menu it
    // was made for.
    RegisterRoutine(ThisImage(), sym::WidgetGroup_WidgetGroup, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      events_.push_back("blocker for " + std::to_string(uint32_t(ctx.r4)));
    });
    // Logs its arguments before it sets the result, since r3 carries both the first argument and
    // the return value. The result 0x55 is easy to follow from here into the menu and the screen.
    RegisterRoutine(ThisImage(), sym::MenuIdTable_Lookup, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("lookup " + std::to_string(int32_t(ctx.r3)) + " " + std::to_string(int32_t(ctx.r4)) + " " +
                        std::to_string(int32_t(ctx.r5)));
      ctx.r3 = 0x55;
    });
    // Returns supported_ as it stands at the time of the call, so a test can change the answer
    // after the menu is built.
    RegisterRoutine(ThisImage(), sym::SystemVersion_IsSupported,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = supported_; });
    // Kept as an address of its own, because one monitor case clears the hub's pointer to these
    // services and the fixture still has to reach them.
    services_ = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, status), Alloc(sizeof(SystemStatus)));
  }

  // Writes the text and its closing zero byte at a plain address. The length is not checked, so a
  // caller must keep a label within the 16 or 32 bytes of its table entry.
  void PokeLabel(uint32_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), uint8_t(text[i]));
    Poke<uint8_t>(at + uint32_t(text.size()), 0);
  }
  // Sets mode_ before construction, because the constructor asks the loader for it. The log is
  // cleared afterwards so that tests see their own events, but help_ is kept. Each call makes a
  // new menu and menu_ moves on to it; the earlier one is not freed.
  uint32_t NewMenu(int32_t mode) {
    mode_ = mode;
    menu_ = HeapAlloc(sizeof(RankingMenu));
    EXPECT_EQ(Call<uint32_t>(sym::RankingMenu_RankingMenu, menu_, loader_), menu_);
    events_.clear();
    return menu_;
  }
  int32_t Word(size_t offset) { return Peek<int32_t>(menu_ + uint32_t(offset)); }
  // Walks the item's option vector from the begin pointer at 68 to the end pointer at 72. Entries
  // are 80 bytes with the text at the start, so three options span 240 bytes. Equal pointers give
  // an empty list.
  std::vector<std::string> Options(uint32_t item) {
    std::vector<std::string> out;
    for (uint32_t at = Peek<uint32_t>(item + 68); at < Peek<uint32_t>(item + 72); at += 80) out.push_back(ReadString(at));
    return out;
  }
  // Calls the choice routine directly, without input: -1 is a cancel, 0 a decision on the current
  // row.
  void Decide(int32_t status) { Call(sym::RankingMenu_OnChoice, menu_, status); }
  std::vector<uint32_t> FirstList() { return ListChildren(menu_ + offsetof(TaskGroup, sequence)); }

  int32_t mode_ = 0;
  uint32_t loader_ = 0;
  uint32_t menu_ = 0;
  uint32_t services_ = 0;
  // The raw return value of the version routine. The monitor keeps the menu open on 0 and closes
  // it on 1.
  uint32_t supported_ = 1;
};

TEST_F(RankingMenuTest, TheModeNumberChoosesTheRowSet) {
  struct Case {
    int32_t mode;
    // Index of the expected label set: mode 2 takes set 0, modes 4 and 5 take set 1, and the other
    // modes tried, -1 among them, fall to set 2.
    uint32_t set;
    std::vector<std::string> middle;
  };
  const std::vector<std::string> a{"A0", "A1", "A2"};
  const std::vector<std::string> f{"F0", "F1"};
  const Case cases[] = {{2, 0, {"E0"}}, {4, 1, {"D0", "D1", "D2"}}, {5, 1, {"D0", "D1", "D2"}},
                        {0, 2, {"B0", "B1", "B2", "B3", "B4"}}, {3, 2, {"B0", "B1", "B2", "B3", "B4"}},
                        {6, 2, {"B0", "B1", "B2", "B3", "B4"}}, {-1, 2, {"B0", "B1", "B2", "B3", "B4"}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mode);
    // NewMenu does not clear this log, so without this line the help entries of earlier modes
    // would pile up in the comparison.
    help_.clear();
    NewMenu(test.mode);
    ASSERT_EQ(ItemCountOf(menu_), 3u);
    for (uint32_t r = 0; r < 3; ++r) {
      const uint32_t item = Item(menu_, r);
      EXPECT_EQ(ReadString(item), "L" + std::to_string(test.set * 3 + r));
      // The item's id, equal to its row number here. ValueChanged and OnChoice go by this id, and
      // later tests change it in place.
      EXPECT_EQ(Peek<int32_t>(item + 28), int32_t(r));
      EXPECT_EQ(Peek<uint32_t>(item + 32), kItemSoundOnActivate);
      EXPECT_EQ(Peek<int32_t>(item + 36), kItemChoice);
      EXPECT_EQ(Value(menu_, r), 0);
    }
    const std::vector<std::string> c{"C0", "C1", "C2"};
    // Set 1 alone has its own options in the first row; the last row offers the same two in all
    // sets.
    EXPECT_EQ(Options(Item(menu_, 0)), test.set == 1 ? c : a);
    EXPECT_EQ(Options(Item(menu_, 1)), test.middle);
    EXPECT_EQ(Options(Item(menu_, 2)), f);
    EXPECT_THAT(help_, ElementsAre("entries 0/hk0// 1/hk1// 2/hk2//", "rows 0:0/hr0//// 1:0/hr1//// 2:0/hr2////"));
  }
}

TEST_F(RankingMenuTest, ConstructionSetsTheMenuAndLinksItsMonitorAfterTheHelpList) {
  NewMenu(0);
  EXPECT_EQ(Peek<uint32_t>(menu_), Addr(sym::RankingMenu_vtable));
  EXPECT_EQ(ReadString(menu_ + offsetof(ContainerWidget, caption)), "Leaderboard");
  EXPECT_EQ(PeekVec(menu_ + offsetof(Widget, position)), std::pair(64.0f, 96.0f));
  // The gate starts open at 1. A screen opened later gets the address of this field, not a copy of
  // its value.
  EXPECT_EQ(Word(offsetof(RankingMenu, read_gate)), 1);
  EXPECT_EQ(Word(offsetof(RankingMenu, list_open)), 0);
  EXPECT_EQ(Word(offsetof(RankingMenu, first_choice)), 0);
  EXPECT_EQ(Word(offsetof(RankingMenu, third_choice)), 0);
  EXPECT_EQ(Word(offsetof(ContainerWidget, min_value_cells)), 6);
  EXPECT_EQ(uint32_t(Word(offsetof(Widget, first))), 0u);
  // The order matters to the tests below, which take the monitor as the last child of this list.
  const std::vector<uint32_t> second = ListChildren(menu_ + offsetof(TaskGroup, parallel));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], Peek<uint32_t>(menu_ + offsetof(Widget, content_list)));
  EXPECT_EQ(Peek<uint32_t>(second[1]), Addr(sym::RankingMenuMonitor_vtable));
  // The monitor reaches the menu through this pointer, to read list_open and to close it.
  EXPECT_EQ(Peek<uint32_t>(second[1] + offsetof(RankingMenuMonitor, menu)), menu_);
}

TEST_F(RankingMenuTest, ValueChangesRecordTheChoiceOfTheirRow) {
  NewMenu(0);
  const std::pair<int32_t, size_t> rows[] = {{0, offsetof(RankingMenu, first_choice)},
                                             {1, offsetof(RankingMenu, second_choice)},
                                             {2, offsetof(RankingMenu, third_choice)}};
  // Each row gets the value row + 1, so 1, 2 and 3 differ from one another and from the initial 0.
  // A choice stored in the wrong field would therefore be seen.
  for (const auto& [row, field] : rows) {
    Poke<int32_t>(menu_ + offsetof(ContainerWidget, current), row);
    // The new value travels in the upper 32 bits of the first argument; for row 1 the call passes
    // 2 << 32.
    Call(sym::RankingMenu_ValueChanged, menu_, uint64_t{uint32_t(row + 1)} << 32, uint64_t{0});
    EXPECT_EQ(Word(field), row + 1);
  }
  // A row of another id records nothing.
  Poke<int32_t>(Item(menu_, 2) + 28, 3);
  // The current row is still 2 from the loop, but its id is now 3, so the 9 must not appear in any
  // of the three fields.
  Call(sym::RankingMenu_ValueChanged, menu_, uint64_t{9} << 32, uint64_t{0});
  EXPECT_EQ(Word(offsetof(RankingMenu, first_choice)), 1);
  EXPECT_EQ(Word(offsetof(RankingMenu, second_choice)), 2);
  EXPECT_EQ(Word(offsetof(RankingMenu, third_choice)), 3);
}

TEST_F(RankingMenuTest, ABackClosesTheMenu) {
  struct Case {
    const char* name;
    int32_t status;
    int32_t id;
    bool with_result;
  };
  // A back is either status -1, whatever the row's id, or a decision on a row whose id is -1. Both
  // write -1 to the result word if there is one.
  const Case cases[] = {{"cancel", -1, 0, true}, {"cancel without a result word", -1, 1, false},
                        {"a decision on id -1", 0, -1, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    NewMenu(0);
    const uint32_t result = test.with_result ? Alloc(4) : 0;
    Poke<uint32_t>(menu_ + offsetof(Widget, first), result);
    Poke<int32_t>(Item(menu_, 0) + 28, test.id);
    Decide(test.status);
    EXPECT_EQ(State(menu_), Addr(sym::Widget_FinishStub));
    if (result) {
      EXPECT_EQ(Peek<int32_t>(result), -1);
    }
    EXPECT_THAT(events_, ElementsAre("acknowledge"));
    // A back opens nothing over the menu.
    EXPECT_THAT(FirstList(), IsEmpty());
  }
}

TEST_F(RankingMenuTest, ADecisionOpensTheOnlineScreenForTheView) {
  struct Case {
    int32_t second;
    int32_t passed;
  };
  // The second choice is passed on if it lies in 0 to 4 and replaced by 0 otherwise: 4 stays 4,
  // while 5 and -2 become 0. The bound does not follow the row's option count, as mode 4 offers
  // just three options there.
  for (const Case& test : {Case{0, 0}, Case{1, 1}, Case{4, 4}, Case{5, 0}, Case{-2, 0}}) {
    SCOPED_TRACE(test.second);
    NewMenu(4);
    Poke<int32_t>(menu_ + offsetof(RankingMenu, first_choice), 2);
    Poke<int32_t>(menu_ + offsetof(RankingMenu, second_choice), test.second);
    Poke<int32_t>(menu_ + offsetof(RankingMenu, third_choice), 1);
    // Given a valid row, so that the reset to -1 after the decision can be seen.
    Poke<int32_t>(menu_ + offsetof(ContainerWidget, previous), 2);
    Decide(0);

    EXPECT_EQ(Word(offsetof(RankingMenu, view_id)), 0x55);
    // The first four events are fixed in their order: the choice is acknowledged, the view id
    // looked up, the help changed and the blocker built.
    EXPECT_EQ(events_[0], "acknowledge");
    EXPECT_EQ(events_[1], "lookup 4 2 " + std::to_string(test.passed));
    EXPECT_EQ(events_[2], "help -1 0");
    EXPECT_EQ(events_[3], "blocker for " + std::to_string(menu_));
    const std::vector<uint32_t> first = FirstList();
    // The blocker and the screen, with the screen last.
    ASSERT_EQ(first.size(), 2u);
    const uint32_t screen = first[1];
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(OnlineRankingScreen, view_id)), 0x55);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(OnlineRankingScreen, list_choice)), 1);
    // The screen shares the menu's field by address, so the menu has to stay alive as long as the
    // screen may use it.
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, read_gate)), menu_ + offsetof(RankingMenu, read_gate));
    // The three words given to the lookup are also handed to the screen as its view: mode, first
    // choice and checked second choice.
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(OnlineRankingScreen, view) + 0), 4);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(OnlineRankingScreen, view) + 4), 2);
    EXPECT_EQ(Peek<int32_t>(screen + offsetof(OnlineRankingScreen, view) + 8), test.passed);
    EXPECT_EQ(Word(offsetof(ContainerWidget, previous)), -1);
    EXPECT_EQ(Word(offsetof(RankingMenu, list_open)), 1);
    EXPECT_EQ(State(menu_), Addr(sym::Widget_WaitForChildState));
  }
}

TEST_F(RankingMenuTest, WithoutRoomForTheScreenTheMenuStaysOpen) {
  // Opening takes two allocations, and both must succeed before anything is linked. If either
  // fails, the menu keeps its state instead of waiting for a child that does not exist.
  for (const uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    NewMenu(0);
    const uint32_t state = State(menu_);
    {
      xrt::testkit::FailingAllocator fail(failing);
      Decide(0);
    }
    EXPECT_THAT(FirstList(), IsEmpty());
    EXPECT_EQ(Word(offsetof(RankingMenu, list_open)), 0);
    EXPECT_EQ(State(menu_), state);
  }
}

// ---- The monitor ----------------------------------------------------------------

TEST_F(RankingMenuTest, TheMonitorClosesTheMenuOnceTheOnlineStateEnds) {
  struct Case {
    const char* name;
    int32_t list_open;
    // Loaded into supported_ and returned as it is: 0 counts as online and 1 as the end of the
    // online state.
    uint32_t supported;
    uint32_t storage;
    bool closes;
    bool hub = true;  // the services root holds its notification hub
  };
  // The row without the hub comes last: the hub stays away.
  const Case cases[] = {
      {"no list open", 0, 1, 0, false},
      {"online and a device", 1, 0, 0x1234, false},
      {"not supported", 1, 1, 0x1234, true},
      {"no device", 1, 0, 0, true},
      {"no notification hub", 1, 0, 0x1234, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    NewMenu(0);
    supported_ = test.supported;
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), test.storage);
    // Not undone after the case, which is why no case may follow it. A hub without these services
    // counts as a lost connection even with a device id stored.
    if (!test.hub) Poke<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console), 0);
    Poke<int32_t>(menu_ + offsetof(RankingMenu, list_open), test.list_open);
    // Stands for whatever was opened over the menu. It comes from the heap because the monitor
    // must delete it when it closes, and the test checks that its block is gone.
    const uint32_t opened = HeapAlloc(sizeof(TaskGroup));
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(opened));
    LinkAtTail(gp<TaskList>(menu_ + offsetof(TaskGroup, sequence)), gp<Task>(opened));
    const uint32_t monitor = ListChildren(menu_ + offsetof(TaskGroup, parallel)).back();
    events_.clear();
    Call(sym::RankingMenuMonitor_Update, monitor);

    // Cleared on closing, so that the next update finds no open list and does not close a second
    // time.
    EXPECT_EQ(Word(offsetof(RankingMenu, list_open)), test.closes ? 0 : test.list_open);
    EXPECT_EQ(IsLiveBlock(opened), !test.closes);
    if (test.closes) {
      EXPECT_EQ(events_.front(), "message 'Offline' 2 0");
      const std::vector<uint32_t> first = FirstList();
      // The opened group has been replaced by two tasks: the message, and behind it a callback
      // that calls Task_Finish on the menu. So the menu is not finished by the update itself.
      ASSERT_EQ(first.size(), 2u);
      EXPECT_EQ(Peek<uint32_t>(first[1]), Addr(sym::CallbackTask_vtable));
      EXPECT_EQ(Peek<uint32_t>(first[1] + 20), menu_);
      EXPECT_EQ(Peek<uint32_t>(first[1] + 24), Addr(sym::Task_Finish));
    } else {
      EXPECT_THAT(events_, IsEmpty());
      EXPECT_THAT(FirstList(), ElementsAre(opened));
    }
  }
}

TEST_F(RankingMenuTest, AMonitorWithoutAMenuDoesNothing) {
  // Built by hand, because a menu gives its monitor a menu pointer and this one needs null.
  const uint32_t monitor = HeapAlloc(sizeof(RankingMenuMonitor));
  Call(sym::RankingMenuMonitor_RankingMenuMonitor, monitor, uint32_t{0});
  EXPECT_EQ(Peek<uint32_t>(monitor), Addr(sym::RankingMenuMonitor_vtable));
  Call(sym::RankingMenuMonitor_Update, monitor);
  EXPECT_THAT(events_, IsEmpty());
}

TEST_F(RankingMenuTest, WithoutRoomForTheMessageAndCallbackTheMenuIsMarkedForDeletion) {
  NewMenu(0);
  Poke<int32_t>(menu_ + offsetof(RankingMenu, list_open), 1);
  const uint32_t monitor = ListChildren(menu_ + offsetof(TaskGroup, parallel)).back();
  {
    // Fails the first allocation and every later one, so neither the message nor the callback can
    // be made.
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Call(sym::RankingMenuMonitor_Update, monitor);
  }
  EXPECT_THAT(FirstList(), IsEmpty());
  // With no callback to finish the menu later, the monitor sets the finished state on it directly;
  // otherwise the menu would stay open without a connection.
  EXPECT_EQ(Peek<int32_t>(menu_ + offsetof(Task, state)), kTaskFinished);
}

TEST_F(RankingMenuTest, DestructionDeletesTheMonitorAndFreesOnlyWithBitZero) {
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    NewMenu(2);
    // Taken before the call, since the destructor tears down the list it is read from.
    const uint32_t monitor = ListChildren(menu_ + offsetof(TaskGroup, parallel)).back();
    Call(sym::RankingMenu_DeletingDestructor, menu_, flags);
    EXPECT_FALSE(IsLiveBlock(monitor));
    // Bit zero of the flags decides about the menu's own block: with 0 the object is destroyed in
    // place, with 1 its memory is freed as well. The monitor goes in both cases.
    EXPECT_EQ(IsLiveBlock(menu_), flags == 0);
  }
}

}  // namespace
}  // namespace orvane::main_image
