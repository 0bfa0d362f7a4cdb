/*
 * Checks how the container's build turns items into text cells and where it puts them, also when
 * the font, the pad part or heap memory is absent. A test sets the items and any metrics first and
 * then calls Build, which writes the column widths at 300 and 304, the gap at 308, the caption
 * cell at 248 and the label and value cells in the vectors at 252 and 276. Cell places are
 * relative to the container's layer, and the container's position goes into the layer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Point = std::pair<float, float>;

class ContainerLayoutTest : public ContainerTest {
 protected:
  uint32_t Build(uint32_t menu) {
    Call(sym::ContainerWidget_Build, menu);
    return menu;
  }
  // Has to run before Build, which makes the caption cell from this string.
  void SetCaption(uint32_t menu, const std::string& text) {
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(menu + 220), String(text), uint32_t(text.size()));
  }
  Point Size(uint32_t menu) { return PeekVec(menu + offsetof(Widget, size)); }
  uint32_t Layer(uint32_t menu) { return Peek<uint32_t>(menu + offsetof(Widget, display_node)); }
  Point At(uint32_t cell) { return PeekVec(cell + 120); }
  uint8_t Hidden(uint32_t cell) { return Peek<uint8_t>(cell + 12); }
};

// Characters are 10 by 20, the font's cell 8 by 16; the gap is two column
// units, the caption two rows high, the caption factor -0.5.
TEST_F(ContainerLayoutTest, ColumnsRowsAndPlaces) {
  const uint32_t menu = NewContainer({
      {.text = "Alpha", .id = 1},
      {.text = "", .id = kSpacerId, .value = 8},
      {.text = "Be", .id = 2, .kind = kItemChoice, .maximum = 1, .options = {"x", "yyyyyy"}},
      {.text = "Gamma", .id = 3, .flags = kItemDisabled, .kind = kItemNumber, .value = 1234567, .maximum = 9},
  });
  SetCaption(menu, "Title");
  Build(menu);

  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0xFFFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_delay)), 20u);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_interval)), 3u);

  EXPECT_EQ(Peek<float>(menu + 300), 50.0f) << "the widest label";
  EXPECT_EQ(Peek<float>(menu + 304), 60.0f + 20.0f + 30.0f) << "the widest option with both arrow texts";
  EXPECT_EQ(Peek<float>(menu + 308), 16.0f);
  // Width is label column, value column and gap: 50 + 110 + 16 = 176. Height is the caption's two
  // rows of 16, three item rows of 16 and the spacer's own 8, together 88. Multiplied by -0.5 they
  // give the caption's place, -88 and -44.
  EXPECT_EQ(Size(menu), Point(50.0f + 110.0f + 16.0f, 32.0f + 16.0f + 8.0f + 16.0f + 16.0f));

  const uint32_t caption = Peek<uint32_t>(menu + 248);
  EXPECT_EQ(Narrow(ReadWideString(caption + 84)), "Title");
  EXPECT_EQ(At(caption), Point(-88.0f, -44.0f));
  EXPECT_EQ(Hidden(caption), 0);

  const std::vector<std::string> labels = {"Alpha", "", "Be", "Gamma"};
  const std::vector<std::string> values = {"", "", "..x)", "<1234567"};
  // The first row starts below the caption at -44 + 32 = -12, and each next one adds the height of
  // the row before it: 16 for Alpha, 8 for the spacer and 16 for Be, giving 4, 12 and 28.
  const std::vector<float> rows = {-12.0f, 4.0f, 12.0f, 28.0f};
  std::vector<uint32_t> cells = {caption};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Label(menu, i), labels[i]);
    EXPECT_EQ(ValueText(menu, i), values[i]);
    EXPECT_EQ(At(LabelCell(menu, i)), Point(-88.0f, rows[i]));
    EXPECT_EQ(At(ValueCell(menu, i)), Point(-88.0f + 50.0f + 16.0f, rows[i]));
    EXPECT_EQ(Hidden(LabelCell(menu, i)), i == 1 ? 1 : 0) << "a spacer's cells stay hidden";
    EXPECT_EQ(Hidden(ValueCell(menu, i)), i == 1 ? 1 : 0);
    EXPECT_EQ(LabelColour(menu, i), i == 3 ? kCellDisabled : kCellNormal);
    EXPECT_EQ(ValueColour(menu, i), i == 3 ? kCellDisabled : kCellNormal);
    cells.push_back(LabelCell(menu, i));
    cells.push_back(ValueCell(menu, i));
  }
  EXPECT_EQ(PeekVec(LabelCell(menu, 0) + 72), Point(50.0f, 20.0f));
  EXPECT_EQ(ListChildren(Layer(menu)), cells) << "caption, then label and value of each row";
  EXPECT_EQ(PeekVec(Layer(menu) + 28), Point(0.0f, kLayerOffsetY));
  EXPECT_EQ(PeekVec(Layer(menu) + 36), Point(0.0f, kLayerOffsetY));
  EXPECT_EQ(Peek<int32_t>(menu + 336), 0) << "the cursor is left alone";
  EXPECT_EQ(Peek<int32_t>(menu + 340), -1);
}

TEST_F(ContainerLayoutTest, AnEmptyMenuShowsItsCaptionAtTheMinimumWidth) {
  const uint32_t menu = NewContainer({});
  // These two words widen the font's cell: 8 + 2 = 10 becomes the column unit and 16 + 4 = 20 the
  // row height. Without items the value column still has its minimum of 6 units, so the menu is 60
  // + 20 = 80 wide and 40 high.
  Poke<float>(menu + 212, 2.0f);
  Poke<float>(menu + 216, 4.0f);
  Poke<float>(menu + offsetof(Widget, position), 100.0f);
  Poke<float>(menu + offsetof(Widget, position) + 4, 50.0f);
  Build(menu);
  EXPECT_EQ(Size(menu), Point(6 * 10.0f + 2 * 10.0f, 2 * 20.0f)) << "column unit 10, row height 20";
  EXPECT_THAT(VectorWords(menu + 252), IsEmpty());
  EXPECT_THAT(ListChildren(Layer(menu)), ElementsAre(Peek<uint32_t>(menu + 248)));
  EXPECT_EQ(PeekVec(Layer(menu) + 28), Point(100.0f, 50.0f + kLayerOffsetY));
}

TEST_F(ContainerLayoutTest, TheValueColumnHasItsMinimumAndNumbersNeverWidenIt) {
  struct Case {
    const char* name;
    TestItem item;
    int32_t min_value_cells;
    float width;
  };
  // Options are measured at 10 per character, plus 50 for a choice's arrows, while the minimum
  // counts cells of 8. A one-character choice needs 60 and yields to 8 * 8 = 64. The seven-digit
  // number would need 70 for its digits and still gets 6 * 8 = 48.
  const std::vector<Case> cases = {
      {"the minimum holds", {.text = "c", .kind = kItemChoice, .options = {"a"}}, 8, 64.0f},
      {"a long choice", {.text = "c", .kind = kItemChoice, .options = {"abcd"}}, 1, 40.0f + 50.0f},
      {"an action's options have no arrows", {.text = "c", .kind = kItemAction, .options = {"abcd"}}, 1, 40.0f},
      {"a number's digits", {.text = "n", .kind = kItemNumber, .value = 1234567, .maximum = 9999999}, 6, 48.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = Build(NewContainer({test.item}, 0, test.min_value_cells));
    EXPECT_EQ(Peek<float>(menu + 304), test.width);
  }
}

TEST_F(ContainerLayoutTest, CellsTakeTheTextSpacingAndTheCaptionTheDefault) {
  const uint32_t menu = NewContainer({{.text = "AB"}});
  Poke<float>(menu + 204, 1.0f);
  Poke<float>(menu + 208, 2.0f);
  Build(menu);
  EXPECT_EQ(PeekVec(LabelCell(menu, 0) + 112), Point(1.0f, 2.0f));
  // Two characters have one gap between them, so the width is 10 + 1 + 10 = 21.
  EXPECT_EQ(PeekVec(LabelCell(menu, 0) + 72), Point(21.0f, 20.0f));
  EXPECT_EQ(PeekVec(Peek<uint32_t>(menu + 248) + 112), Point(0.0f, 0.0f));
  EXPECT_EQ(Peek<float>(menu + 300), 20.0f) << "labels are measured without spacing";
}

TEST_F(ContainerLayoutTest, WithoutAFontOnlyTheBaseIsBuilt) {
  const uint32_t menu = HeapAlloc(sizeof(ContainerWidget));
  {
    // The failure is confined to the constructor, so the item list assigned below is complete and
    // the missing rows come from the missing font alone.
    xrt::testkit::FailingAllocator fail(4);
    Call(sym::ContainerWidget_ContainerWidget, menu, uint32_t{0}, 0, 6, uint8_t{1});
  }
  Call(sym::MenuItemList_Assign, menu + 312, RecordTable({{.text = "a"}}), 1);
  ASSERT_EQ(Peek<uint32_t>(menu + 200), 0u);
  events_.clear();
  Build(menu);
  EXPECT_THAT(events_, ElementsAre("base build"));
  EXPECT_EQ(Peek<uint32_t>(menu + 248), 0u);
  EXPECT_THAT(VectorWords(menu + 252), IsEmpty());
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_delay)), 20u) << "the repeat comes before the font";
}

// A hub without its pad part: there is no repeat to set, and the container
// is laid out as with one.
TEST_F(ContainerLayoutTest, WithoutAPadPartTheBuildSetsNoRepeatAndLaysOut) {
  const uint32_t menu = NewContainer({{.text = "Alpha", .id = 1}});
  // The mapping record itself stays readable, so a repeat mask still at 0 shows that the build did
  // not write to it.
  DropInputMapping();
  Build(menu);
  EXPECT_EQ(Peek<uint32_t>(mapping_ + offsetof(InputMapping, repeat_mask)), 0u);
  EXPECT_EQ(Peek<float>(menu + 300), 50.0f) << "the widest label";
}

TEST_F(ContainerLayoutTest, RowsTheHeapHasNoRoomForEndTheRows) {
  std::set<size_t> row_counts;
  // Each round refuses the heap from a later allocation on, so the build gets a little further
  // before it runs out. The counts 0, 1 and 3 checked at the end show that 40 rounds span the way
  // from no room at all to room for every row.
  for (uint32_t failing = 1; failing <= 40; ++failing) {
    SCOPED_TRACE(failing);
    const uint32_t menu = NewContainer({{.text = "a", .kind = kItemChoice, .options = {"x"}},
                                        {.text = "b"},
                                        {.text = "c", .kind = kItemNumber, .maximum = 5}});
    {
      xrt::testkit::FailingAllocator fail(failing, xrt::testkit::FailingAllocator::After::kFail);
      Build(menu);
    }
    const std::vector<uint32_t> labels = VectorWords(menu + 252);
    const std::vector<uint32_t> values = VectorWords(menu + 276);
    ASSERT_EQ(labels.size(), values.size()) << "cell i stays item i's";
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_TRUE(IsLiveBlock(labels[i]));
      EXPECT_TRUE(IsLiveBlock(values[i]));
    }
    row_counts.insert(labels.size());
    // The item list keeps its three entries, so these calls must cope with items that have no
    // cells.
    HandleInput(menu);
    Call(sym::ContainerWidget_RefreshValueTexts, menu);
    // A value change on the last row, which may have no cells.
    Poke<int32_t>(menu + 336, 2);
    // Each argument packs two numbers, the first in the high half: 1 << 32 is value 1 from
    // previous 0, and 5 is minimum 0 with maximum 5.
    Call(sym::ContainerWidget_ValueChanged, menu, uint64_t{1} << 32, uint64_t{5});
    events_.clear();
  }
  EXPECT_THAT(row_counts, Contains(0u));
  EXPECT_THAT(row_counts, Contains(1u));
  EXPECT_THAT(row_counts, Contains(3u));
}

}  // namespace
}  // namespace orvane::main_image
