/*
 * Checks the text a menu item shows for its value, first by formatting single items and then
 * through a whole container. RecordTable and NewBuiltContainer place host-side TestItem
 * descriptions in guest memory, FormatValue and ValueText read the resulting strings back. The
 * marks around a value depend on the item's kind, on where the value lies in its range and, for
 * actions, on the highlight.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/container_test.h"

namespace orvane::main_image {
namespace {

class ValueTextsTest : public ContainerTest {};

// The image's texts: number arrows < >, wrapping arrows { }, bounded arrows
// ( ), fillers __ and .., action marks [ ] when highlighted and / \ else.
TEST_F(ValueTextsTest, TextsShowTheSidesTheValueCanMoveTo) {
  struct Case {
    const char* name;
    TestItem item;
    uint8_t highlighted;
    std::string expected;
  };
  const auto number = [](int32_t value, int32_t minimum, int32_t maximum) {
    return TestItem{.kind = kItemNumber, .value = value, .minimum = minimum, .maximum = maximum};
  };
  const auto choice = [](int32_t value, int32_t minimum, int32_t maximum, std::vector<std::string> options) {
    return TestItem{.kind = kItemChoice, .value = value, .minimum = minimum, .maximum = maximum,
                    .options = std::move(options)};
  };
  const TestItem action{.kind = kItemAction, .value = 1, .options = {"Off", "On"}};
  // The left side gets a filler when the value cannot go down, the right side gets nothing when it
  // cannot go up, so a number fixed at 3 reads __3. A choice wraps when its minimum is above its
  // maximum, here 1 and 0, and then keeps both arrows at either end.
  const std::vector<Case> cases = {
      {"a number at its minimum", number(0, 0, 10), 0, "__0>"},
      {"a number inside its range", number(5, 0, 10), 0, "<5>"},
      {"a number at its maximum", number(10, 0, 10), 0, "<10"},
      {"a number without a range", number(3, 3, 3), 0, "__3"},
      {"a negative number", number(-25, -100, 0), 0, "<-25>"},
      {"a stepped number", TestItem{.kind = kItemSteppedNumber, .value = 42, .maximum = 100}, 0, "<42>"},
      {"a bounded choice at its first", choice(0, 0, 2, {"a", "b", "c"}), 0, "..a)"},
      {"a bounded choice inside", choice(1, 0, 2, {"a", "b", "c"}), 0, "(b)"},
      {"a bounded choice at its last", choice(2, 0, 2, {"a", "b", "c"}), 0, "(c"},
      {"a single-option choice", choice(0, 0, 0, {"only"}), 0, "..only"},
      {"a wrapping choice at its first", choice(0, 1, 0, {"a", "b", "c"}), 0, "{a}"},
      {"a wrapping choice at its last", choice(2, 1, 0, {"a", "b", "c"}), 0, "{c}"},
      {"an action", action, 0, "/On\\"},
      {"a highlighted action", action, 1, "[On]"},
      {"a plain item", TestItem{.value = 3}, 0, ""},
      {"a kind above 4", TestItem{.kind = 5, .value = 3}, 1, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(FormatValue(RecordTable({test.item}), test.highlighted), test.expected);
  }
}

TEST_F(ValueTextsTest, AnUnsetValueBecomesZeroForGood) {
  const uint32_t item = RecordTable({{.kind = kItemNumber, .value = kValueNotSet, .maximum = 9}});
  EXPECT_EQ(FormatValue(item, 0), "__0>");
  // The zero is written back to the item's value at offset 40, so formatting changes the item and
  // is not a pure read.
  EXPECT_EQ(Peek<int32_t>(item + 40), 0);
}

TEST_F(ValueTextsTest, MissingArrowTextsAddNothing) {
  // Without the mark texts the value must still appear by itself, although 5 in 0 to 10 would have
  // an arrow on both sides.
  texts_.clear();
  EXPECT_EQ(FormatValue(RecordTable({{.kind = kItemNumber, .value = 5, .maximum = 10}}), 0), "5");
}

TEST_F(ValueTextsTest, NoItemGivesTheEmptyText) { EXPECT_EQ(FormatValue(0, 1), ""); }

TEST_F(ValueTextsTest, RefreshGivesOnlyTheCurrentActionItsHighlightedMarks) {
  const TestItem action{.text = "act", .kind = kItemAction, .options = {"Go"}};
  const uint32_t menu = NewBuiltContainer({action, action, {.text = "n", .kind = kItemNumber, .value = 1,
                                                            .maximum = 5}});
  EXPECT_EQ(ValueText(menu, 0), "/Go\\") << "the build forms every text unhighlighted";
  EXPECT_EQ(ValueText(menu, 1), "/Go\\");
  // Offset 336 holds the index of the current item. Items 0 and 1 are identical, so just this
  // index can make their texts differ after the refresh.
  Poke<int32_t>(menu + 336, 1);
  // Moves the number from 1 to its maximum of 5, so <1> becomes <5. The text shrinks from three
  // glyphs to two, which the width check below relies on.
  Poke<int32_t>(Item(menu, 2) + 40, 5);
  const uint32_t colour = LabelColour(menu, 0);
  Call(sym::ContainerWidget_RefreshValueTexts, menu);
  EXPECT_EQ(ValueText(menu, 0), "/Go\\");
  EXPECT_EQ(ValueText(menu, 1), "[Go]");
  EXPECT_EQ(ValueText(menu, 2), "<5");
  EXPECT_EQ(Peek<float>(ValueCell(menu, 2) + 72), 2 * kGlyphWidth) << "measured again";
  EXPECT_EQ(LabelColour(menu, 0), colour);
  EXPECT_EQ(Peek<uint8_t>(ValueCell(menu, 2) + 12), 0) << "nothing else of the cells changes";
}

}  // namespace
}  // namespace orvane::main_image
