// Whole programs on the device: the two control-flow forms, the branch-free
// rewrite of predicated blocks (with its clamped memory fetches), bool
// constants fixed by specialisation, and kills with depth output.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "env_override.h"
#include "vulkan_harness.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

constexpr uint32_t kPixelBool3 = 128 + 3;  // pixel-shader bool constant 3
constexpr uint32_t kPixelBool5 = 128 + 5;

// The pixel operands and further constants the programs address: rows 64
// and 96 on, and one depth per pixel at 48.
struct Inputs : PixelOperands {
  DrawInputs draw;
};

Inputs MakeInputs() {
  Inputs in;
  in.placeIn(in.draw);
  for (uint32_t p = 0; p < kPixels; ++p) in.draw.pixelConstants[48 + p] = {float(p) / 16.0f, 0, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    in.draw.pixelConstants[64 + i] = {-0.25f * float(i + 1), 0.5f, -0.125f, 1.0f};
    in.draw.pixelConstants[96 + 4 * i] = {0.5f + float(i), -0.25f, 2.0f, 0.75f};
  }
  return in;
}

Float4 Add(const Float4& x, const Float4& y) { return {x[0] + y[0], x[1] + y[1], x[2] + y[2], x[3] + y[3]}; }
Float4 Mul(const Float4& x, const Float4& y) { return {x[0] * y[0], x[1] * y[1], x[2] * y[2], x[3] * y[3]}; }

// Scalar operation `op` on rN.x (its result unused).
Alu ScalarOnX(uint32_t op, uint32_t reg) {
  Alu alu;
  alu.scalarOp = op;
  alu.src3 = AluSource{reg, true, 0x40};
  return alu;
}

Alu Vector(uint32_t op, uint32_t dest, AluSource a, AluSource b, AluSource c = {}, uint32_t mask = 0xF) {
  Alu alu;
  alu.vectorOp = op;
  alu.vectorDest = dest;
  alu.vectorMask = mask;
  alu.src1 = a;
  alu.src2 = b;
  alu.src3 = c;
  return alu;
}

void ExpectSameFrames(const Frame& got, const Frame& want, const char* what) {
  ASSERT_EQ(got.targets.size(), want.targets.size());
  for (size_t t = 0; t < got.targets.size(); ++t) {
    for (uint32_t p = 0; p < kPixels; ++p) {
      EXPECT_EQ(got.targets[t][p], want.targets[t][p]) << what << ": target " << t << ", pixel " << p;
    }
  }
}

void ExpectColours(const Frame& frame, const std::array<Float4, kPixels>& want, const char* what) {
  ASSERT_FALSE(frame.targets.empty());
  for (uint32_t p = 0; p < kPixels; ++p) {
    EXPECT_EQ(frame.targets[0][p], want[p]) << what << ": pixel " << p;
  }
}

// --- the two control-flow forms ------------------------------------------------

struct FlowCase {
  const char* name;
  std::vector<uint64_t> controlFlow;
  std::vector<InstructionWords> instructions;
  std::vector<IntegerLiteral> loops;
  std::function<Float4(const Inputs&, uint32_t)> expected;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

// The same program with bit 33 set on every jump: such jumps cannot nest, so
// the program takes the dispatch form.
std::vector<uint64_t> ForcedDispatch(std::vector<uint64_t> controlFlow) {
  for (uint64_t& instruction : controlFlow) {
    if (((instruction >> 44) & 0xF) == 11) instruction |= uint64_t{1} << 33;
  }
  return controlFlow;
}

std::vector<InstructionWords> WithLoads(std::vector<Alu> body) {
  std::vector<InstructionWords> list = LoadPixelOperands();
  for (const Alu& alu : body) list.push_back(Encode(alu));
  return list;
}

FlowCase IfElseOnThePredicate() {
  // p0 = c.x > 0; then part r13 = a + b, else part r13 = a * b.
  return {"IfElseOnThePredicate",
          {Exec(0, 5), Exec(5, 1), PredJump(5, true), Exec(6, 1), Goto(6), Exec(7, 1), Exec(8, 1, true)},
          WithLoads({ScalarOnX(29, 12), Vector(0, 13, Temp(10), Temp(11)), Vector(1, 13, Temp(10), Temp(11)),
                     ExportTemp(0, 13)}),
          {},
          [](const Inputs& in, uint32_t p) {
            return in.c[p][0] > 0 ? Mul(in.a[p], in.b[p]) : Add(in.a[p], in.b[p]);
          }};
}

FlowCase NestedLoops() {
  // Outer loop (i1: 3 times, aL 0, 4, 8) around an inner loop (i0: 4 times,
  // aL 0-3) that adds constant 64 + aL to r13; after the inner loop r13 +=
  // constant 96 + aL (the outer aL) x a, and the outer loop breaks once
  // r13.x > c.x. A bool jump (bool 3 clear) then leaves r13 doubled.
  Alu inner = Vector(0, 13, Temp(13), Constant(64));
  inner.relativeFirst = true;  // the first constant operand, by aL
  Alu outer = Vector(11, 13, Constant(96), Temp(10), Temp(13));
  outer.relativeFirst = true;
  AluSource minusC = Temp(12);
  minusC.negate = true;
  return {"NestedLoops",
          {Exec(0, 5), LoopStart(1), LoopStart(0), Exec(5, 1), LoopEnd(3, 0), Exec(6, 3),
           LoopEnd(2, 1, true, true), Jump(9, true, kPixelBool3), Exec(9, 1), Exec(10, 1, true)},
          WithLoads({inner, outer, Vector(0, 15, Temp(13), minusC), ScalarOnX(29, 15),
                     Vector(0, 13, Temp(13), Temp(13)), ExportTemp(0, 13)}),
          {{0, {0x00010004}}, {1, {0x00040003}}},
          [](const Inputs& in, uint32_t p) {
            const auto& k = in.draw.pixelConstants;
            Float4 r13{};
            for (uint32_t o = 0; o < 3; ++o) {
              for (uint32_t i = 0; i < 4; ++i) r13 = Add(r13, k[64 + i]);
              r13 = Add(Mul(k[96 + 4 * o], in.a[p]), r13);
              if (r13[0] - in.c[p][0] > 0) break;
            }
            return Add(r13, r13);
          }};
}

FlowCase ConditionalExecs() {
  // p0 = c.x >= 0; unless p0 r13 = a; if bool 5 (set) r13 += b; a
  // predicated jump skips r13 *= c unless p0.
  return {"ConditionalExecs",
          {Exec(0, 6), PredExec(6, 1, false), BoolExec(7, 1, kPixelBool5, true), PredJump(5, false),
           Exec(8, 1), Exec(9, 1, true)},
          WithLoads({ScalarOnX(30, 12), Move(13, Temp(10)), Vector(0, 13, Temp(13), Temp(11)),
                     Vector(1, 13, Temp(13), Temp(12)), ExportTemp(0, 13)}),
          {},
          [](const Inputs& in, uint32_t p) {
            const bool p0 = in.c[p][0] >= 0;
            Float4 r13{};
            if (!p0) r13 = in.a[p];
            r13 = Add(r13, in.b[p]);
            if (p0) r13 = Mul(r13, in.c[p]);
            return r13;
          }};
}

class ControlFlowFormsTest : public ShaderHarnessTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ControlFlowFormsTest, StructuredAndDispatchFormsDrawTheSamePixels) {
  const FlowCase& c = GetParam();
  Inputs in = MakeInputs();
  in.draw.setBool(kPixelBool5, true);
  std::array<Float4, kPixels> expected;
  for (uint32_t p = 0; p < kPixels; ++p) expected[p] = c.expected(in, p);

  std::vector<Frame> frames;
  for (bool dispatch : {false, true}) {
    ContainerSpec spec;
    spec.microcode = BuildMicrocode(dispatch ? ForcedDispatch(c.controlFlow) : c.controlFlow, c.instructions);
    spec.pixelPositionInfo = kPixelPositionInR0;
    spec.integers = c.loops;
    const std::string hlsl = Recompile(spec);
    ASSERT_EQ(hlsl.find("switch (pc)") != std::string::npos, dispatch) << hlsl;
    const auto pipeline = CreatePipeline(hlsl);
    ASSERT_NE(pipeline, nullptr);
    frames.push_back(Draw(*pipeline, in.draw));
    ExpectColours(frames.back(), expected, dispatch ? "dispatch form" : "structured form");
  }
  ExpectSameFrames(frames[1], frames[0], "dispatch against structured");
}

INSTANTIATE_TEST_SUITE_P(Programs, ControlFlowFormsTest,
                         ::testing::Values(IfElseOnThePredicate(), NestedLoops(), ConditionalExecs()),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

// --- predicated blocks -----------------------------------------------------------

using PredicatedRewriteTest = ShaderHarnessTest;

TEST_F(PredicatedRewriteTest, RewrittenAndBranchingBlocksDrawTheSamePixels) {
  // p0 = c.x > 0; if p0: r13 = a + b and r15.w = a.x * a.y; unless p0:
  // r13.zw = c.zw; p0 = r13.x != 0; a predicated exec: r15.xyz = a * c; then
  // a predicated kill where a.x != b.x.
  Alu both = Predicated(Vector(0, 13, Temp(10), Temp(11)), true);
  both.scalarOp = 2;
  both.scalarDest = 15;
  both.scalarMask = 0x8;
  both.src3 = AluSource{10, true, 0x41};
  const std::vector<InstructionWords> list =
      WithLoads({ScalarOnX(29, 12), both, Predicated(Move(13, Temp(12), 0xC), false), ScalarOnX(28, 13),
                 Vector(1, 15, Temp(10), Temp(12), {}, 0x7),
                 Predicated(Vector(27, 0, Temp(10), Temp(11), {}, 0), true), ExportTemp(0, 13),
                 ExportTemp(1, 15)});
  ContainerSpec spec;
  spec.microcode = BuildMicrocode(
      {Exec(0, 6), Exec(6, 3), PredExec(9, 1, true), Exec(10, 1), Exec(11, 2, true)}, list);
  spec.pixelPositionInfo = kPixelPositionInR0;
  spec.pixelOutputs = 0x3;

  const Inputs in = MakeInputs();
  std::array<Float4, kPixels> wantColour, wantSecond;
  for (uint32_t p = 0; p < kPixels; ++p) {
    Float4 r13{}, r15{};
    bool p0 = in.c[p][0] > 0;
    if (p0) {
      r13 = Add(in.a[p], in.b[p]);
      r15[3] = in.a[p][0] * in.a[p][1];
    } else {
      r13[2] = in.c[p][2];
      r13[3] = in.c[p][3];
    }
    p0 = r13[0] != 0;
    if (p0) {
      const Float4 product = Mul(in.a[p], in.c[p]);
      r15 = {product[0], product[1], product[2], r15[3]};
    }
    const bool killed = p0 && in.a[p][0] != in.b[p][0];
    wantColour[p] = killed ? kClearColour : r13;
    wantSecond[p] = killed ? kClearColour : r15;
  }

  PipelineOptions options;
  options.targets = 2;
  std::vector<Frame> frames;
  for (bool rewrite : {true, false}) {
    EnvOverride select("DRUNE_PAVIK_PRED_SELECT", rewrite ? nullptr : "0");
    const std::string hlsl = Recompile(spec);
    EXPECT_EQ(hlsl.find("const bool pb1 = p0;") != std::string::npos, rewrite) << hlsl;
    EXPECT_NE(hlsl.find("clip("), std::string::npos);
    const auto pipeline = CreatePipeline(hlsl, options);
    ASSERT_NE(pipeline, nullptr);
    frames.push_back(Draw(*pipeline, in.draw, options));
    const char* what = rewrite ? "rewritten" : "branching";
    ExpectColours(frames.back(), wantColour, what);
    ASSERT_EQ(frames.back().targets.size(), 2u);
    for (uint32_t p = 0; p < kPixels; ++p) {
      EXPECT_EQ(frames.back().targets[1][p], wantSecond[p]) << what << ": second target, pixel " << p;
    }
  }
  ExpectSameFrames(frames[1], frames[0], "branching against rewritten");
}

TEST_F(PredicatedRewriteTest, PredicatedMemoryFetchesReadTheSameCorners) {
  // A vertex shader whose corner fetch is predicated on p0 = r0.x >= 0 (the
  // vertex index: always set). Rewritten, the fetch takes the clamped form
  // that runs whatever the predicate says; both forms draw what the harness
  // vertex shader draws.
  VertexFetch corner = CornerFetch();
  corner.predicated = true;
  const ContainerSpec vertex = SimpleShader(
      true, {Encode(ScalarOnX(30, 0)), Encode(corner), Encode(ExportTemp(62, 1))}, 0x4);
  const ContainerSpec pixel = PixelProgram({Encode(ExportTemp(0, 0))});
  const std::string pixelHlsl = Recompile(pixel);
  const Inputs in = MakeInputs();

  const auto plain = CreatePipeline(pixelHlsl);
  ASSERT_NE(plain, nullptr);
  const Frame want = Draw(*plain, in.draw);
  for (uint32_t p = 0; p < kPixels; ++p) {
    EXPECT_EQ(want.targets[0][p], (Float4{float(p % 4), float(p / 4), 0.0f, 0.0f})) << "pixel " << p;
  }
  for (bool rewrite : {true, false}) {
    EnvOverride select("DRUNE_PAVIK_PRED_SELECT", rewrite ? nullptr : "0");
    PipelineOptions options;
    options.vertexHlsl = Recompile(vertex);
    EXPECT_EQ(options.vertexHlsl.find("(float4)(vfetchMemoryClamped(") != std::string::npos, rewrite)
        << options.vertexHlsl;
    const auto pipeline = CreatePipeline(pixelHlsl, options);
    ASSERT_NE(pipeline, nullptr);
    ExpectSameFrames(Draw(*pipeline, in.draw, options), want, rewrite ? "clamped fetch" : "branching fetch");
  }
}

// --- bool constants ----------------------------------------------------------------

using BoolConstantsTest = ShaderHarnessTest;

TEST_F(BoolConstantsTest, SpecialisedToFalseTrueOrLeftToTheDraw) {
  // r13.x = 1 when bool 3 (named in the constant table) is set; r13.y = 1
  // unless a jump on bool 5 skips it.
  const std::vector<InstructionWords> list = {Encode(Move(13, Constant(kOneConstant), 0x1)),
                                              Encode(Move(13, Constant(kOneConstant), 0x2)),
                                              Encode(ExportTemp(0, 13))};
  ContainerSpec spec;
  spec.microcode = BuildMicrocode(
      {BoolExec(0, 1, kPixelBool3, true), Jump(3, true, kPixelBool5), Exec(1, 1), Exec(2, 1, true)}, list);
  spec.constants = {{"UseTint", 0, 3, 1}};
  const std::string hlsl = Recompile(spec);
  ASSERT_NE(hlsl.find("[[vk::constant_id(1131)]]"), std::string::npos) << hlsl;
  ASSERT_NE(hlsl.find("[[vk::constant_id(1133)]]"), std::string::npos) << hlsl;

  struct Specialisation {
    const char* name;
    std::optional<uint32_t> value;  // none: the pipeline leaves the default
  };
  for (const Specialisation& s : {Specialisation{"default", std::nullopt}, Specialisation{"0", 0u},
                                  Specialisation{"1", 1u}, Specialisation{"2", 2u}}) {
    PipelineOptions options;
    if (s.value) options.specConstants = {{1000 + kPixelBool3, *s.value}, {1000 + kPixelBool5, *s.value}};
    const auto pipeline = CreatePipeline(hlsl, options);
    ASSERT_NE(pipeline, nullptr);
    for (bool set : {false, true}) {
      DrawInputs inputs;
      inputs.setBool(kPixelBool3, set);
      inputs.setBool(kPixelBool5, set);
      const bool effective = !s.value || *s.value == 2 ? set : *s.value != 0;
      const Float4 want = {effective ? 1.0f : 0.0f, effective ? 0.0f : 1.0f, 0.0f, 0.0f};
      const Frame frame = Draw(*pipeline, inputs, options);
      ASSERT_FALSE(frame.targets.empty());
      for (uint32_t p = 0; p < kPixels; ++p) {
        EXPECT_EQ(frame.targets[0][p], want)
            << "specialised to " << s.name << ", bools " << (set ? "set" : "clear") << ", pixel " << p;
      }
    }
  }
}

// --- kills and depth -------------------------------------------------------------

using KillAndDepthTest = ShaderHarnessTest;

TEST_F(KillAndDepthTest, KilledPixelsKeepColourAndDepth) {
  // oDepth = constant 48 + a0 (exported with x and z: x alone is written), a
  // kill where c.x > 0, oC0 = a.
  Alu depth = Move(16, Constant(48));
  depth.relativeFirst = depth.relativeSecond = depth.relativeA0 = true;
  const std::vector<InstructionWords> list =
      WithLoads({depth, ExportTemp(61, 16, 0x5), ScalarOnX(36, 12), ExportTemp(0, 10)});
  ContainerSpec spec;
  spec.microcode = BuildMicrocode({Exec(0, 5), Exec(5, 4, true)}, list);
  spec.pixelPositionInfo = kPixelPositionInR0;
  spec.pixelOutputs = 0x11;
  ShaderRecompiler recompiler;
  const std::string hlsl = Recompile(spec, &recompiler);
  EXPECT_EQ(recompiler.shaderFlags, kShaderKills | kShaderWritesDepth);

  PipelineOptions options;
  options.depth = true;
  const auto pipeline = CreatePipeline(hlsl, options);
  ASSERT_NE(pipeline, nullptr);
  const Inputs in = MakeInputs();
  const Frame frame = Draw(*pipeline, in.draw, options);
  ASSERT_EQ(frame.targets.size(), 1u);
  uint32_t killed = 0;
  for (uint32_t p = 0; p < kPixels; ++p) {
    const bool kill = in.c[p][0] > 0;
    killed += kill;
    EXPECT_EQ(frame.targets[0][p], kill ? kClearColour : in.a[p]) << "pixel " << p;
    EXPECT_EQ(frame.depth[p], kill ? kClearDepth : float(p) / 16.0f) << "pixel " << p;
  }
  EXPECT_GT(killed, 0u);
  EXPECT_LT(killed, kPixels);
}

}  // namespace
}  // namespace orvane::shader_recompiler
