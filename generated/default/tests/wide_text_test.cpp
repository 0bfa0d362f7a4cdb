/*
 * Tests the guest routines that measure and draw text, using a test font whose glyph sizes are
 * known. Measuring gives a width and height pair in guest memory, and drawing leaves a list of
 * font events to compare. The helpers load the argument registers by hand, since each pair of
 * floats travels as one register argument. Both kinds of call take over their string, and the
 * helpers check that it was released.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/text_ui_test.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class WideTextTest : public TextUiTest {
 protected:
  WideTextTest() {
    SetGlyph(u'A', 10, 8);
    SetGlyph(u'B', 20, 12);
    SetGlyph(u'C', 10, 8);
    // The size of this glyph is unlike the others, so it shows in both the width and the height if
    // a carriage return is treated as a glyph.
    SetGlyph(u'\r', 5, 30);
    font_ = NewTestFont();
  }

  std::pair<float, float> Measure(const std::u16string& text, float sx, float sy) {
    const uint32_t result = Alloc(8);
    const uint32_t s = NewWideString(text);
    EXPECT_EQ(CallPairs(sym::MeasureWideText, result, s, sx, sy), result);
    ExpectReleasedWide(s);
    return PeekVec(result);
  }

  // result pointer, font, string, spacing pair.
  uint32_t CallPairs(CodeSymbol symbol, uint32_t result, uint32_t text, float sx, float sy) {
    ctx().r3 = result;
    ctx().r4 = font_;
    ctx().r5 = text;
    ctx().r6 = PairArgument(sx, sy);
    ThisImage().Lookup(ctx(), Addr(symbol))(ctx(), base());
    return uint32_t(ctx().r3);
  }

  void Draw(const std::u16string& text, float x, float y, float sx, float sy) {
    const uint32_t s = NewWideString(text);
    ctx().r3 = font_;
    ctx().r4 = PairArgument(x, y);
    ctx().r5 = s;
    ctx().r6 = PairArgument(sx, sy);
    ThisImage().Lookup(ctx(), Addr(sym::DrawWideText))(ctx(), base());
    ExpectReleasedWide(s);
  }

  // A released wide string has length 0, the inline capacity and a 16-bit zero as its first inline
  // character.
  void ExpectReleasedWide(uint32_t s) {
    EXPECT_EQ(Peek<uint32_t>(s + 20), 0u);
    EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineWideCapacity);
    EXPECT_EQ(Peek<uint16_t>(s + 4), 0);
  }

  FontEvent Glyph(float x, float y, char16_t code) { return {FontEvent::kGlyph, font_, x, y, uint16_t(code)}; }
  FontEvent Begin() { return {FontEvent::kBegin, font_}; }
  FontEvent End() { return {FontEvent::kEnd, font_}; }

  uint32_t font_ = 0;
};

struct MeasureCase {
  std::string name;
  std::u16string text;
  float width, height;
};

class MeasureCases : public WideTextTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureCases, GiveTheWidestLineAndTheLinesHeights) {
  EXPECT_EQ(Measure(GetParam().text, 2, 3), std::pair(GetParam().width, GetParam().height));
}

// With spacing 2 and 3, "A?B" is 10 + 20 and two gaps of 2, so 34: the missing glyph adds no width
// but does add a gap. "A\n\nC" is 8 + 0 + 8 high plus two line gaps of 3, so 22. "A\n" is 8 + 3,
// because the empty last line has no height of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureCases,
    ::testing::Values(MeasureCase{"Empty", u"", 0, 0},
                      MeasureCase{"SpacingOnlyBetweenGlyphs", u"AB", 32, 12},
                      MeasureCase{"TwoLines", u"A\nC", 10, 19},
                      MeasureCase{"WidestLineWins", u"A\nBB\nC", 42, 8 + 12 + 8 + 2 * 3},
                      MeasureCase{"TrailingLineFeedAddsOnlyItsSpacing", u"A\n", 10, 11},
                      MeasureCase{"EmptyLineAddsSpacing", u"A\n\nC", 10, 8 + 8 + 2 * 3},
                      MeasureCase{"MissingGlyphStillCountsAsACharacter", u"A?B", 34, 12},
                      MeasureCase{"CarriageReturnIsAGlyph", u"A\rB", 39, 30},
                      MeasureCase{"LongerThanTheInlineBuffer", u"ABABABAB", 4 * 30 + 7 * 2, 12}),
    [](const auto& info) { return info.param.name; });

TEST_F(WideTextTest, MeasuresWithOneRoundingOfEachFusedStep) {
  // 3 glyphs of 10 with spacing 0.1: 2 * 0.1 + 30 rounded once.
  const float sx = 0.1f;
  // The sum is exact in double for these values, so the cast to float is the only rounding.
  const float expected = static_cast<float>(2.0 * double(sx) + 30.0);
  EXPECT_EQ(Measure(u"AAA", sx, 0).first, expected);
  const float sy = 0.3f;
  EXPECT_EQ(Measure(u"A\nA", 0, sy).second, static_cast<float>(double(sy) * 1.0 + 16.0));
}

TEST_F(WideTextTest, DrawsGlyphByGlyphBetweenBeginAndEnd) {
  Draw(u"AB", 0, 0, 2, 3);
  EXPECT_THAT(font_events_, ElementsAre(Begin(), Glyph(0, 0, u'A'), Glyph(12, 0, u'B'), End()));
}

TEST_F(WideTextTest, LineFeedMovesThePenDownByTheTallestGlyph) {
  // The first line is 12 high, so the pen goes from 7 to 7 + 12 + 3 = 22 and back to x 5. 'A'
  // moves it to 5 + 10 + 2 = 17, and the missing '?' only by the spacing, to 19. The last line
  // feed draws nothing.
  Draw(u"B\nA?C\n", 5, 7, 2, 3);
  EXPECT_THAT(font_events_, ElementsAre(Begin(), Glyph(5, 7, u'B'), Glyph(5, 22, u'A'), Glyph(17, 22, u'?'),
                                        Glyph(19, 22, u'C'), End()))
      << "a missing glyph is asked for and still advances by the spacing";
}

TEST_F(WideTextTest, EmptyTextOnlyBeginsAndEnds) {
  Draw(u"", 1, 1, 1, 1);
  EXPECT_THAT(font_events_, ElementsAre(Begin(), End()));
}

TEST_F(WideTextTest, MeasureTextConvertsItsUtf8Argument) {
  SetGlyph(u'\u00E9', 7, 9);
  const uint32_t result = Alloc(8);
  // The two escaped bytes are one character, so 37 bytes become 36 characters. The text is too
  // long for the inline buffer, which gives a heap block whose release can be checked.
  const uint32_t s = NewString("A\xC3\xA9 and a text past the inline buffer");
  const uint32_t heap_text = Peek<uint32_t>(s + 4);
  EXPECT_EQ(CallPairs(sym::MeasureText, result, s, 1, 0), result);
  // 'A' (10), U+00E9 (7), 34 glyphs the font lacks, 35 gaps of 1.
  EXPECT_EQ(PeekVec(result), std::pair(10.0f + 7.0f + 35.0f, 9.0f));
  EXPECT_EQ(conversions_to_wide_, 1);
  EXPECT_EQ(Peek<uint32_t>(s + 20), 0u);
  EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity);
  EXPECT_FALSE(IsLiveBlock(heap_text));
}

}  // namespace
}  // namespace orvane::main_image
