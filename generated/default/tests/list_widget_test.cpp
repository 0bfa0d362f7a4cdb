// The list widget: construction with and without the common text table,
// the caption hand-over, the row states by id, and destruction.

#include <gtest/gtest.h>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/tests/screens_test.h"

namespace orvane::main_image {
namespace {

class ListWidgetTest : public ScreensTest {
 protected:
  ListWidgetTest() { PokeText(sym::ListWidget_Name, "listwid"); }

  // Builds a list on the guest heap and checks the hand-over each time: the constructor takes the
  // caption and leaves the caller's string empty, back at its inline capacity.
  uint32_t NewList(const std::string& caption) {
    const uint32_t list = HeapAlloc(sizeof(ListWidget));
    const uint32_t text = NewString(caption);
    Call(sym::ListWidget_ListWidget, list, text);
    EXPECT_EQ(ReadString(text), "");
    EXPECT_EQ(Peek<uint32_t>(text + offsetof(GuestString, capacity)), kInlineCapacity);
    return list;
  }
  // Rows with these ids, each with a long first text (on the heap).
  void GiveRows(uint32_t list, const std::vector<int32_t>& ids) {
    // The vector's three words are written directly, without the widget's own setter. End equals
    // last, so the table has no spare room.
    const uint32_t rows = list + offsetof(ListWidget, rows);
    // The rows' display_state is not set here, and the row state test counts on it starting at 0.
    const uint32_t first = HeapAlloc(uint32_t(ids.size() * sizeof(MenuPartRow)));
    for (uint32_t i = 0; i < ids.size(); ++i) {
      const uint32_t row = first + i * uint32_t(sizeof(MenuPartRow));
      Poke<int32_t>(row + offsetof(MenuPartRow, id), ids[i]);
      // The five strings are 28 bytes apart, and each must be a valid empty string before one is
      // assigned to or the list destroys them.
      for (uint32_t t = 0; t < 5; ++t) MakeEmpty(gp<GuestString>(row + offsetof(MenuPartRow, names) + 28 * t));
      const std::string text = "a row text longer than the buffer";
      Call(sym::std_string_assign_chars, row + offsetof(MenuPartRow, names), String(text), uint32_t(text.size()));
    }
    Poke<uint32_t>(rows + offsetof(GuestVector, first), first);
    Poke<uint32_t>(rows + offsetof(GuestVector, last), first + uint32_t(ids.size() * sizeof(MenuPartRow)));
    Poke<uint32_t>(rows + offsetof(GuestVector, end), first + uint32_t(ids.size() * sizeof(MenuPartRow)));
  }
  int32_t RowState(uint32_t list, uint32_t i) {
    const uint32_t first = Peek<uint32_t>(list + offsetof(ListWidget, rows) + offsetof(GuestVector, first));
    return Peek<int32_t>(first + i * uint32_t(sizeof(MenuPartRow)) + offsetof(MenuPartRow, display_state));
  }
};

TEST_F(ListWidgetTest, ConstructionTakesTheCaptionAndTheCommonTextTable) {
  // Each case replaces some slots of a full table. Slot 5 with id 1 gets the root 0x2000 + 5 =
  // 0x2005, and if two slots have id 1 the lower one, slot 2, wins.
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> slots;  // slot, id; roots are 0x2000 + slot
    uint32_t root;
  };
  const Case cases[] = {
      {"no table of id 1", {}, 0},
      {"one table of id 1", {{5, 1}}, 0x2005},
      {"the first of two wins", {{2, 1}, {6, 1}}, 0x2002},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Fills all the slots with ids from 100 up, so no slot has id 1 until the case puts it there,
    // and a root of 0x1000 and more would reveal a wrong match.
    for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) SetTextTable(slot, 100 + slot, 0x1000 + slot);
    for (const auto& [slot, id] : row.slots) SetTextTable(slot, id, 0x2000 + slot);
    const uint32_t list = NewList("a caption that is long");
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(ListWidget, caption_text_definition)), row.root);
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(ListWidget, value_text_definition)), row.root);
    EXPECT_EQ(ReadString(list + offsetof(ListWidget, caption)), "a caption that is long");
    EXPECT_EQ(Peek<uint32_t>(list), Addr(sym::ListWidget_vtable));
    EXPECT_EQ(Peek<int32_t>(list + offsetof(Widget, name_word)), 7);
    EXPECT_EQ(ReadString(list + offsetof(Widget, name)), "listwid");
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(Widget, first)), 0u) << "reports to nobody";
    EXPECT_EQ(Peek<uint8_t>(list + offsetof(Widget, shown)), 0) << "starts hidden";
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(ListWidget, caption_label)), 0u);
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(ListWidget, value_font)), 0u);
    EXPECT_EQ(Peek<uint8_t>(list + offsetof(ListWidget, row_text_option)), 0);
    // Both tables start empty, yet each vector already has its proxy, so an empty vector is not
    // all zeros.
    for (const uint32_t vector : {offsetof(ListWidget, rows), offsetof(ListWidget, row_texts)}) {
      EXPECT_TRUE(VectorWords(list + vector).empty());
      EXPECT_NE(Peek<uint32_t>(list + vector + offsetof(GuestVector, proxy)), 0u);
    }
  }
}

TEST_F(ListWidgetTest, ARowStateGoesToEveryRowOfTheIdUpToTheLastState) {
  // The rows have the ids 5, 2, 7 and 2, so a state for id 2 must reach indices 1 and 3. Only the
  // upper end is limited: 3 is stored and 4 ignored, while -1 passes.
  struct Case {
    int32_t id, state;
    std::vector<int32_t> expected;  // the rows' states afterwards, from 0 each
  };
  const Case cases[] = {
      {2, 3, {0, 3, 0, 3}},    // both rows of id 2
      {2, 4, {0, 0, 0, 0}},    // above the last state: ignored
      {5, -1, {-1, 0, 0, 0}},  // a negative state is stored as it is
      {9, 1, {0, 0, 0, 0}},    // no row of that id
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.state));
    const uint32_t list = NewList("caption");
    GiveRows(list, {5, 2, 7, 2});
    Call(sym::ListWidget_SetRowState, list, row.id, row.state);
    for (uint32_t i = 0; i < row.expected.size(); ++i) EXPECT_EQ(RowState(list, i), row.expected[i]) << i;
  }
}

TEST_F(ListWidgetTest, DestructionDeletesTheValueFontAndFreesRowsAndCaption) {
  // The font check below looks at virtual calls, while the list's own table needs only its first
  // slot, the deleting destructor.
  SeedTable(sym::ListWidget_vtable, {Addr(sym::ListWidget_DeletingDestructor)});
  const uint32_t list = NewList("a caption that is long");
  GiveRows(list, {1, 2});
  const uint32_t rows = Peek<uint32_t>(list + offsetof(ListWidget, rows) + offsetof(GuestVector, first));
  // The heap text of the second row's first string. Using the second row shows that destruction
  // goes through the whole table and not just its first record.
  const uint32_t row_text = Peek<uint32_t>(rows + sizeof(MenuPartRow) + offsetof(MenuPartRow, names) + 4);
  const uint32_t caption = Peek<uint32_t>(list + offsetof(ListWidget, caption) + 4);
  // The probe takes the place of the font and records the virtual calls made on it. One call of
  // slot 0 means it was deleted exactly once.
  const uint32_t font = NewProbe(1);
  Poke<uint32_t>(list + offsetof(ListWidget, value_font), font);
  // Both blocks must be live now, or finding them dead after the destructor would prove nothing.
  ASSERT_TRUE(IsLiveBlock(row_text));
  ASSERT_TRUE(IsLiveBlock(caption));

  Call(sym::ListWidget_DeletingDestructor, list, uint32_t{1});
  EXPECT_EQ(SlotsCalledOn(font), (std::vector<int>{0}));
  EXPECT_EQ(calls().back().r[1], 1u) << "the font is deleted with flag 1";
  EXPECT_FALSE(IsLiveBlock(rows));
  EXPECT_FALSE(IsLiveBlock(row_text));
  EXPECT_FALSE(IsLiveBlock(caption));
  EXPECT_FALSE(IsLiveBlock(list));
}

}  // namespace
}  // namespace orvane::main_image
