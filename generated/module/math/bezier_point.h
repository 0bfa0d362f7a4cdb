#pragma once
// Points of the cubic curves along which chains and trails are drawn: four
// control points in whole pixels, a parameter t in 128ths (the callers keep it
// below 128) and the point as a 16.16 position.

#include <cstdint>

namespace orvane::module {

inline constexpr uint32_t kBezierSteps = 128;

struct BezierControls {
  int32_t x[4];
  int32_t y[4];
};

struct BezierPoint {
  int32_t x, y;
};

// The curve's weights at t: u³, 3tu², 3ut², t³ with u = 128 - t, summing
// to 2^21.
struct BezierWeights {
  uint32_t w[4];
};
inline BezierWeights BezierWeightsAt(uint32_t t) {
  const uint32_t u = kBezierSteps - t;
  return {{u * u * u, 3 * t * u * u, 3 * u * t * t, t * t * t}};
}

// The point at t as a 16.16 position: the weighted sums shifted right by 5.
// Only the low 32 bits of each sum count and both shifts are unsigned: x is
// biased by 128 pixels for the shift and the bias taken off afterwards, so x
// may reach down to -128 pixels while y must not be negative.
inline BezierPoint BezierCurvePoint(uint32_t t, const BezierControls& p) {
  constexpr uint32_t kBias = 128;
  constexpr uint32_t kBiasFixed = kBias << 16;
  const BezierWeights weights = BezierWeightsAt(t);
  uint32_t sx = 0, sy = 0;
  for (int i = 0; i < 4; ++i) {
    sx += (static_cast<uint32_t>(p.x[i]) + kBias) * weights.w[i];
    sy += static_cast<uint32_t>(p.y[i]) * weights.w[i];
  }
  return {static_cast<int32_t>((sx >> 5) - kBiasFixed), static_cast<int32_t>(sy >> 5)};
}

}  // namespace orvane::module
