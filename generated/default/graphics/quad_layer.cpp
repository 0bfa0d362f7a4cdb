/*
 * Sorts a layer's queued quads, draws them in that order and then empties the queue. Each item
 * becomes one textured quad whose corner colours first pass through the layer's chain of
 * modifiers, and it may be drawn a second time with a tint. Items have to be queued again before
 * the next draw, because nothing stays in the list afterwards.
 */
#include "generated/default/graphics/quad_layer.h"

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/texture_resources.h"
#include "xrt/guestlib/containers/merge_sort.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The second pass's blend codes, by mode.
constexpr uint32_t kFlatTintBlend = 8;
constexpr uint32_t kTintedBlend[] = {9, 10};  // modes 2 and 3

// Byte by byte, colour × tint ÷ 255, rounded toward zero.
uint32_t Tinted(uint32_t colour, uint32_t tint) {
  uint32_t result = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    // For example, 0x80 with a tint byte of 0x40 gives 8192 / 255 = 32, or 0x20. A tint byte of
    // 0xFF leaves the colour byte unchanged, and alpha is treated like the other three.
    const uint32_t byte = ((colour >> shift & 0xFF) * (tint >> shift & 0xFF)) / 255;
    result |= byte << shift;
  }
  return result;
}

// The corner at quad parameters (s, t): the position plus the two axes
// times the parameters less the origin.
Vec2 Corner(const QuadItem& item, float s, float t) {
  // With p (100, 50), a (1, 0), b (0, 1) and o (8, 8), the parameters (0, 0) give (92, 42) and
  // (16, 16) give (108, 58).
  const float u = s - item.ox.get();
  const float v = t - item.oy.get();
  Vec2 corner;
  corner.x = FusedMulAdd(item.bx.get(), v, FusedMulAdd(item.ax.get(), u, item.px.get()));
  corner.y = FusedMulAdd(item.by.get(), v, FusedMulAdd(item.ay.get(), u, item.py.get()));
  return corner;
}

void DrawItem(GuestContext& c, gp<QuadLayer> layer, gp<QuadItem> item, gp<DrawTarget> drawer,
              gp<TexturedQuad> quad, float k) {
  const float parameters[4][2] = {{k, k}, {item->sw, k}, {item->sw, item->sh}, {k, item->sh}};
  const uint32_t blend = item->blend;
  quad->texture = gp<TextureRecord>(gp<TextureResource>(item->texture)->surface);
  // Blend values other than 1 and 2 are drawn with mode 0.
  quad->mode = blend == 1 || blend == 2 ? blend : 0;
  quad->width = item->sw.get();
  quad->height = item->sh.get();
  quad->left = item->sx.get();
  quad->top = item->sy.get();
  for (uint32_t i = 0; i < 4; ++i) {
    const Vec2 corner = Corner(*item, parameters[i][0], parameters[i][1]);
    quad->corners[i].x = corner.x.get();
    quad->corners[i].y = corner.y.get();
  }

  // The modified colours are kept in the engine's byte order, so that the second pass can multiply
  // them by the tint, which is in the same order, before converting.
  uint32_t colours[4];
  for (uint32_t i = 0; i < 4; ++i) {
    const ByValue<Vec2> position{Vec2{quad->corners[i].x, quad->corners[i].y}};
    colours[i] = ApplyColourModifiers(c, layer, position, item->colour[i]);
    quad->corners[i].colour = VertexColour(colours[i]);
  }
  c.Call(sym::DrawQuads, drawer, quad);

  const uint32_t second = item->second;
  const uint32_t tint = item->tint;
  if (second == 1) {
    quad->mode = kFlatTintBlend;
    for (Corner2D& corner : quad->corners) corner.colour = VertexColour(tint);
  } else if (second == 2 || second == 3) {
    quad->mode = kTintedBlend[second - 2];
    for (uint32_t i = 0; i < 4; ++i) quad->corners[i].colour = VertexColour(Tinted(colours[i], tint));
  } else {
    // Any other value of second means the item is finished after one pass.
    return;
  }
  c.Call(sym::DrawQuads, drawer, quad);
}

}  // namespace

// Each modifier receives the colour returned by the one before it, so their order in the list
// matters. An empty list returns the colour as it came.
uint32_t ApplyColourModifiers(GuestContext& c, gp<QuadLayer> layer, ByValue<Vec2> position, uint32_t colour) {
  const GuestVector& modifiers = layer->modifiers;
  for (uint32_t at = modifiers.first; at != modifiers.last.get(); at += sizeof(ColourModifierEntry)) {
    const gp<void> modifier(gp<ColourModifierEntry>(at)->modifier);
    colour = c.CallVirtual<uint32_t>(modifier, 1, position, colour);
  }
  return colour;
}

void DrawQuadLayer(GuestContext& c, gp<QuadLayer> layer) {
  const gp<GuestVector> items = layer.at<GuestVector>(offsetof(QuadLayer, items));
  // The sort takes the game's predicate, which tells nothing apart from a key
  // that is not a number: the library's merge sort still gives each item
  // its one place.
  if (items->first.get() != items->last.get()) {
    xrt::containers::StableSortVector(c, items, [&c](uint32_t later, uint32_t earlier) {
      return c.Call<uint32_t>(sym::QuadItemDrawsBefore, later, earlier) != 0;
    });
  }

  const gp<DrawTarget> drawer = TheDrawContext(c)->draw_target;
  const float k = ImageFloat(c, sym::ZeroFloat);
  StackFrame frame(c.ctx, c.base, sizeof(TexturedQuad));
  // One quad serves all items, which works because DrawItem rewrites each of its fields every
  // time.
  const gp<TexturedQuad> quad = frame.Alloc<TexturedQuad>();
  for (uint32_t at = items->first; at != items->last.get(); at += sizeof(uint32_t)) {
    DrawItem(c, layer, gp<QuadItem>(*gp<be<uint32_t>>(at)), drawer, quad, k);
  }

  c.Call(sym::D3DDevice_SetRenderState_StencilEnable, drawer->device.get(), uint32_t{0});
  // Moving last back to first empties the list but keeps its storage for reuse. The second list is
  // emptied too, although it is not drawn here.
  items->last = items->first.get();
  layer->second_items.last = layer->second_items.first.get();
}

XRT_GUEST_ROUTINE(sym::QuadLayer_Draw, DrawQuadLayer);
XRT_GUEST_ROUTINE(sym::QuadLayer_ApplyColourModifiers, ApplyColourModifiers);

}  // namespace orvane::main_image
