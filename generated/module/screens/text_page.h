#pragma once
// The text page: fourteen lines of text glowing in character by character
// over a tiled background, held, then faded out one character after another.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kTextPageLines = 14;
inline constexpr uint32_t kTextPageGlyphs = 420;

enum TextGlyphState : uint32_t {
  kGlyphFadingIn = 0,
  kGlyphShown = 1,
  kGlyphFadingOut = 2,
  kGlyphDone = 3,
};

// One character of the page.
struct TextGlyph {
  be<uint32_t> active;  // 0 for a space
  be<int32_t> x;        // 16.16
  be<int32_t> y;
  uint8_t character;
  uint8_t zero_13;
  uint8_t unused_14[2];
  be<int32_t> shade;      // drives the drawing
  be<int32_t> pace_a;     // paces the shade
  be<int32_t> pace_b;     // ends the fade-in at 128
  be<int32_t> fade_in_delay;
  be<int32_t> fade_out_delay;
  be<int32_t> spread_y;   // 16.16, closes to 0
  be<int32_t> spread_x;
  be<uint32_t> layer;
  be<uint32_t> state;     // TextGlyphState
};
XRT_CHECK_OFFSET(TextGlyph, character, 12);
XRT_CHECK_OFFSET(TextGlyph, shade, 16);
XRT_CHECK_OFFSET(TextGlyph, fade_in_delay, 28);
XRT_CHECK_OFFSET(TextGlyph, spread_y, 36);
XRT_CHECK_OFFSET(TextGlyph, layer, 44);
XRT_CHECK_SIZE(TextGlyph, 52);

struct TextPageBlock {
  TextGlyph glyphs[kTextPageGlyphs];
  be<int32_t> page;      // index into the page table
  be<int32_t> fading_in; // glyphs still fading in
  be<int32_t> words_21848[2];
  be<int32_t> levels[3];
  be<int32_t> word_21868;
};
XRT_CHECK_OFFSET(TextPageBlock, page, 21840);
XRT_CHECK_OFFSET(TextPageBlock, levels, 21856);
XRT_CHECK_SIZE(TextPageBlock, 21872);

}  // namespace orvane::module
