/*
 * Feeds short assembled control flow programs to the translator and compares the shader text it
 * emits, tabs included. Exec blocks run numbered marker instructions, so the expected text shows
 * which block lands where and how deep. Jumps and loops that nest come out as ifs and for loops,
 * while other shapes, and very deep nesting, become a switch on pc inside an endless loop. Jump
 * targets index the control flow list, whereas exec addresses index the instruction list.
 */
#include <gtest/gtest.h>

#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// "rN.x = rN.x + rN.x;"
InstructionWords Marker(uint32_t n) {
  Alu alu;
  alu.vectorOp = 0;
  alu.vectorDest = n;
  alu.vectorMask = 0x1;
  alu.src1.reg = n;
  alu.src2.reg = n;
  return Encode(alu);
}

// The tab count is part of the expected text: Line(2, 1) is marker 1 one block below the function
// body.
std::string Line(uint32_t tabs, uint32_t n) {
  return std::string(tabs, '\t') + fmt::format("r{0}.x = r{0}.x + r{0}.x;\n", n);
}

// Markers count from 1 but exec addresses from 0, so Exec(1, 1) runs marker 2.
std::string Body(std::vector<uint64_t> controlFlow, uint32_t markers, bool vertex = false,
                 uint32_t pixelOutputs = 1) {
  std::vector<InstructionWords> instructions;
  for (uint32_t n = 1; n <= markers; ++n) instructions.push_back(Marker(n));
  ContainerSpec spec;
  spec.vertex = vertex;
  spec.pixelOutputs = pixelOutputs;
  spec.microcode = BuildMicrocode(std::move(controlFlow), instructions);
  const std::string out = Translate(spec);
  // Dropping the text ahead of this declaration keeps checks for absent strings from tripping over
  // the preamble. If the declaration is missing, the whole output is returned, so a failing check
  // can still print it.
  const size_t start = out.find("\tfloat ps = 0.0;\n");
  return start == std::string::npos ? out : out.substr(start);
}

TEST(StructuredFormTest, ExecBlocksOnly) {
  const std::string body = Body({Exec(0, 1), Exec(1, 1, true)}, 2);
  EXPECT_FALSE(Contains(body, "pc"));
  EXPECT_TRUE(Contains(body, "\n\n" + Line(1, 1) + Line(1, 2) +
                                 "\talphaTest(oC0.w, g_AlphaTestFunc, g_AlphaThreshold);\n"
                                 "\tdruneBlendSkip(oC0);\n\toC0 = druneTrim(oC0, 0u);\n\treturn;\n}"));
}

// Mask 0x6 has bits 1 and 2 set, so only oC1 and oC2 exist. Alpha test and blend skip both take
// oC0 and must disappear with it, while each remaining target is trimmed under its own index.
TEST(StructuredFormTest, APixelShaderWithoutTargetZeroNeverNamesIt) {
  const std::string body = Body({Exec(0, 1, true)}, 1, false, 0x6);
  EXPECT_FALSE(Contains(body, "oC0"));
  EXPECT_TRUE(Contains(body, Line(1, 1) + "\toC1 = druneTrim(oC1, 1u);\n\toC2 = druneTrim(oC2, 2u);\n\treturn;\n}"));
}

// The jump to entry 3 skips entries 1 and 2, so the block around them tests the opposite of the
// jump condition: a jump on true yields !DRUNE_BOOL_5, a jump on false the plain constant.
TEST(StructuredFormTest, ConditionalJumpOverTwoBlocks) {
  for (bool condition : {true, false}) {
    const std::string body =
        Body({Jump(3, condition, 5), Exec(0, 1), Exec(1, 1), Exec(2, 1, true)}, 3);
    EXPECT_TRUE(Contains(body, fmt::format("\tif ({}DRUNE_BOOL_5)\n\t{{\n", condition ? "!" : "") +
                                   Line(2, 1) + Line(2, 2) + "\t}\n" + Line(1, 3)))
        << body;
  }
}

// Entry 0 jumps to 3, just behind the Goto in entry 2, and that Goto leads to 4. This makes entry
// 1 the if branch, entry 3 the else branch and entry 4 the common continuation.
TEST(StructuredFormTest, IfElse) {
  const std::string body =
      Body({Jump(3, true, 2), Exec(0, 1), Goto(4), Exec(1, 1), Exec(2, 1, true)}, 3);
  EXPECT_TRUE(Contains(body, "\tif (!DRUNE_BOOL_2)\n\t{\n" + Line(2, 1) + "\t}\n\telse\n\t{\n" +
                                 Line(2, 2) + "\t}\n" + Line(1, 3)))
      << body;
}

TEST(StructuredFormTest, ConditionalExecs) {
  // The second exec holds no instructions and only ends the shader, so the closing sequence has to
  // sit inside its predicate block.
  const std::string body = Body({BoolExec(0, 1, 9, false), PredExec(1, 0, true, true)}, 1);
  EXPECT_TRUE(Contains(body, "\tif (!DRUNE_BOOL_9)\n\t{\n" + Line(2, 1) + "\t}\n\tif (p0)\n\t{\n"
                             "\t\talphaTest(oC0.w, g_AlphaTestFunc, g_AlphaThreshold);\n"))
      << body;
  EXPECT_TRUE(Contains(body, "\t\treturn;\n\t}\n}"));
}

// Each nesting level saves aL under its own number and restores it after the loop. In the loop
// constant, x is the iteration count, y the first aL and z its step. Marker 1 sits at five tabs
// because each loop adds two blocks, one for the saved aL and one for the loop itself.
TEST(StructuredFormTest, NestedLoops) {
  const std::string body = Body({LoopStart(1), LoopStart(2), Exec(0, 1), LoopEnd(2, 2, true, false),
                                 LoopEnd(1, 1), Exec(1, 1, true)},
                                2);
  EXPECT_TRUE(Contains(body,
                       "\t{\n\t\tint aLSaved0 = aL;\n\t\taL = i1.y;\n"
                       "\t\tfor (int loopIteration0 = 0; loopIteration0 < i1.x; loopIteration0++, aL += i1.z)\n"
                       "\t\t{\n\t\t\t{\n\t\t\t\tint aLSaved1 = aL;\n\t\t\t\taL = i2.y;\n"
                       "\t\t\t\tfor (int loopIteration1 = 0; loopIteration1 < i2.x; loopIteration1++, aL += i2.z)\n"
                       "\t\t\t\t{\n" + Line(5, 1) + "\t\t\t\t\tif (!p0) break;\n\t\t\t\t}\n"
                       "\t\t\t\taL = aLSaved1;\n\t\t\t}\n\t\t}\n\t\taL = aLSaved0;\n\t}\n" + Line(1, 2)))
      << body;
}

struct DispatchCase {
  const char* name;
  std::vector<uint64_t> controlFlow;
};

class DispatchFormTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchFormTest, UnnestableProgramsDispatch) {
  const std::string body = Body(GetParam().controlFlow, 2);
  EXPECT_TRUE(Contains(body, "\tuint pc = 0;\n\twhile (true)\n\t{\n\t\tswitch (pc)\n\t\t{\n\t\tcase 0:\n"))
      << body;
  // The first break leaves the switch and the second leaves the while loop, which is how this form
  // ends without a return.
  EXPECT_TRUE(body.ends_with("\t\t\tbreak;\n\t\t}\n\t\tbreak;\n\t}\n}")) << body;
  EXPECT_FALSE(Contains(body, "return;"));
}

// Two programs jump backwards or onto the jump itself, and two have a loop start or end without
// its partner, so none can be written as nested blocks.
INSTANTIATE_TEST_SUITE_P(
    Programs, DispatchFormTest,
    ::testing::Values(DispatchCase{"BackwardJump", {Exec(0, 1), PredJump(0, true), Exec(1, 1, true)}},
                      DispatchCase{"JumpToItself", {Exec(0, 1), PredJump(1, true), Exec(1, 1, true)}},
                      DispatchCase{"LoopEndWithoutStart", {Exec(0, 1), LoopEnd(0, 0), Exec(1, 1, true)}},
                      DispatchCase{"LoopStartWithoutEnd", {LoopStart(0), Exec(0, 1), Exec(1, 1, true)}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// The backward jump forces the dispatch form. Cases fall through to the next one, a jump sets pc
// and continues the loop, and the nop keeps an empty label so that pc values stay equal to entry
// indices.
TEST(DispatchFormTest, EveryInstructionHasItsCase) {
  const std::string body = Body({Exec(0, 1), PredJump(0, false), kNop, Exec(1, 1, true)}, 2);
  EXPECT_TRUE(Contains(body, "\t\tcase 0:\n" + Line(3, 1) +
                                 "\t\tcase 1:\n\t\t\tif (!p0)\n\t\t\t{\n\t\t\t\tpc = 0;\n"
                                 "\t\t\t\tcontinue;\n\t\t\t}\n\t\tcase 2:\n\t\tcase 3:\n" +
                                 Line(3, 2)))
      << body;
}

TEST(DispatchFormTest, NestedLoopsCountSeparately) {
  // The jump back to entry 0 rules out the nested form although the loops themselves nest.
  const std::string body = Body({LoopStart(1), LoopStart(2), Exec(0, 1), LoopEnd(2, 2, true),
                                 LoopEnd(1, 1), Jump(0, true, 7), Exec(1, 1, true)},
                                2);
  // The counters and saved aL values are declared ahead of the while loop because they must
  // survive each return to the switch.
  EXPECT_TRUE(Contains(body, "\tint loopCount0 = 0;\n\tint aLSaved0 = 0;\n"
                             "\tint loopCount1 = 0;\n\tint aLSaved1 = 0;\n\tuint pc = 0;\n"))
      << body;
  // A count of zero or less restores aL and goes to the entry after the matching loop end: 5 for
  // the outer loop, and 4, the outer loop's end, for the inner one.
  EXPECT_TRUE(Contains(body,
                       "\t\tcase 0:\n\t\t\taLSaved0 = aL;\n\t\t\taL = i1.y;\n\t\t\tloopCount0 = 0;\n"
                       "\t\t\tif (i1.x <= 0)\n\t\t\t{\n\t\t\t\taL = aLSaved0;\n\t\t\t\tpc = 5;\n"
                       "\t\t\t\tcontinue;\n\t\t\t}\n"
                       "\t\tcase 1:\n\t\t\taLSaved1 = aL;\n\t\t\taL = i2.y;\n\t\t\tloopCount1 = 0;\n"
                       "\t\t\tif (i2.x <= 0)\n\t\t\t{\n\t\t\t\taL = aLSaved1;\n\t\t\t\tpc = 4;\n"
                       "\t\t\t\tcontinue;\n\t\t\t}\n"))
      << body;
  // When p0 is set, the counter is raised to the limit, so the comparison fails and control drops
  // through to the restore of aL. With i2.x = 3 and no break, the counter reaches 1 and 2 and
  // repeats, then 3 and leaves, giving three passes.
  EXPECT_TRUE(Contains(body,
                       "\t\tcase 3:\n\t\t\t++loopCount1;\n\t\t\tif (p0) loopCount1 = i2.x;\n"
                       "\t\t\tif (loopCount1 < i2.x)\n\t\t\t{\n\t\t\t\taL += i2.z;\n\t\t\t\tpc = 2;\n"
                       "\t\t\t\tcontinue;\n\t\t\t}\n\t\t\taL = aLSaved1;\n"
                       "\t\tcase 4:\n\t\t\t++loopCount0;\n"
                       "\t\t\tif (loopCount0 < i1.x)\n\t\t\t{\n\t\t\t\taL += i1.z;\n\t\t\t\tpc = 1;\n"
                       "\t\t\t\tcontinue;\n\t\t\t}\n\t\t\taL = aLSaved0;\n"))
      << body;
}

// Jumps nested `depth` deep over empty execs.
std::vector<uint64_t> NestedJumps(uint32_t depth) {
  std::vector<uint64_t> controlFlow;
  // Each later jump has a nearer target, so the ranges nest. With depth 2, entry 0 jumps to 4 and
  // entry 1 to 3, over the empty execs 2 and 3.
  for (uint32_t k = 0; k < depth; ++k) controlFlow.push_back(Jump(2 * depth - k, true, 1));
  for (uint32_t k = 0; k < depth; ++k) controlFlow.push_back(Exec(0, 0));
  controlFlow.push_back(Exec(0, 1, true));
  return controlFlow;
}

// The nesting limit lies somewhere from 100 up to 299 levels; the test does not pin it more
// closely.
TEST(StructuredFormTest, DeepNestingTakesTheDispatchForm) {
  EXPECT_FALSE(Contains(Body(NestedJumps(100), 1), "uint pc = 0;"));
  EXPECT_TRUE(Contains(Body(NestedJumps(300), 1), "uint pc = 0;"));
}

// The offsets are multiplied by oPos.w so that they survive the later division by w. With w = 1,
// scale 1, offset 0 and a 1280x720 viewport, pixel (640, 360) becomes (0, 0) and pixel (0, 0)
// becomes (-1, 1).
TEST(EndOfShaderTest, VertexShaderPositionAndPointSize) {
  const std::string body = Body({Exec(0, 1, true)}, 1, true);
  EXPECT_TRUE(Contains(body, Line(1, 1) +
                                 "\tif (g_ScreenSpace != 0)\n\t{\n"
                                 "\t\tfloat2 pixel = oPos.xy * g_ScreenScale + g_ScreenOffset * oPos.w;\n"
                                 "\t\toPos.xy = pixel * float2(2.0, -2.0) / g_ViewportSize + float2(-1.0, 1.0) * oPos.w;\n"
                                 "\t}\n\toPointSize = oPts.z != 0.0 ? -1.0 : oPts.x;\n\treturn;\n}"));
}

}  // namespace
}  // namespace orvane::shader_recompiler
