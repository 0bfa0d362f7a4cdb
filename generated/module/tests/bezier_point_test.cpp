/*
 * Checks BezierCurvePoint against a table of curve parameters and control points, comparing both
 * axes exactly in 16.16 fixed point.
 */
#include "generated/module/math/bezier_point.h"

#include <gtest/gtest.h>

namespace orvane::module {
namespace {

TEST(BezierPointTest, PointsAlongTheCurveAndAtTheRangeEdges) {
  struct Case {
    const char* what;
    uint32_t t;
    BezierControls p;
    BezierPoint expected;
  };
  // With t in 128ths the four cubic weights add up to 2^21, so shifting right by 5 leaves pixels
  // times 65536. The last row gives 127^3 * 128 >> 5 = 8193532, about 125.02 pixels, not 128.
  const Case cases[] = {
      {"start is the first control point", 0, {{10, 50, 70, 90}, {20, 60, 80, 100}}, {10 << 16, 20 << 16}},
      {"a straight line halves", 64, {{0, 0, 128, 128}, {0, 0, 64, 64}}, {64 << 16, 32 << 16}},
      {"x down to -128 pixels", 37, {{-128, -128, -128, -128}, {0, 0, 0, 0}}, {-128 * 65536, 0}},
      {"x just above the bias", 100, {{-127, -127, -127, -127}, {5, 5, 5, 5}}, {-127 * 65536, 5 << 16}},
      {"the largest whole y", 127, {{0, 0, 0, 0}, {2047, 2047, 2047, 2047}}, {0, 2047 << 16}},
      // Past 2048 pixels the sum leaves 32 bits and only its low bits count.
      {"y wraps past 2048 pixels", 0, {{0, 0, 0, 0}, {2048, 0, 0, 0}}, {0, 0}},
      {"t short of the end stops before the last point", 127,
       {{0, 0, 0, 128}, {0, 0, 0, 0}}, {static_cast<int32_t>((127u * 127u * 127u * 128u) >> 5), 0}},
  };
  for (const Case& k : cases) {
    const BezierPoint got = BezierCurvePoint(k.t, k.p);
    // A mismatch doesn't stop the loop, so y and the later rows are still compared.
    EXPECT_EQ(got.x, k.expected.x) << k.what;
    EXPECT_EQ(got.y, k.expected.y) << k.what;
  }
}

}  // namespace
}  // namespace orvane::module
