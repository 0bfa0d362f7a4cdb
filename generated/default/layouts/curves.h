#pragma once
// The layouts' curves, paths and tweens: spline curves of the definition
// trees that ease a blend, Bezier paths that carry a position, and the blends
// of floats, angles, colours and positions between two keys.

#include "generated/default/data/packed_tree.h"
#include "xrt/kit/args.h"

namespace orvane::main_image {

struct Position3 {
  be<float> x;
  be<float> y;
  be<float> z;
};
XRT_CHECK_SIZE(Position3, 12);

struct PathPoint {
  be<float> x;
  be<float> y;
};
XRT_CHECK_SIZE(PathPoint, 8);

// curve_values.cpp
float EvaluateCurve(GuestContext& c, uint32_t owner, gp<PackedNode> curve, float t);
float EvaluateSplinePiece(GuestContext& c, ByValue<PackedNode> piece, float u);
float RoundToInteger(GuestContext& c, float x);

// curve_paths.cpp
void EvaluatePath(GuestContext& c, gp<PathPoint> out, ByValue<PackedNode> path, float t);

// curve_tweens.cpp
float TweenUnequalFloat(GuestContext& c, uint32_t owner, float a, float b, gp<PackedNode> curve, float t);
uint32_t TweenUnequalColor(GuestContext& c, uint32_t a, uint32_t b, gp<PackedNode> curve, float t);
// Equal ends are returned without reading the curve. The test stands in
// line: most of a part's values stay put between its keys, and the key
// blend tweens every one of them each frame.
inline float TweenFloat(GuestContext& c, uint32_t owner, float a, float b, gp<PackedNode> curve, float t) {
  return a == b ? a : TweenUnequalFloat(c, owner, a, b, curve, t);
}
inline uint32_t TweenColor(GuestContext& c, uint32_t a, uint32_t b, uint32_t, gp<PackedNode> curve, float t) {
  return a == b ? a : TweenUnequalColor(c, a, b, curve, t);
}
float TweenAngle(GuestContext& c, uint32_t owner, float a, float b, gp<PackedNode> curve, float t);
void TweenPosition(GuestContext& c, gp<Position3> out, int32_t mode, gp<Position3> a, gp<Position3> b,
                   uint32_t ignored, ByValue<PackedNode> path, ByValue<PackedNode> curve, float t);

}  // namespace orvane::main_image
