// Every defined ALU vector and scalar operation, translated, compiled and run
// on the device for 16 pixels of different operands, against what the
// operation means.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vulkan_harness.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// Vector and scalar opcodes are numbered separately, so op has a meaning only together with the
// vector flag.
struct AluCase {
  const char* name;
  bool vector;
  uint32_t op;
  float tolerance = 1e-5f;  // relative, or absolute below 1
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const AluCase& c, std::ostream* os) { *os << (c.vector ? "vector " : "scalar ") << c.op; }

// These six scalar opcodes combine a float constant with a register, so they need operands of
// their own in Instruction and in Reference. The two functions must agree on this choice, or the
// expected values would belong to other inputs.
bool ConstantForm(const AluCase& c) { return !c.vector && c.op >= 42 && c.op <= 47; }

// The instruction under test writes r13 (the scalar result to all four
// components). Vector operands are r10, r11 and r12; scalar operands r12.x
// and r12.y, or for the constant forms float constant 32 + a0 (w) and r10.x
// (r11.x for the odd opcodes).
Alu Instruction(const AluCase& c) {
  Alu alu;
  if (c.vector) {
    alu.vectorOp = c.op;
    alu.vectorDest = 13;
    alu.vectorMask = 0xF;
    // Cube-map coordinates read their direction as z, w, x of the operand.
    alu.src1 = Temp(10, c.op == 18 ? "zzxy" : "xyzw");
    alu.src2 = Temp(11);
    alu.src3 = Temp(12);
  } else {
    alu.scalarOp = c.op;
    alu.scalarDest = 13;
    alu.scalarMask = 0xF;
    if (ConstantForm(c)) {
      alu.src1 = Temp(10);
      alu.src2 = Temp(11);
      alu.src3 = AluSource{32, true, 0x08};
      // Relative addressing through a0 lets each pixel read a different constant, just as the
      // other forms see different register values per pixel.
      alu.relativeFirst = alu.relativeA0 = true;
    } else {
      alu.src3 = AluSource{12, true, 0x41};
    }
  }
  return alu;
}

// Computes on the CPU what pixel p should produce, from the same operands that the shader loads.
// For the constant forms, the first input is w of operand c and the low opcode bit picks the
// second: 42 takes x of operand a, 43 takes x of operand b.
AluEffect Reference(const AluCase& c, const PixelOperands& o, uint32_t p) {
  if (c.vector) return VectorReference(c.op, o.a[p], o.b[p], o.c[p], false);
  if (ConstantForm(c)) {
    return ScalarReference(c.op, o.c[p][3], (c.op & 1) ? o.b[p][0] : o.a[p][0], float(p), false);
  }
  return ScalarReference(c.op, o.c[p][0], o.c[p][1], float(p), false);
}

// The allowance grows with the expected value but never falls below the tolerance itself: at 1e-5,
// an expected 200 may be off by 0.002 and an expected 0.01 by 0.00001. The equality check comes
// first because equal infinities have a NaN difference. A NaN result fails every comparison.
bool Near(float got, float want, float tolerance) {
  if (got == want) return true;
  return std::abs(got - want) <= tolerance * std::max(1.0f, std::abs(want));
}

// The harness is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AluOnDeviceTest : public ShaderHarnessTest, public ::testing::WithParamInterface<AluCase> {};

// One draw covers one opcode. The program loads the operands, runs the instruction and exports its
// result to target 0 and the state of p0 to target 1.
TEST_P(AluOnDeviceTest, MatchesTheReference) {
  const AluCase& c = GetParam();
  const PixelOperands operands;
  std::vector<InstructionWords> list = LoadPixelOperands();
  list.push_back(Encode(Instruction(c)));
  // r14 = 1 where p0 is set afterwards.
  Alu predicate = Move(14, Constant(kOneConstant));
  // The move runs only where p0 is set. Elsewhere r14 is expected to read as 0, which is how the
  // predicate becomes visible in the second target.
  predicate.predicated = true;
  list.push_back(Encode(predicate));
  list.push_back(Encode(ExportTemp(0, 13)));
  list.push_back(Encode(ExportTemp(1, 14)));
  // Mask 0x3 declares outputs 0 and 1 and has to agree with the two targets requested from the
  // pipeline.
  const ContainerSpec spec = PixelProgram(list, 0x3);
  PipelineOptions options;
  options.targets = 2;
  DrawInputs inputs;
  operands.placeIn(inputs);
  const Frame frame = Render(spec, inputs, options);
  ASSERT_EQ(frame.targets.size(), 2u);

  uint32_t checked = 0;  // pixels with a defined result
  for (uint32_t p = 0; p < kPixels; ++p) {
    const AluEffect want = Reference(c, operands, p);
    const Float4& value = frame.targets[0][p];
    const Float4& predicateSet = frame.targets[1][p];
    // A killed pixel writes neither target, so both must still hold the clear colour. Its value
    // and predicate cannot be observed, and the remaining checks are skipped.
    if (want.killed) {
      EXPECT_EQ(value, kClearColour) << "pixel " << p << " is not killed";
      EXPECT_EQ(predicateSet, kClearColour) << "pixel " << p << " is not killed";
      ++checked;
      continue;
    }
    EXPECT_EQ(predicateSet[0], want.predicate ? 1.0f : 0.0f) << "p0 of pixel " << p;
    // No reference value means the result is undefined for these operands. The predicate has been
    // compared by then, but the pixel does not count as checked.
    if (!want.value) continue;
    ++checked;
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(Near(value[i], (*want.value)[i], c.tolerance))
          << "pixel " << p << " component " << "xyzw"[i] << ": " << value[i] << ", expected "
          << (*want.value)[i];
    }
  }
  // Without this, an opcode whose reference is undefined for every pixel would pass with none of
  // its results compared.
  EXPECT_GT(checked, 0u);
}

// GoogleTest requires these names to be unique within one instantiation, so Add can appear in both
// lists below thanks to their different prefixes.
std::string CaseName(const ::testing::TestParamInfo<AluCase>& info) { return info.param.name; }

// Covers vector opcodes 0 to 29 without gaps, all with the default tolerance.
INSTANTIATE_TEST_SUITE_P(
    Vector, AluOnDeviceTest,
    ::testing::Values(
        AluCase{"Add", true, 0}, AluCase{"Multiply", true, 1}, AluCase{"Maximum", true, 2},
        AluCase{"Minimum", true, 3}, AluCase{"SetIfEqual", true, 4}, AluCase{"SetIfGreater", true, 5},
        AluCase{"SetIfGreaterOrEqual", true, 6}, AluCase{"SetIfNotEqual", true, 7},
        AluCase{"Fraction", true, 8}, AluCase{"Truncate", true, 9}, AluCase{"Floor", true, 10},
        AluCase{"MultiplyAdd", true, 11}, AluCase{"SelectIfZero", true, 12},
        AluCase{"SelectIfNotNegative", true, 13}, AluCase{"SelectIfPositive", true, 14},
        AluCase{"Dot4", true, 15}, AluCase{"Dot3", true, 16}, AluCase{"Dot2Add", true, 17},
        AluCase{"CubeCoordinates", true, 18}, AluCase{"MaximumOfFour", true, 19},
        AluCase{"SetPredicateEqualPush", true, 20}, AluCase{"SetPredicateNotEqualPush", true, 21},
        AluCase{"SetPredicateGreaterPush", true, 22}, AluCase{"SetPredicateGreaterOrEqualPush", true, 23},
        AluCase{"KillIfEqual", true, 24}, AluCase{"KillIfGreater", true, 25},
        AluCase{"KillIfGreaterOrEqual", true, 26}, AluCase{"KillIfNotEqual", true, 27},
        AluCase{"DistanceVector", true, 28}, AluCase{"MaximumAndAddress", true, 29}),
    CaseName);

// Covers scalar opcodes 0 to 50 except 41. Sine and cosine get a wider tolerance of 1e-3, as
// shader implementations may approximate them more coarsely than the basic arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Scalar, AluOnDeviceTest,
    ::testing::Values(
        AluCase{"Add", false, 0}, AluCase{"AddPrevious", false, 1}, AluCase{"Multiply", false, 2},
        AluCase{"MultiplyPrevious", false, 3}, AluCase{"MultiplyPreviousSecond", false, 4},
        AluCase{"Maximum", false, 5}, AluCase{"Minimum", false, 6}, AluCase{"SetIfZero", false, 7},
        AluCase{"SetIfPositive", false, 8}, AluCase{"SetIfNotNegative", false, 9},
        AluCase{"SetIfNotZero", false, 10}, AluCase{"Fraction", false, 11}, AluCase{"Truncate", false, 12},
        AluCase{"Floor", false, 13}, AluCase{"Exponent", false, 14}, AluCase{"LogarithmClamped", false, 15},
        AluCase{"Logarithm", false, 16}, AluCase{"ReciprocalClamped", false, 17},
        AluCase{"ReciprocalFixed", false, 18}, AluCase{"Reciprocal", false, 19},
        AluCase{"ReciprocalSquareRootClamped", false, 20}, AluCase{"ReciprocalSquareRootFixed", false, 21},
        AluCase{"ReciprocalSquareRoot", false, 22}, AluCase{"MaximumAndAddress", false, 23},
        AluCase{"MaximumAndAddressFloored", false, 24}, AluCase{"Subtract", false, 25},
        AluCase{"SubtractPrevious", false, 26}, AluCase{"SetPredicateIfZero", false, 27},
        AluCase{"SetPredicateIfNotZero", false, 28}, AluCase{"SetPredicateIfPositive", false, 29},
        AluCase{"SetPredicateIfNotNegative", false, 30}, AluCase{"InvertPredicate", false, 31},
        AluCase{"PopPredicate", false, 32}, AluCase{"ClearPredicate", false, 33},
        AluCase{"RestorePredicate", false, 34}, AluCase{"KillIfZero", false, 35},
        AluCase{"KillIfPositive", false, 36}, AluCase{"KillIfNotNegative", false, 37},
        AluCase{"KillIfNotZero", false, 38}, AluCase{"KillIfOne", false, 39},
        AluCase{"SquareRoot", false, 40}, AluCase{"MultiplyConstantEven", false, 42},
        AluCase{"MultiplyConstantOdd", false, 43}, AluCase{"AddConstantEven", false, 44},
        AluCase{"AddConstantOdd", false, 45}, AluCase{"SubtractFromConstantEven", false, 46},
        AluCase{"SubtractFromConstantOdd", false, 47}, AluCase{"Sine", false, 48, 1e-3f},
        AluCase{"Cosine", false, 49, 1e-3f}, AluCase{"RetainPrevious", false, 50}),
    CaseName);

}  // namespace
}  // namespace orvane::shader_recompiler
