#pragma once
// The full-screen sequence's captions: the text pages and the scrolling roll
// of text that follow the scripted sequence. Both put a line of a table on
// the screen one glyph sprite per character, in glyph records that take over
// the bytes of the sequence's pages once the pages are done.

#include <cstdint>

#include "generated/module/screens/screen_work_block.h"

namespace orvane::module {

inline constexpr uint32_t kCaptionGlyphs = 260;

// The screen's phases: opening, waiting for a button, closing; 3 and above
// are idle.
enum ScreenPhase : int16_t {
  kScreenOpening = 0,
  kScreenWaiting = 1,
  kScreenClosing = 2,
};
// The screen's content by sub-mode: the scripted sequence of the variant,
// the text pages, the roll; other sub-modes show none.
enum ScreenSubMode : int16_t {
  kScreenSequence = 0,
  kScreenPages = 6,
  kScreenRoll = 7,
};

// One line of a caption table: a text line (kinds 0 and 1) or a command.
struct TextLineEntry {
  uint8_t kind;
  uint8_t group;      // stored in the line's glyphs; the pages' fly-out command names it
  be<uint16_t> wait;  // frames before the entry takes effect
  uint8_t unused_4[4];
  be<int32_t> x;      // the first glyph's, 16.16
  be<int32_t> y;      // the pages' line height, 16.16
  be<uint32_t> text;  // one byte per character, ended by 0
};
XRT_CHECK_OFFSET(TextLineEntry, wait, 2);
XRT_CHECK_OFFSET(TextLineEntry, x, 8);
XRT_CHECK_OFFSET(TextLineEntry, text, 16);
XRT_CHECK_SIZE(TextLineEntry, 20);

enum GlyphPhase : uint16_t {
  kGlyphWaiting = 0,
  kGlyphFlyingIn = 1,
  kGlyphFlyOutRequested = 2,
  kGlyphFlyingOut = 3,
  kGlyphResting = 4,
};

// A glyph: drawn at its resting place plus its flight offset; free while
// its sprite is 0.
struct CaptionGlyph {
  be<uint16_t> drifts;  // 1: the roll's glyph, drifting down while the roll runs
  be<uint16_t> alpha;   // 0 is not drawn
  be<uint16_t> alpha_step;
  be<uint16_t> delay;  // before flying in, and before flying out
  uint8_t unused_8[2];
  be<uint16_t> speed_step;
  be<int32_t> x, y;                // resting place, 16.16
  be<int32_t> offset_x, offset_y;  // flight offset
  be<int32_t> index;               // the character's place in its line; the fly-out delay
  be<uint16_t> phase;              // GlyphPhase
  be<int16_t> group;
  be<uint16_t> speed;
  be<uint16_t> angle;
  be<uint16_t> sprite;  // character code + 96
  be<uint16_t> steps;   // flight steps left
  uint8_t unused_44[4];
};
XRT_CHECK_OFFSET(CaptionGlyph, speed_step, 10);
XRT_CHECK_OFFSET(CaptionGlyph, offset_x, 20);
XRT_CHECK_OFFSET(CaptionGlyph, index, 28);
XRT_CHECK_OFFSET(CaptionGlyph, phase, 32);
XRT_CHECK_OFFSET(CaptionGlyph, sprite, 40);
XRT_CHECK_SIZE(CaptionGlyph, 48);

// The glyph records lie from +404 of the block, over the sequence's pages
// (which start two bytes further on) and the bytes after them.
inline constexpr uint32_t kCaptionGlyphsAt = 404;
static_assert(offsetof(ScreenWorkBlock, pages) == kCaptionGlyphsAt + 2);
static_assert(kCaptionGlyphsAt + kCaptionGlyphs * sizeof(CaptionGlyph) == offsetof(ScreenWorkBlock, end_choice));
inline gp<CaptionGlyph> CaptionGlyphs(gp<ScreenWorkBlock> block) {
  return gp<CaptionGlyph>(block.address() + kCaptionGlyphsAt);
}

void RunTextPages(GuestContext& c, gp<ScreenWorkBlock> block);
void RunScrollingText(GuestContext& c, gp<ScreenWorkBlock> block);

}  // namespace orvane::module
