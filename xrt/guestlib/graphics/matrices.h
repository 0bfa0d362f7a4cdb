#pragma once
// The graphics library's 4x4 matrix routines. A matrix is sixteen
// big-endian floats, row by row; points are row vectors, so A * B applies A
// first. Each routine computes in single precision, rounding after every
// operation, and returns its result pointer.

#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/layout.h"
#include "xrt/kit/routine.h"

namespace xrt::graphics {

using kit::be;
using kit::gp;
using kit::GuestContext;

struct GuestMatrix {
  be<float> m[4][4];
};
XRT_CHECK_SIZE(GuestMatrix, 64);

// The scaling matrix: sx, sy, sz and 1 on the diagonal, 0 elsewhere.
gp<GuestMatrix> MatrixScaling(GuestContext& c, gp<GuestMatrix> out, float sx, float sy, float sz);
// out = a * b; out may be a or b.
gp<GuestMatrix> MatrixMultiply(GuestContext& c, gp<GuestMatrix> out, gp<GuestMatrix> a, gp<GuestMatrix> b);
// out = the transpose of in; out may be in.
gp<GuestMatrix> MatrixTranspose(GuestContext& c, gp<GuestMatrix> out, gp<GuestMatrix> in);

}  // namespace xrt::graphics
