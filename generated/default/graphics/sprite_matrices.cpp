// The sprite drawing's matrix helpers and its inline vertex draw: a rotation
// of a matrix's first two rows about z, the product with an affine second
// factor, the orthographic projection of the drawing area, and the copy of a
// block of vertices into the device's inline draw space.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/graphics_device.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/transform_stack.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The drawing kind whose primitive takes one vertex fewer than it is given.
constexpr uint32_t kKindOneVertexShort = 6;
// The image's table of primitive types, one word per drawing kind.
constexpr uint32_t kPrimitiveKindCount = 8;
// The device's inline draw space holds at most this many bytes.
constexpr uint32_t kMaxInlineVertexBytes = 4u << 20;

struct VertexLayout {
  be<uint32_t> pad0;
  be<uint32_t> stride;
};
XRT_CHECK_OFFSET(VertexLayout, stride, 4);

float& At(float (&m)[16], uint32_t row, uint32_t column) { return m[4 * row + column]; }

void RotateMatrixZ(GuestContext& c, gp<Matrix44> m, float angle) {
  const float co = Single(c.Call<double>(sym::cos, static_cast<double>(angle)));
  const float s = Single(c.Call<double>(sym::sin, static_cast<double>(angle)));
  float row0[4], row1[4];
  for (uint32_t j = 0; j < 4; ++j) {
    row0[j] = m->m[j];
    row1[j] = m->m[4 + j];
  }
  for (uint32_t j = 0; j < 4; ++j) m->m[4 + j] = FusedMulAdd(row0[j], s, row1[j] * co);
  for (uint32_t j = 0; j < 4; ++j) m->m[j] = FusedMulAdd(row1[j], -s, row0[j] * co);
}

// Both factors are read whole first, so out may be a or b; b's last row is
// taken as (0, 0, 0, 1) and never read.
void MatrixProduct(GuestContext&, gp<Matrix44> out, gp<Matrix44> a, gp<Matrix44> b) {
  float am[16], bm[16];
  for (uint32_t k = 0; k < 16; ++k) am[k] = a->m[k];
  for (uint32_t k = 0; k < 12; ++k) bm[k] = b->m[k];

  float product[16];
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 4; ++j) {
      float t = At(am, i, 1) * At(bm, 1, j);
      t = FusedMulAdd(At(bm, 2, j), At(am, i, 2), t);
      t = FusedMulAdd(At(bm, 0, j), At(am, i, 0), t);
      if (j == 3) t = t + At(am, i, 3);
      At(product, i, j) = t;
    }
  }
  for (uint32_t k = 0; k < 16; ++k) out->m[k] = product[k];
}

// The transposed off-centre projection of a w x h area whose left and top
// edges sit at HALF.
void OrthoProjectionMatrix(GuestContext& c, gp<Matrix44> out, float w, float h) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float half = ImageFloat(c, sym::OneHalf);
  const float scale = ImageFloat(c, sym::OrthoScale);
  const float left = half;
  const float top = half;
  const float right = half + w;
  const float bottom = h + half;

  for (uint32_t k = 0; k < 16; ++k) out->m[k] = zero;
  out->m[4 * 2 + 2] = ImageFloat(c, sym::DepthScale);
  std::memcpy(out->m[4 * 3 + 3].bytes, c.Data<be<float>>(sym::OneFloat)->bytes, sizeof(float));  // bit for bit
  out->m[0] = scale / (right - left);
  out->m[4 + 1] = scale / (top - bottom);
  out->m[3] = (right + left) / (left - right);
  out->m[4 + 3] = (bottom + top) / (bottom - top);
}

uint32_t InlineDevice(GuestContext& c) { return TheDrawContext(c)->graphics_device.get()->device; }

void DrawVertexArray(GuestContext& c, uint32_t kind, gp<VertexLayout> layout, uint32_t count, uint32_t vertices) {
  uint32_t n = count;
  if (kind == kKindOneVertexShort) n = count - 1;
  const uint32_t stride = layout->stride;

  // The callers keep the kind inside the table and the block inside the
  // device's inline space; anything else draws nothing, rather than reading
  // past the table or asking the device for no or too much room.
  if (kind >= kPrimitiveKindCount || n == 0 || uint64_t{n} * stride > kMaxInlineVertexBytes) return;

  const uint32_t type = c.Data<be<uint32_t>>(sym::PrimitiveKindTable)[kind];
  const uint32_t space = c.Call<uint32_t>(sym::D3DDevice_BeginVertices, InlineDevice(c), type, n, stride);
  c.Call(sym::memcpy, space, vertices, stride * n);
  c.Call(sym::D3DDevice_EndVertices, InlineDevice(c));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::RotateMatrixZ, RotateMatrixZ);
XRT_GUEST_ROUTINE(sym::MatrixProduct, MatrixProduct);
XRT_GUEST_ROUTINE(sym::OrthoProjectionMatrix, OrthoProjectionMatrix);
XRT_GUEST_ROUTINE(sym::DrawVertexArray, DrawVertexArray);

}  // namespace orvane::main_image
