#pragma once
// Fonts: character codes to glyph rectangles on the font's page textures,
// read from a font definition on first use and kept in an ordered cache.

#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/glyph_cache.h"

namespace orvane::main_image {

// Virtual slots of every font class.
inline constexpr uint32_t kFontSlotScaledMetrics = 1;
inline constexpr uint32_t kFontSlotGlyphSize = 2;
inline constexpr uint32_t kFontSlotDrawGlyph = 5;
inline constexpr uint32_t kFontSlotBeginRun = 6;
inline constexpr uint32_t kFontSlotEndRun = 7;

// The part both font classes share.
struct FontBase {
  be<uint32_t> vtable;
  be<float> value;
  be<uint32_t> colour;  // 0xRRGGBBAA
};
XRT_CHECK_SIZE(FontBase, 12);

struct Font {
  FontBase base;
  be_gp<PackedTree> definition;  // not owned
  be<float> scale;
  be<float> metric_x;  // scaled
  be<float> metric_y;  // scaled
  PackedNode glyphs;
  GuestVector pages;   // ResourceSet pointers
  GlyphCache cache;
};
XRT_CHECK_OFFSET(Font, definition, 12);
XRT_CHECK_OFFSET(Font, scale, 16);
XRT_CHECK_OFFSET(Font, metric_x, 20);
XRT_CHECK_OFFSET(Font, metric_y, 24);
XRT_CHECK_OFFSET(Font, glyphs, 28);
XRT_CHECK_OFFSET(Font, pages, 36);
XRT_CHECK_OFFSET(Font, cache, 60);
XRT_CHECK_SIZE(Font, 92);

// A page of a font: the resource set of one page texture.
inline constexpr uint32_t kResourceSetSize = 20;

uint32_t GetGlyph(GuestContext& c, gp<Font> font, uint32_t code, gp<GlyphInfo> out);

}  // namespace orvane::main_image
