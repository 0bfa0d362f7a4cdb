#pragma once
// Fixture of the font, text, label, box, menu and dialog tests: the image's
// text constants, a draw context with known view rectangles, the task
// model's tables, host doubles of the text conversions, and a test font
// whose glyph sizes come from a table (scaled by its float at +12) and whose
// drawing slots record what they are asked.

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

struct FontEvent {
  enum Kind { kBegin, kGlyph, kEnd, kDelete } kind;
  uint32_t font;
  float x = 0, y = 0;
  uint16_t code = 0;
  bool operator==(const FontEvent&) const = default;
};

// A Vec2 passed by value: one 64-bit register, x in the high half.
inline uint64_t PairArgument(float x, float y) {
  return uint64_t{std::bit_cast<uint32_t>(x)} << 32 | std::bit_cast<uint32_t>(y);
}
inline std::pair<float, float> PairOf(uint64_t value) {
  return {std::bit_cast<float>(uint32_t(value >> 32)), std::bit_cast<float>(uint32_t(value))};
}

// Constants the tests seed into the image.
inline constexpr float kLine = 4.0f;       // line spacing of text boxes
inline constexpr float kMargin = 40.0f;    // kept free beside a fitted text
inline constexpr float kInset = 3.0f;      // text inset from the frame
inline constexpr float kOutset = -5.0f;    // subtracted from the text's far edges
inline constexpr float kSpacing = 6.0f;    // gap between stacked menu boxes
inline constexpr float kPlacement = -0.5f; // size to top-left corner factor
inline constexpr float kTwoChoiceMargin = 60.0f;
inline constexpr float kViewWidth = 640.0f;
inline constexpr float kViewHeight = 480.0f;

class TextUiTest : public MainImageTest {
 protected:
  TextUiTest();

  // A test font (16 bytes on the guest heap) with the given scale.
  uint32_t NewTestFont(float scale = 1.0f);
  uint32_t TestFontTable() const { return font_table_; }
  void SetGlyph(char16_t code, float width, float height) { glyphs_[code] = {width, height}; }

  // Writes a zero-terminated string into the image at a data symbol.
  void PokeText(DataSymbol symbol, const std::string& text);

  float PeekFloat(uint32_t address) { return Peek<float>(address); }
  std::pair<float, float> PeekVec(uint32_t address) { return {Peek<float>(address), Peek<float>(address + 4)}; }

  // The virtual tables of labels, frame boxes, text boxes and cursor
  // layers; a label's rectangle (slot 8) is its position and size.
  void SeedWidgetTables();

  // Children of a task list, in order.
  std::vector<uint32_t> ListChildren(uint32_t list);

  std::vector<FontEvent> font_events_;
  int conversions_to_wide_ = 0;
  int conversions_to_utf8_ = 0;
  uint32_t dc_ = 0;

 private:
  void RegisterConversionDoubles();
  void RegisterTestFont();

  std::map<char16_t, std::pair<float, float>> glyphs_;
  uint32_t font_table_ = 0;
};

}  // namespace orvane::main_image
