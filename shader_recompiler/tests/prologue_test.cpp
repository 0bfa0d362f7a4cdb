/*
 * Translates small container descriptions to HLSL and looks for exact pieces of the text ahead of
 * the program's instructions: constant macros and buffers, main's parameters, and the declarations
 * that open its body. Most shaders have no instructions, so what is found comes from the spec's
 * fields alone. Where a test passes its own ShaderRecompiler to Translate, it then reads the
 * tables and flags the translation left there, so that object must be new for each translation
 * checked.
 */
#include <gtest/gtest.h>

#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// Both forms must name the same bytes. Register 2 lies at 2 * 4 = 8 in a table of 32 uints, and
// the four tables follow each other 128 bytes apart: 8, 136, 264, 392. As 136 = 8 * 16 + 8, the
// second is c8.z.
TEST(ConstantPrologueTest, NamedSamplerDescriptors) {
  ContainerSpec spec = SimpleShader(false, {});
  spec.constants = {{"DiffuseSampler", 3, 2, 1}};
  const std::string out = Translate(spec);
  EXPECT_TRUE(Contains(out, "#define DiffuseSampler_Texture2DDescriptorIndex PAVIK_SHARED_UINT(8)\n"));
  EXPECT_TRUE(Contains(out, "#define DiffuseSampler_Texture3DDescriptorIndex PAVIK_SHARED_UINT(136)\n"));
  EXPECT_TRUE(Contains(out, "#define DiffuseSampler_TextureCubeDescriptorIndex PAVIK_SHARED_UINT(264)\n"));
  EXPECT_TRUE(Contains(out, "#define DiffuseSampler_SamplerDescriptorIndex PAVIK_SHARED_UINT(392)\n"));
  EXPECT_TRUE(Contains(out, "\tuint DiffuseSampler_Texture2DDescriptorIndex : packoffset(c0.z);\n"));
  EXPECT_TRUE(Contains(out, "\tuint DiffuseSampler_Texture3DDescriptorIndex : packoffset(c8.z);\n"));
  EXPECT_TRUE(Contains(out, "\tuint DiffuseSampler_TextureCubeDescriptorIndex : packoffset(c16.z);\n"));
  EXPECT_TRUE(Contains(out, "\tuint DiffuseSampler_SamplerDescriptorIndex : packoffset(c24.z);\n"));
  EXPECT_TRUE(Contains(out, "\tuint s31_SamplerDescriptorIndex : packoffset(c31.w);\n"));
  EXPECT_TRUE(Contains(out, "cbuffer PixelShaderConstants : register(b1, space4)\n"));
  // The index is clamped as well as tested because select evaluates both values. An index of -1
  // becomes a huge uint, reads row 255 and yields 0.
  EXPECT_TRUE(Contains(out, "#define g_C(INDEX) select((uint)(INDEX) < 256u, g_UboPixel.v[min((uint)(INDEX), 255u)], 0.0)\n"));
}

// The second number of a constant picks its kind: 2 float, 0 bool, 1 integer, 3 sampler. Four
// registers make Bones a macro with an index, while the single Tint takes none; together they
// account for the 5 float constants recorded.
TEST(ConstantPrologueTest, ConstantDefinitions) {
  ContainerSpec spec = SimpleShader(true, {});
  spec.constants = {{"Bones", 2, 10, 4}, {"Tint", 2, 3, 1}, {"UseFog", 0, 5, 1}, {"Loops", 1, 0, 1}};
  ShaderRecompiler recompiler;
  const std::string out = Translate(spec, &recompiler);
  EXPECT_TRUE(Contains(out, "#define Bones(INDEX) g_C(10 + (INDEX))\n#define Tint g_C(3)\n#define UseFog DRUNE_BOOL_5\n\n"));
  EXPECT_FALSE(Contains(out, "Loops"));
  EXPECT_TRUE(Contains(out, "cbuffer VertexShaderConstants : register(b0, space4)\n"));
  EXPECT_EQ(recompiler.floatConstants.size(), 5u);
  EXPECT_EQ(recompiler.boolConstants.count(5), 1u);

  // Pixel-shader bools come after the 128 of the vertex shader, so the same constant 5 becomes 128
  // + 5 = 133.
  spec.vertex = false;
  EXPECT_TRUE(Contains(Translate(spec), "#define UseFog DRUNE_BOOL_133\n"));
}

// A macro called r5 would also replace the register r5 in the generated code, so such names must
// be refused as well as malformed ones. Each name is tried as a float constant, which is then not
// recorded, and as a sampler, which falls back to s1.
TEST(ConstantPrologueTest, NamesThatAreNoIdentifiersAreNotDefined) {
  const char* names[] = {"$Tint", "2Fast", "a.b", "with space", "", "r5", "c12", "ps", "p0",
                         "main", "iTexCoord0", "oPos", "g_ViewportSize", "BOOL_BIT", "float", "s5",
                         "max", "pavikFetch", "tfetch2D"};
  for (const char* name : names) {
    ContainerSpec spec = SimpleShader(false, {});
    spec.constants = {{name, 2, 4, 1}, {std::string(name) + "", 3, 1, 1}};
    ShaderRecompiler recompiler;
    const std::string out = Translate(spec, &recompiler);
    // The space after the name makes this match the whole macro name, not a longer one that starts
    // the same way.
    EXPECT_FALSE(Contains(out, fmt::format("#define {} ", name))) << name;
    EXPECT_TRUE(recompiler.floatConstants.empty()) << name;
    EXPECT_EQ(recompiler.samplerName(1), "s1") << name;
  }
  ContainerSpec spec = SimpleShader(false, {});
  spec.constants = {{"_Valid9", 2, 4, 1}};
  EXPECT_TRUE(Contains(Translate(spec), "#define _Valid9 g_C(4)\n"));
}

// Six elements give five inputs: the second POSITION0, with address 5, is not declared again, as a
// repeated parameter would not compile, yet it stays in vertexElements under its own address.
// POSITION5 and FOG0 get 24 and 25, clear of the locations before them.
TEST(MainSignatureTest, VertexInputsAllHaveTheirOwnLocations) {
  ContainerSpec spec = SimpleShader(true, {});
  spec.vertexElements = {VertexElement(1, kUsagePosition, 0), VertexElement(2, kUsageTexCoord, 0),
                         VertexElement(3, kUsageTexCoord, 11), VertexElement(4, kUsagePosition, 5),
                         VertexElement(5, kUsagePosition, 0), VertexElement(6, 11, 0)};
  ShaderRecompiler recompiler;
  const std::string out = Translate(spec, &recompiler);
  EXPECT_TRUE(Contains(out,
                       "void main(\n"
                       "\t[[vk::location(0)]] in float4 iPosition0 : POSITION0,\n"
                       "\t[[vk::location(8)]] in float4 iTexCoord0 : TEXCOORD0,\n"
                       "\t[[vk::location(23)]] in float4 iTexCoord11 : TEXCOORD11,\n"
                       "\t[[vk::location(24)]] in float4 iPosition5 : POSITION5,\n"
                       "\t[[vk::location(25)]] in float4 iFog0 : FOG0,\n"
                       "\tin uint iVertexId : SV_VertexID,\n"));
  EXPECT_EQ(recompiler.vertexElements.size(), 6u);
  EXPECT_EQ(recompiler.vertexElements.at(5), VertexElement(5, kUsagePosition, 0));
}

// Bits 0 and 1 of 0x13 declare the two colours and bit 4 the depth. The comma goes after the
// #endif so that it follows whichever parameters the preprocessor keeps, and with no outputs it
// must be absent. The depth flag comes from this mask, as the program has no instructions.
TEST(MainSignatureTest, PixelOutputs) {
  ContainerSpec spec = SimpleShader(false, {});
  spec.pixelOutputs = 0;
  EXPECT_TRUE(Contains(Translate(spec), "\tin uint iFace : SV_IsFrontFace\n#endif\n)\n{\n"));
  spec.pixelOutputs = 0x13;
  ShaderRecompiler recompiler;
  EXPECT_TRUE(Contains(Translate(spec, &recompiler),
                       "#endif\n,\n\tout float4 oC0 : SV_Target0,\n\tout float4 oC1 : SV_Target1,\n"
                       "\tout float oDepth : SV_Depth)\n{\n"));
  EXPECT_EQ(recompiler.shaderFlags, kShaderWritesDepth);
}

// The y word of c4 is read through g_C, but the same word in c300 is written out, since g_C
// returns 0 from index 256 on. Only c4 goes into literals, with its raw words. The integer is
// split into signed bytes, lowest first: 0xFF000001 gives 1, 0, 0, -1.
TEST(DeclarationsTest, Literals) {
  ContainerSpec spec = SimpleShader(true, {});
  spec.floats = {{4, {0x3F800000, 0x3DCCCCCD, 0, 0}}, {300, {0x3DCCCCCD, 1, 2, 3}}};
  spec.integers = {{2, {0xFF000001}}};
  ShaderRecompiler recompiler;
  const std::string out = Translate(spec, &recompiler);
  EXPECT_TRUE(Contains(out,
                       "{\n\tfloat4 c4 = float4(asfloat(0x3F800000u), g_C(4).y, asfloat(0x0u), asfloat(0x0u));\n"
                       "\tfloat4 c300 = asfloat(uint4(0x3DCCCCCD, 0x1, 0x2, 0x3));\n"
                       "\tint4 i2 = int4(1, 0, 0, -1);\n\n"));
  ASSERT_EQ(recompiler.literals.size(), 1u);
  EXPECT_EQ(recompiler.literals[0].registerIndex, 4u);
  EXPECT_EQ(recompiler.literals[0].values, (std::array<uint32_t, 4>{0x3F800000, 0x3DCCCCCD, 0, 0}));
  EXPECT_EQ(recompiler.literalConstants.size(), 2u);
}

// Registers fed by interpolators are declared first, and the others then start at zero. The 5 in
// the upper byte of 0x0502 sends the position to r5, whose x is negated on back faces.
TEST(DeclarationsTest, PixelRegisters) {
  ContainerSpec spec = SimpleShader(false, {});
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 2, 0), InterpolatorWord(kUsageColor, 0, 3)};
  spec.pixelPositionInfo = 0x0502;
  const std::string out = Translate(spec);
  EXPECT_TRUE(Contains(out, "{\n\tfloat4 r0 = iTexCoord2;\n\tfloat4 r3 = iColor0;\n\tfloat4 r1 = 0.0;\n"));
  EXPECT_TRUE(Contains(out, "\tfloat4 r5 = float4((iPos.xy / g_ResolutionScale - 0.5 - g_PixelOrigin) * "
                            "float2(iFace ? 1.0 : -1.0, 1.0), iPointCoord);\n"));
  EXPECT_TRUE(Contains(out, "\tfloat4 r31 = 0.0;\n\tint a0 = 0;\n"));
}

// The outputs are zeroed before the program's own code, so one it does not write still has a
// value. The map goes from register to output name, here 6 to oTexCoord1.
TEST(DeclarationsTest, VertexOutputsAndInterpolatorNames) {
  ContainerSpec spec = SimpleShader(true, {});
  spec.interpolators = {InterpolatorWord(kUsageTexCoord, 1, 6)};
  ShaderRecompiler recompiler;
  const std::string out = Translate(spec, &recompiler);
  EXPECT_EQ(recompiler.interpolators.at(6), "oTexCoord1");
  EXPECT_TRUE(Contains(out, "\toBinormal0 = 0.0;\n\toPointCoord = 0.0;\n\toPointSize = 0.0;\n\n\tfloat4 r0 = 0.0;\n"));
  EXPECT_TRUE(Contains(out, "\tpavikVertexRegisters(iVertexId, iInstanceId, g_Tessellation, r0, r1);\n"));
  EXPECT_TRUE(Contains(out, "\tfloat4 eM4 = 0.0;\n\tCubeMapData cubeMapData = (CubeMapData)0;\n"));
}

// Mask 0x4 writes only z of export 63, which appears as oPts.z in the text. The cull-distance
// output is dropped when __spirv__ is defined; the other line makes every component of oPos a NaN
// once z is nonzero. Without the write, the parameter list must close directly after POINTSIZE.
TEST(KillOutputTest, OnlyAShaderThatWritesPointKillDeclaresIt) {
  Alu kill;
  kill.exports = true;
  kill.vectorDest = 63;
  kill.vectorMask = 0x4;
  for (bool writes : {false, true}) {
    ContainerSpec spec = SimpleShader(true, writes ? std::vector{Encode(kill)} : std::vector<InstructionWords>{});
    const std::string out = Translate(spec);
    EXPECT_EQ(Contains(out, "POINTSIZE\n#ifndef __spirv__\n\t, out float oKill : SV_CullDistance0\n#endif\n)\n"), writes);
    EXPECT_EQ(Contains(out, "\tif (oPts.z != 0.0) oPos = asfloat(0x7FC00000u).xxxx;\n"), writes);
    EXPECT_EQ(Contains(out, "POINTSIZE)\n{\n"), !writes);
  }
}

}  // namespace
}  // namespace orvane::shader_recompiler
