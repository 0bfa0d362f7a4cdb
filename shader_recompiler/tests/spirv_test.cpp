// Every generated shader must be valid HLSL that compiles to valid SPIR-V.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "env_override.h"
#include "spirv_compile.h"
#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// T reads a temporary register through a named swizzle, and K below reads a constant register with
// swizzle bits of 0.
AluSource T(uint32_t reg, std::string_view swizzle = "xyzw") {
  return AluSource{reg, true, SourceSwizzle(swizzle)};
}
AluSource K(uint32_t index) { return AluSource{index, false, 0}; }

// The vector half writes r1 and the scalar half r2, so the two results never land in the same
// register. With the default scalar mask of 0 the scalar half has no components to write. The
// first and third operands use different swizzles, so the generated text has to handle reordered
// components.
Alu Op(uint32_t vectorOp, uint32_t mask, uint32_t scalarOp = 50, uint32_t scalarMask = 0) {
  Alu alu;
  alu.vectorOp = vectorOp;
  alu.vectorDest = 1;
  alu.vectorMask = mask;
  alu.scalarOp = scalarOp;
  alu.scalarDest = 2;
  alu.scalarMask = scalarMask;
  alu.src1 = T(3, "yzwx");
  alu.src2 = K(4);
  alu.src3 = T(5, "wzyx");
  return alu;
}

Alu Export(uint32_t reg, uint32_t mask, uint32_t scalarMask = 0) {
  // A scalar mask switches the scalar op from 50 to 0, so that the scalar half supplies the
  // components left out of the vector mask. Export(0, 0x7, 0x8) takes x, y and z from the vector
  // half and w from the scalar half.
  Alu alu = Op(0, mask, scalarMask ? 0 : 50, scalarMask);
  alu.exports = true;
  alu.vectorDest = reg;
  return alu;
}

// Runs `instructions` in exec blocks of up to six, ending with `last`.
std::vector<uint8_t> Straight(std::vector<InstructionWords> instructions,
                              const std::vector<uint32_t>& sequences = {}) {
  std::vector<uint64_t> controlFlow;
  for (size_t at = 0; at < instructions.size(); at += 6) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(6, instructions.size() - at));
    const uint32_t block = static_cast<uint32_t>(at / 6);
    // Thirteen instructions give blocks of 6, 6 and 1, and the third is the one flagged as last,
    // since 12 + 6 reaches 13. Blocks beyond the end of sequences get 0. An empty instruction list
    // yields no block at all, and so no end flag.
    controlFlow.push_back(Exec(static_cast<uint32_t>(at), count, at + 6 >= instructions.size(),
                               block < sequences.size() ? sequences[block] : 0));
  }
  return BuildMicrocode(controlFlow, instructions);
}

ContainerSpec Pixel(std::vector<uint8_t> microcode, uint32_t outputs = 1) {
  ContainerSpec spec;
  spec.microcode = std::move(microcode);
  spec.pixelOutputs = outputs;
  // One constant name holds a space, which HLSL does not accept in an identifier, so the generated
  // text must still compile with such a name in the table.
  spec.constants = {{"Tint", 2, 4, 1}, {"Lights", 2, 8, 4}, {"Fog", 0, 3, 1}, {"Diffuse", 3, 1, 1},
                    {"bad name", 2, 20, 1}};
  spec.floats = {{6, {0x3F800000, 0x3DCCCCCD, 0, 0x40000000}}};
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 0), InterpolatorWord(kUsageColor, 0, 1)};
  return spec;
}

// The interpolator words are the same two as in Pixel, so both stages are tested against one set.
// The integers cover loop constants 0 and 1.
ContainerSpec Vertex(std::vector<uint8_t> microcode, std::vector<uint32_t> elements) {
  ContainerSpec spec;
  spec.vertex = true;
  spec.microcode = std::move(microcode);
  spec.vertexElements = std::move(elements);
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 0), InterpolatorWord(kUsageColor, 0, 1)};
  spec.floats = {{200, {0x3F800000, 0x3F000001, 0x3DCCCCCD, 0}}};
  spec.integers = {{0, {0x00010004}}, {1, {0x00000002}}};
  return spec;
}

std::vector<InstructionWords> AllVectorOps() {
  std::vector<InstructionWords> list;
  // Leaving out 24 to 27 makes 28 instructions. They have to stay out because this list also goes
  // into a vertex shader, and HLSL allows clip in pixel shaders alone.
  for (uint32_t op = 0; op < 32; ++op) {
    if (op >= 24 && op <= 27) continue;  // kills: their own shader
    // Masks with gaps (0xB skips z, 0x6 skips x and w) make the recompiler write partial results
    // instead of whole registers.
    list.push_back(Encode(Op(op, op == 17 || op == 28 ? 0x6 : 0xB)));
  }
  return list;
}

std::vector<InstructionWords> AllScalarOps() {
  std::vector<InstructionWords> list;
  for (uint32_t op = 0; op < 64; ++op) {
    // Ops 35 to 39 are left out here; PixelKills covers 36 and 39. That leaves 59 instructions,
    // which with one export fill ten exec blocks.
    if (op >= 35 && op <= 39) continue;
    // The vector mask is 0, so the scalar result in r2.z is what the instruction writes.
    Alu alu = Op(0, 0, op, 0x4);
    // The constant forms name their temporary with the swizzle bits.
    if (op >= 42 && op <= 47) alu.src3.swizzle = 0;
    list.push_back(Encode(alu));
  }
  return list;
}

// The exports go last, after the ops under test. A vertex shader gets export 62 as well as export
// 0, while a pixel shader gets export 0 alone. The list is taken by value, so the caller's copy
// keeps its length.
std::vector<InstructionWords> WithExports(std::vector<InstructionWords> list, bool vertex) {
  if (vertex) {
    list.push_back(Encode(Export(62, 0xF)));
    list.push_back(Encode(Export(0, 0x7, 0x8)));
  } else {
    list.push_back(Encode(Export(0, 0x7, 0x8)));
  }
  return list;
}

std::vector<InstructionWords> Fetches() {
  std::vector<InstructionWords> list;
  TextureFetch fetch;
  fetch.dest = 3;
  // Four dimensions times three opcodes give 12 fetches. One fetch object is changed in place
  // throughout, so fields that are not reassigned carry over to the next instruction.
  for (uint32_t dimension = 0; dimension < 4; ++dimension) {
    fetch.dimension = dimension;
    fetch.fetchConstant = dimension;
    fetch.offsetX = -3;
    fetch.offsetY = 1;
    fetch.offsetZ = 2;
    for (uint32_t opcode : {1u, 19u, 17u}) {
      fetch.opcode = opcode;
      // Opcode 19 is the one that takes texel coordinates. The flag is worked out again for each
      // opcode, so it is false once more for 17, which runs after it.
      fetch.texelCoordinates = opcode == 19;
      list.push_back(Encode(fetch));
    }
  }
  // These two fetches inherit dimension 3, its fetch constant and its offsets from the last turn
  // of the loop. They bring the list to 14 instructions.
  fetch.opcode = 24;
  list.push_back(Encode(fetch));
  fetch.opcode = 1;
  fetch.useLod = true;
  fetch.predicated = true;
  list.push_back(Encode(fetch));
  return list;
}

// The lines of `text` that the compiler's log names ("0:LINE:").
std::string NumberedLines(const std::string& text, const std::string& log) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string quoted;
  // For a log entry with "0:12:" the number read is 12 and lines[11] is quoted. The search can
  // also hit "0:" inside other text; strtoul then gives 0 when no digits follow, and the range
  // check drops that as well as numbers past the end of the text.
  for (size_t at = log.find("0:"); at != std::string::npos; at = log.find("0:", at + 2)) {
    const size_t number = std::strtoul(log.c_str() + at + 2, nullptr, 10);
    if (number >= 1 && number <= lines.size()) quoted += "\n> " + lines[number - 1];
  }
  return quoted;
}

// The Location decorations of the module's input variables.
std::vector<uint32_t> InputLocations(const std::vector<uint32_t>& words) {
  // These values come from the SPIR-V specification: two opcodes, the Input storage class and the
  // Location decoration.
  constexpr uint32_t kOpVariable = 59, kOpDecorate = 71, kInput = 1, kLocation = 30;
  std::set<uint32_t> inputs;
  std::vector<std::pair<uint32_t, uint32_t>> locations;  // target, location
  // A SPIR-V module starts with a header of five words, so the instructions begin at index 5.
  for (size_t at = 5; at < words.size();) {
    // The first word of an instruction holds its length in words in the high half and its opcode
    // in the low half. For example, 0x0004003B is an OpVariable (59) of four words.
    const uint32_t count = words[at] >> 16, opcode = words[at] & 0xFFFF;
    // OpVariable holds the result type, the result id and the storage class in that order, so the
    // id is at + 2 and the class at + 3.
    if (opcode == kOpVariable && count >= 4 && words[at + 3] == kInput) inputs.insert(words[at + 2]);
    if (opcode == kOpDecorate && count >= 4 && words[at + 2] == kLocation) {
      locations.emplace_back(words[at + 1], words[at + 3]);
    }
    // A length of 0 would keep the loop on the same word for ever, so it advances by one word
    // instead.
    at += count != 0 ? count : 1;
  }
  std::vector<uint32_t> result;
  // Decorations come before variables in a module, so whether a target is an input is not known
  // while the walk passes its decoration. The match therefore waits until the walk has ended.
  for (const auto& [target, location] : locations) {
    if (inputs.contains(target)) result.push_back(location);
  }
  return result;
}

// The spec is a function, so the container is built when its test runs and not while the suite is
// being registered. The name becomes part of the test name, where gtest accepts letters, digits
// and underscores.
struct SpirvCase {
  const char* name;
  std::function<ContainerSpec()> spec;
};

class SpirvTest : public ::testing::TestWithParam<SpirvCase> {};

// Takes one container through recompiling, compiling and validating. The ASSERT lines stop the
// test where the following steps would have nothing to work on, and the EXPECT lines let the
// remaining checks run.
TEST_P(SpirvTest, CompilesAndValidates) {
  const ContainerSpec spec = GetParam().spec();
  const std::vector<uint8_t> bytes = BuildContainer(spec).bytes;
  for (bool predicatedSelect : {true, false}) {
    // The override has to be in place before the recompiler is made and run, and it lasts for this
    // turn of the loop. The first turn passes nullptr and the second the value "0", so both kinds
    // of output go through all the checks.
    EnvOverride select("DRUNE_PAVIK_PRED_SELECT", predicatedSelect ? nullptr : "0");
    ShaderRecompiler recompiler;
    std::string error;
    ASSERT_TRUE(recompiler.recompile(bytes, ShaderCommonHeader(), error)) << error;
    const SpirvResult result = CompileHlsl(recompiler.out, recompiler.isPixelShader);
    ASSERT_TRUE(result.compiled) << result.log << NumberedLines(recompiler.out, result.log);
    std::string log;
    EXPECT_TRUE(ValidateSpirv(result.words, log)) << log;
    // No two inputs share a location.
    std::vector<uint32_t> locations = InputLocations(result.words);
    // adjacent_find sees neighbours only, so the locations are sorted first: 1, 0, 1 becomes 0, 1,
    // 1 and the repeated 1 is found.
    std::sort(locations.begin(), locations.end());
    EXPECT_EQ(std::adjacent_find(locations.begin(), locations.end()), locations.end());
    // The same text is compiled again without __spirv__. This checks that the other branch is
    // accepted as HLSL; its words are not passed to spirv-val.
    const SpirvResult dxil = CompileHlsl(recompiler.out, recompiler.isPixelShader, false);
    EXPECT_TRUE(dxil.compiled) << dxil.log << NumberedLines(recompiler.out, dxil.log);
    // The tools tell killing and depth-writing shaders by their text.
    if (recompiler.isPixelShader) {
      // The comparison works in both directions: a clip call without the flag fails, and so does
      // the flag without a clip call. The SV_Depth check below works the same way.
      EXPECT_EQ(recompiler.out.find("clip(") != std::string::npos,
                (recompiler.shaderFlags & kShaderKills) != 0);
      EXPECT_EQ(recompiler.out.find("SV_Depth") != std::string::npos,
                (recompiler.shaderFlags & kShaderWritesDepth) != 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shaders, SpirvTest,
    ::testing::Values(
        SpirvCase{"PixelVectorOps", [] { return Pixel(Straight(WithExports(AllVectorOps(), false))); }},
        SpirvCase{"PixelScalarOps", [] { return Pixel(Straight(WithExports(AllScalarOps(), false))); }},
        SpirvCase{"VertexVectorOps",
                  [] { return Vertex(Straight(WithExports(AllVectorOps(), true)), {}); }},
        SpirvCase{"PixelKills",
                  [] {
                    // Two vector kills and two scalar kills, in each pair one with an empty mask
                    // and one that also writes a result.
                    return Pixel(Straight({Encode(Op(24, 0)), Encode(Op(27, 0x3)),
                                           Encode(Op(0, 0, 36, 0)), Encode(Op(0, 0, 39, 0x1)),
                                           Encode(Export(0, 0xF))}));
                  }},
        SpirvCase{"PixelDepthAndTargets",
                  [] {
                    // The output mask 0x1A has bits 1, 3 and 4 set. Bits 1 and 3 match the exports
                    // to targets 1 and 3, and bit 4 goes with export 61, as it does alone in
                    // PixelWithoutColour. Target 3 gets x and y from the vector half and z from
                    // the scalar half, so its w stays unwritten.
                    return Pixel(Straight({Encode(Export(61, 0x5)), Encode(Export(1, 0xF)),
                                           Encode(Export(3, 0x3, 0x4))}),
                                 0x1A);
                  }},
        SpirvCase{"PixelWithoutColour", [] { return Pixel(Straight({Encode(Export(61, 0x1))}), 0x10); }},
        SpirvCase{"PixelTextureFetches",
                  [] {
                    std::vector<InstructionWords> list = Fetches();
                    list.push_back(Encode(Export(0, 0xF)));
                    std::vector<uint32_t> sequences;
                    for (size_t at = 0; at < list.size(); at += 6) {
                      uint32_t sequence = 0;
                      // Each instruction has two bits in the sequence word, and the lower one
                      // marks a fetch. The + 1 leaves the closing export unmarked. For 15
                      // instructions the words are 0x555, 0x555 and 0x5.
                      for (size_t j = 0; j < 6 && at + j + 1 < list.size(); ++j) sequence |= 1u << (2 * j);
                      sequences.push_back(sequence);
                    }
                    ContainerSpec spec = Pixel(Straight(list, sequences));
                    spec.pixelPositionInfo = 0x0202;
                    return spec;
                  }},
        SpirvCase{"PredicatedPixel",
                  [] {
                    // Covers instructions predicated on true and on false, and an export that is
                    // itself predicated.
                    return Pixel(Straight({Encode(Op(20, 0x3)), Encode(Predicated(Op(1, 0x7), true)),
                                           Encode(Predicated(Op(0, 0, 2, 0x1), false)),
                                           Encode(Predicated(Export(0, 0xF), true))}));
                  }},
        SpirvCase{"VertexFetchesAndExports",
                  [] {
                    VertexFetch position;  // input attribute
                    position.dest = 1;
                    VertexFetch bound;     // computed index without layout
                    bound.dest = 2;
                    bound.indexReg = 3;
                    bound.stride = 0;
                    VertexFetch memory;    // computed index with layout
                    memory.dest = 4;
                    memory.indexReg = 3;
                    memory.indexComponent = 2;
                    memory.format = 6;
                    memory.predicated = true;
                    // Op 11 multiplies the first two operands and adds the third, so this address
                    // is built from r3, c4 and c9. It goes to export 32 and must come before the
                    // data written to export 33.
                    Alu address = Op(11, 0xF);
                    address.exports = true;
                    address.vectorDest = 32;
                    address.src3 = K(9);
                    Alu data = Export(33, 0xF);
                    Alu pointKill = Export(63, 0x5);
                    // In 0x15 bits 0, 2 and 4 are set, marking the first three instructions as
                    // fetches. The eight instructions need two blocks, and the second has no entry
                    // in the list, so it gets 0 and holds plain exports.
                    return Vertex(Straight({Encode(position), Encode(bound), Encode(memory),
                                            Encode(address), Encode(data), Encode(pointKill),
                                            Encode(Export(62, 0xF)), Encode(Export(1, 0xF))},
                                           {0x15}),
                                  {VertexElement(1, kUsagePosition, 0), VertexElement(2, kUsageTexCoord, 3),
                                   VertexElement(3, kUsageNormal, 0), VertexElement(4, 11 /* Fog */, 0),
                                   VertexElement(5, 4 /* PointSize */, 0)});
                  }},
        SpirvCase{"StructuredFlow",
                  [] {
                    const std::vector<InstructionWords> list = {Encode(Op(20, 0x1)), Encode(Op(0, 0x3)),
                                                                Encode(Op(1, 0x3)), Encode(Export(0, 0xF))};
                    ContainerSpec spec = Pixel(BuildMicrocode(
                        {Exec(0, 1), Jump(4, true, 3), LoopStart(0), PredExec(1, 1, true),
                         LoopEnd(3, 0, true), BoolExec(2, 1, 131, false), Exec(3, 1, true)},
                        list));
                    // LoopStart(0) takes its count from integer constant 0, so the spec has to
                    // define it.
                    spec.integers = {{0, {0x00010003}}};
                    return spec;
                  }},
        SpirvCase{"DispatchFlow",
                  [] {
                    // The same four instructions as in StructuredFlow, so the two cases differ in
                    // control flow alone.
                    const std::vector<InstructionWords> list = {Encode(Op(20, 0x1)), Encode(Op(0, 0x3)),
                                                                Encode(Op(1, 0x3)), Encode(Export(0, 0xF))};
                    // Loop 1 is nested in loop 0 and a predicated jump follows both. Each loop
                    // index needs its own integer constant, hence the two entries below.
                    ContainerSpec spec = Pixel(BuildMicrocode(
                        {Exec(0, 1), LoopStart(0), LoopStart(1), PredExec(1, 1, true),
                         LoopEnd(3, 1, true), LoopEnd(2, 0), PredJump(1, false), BoolExec(2, 1, 3, true),
                         Exec(3, 1, true)},
                        list));
                    spec.integers = {{0, {0x00010003}}, {1, {0x00010002}}};
                    return spec;
                  }}),
    [](const ::testing::TestParamInfo<SpirvCase>& info) { return info.param.name; });

TEST(ShaderCommonTest, TheHeaderCompilesForBothTargets) {
  const std::string pixel = ShaderCommonHeader() +
                            "\nfloat4 main(float4 p : SV_Position) : SV_Target0\n{\n"
                            "\treturn float4(max4(p), rcpf(p.x), rsqf(p.y), BOOL_BIT(3) ? 1.0 : 0.0);\n}\n";
  // Without __spirv__ the test declares the shared constant buffer itself. The declaration has to
  // come after the header, which supplies DEFINE_SHARED_CONSTANTS, and before main, which reads a
  // bit through BOOL_BIT.
  for (bool spirv : {true, false}) {
    const std::string shared =
        spirv ? "" : "cbuffer SharedConstants : register(b2, space4)\n{\n\tDEFINE_SHARED_CONSTANTS();\n};\n";
    // The pixel text already starts with the header, so substr cuts that part off and the pieces
    // are joined again with the buffer in between.
    const SpirvResult result = CompileHlsl(shared.empty() ? pixel : ShaderCommonHeader() + shared + pixel.substr(ShaderCommonHeader().size()), true, spirv);
    EXPECT_TRUE(result.compiled) << result.log;
  }
}

}  // namespace
}  // namespace orvane::shader_recompiler
