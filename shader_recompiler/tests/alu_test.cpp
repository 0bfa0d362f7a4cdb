/*
 * Checks the HLSL text that translateAlu writes for single instructions, and the state it records
 * beside that text. Small helpers build an instruction description, Encode turns it into
 * instruction words, and a recompiler whose fields are set by hand translates it without a
 * container. The table covers forms where only the text matters; the tests after it prepare or
 * inspect fields such as the used constants, the shader flags and the output names. Most
 * comparisons are exact, so a change of spacing or statement order in the emitted text fails them.
 */
#include <gtest/gtest.h>

#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using testing::Alu;
using testing::AluSource;
using testing::Encode;
using testing::SourceSwizzle;

// A temporary register operand; the swizzle is given as the letters that the emitted text shows
// for x, y, z and w.
AluSource T(uint32_t reg, std::string_view swizzle = "xyzw") {
  return AluSource{reg, true, SourceSwizzle(swizzle)};
}
// A float constant operand. The encoded swizzle 0 reads the components in place, as in g_C(5).xyz,
// so it needs no SourceSwizzle call.
AluSource K(uint32_t index) { return AluSource{index, false, 0}; }

// Mask bit 0 stands for x and bit 3 for w, so 0xB writes x, y and w. A zero mask writes no vector
// result. Source 3 matters even to operations with two operands, because the scalar half of the
// instruction reads it too.
Alu Vector(uint32_t op, uint32_t dest, uint32_t mask, AluSource a, AluSource b = T(0),
           AluSource c = T(0)) {
  Alu alu;
  alu.vectorOp = op;
  alu.vectorDest = dest;
  alu.vectorMask = mask;
  alu.src1 = a;
  alu.src2 = b;
  alu.src3 = c;
  return alu;
}

// The scalar operation has no operands of its own here: it takes them from source 3 of the vector
// half, w first and x second, so T(3) with opcode 0 becomes r3.w + r3.x. The description is taken
// by value so that calls can be nested inside a table entry.
Alu WithScalar(Alu alu, uint32_t op, uint32_t dest, uint32_t mask) {
  alu.scalarOp = op;
  alu.scalarDest = dest;
  alu.scalarMask = mask;
  return alu;
}

// With `exports` set, the destination numbers name outputs instead of temporaries: in a pixel
// shader 0 is oC0 and 61 is oDepth.
Alu Exporting(Alu alu, bool zeroUnwritten = false) {
  alu.exports = true;
  alu.zeroUnwritten = zeroUnwritten;
  return alu;
}

// Translates one instruction at one tab of indentation.
std::string AluText(const Alu& alu, ShaderRecompiler& recompiler, bool pixel = true) {
  recompiler.isPixelShader = pixel;
  // Exports to outputs outside this mask are dropped, so a test that sets no mask gets one that
  // lets colour targets 0 and 1 and depth through. A mask the test has set is kept.
  if (pixel && recompiler.pixelOutputs == 0) recompiler.pixelOutputs = 0x1F;
  recompiler.indentation = 1;
  recompiler.translateAlu(Encode(alu));
  // This is all the text so far: a second call on the same recompiler returns the first
  // instruction's text as well.
  return recompiler.out;
}

// Uses a fresh recompiler, so neither text nor recorded state carries over between calls.
std::string AluText(const Alu& alu, bool pixel = true) {
  ShaderRecompiler recompiler;
  return AluText(alu, recompiler, pixel);
}

// `name` becomes part of the test name, so it has to be unique within the table and made of
// letters, digits and underscores.
struct AluCase {
  const char* name;
  Alu alu;
  std::string expected;
};

class AluTranslationTest : public ::testing::TestWithParam<AluCase> {};

TEST_P(AluTranslationTest, EmitsTheStatements) {
  EXPECT_EQ(AluText(GetParam().alu), GetParam().expected);
}

// Both halves share source 3: the vector half adds r2.xyz and the scalar half takes the reciprocal
// of r2.w. The saturation belongs to the vector half and must not appear around ps.
Alu SaturatedMultiplyAdd() {
  Alu alu = WithScalar(Vector(11, 0, 0x7, T(1), K(5), T(2)), 19, 3, 0x8);
  alu.vectorSaturate = true;
  return alu;
}

Alu PredicatedAdd(bool condition) {
  Alu alu = Vector(0, 0, 0x1, T(1), T(2));
  alu.predicated = true;
  alu.predicateCondition = condition;
  return alu;
}

// In the two ordering cases the swizzle xyzx makes the scalar operand r2.x. Vector mask 0x3 would
// overwrite that component before it is read, so ps is computed first; mask 0xC leaves it alone
// and the vector statement keeps its place. In an export, a component set in both masks receives
// the constant 1.0, not either result. In the last case scalar opcode 60 computes nothing, yet its
// destination still receives the ps left by earlier instructions.
INSTANTIATE_TEST_SUITE_P(
    Forms, AluTranslationTest,
    ::testing::Values(
        AluCase{"WorkedForm", SaturatedMultiplyAdd(),
                "\tr0.xyz = saturate(r1.xyz * g_C(5).xyz + r2.xyz);\n"
                "\tps = clamp(rcp(r2.w), -FLT_MAX, FLT_MAX);\n\tr3.w = ps;\n"},
        AluCase{"ClampedLogKeepsNegativeResults", WithScalar(Vector(0, 0, 0, T(0)), 15, 1, 0x1),
                "\tps = clamp(log2(r0.w), -FLT_MAX, FLT_MAX);\n\tr1.x = ps;\n"},
        AluCase{"ClampedReciprocalSquareRoot", WithScalar(Vector(0, 0, 0, T(0), T(0), T(4)), 22, 1, 0x1),
                "\tps = clamp(rsqrt(r4.w), -FLT_MAX, FLT_MAX);\n\tr1.x = ps;\n"},
        AluCase{"DepthExportWritesXOnly", Exporting(Vector(0, 61, 0x5, T(1), T(2)), true),
                "\toDepth.x = r1.x + r2.x;\n"},
        AluCase{"ExportSplitsVectorAndScalar",
                Exporting(WithScalar(Vector(1, 0, 0x7, T(1), T(2), T(3)), 0, 0, 0x8)),
                "\toC0.xyz = r1.xyz * r2.xyz;\n\tps = r3.w + r3.x;\n\toC0.w = ps;\n"},
        AluCase{"ExportWithBothMasksOnAComponentWritesOne",
                Exporting(WithScalar(Vector(0, 0, 0x8, T(1), T(2), T(3)), 0, 0, 0x8)),
                "\tps = r3.w + r3.x;\n\toC0.w = 1.0;\n"},
        AluCase{"ExportZeroesUnwrittenComponents", Exporting(Vector(0, 1, 0x1, T(1), T(2)), true),
                "\toC1.x = r1.x + r2.x;\n\toC1.y = 0.0;\n\toC1.z = 0.0;\n\toC1.w = 0.0;\n"},
        AluCase{"MaximumOfOneOperandIsTheOperand", Vector(2, 0, 0x3, T(1), T(1)),
                "\tr0.xy = r1.xy;\n"},
        AluCase{"DotProductReadsAllComponents", Vector(15, 0, 0x1, T(1), T(2)),
                "\tr0.x = dot(r1.xyzw, r2.xyzw);\n"},
        AluCase{"ThreeComponentDotProduct", Vector(16, 0, 0x3, T(1, "zyxw"), T(2)),
                "\tr0.xy = dot(r1.zyx, r2.xyz);\n"},
        AluCase{"VectorKillWithoutWriteComparesX", Vector(24, 0, 0, T(1, "yxzw"), T(2)),
                "\tclip(select(any(r1.y == r2.x), -1.0, 1.0));\n"},
        AluCase{"DistanceTakesWholeOperands", Vector(28, 0, 0x6, T(1), T(2)),
                "\tr0.yz = dst(r1.xyzw, r2.xyzw).yz;\n"},
        AluCase{"CubeTakesItsOwnComponents", Vector(18, 0, 0xB, T(1, "zzxy")),
                "\tr0.xyw = cube(r1.xyzz, cubeMapData).xyw;\n"},
        AluCase{"SetPredicatePushCombinesComponentwise", Vector(20, 0, 0x3, T(1), T(2)),
                "\tp0 = and(r1.xy == 0.0, r2.xy == 0.0).x;\n\tr0.xy = p0 ? 0.0 : r1.xy + 1.0;\n"},
        AluCase{"AddressRegisterFromW", Vector(30, 0, 0, T(1, "wzyx")),
                "\ta0 = (int)clamp(floor(r1.x + 0.5), -256.0, 255.0);\n"},
        AluCase{"ScalarReadingTheVectorDestinationGoesFirst",
                WithScalar(Vector(0, 2, 0x3, T(1), T(3), T(2, "xyzx")), 40, 5, 0x1),
                "\tps = sqrt(r2.x);\n\tr2.xy = r1.xy + r3.xy;\n\tr5.x = ps;\n"},
        AluCase{"ScalarReadingAnotherComponentStaysAfter",
                WithScalar(Vector(0, 2, 0xC, T(1), T(3), T(2, "xyzx")), 40, 5, 0x1),
                "\tr2.zw = r1.zw + r3.zw;\n\tps = sqrt(r2.x);\n\tr5.x = ps;\n"},
        AluCase{"PredicatedOnFalse", PredicatedAdd(false),
                "\tif (!p0)\n\t{\n\t\tr0.x = r1.x + r2.x;\n\t}\n"},
        AluCase{"PredicatedOnTrue", PredicatedAdd(true),
                "\tif (p0)\n\t{\n\t\tr0.x = r1.x + r2.x;\n\t}\n"},
        AluCase{"ScalarKill", WithScalar(Vector(0, 0, 0, T(0), T(0), T(6)), 36, 0, 0),
                "\tps = r6.w > 0.0;\n\tclip(select(ps != 0.0, -1.0, 1.0));\n"},
        AluCase{"ScalarSetPredicate", WithScalar(Vector(0, 0, 0, T(0), T(0), T(6)), 29, 0, 0),
                "\tp0 = r6.w > 0.0;\n\tps = select(p0, 0.0, 1.0);\n"},
        AluCase{"UndefinedOpcodesWriteNothing", WithScalar(Vector(31, 0, 0x1, T(1)), 60, 1, 0x1),
                "\ta0 = (int)clamp(floor(r1.w + 0.5), -256.0, 255.0);\n\tr1.x = ps;\n"}),
    [](const ::testing::TestParamInfo<AluCase>& info) { return info.param.name; });

TEST(AluOperandTest, RelativeConstantsMarkEveryConstant) {
  Alu alu = Vector(0, 0, 0x1, T(1), K(4));
  alu.relativeFirst = true;  // source 2 is the first constant operand after a temporary
  alu.relativeA0 = true;
  ShaderRecompiler recompiler;
  EXPECT_EQ(AluText(alu, recompiler), "\tr0.x = r1.x + g_C(4 + a0).x;\n");
  // The value of a0 is known only when the shader runs, so the register could be any of the 256
  // and all eight words must be full.
  for (uint32_t word : recompiler.usedFloatConstants) EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST(AluOperandTest, LiteralConstantsMarkNothing) {
  ShaderRecompiler recompiler;
  // A register in this set is printed as c6 instead of g_C(6) and leaves usedFloatConstants alone.
  recompiler.literalConstants.insert(6);
  EXPECT_EQ(AluText(Vector(0, 0, 0x1, T(1), K(6)), recompiler), "\tr0.x = r1.x + c6.x;\n");
  for (uint32_t word : recompiler.usedFloatConstants) EXPECT_EQ(word, 0u);
}

// Clearing the predicate reads no operand: the constant in source 3 is not
// marked as used.
TEST(AluOperandTest, AnOperationThatReadsNoOperandMarksNothing) {
  ShaderRecompiler recompiler;
  EXPECT_EQ(AluText(WithScalar(Vector(0, 0, 0, T(0), T(0), K(7)), 33, 0, 0), recompiler),
            "\tp0 = false;\n\tps = FLT_MAX;\n");
  // Reading source 3 would have set bit 7 of word 0.
  for (uint32_t word : recompiler.usedFloatConstants) EXPECT_EQ(word, 0u);
}

TEST(AluOperandTest, NamedConstantsAndArrays) {
  ShaderRecompiler recompiler;
  recompiler.floatConstants[3] = ConstantDescription{"Tint", 2, 3, 1};
  // Each register of an array has its own entry, all with the description of the whole array. The
  // element is the register minus the first one, so c12 becomes Bones(12 - 10), which is Bones(2).
  for (uint16_t r = 10; r < 14; ++r) recompiler.floatConstants[r] = ConstantDescription{"Bones", 2, 10, 4};
  Alu alu = Vector(11, 0, 0x1, K(3), K(12), T(1));
  EXPECT_EQ(AluText(alu, recompiler), "\tr0.x = Tint.x * Bones(2).x + r1.x;\n");
  // Only the registers actually read are marked, not the remaining elements of the array.
  EXPECT_EQ(recompiler.usedFloatConstants[0], (1u << 3) | (1u << 12));
}

TEST(AluExportTest, UnwrittenTargetsAndDepthAreNotExported) {
  ShaderRecompiler recompiler;
  recompiler.pixelOutputs = 0x2;  // only target 1
  recompiler.isPixelShader = true;
  recompiler.indentation = 1;
  recompiler.translateAlu(Encode(Exporting(Vector(0, 0, 0xF, T(1), T(2)), true)));
  recompiler.translateAlu(Encode(Exporting(Vector(0, 61, 0x1, T(1), T(2)))));
  EXPECT_EQ(recompiler.out, "");
  // A dropped depth export must not raise the depth flag either, since the flag has to agree with
  // the text.
  EXPECT_EQ(recompiler.shaderFlags, 0u);
}

TEST(AluExportTest, DepthAndKillFlags) {
  ShaderRecompiler recompiler;
  // Both instructions go through one recompiler, because the second must add its flag to the first
  // one's and not replace it.
  AluText(Exporting(Vector(0, 61, 0x1, T(1), T(2))), recompiler);
  AluText(Vector(25, 0, 0, T(1), T(2)), recompiler);
  EXPECT_EQ(recompiler.shaderFlags, kShaderKills | kShaderWritesDepth);
}

TEST(AluExportTest, MemoryExportAddressAndData) {
  ShaderRecompiler recompiler;
  std::string text = AluText(Exporting(Vector(11, 32, 0xF, T(0), K(1), K(7))), recompiler, false);
  // A multiply-add into destination 32 forms the export address, and its third source is the
  // stream constant: c7 sets bit 7 of word 0.
  EXPECT_EQ(recompiler.memExportStreamConstants[0], 1u << 7);
  ::testing::internal::CaptureStderr();
  // A plain multiplication has no stream constant to record. It is reported on stderr but still
  // translated, and the mask keeps only the bit from the first instruction.
  text = AluText(Exporting(Vector(1, 32, 0xF, T(0), K(1))), recompiler, false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "eA not written from a stream constant register (opcode 1)");
  EXPECT_NE(text.find("\teA.xyzw = r0.xyzw * g_C(1).xyzw;\n"), std::string::npos);
  EXPECT_EQ(recompiler.memExportStreamConstants[0], 1u << 7);

  // Destination 34 is eM1, and the data write is followed at once by the memExport call with index
  // 1. A new recompiler keeps the address text out of the exact comparison.
  ShaderRecompiler data;
  EXPECT_EQ(AluText(Exporting(Vector(0, 34, 0xF, T(1), T(2))), data, false),
            "\teM1.xyzw = r1.xyzw + r2.xyzw;\n\tmemExport(eA, eM1, 1, g_MemExportStream(0), "
            "g_MemExportStream(1), g_MemExportStream(2), g_MemExportStream(3));\n");
}

TEST(AluExportTest, VertexOutputs) {
  ShaderRecompiler recompiler;
  // In a vertex shader the export destination is looked up here, so output register 4 is written
  // under this name.
  recompiler.interpolators[4] = "oTexCoord2";
  EXPECT_EQ(AluText(Exporting(Vector(0, 4, 0x3, T(1), T(2))), recompiler, false),
            "\toTexCoord2.xy = r1.xy + r2.xy;\n");
  EXPECT_FALSE(recompiler.pointKillWritten);
  // Mask 0x4 is the z component of destination 63; the ordinary output above must not have set the
  // flag.
  AluText(Exporting(Vector(0, 63, 0x4, T(1), T(2))), recompiler, false);
  EXPECT_TRUE(recompiler.pointKillWritten);
}

TEST(AluVertexIndexTest, OnlyAPlainWriteOfR0XOverwritesTheIndex) {
  struct Case {
    Alu alu;
    bool overwrites;
  };
  // The first and third cases write r0.x, once from each half of the instruction. The second
  // writes r0.y only, and in the last the destination 0 is an output, not the register r0.
  const Case cases[] = {
      {Vector(0, 0, 0x1, T(1), T(2)), true},
      {Vector(0, 0, 0x2, T(1), T(2)), false},
      {WithScalar(Vector(0, 1, 0, T(1)), 0, 0, 0x1), true},
      {Exporting(Vector(0, 0, 0x1, T(1), T(2))), false},
  };
  for (const Case& c : cases) {
    // A fresh recompiler per case keeps a flag raised by one case from showing up in the next.
    ShaderRecompiler recompiler;
    AluText(c.alu, recompiler, false);
    EXPECT_EQ(recompiler.vertexIndexOverwritten, c.overwrites) << AluText(c.alu, false);
  }
}

}  // namespace
}  // namespace orvane::shader_recompiler
