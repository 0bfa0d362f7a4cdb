// The shapes of shape parts, from their world position, scale, matrix and
// pivot. Hidden shape parts are updated too; nothing here reads them back.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_geometry.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Maps the four corners of a square through the part's matrix and shifts them so that the pivot
// lands on the part's position. Were the edge 32, an identity matrix with pivot (16, 16) at (100,
// 50) would give (84, 34), (116, 34), (116, 66) and (84, 66).
void PlaceQuad(GuestContext& c, gp<LayoutPart> part, gp<PartShape> shape) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float edge = ImageFloat(c, sym::ShapeEdge);
  const gp<PartKey> key = CurrentKey(part);
  const float px = key->pivot_x, py = key->pivot_y;
  const float m0 = part->matrix[0], m1 = part->matrix[1], m2 = part->matrix[2], m3 = part->matrix[3];
  const float x = part->evaluated.x, y = part->evaluated.y;
  // The pivot goes through the same matrix as the corners, so it stays the fixed point when the
  // part is turned or scaled.
  const float xc = FusedMulAdd(m0, px, m1 * py);
  const float yc = FusedMulAdd(m2, px, m3 * py);
  const float corners[4][2] = {{zero, zero}, {edge, zero}, {edge, edge}, {zero, edge}};
  for (uint32_t k = 0; k < 4; ++k) {
    const float u = corners[k][0], v = corners[k][1];
    shape->values[2 * k] = x + ((m0 * u + m1 * v) - xc);
    shape->values[2 * k + 1] = y + ((m2 * u + m3 * v) - yc);
  }
}

}  // namespace

void UpdatePartShapes(GuestContext& c, gp<AnimatedLayout> layout) {
  const GuestVector& list = layout->shape_parts;
  // The list holds four-byte part indices, hence the division by 4.
  for (uint32_t i = 0; i < (list.last - list.first) / 4; ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, gp<be<uint32_t>>(list.first)[i]);
    if (!part) continue;
    const gp<PartShape> shape(part->payload);
    const float x = part->evaluated.x, y = part->evaluated.y;
    // The mode also sets how many values are written: two for a point, three for a circle, four
    // for a box, eight for a quad.
    switch (shape->mode) {
      case kPointShape:
        shape->values[0] = x;
        shape->values[1] = y;
        break;
      case kCircleShape:
        shape->values[0] = x;
        shape->values[1] = y;
        // Only the x scale counts; a different y scale does not make an ellipse.
        shape->values[2] = part->evaluated.scale_x * ImageFloat(c, sym::RadiusScale);
        break;
      case kBoxShape: {
        const float edge = ImageFloat(c, sym::ShapeEdge);
        const float half = ImageFloat(c, sym::OneHalf);
        // The box is centred on the position and ignores matrix and pivot, so it does not turn
        // with the part. With an edge of 32 and an x scale of 2, hw is 32, and a part at x 100
        // spans 68 to 132.
        const float hw = (part->evaluated.scale_x * edge) * half;
        const float hh = half * (part->evaluated.scale_y * edge);
        shape->values[0] = x - hw;
        shape->values[1] = y - hh;
        shape->values[2] = x + hw;
        shape->values[3] = y + hh;
        break;
      }
      case kQuadShape:
        PlaceQuad(c, part, shape);
        break;
      default:
        break;
    }
  }
}

XRT_GUEST_ROUTINE(sym::UpdatePartShapes, UpdatePartShapes);

}  // namespace orvane::main_image
