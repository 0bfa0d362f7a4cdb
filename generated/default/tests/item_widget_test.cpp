/*
 * Builds text widgets in guest memory through the guest's own routines, then reads their fields at
 * fixed byte offsets, so the memory layout is checked along with the behaviour. Text goes in as
 * UTF-8 or wide characters, is kept wide at offset 84, and its measured size lands at offset 72.
 * Drawing is observed through the font, which leaves begin, glyph and end events in font_events_.
 * Items borrow the fixture's font and must leave it alive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "generated/default/tests/container_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class ItemWidgetTest : public ContainerTest {
 protected:
  ItemWidgetTest() : font_(NewTestFont()) {}

  uint32_t NewItem(float spacing_x = 1.0f, float spacing_y = 2.0f) {
    const uint32_t item = HeapAlloc(sizeof(ItemWidget));
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(sym::ItemWidget_Init, item, font_, ByValue<Vec2>{MakeVec(spacing_x, spacing_y)}),
              item);
    return item;
  }
  // The callee takes over the string and must hand the record back empty: length 0 at offset 20
  // and the inline capacity at 24, which shows that no heap buffer is still attached.
  void SetText(uint32_t item, const std::string& text) {
    const uint32_t s = NewString(text);
    Call(sym::ItemWidget_SetText, item, s);
    EXPECT_EQ(Peek<uint32_t>(s + 20), 0u) << "the by-value text is released";
    EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity);
  }
  void SetPosition(uint32_t item, float x, float y) {
    GuestContext c = Guest();
    c.CallVirtual(gp<Task>(item), kItemWidgetSlotSetPosition, ByValue<Vec2>{MakeVec(x, y)});
  }
  static Vec2 MakeVec(float x, float y) {
    Vec2 v;
    v.x = x;
    v.y = y;
    return v;
  }

  uint32_t font_;
};

TEST_F(ItemWidgetTest, NewItemIsHiddenEmptyAndUnmeasured) {
  const uint32_t item = NewItem();
  EXPECT_EQ(Peek<uint32_t>(item), item_table_);
  EXPECT_EQ(Peek<uint8_t>(item + 12), 1);
  EXPECT_EQ(PeekVec(item + 72), std::pair(0.0f, 0.0f)) << "the default size until a text is set";
  EXPECT_EQ(Peek<uint32_t>(item + 80), font_);
  EXPECT_EQ(ReadWideString(item + 84), u"");
  EXPECT_EQ(Peek<uint32_t>(item + 108), kInlineWideCapacity);
  EXPECT_EQ(PeekVec(item + 112), std::pair(1.0f, 2.0f));
  EXPECT_EQ(PeekVec(item + 120), std::pair(0.0f, 0.0f));
  EXPECT_EQ(Peek<uint32_t>(item + 128), 0xFFFFFFFFu);
  Call(sym::ItemWidget_Draw, item);
  EXPECT_THAT(font_events_, ElementsAre(FontEvent{FontEvent::kBegin, font_}, FontEvent{FontEvent::kEnd, font_}));
}

TEST_F(ItemWidgetTest, TextsAreConvertedAndMeasured) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string wide;
    std::pair<float, float> size;
  };
  // Every character is 10 by 20, with 1 between characters and 2 between lines.
  const std::vector<Case> cases = {
      {"a multi-byte text", "A\xC3\xA9", u"A\u00E9", {21.0f, 20.0f}},
      {"two lines", "AB\nA", u"AB\nA", {21.0f, 42.0f}},
      {"an empty text", "", u"", {0.0f, 0.0f}},
      {"a text on the heap", "longer than the buffer", u"longer than the buffer", {22 * 11.0f - 1.0f, 20.0f}},
  };
  const uint32_t item = NewItem();
  // One item takes the texts in turn, so the empty one has to bring the 21 by 42 left by the two
  // lines back to zero. A line of n characters is 11n - 1 wide; the multi-byte text has three
  // bytes but two characters, hence 21.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetText(item, test.utf8);
    EXPECT_EQ(ReadWideString(item + 84), test.wide) << "replaced, not appended to";
    EXPECT_EQ(PeekVec(item + 72), test.size);
  }
  const uint32_t wide = NewWideString(u"wide text on the heap");
  Call(sym::ItemWidget_SetWideText, item, wide);
  EXPECT_EQ(ReadWideString(item + 84), u"wide text on the heap");
  EXPECT_EQ(Peek<uint32_t>(wide + 24), kInlineWideCapacity) << "released";
  EXPECT_EQ(PeekVec(item + 72), std::pair(21 * 11.0f - 1.0f, 20.0f));
}

TEST_F(ItemWidgetTest, PositionAndTextAreIndependent) {
  const uint32_t item = NewItem();
  SetText(item, "AB");
  SetPosition(item, 5.0f, 6.0f);
  EXPECT_EQ(PeekVec(item + 120), std::pair(5.0f, 6.0f));
  EXPECT_EQ(PeekVec(item + 72), std::pair(21.0f, 20.0f));
  SetText(item, "A");
  EXPECT_EQ(PeekVec(item + 120), std::pair(5.0f, 6.0f));
}

TEST_F(ItemWidgetTest, ItemsSharingAFontEachDrawInTheirColour) {
  const uint32_t first = NewItem(0.0f, 0.0f);
  const uint32_t second = NewItem(0.0f, 0.0f);
  SetText(first, "A");
  SetText(second, "B");
  SetPosition(second, 30.0f, 40.0f);
  Poke<uint32_t>(first + 128, 0xFFFF00FF);
  Poke<uint32_t>(second + 128, 0x808080FF);
  std::vector<uint32_t> colours;
  // The first item is drawn again at the end, so a colour left in the shared font by the second
  // would show up as 0x808080FF in third place.
  for (const uint32_t item : {first, second, first}) {
    Call(sym::ItemWidget_Draw, item);
    colours.push_back(Peek<uint32_t>(font_ + 8));
  }
  EXPECT_THAT(colours, ElementsAre(0xFFFF00FFu, 0x808080FFu, 0xFFFF00FFu));
  // A draw of one character leaves three events, so 0 to 2 belong to the first item and 4 is the
  // second item's glyph.
  EXPECT_EQ(font_events_[4], (FontEvent{FontEvent::kGlyph, font_, 30, 40, 'B'}));
  EXPECT_EQ(ReadWideString(first + 84), u"A") << "drawing takes a copy";
}

TEST_F(ItemWidgetTest, DestructionReleasesTheTextAndTheChildrenNotTheFont) {
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    const uint32_t item = NewItem();
    SetText(item, "a text on the heap, longer than the buffer");
    // The text is too long for the inline buffer, so this is the address of its heap block. It has
    // to be read before the call, since with flag 1 the item's own block is freed too.
    const uint32_t units = Peek<uint32_t>(item + 88);
    const uint32_t child = HeapAlloc(sizeof(TaskGroup));
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(child));
    LinkAtTail(gp<TaskList>(item + 44), gp<Task>(child));
    font_events_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::ItemWidget_DeletingDestructor, item, flags), item);
    EXPECT_TRUE(font_events_.empty());
    EXPECT_TRUE(IsLiveBlock(font_));
    EXPECT_FALSE(IsLiveBlock(units));
    EXPECT_FALSE(IsLiveBlock(child));
    EXPECT_EQ(IsLiveBlock(item), flags == 0);
    // With flag 0 the item's memory survives and can still be read; its table is the base class's
    // again, as the base destructor runs last.
    if (flags == 0) {
      EXPECT_EQ(Peek<uint32_t>(item), Addr(sym::Task_vtable));
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
