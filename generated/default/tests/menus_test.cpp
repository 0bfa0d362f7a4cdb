/*
 * Drives the list menu and the two-choice menu through construction, build, activation, pointer
 * update and destruction, and checks the guest memory they leave. A test writes the result word
 * first, because the build takes the initial focus from it; activation later writes the answer to
 * the same word. Box positions are worked out from text lengths, with the whole block centred on
 * the origin. The base class's vectors show which item got the focus and which menus reached the
 * base destructor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/menu_test.h"
#include "generated/default/widgets/menus.h"

namespace orvane::main_image {
namespace {

class ListMenuTest : public MenuTest {
 protected:
  // Three options and a title, all narrower than the screen.
  uint32_t NewListMenu(uint32_t result_value, const std::vector<std::string>& options = {"WW", "W", "WWW"}) {
    // Must come before the build, which reads this word to pick the focused item.
    Poke<uint32_t>(result_, result_value);
    options_ = NewStringVector(options);
    menu_ = HeapAlloc(sizeof(ListMenu));
    title_ = NewString("WWWW");
    EXPECT_EQ(Call<uint32_t>(sym::ListMenu_ListMenu, menu_, title_, options_, result_, cursor_, source_), menu_);
    Call(sym::ListMenu_Build, menu_);
    return menu_;
  }
  // The menu's own vector of items, kept beside the base's item list; the build test checks that
  // both hold the same items in the same order.
  std::vector<uint32_t> Items() { return VectorWords(menu_ + 196); }

  uint32_t menu_ = 0;
  uint32_t options_ = 0;
  uint32_t title_ = 0;
};

TEST_F(ListMenuTest, ConstructionCopiesItsArgumentsAndTakesTheInputSource) {
  NewListMenu(0);
  EXPECT_EQ(Peek<uint32_t>(menu_), Addr(sym::ListMenu_vtable));
  EXPECT_EQ(Peek<uint32_t>(menu_ + 76), record_) << "the source's record goes to the menu base";
  EXPECT_EQ(SlotsCalledOn(source_), (std::vector<int>{4}));
  EXPECT_EQ(ReadString(menu_ + 140), "WWWW");
  // The title string passed in is back to its inline capacity, so the menu's text at byte 140 has
  // to be a copy.
  EXPECT_EQ(Peek<uint32_t>(title_ + 24), kInlineCapacity) << "the by-value title is released";
  EXPECT_NE(Peek<uint32_t>(menu_ + 180), Peek<uint32_t>(options_ + 12)) << "the options are copied";
  EXPECT_EQ(ReadStrings(menu_ + 168), (std::vector<std::string>{"WW", "W", "WWW"}));
  EXPECT_EQ(Peek<uint32_t>(menu_ + 220), result_);
  EXPECT_EQ(Peek<uint32_t>(menu_ + 224), cursor_);
}

TEST_F(ListMenuTest, BuildStacksTheTitleAndOptionsAroundTheCentre) {
  NewListMenu(7);
  const uint32_t title = Peek<uint32_t>(menu_ + 192);
  EXPECT_EQ(ListChildren(menu_ + 44), (std::vector<uint32_t>{title, source_, cursor_}));
  const std::vector<uint32_t> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ListChildren(Peek<uint32_t>(menu_ + 84)), items) << "the item list in option order";
  for (uint32_t item : items) EXPECT_EQ(Peek<uint32_t>(item + 72), menu_);
  // Boxes are 100 per glyph plus 8 wide and 18 high; total 18 + 3 * (18 + 6).
  EXPECT_EQ(BoxPosition(title), std::pair(kPlacement * 408, kPlacement * 90));
  // With kPlacement at -0.5 the block of 90 starts at -45. The title and one gap take 24, which
  // puts the options at -21, 3 and 27. Each box is centred by its own width: "WW" is 208 wide and
  // starts at -104.
  EXPECT_EQ(BoxPosition(ItemBox(items[0])), std::pair(kPlacement * 208, -45.0f + 18 + kSpacing));
  EXPECT_EQ(BoxPosition(ItemBox(items[1])), std::pair(kPlacement * 108, -45.0f + 2 * (18 + kSpacing)));
  EXPECT_EQ(BoxPosition(ItemBox(items[2])), std::pair(kPlacement * 308, -45.0f + 3 * (18 + kSpacing)));
  EXPECT_EQ(Peek<uint8_t>(source_ + 33), 0) << "a source of the owner is not marked";
  EXPECT_TRUE(focused_.empty());
}

TEST_F(ListMenuTest, ResultWordChoosesTheFirstFocus) {
  // With three options, 0 to 2 are valid indexes. 3 is the first value past the end, and
  // 0xFFFFFFFF would be -1 if it were read as signed; both leave the menu without a focus.
  for (const auto& [value, focus] : std::vector<std::pair<uint32_t, int>>{{0, 0}, {2, 2}, {3, -1}, {0xFFFFFFFF, -1}}) {
    focused_.clear();
    NewListMenu(value);
    const std::vector<uint32_t> items = Items();
    if (focus < 0) {
      EXPECT_TRUE(focused_.empty()) << value;
      continue;
    }
    ASSERT_EQ(focused_.size(), 1u) << value;
    EXPECT_EQ(focused_[0], std::pair(menu_, items[size_t(focus)]));
    EXPECT_EQ(Peek<uint8_t>(Peek<uint32_t>(ItemBox(items[size_t(focus)]) + 80) + 92), 1) << "its frame is highlighted";
  }
}

TEST_F(ListMenuTest, EmptyOptionsShowOnlyTheTitle) {
  NewListMenu(0, {});
  EXPECT_TRUE(Items().empty());
  // With no options the total height is the title's 18 alone, so its top is at -9.
  EXPECT_EQ(BoxPosition(Peek<uint32_t>(menu_ + 192)), std::pair(kPlacement * 408, kPlacement * 18));
  EXPECT_TRUE(focused_.empty());
}

TEST_F(ListMenuTest, ActivationWritesTheIndexAndFinishes) {
  NewListMenu(0);
  const std::vector<uint32_t> items = Items();
  Call(sym::ListMenu_OnItemActivated, menu_, items[1]);
  EXPECT_EQ(Peek<uint32_t>(result_), 1u);
  EXPECT_EQ(Peek<int32_t>(menu_ + 8), kTaskFinished);
  // The index comes from a search through the items; 0x1234 matches none of the three, so the
  // search ends at 3.
  Call(sym::ListMenu_OnItemActivated, menu_, 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(result_), 3u) << "an item not in the menu gives the count";
}

TEST_F(ListMenuTest, PointerShowsTheCursorWhileItsButtonIsHeld) {
  NewListMenu(0);
  Poke<float>(record_ + 228, 0.5f);
  Poke<float>(record_ + 232, -0.5f);
  // Bit 0x1000 is the button that shows the cursor. Byte 12 of the cursor is a hidden flag, so 0
  // means visible.
  Poke<uint32_t>(record_ + 8, 0x1000);
  Call(sym::ListMenu_UpdatePointer, menu_);
  EXPECT_EQ(Peek<uint8_t>(cursor_ + 12), 0);
  // The record's coordinates are scaled by half the view: 0.5 gives a quarter of the width to one
  // side of the centre, -0.5 a quarter of the height to the other.
  EXPECT_EQ(PeekVec(cursor_ + 80), std::pair(0.5f * 0.5f * kViewWidth, 0.5f * -0.5f * kViewHeight));
  // Another button is down, but not the cursor's, so the cursor is hidden again.
  Poke<uint32_t>(record_ + 8, 0x1);
  Call(sym::ListMenu_UpdatePointer, menu_);
  EXPECT_EQ(Peek<uint8_t>(cursor_ + 12), 1);
}

TEST_F(ListMenuTest, DestructionFreesItsContainersThenTheBase) {
  NewListMenu(0);
  // Both addresses are read before the call, since the menu's block is freed with them.
  const uint32_t item_storage = Peek<uint32_t>(menu_ + 208);
  const uint32_t option_storage = Peek<uint32_t>(menu_ + 180);
  Call(sym::ListMenu_DeletingDestructor, menu_, 1u);
  EXPECT_EQ(base_destroyed_, std::vector<uint32_t>{menu_});
  EXPECT_FALSE(IsLiveBlock(item_storage));
  EXPECT_FALSE(IsLiveBlock(option_storage));
  EXPECT_FALSE(IsLiveBlock(menu_));
}

TEST_F(ListMenuTest, MenuBaseOwnSourceIsMarked) {
  const uint32_t own = HeapAlloc(52);
  const uint32_t menu = HeapAlloc(sizeof(ListMenu));
  Poke<uint32_t>(result_, 0);
  // A source of 0 leaves the base without a record, and the build then turns to the source at byte
  // 80, which the test puts there between construction and build.
  Call(sym::ListMenu_ListMenu, menu, NewString("W"), NewStringVector({}), result_, cursor_, 0u);
  EXPECT_EQ(Peek<uint32_t>(menu + 76), 0u);
  Poke<uint32_t>(menu + 80, own);
  Call(sym::ListMenu_Build, menu);
  EXPECT_EQ(Peek<uint8_t>(own + 33), 1);
}

class TwoChoiceMenuTest : public MenuTest {
 protected:
  uint32_t NewTwoChoiceMenu(uint32_t result_value, const std::string& first = "WW", const std::string& second = "W") {
    Poke<uint32_t>(result_, result_value);
    menu_ = HeapAlloc(sizeof(TwoChoiceMenu));
    Call(sym::TwoChoiceMenu_TwoChoiceMenu, menu_, NewString("WWWW"), NewString(first), NewString(second), result_,
         cursor_, source_);
    Call(sym::TwoChoiceMenu_Build, menu_);
    return menu_;
  }
  uint32_t First() { return Peek<uint32_t>(menu_ + 228); }
  uint32_t Second() { return Peek<uint32_t>(menu_ + 232); }

  uint32_t menu_ = 0;
};

TEST_F(TwoChoiceMenuTest, PlacesTheMessageOverTwoChoicesSideBySide) {
  NewTwoChoiceMenu(7);
  const uint32_t message = Peek<uint32_t>(menu_ + 224);
  EXPECT_EQ(ListChildren(menu_ + 44), (std::vector<uint32_t>{message, source_, cursor_}));
  EXPECT_EQ(ListChildren(Peek<uint32_t>(menu_ + 84)), (std::vector<uint32_t>{First(), Second()}));
  EXPECT_EQ(Peek<uint32_t>(First() + 80), 0u);
  EXPECT_EQ(Peek<uint32_t>(Second() + 80), 2u) << "the second choice's hot key";
  // The message and one row of choices are 18 + 18 + 6 high, so the top is at -21. The row is 208
  // + 108 + 6 = 322 wide and starts at -161; the second choice follows at -161 + 208 + 6 = 53.
  const float top = kPlacement * (18 + 18 + kSpacing);
  EXPECT_EQ(BoxPosition(message), std::pair(kPlacement * 408, top));
  const float x0 = kPlacement * (208 + 108 + kSpacing);
  EXPECT_EQ(BoxPosition(ItemBox(First())), std::pair(x0, top + 18 + kSpacing));
  EXPECT_EQ(BoxPosition(ItemBox(Second())), std::pair(x0 + 208 + kSpacing, top + 18 + kSpacing));
  EXPECT_EQ(PeekFloat(Peek<uint32_t>(Peek<uint32_t>(ItemBox(First()) + 84) + 80) + 12), 1.0f);
  EXPECT_TRUE(focused_.empty());
  ASSERT_FALSE(font_events_.empty());
  EXPECT_EQ(font_events_.back().kind, FontEvent::kDelete) << "the measuring font is deleted";
}

TEST_F(TwoChoiceMenuTest, LongChoicesShrinkTogether) {
  NewTwoChoiceMenu(7, "WWWWWWWW", "WWWW");
  // Eight and four glyphs need 1200 together, more than the view leaves after its margin and the
  // gap. One scale serves both labels, so neither shrinks alone.
  const float avail = (kViewWidth - kTwoChoiceMargin) - kSpacing;
  const float scale = avail / 1200.0f;
  for (uint32_t item : {First(), Second()}) {
    const uint32_t label = Peek<uint32_t>(ItemBox(item) + 84);
    EXPECT_EQ(PeekFloat(Peek<uint32_t>(label + 80) + 12), scale);
  }
  // The fixed 8 of padding does not scale, so it is taken off before comparing: 800 to 400 stays 2
  // to 1.
  EXPECT_FLOAT_EQ(PeekFloat(Peek<uint32_t>(First() + 84) + 72) - 8,
                  2 * (PeekFloat(Peek<uint32_t>(Second() + 84) + 72) - 8))
      << "the choices keep their relative widths";
}

TEST_F(TwoChoiceMenuTest, ResultWordChoosesTheFirstFocus) {
  // The word is an answer here, not an index: 1 focuses the first choice and 0 the second.
  for (const auto& [value, focus] : std::vector<std::pair<uint32_t, int>>{{1, 1}, {0, 2}, {7, 0}}) {
    focused_.clear();
    NewTwoChoiceMenu(value);
    if (!focus) {
      EXPECT_TRUE(focused_.empty());
      continue;
    }
    ASSERT_EQ(focused_.size(), 1u) << value;
    EXPECT_EQ(focused_[0], std::pair(menu_, focus == 1 ? First() : Second()));
  }
}

TEST_F(TwoChoiceMenuTest, ActivationAnswersOneForTheFirstAndZeroForTheSecond) {
  // The third row passes an item that is neither choice: the result keeps its 5 and the menu goes
  // on running.
  for (const auto& [which, answer] : std::vector<std::pair<int, uint32_t>>{{1, 1}, {2, 0}, {3, 5}}) {
    NewTwoChoiceMenu(5);
    Call(sym::TwoChoiceMenu_OnItemActivated, menu_, which == 1 ? First() : which == 2 ? Second() : 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(result_), answer);
    EXPECT_EQ(Peek<int32_t>(menu_ + 8), which == 3 ? kTaskRunning : kTaskFinished);
  }
}

TEST_F(TwoChoiceMenuTest, DestructionReleasesItsTextsThenTheBase) {
  // Both texts are too long for the string's inline buffer, so each owns a heap block whose
  // release can be checked.
  NewTwoChoiceMenu(0, "a first choice longer than the buffer", "a second choice longer than the buffer");
  const uint32_t first = Peek<uint32_t>(menu_ + 172);
  const uint32_t second = Peek<uint32_t>(menu_ + 200);
  Call(sym::TwoChoiceMenu_DeletingDestructor, menu_, 1u);
  EXPECT_FALSE(IsLiveBlock(first));
  EXPECT_FALSE(IsLiveBlock(second));
  EXPECT_EQ(base_destroyed_, std::vector<uint32_t>{menu_});
  EXPECT_FALSE(IsLiveBlock(menu_));
}

}  // namespace
}  // namespace orvane::main_image
