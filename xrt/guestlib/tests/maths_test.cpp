/*
 * Calls the guest maths routines by name with their arguments in f1 and f2 and compares the result
 * left in f1 with an expected double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "crt_test.h"

namespace xrt::crt {
namespace {

struct MathsCase {
  std::string name;
  double f1;
  double f2;
  double expected;
};

class Maths : public CrtTest, public ::testing::WithParamInterface<MathsCase> {};

// The comparison is exact, with no tolerance, so sin, cos, atan2 and exp must give the very double
// the host's library gives.
TEST_P(Maths, TakesF1AndF2AndReturnsInF1) {
  const MathsCase& p = GetParam();
  ctx().f1 = p.f1;
  ctx().f2 = p.f2;
  ctx().f3 = 1234.0;  // never an argument
  Call(p.name);
  EXPECT_EQ(ctx().f1, p.expected);
}

// The fmod result keeps the dividend's sign: -7.5 - (-3 * 2.0) = -1.5. Routines with one argument
// get 0 in f2, and each name also serves as the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, Maths,
                         ::testing::Values(MathsCase{"sin", 0.5, 0, std::sin(0.5)},
                                           MathsCase{"cos", 2.0, 0, std::cos(2.0)},
                                           // atan2(y, x): y in f1, x in f2.
                                           MathsCase{"atan2", 1.0, -2.0, std::atan2(1.0, -2.0)},
                                           MathsCase{"fmod", -7.5, 2.0, -1.5},
                                           MathsCase{"pow", 2.0, 10.0, 1024.0},
                                           MathsCase{"exp", 1.0, 0, std::exp(1.0)},
                                           MathsCase{"floor", -1.5, 0, -2.0},
                                           MathsCase{"ceil", -1.5, 0, -1.0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace xrt::crt
