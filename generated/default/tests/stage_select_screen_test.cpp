/*
 * Drives a finished stage select screen through opening, value changes, decisions, the start
 * shortcut and destruction. The shared fixture records the container's calls in log_ and the stage
 * previews in previews_, in the order they happen, so the tests can check sequence as well as
 * outcome. A test sets the mode, the items and the settings first, moves the cursor by writing it
 * into the screen, and then calls the routine under test. Both logs grow until they are cleared,
 * which matters where several cases share one screen.
 */
#include <gtest/gtest.h>

#include "generated/default/tests/stage_select_test.h"

namespace orvane::main_image {
namespace {

class StageSelectScreenTest : public StageSelectTest {
 protected:
  StageSelectScreenTest() { NewScreen(); }

  // The general layout's ids with the dependent items at 9 and 6.
  void GeneralItems() { SetItems({0, 1, 2, 3, 4, 5, 6, 9, 14, -199, 16, -199, 17}); }
  // Moves the cursor to the item's position, for example to 8 for id 14 in the general layout. The
  // id must be among the items set before, as the search ends only on a match.
  void SelectItemWithId(int32_t id) {
    for (uint32_t i = 0;; ++i) {
      if (Peek<int32_t>(Item(i) + offsetof(MenuItemRecord, id)) == id) {
        Poke<int32_t>(screen_ + offsetof(ContainerScreen, container.current), int32_t(i));
        return;
      }
    }
  }
  // Keeps the entries whose text begins with "replace", in order. Such an entry names the id to be
  // replaced, followed by the new id and the new maximum.
  std::vector<ScreenCall> Replacements() {
    std::vector<ScreenCall> out;
    for (const ScreenCall& call : log_) {
      if (call.what.rfind("replace", 0) == 0) out.push_back(call);
    }
    return out;
  }
  // A new screen whose result word holds 99 until it reports.
  void FreshScreen() {
    log_.clear();
    NewScreen();
    // The screen's first word points to where the decision is reported. A result of 99 therefore
    // means that nothing was decided.
    result_ = Alloc(4);
    Poke<int32_t>(result_, 99);
    Poke<uint32_t>(screen_ + offsetof(Widget, first), result_);
  }
  uint32_t State() { return Peek<uint32_t>(screen_ + offsetof(Widget, state_routine)); }
  int32_t Reported() { return Peek<int32_t>(result_); }

  uint32_t result_ = 0;
};

TEST_F(StageSelectScreenTest, OpeningBuildsTheItemsLoadsTheirValuesAndPreviewsTheStage) {
  GeneralItems();
  const gp<StageSelectSettings> s = Settings();
  // Stage and part share one item value, 2 * stage + part, so 3 and 1 show as 7. The preview is
  // the stage itself for part 0 and the stage plus 10 for part 1, here 13.
  s->stage = 3;
  s->stage_part = 1;
  s->option1 = 2;
  s->value6 = 4321;
  s->option5 = 2;
  Call(sym::StageSelectScreen_Open, screen_);

  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front().what, "build") << "the items are built first";
  // From the rows of option 1 = 0 to those of 2, keeping the number.
  EXPECT_EQ(Replacements(), (std::vector<ScreenCall>{{"replace 9", 11, 99999}, {"replace 6", 8, 999999}}));
  // Opening exchanges the rows but leaves the number alone, although the new maximum has one digit
  // more. Only a change of option 1 by the user rescales it.
  EXPECT_EQ(s->value6.get(), 4321);
  EXPECT_EQ(log_.back().what, "texts");
  EXPECT_EQ(ItemValue(0), 7);
  EXPECT_EQ(ItemSaved(0), 7);
  EXPECT_EQ(ItemValue(5), 2);
  EXPECT_EQ(ItemValue(6), 4321);
  EXPECT_EQ(ItemValue(9), 0) << "a spacer reads 0";
  EXPECT_EQ(previews_, (std::vector<int32_t>{13}));
}

TEST_F(StageSelectScreenTest, OpeningOnTheFirstPartPreviewsTheStageItself) {
  GeneralItems();
  // The part is left at 0, so the preview number has no 10 added.
  Settings()->stage = 4;
  Call(sym::StageSelectScreen_Open, screen_);
  EXPECT_EQ(previews_, (std::vector<int32_t>{4}));
}

// Option 1 changed through its item: the dependent items take the new
// definitions, and item 6's number follows a change of digits.
TEST_F(StageSelectScreenTest, ChangingOptionOneSwapsTheDependentItems) {
  // The ids follow from option 1: the first dependent item is 9 plus the option and the second 6
  // plus the option. The number in value6 is multiplied or divided by 10 when the second item's
  // maximum gains or loses a digit. In modes 4 and 5 the longer maximum belongs to option 0, so
  // going from 0 to 2 shortens the number there and lengthens it in the general layout.
  const struct {
    const char* name;
    int32_t mode;
    uint8_t from, to;
    int32_t value6, expected6;
    std::vector<ScreenCall> replacements;
  } cases[] = {
      {"0 to 2: one digit more", 1, 0, 2, 12345, 123450, {{"replace 9", 11, 99999}, {"replace 6", 8, 999999}}},
      {"2 to 0: truncated", 1, 2, 0, 123459, 12345, {{"replace 11", 9, 9999}, {"replace 8", 6, 99999}}},
      {"0 to 1: same digits", 1, 0, 1, 12345, 12345, {{"replace 9", 10, 9999}, {"replace 6", 7, 99999}}},
      {"unsigned division", 3, 2, 0, -10, int32_t(0xFFFFFFF6u / 10), {{"replace 11", 9, 9999}, {"replace 8", 6, 99999}}},
      {"products wrap", 0, 1, 2, 0x40000000, int32_t(0x80000000u), {{"replace 10", 11, 99999}, {"replace 7", 8, 999999}}},
      {"mode 4: 1 to 0, one digit more", 4, 1, 0, 777, 7770, {{"replace 10", 9, 9999}, {"replace 7", 6, 999999}}},
      {"mode 5: 0 to 2, one digit less", 5, 0, 2, 777, 77, {{"replace 9", 11, 30000}, {"replace 6", 8, 99999}}},
      {"mode 4: 1 to 2, same digits", 4, 1, 2, 777, 777, {{"replace 10", 11, 30000}, {"replace 7", 8, 99999}}},
      {"mode 2: nothing depends on option 1", 2, 0, 2, 777, 777, {}},
  };
  // Two cases fix the arithmetic as unsigned 32-bit. -10 is 0xFFFFFFF6, which divided by 10 gives
  // 429496728 and not -1; 0x40000000 * 10 is 0x280000000, of which the low 32 bits, 0x80000000,
  // remain.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    log_.clear();
    mode_ = t.mode;
    GeneralItems();
    // The old option has to be stored before the change, since the ids to replace and the old
    // number of digits come from it.
    Settings()->option1 = t.from;
    Settings()->value6 = t.value6;
    SelectItemWithId(1);
    ChangeValue(t.to);
    EXPECT_EQ(log_.front(), (ScreenCall{"base value", t.to, 0x5678})) << "the container's reaction first";
    EXPECT_EQ(Settings()->option1, t.to);
    EXPECT_EQ(Replacements(), t.replacements);
    EXPECT_EQ(Settings()->value6.get(), t.expected6);
    EXPECT_EQ(ItemValue(6), t.expected6) << "the values are loaded again";
    EXPECT_EQ(log_.back().what, "texts");
  }
}

TEST_F(StageSelectScreenTest, TheStageItemPreviewsTheChosenPart) {
  GeneralItems();
  SelectItemWithId(0);
  // 5 splits into stage 2 and part 1, shown as preview 12; 8 splits into stage 4 and part 0, shown
  // as 4.
  ChangeValue(5);
  EXPECT_EQ(Settings()->stage, 2);
  EXPECT_EQ(Settings()->stage_part, 1);
  EXPECT_EQ(previews_, (std::vector<int32_t>{12}));
  ChangeValue(8);
  EXPECT_EQ(previews_, (std::vector<int32_t>{12, 4}));
}

TEST_F(StageSelectScreenTest, ItemsOutsideTheSettingsStoreNothing) {
  SetItems({17, -199, -1});
  for (int32_t index : {0, 1, 2}) {
    Poke<int32_t>(screen_ + offsetof(ContainerScreen, container.current), index);
    // Takes a copy of the block before the change, so that a write to any field would show.
    const std::vector<uint8_t> before = Bytes(Settings());
    ChangeValue(3);
    EXPECT_EQ(Bytes(Settings()), before);
  }
  EXPECT_TRUE(previews_.empty());
}

// The result, the start record and the owner's remembered copy.
TEST_F(StageSelectScreenTest, Decisions) {
  const struct {
    const char* name;
    int32_t argument;
    int32_t id;
    bool holder;
    int32_t result;
    bool start_record;
  } cases[] = {
      {"cancel", -1, 5, true, -1, false},
      {"cancel on the start item", -1, 16, true, -1, false},
      {"leave", 0, 17, true, 17, false},
      {"an item with id -1", 0, -1, true, -1, false},
      {"start on item 16", 0, 16, true, 16, true},
      {"start on another item", 0, 3, true, 16, true},
      {"start without a holder", 0, 16, false, 16, false},
  };
  // An argument of -1 cancels and reports -1 wherever the cursor is. Otherwise ids 17 and -1 are
  // reported as they are, and any other item listed starts the game with result 16, even item 3.
  // Without a holder the result is the same, but there is no block to write the start record to.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    FreshScreen();
    if (!t.holder) Poke<uint32_t>(screen_ + offsetof(StageSelectScreen, start_record_holder), 0);
    // The holder is filled with a pattern and the owner's copy and flag are cleared in each case,
    // so what an earlier case wrote cannot satisfy the checks.
    for (uint32_t i = 0; i < 72; ++i) Poke<uint8_t>(holder_ + i, 0xEE);
    for (uint32_t i = 0; i < sizeof(StageSelectSettings); ++i) Poke<uint8_t>(Remembered().address() + i, 0);
    Poke<uint32_t>(owner_ + offsetof(ModuleLoaderWords, second_pair_word), 0);
    SetItems({0, t.id, 17});
    Poke<int32_t>(screen_ + offsetof(ContainerScreen, container.current), 1);
    Settings()->stage = 3;
    Settings()->option5 = 4;

    Call(sym::StageSelectScreen_Decide, screen_, t.argument);
    EXPECT_EQ(log_, (std::vector<ScreenCall>{{"pre-decision"}}));
    EXPECT_EQ(Reported(), t.result);
    EXPECT_EQ(State(), Addr(sym::Widget_DecidedState));
    EXPECT_EQ(OwnerFlag(), 1u);
    // The settings are remembered after every decision, cancelling included.
    EXPECT_EQ(Bytes(Remembered()), Bytes(Settings()));
    // Byte 0 of the start record takes the stage, 3 here, and keeps the pattern when no start
    // record is written.
    EXPECT_EQ(Peek<uint8_t>(holder_), t.start_record ? 3 : 0xEE);
    EXPECT_EQ(Peek<uint8_t>(holder_ + 60), 0xEE) << "the block's own words stay";
  }
}

TEST_F(StageSelectScreenTest, WithoutAResultWordTheDecisionReportsToNobody) {
  // FreshScreen is not used here, so the test attaches no result word. The state and the owner's
  // flag must change all the same.
  SetItems({16});
  Call(sym::StageSelectScreen_Decide, screen_, int32_t{0});
  EXPECT_EQ(State(), Addr(sym::Widget_DecidedState));
  EXPECT_EQ(OwnerFlag(), 1u);
}

// Game button bit 3 on the screen's controller starts at once from the
// third item from the end.
TEST_F(StageSelectScreenTest, TheStartShortcut) {
  const struct {
    const char* name;
    int32_t controller;
    uint32_t pressed;
    std::vector<int32_t> ids;
    int32_t cursor;
    int32_t result;
  } cases[] = {
      {"five items", 0, 0x8, {0, 1, 5, 16, 17}, 2, 16},
      {"onto item 17", 0, 0x8, {0, 1, 17, 16, 3}, 2, 17},
      {"other buttons", 0, 0x7, {0, 1, 5, 16, 17}, 0, 99},
      {"all controllers", 4, 0x8, {0, -199, 16, -199, 17}, 2, 16},
      {"no controller", 5, 0x8, {0, 1, 5, 16, 17}, 0, 99},
      {"negative controller", -1, 0x8, {0, 1, 5, 16, 17}, 0, 99},
  };
  // The shortcut moves the cursor to the number of items minus 3 and decides there, so five items
  // give position 2. What is reported depends on the item found: id 5 or 16 starts with 16, while
  // 17 leaves with 17. Controller 4 accepts the button from any pad; with 5 or -1 the press is
  // ignored, and the cursor stays at 0 and the result at 99.
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    FreshScreen();
    Poke<int32_t>(screen_ + offsetof(ContainerScreen, container.controller), t.controller);
    SetItems(t.ids);
    pressed_ = t.pressed;
    Call(sym::StageSelectScreen_UpdateLayout, screen_);
    EXPECT_EQ(log_.front().what, "input") << "the container's step first";
    EXPECT_EQ(Peek<int32_t>(screen_ + offsetof(ContainerScreen, container.current)), t.cursor);
    EXPECT_EQ(Reported(), t.result);
  }
}

TEST_F(StageSelectScreenTest, TheSharedRoutinesAndDestruction) {
  Poke<int32_t>(screen_ + offsetof(ContainerScreen, container.previous), 4);
  Call(sym::ContainerWidget_ReturnToIdle, screen_);
  EXPECT_EQ(Peek<int32_t>(screen_ + offsetof(ContainerScreen, container.previous)), -1);
  EXPECT_EQ(State(), Addr(sym::Widget_IdleState));

  Call(sym::RefreshItemsForward, screen_);
  // The log was not cleared after the return to idle, so this also shows that ReturnToIdle makes
  // no recorded call.
  EXPECT_EQ(log_, (std::vector<ScreenCall>{{"refresh"}}));

  log_.clear();
  // With the word zeroed, the check below can only pass if the destructor itself writes the
  // screen's vtable.
  Poke<uint32_t>(screen_, 0);
  Call(sym::StageSelectScreen_Destructor, screen_, uint32_t{1});
  EXPECT_EQ(Peek<uint32_t>(screen_), Addr(sym::StageSelectScreen_vtable));
  EXPECT_EQ(log_, (std::vector<ScreenCall>{{"container destructor", 1, 0}}));
}

// The four row tables are built once, each with its exit routine, as the
// container's number definitions.
TEST_F(StageSelectScreenTest, TheRowTablesAreBuiltOnce) {
  // A text too long for the string's inner buffer forces a heap block, whose release can be
  // followed at the end. It must be in place before the first ApplyRowSet, because the tables copy
  // their texts only once. The loop includes size(), which copies the terminator too.
  const std::string long_text = "a text longer than the small buffer";
  for (uint32_t i = 0; i <= long_text.size(); ++i) {
    Poke<uint8_t>(Addr(sym::StageSelectScreen_FirstItemText0) + i, uint8_t(long_text.c_str()[i]));
  }
  GeneralItems();
  Call(sym::StageSelectScreen_ApplyRowSet, screen_, int32_t{0}, uint32_t{1});
  // The second call must add nothing: there are still four exit routines, and the guard holds one
  // bit for each table, 0xF.
  Call(sym::StageSelectScreen_ApplyRowSet, screen_, int32_t{0}, uint32_t{1});
  EXPECT_EQ(exit_routines_, (std::vector<uint32_t>{Addr(sym::StageSelectScreen_DestroyFirstItemRows),
                                                   Addr(sym::StageSelectScreen_DestroyFirstItemRowsModeFourFive),
                                                   Addr(sym::StageSelectScreen_DestroySecondItemRows),
                                                   Addr(sym::StageSelectScreen_DestroySecondItemRowsModeFourFive)}));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageSelectScreen_RowTableGuard)), 0xFu);
  const struct {
    DataSymbol table;
    int32_t words[3][7];  // id, flags, kind, value, saved, minimum, maximum
  } tables[] = {
      {sym::StageSelectScreen_FirstItemRows, {{9, 0, 2, 0, 0, 0, 9999}, {10, 0, 2, 1, 1, 1, 9999}, {11, 0, 2, 0, 0, 0, 99999}}},
      {sym::StageSelectScreen_FirstItemRowsModeFourFive,
       {{9, 0, 2, 0, 0, 0, 9999}, {10, 0, 2, 1, 1, 1, 9999}, {11, 0, 2, 1, 1, 1, 30000}}},
      {sym::StageSelectScreen_SecondItemRows,
       {{6, 0, 2, 0, 0, 0, 99999}, {7, 2, 2, 0, 0, 0, 99999}, {8, 0, 2, 0, 0, 0, 999999}}},
      {sym::StageSelectScreen_SecondItemRowsModeFourFive,
       {{6, 0, 2, 0, 0, 0, 999999}, {7, 2, 2, 0, 0, 0, 99999}, {8, 2, 2, 0, 0, 0, 99999}}},
  };
  for (const auto& t : tables) {
    for (uint32_t row = 0; row < 3; ++row) {
      const uint32_t record = Addr(t.table) + 80 * row;
      // The seven words start after the 28-byte text, at offsets 28 to 52. The maximums of the
      // second item's rows decide the rescaling of value6: 99999 to 999999 is one digit more.
      for (uint32_t w = 0; w < 7; ++w) EXPECT_EQ(Peek<int32_t>(record + 28 + 4 * w), t.words[row][w]) << row << " " << w;
      // An empty list still owns a block, its proxy, so the first word is set although the list
      // has no elements.
      EXPECT_NE(Peek<uint32_t>(record + offsetof(MenuItemRecord, options)), 0u) << "an empty child list";
      EXPECT_EQ(VectorWords(record + offsetof(MenuItemRecord, options)), (std::vector<uint32_t>{}));
    }
  }
  const uint32_t first = Addr(sym::StageSelectScreen_FirstItemRows);
  EXPECT_EQ(ReadString(first), long_text);

  // The exit routines take the records apart again: texts and child lists.
  const uint32_t text_block = Peek<uint32_t>(first + 4);
  const uint32_t proxy = Peek<uint32_t>(first + offsetof(MenuItemRecord, options));
  ASSERT_TRUE(IsLiveBlock(text_block));
  ASSERT_TRUE(IsLiveBlock(proxy));
  Call(sym::StageSelectScreen_DestroyFirstItemRows);
  EXPECT_FALSE(IsLiveBlock(text_block));
  EXPECT_FALSE(IsLiveBlock(proxy));
}

}  // namespace
}  // namespace orvane::main_image
