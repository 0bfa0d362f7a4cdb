// A layout's frame geometry: parts placed through their parents' matrices
// in their planes, pass-through parents, the values a part takes over from
// its parent, skipped keys, displacements and the root's motion.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "generated/default/tests/layout_frame_test.h"

namespace orvane::main_image {
namespace {

using Matrix2 = std::array<float, 4>;
using Vec3 = std::array<float, 3>;

// Operation codes that build the quarter turn (0, -1, 1, 0) exactly from a
// shear of (-1, 1) and a scale of one half: shear, shear, scale.
constexpr std::array<uint32_t, 4> kQuarterTurnCodes = {kShearOperation, kShearOperation, kScaleOperation, 4};
// Codes that build nothing: the identity.
constexpr std::array<uint32_t, 4> kNoCodes = {4, 4, 4, 4};

// Builds a chain of parts, sets keys and flags, runs ComputeFrameGeometry and reads the evaluated
// state, matrix and displacement back from memory. A part below the root takes its position,
// angle, scales, shears and alpha from its key, while the root's position and alpha come from its
// base state, as does a part's own visibility. A test has to write each value in the place it is
// read from.
class FrameGeometryTest : public LayoutFrameTest {
 protected:
  // A layout of `parts` parts in a chain, each shown, unscaled and opaque
  // in its base state and its current key, building no matrix.
  uint32_t Chain(uint32_t parts) {
    // Part 0 is the root, and part i hangs below part i - 1.
    const uint32_t layout = NewLayout(parts);
    // A retention of exactly 1 keeps pow out of the run, so only the test that varies the
    // retention has to register a routine for it.
    Poke<float>(layout + offsetof(AnimatedLayout, retention), 1.0f);
    for (uint32_t i = 0; i < parts; ++i) {
      const uint32_t part = Part(layout, i);
      SetCodes(part, kNoCodes);
      for (uint32_t state : {kEvaluated, uint32_t(offsetof(LayoutPart, base))}) {
        Poke<uint8_t>(part + state + offsetof(PartState, enabled), 1);
        Poke<uint8_t>(part + state + offsetof(PartState, visible), 1);
        Poke<float>(part + state + offsetof(PartState, scale_x), 1);
        Poke<float>(part + state + offsetof(PartState, scale_y), 1);
        Poke<uint32_t>(part + state + offsetof(PartState, alpha), 255);
      }
      // Parts below the root are evaluated from the key, so the neutral values are needed here
      // too: a scale of 0 would be multiplied into the scales that children take over.
      KeyValue<float>(part, offsetof(PartKey, scale_x), 1);
      KeyValue<float>(part, offsetof(PartKey, scale_y), 1);
      KeyValue<uint32_t>(part, offsetof(PartKey, alpha), 255);
    }
    return layout;
  }
  void SetCodes(uint32_t part, const std::array<uint32_t, 4>& codes) {
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(part + offsetof(LayoutPart, operations) + 4 * k, codes[k]);
  }
  // T has to be the field's stored type, because only an offset is passed and nothing here checks
  // the width.
  template <typename T>
  void KeyValue(uint32_t part, size_t field, T value) {
    Poke<T>(part + kKeys + uint32_t(field), value);
  }
  void KeyPosition(uint32_t part, const Vec3& p) {
    for (uint32_t k = 0; k < 3; ++k) KeyValue<float>(part, offsetof(PartKey, position) + 4 * k, p[k]);
  }
  // The part's own matrix becomes the quarter turn.
  void QuarterTurn(uint32_t part) {
    // The shear matrix is (1, -1, 1, 1). Applied twice it gives (0, -2, 2, 0), and the scale of
    // 0.5 halves that to (0, -1, 1, 0). Each step is exact in floats, so the tests can compare
    // matrices with EXPECT_EQ.
    SetCodes(part, kQuarterTurnCodes);
    KeyValue<float>(part, offsetof(PartKey, shear_x), -1);
    KeyValue<float>(part, offsetof(PartKey, shear_y), 1);
    // These also become the part's evaluated scales and shears, so a child with the matching flags
    // takes over 0.5, -1 and 1 as values, apart from the matrix.
    KeyValue<float>(part, offsetof(PartKey, scale_x), 0.5f);
    KeyValue<float>(part, offsetof(PartKey, scale_y), 0.5f);
  }
  template <typename T>
  T State(uint32_t part, size_t field) {
    return Peek<T>(part + kEvaluated + uint32_t(field));
  }
  Vec3 World(uint32_t part) {
    return {State<float>(part, offsetof(PartState, x)), State<float>(part, offsetof(PartState, y)),
            State<float>(part, offsetof(PartState, z))};
  }
  Vec3 Displacement(uint32_t part) {
    const uint32_t at = part + offsetof(LayoutPart, displacement);
    return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8)};
  }
  Matrix2 ReadMatrix(uint32_t part) {
    // The four floats are stored row by row: a lone shear reads as 1, shear_x, shear_y, 1.
    Matrix2 m{};
    for (uint32_t k = 0; k < 4; ++k) m[k] = Peek<float>(part + offsetof(LayoutPart, matrix) + 4 * k);
    return m;
  }
  void Run(uint32_t layout) { Call(sym::ComputeFrameGeometry, layout); }
};

TEST_F(FrameGeometryTest, PartsArePlacedThroughTheirParentsMatrixInTheParentsPlane) {
  struct Case {
    const char* what;
    uint32_t plane;
    Vec3 world;
  };
  // The parent at (10, 20, 30) turned a quarter; the child at (1, 5, 0).
  const Case cases[] = {
      {"the x-z plane: (0, 5, 1) from the parent", 1, {10, 25, 31}},
      {"the x-y plane: (-5, 1, 0) from the parent", 0, {5, 21, 30}},
  };
  // The matrix turns the two coordinates of the parent's plane and lets the third through. In x-z,
  // (1, 0) becomes (0, 1) and y stays 5, so (0, 5, 1) is added to (10, 20, 30). In x-y, (1, 5)
  // becomes (-5, 1) and z stays 0.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint32_t layout = Chain(3);
    const uint32_t parent = Part(layout, 1), child = Part(layout, 2);
    QuarterTurn(parent);
    KeyPosition(parent, {10, 20, 30});
    Poke<uint32_t>(parent + offsetof(LayoutPart, plane), test.plane);
    KeyPosition(child, {1, 5, 0});
    Run(layout);
    EXPECT_EQ(ReadMatrix(parent), (Matrix2{0, -1, 1, 0}));
    // The parent's turn acts on its children only; its own place comes from the root, which sits
    // at the origin and turns nothing.
    EXPECT_EQ(World(parent), (Vec3{10, 20, 30}));
    EXPECT_EQ(World(child), test.world);
    EXPECT_EQ(ReadMatrix(child), (Matrix2{1, 0, 0, 1})) << "no values inherited";
  }
}

TEST_F(FrameGeometryTest, PassThroughPartsHandTheirChildrenToTheirAncestor) {
  struct Case {
    const char* what;
    bool pass_through;
    Vec3 world;
    uint8_t visible;
    uint32_t alpha;
  };
  // Root at (100, 0, 0) with alpha 128; A at (7, 0, 0) below it, hidden,
  // with alpha 64; B at (1, 2, 3) below A, taking over the alpha.
  const Case cases[] = {
      {"placed by A, hidden with it", false, {108, 2, 3}, 0, 64},
      {"A passes through: placed by the root, shown with it", true, {101, 2, 3}, 1, 128},
  };
  // Placed by A, B lands at 100 + 7 + 1 = 108 and takes alpha 255 * 64 / 255 = 64. If A passes
  // through, its offset, alpha and hidden state all drop out: 100 + 1 = 101, and the root's alpha
  // gives 128.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint32_t layout = Chain(3);
    const uint32_t root = Part(layout, 0), a = Part(layout, 1), b = Part(layout, 2);
    Poke<float>(root + offsetof(LayoutPart, base) + offsetof(PartState, x), 100);
    Poke<uint32_t>(root + offsetof(LayoutPart, base) + offsetof(PartState, alpha), 128);
    KeyPosition(a, {7, 0, 0});
    KeyValue<uint32_t>(a, offsetof(PartKey, alpha), 64);
    // B's own base state stays visible, so a 0 read from B can only have come from A.
    Poke<uint8_t>(a + offsetof(LayoutPart, base) + offsetof(PartState, visible), 0);
    Poke<uint32_t>(a + offsetof(LayoutPart, flags), test.pass_through ? kPassThrough : 0);
    KeyPosition(b, {1, 2, 3});
    Poke<uint32_t>(b + offsetof(LayoutPart, flags), kInheritAlpha);
    Run(layout);
    EXPECT_EQ(World(b), test.world);
    EXPECT_EQ(State<uint8_t>(b, offsetof(PartState, visible)), test.visible);
    EXPECT_EQ(State<uint32_t>(b, offsetof(PartState, alpha)), test.alpha);
  }
}

TEST_F(FrameGeometryTest, APartTakesOverWhatItsFlagsAskOfItsParent) {
  // Exact float equality works here because the inputs and results, such as 0.5 - 1 and 1 * 3, are
  // all represented without rounding.
  struct Values {
    uint8_t flip_x, flip_y;
    float angle, scale_x, scale_y, shear_x, shear_y;
    uint32_t alpha;
    bool operator==(const Values&) const = default;
  };
  struct Case {
    const char* what;
    uint32_t flags;
    Values child;
  };
  // The parent: both flips, angle 30, scales 2 and 3, shears -1 and 1, alpha
  // 128. The child: flip x, angle 10, scales 1, shear x 0.5, alpha 255.
  const Values own{1, 0, 10, 1, 1, 0.5f, 0, 255};
  const Case cases[] = {
      {"nothing", 0, own},
      {"alpha: 255 * 128 / 255", kInheritAlpha, {1, 0, 10, 1, 1, 0.5f, 0, 128}},
      {"flips", kInheritFlipX | kInheritFlipY, {0, 1, 10, 1, 1, 0.5f, 0, 255}},
      {"angle", kInheritAngle, {1, 0, 40, 1, 1, 0.5f, 0, 255}},
      {"scales", kInheritScaleX | kInheritScaleY, {1, 0, 10, 2, 3, 0.5f, 0, 255}},
      {"shears", kInheritShearX | kInheritShearY, {1, 0, 10, 1, 1, -0.5f, 1, 255}},
      {"everything", kInheritAll | kInheritAlpha, {0, 1, 40, 2, 3, -0.5f, 1, 128}},
  };
  // Flips combine by exclusive or: 1 with 1 gives 0, 0 with 1 gives 1. Angles and shears add, 10 +
  // 30 and 0.5 - 1, while scales multiply. The child's zero shear y is what tells adding from
  // multiplying: 0 + 1 gives 1, whereas for shear x the sum 0.5 - 1 and the product 0.5 * -1 are
  // both -0.5.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint32_t layout = Chain(3);
    const uint32_t parent = Part(layout, 1), child = Part(layout, 2);
    KeyValue<uint8_t>(parent, offsetof(PartKey, flip_x), 1);
    KeyValue<uint8_t>(parent, offsetof(PartKey, flip_y), 1);
    KeyValue<float>(parent, offsetof(PartKey, angle), 30);
    KeyValue<float>(parent, offsetof(PartKey, scale_x), 2);
    KeyValue<float>(parent, offsetof(PartKey, scale_y), 3);
    KeyValue<float>(parent, offsetof(PartKey, shear_x), -1);
    KeyValue<float>(parent, offsetof(PartKey, shear_y), 1);
    KeyValue<uint32_t>(parent, offsetof(PartKey, alpha), 128);
    // The other members of own match what the chain already leaves in the key, so only these three
    // are written.
    KeyValue<uint8_t>(child, offsetof(PartKey, flip_x), own.flip_x);
    KeyValue<float>(child, offsetof(PartKey, angle), own.angle);
    KeyValue<float>(child, offsetof(PartKey, shear_x), own.shear_x);
    Poke<uint32_t>(child + offsetof(LayoutPart, flags), test.flags);
    Run(layout);
    const Values got{State<uint8_t>(child, offsetof(PartState, flip_x)),
                     State<uint8_t>(child, offsetof(PartState, flip_y)),
                     State<float>(child, offsetof(PartState, angle)),
                     State<float>(child, offsetof(PartState, scale_x)),
                     State<float>(child, offsetof(PartState, scale_y)),
                     State<float>(child, offsetof(PartState, shear_x)),
                     State<float>(child, offsetof(PartState, shear_y)),
                     State<uint32_t>(child, offsetof(PartState, alpha))};
    EXPECT_TRUE(got == test.child)
        << int(got.flip_x) << int(got.flip_y) << " " << got.angle << " " << got.scale_x << " " << got.scale_y << " "
        << got.shear_x << " " << got.shear_y << " " << got.alpha;
  }
}

TEST_F(FrameGeometryTest, FullInheritanceMultipliesTheMatricesWithoutRebuilding) {
  const uint32_t layout = Chain(3);
  const uint32_t parent = Part(layout, 1), child = Part(layout, 2);
  QuarterTurn(parent);
  // The child's own matrix is a shear of 0.5: (1, 0.5, 0, 1).
  SetCodes(child, {kShearOperation, 4, 4, 4});
  KeyValue<float>(child, offsetof(PartKey, shear_x), 0.5f);
  Poke<uint32_t>(child + offsetof(LayoutPart, flags), kInheritAll);
  Run(layout);
  // The parent's matrix stands on the left: (0, -1, 1, 0) times (1, 0.5, 0, 1) is (0, -1, 1, 0.5).
  // The reverse order would give (0.5, -1, 1, 0), so this also pins the order of the factors.
  EXPECT_EQ(ReadMatrix(child), (Matrix2{0, -1, 1, 0.5f})) << "the quarter turn times the shear";
  EXPECT_EQ(State<float>(child, offsetof(PartState, shear_x)), -0.5f) << "still inherited";

  // With one flag missing the matrices are not multiplied; the child's own codes run on the values
  // after inheritance, shear x 0.5 - 1 = -0.5 and its own shear y of 0. Getting -0.5 again on a
  // second run also shows that evaluation restarts from the key, since adding to the last result
  // would give -1.5.
  Poke<uint32_t>(child + offsetof(LayoutPart, flags), kInheritAll & ~kInheritShearY);
  Run(layout);
  EXPECT_EQ(ReadMatrix(child), (Matrix2{1, -0.5f, 0, 1})) << "rebuilt from the inherited shear";
}

TEST_F(FrameGeometryTest, ASkippedKeyShowsTheParentSwitchedOffAndItsChildrenFollow) {
  const uint32_t layout = Chain(4);
  const uint32_t parent = Part(layout, 1), skipped = Part(layout, 2), below = Part(layout, 3);
  QuarterTurn(parent);
  KeyPosition(parent, {4, 5, 6});
  KeyValue<float>(parent, offsetof(PartKey, angle), 30);
  KeyValue<uint8_t>(skipped, offsetof(PartKey, off), 1);
  // A stale value, so that the zero expected below proves the field is written even for a skipped
  // part.
  Poke<float>(skipped + offsetof(LayoutPart, displacement), 99);
  KeyPosition(below, {1, 0, 0});
  Poke<uint32_t>(below + offsetof(LayoutPart, flags), kInheritAngle);
  Run(layout);

  EXPECT_EQ(World(skipped), (Vec3{4, 5, 6}));
  EXPECT_EQ(State<uint8_t>(skipped, offsetof(PartState, enabled)), 0);
  // Being switched off is kept apart from being hidden: visible still follows the part's own base
  // state, which the second run clears.
  EXPECT_EQ(State<uint8_t>(skipped, offsetof(PartState, visible)), 1);
  EXPECT_EQ(State<float>(skipped, offsetof(PartState, angle)), 30);
  EXPECT_EQ(ReadMatrix(skipped), (Matrix2{0, -1, 1, 0}));
  EXPECT_EQ(Displacement(skipped), (Vec3{0, 0, 0})) << "the previous position of the first frame, nothing more";
  // The skipped part holds its parent's matrix and position, so (1, 0, 0) is turned to (0, 1, 0)
  // and added to (4, 5, 6), as if the child hung directly below the turned parent.
  EXPECT_EQ(World(below), (Vec3{4, 6, 6}));
  EXPECT_EQ(State<float>(below, offsetof(PartState, angle)), 30);

  Poke<uint8_t>(skipped + offsetof(LayoutPart, base) + offsetof(PartState, visible), 0);
  Run(layout);
  EXPECT_EQ(State<uint8_t>(skipped, offsetof(PartState, visible)), 0);
}

TEST_F(FrameGeometryTest, DisplacementsAreMeasuredFromTheLastFrameExceptAfterATimeJump) {
  const uint32_t layout = Chain(2);
  const uint32_t part = Part(layout, 1);
  // With these marks set, the jump from the origin to (3, 4, 5) must not count as motion. The run
  // clears both, so the next one measures displacements again.
  Poke<uint8_t>(layout + offsetof(AnimatedLayout, time_set), 1);
  Poke<uint8_t>(layout + offsetof(AnimatedLayout, first_pass), 1);
  KeyPosition(part, {3, 4, 5});
  Run(layout);
  EXPECT_EQ(Displacement(part), (Vec3{0, 0, 0}));
  EXPECT_EQ(Peek<uint8_t>(layout + offsetof(AnimatedLayout, time_set)), 0);
  EXPECT_EQ(Peek<uint8_t>(layout + offsetof(AnimatedLayout, first_pass)), 0);

  // Less the (3, 4, 5) of the run before, this gives (1, -2, 0.5), exact in floats.
  KeyPosition(part, {4, 2, 5.5f});
  Run(layout);
  EXPECT_EQ(Displacement(part), (Vec3{1, -2, 0.5f}));
  EXPECT_EQ(Displacement(Part(layout, 0)), (Vec3{0, 0, 0})) << "the root keeps its previous position";
}

TEST_F(FrameGeometryTest, TheRootMovesByTheVelocityWhichRetentionSlowsThroughPow) {
  struct Case {
    const char* what;
    float retention;
    int pow_calls;
  };
  const Case cases[] = {
      {"ONE keeps the velocity exactly", 1.0f, 0},
      {"a half", 0.5f, 1},
      {"no number goes through pow too", kNaN, 1},
  };
  std::vector<std::pair<double, double>> pow_args;
  // The first argument and the result share f1, so the arguments are recorded before the result
  // overwrites it.
  RegisterRoutine(ThisImage(), sym::pow, [&](PPCContext& ctx, uint8_t*) {
    pow_args.emplace_back(ctx.f1, ctx.f2);
    ctx.f1 = std::pow(ctx.f1, ctx.f2);
  });
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    pow_args.clear();
    const uint32_t layout = Chain(1);
    const uint32_t root = Part(layout, 0);
    Poke<float>(root + offsetof(LayoutPart, base) + offsetof(PartState, x), 10);
    const Vec3 velocity{2, 0.1f, -1};
    for (uint32_t k = 0; k < 3; ++k) Poke<float>(layout + offsetof(AnimatedLayout, velocity) + 4 * k, velocity[k]);
    // Halving is exact in floats, even for 0.1f, so the move can be compared exactly: 10 + 2 * 0.5
    // = 11, 0.1 * 0.5 = 0.05 and -1 * 0.5 = -0.5.
    Poke<float>(layout + offsetof(AnimatedLayout, dt), 0.5f);
    Poke<float>(layout + offsetof(AnimatedLayout, retention), test.retention);
    Run(layout);

    EXPECT_EQ(World(root), (Vec3{11, 0.05f, -0.5f})) << "moved before the retention";
    ASSERT_EQ(int(pow_args.size()), test.pow_calls);
    // For a retention of 0.5 the factor is 0.5 to the power 0.25, about 0.841, which slows 2 to
    // about 1.682. The double from pow is narrowed to float before the multiplication; keeping it
    // in double could change the last bit.
    const float s = test.pow_calls ? float(std::pow(double(test.retention), 0.25)) : 1.0f;
    if (test.pow_calls) {
      EXPECT_EQ(pow_args[0].second, 0.25) << "RETENTION_SCALE times the step";
    }
    for (uint32_t k = 0; k < 3; ++k) {
      const float v = Peek<float>(layout + offsetof(AnimatedLayout, velocity) + 4 * k);
      // NaN compares unequal to 1 and so takes the pow path, which turns the velocity into NaN.
      // The position checked above is still finite because the move came first.
      if (std::isnan(s)) {
        EXPECT_TRUE(std::isnan(v));
      } else {
        // Comparing bits catches a difference in the last place, and with a factor of 1 it demands
        // the very floats that were put in.
        EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(velocity[k] * s)) << k;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
