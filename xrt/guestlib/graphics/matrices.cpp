#include "xrt/guestlib/graphics/matrices.h"

namespace xrt::graphics {
namespace {

using Values = float[4][4];

void Read(gp<GuestMatrix> matrix, Values& values) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) values[i][j] = matrix->m[i][j];
}

void Write(gp<GuestMatrix> matrix, const Values& values) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) matrix->m[i][j] = values[i][j];
}

}  // namespace

gp<GuestMatrix> MatrixScaling(GuestContext&, gp<GuestMatrix> out, float sx, float sy, float sz) {
  const Values values = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {0, 0, 0, 1}};
  Write(out, values);
  return out;
}

gp<GuestMatrix> MatrixMultiply(GuestContext&, gp<GuestMatrix> out, gp<GuestMatrix> a, gp<GuestMatrix> b) {
  // Both operands are read whole before the result is stored, since out
  // may be either of them.
  Values x, y, product;
  Read(a, x);
  Read(b, y);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Single-precision products summed left to right, each step rounded.
      float sum = x[i][0] * y[0][j];
      for (int k = 1; k < 4; ++k) sum = sum + x[i][k] * y[k][j];
      product[i][j] = sum;
    }
  }
  Write(out, product);
  return out;
}

gp<GuestMatrix> MatrixTranspose(GuestContext&, gp<GuestMatrix> out, gp<GuestMatrix> in) {
  Values values, transposed;
  Read(in, values);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) transposed[i][j] = values[j][i];
  Write(out, transposed);
  return out;
}

}  // namespace xrt::graphics
