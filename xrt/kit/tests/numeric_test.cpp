#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "xrt/kit/numeric.h"

namespace xrt::kit {
namespace {

TEST(NumericTest, DivisionFollowsTheConsole) {
  struct Case {
    int32_t a, b, quotient;
  };
  const Case cases[] = {{7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {5, 0, 0}, {INT32_MIN, -1, 0},
                        {INT32_MIN, 1, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(Divide(c.a, c.b), c.quotient) << c.a << " / " << c.b;
  EXPECT_EQ(Divide(7u, 0u), 0u);
  EXPECT_EQ(Divide(0xFFFFFFFFu, 2u), 0x7FFFFFFFu);
}

TEST(NumericTest, SumsDifferencesAndProductsWrap) {
  EXPECT_EQ(AddWrap(INT32_MAX, 4), INT32_MIN + 3);
  EXPECT_EQ(AddWrap(INT32_MIN, -1), INT32_MAX);
  EXPECT_EQ(SubWrap(0, INT32_MIN), INT32_MIN);
  EXPECT_EQ(SubWrap(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(MulWrap(0x10000, 0x10000), 0);
  EXPECT_EQ(MulWrap(INT32_MAX, 2), -2);
  EXPECT_EQ(MulWrap(0xFFFFFFFFu, 0xFFFFFFFFu), 1u);
}

TEST(NumericTest, SaturatingTruncation) {
  struct Case {
    double value;
    int32_t result;
  };
  const Case cases[] = {{2.9, 2},
                        {-2.9, -2},
                        {3e9, INT32_MAX},
                        {-3e9, INT32_MIN},
                        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
                        {std::numeric_limits<double>::infinity(), INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(TruncateSaturate(c.value), c.result) << c.value;
}

TEST(NumericTest, SinglePrecisionRoundingAndFusedMultiplyAdd) {
  // 1/3 rounded to single and back differs from the double.
  EXPECT_NE(static_cast<double>(Single(1.0 / 3.0)), 1.0 / 3.0);
  // (1 + 2^-12)^2 - 1 needs the unrounded product to keep its last term.
  const float a = 1.0f + std::ldexp(1.0f, -12);
  const float fused = FusedMulAdd(a, a, -1.0f);
  const float separate = Single(Single(static_cast<double>(a) * a) - 1.0);
  EXPECT_EQ(fused, std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
  EXPECT_NE(fused, separate);
}

TEST(NumericTest, FusedMultiplyAddRoundsOnlyOnce) {
  // Exact results of a * b + c rounded to single precision, where rounding
  // the exact sum to double first would land on the wrong neighbour.
  struct Case {
    float a, b, c;
    uint32_t bits;
  };
  for (const Case& test : {Case{2.9f, 1.1f, 0.3f * 0.35f, 0x4052E148},
                           Case{0.3f, 0.2f, -(-1.7f * 1.1f), 0x3FF70A3F},
                           Case{-1.7f, -0.35f, -(2.9f * 0.2f), 0x3C75C268},
                           // 1 + 2^-23 + 2^-24 - 2^-70: just under a tie of two floats,
                           // which the double sum lands on.
                           Case{0x1.000002p-12f, 0x1.fffffcp-13f, 0x1.000002p0f, 0x3F800001}}) {
    volatile float a = test.a, b = test.b, c = test.c;  // computed at run time
    EXPECT_EQ(std::bit_cast<uint32_t>(FusedMulAdd(a, b, c)), test.bits) << test.a;
    // The same sums negated round to the negated results.
    EXPECT_EQ(std::bit_cast<uint32_t>(FusedMulAdd(-a, b, -c)), test.bits ^ 0x80000000u) << test.a;
  }
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(FusedMulAdd(inf, 0.0f, 1.0f)));
  EXPECT_EQ(FusedMulAdd(inf, 2.0f, 1.0f), inf);
  EXPECT_EQ(FusedMulAdd(3.0f, 2.0f, -6.0f), 0.0f);
}

}  // namespace
}  // namespace xrt::kit
