// A part's 2x2 matrix from its evaluated flips, angle, scales and shears.
// Each operation premultiplies what was built so far, in the order of the
// part's four operation codes; neutral values skip their operation, so an
// unturned, unscaled part keeps exact values.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_geometry.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {

void BuildPartMatrix(GuestContext& c, gp<LayoutPart> part) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const PartState& e = part->evaluated;
  float m0 = one, m1 = zero, m2 = zero, m3 = one;

  for (uint32_t k = 0; k < 4; ++k) {
    switch (part->operations[k]) {
      case kFlipOperation:
        if (e.flip_x) {
          m0 = -m0;
          m1 = -m1;
        }
        if (e.flip_y) {
          m2 = -m2;
          m3 = -m3;
        }
        break;
      case kRotateOperation: {
        if (e.angle == zero) break;
        const float a = e.angle * ImageFloat(c, sym::AngleScale);
        const float s = Single(c.Call<double>(sym::sin, static_cast<double>(a)));
        const float co = Single(c.Call<double>(sym::cos, static_cast<double>(a)));
        const float n0 = FusedMulAdd(m0, co, -(m2 * s));
        const float n1 = FusedMulAdd(m1, co, -(m3 * s));
        const float n2 = FusedMulAdd(m2, co, m0 * s);
        const float n3 = FusedMulAdd(m3, co, m1 * s);
        m0 = n0, m1 = n1, m2 = n2, m3 = n3;
        break;
      }
      case kScaleOperation:
        if (e.scale_x == one && e.scale_y == one) break;
        m0 = m0 * e.scale_x;
        m1 = m1 * e.scale_x;
        m2 = m2 * e.scale_y;
        m3 = m3 * e.scale_y;
        break;
      case kShearOperation: {
        if (e.shear_x == zero && e.shear_y == zero) break;
        const float n0 = FusedMulAdd(e.shear_x, m2, m0);
        const float n1 = FusedMulAdd(e.shear_x, m3, m1);
        const float n2 = FusedMulAdd(e.shear_y, m0, m2);
        const float n3 = FusedMulAdd(e.shear_y, m1, m3);
        m0 = n0, m1 = n1, m2 = n2, m3 = n3;
        break;
      }
      default:
        break;
    }
  }
  part->matrix[0] = m0;
  part->matrix[1] = m1;
  part->matrix[2] = m2;
  part->matrix[3] = m3;
}

XRT_GUEST_ROUTINE(sym::BuildPartMatrix, BuildPartMatrix);

}  // namespace orvane::main_image
