/*
 * Feeds short pieces of HLSL to the two text passes, RewriteMainBody and RewriteBoolSpecConstants,
 * and mostly compares the output character for character, so tabs and line ends count. Rewrite and
 * BoolSpec each put the text into a new recompiler's out, run one pass and hand back the changed
 * text with the pass's count. One test goes through Translate instead, to see the first pass at
 * work in a full translation. The g_ counters outlive each recompiler, so tests read them
 * beforehand and check the difference.
 */
#include <gtest/gtest.h>

#include "env_override.h"
#include "shader_recompiler/recompiler_stats.h"
#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using testing::EnvOverride;

// Ends just inside main's opening brace, so an appended body begins on main's first line. Nothing
// closes main afterwards; the pass has to work without that brace.
constexpr std::string_view kHead = "// header\n#define X 1\nvoid main(\n)\n{\n";

struct Rewritten {
  std::string body;
  uint64_t blocks;
};

// Cutting the result at kHead's length is only right while the pass leaves that text untouched,
// which is why the prefix is checked first.
Rewritten Rewrite(std::string_view body) {
  ShaderRecompiler recompiler;
  recompiler.out = std::string(kHead) + std::string(body);
  const uint64_t blocks = recompiler.RewriteMainBody();
  EXPECT_TRUE(recompiler.out.starts_with(kHead));
  return {recompiler.out.substr(kHead.size()), blocks};
}

// The tabs apply to the if and its braces only. The statements must bring their own indentation,
// one tab deeper, and their own line ends.
std::string Block(std::string_view condition, std::string_view statements, std::string_view tabs = "\t") {
  return fmt::format("{0}if ({1})\n{0}{{\n{2}{0}}}\n", tabs, condition, statements);
}

// Destinations start at r2, so no statement overwrites r1, which they all read.
std::string Statements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += fmt::format("\t\tr{}.x = r1.x * 2.0;\n", i + 2);
  return text;
}

// The condition is copied to pb1 ahead of the statements, and each assignment then runs
// unconditionally, with select putting the old value back where pb1 is false. The cast matches the
// written components: .xy gives float2.
TEST(PredicatedRewriteTest, WorkedForm) {
  const Rewritten result = Rewrite(Block("!p0", "\t\tr2.xy = r1.xy * 2.0;\n"));
  EXPECT_EQ(result.body,
            "\t{\n\t\tconst bool pb1 = !p0;\n\t\tr2.xy = select(pb1, (float2)(r1.xy * 2.0), r2.xy);\n\t}\n");
  EXPECT_EQ(result.blocks, 1u);
}

TEST(PredicatedRewriteTest, AtMostTwelveStatements) {
  EXPECT_EQ(Rewrite(Block("p0", Statements(12))).blocks, 1u);
  const std::string thirteen = Block("p0", Statements(13));
  const Rewritten result = Rewrite(thirteen);
  EXPECT_EQ(result.blocks, 0u);
  EXPECT_EQ(result.body, thirteen);
  // Statements of inner blocks count towards the outer block's limit: 7 + 6 = 13 is over 12, while
  // the inner 6 fit.
  const std::string nested = Block("p0", Statements(7) + Block("p0", Statements(6), "\t\t"));
  // Thirteen in all: the outer block stays a branch, the inner one alone is rewritten.
  const Rewritten outer = Rewrite(nested);
  EXPECT_EQ(outer.blocks, 1u);
  EXPECT_TRUE(outer.body.starts_with("\tif (p0)\n\t{\n")) << outer.body;
}

// One statement of these kinds is enough to keep the whole block a branch. A clip, for example,
// has an effect that selecting between two values afterwards cannot undo; the last two are not
// well-formed assignments.
TEST(PredicatedRewriteTest, StatementsThatStayBranches) {
  const char* statements[] = {
      "\t\tr1.x = g_C(4 + a0).x;\n",
      "\t\tr0.xyzw = tfetch2D(s0_Texture2DDescriptorIndex, s0_SamplerDescriptorIndex, r1.xy, float2(0, 0)).xyzw;\n",
      "\t\tclip(select(ps != 0.0, -1.0, 1.0));\n",
      "\t\toC0.x = r1.x;\n",
      "\t\tr1.x = (r2.x = 1.0);\n",
      "\t\tr1.q = r2.x;\n",
      "\t\tr1.x = ;\n",
  };
  for (const char* statement : statements) {
    const std::string body = Block("p0", statement);
    const Rewritten result = Rewrite(body);
    EXPECT_EQ(result.body, body) << statement;
    EXPECT_EQ(result.blocks, 0u);
  }
  // An else needs an if before it, so turning this block into a plain scope would leave the else
  // with nothing to belong to.
  const std::string withElse = Block("p0", "\t\tr1.x = r2.x;\n") + "\telse\n\t{\n\t\tr1.x = r3.x;\n\t}\n";
  EXPECT_EQ(Rewrite(withElse).body, withElse);
  // Only the block whose own closing line the else follows stays a branch:
  // one that closes an enclosing block's last line is rewritten.
  const Rewritten nested = Rewrite("\t{\n" + Block("p0", "\t\t\tr1.x = r2.x;\n", "\t\t") +
                                   "\t}\n\telse\n\t{\n\t\tr1.x = r3.x;\n\t}\n");
  EXPECT_EQ(nested.blocks, 1u);
  EXPECT_EQ(nested.body,
            "\t{\n\t\t{\n\t\t\tconst bool pb1 = p0;\n\t\t\tr1.x = select(pb1, (float)(r2.x), r1.x);\n\t\t}\n"
            "\t}\n\telse\n\t{\n\t\tr1.x = r3.x;\n\t}\n");
}

// The cast follows the destination: bool for p0, float for ps, float4 for a whole register. As the
// first statement changes p0 itself, the later ones must select on pb1, which still holds the
// value from the block's entry.
TEST(PredicatedRewriteTest, ComparisonsAndTypes) {
  EXPECT_EQ(Rewrite(Block("p0", "\t\tp0 = r1.x <= 0.0;\n\t\tps = r1.x == 2.0;\n\t\tr5 = r1;\n")).body,
            "\t{\n\t\tconst bool pb1 = p0;\n"
            "\t\tp0 = select(pb1, (bool)(r1.x <= 0.0), p0);\n"
            "\t\tps = select(pb1, (float)(r1.x == 2.0), ps);\n"
            "\t\tr5 = select(pb1, (float4)(r1), r5);\n\t}\n");
}

TEST(PredicatedRewriteTest, NestedBlocksCombineTheirConditions) {
  const Rewritten result = Rewrite(
      Block("p0", "\t\tr1.x = r2.x;\n" + Block("!p0", "\t\t\tr3.x = r4.x;\n", "\t\t")) +
      Block("p0", ""));
  EXPECT_EQ(result.body,
            "\t{\n\t\tconst bool pb1 = p0;\n\t\tr1.x = select(pb1, (float)(r2.x), r1.x);\n"
            "\t\t{\n\t\t\tconst bool pb2 = and(pb1, !p0);\n\t\t\tr3.x = select(pb2, (float)(r4.x), r3.x);\n\t\t}\n"
            "\t}\n\t{\n\t\tconst bool pb3 = p0;\n\t}\n");
  EXPECT_EQ(result.blocks, 3u);
}

// The clip keeps the outer if. That branch still guards the inner block, so pb1 is p0 alone, not
// combined with !p0, and the outer block uses up no number.
TEST(PredicatedRewriteTest, InnerBlocksOfABranchAreStillRewritten) {
  const std::string inner = Block("p0", "\t\t\tr3.x = r4.x;\n", "\t\t");
  const Rewritten result = Rewrite("\tif (!p0)\n\t{\n\t\tclip(r1);\n" + inner + "\t}\n");
  EXPECT_EQ(result.body, "\tif (!p0)\n\t{\n\t\tclip(r1);\n\t\t{\n\t\t\tconst bool pb1 = p0;\n"
                         "\t\t\tr3.x = select(pb1, (float)(r4.x), r3.x);\n\t\t}\n\t}\n");
}

TEST(PredicatedRewriteTest, MemoryFetchesTakeTheClampedForm) {
  const uint64_t before = g_predicatedMemoryFetches.load();
  const Rewritten result = Rewrite(Block(
      "p0", "\t\tr3.xyz = vfetchMemory(g_VertexFetchSlot(95), r0.x, false, 0, 6, 57, false, false, false, 0).xyz;\n"));
  EXPECT_EQ(result.blocks, 1u);
  EXPECT_NE(result.body.find("r3.xyz = select(pb1, (float3)(vfetchMemoryClamped(g_VertexFetchSlot(95), "),
            std::string::npos);
  EXPECT_EQ(g_predicatedMemoryFetches.load(), before + 1);
}

// Near misses of the block shape: an if with its statement on the same line, a comment after the
// condition, a missing opening brace, and a last line without a newline, which must not gain one.
TEST(MainBodyTest, LinesAndBlocksComeBackUnchanged) {
  const std::string bodies[] = {
      "\tr1.x = r2.x;\n\tif (p0) break;\n\t{\n\t\tr1.y = 0.0;\n\t}\n",
      "\tif (p0) // kept\n\t{\n\t\tr1.x = r2.x;\n\t}\n",
      "\tif (p0)\n\tr1.x = r2.x;\n\t}\n",
      "\tr1.x = r2.x;",
  };
  for (const std::string& body : bodies) {
    const Rewritten result = Rewrite(body);
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.blocks, 0u);
  }
  // Blanks, tabs and a carriage return after the condition or the brace do not hide a block.
  EXPECT_EQ(Rewrite("\tif (p0)  \r\n\t{ \t\n\t\tr1.x = r2.x;\n\t}\n").blocks, 1u);
}

TEST(MainBodyTest, TextWithoutAnEntryPointIsLeftAlone) {
  ShaderRecompiler recompiler;
  recompiler.out = "if (p0)\n{\nr1.x = r2.x;\n}\n";
  EXPECT_EQ(recompiler.RewriteMainBody(), 0u);
  EXPECT_EQ(recompiler.out, "if (p0)\n{\nr1.x = r2.x;\n}\n");
}

// The override has to end with the inner braces, since the second Translate expects the pass to be
// on again. Both calls use the same spec, so only the switch can account for the different text.
TEST(MainBodyTest, TheSwitchTurnsThePassOff) {
  testing::Alu alu;
  alu.vectorMask = 1;
  alu.src1.reg = 1;
  alu.src2.reg = 1;
  alu.predicated = true;
  const testing::ContainerSpec spec = testing::SimpleShader(false, {testing::Encode(alu)});
  const uint64_t before = g_predicatedBlocksWithoutBranch.load();
  {
    EnvOverride off("DRUNE_PAVIK_PRED_SELECT", "0");
    EXPECT_NE(testing::Translate(spec).find("\tif (p0)\n\t{\n\t\tr0.x = r1.x + r1.x;\n\t}\n"), std::string::npos);
    EXPECT_EQ(g_predicatedBlocksWithoutBranch.load(), before);
  }
  EXPECT_NE(testing::Translate(spec).find("\t\tconst bool pb1 = p0;\n"), std::string::npos);
  EXPECT_EQ(g_predicatedBlocksWithoutBranch.load(), before + 1);
}

// Unlike Rewrite, this adds no head: the caller passes the whole text, including the line that
// opens main. The count is stored only if a pointer is given.
std::string BoolSpec(const std::string& text, uint32_t* count = nullptr) {
  ShaderRecompiler recompiler;
  recompiler.out = text;
  const uint32_t found = recompiler.RewriteBoolSpecConstants();
  if (count != nullptr) *count = found;
  return recompiler.out;
}

// Constants 5, 6 and 7 give three definitions, although 6 is tested twice and 7 is written 007.
// Each id is 1000 plus the index, and the default 2 means the bit is read at draw time, while 0
// and 1 fix it. Left alone are 256, which is out of range, longer names ending in BOOL_BIT, and
// 4294967297, which would wrap to 1 in 32 bits.
TEST(BoolSpecTest, RewritesEveryTestOfAConstant) {
  const uint64_t shaders = g_boolSpecShaders.load(), constants = g_boolSpecConstants.load();
  uint32_t count = 0;
  const std::string out = BoolSpec(
      "#define Fog BOOL_BIT(5)\n\nvoid main(\n)\n{\n\tif (!BOOL_BIT(6)) x;\n\tif ((BOOL_BIT(007))) "
      "BOOL_BIT(6);\n\tBOOL_BIT(256) BOOL_BIT() BOOL_BIT(x) MY_BOOL_BIT(3) xBOOL_BIT(3) BOOL_BIT(2 )\n"
      "\tBOOL_BIT(4294967297)\n",
      &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(out,
            "#define Fog DRUNE_BOOL_5\n"
            "\n// drune: bool constants as specialization constants (drune_bool_spec.h)\n#ifdef __spirv__\n"
            "[[vk::constant_id(1005)]] const uint g_druneBool5 = 2;\n"
            "#define DRUNE_BOOL_5 select(g_druneBool5 == 2u, BOOL_BIT(5), g_druneBool5 != 0u)\n"
            "[[vk::constant_id(1006)]] const uint g_druneBool6 = 2;\n"
            "#define DRUNE_BOOL_6 select(g_druneBool6 == 2u, BOOL_BIT(6), g_druneBool6 != 0u)\n"
            "[[vk::constant_id(1007)]] const uint g_druneBool7 = 2;\n"
            "#define DRUNE_BOOL_7 select(g_druneBool7 == 2u, BOOL_BIT(7), g_druneBool7 != 0u)\n"
            "#else\n#define DRUNE_BOOL_5 BOOL_BIT(5)\n#define DRUNE_BOOL_6 BOOL_BIT(6)\n"
            "#define DRUNE_BOOL_7 BOOL_BIT(7)\n#endif\n"
            "\nvoid main(\n)\n{\n\tif (!DRUNE_BOOL_6) x;\n\tif ((DRUNE_BOOL_7)) DRUNE_BOOL_6;\n"
            "\tBOOL_BIT(256) BOOL_BIT() BOOL_BIT(x) MY_BOOL_BIT(3) xBOOL_BIT(3) BOOL_BIT(2 )\n"
            "\tBOOL_BIT(4294967297)\n");
  // The first counter rises once per rewritten shader, the second once per distinct constant.
  EXPECT_EQ(g_boolSpecShaders.load(), shaders + 1);
  EXPECT_EQ(g_boolSpecConstants.load(), constants + 3);
}

TEST(BoolSpecTest, LeavesTextAloneWhenOffOrWithoutEntryPoint) {
  const std::string text = "\nvoid main(\n)\n{\n\tif (BOOL_BIT(1)) x;\n";
  // Here main opens the text with no newline before it, and that alone keeps the pass from finding
  // the entry point; the string in text differs only by that newline.
  EXPECT_EQ(BoolSpec("void main(\n)\n{\n\tif (BOOL_BIT(1)) x;\n"), "void main(\n)\n{\n\tif (BOOL_BIT(1)) x;\n");
  EXPECT_EQ(BoolSpec("\nvoid main(\n)\n{\n\tBOOL_BIT(x)\n"), "\nvoid main(\n)\n{\n\tBOOL_BIT(x)\n");
  {
    // The value need not be exactly "0": one that merely starts with it turns the pass off.
    EnvOverride off("DRUNE_PAVIK_BOOL_SPEC", "0off");
    EXPECT_EQ(BoolSpec(text), text);
  }
  for (const char* value : {"1", ""}) {
    EnvOverride on("DRUNE_PAVIK_BOOL_SPEC", value);
    EXPECT_NE(BoolSpec(text).find("if (DRUNE_BOOL_1)"), std::string::npos) << value;
  }
}

}  // namespace
}  // namespace orvane::shader_recompiler
