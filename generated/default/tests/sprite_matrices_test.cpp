/*
 * Runs the image's matrix routines and its inline vertex draw in guest memory and checks what they
 * leave there. The matrix tests write sixteen floats row by row, call a routine by its symbol,
 * read the result back and compare it exactly with arithmetic repeated here in a fixed order of
 * rounding. The vertex tests add a chain of draw context, graphics device and device, and put
 * doubles in place of the device's begin and end calls. The begin double records its arguments and
 * hands out a buffer, so a test can see both the request and the copied bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/graphics_device.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/matrix_reference.h"

namespace orvane::main_image {
namespace {

using reference::Fma;
using reference::M44;
using reference::Mul;
using reference::R;

// Values whose products round, so that a missed fused step shows.
const M44 kA = {0.3f, -1.7f, 2.9f, 0.11f, 1.3f, 0.7f, -0.45f, 5.5f, -2.2f, 0.9f, 1.05f, -3.3f, 4.1f, -0.3f, 0.6f, 1.7f};
const M44 kB = {1.1f, 0.2f, -0.35f, 7.7f, -0.6f, 2.4f, 0.15f, -1.9f, 0.8f, -1.3f, 3.7f, 0.01f, 9, 9, 9, 9};

float& At(M44& m, int i, int j) { return m[4 * i + j]; }

// Treats b as if its last row were 0 0 0 1: row 3 of b is not read, and a's last column is added
// only for j == 3. The terms go in the order 1, 2, 0, because each step rounds and another order
// could change the last bit, which the exact comparisons would report. The matrices come by value
// since At needs something it may modify.
M44 Product(M44 a, M44 b) {
  M44 out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float t = Mul(At(a, i, 1), At(b, 1, j));
      t = Fma(At(b, 2, j), At(a, i, 2), t);
      t = Fma(At(b, 0, j), At(a, i, 0), t);
      if (j == 3) t = reference::Add(t, At(a, i, 3));
      At(out, i, j) = t;
    }
  }
  return out;
}

// Row 1 becomes row0 * s + row1 * c and row 0 becomes row0 * c - row1 * s. Both read the untouched
// m and write to out; working in place would feed the new row 1 into row 0.
M44 RotatedZ(M44 m, float angle) {
  const float c = R(std::cos(double(angle)));
  const float s = R(std::sin(double(angle)));
  M44 out = m;
  for (int j = 0; j < 4; ++j) {
    At(out, 1, j) = Fma(At(m, 0, j), s, Mul(At(m, 1, j), c));
    At(out, 0, j) = Fma(At(m, 1, j), -s, Mul(At(m, 0, j), c));
  }
  return out;
}

class SpriteMatricesTest : public MainImageTest {
 protected:
  SpriteMatricesTest() {
    // The routines read their constants from the image's data, so these must be set before a call.
    // The expected projection below is built on the same 0.5, 2 and -1.
    Poke<float>(Addr(sym::ZeroFloat), 0.0f);
    Poke<float>(Addr(sym::OneFloat), 1.0f);
    Poke<float>(Addr(sym::OneHalf), 0.5f);
    Poke<float>(Addr(sym::OrthoScale), 2.0f);
    Poke<float>(Addr(sym::DepthScale), -1.0f);
  }

  uint32_t NewMatrix(const M44& m) {
    const uint32_t at = Alloc(64);
    WriteMatrix(at, m);
    return at;
  }
  void WriteMatrix(uint32_t at, const M44& m) {
    for (uint32_t k = 0; k < 16; ++k) Poke<float>(at + 4 * k, m[k]);
  }
  M44 ReadMatrix(uint32_t at) {
    M44 m{};
    for (uint32_t k = 0; k < 16; ++k) m[k] = Peek<float>(at + 4 * k);
    return m;
  }
};

TEST_F(SpriteMatricesTest, RotationTurnsOnlyTheFirstTwoRows) {
  for (float angle : {0.0f, 0.4f, -2.3f, 3.14159265f}) {
    SCOPED_TRACE(angle);
    const uint32_t m = NewMatrix(kA);
    Call(sym::RotateMatrixZ, m, angle);
    EXPECT_EQ(ReadMatrix(m), RotatedZ(kA, angle));
  }

  const uint32_t m = NewMatrix(kA);
  Call(sym::RotateMatrixZ, m, 0.0f);
  EXPECT_EQ(ReadMatrix(m), kA) << "angle 0 keeps every row";

  Call(sym::RotateMatrixZ, m, 0.7f);
  Call(sym::RotateMatrixZ, m, -0.7f);
  const M44 back = ReadMatrix(m);
  // Turning forth and back rounds twice, so the first two rows (elements 0 to 7) only come back
  // within a tolerance, while the other eight must be identical.
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(back[k], kA[k], 1e-5f) << k;
  for (int k = 8; k < 16; ++k) EXPECT_EQ(back[k], kA[k]) << "rows 2 and 3 untouched";
}

TEST_F(SpriteMatricesTest, ProductMayWriteOverEitherFactorAndIgnoresTheLastRowOfB) {
  const M44 expected = Product(kA, kB);
  M44 other_row3 = kB;
  // A NaN spreads through any sum it enters and is unequal even to itself, so a single read of
  // this row would fail the comparison.
  for (int j = 0; j < 4; ++j) At(other_row3, 3, j) = std::nanf("");
  EXPECT_EQ(Product(kA, other_row3), expected) << "the reference never reads it either";

  struct Case {
    const char* name;
    int out;  // 0 another matrix, 1 a, 2 b
  };
  for (const Case& test : {Case{"separate", 0}, Case{"out is a", 1}, Case{"out is b", 2}}) {
    SCOPED_TRACE(test.name);
    const uint32_t a = NewMatrix(kA);
    const uint32_t b = NewMatrix(other_row3);
    // For 1 and 2 the result lands on a factor, which only works if the inputs are read before
    // they are overwritten. Both factors are allocated anew for each case, as the call may destroy
    // them.
    const uint32_t out = test.out == 1 ? a : test.out == 2 ? b : NewMatrix({});
    Call(sym::MatrixProduct, out, a, b);
    EXPECT_EQ(ReadMatrix(out), expected);
  }

  const M44 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const uint32_t out = NewMatrix({});
  Call(sym::MatrixProduct, out, NewMatrix(kA), NewMatrix(identity));
  EXPECT_EQ(ReadMatrix(out), kA);
}

TEST_F(SpriteMatricesTest, ProjectionOfTheDrawingArea) {
  for (auto [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{640.0f, 480.0f}, std::pair{3.0f, 7.0f}}) {
    SCOPED_TRACE(w);
    const uint32_t out = NewMatrix(kA);
    Call(sym::OrthoProjectionMatrix, out, w, h);
    const M44 m = ReadMatrix(out);
    // The area runs from 0.5 to w + 0.5 across and 0.5 to h + 0.5 down. For 3 by 7 that gives 2/3
    // and -4/3 in the first row, so x = 0.5 maps to -1 and x = 3.5 to 1; the second row gets -2/7
    // and 8/7, which puts y = 0.5 at 1 and y = 7.5 at -1.
    const float l = 0.5f, r = R(0.5 + double(w)), b = R(double(h) + 0.5);
    const M44 expected = {R(2.0 / double(R(double(r) - l))), 0, 0, R(double(R(double(r) + l)) / double(R(l - double(r)))),
                          0, R(2.0 / double(R(l - double(b)))), 0, R(double(R(double(b) + l)) / double(R(double(b) - l))),
                          0, 0, -1, 0,
                          0, 0, 0, 1};
    EXPECT_EQ(m, expected);
    EXPECT_NEAR(m[0], 2 / w, 1e-6f);
    EXPECT_NEAR(m[5], -2 / h, 1e-6f);
    EXPECT_NEAR(m[3], -(w + 1) / w, 1e-5f);
    EXPECT_NEAR(m[7], (h + 1) / h, 1e-5f);
  }

  // The last diagonal entry is the image's one, bit for bit (here a NaN).
  Poke<uint32_t>(Addr(sym::OneFloat), 0x7FA00001);
  const uint32_t out = NewMatrix(kA);
  Call(sym::OrthoProjectionMatrix, out, 100.0f, 100.0f);
  // Element 15 lies at byte 60. It is compared as an integer because a NaN would not equal itself
  // as a float.
  EXPECT_EQ(Peek<uint32_t>(out + 60), 0x7FA00001u);
}

class VertexArrayTest : public SpriteMatricesTest {
 protected:
  static constexpr uint32_t kMaxBytes = 4u << 20;

  VertexArrayTest() {
    device_ = Alloc(kDeviceSize);
    const uint32_t gd = HeapAlloc(sizeof(GraphicsDevice));
    Poke<uint32_t>(gd + offsetof(GraphicsDevice, device), device_);
    const uint32_t dc = HeapAlloc(sizeof(DrawContext));
    Poke<uint32_t>(dc + offsetof(DrawContext, graphics_device), gd);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);
    // Each entry differs from its index, so a recorded type of 106 proves that kind 6 went through
    // the table.
    for (uint32_t k = 0; k < 8; ++k) Poke<uint32_t>(Addr(sym::PrimitiveKindTable) + 4 * k, 100 + k);
    space_ = Alloc(kMaxBytes);

    RegisterRoutine(ThisImage(), sym::D3DDevice_BeginVertices, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      begins_.push_back({uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r6)});
      ctx.r3 = space_;
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_EndVertices, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      ++ends_;
    });
  }

  struct Begin {
    uint32_t type, count, stride;
    bool operator==(const Begin&) const = default;
  };

  uint32_t Layout(uint32_t stride) {
    const uint32_t layout = Alloc(8);
    Poke<uint32_t>(layout + 4, stride);
    return layout;
  }

  uint32_t device_ = 0;
  uint32_t space_ = 0;
  std::vector<Begin> begins_;
  int ends_ = 0;
};

TEST_F(VertexArrayTest, CopiesTheVerticesIntoTheInlineDraw) {
  struct Case {
    uint32_t kind;
    uint32_t count;
    uint32_t drawn;
  };
  // Kind 6 draws only 4 of its 5 vertices; the other kinds listed keep their count, odd or not.
  for (const Case& test : {Case{6, 5, 4}, Case{4, 5, 5}, Case{0, 1, 1}, Case{7, 3, 3}}) {
    SCOPED_TRACE(test.kind);
    begins_.clear();
    ends_ = 0;
    const uint32_t vertices = Alloc(5 * 12);
    // The source bytes run from 1 to 60 and the target is cleared, so a zero after the drawn
    // vertices means that copying stopped there. With 4 vertices of 12 bytes, byte 48 must be 0
    // where the source has 49.
    for (uint32_t k = 0; k < 5 * 12; ++k) Poke<uint8_t>(vertices + k, uint8_t(k + 1));
    std::memset(base() + space_, 0, 4096);

    Call(sym::DrawVertexArray, test.kind, Layout(12), test.count, vertices);
    EXPECT_EQ(begins_, (std::vector<Begin>{{100 + test.kind, test.drawn, 12}}));
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(std::memcmp(base() + space_, base() + vertices, 12 * test.drawn), 0);
    EXPECT_EQ(Peek<uint8_t>(space_ + 12 * test.drawn), 0) << "nothing past the drawn vertices";
  }
}

// Draws the device could not take, or a kind past the table, are dropped.
TEST_F(VertexArrayTest, RefusesEmptyOversizedAndUnknownDraws) {
  struct Case {
    const char* name;
    uint32_t kind;
    uint32_t count;
    uint32_t stride;
  };
  // The oversized case asks for 262145 * 16 = 4194320 bytes, 16 more than the limit. In the
  // wrapping case 0x40000001 * 16 is 16 in 32 bits, so a limit checked on the wrapped product
  // would let it through. Kind 8 is the first index after the eight table entries.
  for (const Case& test : {Case{"no vertices", 4, 0, 12}, Case{"kind 6 with one vertex", 6, 1, 12},
                           Case{"kind 6 with none", 6, 0, 12}, Case{"over 4 MB", 4, kMaxBytes / 16 + 1, 16},
                           Case{"a product that wraps", 4, 0x40000001, 16}, Case{"kind past the table", 8, 3, 12},
                           Case{"huge kind", 0xFFFFFFFF, 3, 12}}) {
    SCOPED_TRACE(test.name);
    Call(sym::DrawVertexArray, test.kind, Layout(test.stride), test.count, space_);
    EXPECT_TRUE(begins_.empty());
    EXPECT_EQ(ends_, 0);
  }

  // 262144 * 16 is the limit itself, so the bound is inclusive. The list holds just this draw
  // because the loop above recorded none.
  Call(sym::DrawVertexArray, uint32_t{4}, Layout(16), kMaxBytes / 16, Alloc(kMaxBytes));
  EXPECT_EQ(begins_, (std::vector<Begin>{{104, kMaxBytes / 16, 16}})) << "exactly 4 MB is taken";
}

}  // namespace
}  // namespace orvane::main_image
