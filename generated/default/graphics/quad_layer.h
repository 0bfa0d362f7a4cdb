#pragma once
// The quad layer: textured quads collected during a frame and drawn in one
// pass, sorted, recoloured by the layer's colour modifiers, with an optional
// second, recoloured copy of each.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/graphics/primitives.h"

namespace orvane::main_image {

// One quad as its builder submits it. Colours are bytes c0 c1 c2 c3; the
// corners' vertices receive them as c3 c0 c1 c2.
struct QuadItem {
  be<float> key1;        // the larger draws first
  be<uint32_t> blend;    // 1 or 2: that blend code; anything else: 0
  be<uint32_t> second;   // second pass: 0 none, 1 flat tint, 2 and 3 tinted
  be<uint32_t> tint;
  be<float> px;
  be<float> py;
  be<float> key2;        // with equal key1, the smaller draws first
  be<uint32_t> texture;  // a TextureResource
  be<float> sx;
  be<float> sy;
  be<float> sw;          // also the quad's own parameter on its right and
  be<float> sh;          // bottom sides
  be<float> ox;
  be<float> oy;
  be<float> ax;
  be<float> bx;
  be<float> ay;
  be<float> by;
  be<uint32_t> colour[4];
};
XRT_CHECK_OFFSET(QuadItem, key2, 24);
XRT_CHECK_OFFSET(QuadItem, texture, 28);
XRT_CHECK_OFFSET(QuadItem, ax, 56);
XRT_CHECK_OFFSET(QuadItem, colour, 72);
XRT_CHECK_SIZE(QuadItem, 88);

// An entry of the colour-modifier list: a word drawing does not read, then
// an object whose second virtual slot recolours one corner.
struct ColourModifierEntry {
  be<uint32_t> word;
  be<uint32_t> modifier;
};
XRT_CHECK_SIZE(ColourModifierEntry, 8);

// The parts of the layer that drawing uses.
struct QuadLayer {
  uint8_t pad0[40];
  GuestVector modifiers;     // ColourModifierEntry
  GuestVector items;         // QuadItem addresses
  GuestVector second_items;  // only emptied here
};
XRT_CHECK_OFFSET(QuadLayer, modifiers, 40);
XRT_CHECK_OFFSET(QuadLayer, items, 64);
XRT_CHECK_OFFSET(QuadLayer, second_items, 88);

uint32_t ApplyColourModifiers(GuestContext& c, gp<QuadLayer> layer, ByValue<Vec2> position, uint32_t colour);
void DrawQuadLayer(GuestContext& c, gp<QuadLayer> layer);

}  // namespace orvane::main_image
