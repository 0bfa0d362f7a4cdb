/*
 * Checks the text label: measuring, positioning, drawing, and what it deletes when destroyed. Each
 * test starts with a new label on a test font whose glyph sizes are known, so sizes and glyph
 * positions can be worked out by hand. Setting a text stores it as UTF-16 and updates the measured
 * size, while drawing is observed through the font events the base fixture logs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "generated/default/tests/text_ui_test.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/text_label.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class TextLabelTest : public TextUiTest {
 protected:
  TextLabelTest() {
    SeedWidgetTables();
    SetGlyph(u'A', 10, 8);
    SetGlyph(u'B', 20, 12);
    font_ = NewTestFont();
    label_ = HeapAlloc(sizeof(TextLabel));
    Vec2 spacing;
    spacing.x = 1.0f;
    spacing.y = 2.0f;
    GuestContext c = Guest();
    // The spacing, 1 between glyphs and 2 between lines, is passed by value, and the label holds
    // the font pointer from here on.
    c.Call(sym::TextLabel_TextLabel, label_, font_, ByValue<Vec2>{spacing});
  }

  // Also checks that the label took over the by-value string and left it empty with its inline
  // capacity.
  void SetText(const std::string& text) {
    const uint32_t s = NewString(text);
    Call(sym::TextLabel_SetTextUtf8, label_, s);
    EXPECT_EQ(Peek<uint32_t>(s + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity);
  }

  std::pair<float, float> Size() { return PeekVec(label_ + 72); }

  uint32_t font_ = 0;
  uint32_t label_ = 0;
};

TEST_F(TextLabelTest, NewLabelIsEmptyHiddenAndUnmeasured) {
  EXPECT_EQ(Peek<uint32_t>(label_), Addr(sym::TextLabel_vtable));
  EXPECT_EQ(Peek<uint8_t>(label_ + 12), 1) << "hidden, as every layer starts";
  EXPECT_EQ(Size(), std::pair(0.0f, 0.0f));
  EXPECT_EQ(Peek<uint32_t>(label_ + 80), font_);
  EXPECT_EQ(ReadWideString(label_ + 84), u"");
  EXPECT_EQ(Peek<uint32_t>(label_ + 108), kInlineWideCapacity);
  EXPECT_EQ(PeekVec(label_ + 112), std::pair(1.0f, 2.0f));
  EXPECT_EQ(PeekVec(label_ + 120), std::pair(0.0f, 0.0f));
  // Even an empty text opens and closes the font, with no glyph in between.
  Call(sym::TextLabel_Draw, label_);
  EXPECT_THAT(font_events_, ElementsAre(FontEvent{FontEvent::kBegin, font_}, FontEvent{FontEvent::kEnd, font_}));
}

TEST_F(TextLabelTest, SettingATextMeasuresItEveryTime) {
  SetText("A\nBB");
  EXPECT_EQ(ReadWideString(label_ + 84), u"A\nBB");
  // The width is that of "BB", 20 + 1 + 20 = 41, with spacing only between glyphs. The height is 8
  // + 12 + 2 = 22.
  EXPECT_EQ(Size(), std::pair(41.0f, 22.0f)) << "widest line; both heights and one line spacing";
  SetText("A\nBB");
  EXPECT_EQ(Size(), std::pair(41.0f, 22.0f));
  // Setting an equal text converts it again; there is no shortcut for an unchanged one.
  EXPECT_EQ(conversions_to_wide_, 2);
  const uint32_t wide = NewWideString(u"a wide text longer than the buffer B");
  Call(sym::TextLabel_SetText, label_, wide);
  EXPECT_EQ(ReadWideString(label_ + 84), u"a wide text longer than the buffer B");
  EXPECT_EQ(Peek<uint32_t>(wide + 24), kInlineWideCapacity) << "the by-value text is released";
  // Only B has a size here, but all 36 characters take part in the spacing: 20 for the glyph and
  // 35 gaps of 1 give 55.
  EXPECT_EQ(Size(), std::pair(20.0f + 35.0f, 12.0f));
}

TEST_F(TextLabelTest, DrawsItsTextAtItsPosition) {
  SetText("AB");
  for (CodeSymbol set : {sym::TextLabel_SetPosition, sym::TextLabel_SetPositionTwin1, sym::TextLabel_SetPositionTwin2}) {
    Vec2 p;
    p.x = 5.0f;
    p.y = 6.0f;
    GuestContext c = Guest();
    c.Call(set, label_, ByValue<Vec2>{p});
    EXPECT_EQ(PeekVec(label_ + 120), std::pair(5.0f, 6.0f));
    // Clearing x makes the next setter write it again; without this, a setter that did nothing
    // would pass on the value left by the one before.
    Poke<float>(label_ + 120, 0.0f);
  }
  // Puts back the x that the loop cleared last; y is still 6.
  Poke<float>(label_ + 120, 5.0f);
  for (CodeSymbol get : {sym::TextLabel_GetPosition, sym::TextLabel_GetPositionTwin1, sym::TextLabel_GetPositionTwin2}) {
    const uint32_t out = Alloc(8);
    EXPECT_EQ(Call<uint32_t>(get, out, label_), out);
    EXPECT_EQ(PeekVec(out), std::pair(5.0f, 6.0f));
  }
  font_events_.clear();
  // The label was never shown, yet it draws: a direct call does not consult the hidden flag. B
  // starts at 5 + 10 + 1 = 16.
  Call(sym::TextLabel_Draw, label_);
  EXPECT_THAT(font_events_, ElementsAre(FontEvent{FontEvent::kBegin, font_}, FontEvent{FontEvent::kGlyph, font_, 5, 6, 'A'},
                                        FontEvent{FontEvent::kGlyph, font_, 16, 6, 'B'}, FontEvent{FontEvent::kEnd, font_}));
  EXPECT_EQ(ReadWideString(label_ + 84), u"AB") << "drawing takes a copy";
}

TEST_F(TextLabelTest, ForwardsTheFontFloat) {
  Call(sym::TextLabel_SetFontFloat, label_, 0.75);
  EXPECT_EQ(PeekFloat(font_ + 4), 0.75f);
  EXPECT_EQ(Call<float>(sym::TextLabel_GetFontFloat, label_), 0.75f);
}

TEST_F(TextLabelTest, DestructionDeletesTheFontTextAndChildren) {
  SetText("a text on the heap, longer than the buffer");
  // The string sits at 84 and its heap pointer 4 bytes in, so the address has to be read before
  // the label is destroyed.
  const uint32_t units = Peek<uint32_t>(label_ + 88);
  const uint32_t child = HeapAlloc(sizeof(Layer));
  GuestContext c = Guest();
  LayerConstructor(c, gp<Layer>(child));
  // Once in the label's child list, the child is deleted along with the label.
  AppendTask(c, gp<TaskList>(label_ + 44), gp<Task>(child));
  EXPECT_EQ(Call<uint32_t>(sym::TextLabel_DeletingDestructor, label_, 1u), label_);
  EXPECT_EQ(font_events_.back(), (FontEvent{FontEvent::kDelete, font_}));
  EXPECT_FALSE(IsLiveBlock(font_));
  EXPECT_FALSE(IsLiveBlock(units));
  EXPECT_FALSE(IsLiveBlock(child));
  EXPECT_FALSE(IsLiveBlock(label_));
}

// A null font must be skipped without any font event. The plain destructor leaves the memory
// allocated, which is why the base class's vtable can still be read from it.
TEST_F(TextLabelTest, LabelWithoutAFontIsDestroyedAlone) {
  Poke<uint32_t>(label_ + 80, 0);
  Call(sym::TextLabel_Destructor, label_);
  EXPECT_TRUE(font_events_.empty());
  EXPECT_EQ(Peek<uint32_t>(label_), Addr(sym::Task_vtable));
  EXPECT_TRUE(IsLiveBlock(label_));
}

}  // namespace
}  // namespace orvane::main_image
