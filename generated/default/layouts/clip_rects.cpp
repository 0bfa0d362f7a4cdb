// Clip rectangles: each enabled, visible clip part spans a box in world x
// and y, cut down to the box in force at its parent; every part points at
// the box that applies to it.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_geometry.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {

// Empty intersections come out with left > right or top > bottom and are
// left so. The left edge is given two ways: b's edge unless a.left <= b.left
// fails (then a's), or a's edge when a.left > b.left (else b's). They part
// only for an unordered (NaN) edge, which takes a's edge in the first and
// b's in the second. The first is the intersection's own description, with
// all four edges tested the same way, so it holds: an unordered left edge
// keeps a's.
void IntersectRects(GuestContext&, gp<ClipRect> out, gp<ClipRect> a, ByValue<ClipRect> b) {
  const ClipRect& r = b.value;
  const float left = a->left <= r.left ? r.left : a->left;
  const float top = a->top <= r.top ? r.top : a->top;
  const float right = r.right <= a->right ? r.right : a->right;
  const float bottom = r.bottom <= a->bottom ? r.bottom : a->bottom;
  out->left = left;
  out->top = top;
  out->right = right;
  out->bottom = bottom;
}

void UpdateClipRects(GuestContext& c, gp<AnimatedLayout> layout) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float edge = ImageFloat(c, sym::ClipEdge);
  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    const gp<LayoutPart> parent = CheckedPart(c, layout, uint32_t(part->parent.get()));
    if (!parent) continue;

    if (part->kind != kClipPart || !part->evaluated.enabled || !part->evaluated.visible) {
      part->clip = parent->clip.get();
      continue;
    }

    // Two opposite corners of the unit square, the pivot moved to the
    // part's position; the other two corners play no part.
    const gp<PartKey> key = CurrentKey(part);
    const float px = key->pivot_x, py = key->pivot_y;
    const float m0 = part->matrix[0], m1 = part->matrix[1], m2 = part->matrix[2], m3 = part->matrix[3];
    const float x = part->evaluated.x, y = part->evaluated.y;
    const float xc = FusedMulAdd(m1, py, m0 * px);
    const float yc = FusedMulAdd(m3, py, m2 * px);
    const float sx = m0 + m1;
    const float sy = m2 + m3;
    const float ax = x + (edge * sx - xc);
    const float ay = y + (edge * sy - yc);
    const float bx = x + (zero * sx - xc);
    const float by = y + (zero * sy - yc);

    const gp<ClipRect> rect(part->payload);
    rect->left = ax < bx ? ax : bx;
    rect->top = ay < by ? ay : by;
    rect->right = ax < bx ? bx : ax;
    rect->bottom = ay < by ? by : ay;
    if (parent->clip) IntersectRects(c, rect, rect, ByValue<ClipRect>{*gp<ClipRect>(parent->clip)});
    part->clip = part->payload.get();
  }
}

XRT_GUEST_ROUTINE(sym::IntersectRects, IntersectRects);
XRT_GUEST_ROUTINE(sym::UpdateClipRects, UpdateClipRects);

}  // namespace orvane::main_image
