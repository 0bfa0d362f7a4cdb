#pragma once
// Host reference of the game's matrix arithmetic: every step is computed in
// double precision and rounded to single precision, as the game rounds after
// each operation; a product added to a value is fused (rounded once), and a
// three-term dot product is one rounded product and two fused ones.

#include <array>
#include <cmath>

#include "xrt/kit/numeric.h"

namespace orvane::main_image::reference {

using M34 = std::array<float, 12>;  // three rows of four
using M44 = std::array<float, 16>;  // row-vector form, (r, c) at 4r + c

inline float R(double value) { return static_cast<float>(value); }
inline float Mul(float a, float b) { return R(double(a) * double(b)); }
inline float Add(float a, float b) { return R(double(a) + double(b)); }
inline float Sub(float a, float b) { return R(double(a) - double(b)); }
// The kit's, which rounds once on every platform (a C library's fmaf may not).
inline float Fma(float a, float b, float c) { return xrt::kit::FusedMulAdd(a, b, c); }
inline float Dot3(float a0, float b0, float a1, float b1, float a2, float b2) {
  return Fma(a2, b2, Fma(a1, b1, Mul(a0, b0)));
}

inline M34 Identity34() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; }

// (A * B) applies B first; the implicit last row is (0, 0, 0, 1).
inline M34 Multiply(const M34& a, const M34& b) {
  M34 out{};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) {
      out[4 * r + k] = Dot3(a[4 * r], b[k], a[4 * r + 1], b[4 + k], a[4 * r + 2], b[8 + k]);
    }
    out[4 * r + 3] = Add(out[4 * r + 3], a[4 * r + 3]);
  }
  return out;
}

inline M34 RotationSinCos(float s, float c) { return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0}; }

inline M34 RotationZ(float angle) { return RotationSinCos(R(std::sin(double(angle))), R(std::cos(double(angle)))); }

inline M34 TranslateXY(M34 m, float dx, float dy) {
  m[3] = Add(m[3], dx);
  m[7] = Add(m[7], dy);
  return m;
}

// diag(sx, sy, 1) * m: the translation column is scaled too.
inline M34 ScaleXY(M34 m, float sx, float sy) {
  for (int k = 0; k < 4; ++k) {
    m[k] = Mul(m[k], sx);
    m[4 + k] = Mul(m[4 + k], sy);
  }
  return m;
}

struct V3 {
  float x, y, z;
};

inline V3 Normalise(V3 v) {
  const float length = R(std::sqrt(double(Dot3(v.x, v.x, v.y, v.y, v.z, v.z))));
  const float inverse = R(1.0 / double(length));
  return {Mul(v.x, inverse), Mul(v.y, inverse), Mul(v.z, inverse)};
}

// Each component: the first product less the rounded second, fused.
inline V3 Cross(V3 a, V3 b) {
  return {Fma(a.y, b.z, -Mul(a.z, b.y)), Fma(a.z, b.x, -Mul(a.x, b.z)), Fma(a.x, b.y, -Mul(a.y, b.x))};
}

inline M34 LookAt(V3 eye, V3 up, V3 target) {
  const V3 z = Normalise({Sub(eye.x, target.x), Sub(eye.y, target.y), Sub(eye.z, target.z)});
  const V3 x = Normalise(Cross(up, z));
  const V3 y = Cross(z, x);
  M34 out{};
  const V3 rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    out[4 * r] = rows[r].x;
    out[4 * r + 1] = rows[r].y;
    out[4 * r + 2] = rows[r].z;
    out[4 * r + 3] = -Dot3(rows[r].x, eye.x, rows[r].y, eye.y, rows[r].z, eye.z);
  }
  return out;
}

inline M44 Multiply44(const M44& a, const M44& b) {
  M44 out{};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      float sum = Mul(a[4 * r], b[k]);
      for (int i = 1; i < 4; ++i) sum = Add(sum, Mul(a[4 * r + i], b[4 * i + k]));
      out[4 * r + k] = sum;
    }
  }
  return out;
}

inline M44 Transpose(const M44& m) {
  M44 out{};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) out[4 * k + r] = m[4 * r + k];
  }
  return out;
}

inline M44 Scaling(float sx, float sy, float sz) { return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}; }

}  // namespace orvane::main_image::reference
