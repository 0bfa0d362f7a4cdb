/*
 * Runs whole containers through `recompile`: well-formed ones must translate, and damaged ones
 * must be refused with a matching message and no output. A ContainerSpec describes the shader,
 * BuildContainer lays it out as bytes and reports where its parts lie, and each malformed case
 * then overwrites or cuts some of those bytes. The rest of the container stays well formed, so the
 * refusal can be tied to the one part that was damaged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// Gives the malformed cases something to damage in each part: named constants, a float and an
// integer definition, an interpolator and a short program. The instruction reads c4, the register
// that the table names Tint, while the float definition covers c5.
ContainerSpec FullPixelShader() {
  Alu alu;
  alu.vectorOp = 0;
  alu.exports = true;
  alu.vectorMask = 0xF;
  alu.src1.reg = 1;
  alu.src2 = AluSource{4, false, 0};
  ContainerSpec spec = SimpleShader(false, {Encode(alu)});
  // Register set 2 is a float vector and 3 a sampler, followed by the first register and the
  // register count.
  spec.constants = {{"Tint", 2, 4, 1}, {"DiffuseSampler", 3, 0, 1}};
  spec.floats = {{5, {0x3F800000, 0x3DCCCCCD, 0, 0}}};
  spec.integers = {{0, {0x00010203}}};
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 1)};
  return spec;
}

// The counterpart with vertex elements, which the pixel shader lacks; its program is one exec that
// runs a single vertex fetch.
ContainerSpec FullVertexShader() {
  ContainerSpec spec;
  spec.vertex = true;
  VertexFetch fetch;
  spec.vertexElements = {VertexElement(1, kUsagePosition, 0)};
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 0)};
  spec.microcode = BuildMicrocode({Exec(0, 1, true, 0x1)}, {Encode(fetch)});
  return spec;
}

TEST(ContainerTest, AWellFormedContainerTranslates) {
  for (const ContainerSpec& spec : {FullPixelShader(), FullVertexShader()}) {
    ShaderRecompiler recompiler;
    std::string error;
    const BuiltContainer built = BuildContainer(spec);
    ASSERT_TRUE(recompiler.recompile(built.bytes, "// common", error)) << error;
    EXPECT_TRUE(recompiler.out.starts_with("// common\n#ifdef __spirv__\n"));
    // `line` ends its text with a line feed, so this also checks that nothing follows the closing
    // brace.
    EXPECT_TRUE(recompiler.out.ends_with("}"));
    EXPECT_EQ(recompiler.out.find("/*pavik kill output*/"), std::string::npos);
    EXPECT_EQ(recompiler.isPixelShader, !spec.vertex);
    // Neither description declares a bool constant, so no specialization constant may be recorded.
    EXPECT_EQ(recompiler.specConstantsMask, 0u);
  }
}

TEST(ContainerTest, ExtraBytesAfterTheContainerAreNotRead) {
  BuiltContainer built = BuildContainer(FullPixelShader());
  const size_t size = built.bytes.size();
  // The filler is not zero, so reading it as part of the container would be likely to change the
  // text. `size` was taken before the resize and still marks the container's real end.
  built.bytes.resize(size + 64, 0xEE);
  ShaderRecompiler longer, exact;
  std::string error;
  ASSERT_TRUE(longer.recompile(built.bytes, "", error)) << error;
  ASSERT_TRUE(exact.recompile(std::span(built.bytes).first(size), "", error)) << error;
  EXPECT_EQ(longer.out, exact.out);
}

// `spec` is a function, so each test builds its own description. `damage` runs on the finished
// bytes and can use the offsets that BuildContainer reported; `message` need only occur somewhere
// in the error.
struct MalformedCase {
  const char* name;
  std::function<ContainerSpec()> spec;
  std::function<void(BuiltContainer&)> damage;
  const char* message;
};

void Set(BuiltContainer& c, size_t at, uint32_t value) { PutBe32(c.bytes, at, value); }
// The virtual size is the header word at byte 4. The physical part begins where the virtual part
// ends, so the value also serves as the offset of the microcode. It is read anew on each call and
// follows any change a case has made to that word.
uint32_t VirtualSize(const BuiltContainer& c) { return ReadBe32(c.bytes.data() + 4); }

class MalformedContainerTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedContainerTest, IsRefusedWithAClearError) {
  BuiltContainer built = BuildContainer(GetParam().spec());
  GetParam().damage(built);
  ShaderRecompiler recompiler;
  std::string error;
  EXPECT_FALSE(recompiler.recompile(built.bytes, "// common", error));
  EXPECT_TRUE(error.starts_with("shader container refused: ")) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // Even the include text, which comes first in a translation, must not be left behind.
  EXPECT_EQ(recompiler.out, "");
}

// In SizesThatOverflow the sizes 0xFFFFFFF0 and 0x20 add up to 0x10 in 32 bits, which would seem
// to fit, so the sum has to be checked without wrapping; MicrocodeOffsetWraps does the same to an
// offset. InterpolatorsOutside sets the count to 31 and also moves the end of the virtual part to
// 40 bytes after the shader description. The interpolators start at byte 32 there, so only two
// words remain for them.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedContainerTest,
    ::testing::Values(
        MalformedCase{"ShorterThanTheHeader", FullPixelShader,
                      [](BuiltContainer& c) { c.bytes.resize(20); }, "shorter than its 36-byte header"},
        MalformedCase{"SizesBeyondTheBytes", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 8, 0x100000); }, "do not fit"},
        MalformedCase{"SizesThatOverflow", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 4, 0xFFFFFFF0u); Set(c, 8, 0x20); }, "do not fit"},
        MalformedCase{"VirtualPartSmallerThanTheHeader", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 4, 8); }, "do not fit"},
        MalformedCase{"ShaderDescriptionOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 24, VirtualSize(c) - 8); }, "the shader description"},
        MalformedCase{"MicrocodeOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset + 4, 0x10000); }, "the microcode"},
        MalformedCase{"MicrocodeOffsetWraps", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset, 0xFFFFFFF4u); }, "the microcode"},
        MalformedCase{"ConstantTableOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 16, VirtualSize(c) - 4); }, "the constant table header"},
        MalformedCase{"TooManyConstantDescriptions", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.constantTableOffset + 16, 0x08000000); },
                      "the constant descriptions"},
        MalformedCase{"UnterminatedConstantName", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.constantTableOffset + 4 + 20, 0x7FFFFFFF); },
                      "is not terminated"},
        MalformedCase{"DefinitionTableOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, 20, VirtualSize(c) + 0x100); }, "the definition table header"},
        MalformedCase{"FloatValuesOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.definitionTableOffset + 24, 0x7FFFFFF0); },
                      "the values of a float definition"},
        MalformedCase{"FloatListWithoutEnd", FullPixelShader,
                      [](BuiltContainer& c) {
                        // Make every word from the float list to the end of the
                        // virtual part a definition of register 0.
                        for (size_t at = c.definitionTableOffset + 20; at + 4 <= VirtualSize(c); at += 8) {
                          // A definition takes two words, this one and the offset of its values.
                          // Offset 0 passes the check on the values, so the list itself, which now
                          // has no end mark, is what must be refused.
                          Set(c, at, 0x01000004);
                          // The last definition may have room for its first word only; writing the
                          // second would spill into the physical part.
                          if (at + 8 <= VirtualSize(c)) Set(c, at + 4, 0);
                        }
                      },
                      "float definitions"},
        MalformedCase{"IntegerCountOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.definitionTableOffset + 32, 0x2320FFFF); },
                      "an integer definition"},
        MalformedCase{"InterpolatorsOutside", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset + 20, 31u << 5); Set(c, 4, c.shaderInfoOffset + 40); },
                      "the interpolators"},
        MalformedCase{"VertexElementsOutside", FullVertexShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset + 28, 0x40000000); },
                      "the vertex elements and interpolators"},
        MalformedCase{"VertexElementWithoutUsageName", FullVertexShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset + 36, VertexElement(1, 14, 0)); },
                      "vertex element 0 has usage 14"},
        MalformedCase{"InterpolatorWithoutUsageName", FullPixelShader,
                      [](BuiltContainer& c) { Set(c, c.shaderInfoOffset + 32, InterpolatorWord(15, 0, 1)); },
                      "interpolator 0 has usage 15"},
        MalformedCase{"ExecPastTheMicrocode", FullPixelShader,
                      [](BuiltContainer& c) {
                        // The exec of slot 0 runs 7 instructions from slot 1 of 2.
                        const size_t microcode = VirtualSize(c);
                        // Replaces just the three count bits, 12 to 14, with 7 and keeps the
                        // address and the other bits. The exec then needs slots 1 to 7, of which
                        // only slot 1 exists.
                        Set(c, microcode, (ReadBe32(c.bytes.data() + microcode) & ~0x7000u) | 0x7000u);
                      },
                      "past the end of the microcode"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::shader_recompiler
