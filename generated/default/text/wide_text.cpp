/*
 * Draws and measures wide text one 16-bit unit at a time, asking the font for each glyph's size. A
 * line feed ends a line, and the tallest glyph of a line gives its height. The narrow measurement
 * converts its text and passes it to the wide one. A text handed to these drawing and measuring
 * routines is gone when they return, so a caller that still needs it passes a copy.
 */
#include "generated/default/text/wide_text.h"

#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint16_t kLineFeed = 0x000A;

// The font's slot 2: (width, height) of a glyph, zero for a missing one.
Vec2 GlyphSize(GuestContext& c, gp<void> font, uint16_t code) {
  // The font writes its answer into guest memory, so the size gets a slot on the guest stack and
  // is copied out before the frame ends.
  StackFrame frame(c.ctx, c.base, sizeof(Vec2));
  const gp<Vec2> size = frame.Alloc<Vec2>();
  c.CallVirtual(Hidden<Vec2>{size}, font, kFontSlotGlyphSize, uint32_t{code});
  return *size;
}

uint16_t UnitAt(uint32_t units, uint32_t index) { return *gp<be<uint16_t>>(units + index * 2); }

}  // namespace

void CopyString(GuestContext& c, gp<GuestString> copy, gp<GuestString> text) {
  // The destination may be raw stack memory, and the library's assign needs a valid string to work
  // on.
  MakeEmpty(copy);
  AssignString(c, copy, text);
}

void DrawWideText(GuestContext& c, gp<void> font, ByValue<Vec2> position, gp<GuestString> text,
                  ByValue<Vec2> spacing) {
  c.CallVirtual(font, kFontSlotBeginRun);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  Vec2 pen = position.value;
  const float line_start = position.value.x;
  float line_height = zero;
  const uint32_t units = WideTextOf(text);
  const uint32_t length = text->size;
  for (uint32_t i = 0; i < length; ++i) {
    const uint16_t code = UnitAt(units, i);
    if (code == kLineFeed) {
      // The step down uses the line just finished: glyph heights 10 and 12 with spacing 2 move the
      // pen by 14. An empty line moves it by the spacing alone.
      pen.y = (pen.y.get() + spacing.value.y.get()) + line_height;
      pen.x = line_start;
      line_height = zero;
      continue;
    }
    c.CallVirtual(font, kFontSlotDrawGlyph, ByValue<Vec2>{pen}, uint32_t{code});
    const Vec2 size = GlyphSize(c, font, code);
    pen.x = (size.x.get() + pen.x.get()) + spacing.value.x.get();
    if (size.y.get() > line_height) line_height = size.y;
  }
  c.CallVirtual(font, kFontSlotEndRun);
  ReleaseWideString(c, text);
}

gp<Vec2> MeasureWideText(GuestContext& c, Hidden<Vec2> result, gp<void> font, gp<GuestString> text,
                         ByValue<Vec2> spacing) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  float width = zero;
  float total_height = zero;
  float breaks = zero;
  const uint32_t units = WideTextOf(text);
  const uint32_t length = text->size;
  uint32_t i = 0;
  while (i < length) {
    float line_width = zero;
    float line_height = zero;
    uint32_t n = 0;
    for (; i < length && UnitAt(units, i) != kLineFeed; ++i, ++n) {
      const Vec2 size = GlyphSize(c, font, UnitAt(units, i));
      line_width = line_width + size.x.get();
      if (size.y.get() > line_height) line_height = size.y;
    }
    // Spacing goes between the glyphs of a line, not after the last.
    if (n != 0) line_width = FusedMulAdd(static_cast<float>(n - 1), spacing.value.x.get(), line_width);
    if (line_width > width) width = line_width;
    total_height = line_height + total_height;
    // The end of the text is not a line break, so "A" counts none. In "A", line feed, "B" one
    // break is counted, and a line feed at the very end also counts one but adds no line height.
    if (i == length) break;
    ++i;
    breaks = breaks + one;
  }
  result.destination->x = width;
  result.destination->y = FusedMulAdd(spacing.value.y.get(), breaks, total_height);
  ReleaseWideString(c, text);
  return result.destination;
}

gp<Vec2> MeasureText(GuestContext& c, Hidden<Vec2> result, gp<void> font, gp<GuestString> text,
                     ByValue<Vec2> spacing) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  // Each string has one releaser: the conversion frees the copy, the wide measurement frees the
  // wide text, and the caller's text is freed below.
  CopyString(c, copy, text);
  c.Call(sym::Utf8ToWide, wide, copy);
  MeasureWideText(c, result, font, wide, spacing);
  ReleaseString(c, text);
  return result.destination;
}

XRT_GUEST_ROUTINE(sym::DrawWideText, DrawWideText);
XRT_GUEST_ROUTINE(sym::MeasureWideText, MeasureWideText);
XRT_GUEST_ROUTINE(sym::MeasureText, MeasureText);

}  // namespace orvane::main_image
