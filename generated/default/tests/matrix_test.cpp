/*
 * Runs the image's matrix and vector routines on operands in guest memory and compares the results
 * with the host reference. Comparisons are exact in nearly all places, which works because the
 * reference rounds after the same steps as the routines. Each test writes its operands with
 * NewMatrix or NewVector, calls a routine by address, and reads the output back as a host array.
 * Outputs start with unrelated values, so an element left unwritten shows, and several tests pass
 * an input's address as the output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "generated/default/math/matrix.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/matrix_reference.h"

namespace orvane::main_image {
namespace {

using reference::M34;
using reference::V3;
using ::testing::ElementsAre;

// Values whose products and sums round, so that a missed fused step or a
// wrong order of rounding shows.
const M34 kA = {0.3f, -1.7f, 2.9f, 0.11f, 1.3f, 0.7f, -0.45f, 5.5f, -2.2f, 0.9f, 1.05f, -3.3f};
// Three rows of four, so the translation sits at elements 3, 7 and 11: here 7.7, -1.9 and 0.01.
const M34 kB = {1.1f, 0.2f, -0.35f, 7.7f, -0.6f, 2.4f, 0.15f, -1.9f, 0.8f, -1.3f, 3.7f, 0.01f};

class MatrixTest : public MainImageTest {
 protected:
  // The routines load 0 and 1 from these image constants, so they must be seeded before the first
  // call.
  MatrixTest() {
    Poke<float>(Addr(sym::ZeroFloat), 0.0f);
    Poke<float>(Addr(sym::OneFloat), 1.0f);
  }

  uint32_t NewMatrix(const M34& m) {
    const uint32_t at = Alloc(sizeof(Matrix3x4));
    WriteMatrix(at, m);
    return at;
  }
  void WriteMatrix(uint32_t at, const M34& m) {
    // Element i lies at byte 4 * i; the fourth value of the second row, element 7, is at byte 28.
    for (uint32_t i = 0; i < 12; ++i) Poke<float>(at + 4 * i, m[i]);
  }
  M34 ReadMatrix(uint32_t at) {
    M34 m{};
    for (uint32_t i = 0; i < 12; ++i) m[i] = Peek<float>(at + 4 * i);
    return m;
  }
  uint32_t NewVector(const V3& v) {
    const uint32_t at = Alloc(sizeof(Vec3));
    Poke<float>(at, v.x);
    Poke<float>(at + 4, v.y);
    Poke<float>(at + 8, v.z);
    return at;
  }
  std::array<float, 3> ReadVector(uint32_t at) { return {Peek<float>(at), Peek<float>(at + 4), Peek<float>(at + 8)}; }
  // V3 has no equality operator, so both sides are compared as arrays.
  static std::array<float, 3> Components(const V3& v) { return {v.x, v.y, v.z}; }
};

TEST_F(MatrixTest, IdentityAndResetRotationGiveTheSameMatrix) {
  const uint32_t identity = NewMatrix(kA);
  const uint32_t reset = NewMatrix(kB);
  Call(sym::MatrixIdentity, identity);
  Call(sym::MatrixResetRotation, reset);
  EXPECT_EQ(ReadMatrix(identity), reference::Identity34());
  EXPECT_EQ(ReadMatrix(reset), reference::Identity34());
}

// With 0.25 and 2 seeded for zero and one, the diagonal elements 0, 5 and 10 must be 2 and the
// others 0.25; numbers built into the routine would fail.
TEST_F(MatrixTest, IdentityTakesItsValuesFromTheImageConstants) {
  Poke<float>(Addr(sym::ZeroFloat), 0.25f);
  Poke<float>(Addr(sym::OneFloat), 2.0f);
  const uint32_t out = NewMatrix(kA);
  Call(sym::MatrixIdentity, out);
  EXPECT_THAT(ReadMatrix(out), ElementsAre(2, 0.25f, 0.25f, 0.25f, 0.25f, 2, 0.25f, 0.25f, 0.25f, 0.25f, 2, 0.25f));
}

TEST_F(MatrixTest, CopyMovesTheBytesUnchanged) {
  const uint32_t src = NewMatrix(kA);
  // Byte 20 is element 5. Float arithmetic or a conversion could set the NaN's quiet bit, so this
  // proves a copy of plain words; memcmp is needed because a NaN is unequal to itself.
  Poke<uint32_t>(src + 20, 0x7FA00001);  // a signalling NaN keeps its bits
  const uint32_t dst = NewMatrix(kB);
  Call(sym::MatrixCopy, src, dst);
  EXPECT_EQ(std::memcmp(base() + src, base() + dst, sizeof(Matrix3x4)), 0);
}

TEST_F(MatrixTest, RotationsAboutZ) {
  const uint32_t out = NewMatrix(kA);
  // The sine comes before the cosine: the first row is (0.8, -0.6, 0, 0) and the second (0.6, 0.8,
  // 0, 0).
  Call(sym::MatrixRotationSinCos, out, 0.6f, 0.8f);
  EXPECT_EQ(ReadMatrix(out), reference::RotationSinCos(0.6f, 0.8f));

  for (float angle : {0.0f, 0.3f, -1.25f, std::numbers::pi_v<float> / 2, 4.0f}) {
    SCOPED_TRACE(angle);
    Call(sym::MatrixRotation, out, angle);
    EXPECT_EQ(ReadMatrix(out), reference::RotationZ(angle));
  }

  // Fixes the direction of rotation without the reference: -1 in the first row, 1 in the second.
  // The cosine of the rounded half pi is not quite 0, hence the tolerance, while its sine rounds
  // to exactly 1.
  Call(sym::MatrixRotation, out, std::numbers::pi_v<float> / 2);
  const M34 quarter = ReadMatrix(out);
  EXPECT_NEAR(quarter[0], 0, 1e-6f);
  EXPECT_EQ(quarter[1], -1);
  EXPECT_EQ(quarter[4], 1);
  EXPECT_NEAR(quarter[5], 0, 1e-6f);
}

TEST_F(MatrixTest, ScaleAndTranslateInPlaceOrIntoAnotherMatrix) {
  struct Case {
    const char* name;
    bool in_place;
  };
  for (const Case& test : {Case{"into another", false}, Case{"in place", true}}) {
    SCOPED_TRACE(test.name);
    const uint32_t src = NewMatrix(kA);
    const uint32_t dst = test.in_place ? src : NewMatrix(kB);
    Call(sym::MatrixScale2D, src, dst, 1.3f, -0.7f);
    // The translation is scaled as well: 0.11 * 1.3 is about 0.143 and 5.5 * -0.7 about -3.85.
    EXPECT_EQ(ReadMatrix(dst), reference::ScaleXY(kA, 1.3f, -0.7f));

    WriteMatrix(src, kA);
    // In place, dst is src, and writing kB here would destroy the operand just restored.
    if (!test.in_place) WriteMatrix(dst, kB);
    Call(sym::MatrixTranslate2D, src, dst, 0.37f, -12.5f);
    // The offsets are added unscaled: 0.11 + 0.37 is about 0.48 and 5.5 - 12.5 is -7.
    EXPECT_EQ(ReadMatrix(dst), reference::TranslateXY(kA, 0.37f, -12.5f)) << "the linear part is copied";
  }
}

// A routine that stored elements while still reading its factors would use overwritten values when
// out is a or b. Both factors are made anew for each case, since the call may replace one.
TEST_F(MatrixTest, MultiplyMayWriteOverEitherFactor) {
  const M34 expected = reference::Multiply(kA, kB);
  struct Case {
    const char* name;
    int out;  // 0 another matrix, 1 a, 2 b
  };
  for (const Case& test : {Case{"separate", 0}, Case{"out is a", 1}, Case{"out is b", 2}}) {
    SCOPED_TRACE(test.name);
    const uint32_t a = NewMatrix(kA);
    const uint32_t b = NewMatrix(kB);
    const uint32_t out = test.out == 1 ? a : test.out == 2 ? b : NewMatrix(reference::Identity34());
    Call(sym::MatrixMultiply3x4, a, b, out);
    EXPECT_EQ(ReadMatrix(out), expected);
  }
}

TEST_F(MatrixTest, LookAtBuildsTheCameraView) {
  struct Case {
    V3 eye, up, at;
  };
  // In the first case z is (0, 0, 1), x is (1, 0, 0) and y is (0, 1, 0), so the third row ends in
  // -100, the eye's distance negated. The last case has an up vector that is neither of unit
  // length nor square to the view.
  for (const Case& test : {Case{{0, 0, 100}, {0, 1, 0}, {0, 0, 0}}, Case{{320.5f, 240.25f, 415.7f}, {0, 1, 0}, {320.5f, 240.25f, 0}},
                           Case{{3.3f, -1.1f, 7.9f}, {0.2f, 0.9f, -0.1f}, {-0.4f, 2.6f, 1.7f}}}) {
    SCOPED_TRACE(test.eye.x);
    const uint32_t out = NewMatrix(kA);
    Call(sym::MatrixLookAt, out, NewVector(test.eye), NewVector(test.up), NewVector(test.at));
    EXPECT_EQ(ReadMatrix(out), reference::LookAt(test.eye, test.up, test.at));
  }
}

TEST_F(MatrixTest, DegenerateCamerasGiveNonFiniteRows) {
  struct Case {
    const char* name;
    V3 eye, up, at;
  };
  // Eye at the target gives a zero difference, and 0 times the infinite inverse length is NaN. In
  // the second case z is (0, 1, 0), so up x z is zero and the x row fails in the same way.
  for (const Case& test : {Case{"eye at the target", {1, 2, 3}, {0, 1, 0}, {1, 2, 3}},
                           Case{"up along the view", {0, 5, 0}, {0, 1, 0}, {0, 0, 0}}}) {
    SCOPED_TRACE(test.name);
    const uint32_t out = NewMatrix(kA);
    Call(sym::MatrixLookAt, out, NewVector(test.eye), NewVector(test.up), NewVector(test.at));
    EXPECT_FALSE(std::isfinite(ReadMatrix(out)[0])) << "no guard against a zero length";
  }
}

TEST_F(MatrixTest, CrossAndNormalizeMayWriteOverTheirInput) {
  const V3 a{0.3f, -1.7f, 2.9f};
  const V3 b{1.1f, 0.2f, -0.35f};
  struct Case {
    const char* name;
    int out;  // 0 another vector, 1 a, 2 b
  };
  for (const Case& test : {Case{"separate", 0}, Case{"out is a", 1}, Case{"out is b", 2}}) {
    SCOPED_TRACE(test.name);
    const uint32_t va = NewVector(a);
    const uint32_t vb = NewVector(b);
    const uint32_t out = test.out == 1 ? va : test.out == 2 ? vb : NewVector({9, 9, 9});
    Call(sym::Vec3Cross, va, vb, out);
    // The x component is 0.595 - 0.58, about 0.015; so much cancels that a product rounded at the
    // wrong step becomes visible.
    EXPECT_EQ(ReadVector(out), Components(reference::Cross(a, b)));
  }

  const uint32_t v = NewVector(a);
  const uint32_t unit = NewVector({9, 9, 9});
  Call(sym::Vec3Normalize, v, unit);
  EXPECT_EQ(ReadVector(unit), Components(reference::Normalise(a)));
  Call(sym::Vec3Normalize, v, v);
  EXPECT_EQ(ReadVector(v), Components(reference::Normalise(a))) << "in place";

  const uint32_t zero = NewVector({0, 0, 0});
  Call(sym::Vec3Normalize, zero, zero);
  EXPECT_FALSE(std::isfinite(ReadVector(zero)[0])) << "no guard against a zero vector";
}

}  // namespace
}  // namespace orvane::main_image
