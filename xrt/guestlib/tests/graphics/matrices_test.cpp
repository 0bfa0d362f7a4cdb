/*
 * Checks scaling, multiplication and transposition of 4x4 float matrices in guest memory.
 * Addresses go in from r3 on, scale factors in f1 to f3, and the result is read back from the
 * output address, which must also be returned in r3 where that is checked. Product is the host
 * model for multiplication and compares exactly, so rounding and order of addition matter.
 */
#include <gtest/gtest.h>

#include <array>

#include "graphics_test.h"

namespace xrt::graphics {
namespace {

using Values = std::array<float, 16>;

class MatrixTest : public GraphicsTest {
 protected:
  uint32_t NewMatrix(const Values& values) {
    const uint32_t matrix = Alloc(64);
    Store(matrix, values);
    return matrix;
  }
  void Store(uint32_t matrix, const Values& values) {
    // The rows lie one after the other: row 3, column 0 is value 12, at byte 48.
    for (uint32_t i = 0; i < 16; ++i) Poke<float>(matrix + 4 * i, values[i]);
  }
  Values Load(uint32_t matrix) {
    Values values;
    for (uint32_t i = 0; i < 16; ++i) values[i] = Peek<float>(matrix + 4 * i);
    return values;
  }
};

// a * b with each product and each partial sum rounded to single precision,
// the sum taken left to right.
Values Product(const Values& a, const Values& b) {
  Values out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // volatile makes each product and partial sum be stored as a float, which keeps the compiler
      // from fusing a multiply with an add or carrying extra precision.
      volatile float sum = a[4 * i] * b[j];
      for (int k = 1; k < 4; ++k) {
        volatile float term = a[4 * i + k] * b[4 * k + j];
        sum = sum + term;
      }
      out[4 * i + j] = sum;
    }
  }
  return out;
}

// Row 1 of kA holds 1e8, 1, -1e8, 1 and column 1 of kB is all ones, so their product is the plain
// sum of that row, where the rounding shows.
const Values kA = {1.1f, -2.5f, 3.25f, 0.1f, 1e8f, 1, -1e8f, 1, 0.3f, 0.7f, -0.9f, 1.3f, 5, 6, 7, 1};
const Values kB = {0.2f, 1, 0, 1, 1.7f, 1, 3, 1, -4.5f, 1, 0.5f, 1, 9, 1, -1, 1};

TEST_F(MatrixTest, ScalingPutsTheFactorsOnTheDiagonal) {
  // Filled with 9 so that an element the routine fails to write, zeros included, stands out.
  const uint32_t out = NewMatrix(Values{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  ctx().r3 = out;
  ctx().f1 = 2.0;
  ctx().f2 = -3.0;
  ctx().f3 = 0.5;
  Call("D3DXMatrixScaling");
  EXPECT_EQ(ctx().r3, out);
  EXPECT_EQ(Load(out), (Values{2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}));
}

// A * B applies A first: a point scaled by A, then moved by B's last row.
TEST_F(MatrixTest, MultiplyAppliesTheLeftMatrixFirst) {
  const uint32_t scale = NewMatrix(Values{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  const uint32_t move = NewMatrix(Values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1});
  const uint32_t out = Alloc(64);
  ctx().r3 = out;
  ctx().r4 = scale;
  ctx().r5 = move;
  Call("D3DXMatrixMultiply");
  EXPECT_EQ(ctx().r3, out);
  // The last row tells the order: the other way round, the offsets would be scaled too and come
  // out as 20, 40, 60.
  EXPECT_EQ(Load(out), (Values{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 20, 30, 1}));
}

TEST_F(MatrixTest, MultiplyRoundsEveryStepToSingle) {
  struct Case {
    const char* what;
    bool out_is_a;
    bool out_is_b;
  } cases[] = {
      {"into a third matrix", false, false},
      {"into the left operand", true, false},
      {"into the right operand", false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Fresh operands for every case, since the output may replace one of them. There an element
    // written too early would spoil products still to be formed.
    const uint32_t a = NewMatrix(kA);
    const uint32_t b = NewMatrix(kB);
    const uint32_t out = test.out_is_a ? a : test.out_is_b ? b : Alloc(64);
    ctx().r3 = out;
    ctx().r4 = a;
    ctx().r5 = b;
    Call("D3DXMatrixMultiply");
    EXPECT_EQ(ctx().r3, out);
    const Values product = Load(out);
    EXPECT_EQ(product, Product(kA, kB));
    // Row 1 times column 1: (1e8 + 1) rounds back to 1e8, so the sum is 1,
    // where a wider intermediate would give 2.
    EXPECT_EQ(product[4 + 1], 1.0f);
  }
}

TEST_F(MatrixTest, MultiplyOfAMatrixByItself) {
  // One address serves as output and both operands, so each element written replaces a value that
  // either side may still need.
  const uint32_t a = NewMatrix(kA);
  ctx().r3 = a;
  ctx().r4 = a;
  ctx().r5 = a;
  Call("D3DXMatrixMultiply");
  EXPECT_EQ(Load(a), Product(kA, kA));
}

TEST_F(MatrixTest, TransposeSwapsRowsAndColumns) {
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "into another matrix");
    const uint32_t in = NewMatrix(kA);
    const uint32_t out = in_place ? in : Alloc(64);
    ctx().r3 = out;
    ctx().r4 = in;
    Call("D3DXMatrixTranspose");
    EXPECT_EQ(ctx().r3, out);
    // Compared with kA on the host, because in place the guest input is gone. Values 1 and 4 must
    // trade places, 1e8 and -2.5, so one has to be kept while the other is written.
    const Values transposed = Load(out);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_EQ(transposed[4 * i + j], kA[4 * j + i]) << i << "," << j;
  }
}

}  // namespace
}  // namespace xrt::graphics
