/*
 * Checks the geometry a layout derives from its evaluated parts: the 2x2 matrix, the clip
 * rectangles and the collision shapes. The fixture writes part state, pivots and matrices straight
 * into guest memory, so each stage is tested without running the ones before it. A corner of the
 * unit square is moved by minus the pivot, multiplied by the matrix and shifted by the world
 * position. Clip rectangles also depend on the parent's result, so those tests build a small tree
 * of parts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"
#include "generated/default/tests/matrix_reference.h"

namespace orvane::main_image {
namespace {

using reference::R;
using Matrix2 = std::array<float, 4>;
using Box = std::array<float, 4>;


class LayoutGeometryTest : public LayoutTest {
 protected:
  // Row by row: elements 0 and 1 give x, elements 2 and 3 give y.
  void SetMatrix(uint32_t part, const Matrix2& m) {
    for (uint32_t k = 0; k < 4; ++k) Poke<float>(part + offsetof(LayoutPart, matrix) + 4 * k, m[k]);
  }
  Matrix2 ReadMatrix(uint32_t part) {
    Matrix2 m{};
    for (uint32_t k = 0; k < 4; ++k) m[k] = Peek<float>(part + offsetof(LayoutPart, matrix) + 4 * k);
    return m;
  }
  // The cases below show the codes: 0 flips, 1 rotates, 2 scales, 3 shears, and others such as 4,
  // 7 or 0xFFFFFFFF do nothing.
  void SetOperations(uint32_t part, const std::array<uint32_t, 4>& codes) {
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(part + offsetof(LayoutPart, operations) + 4 * k, codes[k]);
  }
  // The evaluated state of a part with neutral values.
  void SetNeutral(uint32_t part) {
    // Only the scales are neutral at 1. Flips, angle and shears are neutral at 0 and are not reset
    // here, so a reused part needs them written by the test.
    Poke<float>(part + kEvaluated + offsetof(PartState, scale_x), 1);
    Poke<float>(part + kEvaluated + offsetof(PartState, scale_y), 1);
  }
  void SetWorld(uint32_t part, float x, float y) {
    Poke<float>(part + kEvaluated + offsetof(PartState, x), x);
    Poke<float>(part + kEvaluated + offsetof(PartState, y), y);
  }
  // The pivot comes from the part's key record, not from its evaluated state, and is a fraction of
  // the unit square: 0.5, 0.5 is the centre.
  void SetPivot(uint32_t part, float x, float y) {
    Poke<float>(part + kKeys + offsetof(PartKey, pivot_x), x);
    Poke<float>(part + kKeys + offsetof(PartKey, pivot_y), y);
  }
  // Two separate bytes, and a clip part needs both set to define a rectangle.
  void SetShown(uint32_t part, bool enabled, bool visible) {
    Poke<uint8_t>(part + kEvaluated, enabled);
    Poke<uint8_t>(part + kEvaluated + 1, visible);
  }
  // A clip part with its rectangle.
  uint32_t MakeClipPart(uint32_t part) {
    Poke<uint32_t>(part + offsetof(LayoutPart, kind), kClipPart);
    // Returned to the caller so that a test can compare a part's clip pointer with it as well as
    // read its edges.
    const uint32_t rect = HeapAlloc(sizeof(ClipRect));
    Poke<uint32_t>(part + offsetof(LayoutPart, payload), rect);
    SetShown(part, true, true);
    return rect;
  }
  Box ReadRect(uint32_t at) { return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8), Peek<float>(at + 12)}; }
  uint32_t Clip(uint32_t part) { return Peek<uint32_t>(part + offsetof(LayoutPart, clip)); }
};

// Each operation multiplies from the left and so acts on the rows built so far. Scale x 2 and then
// rotation gives 2c, -s, 2s, c, while the reverse order gives 2c, -2s, s, c.
TEST_F(LayoutGeometryTest, MatrixAppliesTheOperationsInTheirOrder) {
  // Uses the same factor expression as AngleScale in the layout's float constants, because the
  // results are compared bit by bit.
  const float a = R(30.0 * double(3.14159265f / 180));
  const float s = R(std::sin(double(a))), c = R(std::cos(double(a)));
  struct Case {
    const char* name;
    std::array<uint32_t, 4> codes;
    bool flip_x;
    float angle, scale_x, shear_x, shear_y;
    Matrix2 expected;
    bool flip_y = false;
  };
  const Case cases[] = {
      {"neutral values keep the identity", {0, 1, 2, 3}, false, 0, 1, 0, 0, {1, 0, 0, 1}},
      {"flip x negates row 0", {3, 0, 4, 4}, true, 0, 1, 0, 0, {-1, -0.0f, 0, 1}},
      {"flip y negates row 1", {0, 4, 4, 4}, false, 0, 1, 0, 0, {1, 0, -0.0f, -1}, true},
      {"scale, then rotation", {2, 1, 4, 4}, false, 30, 2, 0, 0, {R(2.0 * c), -s, R(2.0 * s), c}},
      {"rotation, then scale", {1, 2, 4, 4}, false, 30, 2, 0, 0, {R(2.0 * c), R(-2.0 * s), s, c}},
      {"a code twice applies twice", {2, 2, 7, 0xFFFFFFFF}, false, 0, 2, 0, 0, {4, 0, 0, 1}},
      {"shear", {3, 4, 4, 4}, false, 0, 1, 0.5f, 0.25f, {1, 0.5f, 0.25f, 1}},
      {"shear after scale works on the scaled rows", {2, 3, 4, 4}, false, 0, 2, 0.5f, 0.25f, {2, 0.5f, 0.5f, 1}},
      {"a NaN scale is applied", {2, 4, 4, 4}, false, 0, kNaN, 0, 0, {kNaN, kNaN, 0, 1}},
  };
  const uint32_t part = Part(NewLayout(1), 0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetOperations(part, test.codes);
    // One part serves all cases. This restores scale y, which no case sets, and the lines after it
    // overwrite the other inputs.
    SetNeutral(part);
    Poke<uint8_t>(part + kEvaluated + offsetof(PartState, flip_x), test.flip_x);
    Poke<uint8_t>(part + kEvaluated + offsetof(PartState, flip_y), test.flip_y);
    Poke<float>(part + kEvaluated + offsetof(PartState, angle), test.angle);
    Poke<float>(part + kEvaluated + offsetof(PartState, scale_x), test.scale_x);
    Poke<float>(part + kEvaluated + offsetof(PartState, shear_x), test.shear_x);
    Poke<float>(part + kEvaluated + offsetof(PartState, shear_y), test.shear_y);
    Call(sym::BuildPartMatrix, part);
    const Matrix2 m = ReadMatrix(part);
    for (uint32_t k = 0; k < 4; ++k) {
      // NaN has many bit patterns, so only its presence is checked. The other values are compared
      // as bits because == would accept 0 for the -0 that a flip leaves.
      if (std::isnan(test.expected[k])) {
        EXPECT_TRUE(std::isnan(m[k])) << k;
      } else {
        EXPECT_EQ(std::bit_cast<uint32_t>(m[k]), std::bit_cast<uint32_t>(test.expected[k])) << k;
      }
    }
  }
}

TEST_F(LayoutGeometryTest, AnUnturnedPartNeverReachesTheSine) {
  int calls = 0;
  RegisterRoutine(ThisImage(), sym::sin, [&](PPCContext&, uint8_t*) { ++calls; });
  RegisterRoutine(ThisImage(), sym::cos, [&](PPCContext&, uint8_t*) { ++calls; });
  const uint32_t part = Part(NewLayout(1), 0);
  SetOperations(part, {1, 1, 1, 1});
  SetNeutral(part);
  Call(sym::BuildPartMatrix, part);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ReadMatrix(part), (Matrix2{1, 0, 0, 1}));
}

// Left and top take the larger edge, right and bottom the smaller. Disjoint boxes therefore yield
// left 20 and right 10, an inverted rectangle that is kept as it is.
TEST_F(LayoutGeometryTest, IntersectionsKeepTheInnerEdges) {
  struct Case {
    Box a, b, expected;
  };
  for (const Case& test : {Case{{0, 0, 10, 10}, {5, -5, 20, 8}, {5, 0, 10, 8}},
                           Case{{5, -5, 20, 8}, {0, 0, 10, 10}, {5, 0, 10, 8}},
                           Case{{0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 10, 10}},  // empty, not corrected
                           Case{{0, 0, 10, 10}, {kNaN, 2, 3, 4}, {0, 2, 3, 4}}}) {  // unordered: a's edge
    const uint32_t a = Alloc(16), out = Alloc(16);
    for (uint32_t k = 0; k < 4; ++k) Poke<float>(a + 4 * k, test.a[k]);
    ClipRect b;
    b.left = test.b[0];
    b.top = test.b[1];
    b.right = test.b[2];
    b.bottom = test.b[3];
    Call(sym::IntersectRects, out, a, ByValue<ClipRect>{b});
    EXPECT_EQ(ReadRect(out), test.expected);
  }
}

// Parts: 0 root, 1 clip, 2 clip under 1, 3 image under 2, 4 clip under the
// root, turned.
class ClipRectsTest : public LayoutGeometryTest {
 protected:
  ClipRectsTest() : layout_(NewLayout(5)) {
    outer_ = MakeClipPart(Part(layout_, 1));
    // With the centre pivot and position 100, 50, the unit square becomes 0, 0 to 200, 100.
    SetMatrix(Part(layout_, 1), {200, 0, 0, 100});
    SetPivot(Part(layout_, 1), 0.5f, 0.5f);
    SetWorld(Part(layout_, 1), 100, 50);
    inner_ = MakeClipPart(Part(layout_, 2));
    // The pivot is not set here, so the square runs from the position itself: 180, 20 to 230, 520
    // before any cut.
    SetMatrix(Part(layout_, 2), {50, 0, 0, 500});
    SetWorld(Part(layout_, 2), 180, 20);
    turned_ = MakeClipPart(Part(layout_, 4));
    Poke<int32_t>(Part(layout_, 4) + offsetof(LayoutPart, parent), 0);
    // Maps corner 0, 0 to itself and corner 1, 1 to 0, 2, which gives a box of zero width.
    SetMatrix(Part(layout_, 4), {1, -1, 1, 1});
  }

  uint32_t layout_, outer_, inner_, turned_;
};

// Parents come before their children in the walk, so part 2 can be cut by part 1's fresh
// rectangle: right 230 becomes 200 and bottom 520 becomes 100.
TEST_F(ClipRectsTest, ClipPartsSpanTheirSquareCutByTheirParents) {
  Call(sym::UpdateClipRects, layout_);
  EXPECT_EQ(ReadRect(outer_), (Box{0, 0, 200, 100}));
  EXPECT_EQ(ReadRect(inner_), (Box{180, 20, 200, 100})) << "cut by the outer rectangle";
  EXPECT_EQ(ReadRect(turned_), (Box{0, 0, 0, 2})) << "the box of two opposite corners only";
  EXPECT_EQ(Clip(Part(layout_, 0)), 0u) << "the root's pointer is not written";
  EXPECT_EQ(Clip(Part(layout_, 1)), outer_);
  EXPECT_EQ(Clip(Part(layout_, 2)), inner_);
  EXPECT_EQ(Clip(Part(layout_, 3)), inner_) << "a part takes its parent's rectangle";
  EXPECT_EQ(Clip(Part(layout_, 4)), turned_);
}

// A hidden clip part passes on its parent's pointer, here the root's null, so the part below it is
// not cut.
TEST_F(ClipRectsTest, HiddenClipPartsDefineNothingAndDisjointOnesStayEmpty) {
  struct Case {
    const char* name;
    bool enabled, visible;
  };
  for (const Case& test : {Case{"disabled", false, true}, Case{"invisible", true, false}}) {
    SCOPED_TRACE(test.name);
    SetShown(Part(layout_, 1), test.enabled, test.visible);
    // A marker in the left edge shows that the rectangle of a hidden part is not written.
    Poke<uint32_t>(outer_, 0xDEADBEEF);
    Call(sym::UpdateClipRects, layout_);
    EXPECT_EQ(Peek<uint32_t>(outer_), 0xDEADBEEFu);
    EXPECT_EQ(Clip(Part(layout_, 1)), 0u);
    EXPECT_EQ(ReadRect(inner_), (Box{180, 20, 230, 520})) << "nothing to cut by";
  }

  SetShown(Part(layout_, 1), true, true);
  // Uncut, the inner box is 1000, 1000 to 1050, 1500. The outer one lowers right and bottom to 200
  // and 100, which leaves it inverted.
  SetWorld(Part(layout_, 2), 1000, 1000);
  Call(sym::UpdateClipRects, layout_);
  EXPECT_EQ(ReadRect(inner_), (Box{1000, 1000, 200, 100}));
}

TEST_F(ClipRectsTest, AParentOutsideThePartsTrapsAndLeavesThePart) {
  // The layout has five parts, so index 99 is out of range. The 0x55 marker shows that the part's
  // clip pointer is left alone.
  Poke<int32_t>(Part(layout_, 3) + offsetof(LayoutPart, parent), 99);
  Poke<uint32_t>(Part(layout_, 3) + offsetof(LayoutPart, clip), 0x55);
  Call(sym::UpdateClipRects, layout_);
  EXPECT_TRUE(log().Contains("trap"));
  EXPECT_EQ(Clip(Part(layout_, 3)), 0x55u);
  EXPECT_EQ(Clip(Part(layout_, 4)), turned_) << "the walk goes on";
}

// With scale 40 by 20 about the centre at 10, 10, the corners are -10, 0 and 30, 20, and the
// circle's radius is half of 40. A quad lists its corners in turn around the outline.
TEST_F(LayoutGeometryTest, ShapesFollowTheirParts) {
  const uint32_t layout = NewLayout(3);
  struct Case {
    const char* name;
    uint32_t mode;
    std::array<float, 8> expected;
  };
  const Case cases[] = {
      {"point", kPointShape, {10, 10, -1, -1, -1, -1, -1, -1}},
      {"circle: the radius follows scale x only", kCircleShape, {10, 10, 20, -1, -1, -1, -1, -1}},
      {"box", kBoxShape, {-10, 0, 30, 20, -1, -1, -1, -1}},
      {"quad", kQuadShape, {-10, 0, 30, 0, 30, 20, -10, 20}},
      {"other modes keep the record", 7, {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
  const uint32_t part = Part(layout, 2);
  const uint32_t shape = HeapAlloc(sizeof(PartShape));
  Poke<uint32_t>(part + offsetof(LayoutPart, kind), kShapePart);
  Poke<uint32_t>(part + offsetof(LayoutPart, payload), shape);
  Poke<float>(part + kEvaluated + offsetof(PartState, scale_x), 40);
  Poke<float>(part + kEvaluated + offsetof(PartState, scale_y), 20);
  SetMatrix(part, {40, 0, 0, 20});
  SetPivot(part, 0.5f, 0.5f);
  SetWorld(part, 10, 10);
  SetWords(layout + offsetof(AnimatedLayout, shape_parts), {2});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Poke<uint32_t>(shape, test.mode);
    // Refilled for each case, so a float that still reads -1 was not written for that mode.
    for (uint32_t k = 0; k < 8; ++k) Poke<float>(shape + 4 + 4 * k, -1);
    Call(sym::UpdatePartShapes, layout);
    std::array<float, 8> values{};
    for (uint32_t k = 0; k < 8; ++k) values[k] = Peek<float>(shape + 4 + 4 * k);
    EXPECT_EQ(values, test.expected);
    EXPECT_EQ(Peek<uint32_t>(shape), test.mode);
  }

  // A list entry past the parts traps and is passed over.
  Poke<uint32_t>(shape, kPointShape);
  // Index 7 lies past the three parts. The valid entry comes after it, so the last check also
  // proves that the walk continues.
  SetWords(layout + offsetof(AnimatedLayout, shape_parts), {7, 2});
  Call(sym::UpdatePartShapes, layout);
  EXPECT_TRUE(log().Contains("trap"));
  // The last case left -1 here, so 10 can only come from this call.
  EXPECT_EQ(Peek<float>(shape + 4), 10);
}

}  // namespace
}  // namespace orvane::main_image
