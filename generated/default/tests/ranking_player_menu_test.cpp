/*
 * Tests the player menu of the online ranking, from the permission query up to the screen that
 * opens it, with the console calls replaced by fakes. CanViewUserContent decides whether the
 * content choice is open, the menu's constructor builds its items by that answer, the menu's
 * OnChoice acts on the current item, and the screen's OnChoice creates the menu as its child. The
 * fakes answer from answers_ and log into events_, so answers_ must be set before Menu() runs, and
 * events_ cleared after it where only the choice counts. Two tests make an allocation fail and
 * check that nothing half built stays behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/ranking_menu.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One id serves as the player throughout, so the fakes can log a plain 1 or 0 for whether they
// were given it.
constexpr uint64_t kPlayer = 0x0009000044445555ull;
constexpr int32_t kView = 12;
// Any nonzero result stands for a failed call in the fakes; 0 is success.
constexpr uint32_t kNotLoggedOn = 0x80070525;

// The console's answers: a privilege query per privilege (its result and
// the privilege's word), the friends query, and whether each was asked.
struct ConsoleAnswers {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> privileges;  // privilege -> (result, allowed)
  // The friends word is handed out only while this is 0, so a failed query can carry a 1 in
  // friends that the caller never receives.
  uint32_t friends_result = 0;
  uint32_t friends = 0;
};

// Adds the guest strings the menu reads, a class table for it, and fakes for the console calls and
// child constructors. The address members are 0 until set, and some fakes compare their arguments
// with them, so they must be assigned before the call that is to be logged.
class RankingPlayerMenuTest : public RankingTest {
 protected:
  RankingPlayerMenuTest() {
    SeedPageDoubles();
    // User 1 is the active one unless SetUser changes it, which is the 1 after "privilege",
    // "friends" and "gamer card" in the expected events.
    users_ = GiveUserState(1);

    PokeText(sym::RankingPlayerMenu_Caption, "Plyr");
    const std::vector<std::string> labels = {"card", "content", "gap", "close"};
    for (uint32_t i = 0; i < labels.size(); ++i) PokeAt(Addr(sym::RankingPlayerMenu_ItemLabels) + 16 * i, labels[i]);
    const std::vector<std::string> keys = {"help.card", "help.content", "help.close", "help.no.content"};
    for (uint32_t i = 0; i < keys.size(); ++i) {
      // Each key has 16 bytes including its terminating zero. "help.no.content" has 15 characters
      // and fills its place exactly; a longer key would run beyond it.
      PokeAt(Addr(sym::RankingPlayerMenu_HelpKeys) + 16 * i, keys[i]);
      // Dropping the five characters of "help." turns "help.card" into "row.card", so the two
      // tables stay parallel.
      PokeAt(Addr(sym::RankingPlayerMenu_HelpRowKeys) + 16 * i, "row." + keys[i].substr(5));
    }
    PokeText(sym::OnlineRankingScreen_ClosingCaption, "Leaving");

    // The menu's class: the container's operations, with the choice notice
    // logged.
    for (uint32_t i = 0; i < 24; ++i) {
      // The copy has to come before the choice slot is replaced below; the other way round the
      // container's entry would overwrite the logging routine.
      Poke<uint32_t>(Addr(sym::RankingPlayerMenu_vtable) + 4 * i, Peek<uint32_t>(container_table_ + 4 * i));
    }
    // One routine serves both class tables and tells the callers apart by the object in r3. In the
    // menu tests screen_ stays 0, so a call there counts as the menu's.
    const uint32_t acknowledge = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      events_.push_back(uint32_t(ctx.r3) == screen_ ? "screen acknowledges" : "menu acknowledges");
    });
    Poke<uint32_t>(Addr(sym::RankingPlayerMenu_vtable) + 4 * kWidgetSlotAcknowledgeChoice, acknowledge);
    Poke<uint32_t>(online_table_ + 4 * kWidgetSlotAcknowledgeChoice, acknowledge);

    FakeImport("XUserCheckPrivilege", [this](PPCContext& ctx, uint8_t*) {
      const uint32_t privilege = uint32_t(ctx.r4);
      events_.push_back("privilege " + std::to_string(uint32_t(ctx.r3)) + " " + std::to_string(privilege));
      const auto found = answers_.privileges.find(privilege);
      // A privilege without an entry answers (0, 0): the query succeeds and denies. The caller's
      // word is written only on success, so after a failed query the caller must go by the result.
      const std::pair<uint32_t, uint32_t> answer = found == answers_.privileges.end() ? std::pair(0u, 0u) : found->second;
      if (answer.first == 0) Poke<uint32_t>(uint32_t(ctx.r5), answer.second);
      ctx.r3 = answer.first;
    });
    FakeImport("XUserAreUsersFriends", [this](PPCContext& ctx, uint8_t*) {
      // "friends 1 1 1 0" reads as user 1, the player's id at the pointer, one id in the list, and
      // no overlapped structure, so the answer is wanted at once.
      events_.push_back("friends " + std::to_string(uint32_t(ctx.r3)) + " " +
                        std::to_string(Peek<uint64_t>(uint32_t(ctx.r4)) == kPlayer ? 1 : 0) + " " +
                        std::to_string(uint32_t(ctx.r5)) + " " + std::to_string(uint32_t(ctx.r7)));
      if (answers_.friends_result == 0) Poke<uint32_t>(uint32_t(ctx.r6), answers_.friends);
      ctx.r3 = answers_.friends_result;
    });
    FakeImport("XShowGamerCardUI", [this](PPCContext& ctx, uint8_t*) {
      const uint32_t user = uint32_t(ctx.r3);
      // The id arrives by value in one 64-bit register, whereas the friends query gets a pointer
      // to it. User indexes run from 0 to 3, so a higher one fails.
      events_.push_back("gamer card " + std::to_string(user) + " " + std::to_string(uint64_t(ctx.r4) == kPlayer ? 1 : 0));
      ctx.r3 = user > 3 ? kNotLoggedOn : 0;
    });
    RegisterRoutine(ThisImage(), sym::WidgetGroup_WidgetGroup, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      // Only the TaskGroup part is built, which is enough to link the object as a child. The event
      // tells whether the second argument was the menu.
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      events_.push_back(std::string("widget group") + (uint32_t(ctx.r4) == menu_ ? " of the menu" : ""));
    });
    RegisterRoutine(ThisImage(), sym::EntryContentTask_EntryContentTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      // Logs the view id and whether the task was given the very entry the menu holds, compared by
      // address.
      events_.push_back("content " + std::to_string(uint32_t(ctx.r4)) + std::string(uint32_t(ctx.r5) == entry_ ? " of the entry" : ""));
    });
    RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
      // Nothing is closed here; the fake only logs its argument and returns 1.
      events_.push_back("close message " + std::to_string(int32_t(ctx.r4)));
      ctx.r3 = 1;
    });
  }

  void SetUser(uint32_t user) { Poke<uint32_t>(users_ + offsetof(UserState, active_user), user); }
  void PokeAt(uint32_t address, const std::string& text) {
    // The loop goes one step past the text to write the terminating zero, so an empty text still
    // writes one byte.
    for (uint32_t i = 0; i <= text.size(); ++i) Poke<uint8_t>(address + i, i < text.size() ? uint8_t(text[i]) : 0);
  }
  // An entry of a page: the player's, with or without content.
  uint32_t Entry(uint32_t has_data) {
    entry_ = Alloc(sizeof(ListItemRecord));
    Poke<uint64_t>(entry_ + offsetof(ListItemRecord, user_id), kPlayer);
    Poke<uint32_t>(entry_ + offsetof(ListItemRecord, has_data), has_data);
    // Raw memory is no valid GuestString, so the tag is made an empty one before the menu can read
    // it.
    MakeEmpty(gp<GuestString>(entry_ + offsetof(ListItemRecord, gamer_tag)));
    return entry_;
  }
  uint32_t Menu(uint32_t has_data) {
    Entry(has_data);
    // The constructor queries the privileges when the entry has content, so answers_ must be final
    // by this point. It returns the address of the object it built, which is checked against
    // menu_.
    menu_ = HeapAlloc(sizeof(RankingPlayerMenu));
    EXPECT_EQ(Call<uint32_t>(sym::RankingPlayerMenu_RankingPlayerMenu, menu_, entry_, kView), menu_);
    return menu_;
  }
  uint32_t Flags(uint32_t menu, uint32_t i) { return Peek<uint32_t>(Item(menu, i) + offsetof(MenuItemRecord, flags)); }
  // Reads the sequence list, where an opened menu or content task is added, not the parallel list.
  std::vector<uint32_t> FirstChildren(uint32_t owner) { return ListChildren(owner + offsetof(TaskGroup, sequence)); }

  ConsoleAnswers answers_;
  uint32_t users_ = 0;
  uint32_t entry_ = 0;
  uint32_t menu_ = 0;
  uint32_t screen_ = 0;
};

// ---- The permission -------------------------------------------------------

TEST_F(RankingPlayerMenuTest, ContentIsViewableForAllOrForFriendsOnly) {
  struct Case {
    const char* name;
    uint32_t user;
    ConsoleAnswers answers;
    uint32_t viewable;
    std::vector<std::string> calls;
  };
  // 247 settles the matter if it is allowed. Otherwise 246 is asked, and if that is allowed the
  // friends query decides. A failed call counts as a no for that step alone: after a failed 247
  // the friends route is still open, but a failed 246 or friends query ends in 0.
  const std::vector<Case> cases = {
      {"privilege 247: everybody's, no friends query", 1, {{{247, {0, 1}}}}, 1, {"privilege 1 247"}},
      {"privilege 246 and a friend", 1, {{{247, {0, 0}}, {246, {0, 1}}}, 0, 1}, 1,
       {"privilege 1 247", "privilege 1 246", "friends 1 1 1 0"}},
      {"privilege 246 and no friend", 1, {{{247, {0, 0}}, {246, {0, 1}}}, 0, 0}, 0,
       {"privilege 1 247", "privilege 1 246", "friends 1 1 1 0"}},
      {"privilege 246 and a failed friends query", 1, {{{247, {0, 0}}, {246, {0, 1}}}, kNotLoggedOn, 1}, 0,
       {"privilege 1 247", "privilege 1 246", "friends 1 1 1 0"}},
      {"neither privilege", 1, {{{247, {0, 0}}, {246, {0, 0}}}}, 0, {"privilege 1 247", "privilege 1 246"}},
      {"a failed 247 query goes on to 246", 1, {{{247, {kNotLoggedOn, 1}}, {246, {0, 1}}}, 0, 1}, 1,
       {"privilege 1 247", "privilege 1 246", "friends 1 1 1 0"}},
      {"a failed 246 query denies", 1, {{{247, {0, 0}}, {246, {kNotLoggedOn, 1}}}}, 0,
       {"privilege 1 247", "privilege 1 246"}},
      {"nobody signed in", 4, {{{247, {0, 1}}}}, 0, {}},
      {"a user index of -1", 0xFFFFFFFF, {{{247, {0, 1}}}}, 0, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    events_.clear();
    // Users 4 and 0xFFFFFFFF lie outside the indexes 0 to 3. They must get 0 without a single
    // console call, although the fake would allow 247.
    SetUser(test.user);
    answers_ = test.answers;
    EXPECT_EQ(Call<uint32_t>(sym::CanViewUserContent, kPlayer), test.viewable);
    EXPECT_THAT(events_, ElementsAreArray(test.calls));
  }
}

// ---- The menu -------------------------------------------------------------

TEST_F(RankingPlayerMenuTest, TheMenuHoldsCardContentSpacerAndClose) {
  answers_.privileges = {{247, {0, 1}}};
  const uint32_t menu = Menu(1);
  EXPECT_EQ(ReadString(menu + offsetof(ContainerWidget, caption)), "Plyr");
  EXPECT_EQ(Peek<uint32_t>(menu), Addr(sym::RankingPlayerMenu_vtable));
  EXPECT_EQ(Peek<uint32_t>(menu + offsetof(RankingPlayerMenu, entry)), entry_);
  EXPECT_EQ(Peek<int32_t>(menu + offsetof(RankingPlayerMenu, view_id)), kView);
  EXPECT_EQ(Peek<int32_t>(menu + offsetof(ContainerWidget, min_value_cells)), 6);
  EXPECT_EQ(Peek<uint8_t>(menu + offsetof(ContainerWidget, fade_enabled)), 0);
  EXPECT_EQ(Peek<uint32_t>(menu + offsetof(Widget, first)), 0u) << "no result word";
  ASSERT_EQ(ItemCountOf(menu), 4u);
  // Pairs of id and value by index. The spacer takes up an index but has the id -199, so close
  // sits at index 3 with id 2. The help entries go by id, the current field by index.
  const std::vector<std::pair<int32_t, int32_t>> ids_and_values = {{0, 0}, {1, 0}, {-199, 20}, {2, 0}};
  const std::vector<std::string> labels = {"card", "content", "gap", "close"};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadString(Item(menu, i)), labels[i]);
    EXPECT_EQ(Peek<int32_t>(Item(menu, i) + offsetof(MenuItemRecord, id)), ids_and_values[i].first);
    EXPECT_EQ(Value(menu, i), ids_and_values[i].second);
    EXPECT_EQ(Peek<int32_t>(Item(menu, i) + offsetof(MenuItemRecord, kind)), kItemPlain);
    EXPECT_EQ(Flags(menu, i), 0u);
  }
  // Both lists leave out the spacer and so name three choices for four items. Only the content
  // choice has a second key, the one for no content.
  EXPECT_THAT(help_, ElementsAre("entries 0/help.card// 1/help.content/help.no.content/ 2/help.close//",
                                 "rows 0:0/row.card//// 1:0/row.content/row.no.content/// 2:0/row.close////"));
}

TEST_F(RankingPlayerMenuTest, TheContentChoiceIsOpenOnlyForContentTheUserMayView) {
  struct Case {
    const char* name;
    uint32_t has_data;
    ConsoleAnswers answers;
    uint32_t flags;
    size_t queries;
  };
  // The number of queries shows where the decision falls: none without content, one when 247
  // allows, three for a friend (247, 246 and the friends query), and two when the empty answers
  // deny both privileges.
  const std::vector<Case> cases = {
      {"no content: disabled without a query", 0, {{{247, {0, 1}}}}, kItemDisabled, 0},
      {"content anybody may view", 1, {{{247, {0, 1}}}}, 0, 1},
      {"a friend's content", 1, {{{246, {0, 1}}}, 0, 1}, 0, 3},
      {"content the user may not view", 1, {}, kItemDisabled, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    events_.clear();
    answers_ = test.answers;
    const uint32_t menu = Menu(test.has_data);
    EXPECT_EQ(Flags(menu, 1), test.flags);
    EXPECT_EQ(Flags(menu, 0), 0u);
    const size_t queries = size_t(std::count_if(events_.begin(), events_.end(), [](const std::string& event) {
      return event.rfind("privilege", 0) == 0 || event.rfind("friends", 0) == 0;
    }));
    EXPECT_EQ(queries, test.queries);
  }
}

TEST_F(RankingPlayerMenuTest, AChoiceShowsTheCardOpensTheContentOrCloses) {
  struct Case {
    const char* name;
    uint32_t has_data;
    int32_t current, status;
    std::vector<std::string> events;
    CodeSymbol state;
    bool stays, content;
    int32_t result;
  };
  // Here current is an item index and result the id written for it, so close is 3 and 2, and a
  // cancel gives -1 whatever the item. The result is written even where the menu stays open, as
  // for the card.
  const std::vector<Case> cases = {
      {"the gamer card", 1, 0, 1, {"menu acknowledges", "gamer card 1 1"}, sym::Widget_FinishStub, true, false, 0},
      {"the content", 1, 1, 1,
       {"menu acknowledges", "help -1 0", "widget group of the menu", "content 12 of the entry"},
       sym::Widget_WaitForChildState, false, true, 1},
      {"content gone meanwhile: nothing", 0, 1, 1, {"menu acknowledges"}, sym::Widget_FinishStub, true, false, 1},
      {"close", 1, 3, 1, {"menu acknowledges"}, sym::Widget_FinishStub, false, false, 2},
      {"a cancel on the card", 1, 0, -1, {"menu acknowledges"}, sym::Widget_FinishStub, false, false, -1},
  };
  for (const Case& test : cases) {
    for (const bool with_result : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (with_result ? " with a result word" : ""));
      answers_.privileges = {{247, {0, 1}}};
      const uint32_t menu = Menu(1);
      // The entry changes after the menu was built with content, so the item is still enabled and
      // OnChoice has to look at has_data again itself.
      Poke<uint32_t>(entry_ + offsetof(ListItemRecord, has_data), test.has_data);
      const uint32_t result = with_result ? Alloc(4) : 0;
      // 77 is the result of no case, so a word that was not written fails the check. In the runs
      // without a word, OnChoice must cope with a null pointer.
      if (result) Poke<int32_t>(result, 77);
      Poke<uint32_t>(menu + offsetof(Widget, first), result);
      Poke<int32_t>(menu + offsetof(ContainerWidget, current), test.current);
      const size_t children = FirstChildren(menu).size();
      events_.clear();
      Call(sym::RankingPlayerMenu_OnChoice, menu, test.status);
      EXPECT_THAT(events_, ElementsAreArray(test.events));
      // The case's state matters only when the menu does not stay; otherwise the menu must still
      // be in its initial state.
      EXPECT_EQ(State(menu), test.stays ? kInitialState : Addr(test.state));
      // Opening the content adds two children: the widget group that acts as blocker and the
      // content task.
      EXPECT_EQ(FirstChildren(menu).size(), children + (test.content ? 2 : 0));
      if (result) {
        EXPECT_EQ(Peek<int32_t>(result), test.result);
      }
    }
  }
}

TEST_F(RankingPlayerMenuTest, WithoutRoomForTheBlockerOrTheContentTaskTheMenuStays) {
  // With 1 the blocker finds no room, with 2 the blocker does and the content task does not.
  for (const uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    answers_.privileges = {{247, {0, 1}}};
    const uint32_t menu = Menu(1);
    Poke<int32_t>(menu + offsetof(ContainerWidget, current), 1);
    const size_t children = FirstChildren(menu).size();
    // The blocker would take the room this block leaves.
    const uint32_t room = HeapAlloc(kWidgetGroupSize);
    heap().Free(room);
    events_.clear();
    {
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::RankingPlayerMenu_OnChoice, menu, 1);
    }
    // No widget group event appears even when only the second allocation fails, so both blocks are
    // obtained before either constructor runs. Giving up then needs no child to be unlinked.
    EXPECT_THAT(events_, ElementsAre("menu acknowledges", "help -1 0"));
    EXPECT_EQ(FirstChildren(menu).size(), children);
    EXPECT_EQ(State(menu), kInitialState);
    // This says most on the second pass, where the blocker did get the block; on the first it was
    // never handed out.
    EXPECT_FALSE(IsLiveBlock(room)) << "the blocker that found room is given back";
  }
}

// ---- The online screen's choice -------------------------------------------

TEST_F(RankingPlayerMenuTest, TheScreenOpensTheMenuForTheSelectedEntryOrLeaves) {
  struct Case {
    const char* name;
    bool message;
    int32_t status, records, selected;
    std::vector<std::string> events;
    bool leaves, opens;
  };
  // Status 1 is a decide and -1 a cancel. A message comes before both: it is closed and the screen
  // leaves, even with three records and row 2 selected. Without one, a decide opens the menu only
  // for an existing row, so an empty page or a selection of -1 is merely acknowledged.
  const std::vector<Case> cases = {
      {"a decide opens the menu", false, 1, 3, 2, {"help -1 0", "screen acknowledges"}, false, true},
      {"a decide on an empty page opens none", false, 1, 0, 0, {"screen acknowledges"}, false, false},
      {"a decide with no row selected opens none", false, 1, 3, -1, {"screen acknowledges"}, false, false},
      {"a cancel leaves", false, -1, 3, 2, {"title 'Leaving'"}, true, false},
      {"the empty-list message leaves on a decide", true, 1, 3, 2, {"close message 0", "title 'Leaving'"}, true,
       false},
      {"the empty-list message leaves on a cancel", true, -1, 0, 0, {"close message 0", "title 'Leaving'"}, true,
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    answers_.privileges = {{247, {0, 1}}};
    const uint32_t result = Alloc(4);
    screen_ = NewOnlineScreen(kView, 0, Alloc(4), 0);
    Poke<uint32_t>(screen_ + offsetof(Widget, first), result);
    std::vector<std::pair<uint32_t, uint64_t>> records;
    // The records share one user id, so the entry the menu gets has to be told apart by its
    // address below.
    for (int32_t i = 0; i < test.records; ++i) records.emplace_back(uint32_t(i + 1), kPlayer);
    GiveRecords(screen_, records);
    // A bare Task will do as the message, since the closing routine is faked and does not touch
    // it.
    if (test.message) Poke<uint32_t>(screen_ + offsetof(OnlineRankingScreen, message), Alloc(sizeof(Task)));
    Poke<int32_t>(screen_ + offsetof(RankingList, selected), test.selected);
    // Starting equal to the selection means the row was already reported, so a later -1 can only
    // come from the choice.
    Poke<int32_t>(screen_ + offsetof(RankingList, reported_selected), test.selected);
    Call(sym::OnlineRankingScreen_OnChoice, screen_, test.status);
    // What the menu's own construction asks is not the screen's.
    std::vector<std::string> got;
    for (const std::string& event : events_) {
      if (event.rfind("privilege", 0) != 0 && event.rfind("help list", 0) != 0) got.push_back(event);
    }
    EXPECT_THAT(got, ElementsAreArray(test.events));
    EXPECT_EQ(State(screen_), test.leaves ? Addr(sym::Widget_FinishStub) : kInitialState);
    // Leaving writes -1 into the result word; a screen that stays must not have changed its 0.
    EXPECT_EQ(Peek<int32_t>(result), test.leaves ? -1 : 0);
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(OnlineRankingScreen, message)), 0u);
    const std::vector<uint32_t> children = FirstChildren(screen_);
    ASSERT_EQ(children.size(), test.opens ? 1u : 0u);
    // -1 matches no row index, so after the menu was opened the same selection differs from the
    // last reported one and can be reported again.
    EXPECT_EQ(Peek<int32_t>(screen_ + offsetof(RankingList, reported_selected)), test.opens ? -1 : test.selected);
    if (test.opens) {
      const uint32_t menu = children[0];
      EXPECT_EQ(Peek<uint32_t>(menu), Addr(sym::RankingPlayerMenu_vtable));
      const uint32_t first = Peek<uint32_t>(screen_ + offsetof(OnlineRankingScreen, records) + 12);
      // Selection 2 is the third record, two record sizes past the first. The menu keeps a pointer
      // into the screen's own array, not a copy, so the records must stay in place while the menu
      // is open.
      EXPECT_EQ(Peek<uint32_t>(menu + offsetof(RankingPlayerMenu, entry)), first + 2 * uint32_t(sizeof(ListItemRecord)));
      EXPECT_EQ(Peek<int32_t>(menu + offsetof(RankingPlayerMenu, view_id)), kView);
    }
  }
}

TEST_F(RankingPlayerMenuTest, WithoutRoomForTheMenuTheScreenStaysAndReportsAgain) {
  screen_ = NewOnlineScreen(kView, 0, Alloc(4), 0);
  GiveRecords(screen_, {{1, kPlayer}});
  Poke<int32_t>(screen_ + offsetof(RankingList, reported_selected), 0);
  {
    // The failing allocator lives only in this block, so it is gone before the checks. The
    // allocation that fails is the menu's.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::OnlineRankingScreen_OnChoice, screen_, 1);
  }
  EXPECT_THAT(events_, ElementsAre("help -1 0", "screen acknowledges"));
  EXPECT_THAT(FirstChildren(screen_), IsEmpty());
  // The help call is made whether or not the menu finds room, so reported_selected must be reset
  // here too; with its old 0 the row would still count as reported.
  EXPECT_EQ(Peek<int32_t>(screen_ + offsetof(RankingList, reported_selected)), -1);
  EXPECT_EQ(State(screen_), kInitialState);
}

}  // namespace
}  // namespace orvane::main_image
