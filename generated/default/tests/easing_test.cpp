/*
 * Checks the integer easing that turns a step number of a tween into an eased step. The power
 * curves are called directly with a step, a scale and a power. The kinds go through Tween_Ease,
 * which gets a Tween in guest memory holding the step count and the kind. The expected numbers are
 * truncated after each power step, so a curve that rounded once at the end would not match them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "generated/default/animation/tween.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAreArray;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class EasingTest : public MainImageTest {
 protected:
  int32_t PowerIn(int32_t x, int32_t d, uint32_t k) { return Call<int32_t>(sym::PowerIn, x, d, k); }
  int32_t PowerOut(int32_t x, int32_t d, uint32_t k) { return Call<int32_t>(sym::PowerOut, x, d, k); }
  std::vector<uint32_t> EasedSteps(uint32_t n, int32_t kind) {
    const uint32_t tween = Alloc(sizeof(Tween));
    Poke<uint32_t>(tween + offsetof(Tween, stepCount), n);
    Poke<int32_t>(tween + offsetof(Tween, easing), kind);
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(Call<uint32_t>(sym::Tween_Ease, tween, i));
    return out;
  }
};

// A power step multiplies the running value by x and divides by d, truncating: 3 x 3 / 9 = 1. The
// out curve is d - PowerIn(d - x): 9 - 6 x 6 / 9 = 5. Products wrap at 32 bits, so 46341 squared,
// 2147488281, becomes -2147479015. With 2 and -1 each step multiplies by -2, until the thirtieth
// has to divide -2147483648 by -1.
TEST_F(EasingTest, PowerCurvesTruncateAfterEveryStep) {
  struct Case {
    const char* name;
    bool out;
    int32_t x, d;
    uint32_t k;
    int32_t expected;
  };
  for (const Case& test : {
           Case{"quadratic", false, 3, 9, 1, 1},
           Case{"the scale stays", false, 9, 9, 3, 9},
           Case{"division by 0 gives 0", false, 5, 0, 2, 0},
           Case{"power 0 is the step", false, 7, 4, 0, 7},
           Case{"zero stays", false, 0, 7, 5, 0},
           Case{"the product wraps", false, 65536, 1, 1, 0},
           Case{"the product wraps to a negative", false, 46341, 1, 1, -2147479015},
           Case{"the most negative quotient by -1 gives 0", false, 2, -1, 30, 0},
           Case{"out: the mirrored curve", true, 3, 9, 1, 5},
           Case{"out: power 0 is the step", true, 7, 4, 0, 7},
           Case{"out: division by 0 gives 0", true, 5, 0, 2, 0},
           Case{"out: the differences wrap", true, kMin, 1, 1, 0},
       }) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.out ? PowerOut(test.x, test.d, test.k) : PowerIn(test.x, test.d, test.k), test.expected);
  }
}

// Kind 11 splits the steps at n / 2 and eases each half by power 1 on its own scale. Of 10 steps,
// step 3 is 3 x 3 / 4 = 2, and step 6 is 5 + (4 - 3 x 3 / 4) = 7.
TEST_F(EasingTest, KindsChooseTheCurveAndItsHalves) {
  struct Case {
    const char* name;
    uint32_t n;
    int32_t kind;
    std::vector<uint32_t> steps;
  };
  for (const Case& test : {
           Case{"linear", 10, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
           Case{"ease in", 10, 1, {0, 0, 0, 1, 1, 2, 4, 5, 7, 9}},
           Case{"ease out", 10, -1, {0, 2, 4, 5, 7, 8, 8, 9, 9, 9}},
           Case{"in, then out", 10, 11, {0, 0, 1, 2, 4, 5, 7, 8, 9, 9}},
           Case{"out, then in", 10, -11, {0, 2, 3, 4, 4, 5, 5, 6, 7, 9}},
           Case{"kind 10 is one curve", 4, 10, {0, 0, 0, 3}},
           Case{"odd count: the second half is longer", 5, 11, {0, 1, 2, 4, 4}},
       }) {
    SCOPED_TRACE(test.name);
    EXPECT_THAT(EasedSteps(test.n, test.kind), ElementsAreArray(test.steps));
  }
}

TEST_F(EasingTest, EveryKindStartsAtZeroAndEndsOnTheLastStep) {
  for (int32_t kind : {1, 2, 5, 10, -1, -2, -10, 11, 12, 20, -11, -12, -20}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(EasedSteps(1, kind).front(), 0u) << "a scale of 0 divides to 0";
    // With 2 steps, the two-curve kinds have halves of one step and a scale of 0; the second half
    // still has to add its base of 1.
    for (uint32_t n : {2u, 3u, 7u, 10u, 11u}) {
      SCOPED_TRACE(n);
      const std::vector<uint32_t> steps = EasedSteps(n, kind);
      EXPECT_EQ(steps.front(), 0u);
      EXPECT_EQ(steps.back(), n - 1);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
