// Spline curves of the definition trees. A curve is a list of pieces, each
// a natural cubic spline stored as knots, values and second derivatives; a
// piece is chosen by its last knot and an interval by its right knot.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The arrays of one spline piece, and the node their elements are read
// through.
struct SplineArrays {
  gp<PackedNode> knots;
  gp<PackedNode> values;
  gp<PackedNode> derivatives;
  gp<PackedNode> element;
};

// The interval whose right knot is the first not below t, from interval 0
// on, among the n knots. The data offers nothing past the last interval, so
// the search stops there and the last cubic carries on.
uint32_t FindInterval(GuestContext& c, const SplineArrays& piece, uint32_t n, float t) {
  uint32_t j = 0;
  while (j + 2 < n && t > ElementFloat(c, piece.element, piece.knots, j + 1)) ++j;
  return j;
}

// The cubic of interval j at t, each step rounded as the game rounds it.
float SplineAt(GuestContext& c, const SplineArrays& piece, uint32_t j, float t) {
  const float one = ImageFloat(c, sym::OneFloat);
  const float x0 = ElementFloat(c, piece.element, piece.knots, j);
  const float x1 = ElementFloat(c, piece.element, piece.knots, j + 1);
  const float h = x1 - x0;
  const float a = t - x0;
  const float u = a / h;
  const float w = one - u;

  const float cu = FusedMulAdd(u * u, u, -u);
  const float cw = FusedMulAdd(w * w, w, -w);
  float e = cu * ElementFloat(c, piece.element, piece.derivatives, j + 1);
  e = FusedMulAdd(ElementFloat(c, piece.element, piece.derivatives, j), cw, e);
  e = e * h;
  e = h * e;
  e = ImageFloat(c, sym::SplineSixth) * e;

  const float r = FusedMulAdd(ElementFloat(c, piece.element, piece.values, j + 1), u, e);
  return FusedMulAdd(ElementFloat(c, piece.element, piece.values, j), w, r);
}

}  // namespace

float EvaluateCurve(GuestContext& c, uint32_t, gp<PackedNode> curve, float t) {
  if (NodeKind(c, curve) == 0) return t;

  StackFrame frame(c.ctx, c.base, 8 * sizeof(PackedNode));
  const gp<PackedNode> root = frame.Alloc<PackedNode>();
  root->tree = curve->tree;
  root->node = gp<PackedTree>(curve->tree)->root;
  const uint32_t k = c.Call<uint32_t>(sym::PackedTree_GetInt, curve);

  const gp<PackedNode> curves = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, curves, root, sym::CurveListKey);
  const gp<PackedNode> pieces = frame.Alloc<PackedNode>();
  ChildAt(c, pieces, curves, k);

  // The first piece whose last knot is not below t (piece 0 for a NaN);
  // past the last piece's end the last piece stands. The pieces are counted
  // once t lies past the end of piece 0, and only then.
  uint32_t piece_count = 0;
  const gp<PackedNode> piece = frame.Alloc<PackedNode>();
  const gp<PackedNode> knots = frame.Alloc<PackedNode>();
  const gp<PackedNode> element = frame.Alloc<PackedNode>();
  uint32_t knot_count = 0;
  for (uint32_t p = 0;; ++p) {
    ChildAt(c, piece, pieces, p);
    knots->tree = 0;
    knots->node = 0;
    if (!c.Call<uint8_t>(sym::PackedTree_Find, piece, c.Address(sym::KnotKey), knots)) {
      DataFault(c, sym::PackedTree_MissingKeyMessage, c.Address(sym::KnotKey));
      return t;
    }
    knot_count = ElementCount(c, knots);
    const float last = ElementFloat(c, element, knots, knot_count - 1);
    if (!(t > last)) break;
    if (p == 0) piece_count = ElementCount(c, pieces);
    if (p + 1 >= piece_count) break;
  }

  const SplineArrays arrays{knots, frame.Alloc<PackedNode>(), frame.Alloc<PackedNode>(), element};
  FindKeyOrAbort(c, arrays.values, piece, sym::ValueKey);
  FindKeyOrAbort(c, arrays.derivatives, piece, sym::SecondDerivativeKey);
  return SplineAt(c, arrays, FindInterval(c, arrays, knot_count, t), t);
}

// Clamped at both ends: the first value up to the first knot, the last from
// the last knot on.
float EvaluateSplinePiece(GuestContext& c, ByValue<PackedNode> piece, float u) {
  StackFrame frame(c.ctx, c.base, 5 * sizeof(PackedNode));
  const gp<PackedNode> copy = frame.Alloc<PackedNode>();
  *copy = piece.value;
  const SplineArrays arrays{frame.Alloc<PackedNode>(), frame.Alloc<PackedNode>(), frame.Alloc<PackedNode>(),
                            frame.Alloc<PackedNode>()};
  FindKeyOrAbort(c, arrays.knots, copy, sym::KnotKey);
  FindKeyOrAbort(c, arrays.values, copy, sym::ValueKey);
  FindKeyOrAbort(c, arrays.derivatives, copy, sym::SecondDerivativeKey);

  const gp<PackedNode> element = arrays.element;
  if (!(u > ElementFloat(c, element, arrays.knots, 0))) return ElementFloat(c, element, arrays.values, 0);
  const uint32_t n = ElementCount(c, arrays.knots);
  if (!(ElementFloat(c, element, arrays.knots, n - 1) > u)) return ElementFloat(c, element, arrays.values, n - 1);
  return SplineAt(c, arrays, FindInterval(c, arrays, n, u), u);
}

// To the nearest integer, halves away from zero.
float RoundToInteger(GuestContext& c, float x) {
  const float half = ImageFloat(c, sym::OneHalf);
  if (x < ImageFloat(c, sym::ZeroFloat)) {
    return Single(c.Call<double>(sym::ceil, static_cast<double>(x - half)));
  }
  return Single(c.Call<double>(sym::floor, static_cast<double>(x + half)));
}

XRT_GUEST_ROUTINE(sym::EvaluateCurve, EvaluateCurve);
XRT_GUEST_ROUTINE(sym::EvaluateSplinePiece, EvaluateSplinePiece);
XRT_GUEST_ROUTINE(sym::RoundToInteger, RoundToInteger);

}  // namespace orvane::main_image
