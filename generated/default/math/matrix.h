#pragma once
// Affine matrices and 3-component vectors of the engine, in single precision.

#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// Three rows of four, row-major: columns 0 to 2 the linear part, column 3
// the translation, and an implicit fourth row (0, 0, 0, 1). A point maps to
// m[i][0] x + m[i][1] y + m[i][2] z + m[i][3]; (A * B) applies B first.
struct Matrix3x4 {
  be<float> m[3][4];
};
XRT_CHECK_SIZE(Matrix3x4, 48);

struct Vec3 {
  be<float> x;
  be<float> y;
  be<float> z;
};
XRT_CHECK_OFFSET(Vec3, y, 4);
XRT_CHECK_OFFSET(Vec3, z, 8);
XRT_CHECK_SIZE(Vec3, 12);

// The identity from the image's zero and one constants.
inline void WriteIdentity(GuestContext& c, Matrix3x4& out) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t k = 0; k < 4; ++k) out.m[i][k] = i == k ? one : zero;
  }
}

}  // namespace orvane::main_image
