// A texture font draws a character as one textured quad: the glyph's
// rectangle on its page, scaled by the font's scale from the pen position,
// in the font's colour with alpha moved to the top byte.

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/primitives.h"
#include "generated/default/graphics/texture_resources.h"
#include "generated/default/text/font.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// 0xRRGGBBAA to the vertices' 0xAARRGGBB.
uint32_t VertexColourOf(uint32_t rgba) { return (rgba >> 8) | (rgba << 24); }

void DrawGlyph(GuestContext& c, gp<Font> font, ByValue<Vec2> position, uint32_t code) {
  StackFrame frame(c.ctx, c.base, sizeof(GlyphInfo) + sizeof(TexturedQuad));
  const gp<TexturedQuad> quad = frame.Alloc<TexturedQuad>();
  const gp<GlyphInfo> glyph = frame.Alloc<GlyphInfo>();
  if ((c.Call<uint32_t>(sym::LoadFontDefinition, font, code, glyph) & 0xFF) == 0) return;

  // A glyph whose page lies past the page list has nothing to draw from: the
  // guest library's checked vector reports it and the glyph is skipped.
  const uint32_t entry = CheckedElement(c, font.at<GuestVector>(offsetof(Font, pages)),
                                        static_cast<uint32_t>(glyph->page.get()), sizeof(uint32_t));
  if (!entry) return;
  const gp<TextureResource> page = *gp<be_gp<TextureResource>>(entry);

  const float s = font->scale;
  const float w = glyph->width;
  const float h = glyph->height;
  const float x = position.value.x;
  const float y = position.value.y;
  const float x1 = FusedMulAdd(s, w, x);
  const float y1 = FusedMulAdd(s, h, y);
  const uint32_t colour = VertexColourOf(font->base.colour);

  quad->texture = gp<TextureRecord>(page->surface);
  quad->mode = 0;
  quad->width = w;
  quad->height = h;
  quad->left = glyph->x.get();
  quad->top = glyph->y.get();
  const float xs[4] = {x, x1, x1, x};
  const float ys[4] = {y, y, y1, y1};
  for (uint32_t k = 0; k < 4; ++k) {
    quad->corners[k].x = xs[k];
    quad->corners[k].y = ys[k];
    quad->corners[k].colour = colour;
  }
  c.Call(sym::DrawQuads, TheDrawContext(c)->draw_target.get(), quad);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TextureFont_DrawGlyph, DrawGlyph);

}  // namespace orvane::main_image
