#include "generated/module/math/random_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>

#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The sine table's scale: one is 4,096.
constexpr int32_t kSineOne = 0x1000;

// A sine table and an arc-tangent table whose byte names its own
// position (row * 33 + column, modulo 256), so that a test sees which entry
// was read.
class AngleTest : public ModuleTest {
 protected:
  AngleTest() {
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512);
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s * kSineOne))), i);
    }
    for (uint32_t i = 0; i < 1056; ++i) Poke<uint8_t>(Addr(sym::ArcTangentTable) + i, static_cast<uint8_t>(i));
  }
  uint32_t Step(int32_t dx, int32_t dy) {
    return Call<uint32_t>(sym::AngleStep, dx, dy, 0, 0);
  }
};

TEST_F(ModuleTest, RandomIntStepsTheSeedAndTakesTheRemainderOfItsUpperHalf) {
  SetWord(sym::RandomSeed, 12345);
  EXPECT_EQ(Call<uint32_t>(sym::RandomInt, 0u), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 12345u);

  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const struct {
    uint32_t argument;
    uint32_t divisor;  // 0: the whole upper half
  } cases[] = {{1, 2}, {0x10005, 6}, {100, 101}, {0xFFFF, 0}, {0x8000, 0}};
  for (const auto& [argument, divisor] : cases) {
    SCOPED_TRACE(argument);
    const uint32_t r = next();
    EXPECT_EQ(Call<uint32_t>(sym::RandomInt, argument), divisor ? r % divisor : r);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
  Call(sym::SetRandomSeed, 77u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRandomSeed), 77u);
}

TEST_F(ModuleTest, TurnsAndStepsTowardATargetWithoutOvershooting) {
  const struct {
    uint32_t target, current, step, result;
  } turns[] = {{256, 0, 10, 502}, {255, 0, 10, 10}, {5, 0, 10, 5}, {0, 508, 4, 0},
               {7, 7, 3, 7},      {512 + 20, 1024 + 10, 3, 13}};
  for (const auto& t : turns) {
    EXPECT_EQ(Call<uint32_t>(sym::TurnAngleToward, t.target, t.current, t.step), t.result)
        << t.target << " from " << t.current;
  }
  const struct {
    uint32_t target, current, m, result;
  } steps[] = {{100, 90, 512, 92}, {91, 90, 512, 91}, {0, 256, 512, 254}, {90, 90, 512, 90}};
  for (const auto& s : steps) {
    EXPECT_EQ(Call<uint32_t>(sym::StepTowardModulo, s.target, s.current, s.m), s.result)
        << s.target << " from " << s.current;
  }
}

TEST_F(ModuleTest, AbsoluteValuesAndApproximateDistances) {
  EXPECT_EQ(Call<int32_t>(sym::AbsInt, -5), 5);
  EXPECT_EQ(Call<uint32_t>(sym::AbsInt, 0x80000000u), 0x80000000u);
  EXPECT_EQ(Call<int32_t>(sym::ApproxDistance, 0, 0, 3, 10), 11);
  EXPECT_EQ(Call<int32_t>(sym::ApproxDistance, 0, 0, 10, 10), 15);
  EXPECT_EQ(Call<int32_t>(sym::ApproxDistance, 0, 0, -7, 1), 7);
}

TEST_F(AngleTest, AngleStepOnTheAxesAndDiagonals) {
  const struct {
    int32_t dx, dy;
    uint32_t angle;
  } cases[] = {
      {0, 0, 64},                      // equal points
      {0x8000, 5 * kUnit, 0},          // under one unit across: straight up
      {0x8000, -5 * kUnit, 256},
      {5 * kUnit, 0xFFFF, 128},
      {-5 * kUnit, 0x100, 384},
      {-3 * kUnit, 3 * kUnit, 448},
      {10 * kUnit, -10 * kUnit, 192},
      {-10 * kUnit, -10 * kUnit, 320},
      {-0x8000, -0x8000, 320},         // a small negative difference is one unit
  };
  for (const auto& t : cases) {
    EXPECT_EQ(Step(t.dx, t.dy), t.angle) << t.dx << ", " << t.dy;
  }
}

TEST_F(AngleTest, AngleStepReadsTheTableUpToThirtyTwoUnitsAndSearchesBeyond) {
  // 32 units across and 31 up: row 30, column 32.
  EXPECT_EQ(Step(32 * kUnit, 31 * kUnit), (33u * 30 + 32) % 256);
  // Mirrored into the other quadrants.
  const uint32_t t = (33u * 1 + 5) % 256;
  EXPECT_EQ(Step(5 * kUnit, -2 * kUnit), (256 - t) & 511);
  EXPECT_EQ(Step(-5 * kUnit, 2 * kUnit), (512 - t) & 511);
  EXPECT_EQ(Step(-5 * kUnit, -2 * kUnit), (t + 256) & 511);

  // Beyond the table: the search over the sine table finds the angle of the
  // vector to within the table's rounding.
  const struct {
    int32_t dx, dy;
  } distant[] = {{33 * kUnit, 100 * kUnit}, {100 * kUnit, 33 * kUnit}, {40 * kUnit, 200 * kUnit},
             {200 * kUnit, 40 * kUnit}};
  for (const auto& f : distant) {
    const double exact = std::atan2(f.dx, f.dy) * 512 / (2 * std::numbers::pi);
    EXPECT_NEAR(static_cast<double>(Step(f.dx, f.dy)), exact, 1.5) << f.dx << ", " << f.dy;
  }
}

TEST_F(AngleTest, VectorsFromAnAngle) {
  const uint32_t x = Alloc(4);
  const uint32_t y = Alloc(4);
  Call(sym::VectorFromAngle, 3, 640u, x, y);  // 640 is 128
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(x)), 3 * kSineOne);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(y)), 0);
  Call(sym::VectorFromAngle, 2, 0u, 0u, 0u);  // writes nothing
  // One word for both: the first routine leaves y there, the second x.
  Call(sym::VectorFromAngle, 2, 128u, x, x);
  EXPECT_EQ(Peek<uint32_t>(x), 0u);
  Call(sym::VectorFromAngleB, 2, 128u, x, x);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(x)), 2 * kSineOne);
}

TEST_F(AngleTest, PadDirectionVectorFollowsPlayerOnesHeldDirections) {
  const uint32_t x = Alloc(4);
  const uint32_t y = Alloc(4);
  Poke<uint32_t>(x, 9);
  Poke<uint32_t>(y, 9);
  EXPECT_EQ(Call<uint32_t>(sym::PadDirectionVector, x, y), 0u);
  EXPECT_EQ(Peek<uint32_t>(x), 0u);
  EXPECT_EQ(Peek<uint32_t>(y), 0u);

  const uint32_t player1_held = Addr(sym::PadStates) + sizeof(PadState) + offsetof(PadState, held);
  Poke<uint32_t>(player1_held, 0x8 | 0x1000);  // right, and a button that isn't a direction
  SetWord(sym::PadDirectionAngles, 512 + 128, 8);
  EXPECT_EQ(Call<uint32_t>(sym::PadDirectionVector, x, y), 640u);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(x)), kSineOne << 4);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(y)), 0);
}

}  // namespace
}  // namespace orvane::module
