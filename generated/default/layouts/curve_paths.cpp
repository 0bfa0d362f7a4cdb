// Bezier paths of the definition trees: segments of four control points,
// each with its own time range and a spline piece that maps the segment's
// local time to the Bezier parameter.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The cubic Bernstein polynomial of four control points, in Horner form.
float Bezier(GuestContext& c, const float (&p)[4], float v, float w) {
  const float three = ImageFloat(c, sym::BezierThree);
  const float s1 = FusedMulAdd(p[0], w, three * (p[1] * v));
  const float s2 = FusedMulAdd(s1, w, three * ((p[2] * v) * v));
  return FusedMulAdd(s2, w, ((p[3] * v) * v) * v);
}

}  // namespace

void EvaluatePath(GuestContext& c, gp<PathPoint> out, ByValue<PackedNode> path, float t) {
  StackFrame frame(c.ctx, c.base, 6 * sizeof(PackedNode));
  const gp<PackedNode> node = frame.Alloc<PackedNode>();
  *node = path.value;
  const gp<PackedNode> xs = frame.Alloc<PackedNode>();
  const gp<PackedNode> ys = frame.Alloc<PackedNode>();
  const gp<PackedNode> times = frame.Alloc<PackedNode>();
  const gp<PackedNode> reparameterisations = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, xs, node, sym::KnotKey);
  FindKeyOrAbort(c, ys, node, sym::ValueKey);
  FindKeyOrAbort(c, times, node, sym::SegmentTimeKey);
  FindKeyOrAbort(c, reparameterisations, node, sym::ReparameterisationKey);

  // The segment whose end is the first not below t; past the path's end the
  // last segment stands, as the data offers nothing beyond it.
  const uint32_t boundaries = ElementCount(c, times);
  uint32_t j = 0;
  while (j + 2 < boundaries && t > ElementFloat(c, times, j + 1)) ++j;

  const float start = ElementFloat(c, times, j);
  const float a = t - start;
  const float h = ElementFloat(c, times, j + 1) - start;
  const float u = a / h;

  const gp<PackedNode> piece = frame.Alloc<PackedNode>();
  ChildAt(c, piece, reparameterisations, j);
  const float v = EvaluateSplinePiece(c, ByValue<PackedNode>{*piece}, u);

  float px[4], py[4];
  for (uint32_t k = 0; k < 4; ++k) {
    px[k] = ElementFloat(c, xs, 3 * j + k);
    py[k] = ElementFloat(c, ys, 3 * j + k);
  }
  const float w = ImageFloat(c, sym::OneFloat) - v;
  out->x = Bezier(c, px, v, w);
  out->y = Bezier(c, py, v, w);
}

XRT_GUEST_ROUTINE(sym::EvaluatePath, EvaluatePath);

}  // namespace orvane::main_image
