/*
 * Encodes single fetch instructions, passes them straight to the recompiler and compares the exact
 * line of shader text along with the state it records. A vertex fetch can become an input
 * attribute, a read from memory or a read through a bound input, depending on its index, its
 * stride and what earlier fetches left behind. Texture fetches are table driven, each case
 * changing a few fields of one basic 2D fetch. State carries over between vertex fetches of one
 * test, so their order matters there.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

// The fixture registers a vertex element under this instruction address only; fetching from
// another address finds no declared input.
constexpr uint32_t kAddress = 5;

struct VertexFetchFixture : ::testing::Test {
  VertexFetchFixture() {
    recompiler.indentation = 1;
    recompiler.vertexElements[kAddress] = VertexElement(kAddress, kUsageTexCoord, 1);
  }
  // Only the text is cleared between calls. Recorded inputs, the slot mask and the last full fetch
  // stay, which the tests of mini fetches and of conflicting layouts depend on.
  std::string Fetch(const VertexFetch& fetch, uint32_t address = kAddress) {
    recompiler.out.clear();
    recompiler.translateVertexFetch(Encode(fetch), address);
    return recompiler.out;
  }
  ShaderRecompiler recompiler;
};

TEST_F(VertexFetchFixture, PlainIndexReadsTheInputAttribute) {
  VertexFetch fetch;
  fetch.isSigned = true;
  fetch.offset = 3;
  EXPECT_EQ(Fetch(fetch), "\tr1.xyz = iTexCoord1.xyz;\n");
  ASSERT_EQ(recompiler.vertexInputs.size(), 1u);
  const VertexInputRecord& record = recompiler.vertexInputs[0];
  EXPECT_EQ(record.usage, kUsageTexCoord);
  EXPECT_EQ(record.usageIndex, 1);
  // The slot is three times the fetch constant plus the selector, here 31 * 3 + 2.
  EXPECT_EQ(record.slot, 95);
  EXPECT_EQ(record.format, 57);
  EXPECT_EQ(record.flags, kVertexInputSigned);
  EXPECT_EQ(record.stride, 6);
  EXPECT_EQ(record.offset, 3);
}

TEST_F(VertexFetchFixture, AfterAWriteOfR0XTheFetchReadsMemory) {
  // Once r0.x has been written it no longer holds the vertex index, so the attribute delivered for
  // that index would be the wrong data.
  recompiler.vertexIndexOverwritten = true;
  EXPECT_EQ(Fetch(VertexFetch{}),
            "\tr1.xyz = vfetchMemory(g_VertexFetchSlot(95), r0.x, false, 0, 6, 57, false, false, "
            "false, 0).xyz;\n");
  // Slot 95 is tracked as the top bit of the 32-bit mask, and a memory read adds no input record.
  EXPECT_EQ(recompiler.memoryFetchSlots, 1u << 31);
  EXPECT_TRUE(recompiler.vertexInputs.empty());

  // Each argument from its own field: the index, its rounding, the slot and
  // the stride of the last full fetch; offset, format, the three component
  // bits and the exponent adjustment of the fetch itself.
  const VertexFetch full{.isInteger = true, .rounded = true, .format = 26, .expAdjust = -3, .offset = -5};
  EXPECT_EQ(Fetch(full),
            "\tr1.xyz = vfetchMemory(g_VertexFetchSlot(95), r0.x, true, -5, 6, 26, false, true, "
            "false, -3).xyz;\n");
  // The constant and selector of this mini fetch would give slot 21 * 3 + 1 = 64, and its stride
  // is 9. Neither shows up in the result: slot 95, stride 6 and the rounding come from the full
  // fetch before it.
  const VertexFetch mini{.fetchConstant = 21, .selector = 1, .isSigned = true, .signedRange = true,
                         .mini = true, .stride = 9, .offset = 4};
  EXPECT_EQ(Fetch(mini),
            "\tr1.xyz = vfetchMemory(g_VertexFetchSlot(95), r0.x, true, 4, 6, 57, true, false, "
            "true, 0).xyz;\n");
}

// The index is r2.y instead of the vertex index, and a stride of 0 leaves nothing to compute an
// address with, so the layout is looked up at run time through g_BoundFetch.
TEST_F(VertexFetchFixture, ComputedIndexWithoutLayoutUsesABoundInput) {
  VertexFetch full;
  full.stride = 0;
  full.indexReg = 2;
  full.indexComponent = 1;
  full.dest = 1;
  full.rounded = true;
  EXPECT_EQ(Fetch(full),
            "\tr1.xyz = vfetchBound(g_BoundFetch(0), g_VertexFetchSlot(g_BoundFetch(0).x), r2.y, "
            "true, false, 0).xyz;\n");
  VertexFetch mini;
  mini.mini = true;
  mini.dest = 3;
  mini.indexReg = 0;     // a mini fetch takes the index of the full fetch
  mini.fetchConstant = 0;
  mini.swizzle = DestSwizzle("xy__");
  mini.signedRange = true;  // the range mode and the exponent are its own
  mini.expAdjust = 2;
  EXPECT_EQ(Fetch(mini),
            "\tr3.xy = vfetchBound(g_BoundFetch(0), g_VertexFetchSlot(g_BoundFetch(0).x), r2.y, "
            "true, true, 2).xy;\n");
  // Both fetches refer to the same element, so they share one record and therefore the same
  // g_BoundFetch(0).
  ASSERT_EQ(recompiler.vertexInputs.size(), 1u);
  EXPECT_EQ(recompiler.vertexInputs[0].flags, kVertexInputBound);
}

TEST_F(VertexFetchFixture, TheSeventeenthBoundInputFallsBackToTheAttribute) {
  // Sixteen records of another usage take the positions 0 to 15, so the input added by the fetch
  // gets number 16, the first without a description.
  for (uint8_t n = 0; n < 16; ++n) {
    recompiler.vertexInputs.push_back(VertexInputRecord{kUsagePosition, n});
  }
  VertexFetch fetch;
  fetch.stride = 0;
  fetch.indexReg = 2;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Fetch(fetch), "\tr1.xyz = iTexCoord1.xyz;\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vfetch by computed index from bound input 16 beyond the 16 described");
  // The input is recorded even though the fetch falls back, since the attribute it now reads must
  // still be declared.
  EXPECT_EQ(recompiler.vertexInputs.size(), 17u);
}

// With the swizzle 01__ nothing is read from the buffer: x and y get constants, z and w stay
// untouched, and both writes stay under the predicate.
TEST_F(VertexFetchFixture, ConstantComponentsOnlyInsideThePredicate) {
  VertexFetch fetch;
  fetch.swizzle = DestSwizzle("01__");
  fetch.predicated = true;
  fetch.predicateCondition = false;
  EXPECT_EQ(Fetch(fetch), "\tif (!p0)\n\t{\n\t\tr1.x = 0.0;\n\t\tr1.y = 1.0;\n\t}\n");
}

// The first fetch fixes offset 0 for the element. A second one at offset 2 cannot share that
// attribute, so it reads memory and leaves the record as it was.
TEST_F(VertexFetchFixture, ASecondLayoutOfOneElementReadsMemory) {
  Fetch(VertexFetch{});
  VertexFetch other;
  other.offset = 2;
  EXPECT_NE(Fetch(other).find("vfetchMemory(g_VertexFetchSlot(95), r0.x, false, 2, 6, 57"),
            std::string::npos);
  ASSERT_EQ(recompiler.vertexInputs.size(), 1u);
  EXPECT_EQ(recompiler.vertexInputs[0].offset, 0);
}

TEST_F(VertexFetchFixture, SlotsOutsideTheRangeAreReportedAndStillFetched) {
  struct Case {
    uint32_t fetch_constant, selector, slot;
  };
  // Below the vertex fetch constants, and past the last one (a selector of
  // 3 on constant 31).
  const Case cases[] = {{10, 0, 30}, {31, 3, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    recompiler.memoryFetchSlots = 0;
    VertexFetch fetch;
    fetch.fetchConstant = c.fetch_constant;
    fetch.selector = c.selector;
    ::testing::internal::CaptureStderr();
    EXPECT_NE(Fetch(fetch, 99).find(fmt::format("vfetchMemory(g_VertexFetchSlot({})", c.slot)), std::string::npos);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              fmt::format("vfetch from constant {} outside the vertex fetch range", c.slot));
    // An invalid slot has no bit in the mask, so it must not mark some other slot as used.
    EXPECT_EQ(recompiler.memoryFetchSlots, 0u);
  }
}

// An empty expected string means that the fetch must emit nothing at all.
struct TextureCase {
  const char* name;
  TextureFetch fetch;
  bool pixel;
  std::string expected;
};

class TextureFetchTest : public ::testing::TestWithParam<TextureCase> {};

// Offsets are given in half texels, so the -2 here appears as -1 in the expected text.
TextureFetch Fetch2D() {
  TextureFetch fetch;
  fetch.fetchConstant = 3;
  fetch.src = 1;
  fetch.coordinates = "xy";
  fetch.offsetY = -2;
  return fetch;
}

// The fetch is taken by value, so each table entry can adjust its own copy inline without
// affecting the others.
template <typename Change>
TextureFetch With(TextureFetch fetch, Change change) {
  change(fetch);
  return fetch;
}

TEST_P(TextureFetchTest, EmitsTheSample) {
  ShaderRecompiler recompiler;
  recompiler.isPixelShader = GetParam().pixel;
  recompiler.indentation = 1;
  recompiler.translateTextureFetch(Encode(GetParam().fetch));
  EXPECT_EQ(recompiler.out, GetParam().expected);
  // The constant counts as used in every case, even where no text is emitted or only lod is set;
  // constant 3 gives the mask 8.
  EXPECT_EQ(recompiler.textureFetchConstantsUsed, 1u << GetParam().fetch.fetchConstant);
}

// Pixel shaders sample with an implicit level, whereas vertex shaders have no derivatives and must
// name level 0. One-dimensional fetches go through the 2D texture: y is fixed at 0.5 for
// normalized coordinates, and the offsetY of -2 inherited from Fetch2D is dropped. Cube fetches
// ignore both the texel flag and the offsets. Opcode 17 ignores useLod and yields nothing in a
// vertex shader, while opcode 24 writes lod instead of a register.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextureFetchTest,
    ::testing::Values(
        TextureCase{"PixelTwoDimensional", Fetch2D(), true,
                    "\tr0.xyzw = tfetch2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.xy, float2(0, -1)).xyzw;\n"},
        TextureCase{"VertexUsesLevelZero", Fetch2D(), false,
                    "\tr0.xyzw = tfetch2DLevel(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.xy, float2(0, -1), 0.0).xyzw;\n"},
        TextureCase{"LodRegister", With(Fetch2D(), [](TextureFetch& f) { f.useLod = true; }), true,
                    "\tr0.xyzw = tfetch2DLevel(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.xy, float2(0, -1), lod).xyzw;\n"},
        TextureCase{"OneDimensional",
                    With(Fetch2D(), [](TextureFetch& f) { f.dimension = 0; f.coordinates = "z"; f.offsetX = -3; }),
                    true,
                    "\tr0.xyzw = tfetch2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "float2(r1.z, 0.5), float2(-1.5, 0.0)).xyzw;\n"},
        TextureCase{"TexelCoordinates",
                    With(Fetch2D(), [](TextureFetch& f) { f.texelCoordinates = true; f.offsetY = 1; }), true,
                    "\tr0.xyzw = tfetch2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "texelToUV2D(s3_Texture2DDescriptorIndex, r1.xy), float2(0, 0.5)).xyzw;\n"},
        TextureCase{"ThreeDimensionalTexels",
                    With(Fetch2D(), [](TextureFetch& f) {
                      f.dimension = 2; f.coordinates = "zyx"; f.texelCoordinates = true;
                      // Halving applies to each axis separately: 1, -2 and 3 become 0.5, -1 and
                      // 1.5.
                      f.offsetX = 1; f.offsetY = -2; f.offsetZ = 3;
                    }),
                    true,
                    "\tr0.xyzw = tfetch3D(s3_Texture3DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "texelToUV3D(s3_Texture3DDescriptorIndex, r1.zyx), float3(0.5, -1, 1.5)).xyzw;\n"},
        TextureCase{"OneDimensionalTexels",
                    With(Fetch2D(), [](TextureFetch& f) { f.dimension = 0; f.coordinates = "w"; f.texelCoordinates = true; }),
                    true,
                    "\tr0.xyzw = tfetch2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "texelToUV1D(s3_Texture2DDescriptorIndex, r1.w), float2(0, 0.0)).xyzw;\n"},
        TextureCase{"CubeNeverConvertsTexels",
                    With(Fetch2D(), [](TextureFetch& f) { f.dimension = 3; f.coordinates = "yxw"; f.texelCoordinates = true; }),
                    true,
                    "\tr0.xyzw = tfetchCube(s3_TextureCubeDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.yxw, cubeMapData).xyzw;\n"},
        TextureCase{"FilterWeights",
                    With(Fetch2D(), [](TextureFetch& f) { f.opcode = 19; f.swizzle = DestSwizzle("xy__"); }), true,
                    "\tr0.xy = getWeights2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.xy, float2(0, -1)).xy;\n"},
        TextureCase{"ComputedLodInAPixelShader",
                    With(Fetch2D(), [](TextureFetch& f) { f.opcode = 17; f.useLod = true; f.swizzle = DestSwizzle("x___"); }),
                    true,
                    "\tr0.x = getCompTexLod2D(s3_Texture2DDescriptorIndex, s3_SamplerDescriptorIndex, "
                    "r1.xy, float2(0, -1)).x;\n"},
        TextureCase{"ComputedLodInAVertexShaderIsNothing",
                    With(Fetch2D(), [](TextureFetch& f) { f.opcode = 17; f.dest = 2; }), false, ""},
        TextureCase{"OnlyConstantComponents",
                    With(Fetch2D(), [](TextureFetch& f) { f.swizzle = DestSwizzle("01__"); f.predicated = true; }),
                    true, "\tif (p0)\n\t{\n\t\tr0.x = 0.0;\n\t\tr0.y = 1.0;\n\t}\n"},
        TextureCase{"SetLod",
                    With(Fetch2D(), [](TextureFetch& f) { f.opcode = 24; f.coordinates = "w"; f.predicated = true; f.predicateCondition = false; }),
                    true, "\tif (!p0) lod = r1.w;\n"}),
    [](const ::testing::TestParamInfo<TextureCase>& info) { return info.param.name; });

// A fetch that writes r0 destroys the vertex index, and this flag is what sends later vertex
// fetches to memory. Opcode 24 writes only lod, so r0 survives. It gets a recompiler of its own
// because the flag is already set in the first one.
TEST(TextureFetchOverwriteTest, AVertexFetchIntoR0OverwritesTheIndex) {
  ShaderRecompiler recompiler;
  TextureFetch fetch = Fetch2D();
  recompiler.translateTextureFetch(Encode(fetch));
  EXPECT_TRUE(recompiler.vertexIndexOverwritten);
  ShaderRecompiler lod;
  fetch.opcode = 24;
  lod.translateTextureFetch(Encode(fetch));
  EXPECT_FALSE(lod.vertexIndexOverwritten);
}

}  // namespace
}  // namespace orvane::shader_recompiler
