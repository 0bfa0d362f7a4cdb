/*
 * Drives the guest's focus items and their navigator and checks raw words of newly built objects,
 * the items that searches return, and the order of the calls a focus change makes. NewItem also
 * hands the item to navigator_, so the order of creation is the order of the item list. Item and
 * navigator callbacks append to one log, which TakeLog returns and empties; tests call it to
 * discard the entries of their preparation. Flags are often poked straight into an item, which
 * changes what the searches see without a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/focus_test.h"
#include "generated/default/widgets/focus_navigator.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Log = std::vector<std::string>;

class FocusItemTest : public FocusTest {};

TEST_F(FocusItemTest, ANewItemIsEnabledUnfocusedFocusableAndWithoutShortcut) {
  const uint32_t item = Alloc(sizeof(TaskGroupB));
  // The fill shows which bytes the constructor leaves alone: a field that reads 0 afterwards was
  // written.
  for (uint32_t b = 0; b < sizeof(TaskGroupB); ++b) Poke<uint8_t>(item + b, 0xCC);
  Call(sym::TaskGroupB_TaskGroupB, item);

  EXPECT_EQ(Peek<uint32_t>(item), Addr(sym::TaskGroupB_vtable));
  EXPECT_EQ(Peek<uint32_t>(item + 4), 0xCCCCCCCCu);  // next link left alone
  EXPECT_EQ(Peek<int32_t>(item + 8), 0);
  EXPECT_EQ(Peek<uint8_t>(item + 12), 0u);
  EXPECT_EQ(Peek<uint8_t>(item + 13), 0xCCu);  // the item's own flag bytes too
  for (const auto& [list, table] : {std::pair(item + 16, Addr(sym::SequenceList_vtable)),
                                    std::pair(item + 44, Addr(sym::ParallelList_vtable))}) {
    EXPECT_EQ(Peek<uint32_t>(list), table);
    EXPECT_EQ(Peek<int32_t>(list + 8), 0);
    EXPECT_EQ(Peek<uint32_t>(list + 12), 0x00010000u);  // hidden 0, first flag byte 1
    EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
    // An empty list's tail holds the address of its own head link, so the first append can write
    // through the tail like a later one.
    EXPECT_EQ(Peek<uint32_t>(list + 20), list + 16);
  }
  EXPECT_EQ(Peek<uint32_t>(item + 72), 0u);
  // One big-endian word covers four flag bytes: the 1 is byte 76, and bytes 77 to 79 are 0.
  EXPECT_EQ(Peek<uint32_t>(item + 76), 0x01000000u);  // enabled, not focused, focusable, hit by the pointer
  EXPECT_EQ(Peek<uint32_t>(item + 80), 0u);

  Call(sym::TaskGroupB_SetShortcutBit1, item);
  EXPECT_EQ(Peek<uint32_t>(item + 80), 2u);
}

TEST_F(FocusItemTest, RequestFocusGoesThroughTheOwner) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  const uint32_t b = NewItem("b", {20, 0, 30, 10});
  const uint32_t locked = NewItem("locked", {40, 0, 50, 10});
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);
  Call(sym::TaskGroupC_SetFocus, navigator_, a);
  TakeLog();

  struct Case {
    uint32_t item;
    Log log;
  };
  // The cases share one navigator: the first two must leave the focus on a, because the last
  // expects a to be the item that loses it.
  const std::vector<Case> cases = {
      {locked, {}},  // refused: the focus stays
      {a, {}},       // already focused
      {b, {"changing a", "a focus 0", "b focus 1", "changed b"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Name(test.item));
    // Only the item is passed; the navigator is reached through the owner word that was set when
    // the item was added.
    Call(sym::TaskGroupB_RequestFocus, test.item);
    EXPECT_EQ(TakeLog(), test.log);
  }
  EXPECT_EQ(Focused(), b);
}

class FocusNavigatorTest : public FocusTest {};

TEST_F(FocusNavigatorTest, AddItemOwnsAndAppendsInOrder) {
  const uint32_t a = NewItem("a", {0, 0, 1, 1});
  const uint32_t b = NewItem("b", {0, 0, 1, 1});
  const uint32_t items = Peek<uint32_t>(navigator_ + offsetof(TaskGroupC, items));
  EXPECT_EQ(Peek<uint32_t>(a + 72), navigator_);
  EXPECT_EQ(Peek<uint32_t>(b + 72), navigator_);
  // The list links the items themselves: its head at 16 names the first, offset 4 of an item the
  // next, and the tail at 20 holds the address of the last item's link, b + 4, not of b.
  EXPECT_EQ(Peek<uint32_t>(items + 16), a);
  EXPECT_EQ(Peek<uint32_t>(a + 4), b);
  EXPECT_EQ(Peek<uint32_t>(b + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(items + 20), b + 4);
}

// A navigator whose item list could not be made takes items as their owner
// and finds none of them.
TEST_F(FocusNavigatorTest, WithoutAnItemListNothingIsListedOrFound) {
  // Cleared before the first item is made, since NewItem adds it at once.
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, items), 0);
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  EXPECT_EQ(Peek<uint32_t>(a + 72), navigator_);
  EXPECT_EQ(Peek<uint32_t>(a + 4), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindNearest, navigator_, Point(5, 5)), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_HitTest, navigator_, Point(5, 5)), 0u);
  EXPECT_EQ(Focused(), 0u);
}

TEST_F(FocusNavigatorTest, FocusChangesTellTheOldItemTheNewItemAndTheNavigator) {
  const uint32_t a = NewItem("a", {0, 0, 10, 20});
  const uint32_t b = NewItem("b", {20, 0, 40, 10});
  const uint32_t locked = NewItem("locked", {0, 0, 1, 1});
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);
  SetRememberedPoint(-1, -1);

  struct Step {
    const char* what;
    uint32_t item;
    Log log;
    uint32_t focused;
    std::pair<float, float> point;
  };
  // Each step starts from the focus the previous one left. The remembered point is the centre of
  // the item last focused: a from (0, 0) to (10, 20) gives (5, 10), b from (20, 0) to (40, 10)
  // gives (30, 5). Refusing, repeating or removing the focus leaves it as it was.
  const std::vector<Step> steps = {
      {"nothing to remove", 0, {}, 0, {-1, -1}},
      {"first focus", a, {"changing none", "a focus 1", "changed a"}, a, {5, 10}},
      {"unfocusable refused", locked, {}, a, {5, 10}},
      {"same item", a, {}, a, {5, 10}},
      {"moved", b, {"changing a", "a focus 0", "b focus 1", "changed b"}, b, {30, 5}},
      {"removed: the point stays", 0, {"changing b", "b focus 0", "changed none"}, 0, {30, 5}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Call(sym::TaskGroupC_SetFocus, navigator_, step.item);
    EXPECT_EQ(TakeLog(), step.log);
    EXPECT_EQ(Focused(), step.focused);
    EXPECT_EQ(RememberedPoint(), step.point);
  }
  // The point had moved before the navigator heard of the new focus.
  Call(sym::TaskGroupC_SetFocus, navigator_, a);
  // The point is sampled when the navigator is told; had the move come later, the sample would
  // still be b's (30, 5).
  EXPECT_EQ(point_at_change_, (std::pair<float, float>{5, 10}));
}

TEST_F(FocusNavigatorTest, DisabledItemsKeepTheirFocusByteButDoNotCount) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  const uint32_t b = NewItem("b", {20, 0, 30, 10});
  Call(sym::TaskGroupC_SetFocus, navigator_, a);
  Poke<uint8_t>(a + offsetof(TaskGroupB, enabled), 0);
  EXPECT_EQ(Focused(), 0u);

  // The focus change doesn't clear a byte it doesn't count.
  TakeLog();
  Call(sym::TaskGroupC_SetFocus, navigator_, b);
  // With a disabled, the change finds no old focus, so a is not told and both items end up with
  // the byte set.
  EXPECT_EQ(TakeLog(), (Log{"changing none", "b focus 1", "changed b"}));
  EXPECT_EQ(Peek<uint8_t>(a + offsetof(TaskGroupB, focused)), 1u);
  Poke<uint8_t>(a + offsetof(TaskGroupB, enabled), 1);
  EXPECT_EQ(Focused(), a);  // two carry the byte: the earlier counts

  // A disabled item can be given the focus, and isn't found as it.
  const uint32_t c = NewItem("c", {40, 0, 50, 10});
  Poke<uint8_t>(c + offsetof(TaskGroupB, enabled), 0);
  Call(sym::TaskGroupC_SetFocus, navigator_, c);
  EXPECT_EQ(TakeLog(), (Log{"changing a", "a focus 0", "c focus 1", "changed c"}));
  // SetFocus refuses unfocusable items but not disabled ones, so c got the byte. The same change
  // cleared a's, c doesn't count while disabled, and b, whose byte was never cleared, is what
  // remains.
  EXPECT_EQ(Focused(), b);
}

TEST_F(FocusNavigatorTest, ActivationTellsTheItemFirst) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  // The item has no focus here: activation neither needs it nor moves it.
  Call(sym::TaskGroupC_Activate, navigator_, a);
  EXPECT_EQ(TakeLog(), (Log{"a activate", "activated a"}));
}

TEST_F(FocusNavigatorTest, ItemQueriesSkipWhatTheirFlagsExclude) {
  // All four items share one rectangle, so position can't decide: a query returns the first item
  // in the list whose flags it accepts.
  const uint32_t disabled = NewItem("disabled", {0, 0, 10, 10});
  const uint32_t ignored = NewItem("ignored", {0, 0, 10, 10});
  const uint32_t locked = NewItem("locked", {0, 0, 10, 10});
  const uint32_t plain = NewItem("plain", {0, 0, 10, 10});
  Poke<uint8_t>(disabled + offsetof(TaskGroupB, enabled), 0);
  Poke<uint8_t>(ignored + offsetof(TaskGroupB, pointer_ignored), 1);
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);
  for (const uint32_t item : {disabled, ignored, locked, plain}) {
    Poke<uint32_t>(item + offsetof(TaskGroupB, button_mask), 0x4);
  }
  Poke<uint8_t>(plain + offsetof(TaskGroupB, focused), 1);

  // The pointer hits the unfocusable item and not the ignored one; the
  // shortcut and the nearest item can be the ignored one, never the disabled
  // one, and the nearest item is never unfocusable.
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_HitTest, navigator_, Point(5, 5)), locked);
  // One shared bit is enough: 0x6 and 0x4 have 0x4 in common, while 0x2 below has none.
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindByButtons, navigator_, 0x6u), ignored);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindByButtons, navigator_, 0x2u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindNearest, navigator_, Point(5, 5)), ignored);
  EXPECT_EQ(Focused(), plain);
  Poke<uint32_t>(ignored + offsetof(TaskGroupB, button_mask), 0);
  Poke<uint32_t>(locked + offsetof(TaskGroupB, button_mask), 0);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindByButtons, navigator_, 0x4u), plain);
}

TEST_F(FocusNavigatorTest, HitTestTakesLeftAndTopEdgesButNotRightAndBottom) {
  // Inside means 10 <= x < 30 and 20 <= y < 40, so two items that share an edge never both claim a
  // point on it.
  const uint32_t a = NewItem("a", {10, 20, 30, 40});
  struct Case {
    float x, y;
    uint32_t hit;
  };
  const std::vector<Case> cases = {
      {10, 20, a}, {29.5f, 39.5f, a}, {30, 25, 0}, {15, 40, 0}, {9.9f, 25, 0}, {15, 19.9f, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.x << "," << test.y);
    EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_HitTest, navigator_, Point(test.x, test.y)), test.hit);
  }
}

TEST_F(FocusNavigatorTest, NearestItemByCentreDistanceWithinTheLimit) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});     // centre (5, 5)
  const uint32_t b = NewItem("b", {10, 0, 20, 10});    // centre (15, 5)
  const uint32_t far = NewItem("far", {2000, 0, 2010, 10});
  struct Case {
    float x, y;
    uint32_t nearest;
  };
  // From (4, 9) the centre of a is 1 and 4 away along the axes, that of b 11 and 4. From (10, 5)
  // both are 5 away, and only a strictly smaller distance replaces the candidate. From (1600, 5)
  // far is 405 away. The comparison with the limit is strict too, so an item exactly that far is
  // not found.
  const std::vector<Case> cases = {
      {4, 9, a},
      {10, 5, a},  // a tie keeps the item added first
      {16, 0, b},
      {1600, 5, far},
      {2005 - kTestSearchLimit, 5, b},  // far is exactly the limit away, b nearer
      {5 - kTestSearchLimit, 5, 0},     // a is exactly the limit away, the others further
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.x << "," << test.y);
    EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindNearest, navigator_, Point(test.x, test.y)), test.nearest);
  }
}

TEST_F(FocusNavigatorTest, FocusNearestRemovesTheFocusWhenNothingIsNear) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  Call(sym::TaskGroupC_FocusNearest, navigator_, Point(6, 6));
  EXPECT_EQ(Focused(), a);
  TakeLog();
  // A search without a result acts like focusing item 0: the old item is told and nothing takes
  // its place.
  Call(sym::TaskGroupC_FocusNearest, navigator_, Point(5000, 5000));
  EXPECT_EQ(Focused(), 0u);
  EXPECT_EQ(TakeLog(), (Log{"changing a", "a focus 0", "changed none"}));
}

TEST_F(FocusNavigatorTest, ANewNavigatorWaitsForItsSetUpWithEmptyLinks) {
  const uint32_t record = Alloc(520);
  // The second pass gives no input record: the constructor stores the address as it is, and 0 must
  // not be followed.
  for (const uint32_t input : {record, 0u}) {
    SCOPED_TRACE(input);
    const uint32_t navigator = Alloc(sizeof(TaskGroupC));
    for (uint32_t b = 0; b < sizeof(TaskGroupC); ++b) Poke<uint8_t>(navigator + b, 0xCC);
    Call(sym::TaskGroupC_TaskGroupC, navigator, input);

    EXPECT_EQ(Peek<uint32_t>(navigator), Addr(sym::TaskGroupC_vtable));
    EXPECT_EQ(Peek<uint32_t>(navigator + 4), 0xCCCCCCCCu);
    EXPECT_EQ(Peek<uint32_t>(navigator + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(navigator + 12), 0x00CCCCCCu);
    for (const auto& [list, table] : {std::pair(navigator + 16, Addr(sym::SequenceList_vtable)),
                                      std::pair(navigator + 44, Addr(sym::ParallelList_vtable))}) {
      EXPECT_EQ(Peek<uint32_t>(list), table);
      EXPECT_EQ(Peek<uint32_t>(list + 8), 0u);
      EXPECT_EQ(Peek<uint32_t>(list + 12), 0x00010000u);
      EXPECT_EQ(Peek<uint32_t>(list + 16), 0u);
      EXPECT_EQ(Peek<uint32_t>(list + 20), list + 16);
    }
    // Construction only records which state runs first; the set-up itself is left to that state.
    EXPECT_EQ(Peek<uint32_t>(navigator + 72), Addr(sym::TaskGroupC_SetUpState));
    EXPECT_EQ(Peek<uint32_t>(navigator + 76), input);
    EXPECT_EQ(Peek<uint32_t>(navigator + 80), 0u);
    EXPECT_EQ(Peek<uint32_t>(navigator + 84), 0xCCCCCCCCu);  // the lists come with the set-up
    EXPECT_EQ(Peek<uint32_t>(navigator + 88), 0xCCCCCCCCu);
    EXPECT_EQ(Peek<uint8_t>(navigator + 92), 1u);
    EXPECT_EQ(Peek<float>(navigator + 96), 0.0f);
    EXPECT_EQ(Peek<float>(navigator + 100), 0.0f);

    const uint32_t proxy = Peek<uint32_t>(navigator + 104);
    ASSERT_TRUE(IsLiveBlock(proxy));
    // The proxy's first word points back at the links container, which starts at 104 and has its
    // head at 128 and its count at 132.
    EXPECT_EQ(Peek<uint32_t>(proxy), navigator + 104);
    const uint32_t head = Peek<uint32_t>(navigator + 128);
    ASSERT_TRUE(IsLiveBlock(head));
    // In an empty tree the head's three links lead to the head itself, so a walk ends at once.
    for (const uint32_t link : {0u, 4u, 8u}) EXPECT_EQ(Peek<uint32_t>(head + link), head);
    EXPECT_EQ(Peek<uint8_t>(head + 24), 1u);  // black
    EXPECT_EQ(Peek<uint8_t>(head + 25), 1u);  // the end marker
    EXPECT_EQ(Peek<uint32_t>(navigator + 132), 0u);
    EXPECT_EQ(Peek<uint16_t>(navigator + 136), 0u);
  }
}

// Without room for the links' proxy or head node the navigator is still
// made; without a head its links read as empty and nothing is written
// through 0.
TEST_F(FocusNavigatorTest, ANavigatorWithoutRoomForItsLinksHasNone) {
  struct Case {
    const char* what;
    uint32_t failing;
    bool proxy, head;
  };
  for (const Case& test : {Case{"proxy", 1, false, true}, Case{"head node", 2, true, false}}) {
    SCOPED_TRACE(test.what);
    const uint32_t navigator = Alloc(sizeof(TaskGroupC));
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::TaskGroupC_TaskGroupC, navigator, uint32_t{0});
      // Both allocations are attempted whichever fails, so a missing proxy doesn't keep the head
      // from being made.
      EXPECT_EQ(fail.allocations(), 2u);
    }
    EXPECT_EQ(Peek<uint32_t>(navigator + 104) != 0, test.proxy);
    EXPECT_EQ(Peek<uint32_t>(navigator + 128) != 0, test.head);
    EXPECT_EQ(Peek<uint32_t>(navigator + 132), 0u);
    EXPECT_EQ(Peek<uint8_t>(navigator + 92), 1u);
    EXPECT_EQ(Peek<uint32_t>(navigator + 72), Addr(sym::TaskGroupC_SetUpState));
    // The destructor has to cope with either block absent. The base class's vtable left behind
    // shows that it ran down to the base.
    Call(sym::TaskGroupC_Destructor, navigator);
    EXPECT_EQ(Peek<uint32_t>(navigator), Addr(sym::Task_vtable));
  }
}

TEST_F(FocusNavigatorTest, TheDestructorFreesTheLinksAndDeletesTheChildren) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  const uint32_t b = NewItem("b", {20, 0, 30, 10});
  SetLinks({{a, 1, b}, {b, 3, a}});
  const uint32_t tree = navigator_ + offsetof(TaskGroupC, links);
  // The addresses are read before the destructor runs, since the links can't be followed
  // afterwards. The head's first link gives one of the tree's two nodes.
  const uint32_t head = Peek<uint32_t>(tree + 24);
  const uint32_t proxy = Peek<uint32_t>(tree);
  const uint32_t first = Peek<uint32_t>(head);
  const uint32_t child = NewProbe(3, sizeof(Task));
  // The child's destructor slot is replaced, so the log proves that the navigator called it;
  // kDeleteObject arrives in r4, the second argument.
  OnSlot(child, kTaskSlotDeletingDestructor, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, kDeleteObject);
    log_.push_back("child deleted");
  });
  LinkAtTail(ParallelOf(gp<TaskGroup>(navigator_)), gp<Task>(child));

  Call(sym::TaskGroupC_Destructor, navigator_);
  EXPECT_EQ(TakeLog(), Log{"child deleted"});
  for (const uint32_t block : {head, proxy, first}) EXPECT_FALSE(IsLiveBlock(block));
  EXPECT_EQ(Peek<uint32_t>(navigator_), Addr(sym::Task_vtable));
  // Offset 60 is the head link of the parallel list at 44, empty once the child is gone.
  EXPECT_EQ(Peek<uint32_t>(navigator_ + 44 + 16), 0u);
}

TEST_F(FocusNavigatorTest, GettersGiveTheInputFields) {
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, input_record), 0x1234);
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, input_set), 0x5678);
  // The getters return the stored words without following them, and two different values would
  // reveal a mix-up of the fields.
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_GetInputRecord, navigator_), 0x1234u);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_GetInputSet, navigator_), 0x5678u);
}

}  // namespace
}  // namespace orvane::main_image
