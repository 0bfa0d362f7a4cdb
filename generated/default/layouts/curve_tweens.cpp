// Blends of a part's animated values between two keys: the weight is the
// normalised time eased by the key's curve, and equal ends are returned
// without reading the curve.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

float Blend(GuestContext& c, float a, float b, float s) {
  return FusedMulAdd(ImageFloat(c, sym::OneFloat) - s, a, b * s);
}

}  // namespace

float TweenUnequalFloat(GuestContext& c, uint32_t owner, float a, float b, gp<PackedNode> curve, float t) {
  return Blend(c, a, b, EvaluateCurve(c, owner, curve, t));
}

// The short way round, wrapped once into [ZERO, FULLTURN).
float TweenAngle(GuestContext& c, uint32_t owner, float a, float b, gp<PackedNode> curve, float t) {
  if (a == b) return a;
  const float full = ImageFloat(c, sym::FullTurn);
  const float half = ImageFloat(c, sym::HalfTurn);
  if (a < b) {
    if (b - a > half) b = b - full;
  } else if (a - b > half) {
    b = b + full;
  }

  float r = a;
  if (a != b) {
    const float s = EvaluateCurve(c, owner, curve, t);
    r = FusedMulAdd(ImageFloat(c, sym::OneFloat) - s, a, s * b);
  }
  if (r < ImageFloat(c, sym::ZeroFloat)) {
    r = r + full;
  } else if (!(r < full)) {
    r = r - full;
  }
  return r;
}

// The four 8-bit channels apart, rounded and not clamped: a curve that
// overshoots spills a channel into its neighbours, as in the game.
uint32_t TweenUnequalColor(GuestContext& c, uint32_t a, uint32_t b, gp<PackedNode> curve, float t) {
  const float s = EvaluateCurve(c, a, curve, t);
  const float w = ImageFloat(c, sym::OneFloat) - s;
  uint32_t out = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    const float from = static_cast<float>((a >> (8 * k)) & 0xFF);
    const float to = static_cast<float>((b >> (8 * k)) & 0xFF);
    const float v = RoundToInteger(c, FusedMulAdd(from, w, s * to));
    out |= static_cast<uint32_t>(TruncateSaturate64(v)) << (8 * k);
  }
  return out;
}

// The path point (px, py) is turned and scaled by the vector from a to b:
// (1, 0) lands on b, (0, 1) on its perpendicular towards the plane's second
// axis.
void TweenPosition(GuestContext& c, gp<Position3> out, int32_t mode, gp<Position3> a, gp<Position3> b, uint32_t,
                   ByValue<PackedNode> path, ByValue<PackedNode> curve, float t) {
  if (a->x == b->x && a->y == b->y && a->z == b->z) {
    *out = *a;
    return;
  }

  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode) + sizeof(PathPoint));
  const gp<PackedNode> path_copy = frame.Alloc<PackedNode>();
  const gp<PackedNode> curve_copy = frame.Alloc<PackedNode>();
  const gp<PackedNode> none = frame.Alloc<PackedNode>();
  *path_copy = path.value;
  *curve_copy = curve.value;
  const float s = EvaluateCurve(c, out.address(), curve_copy, t);

  if (NodeKind(c, path_copy) == 0) {
    out->x = a->x == b->x ? a->x.get() : Blend(c, a->x, b->x, s);
    out->y = a->y == b->y ? a->y.get() : Blend(c, a->y, b->y, s);
    out->z = a->z == b->z ? a->z.get() : Blend(c, a->z, b->z, s);
    return;
  }

  const gp<PathPoint> point = frame.Alloc<PathPoint>();
  EvaluatePath(c, point, ByValue<PackedNode>{*path_copy}, s);
  const float px = point->x;
  const float py = point->y;
  if (mode == 0) {
    const float dx = b->x - a->x;
    const float dy = b->y - a->y;
    const float q = FusedMulAdd(px, dx, a->x);
    out->x = FusedMulAdd(-py, dy, q);
    out->y = a->y + FusedMulAdd(px, dy, py * dx);
    out->z = TweenFloat(c, out.address(), a->z, b->z, none, s);
  } else if (mode == 1) {
    const float dx = b->x - a->x;
    const float dz = b->z - a->z;
    const float q = FusedMulAdd(dx, px, a->x);
    out->x = FusedMulAdd(-dz, py, q);
    out->y = TweenFloat(c, out.address(), a->y, b->y, none, s);
    out->z = a->z + FusedMulAdd(dx, py, dz * px);
  }
}

XRT_GUEST_ROUTINE(sym::TweenFloat, TweenFloat);
XRT_GUEST_ROUTINE(sym::TweenAngle, TweenAngle);
XRT_GUEST_ROUTINE(sym::TweenColor, TweenColor);
XRT_GUEST_ROUTINE(sym::TweenPosition, TweenPosition);

}  // namespace orvane::main_image
