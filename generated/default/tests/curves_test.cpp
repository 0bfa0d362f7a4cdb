/*
 * Calls the game's curve, path and tween functions on a small packed tree in guest memory and
 * compares the results, mostly for exact equality, with the same arithmetic done here. The fixture
 * writes the tree for each test and finds its nodes by key; a curve node is null or an index into
 * the "curves" list, where a curve is a list of pieces. Spline and Bernstein compute expected
 * values in a fixed order of operations, since another order may round differently. Results larger
 * than one float go to guest memory that the test allocates before the call and reads afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "generated/default/layouts/curves.h"
#include "generated/default/tests/layout_test.h"
#include "generated/default/tests/matrix_reference.h"

namespace orvane::main_image {
namespace {

using reference::Fma;
using reference::Mul;
using reference::R;
using reference::Sub;
using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::TreeBuilder;

// One cubic piece: y is the value and d the second derivative at the knot with the same index in
// x. The vectors need equal lengths, and neighbouring knots must differ because Spline divides by
// their distance; n knots give n - 1 intervals.
struct Piece {
  std::vector<float> x, y, d;
};

// Two pieces: a bent one over [0, 1] and a straight one over [1, 2].
const Piece kBent = {{0, 0.5f, 1}, {0, 0.8f, 1}, {0, -1.3f, 0.4f}};
// Starts at (1, 1), where kBent ends, so the pieces join without a jump. Zero second derivatives
// make it a line of slope -0.75.
const Piece kStraight = {{1, 2}, {1, 0.25f}, {0, 0}};
// Gives back its input, as 0 * (1 - u) + 1 * u is u. Used as a path segment's timing, it keeps the
// Bezier parameter equal to the share of the segment's time that has passed.
const Piece kIdentity = {{0, 1}, {0, 1}, {0, 0}};

// The cubic of interval j at t with the game's roundings.
float Spline(const Piece& p, size_t j, float t) {
  // The result is w * y[j] + u * y[j + 1] plus a bend of ((w^3 - w) * d[j] + (u^3 - u) * d[j + 1])
  // * h^2 / 6. For kBent with j = 0 and t = 0.25, h and u are 0.5 and u^3 - u is -0.375, so the
  // bend adds 0.0203 to 0.4. u is not limited to 0 to 1, so a t outside the interval extrapolates.
  const float h = Sub(p.x[j + 1], p.x[j]);
  const float u = R(double(Sub(t, p.x[j])) / double(h));
  const float w = Sub(1, u);
  // Zero at u = 0 and at u = 1, as is the matching term in w, so the bend vanishes at both knots
  // and the curve passes through their y values.
  const float cu = Fma(Mul(u, u), u, -u);
  const float cw = Fma(Mul(w, w), w, -w);
  float e = Mul(cu, p.d[j + 1]);
  e = Fma(p.d[j], cw, e);
  e = Mul(Mul(e, h), h);
  e = Mul(1.0f / 6, e);
  // The right knot's share and the bend are combined first, then the left knot's share is added.
  // Regrouping the sum may change the last bit and fail the exact comparisons.
  return Fma(p.y[j], w, Fma(p.y[j + 1], u, e));
}

// Evaluates w^3 * p0 + 3 * w^2 * v * p1 + 3 * w * v^2 * p2 + v^3 * p3 by multiplying the running
// sum by w at each step. For 1, 1.5, 2.5, 3 at v = 0.5 that is (1 + 4.5 + 7.5 + 3) / 8 = 2.
float Bernstein(const float (&p)[4], float v) {
  const float w = Sub(1, v);
  const float s1 = Fma(p[0], w, Mul(3, Mul(p[1], v)));
  const float s2 = Fma(s1, w, Mul(3, Mul(Mul(p[2], v), v)));
  return Fma(s2, w, Mul(Mul(Mul(p[3], v), v), v));
}

// A path of two segments over [0, 1] and [1, 3], each moved at the Bezier
// parameter's own pace.
const float kPathX[7] = {0, 0.2f, 0.6f, 1, 1.5f, 2.5f, 3};
// Neighbouring segments share a control point, so n segments need 3n + 1 points: 0 to 3 form the
// first segment and 3 to 6 the second.
const float kPathY[7] = {0, 0.7f, 0.9f, 0.5f, 0.1f, -0.4f, -1};
// The segments last 1 and 2, so dividing by the segment's own length matters: t = 2 is (2 - 1) / 2
// = 0.5 of the second.
const float kPathTimes[3] = {0, 1, 3};

class CurvesTest : public LayoutTest {
 protected:
  CurvesTest() : b_(KeyForm::kSortedList, {"curves", "x", "y", "d", "t", "r", "ease", "line", "broken", "unknown",
                                           "nil", "path", "number"}) {
    // Curve 0 has two pieces, curve 1 is a line from 2 to 4, and the piece of curve 2 has no "x".
    // The list ends there, so the 7 under "unknown" lies past its end.
    const Bytes root = b_.Keyed({{"curves", b_.Indexed({b_.Indexed({PieceNode(kBent), PieceNode(kStraight)}),
                                                        b_.Indexed({PieceNode({{0, 1}, {2, 4}, {0, 0}})}),
                                                        b_.Indexed({b_.Keyed({{"y", Floats({0, 1})}, {"d", Floats({0, 0})}})})})},
                                 {"ease", Int(0)},
                                 {"line", Int(1)},
                                 {"broken", Int(2)},
                                 {"unknown", Int(7)},
                                 {"nil", testing::Null()},
                                 {"path", PathNode()},
                                 {"number", Int(3)}});
    tree_ = Open(b_.File(root));
    root_ = Root(tree_);
  }

  Bytes Floats(const std::vector<float>& values) {
    std::vector<Bytes> nodes;
    for (float v : values) nodes.push_back(Float(v));
    return b_.Indexed(nodes);
  }
  Bytes PieceNode(const Piece& p) { return b_.Keyed({{"x", Floats(p.x)}, {"y", Floats(p.y)}, {"d", Floats(p.d)}}); }
  Bytes PathNode() {
    return b_.Keyed({{"x", Floats({std::begin(kPathX), std::end(kPathX)})},
                     {"y", Floats({std::begin(kPathY), std::end(kPathY)})},
                     {"t", Floats({std::begin(kPathTimes), std::end(kPathTimes)})},
                     {"r", b_.Indexed({PieceNode(kIdentity), PieceNode(kIdentity)})}});
  }

  uint32_t Key(const std::string& key) { return Find(root_, key); }
  // Copies the node's bytes as they lie in guest memory, for the functions that take a node by
  // value instead of by address.
  PackedNode Node(uint32_t ref) {
    PackedNode n;
    std::memcpy(&n, base() + ref, sizeof(n));
    return n;
  }
  uint32_t Position(float x, float y, float z) {
    const uint32_t at = Alloc(12);
    Poke<float>(at, x);
    Poke<float>(at + 4, y);
    Poke<float>(at + 8, z);
    return at;
  }
  std::array<float, 3> ReadPosition(uint32_t at) { return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8)}; }
  // The first argument is the address where EvaluatePath leaves its result, x at offset 0 and y at
  // offset 4.
  std::pair<float, float> PathAt(float t) {
    const uint32_t out = Alloc(8);
    Call(sym::EvaluatePath, out, ByValue<PackedNode>{Node(Key("path"))}, t);
    return {Peek<float>(out), Peek<float>(out + 4)};
  }
  // A Bezier segment is sure to meet only its end points, here k = 0, 3 and 6, so just these serve
  // as expected values.
  std::pair<float, float> ControlPoint(int k) { return {kPathX[k], kPathY[k]}; }

  TreeBuilder b_;
  uint32_t tree_ = 0;
  uint32_t root_ = 0;
};

TEST_F(CurvesTest, NoCurveLeavesTheParameter) {
  // A null reference and a node holding null both count as no curve, and values outside 0 to 1
  // come back unclamped.
  for (uint32_t curve : {Ref(), Key("nil")}) {
    for (float t : {0.0f, 0.3f, -4.0f, 17.5f}) {
      EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, curve, t), t);
    }
    EXPECT_TRUE(std::isnan(Call<float>(sym::EvaluateCurve, uint32_t{0}, curve, kNaN)));
  }
}

TEST_F(CurvesTest, PicksThePieceByItsLastKnotAndTheIntervalByItsRightKnot) {
  struct Case {
    float t;
    const Piece* piece;
    size_t j;
  };
  // j counts intervals within the piece, not across the whole curve: t = 1.5 lies in interval 0 of
  // kStraight.
  const Case cases[] = {
      {-0.25f, &kBent, 0},   // below the first knot: the first cubic, extrapolated
      {0.25f, &kBent, 0},    {0.5f, &kBent, 0},  // an inner knot ends its interval
      {0.75f, &kBent, 1},    {1.0f, &kBent, 1},  // the last knot stays in its piece
      {1.5f, &kStraight, 0}, {2.0f, &kStraight, 0},
      {3.0f, &kStraight, 0},  // past the last piece: its last cubic carries on
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.t);
    EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("ease"), test.t), Spline(*test.piece, test.j, test.t));
  }
  EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("ease"), 0.5f), 0.8f);
  EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("ease"), 1.0f), 1.0f);
  // Here u = (3 - 1) / 1 = 2 and w = -1, so the value is -1 * 1 + 2 * 0.25 = -0.5 and is not held
  // at the last knot's 0.25.
  EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("ease"), 3.0f), -0.5f);
  EXPECT_TRUE(std::isnan(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("ease"), kNaN)));
  EXPECT_EQ(aborts_, 0);

  // Without second derivatives the curve is the straight line between knots.
  EXPECT_EQ(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("line"), 0.25f), 2.5f);
}

TEST_F(CurvesTest, APieceWithoutKnotsEndsTheProgramNamingTheKey) {
  EXPECT_THROW(Call<float>(sym::EvaluateCurve, uint32_t{0}, Key("broken"), 0.5f), GameAborted);
  // The single printed entry pairs the message with its argument, both as guest addresses, which
  // ties the abort to the absent knot key.
  ASSERT_EQ(printed_.size(), 1u);
  EXPECT_EQ(printed_[0], std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::KnotKey)));
}

TEST_F(CurvesTest, ASplinePieceIsClampedAtBothEnds) {
  const PackedNode bent = Node(Child(Child(Find(root_, "curves"), 0), 0));
  struct Case {
    float u;
    float expected;
  };
  // Unlike EvaluateCurve, which extrapolates and lets NaN through, a piece evaluated directly
  // holds its end values, and NaN takes the lower end.
  for (const Case& test : {Case{-1, 0}, Case{0, 0}, Case{kNaN, 0}, Case{0.25f, Spline(kBent, 0, 0.25f)},
                           Case{0.5f, 0.8f}, Case{0.9f, Spline(kBent, 1, 0.9f)}, Case{1, 1}, Case{2, 1}}) {
    SCOPED_TRACE(test.u);
    EXPECT_EQ(Call<float>(sym::EvaluateSplinePiece, ByValue<PackedNode>{bent}, test.u), test.expected);
  }
}

TEST_F(CurvesTest, RoundsHalvesAwayFromZero) {
  struct Case {
    float x;
    float expected;
  };
  // The values match adding a half with the sign of x and dropping the fraction: -1.2 becomes
  // -1.7, then -1. The float just below 0.5 gives 1 because its sum with 0.5 already rounds up to
  // 1.
  for (const Case& test : {Case{0.5f, 1}, Case{-0.5f, -1}, Case{2.5f, 3}, Case{-2.5f, -3}, Case{-1.2f, -1},
                           Case{3, 3}, Case{0.49999997f, 1}, Case{-7, -7}, Case{127.5f, 128}}) {
    SCOPED_TRACE(test.x);
    EXPECT_EQ(Call<float>(sym::RoundToInteger, test.x), test.expected);
  }
  // The threshold and the offset are the image's.
  Poke<float>(Addr(sym::OneHalf), 0.25f);
  // 2.7 + 0.25 = 2.95 drops to 2, while an offset of 0.5 would make 3.2 and give 3.
  EXPECT_EQ(Call<float>(sym::RoundToInteger, 2.7f), 2);
}

TEST_F(CurvesTest, PathsFollowTheirSegments) {
  struct Case {
    float t;
    std::pair<float, float> expected;
  };
  const float mx[4] = {kPathX[3], kPathX[4], kPathX[5], kPathX[6]};
  const float my[4] = {kPathY[3], kPathY[4], kPathY[5], kPathY[6]};
  // At t = 5 the share of the last segment is (5 - 1) / 2 = 2, which clamping brings to 1, its end
  // point.
  const Case cases[] = {
      {0, ControlPoint(0)},                                   // the start of the first segment
      {1, ControlPoint(3)},                                   // an inner boundary ends its segment
      {2, {Bernstein(mx, 0.5f), Bernstein(my, 0.5f)}},        // halfway through the second
      {3, ControlPoint(6)},                                   // the end
      {-1, ControlPoint(0)},                                  // before the start: clamped to the first value
      {5, ControlPoint(6)},                                   // past the end: the last segment, clamped
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.t);
    EXPECT_EQ(PathAt(test.t), test.expected);
  }
  EXPECT_EQ(aborts_, 0);
}

TEST_F(CurvesTest, FloatAndAngleBlends) {
  EXPECT_EQ(Call<float>(sym::TweenFloat, uint32_t{0}, 4.0f, 8.0f, Ref(), 0.25f), 5.0f);
  // The curve turns 0.5 into a weight of 3, so the blend is (1 - 3) * 4 + 8 * 3 = 16: an eased
  // weight may leave 0 to 1.
  EXPECT_EQ(Call<float>(sym::TweenFloat, uint32_t{0}, 4.0f, 8.0f, Key("line"), 0.5f), Fma(Sub(1, 3), 4, Mul(8, 3)))
      << "the eased weight";

  struct Case {
    float a, b, s, expected;
  };
  // From 350 to 10 is 20 degrees forwards, so halfway is 360, reported as 0. From 100 to 300 the
  // short way is 160 backwards to -60, reported as 300.
  for (const Case& test : {Case{350, 10, 0.5f, 0}, Case{10, 350, 0.5f, 0}, Case{10, 100, 0.5f, 55},
                           Case{400, 400, 0.5f, 400},  // equal ends are not wrapped
                           Case{0, 270, 0.5f, 315},    // the short way, through zero
                           Case{100, 300, 1, 300}}) {
    SCOPED_TRACE(test.a);
    EXPECT_EQ(Call<float>(sym::TweenAngle, uint32_t{0}, test.a, test.b, Ref(), test.s), test.expected);
  }
}

TEST_F(CurvesTest, ColourBlendsRoundEachChannel) {
  // Half of 0xFF is 127.5, which rounds to 0x80 in the falling and in the rising channel.
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0x000000FFu, 0x0000FF00u, 0u, Ref(), 0.5f), 0x00008080u);
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0x10203040u, 0x30405060u, 0u, Ref(), 0.5f), 0x20304050u);
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0xFF000000u, 0u, 0u, Ref(), 0.25f), 0xBF000000u);
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0xFFu, 0u, 0u, Ref(), kNaN), 0u) << "a NaN channel is 0";
  // A weight past one spills a channel into the next: 2 * 0xFF = 0x1FE.
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0u, 0xFFu, 0u, Ref(), 2.0f), 0x1FEu);
}

TEST_F(CurvesTest, EqualEndsReturnTheStartWithoutReadingTheCurve) {
  const uint32_t unreadable = Key("unknown");  // a curve past the list would end the program
  EXPECT_EQ(Call<float>(sym::TweenFloat, uint32_t{0}, 2.5f, 2.5f, unreadable, 0.5f), 2.5f);
  EXPECT_EQ(Call<float>(sym::TweenAngle, uint32_t{0}, 720.0f, 720.0f, unreadable, 0.5f), 720.0f);
  EXPECT_EQ(Call<uint32_t>(sym::TweenColor, 0x12345678u, 0x12345678u, 0u, unreadable, 0.5f), 0x12345678u);
  const uint32_t out = Position(9, 9, 9);
  const uint32_t a = Position(1, 2, 3);
  // The ends lie at different addresses, so they count as equal by value. An integer takes the
  // path's place and the index past the list the curve's, and neither disturbs the result.
  Call(sym::TweenPosition, out, int32_t{0}, a, Position(1, 2, 3), 0u, ByValue<PackedNode>{Node(Key("number"))},
       ByValue<PackedNode>{Node(unreadable)}, 0.5f);
  EXPECT_EQ(ReadPosition(out), (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(aborts_, 0);
  // The same curve does abort once the ends differ, which proves that the calls above skipped it.
  EXPECT_THROW(Call<float>(sym::TweenFloat, uint32_t{0}, 2.5f, 3.5f, unreadable, 0.5f), GameAborted);
}

TEST_F(CurvesTest, PositionsBlendLinearlyOrAlongThePath) {
  const PackedNode none{};
  const PackedNode path = Node(Key("path"));
  struct Case {
    const char* name;
    int32_t mode;
    bool with_path;
    std::array<float, 3> a, b;
    float t;
    std::array<float, 3> expected;
  };
  // With d = b - a in the plane and path point (px, py), the result is a + px * d + py * (d turned
  // by 90 degrees). For d = (2, 4) the turned d is (-4, 2), so x = 1 + 2 - 2 = 1 and y = 1 + 4 + 1
  // = 6.
  const Case cases[] = {
      {"no path", 0, false, {1, 2, 3}, {5, 2, 7}, 0.25f, {2, 2, 4}},
      {"no path, any mode", 7, false, {1, 2, 3}, {5, 2, 7}, 0.25f, {2, 2, 4}},
      // The path point (1, 0.5) at t = 1: b moved half the length of a to b
      // towards the plane's second axis.
      {"x-y plane", 0, true, {1, 1, 0}, {3, 1, 4}, 1, {3, 2, 4}},
      {"x-z plane", 1, true, {1, 5, 0}, {3, 9, 0}, 1, {3, 9, 1}},
      // Both axes of the plane move, so the turned part of the path point
      // shows in both: (-4, 2) / 2 in x-y, (-4, 2) / 2 in x-z.
      {"x-y plane, moving on both axes", 0, true, {1, 1, 0}, {3, 5, 0}, 1, {1, 6, 0}},
      {"x-z plane, moving on both axes", 1, true, {1, 5, 0}, {3, 9, 4}, 1, {1, 9, 5}},
      {"other plane writes nothing", 2, true, {1, 5, 0}, {3, 9, 0}, 1, {-7, -7, -7}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Filled with a value no blend here produces, so an output left unwritten can be recognised.
    const uint32_t out = Position(-7, -7, -7);
    Call(sym::TweenPosition, out, test.mode, Position(test.a[0], test.a[1], test.a[2]),
         Position(test.b[0], test.b[1], test.b[2]), 0u, ByValue<PackedNode>{test.with_path ? path : none},
         ByValue<PackedNode>{none}, test.t);
    EXPECT_EQ(ReadPosition(out), test.expected);
  }
}

}  // namespace
}  // namespace orvane::main_image
