// The shared-font label: measured after every text change, drawn untinted
// whatever another user of the font left, and deleted without its font.

#include <gtest/gtest.h>

#include "generated/default/tests/widget_classes_test.h"
#include "generated/default/text/font.h"
#include "generated/default/widgets/shared_font_label.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// Extra space after a glyph. Not being zero, it shows in both sizes and positions if the label
// drops it.
constexpr float kGlyphGap = 2.0f;

class SharedLabelTest : public WidgetClassesTest {
 protected:
  // The label comes from the guest heap, because the deleting destructor gives its block back
  // there.
  uint32_t NewLabel(uint32_t font) {
    const uint32_t label = HeapAlloc(sizeof(SharedFontLabel));
    Call(sym::SharedFontLabel_SharedFontLabel, label, font, PairArgument(kGlyphGap, 1.0f));
    return label;
  }
  Floats LabelSize(uint32_t label) { return PeekVec(label + offsetof(Layer, width)); }
  // Measures a text directly with the label's font and spacing, as the size to expect. The result
  // is two floats, hence the 8 bytes.
  Floats MeasureWide(uint32_t font, const std::u16string& text) {
    const uint32_t extent = Alloc(8);
    Call(sym::MeasureWideText, extent, font, NewWideString(text), PairArgument(kGlyphGap, 1.0f));
    return PeekVec(extent);
  }
};

// The text is readable as an empty string right after construction, before any setter has run.
TEST_F(SharedLabelTest, ANewLabelIsHiddenAndEmptyAtTheNeutralPosition) {
  const uint32_t font = NewFont();
  const uint32_t label = NewLabel(font);
  EXPECT_EQ(Peek<uint32_t>(label), Addr(sym::SharedFontLabel_vtable));
  EXPECT_EQ(Peek<uint8_t>(label + offsetof(Task, hidden)), 1);
  EXPECT_EQ(Peek<uint32_t>(label + offsetof(SharedFontLabel, font)), font);
  EXPECT_EQ(ReadWideString(label + offsetof(SharedFontLabel, text)), u"");
  EXPECT_EQ(PeekVec(label + offsetof(SharedFontLabel, spacing)), (Floats{kGlyphGap, 1.0f}));
  EXPECT_EQ(PeekVec(label + offsetof(SharedFontLabel, position)), (Floats{kNeutral, kNeutral}));
}

TEST_F(SharedLabelTest, EveryTextChangeMeasuresTheLabelAgain) {
  const uint32_t font = NewFont();
  const uint32_t label = NewLabel(font);
  struct Case {
    std::string text;
    std::u16string wide;
  };
  // All cases run on one label, so each size has to replace the one before. They include the same
  // text twice, a text of two lines and an empty one.
  for (const Case& test : {Case{"ab", u"ab"}, Case{"ab", u"ab"}, Case{"aaa\nb", u"aaa\nb"}, Case{"", u""}}) {
    SCOPED_TRACE(test.text);
    Call(sym::SharedFontLabel_SetTextUtf8, label, NewString(test.text));
    EXPECT_EQ(ReadWideString(label + offsetof(SharedFontLabel, text)), test.wide);
    EXPECT_EQ(LabelSize(label), MeasureWide(font, test.wide));
  }
  // The setter for wide text has to measure as well, not only the UTF-8 one.
  Call(sym::SharedFontLabel_SetText, label, NewWideString(u"bab"));
  EXPECT_EQ(ReadWideString(label + offsetof(SharedFontLabel, text)), u"bab");
  EXPECT_EQ(LabelSize(label), MeasureWide(font, u"bab"));
}

TEST_F(SharedLabelTest, ADrawUndoesAnotherUsersTint) {
  const uint32_t font = NewFont();
  const uint32_t label = NewLabel(font);
  Call(sym::SharedFontLabel_SetTextUtf8, label, NewString("ab"));
  Poke<float>(label + offsetof(SharedFontLabel, position), 30.0f);
  Poke<float>(label + offsetof(SharedFontLabel, position) + 4, 40.0f);
  // Leaves a tint on the font, as another user of it might. The draw must set the colour back to
  // opaque white.
  Poke<uint32_t>(font + offsetof(FontBase, colour), 0x20408060);
  font_events_.clear();
  Call(sym::SharedFontLabel_Draw, label);
  EXPECT_EQ(Peek<uint32_t>(font + offsetof(FontBase, colour)), 0xFFFFFFFFu);
  // The two glyphs are the second and third of the four events. The 'a' is 10 wide, so 'b' starts
  // at 30 + 10 + 2 = 42.
  ASSERT_EQ(font_events_.size(), 4u);
  EXPECT_EQ(font_events_[1], (FontEvent{FontEvent::kGlyph, font, 30.0f, 40.0f, u'a'}));
  EXPECT_EQ(font_events_[2], (FontEvent{FontEvent::kGlyph, font, 30.0f + 10.0f + kGlyphGap, 40.0f, u'b'}));
}

TEST_F(SharedLabelTest, DeletingALabelLeavesItsFontToTheOtherLabels) {
  const uint32_t font = NewFont();
  const uint32_t first = NewLabel(font);
  const uint32_t second = NewLabel(font);
  // Long enough not to fit inside the string object, so there is a separate text block whose
  // release can be checked.
  Call(sym::SharedFontLabel_SetTextUtf8, first, NewString("a long text in a heap block"));
  const uint32_t text = Peek<uint32_t>(first + offsetof(SharedFontLabel, text) + offsetof(GuestString, buffer));
  font_events_.clear();
  // The argument 1 asks the destructor to free the label's own block too.
  Call(sym::SharedFontLabel_DeletingDestructor, first, uint32_t{1});
  EXPECT_TRUE(font_events_.empty());
  EXPECT_TRUE(IsLiveBlock(font));
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(first));
  // The second label still measures with the font, so the font is usable and not merely allocated.
  Call(sym::SharedFontLabel_SetTextUtf8, second, NewString("ab"));
  EXPECT_EQ(LabelSize(second), MeasureWide(font, u"ab"));
}

}  // namespace
}  // namespace orvane::main_image
