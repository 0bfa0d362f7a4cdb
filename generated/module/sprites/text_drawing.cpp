// The text queue's deferred drawing: one quad per character from the glyph
// sheets of the texture page, upright or turned a quarter turn, and the
// accessors of the queue's style and size words.

#include <cstring>

#include "generated/module/services/text_queue.h"
#include "generated/module/render/display_list.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {
namespace {

constexpr uint32_t kStyleSet = 0x80000000;
constexpr int32_t kGlyphColumnOffset = 768;
constexpr int32_t kTurnedPenX = 344;
constexpr uint32_t kGlyphSheetClasses = 3;

struct Glyphs {
  int32_t width;
  int32_t height;
  int32_t per_row;
  int32_t base;
};

// The glyph layout of a size class (0 to 2) from the image's sheet table.
Glyphs GlyphsOf(const GuestContext& c, uint32_t size_class, bool turned) {
  Glyphs g;
  g.width = size_class == 2 ? 16 : 8;
  g.height = size_class == 0 ? 16 : 8;
  g.per_row = 256 / g.width;
  g.base = static_cast<int32_t>(
      Word(c, sym::GlyphSheetBase, (turned ? kGlyphSheetClasses : 0) + size_class).get());
  return g;
}

// Takes the entry of the argument word (index in bits 0-7, size class in
// bits 16-23) and frees it; its style is the quads' colour. `quad` gets
// each character with its place in the text. An index beyond the queue's
// 100 entries names no entry and is ignored.
template <typename Quad>
void DrawEntry(GuestContext& c, uint32_t argument, Quad quad) {
  const gp<TextEntry> entries(Word(c, sym::TextQueueBuffer).get());
  const uint32_t index = argument & 0xFF;
  if (!entries || index >= kTextEntryCount) return;
  TextEntry& entry = entries[index];
  const uint32_t style = entry.style;
  entry.style = 0;
  const size_t length = strnlen(entry.text, kTextLength);
  for (size_t i = 0; i < length; ++i) {
    const int32_t ch = static_cast<uint8_t>(entry.text[i]);
    quad(entry, style, static_cast<int32_t>(i), ch);
  }
}

void DrawTextEntry(GuestContext& c, uint32_t argument) {
  const Glyphs g = GlyphsOf(c, (argument >> 16) & 0xFF, false);
  DrawEntry(c, argument, [&](const TextEntry& entry, uint32_t style, int32_t i, int32_t ch) {
    if (ch == ' ') return;
    const int32_t glyph = ch - 32;
    const int32_t x = entry.x.get() + static_cast<int32_t>(kDrawOrigin) + i * g.width;
    const int32_t y = entry.y.get() + static_cast<int32_t>(kDrawOrigin);
    const uint32_t texture =
        static_cast<uint32_t>((glyph % g.per_row) * g.width + kGlyphColumnOffset) << 16 |
        static_cast<uint32_t>(g.base + (glyph / g.per_row) * g.height);
    AppendDisplayWords(c, {kSpriteCommandHeader, texture,
                           static_cast<uint32_t>(x) << 16 | (static_cast<uint32_t>(y) & 0xFFFF),
                           static_cast<uint32_t>(g.width - 1) << 16 | static_cast<uint32_t>(g.height - 1),
                           style});
  });
}

void DrawTextEntryTurned(GuestContext& c, uint32_t argument) {
  const Glyphs g = GlyphsOf(c, (argument >> 16) & 0xFF, true);
  DrawEntry(c, argument, [&](const TextEntry& entry, uint32_t style, int32_t i, int32_t ch) {
    if (ch == ' ') return;
    const int32_t glyph = ch - 32;
    const int32_t x = kTurnedPenX - entry.y.get();
    const int32_t y = entry.x.get() + static_cast<int32_t>(kDrawOrigin) + i * g.width;
    const uint32_t texture = static_cast<uint32_t>(g.base - (glyph / g.per_row) * g.height) << 16 |
                             static_cast<uint32_t>((glyph % g.per_row) * g.width);
    AppendDisplayWords(c, {kSpriteCommandHeader, texture,
                           static_cast<uint32_t>(x) << 16 | (static_cast<uint32_t>(y) & 0xFFFF),
                           static_cast<uint32_t>(g.width - 1) << 16 | static_cast<uint32_t>(g.height - 1),
                           style});
  });
}

uint32_t GetTextStyle(GuestContext& c) { return Word(c, sym::TextStyleWord).get() & ~kStyleSet; }
void SetTextStyle(GuestContext& c, uint32_t style) { Word(c, sym::TextStyleWord) = style | kStyleSet; }
uint32_t GetTextOption(GuestContext& c) { return Word(c, sym::TextOptionByte).get(); }
void SetTextOption(GuestContext& c, uint32_t value) {
  Word(c, sym::TextOptionByte) = value & 0xFF;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawTextEntry, DrawTextEntry);
XRT_GUEST_ROUTINE(sym::DrawTextEntryTurned, DrawTextEntryTurned);
XRT_GUEST_ROUTINE(sym::GetTextStyle, GetTextStyle);
XRT_GUEST_ROUTINE(sym::SetTextStyle, SetTextStyle);
XRT_GUEST_ROUTINE(sym::GetTextOption, GetTextOption);
XRT_GUEST_ROUTINE(sym::SetTextOption, SetTextOption);

}  // namespace orvane::module
