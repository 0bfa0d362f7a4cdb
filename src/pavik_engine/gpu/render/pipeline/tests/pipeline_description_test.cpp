/*
 * Checks how a PipelineKey becomes the graphics pipeline description for the render backend, from
 * packed blend, depth and stencil words to the list of specialization constants. Blend decoding is
 * tested as a free function; the other tests take a key from BasicKey, change the fields under
 * test and pass it to DescribePipeline or AppendSpecConstants. The result depends on process-wide
 * tuning flags as well as on the key, so the tests follow a flag change with RefreshTuningSnapshot
 * before they describe anything. The fixture puts its flags into a neutral state before and after
 * each test.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_description.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "test_support.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

using rhi::RenderBlend;
using rhi::RenderBlendOperation;
using rhi::RenderComparisonFunction;
using rhi::RenderStencilOp;
using testing_support::BasicKey;

// The word has two halves of the same layout: source factor in bits 0 to 4, operation in 5 to 7,
// destination factor in 8 to 12, and the alpha half 16 bits higher. 0x00010706 thus reads as
// colour source 6, operation 0, destination 7, and alpha source 1, operation 0, destination 0.
TEST(DecodeBlendControl, FactorsOperationsAndEnable) {
  struct Case {
    uint32_t word;
    uint32_t mask;
    // Listed apart from the factors because it follows the raw codes: 0x00010002 decodes to the
    // same one, add, zero as 0x00010001 and still counts as blending.
    bool enabled;
    RenderBlend src, dst;
    RenderBlendOperation op;
    RenderBlend srcAlpha, dstAlpha;
    RenderBlendOperation opAlpha;
    uint8_t writeMask;
  };
  // The last row feeds codes without a meaning of their own: destination factor 31 comes out as
  // ONE, and operations 5 and 6 both come out as ADD.
  const Case cases[] = {
      // one, add, zero for both halves: no blending
      {0x00010001, 0xF, false, RenderBlend::ONE, RenderBlend::ZERO, RenderBlendOperation::ADD, RenderBlend::ONE,
       RenderBlend::ZERO, RenderBlendOperation::ADD, 0xF},
      // source alpha / inverse source alpha, alpha half one-zero; extra mask bits dropped
      {0x00010706, 0x35, true, RenderBlend::SRC_ALPHA, RenderBlend::INV_SRC_ALPHA, RenderBlendOperation::ADD,
       RenderBlend::ONE, RenderBlend::ZERO, RenderBlendOperation::ADD, 0x5},
      // codes 2 and 3 are one too: still a one-zero colour half only when the code is 1
      {0x00010002, 0xF, true, RenderBlend::ONE, RenderBlend::ZERO, RenderBlendOperation::ADD, RenderBlend::ONE,
       RenderBlend::ZERO, RenderBlendOperation::ADD, 0xF},
      // subtract / reverse subtract; destination colour, inverse destination alpha, saturate
      {(8u << 0) | (1u << 5) | (11u << 8) | (16u << 16) | (4u << 21) | (9u << 24), 0x1, true, RenderBlend::DEST_COLOR,
       RenderBlend::INV_DEST_ALPHA, RenderBlendOperation::SUBTRACT, RenderBlend::SRC_ALPHA_SAT,
       RenderBlend::INV_DEST_COLOR, RenderBlendOperation::REV_SUBTRACT, 0x1},
      // blend factor codes 12-15, minimum and maximum; operation 6 is add
      {(14u << 0) | (2u << 5) | (15u << 8) | (12u << 16) | (3u << 21) | (13u << 24), 0x0, true,
       RenderBlend::BLEND_FACTOR, RenderBlend::INV_BLEND_FACTOR, RenderBlendOperation::MIN, RenderBlend::BLEND_FACTOR,
       RenderBlend::INV_BLEND_FACTOR, RenderBlendOperation::MAX, 0x0},
      {(10u << 0) | (6u << 5) | (31u << 8) | (0u << 16) | (5u << 21) | (4u << 24), 0xF, true, RenderBlend::DEST_ALPHA,
       RenderBlend::ONE, RenderBlendOperation::ADD, RenderBlend::ZERO, RenderBlend::SRC_COLOR,
       RenderBlendOperation::ADD, 0xF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    const rhi::RenderBlendDesc blend = DecodeBlendControl(c.word, c.mask);
    EXPECT_EQ(blend.blendEnabled, c.enabled);
    EXPECT_EQ(blend.srcBlend, c.src);
    EXPECT_EQ(blend.dstBlend, c.dst);
    EXPECT_EQ(blend.blendOp, c.op);
    EXPECT_EQ(blend.srcBlendAlpha, c.srcAlpha);
    EXPECT_EQ(blend.dstBlendAlpha, c.dstAlpha);
    EXPECT_EQ(blend.blendOpAlpha, c.opAlpha);
    // A zero mask does not turn blending off: the fifth row expects blendEnabled with no channel
    // written.
    EXPECT_EQ(blend.renderTargetWriteMask, c.writeMask);
  }
}

// Descriptions are filled against a Video whose device is never asked.
class DescribeFixture : public testing::Test {
 protected:
  // inputs holds the addresses of the fixture's own shaders and layout, so these members have to
  // live as long as Describe is called.
  void SetUp() override {
    vertexEntry.hash = 0xAA;
    pixelEntry.hash = 0xBB;
    layout = testing_support::TwoStreamLayout();
    inputs = {&vertexShader, &pixelShader, &layout};
    video.drawPath.layout = nullptr;
    SetNeutralSettings();
  }
  // The flags belong to the process and not to the fixture, so they are put back for the tests
  // that run later.
  void TearDown() override { SetNeutralSettings(); }
  // The state in which a BasicKey yields no specialization constants. Neutral does not mean all
  // off: early_hoist has to be on because constant 907 goes in when hoisting is off, and
  // txq_constants is on so that constant 908, which is left out for mode 1, stays away too.
  static void SetNeutralSettings() {
    for (const char* name :
         {"drune_deko3d_tess_spec", "drune_deko3d_txq_verify", "drune_deko3d_early_z", "drune_deko3d_gpr32",
          "drune_deko3d_light_branch", "drune_deko3d_skin_once", "drune_pavik_diag_null_ps"}) {
      xrt::cvar::SetFlagByName(name, "false");
    }
    xrt::cvar::SetFlagByName("drune_deko3d_early_hoist", "true");
    xrt::cvar::SetFlagByName("drune_deko3d_txq_constants", "true");
    // Comes after the flags, so that the snapshot is taken from their new values.
    drune::pavik_gpu::RefreshTuningSnapshot();
  }
  // Returns the whole PipelineDescription and not just desc. Tests that read input slots, input
  // elements or the constant list hold on to that object, while the others copy desc and look at
  // its plain fields.
  PipelineDescription Describe(const PipelineKey& key) {
    PipelineDescription out;
    DescribePipeline(key, inputs, video, out);
    return out;
  }

  ShaderCacheEntry vertexEntry{};
  ShaderCacheEntry pixelEntry{};
  rhi::RenderShader vertexShader, pixelShader;
  HostVertexLayout layout;
  PipelineInputs inputs;
  Video video;
};

// Without a depth target both packed words are ignored, even with all their bits set. The expected
// values are the off state: depth function NEVER, reference 0 and faces that compare ALWAYS and
// keep.
TEST_F(DescribeFixture, WithoutDepthTargetDepthAndStencilAreOff) {
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  key.depthControl = 0xFFFFFFFF;  // the key holds 0 here; the description ignores it either way
  key.stencilRefMask = 0xFFFFFF;
  const rhi::RenderGraphicsPipelineDesc desc = Describe(key).desc;
  EXPECT_FALSE(desc.depthEnabled);
  EXPECT_FALSE(desc.depthWriteEnabled);
  EXPECT_EQ(desc.depthFunction, RenderComparisonFunction::NEVER);
  EXPECT_FALSE(desc.stencilEnabled);
  // A decoded mask would be 0xFF here, as in the next test; the full 32 bits show that
  // stencilRefMask was not used at all.
  EXPECT_EQ(desc.stencilReadMask, 0xFFFFFFFFu);
  EXPECT_EQ(desc.stencilWriteMask, 0xFFFFFFFFu);
  EXPECT_EQ(desc.stencilReference, 0u);
  EXPECT_EQ(desc.stencilFrontFace.compareFunction, RenderComparisonFunction::ALWAYS);
  EXPECT_EQ(desc.stencilBackFace.passOp, RenderStencilOp::KEEP);
}

// Bit 1 of depthControl is the depth test, bit 2 the depth write and bits 4 to 6 the function.
// 0x12 has bit 1 and function 1, so LESS without write; 0x34 has bit 2 and function 3, so
// LESS_EQUAL with the write flag kept although the test is off.
TEST_F(DescribeFixture, DepthAndStencilFromTheDepthControl) {
  struct Case {
    uint32_t depthControl;
    bool test, write;
    RenderComparisonFunction function;
  };
  const Case cases[] = {
      {0x00000012, true, false, RenderComparisonFunction::LESS},
      {0x00000072, false, false, RenderComparisonFunction::ALWAYS},  // always without write: test off
      {0x00000076, true, true, RenderComparisonFunction::ALWAYS},    // always with write stays on
      {0x00000034, false, true, RenderComparisonFunction::LESS_EQUAL},
  };
  for (const Case& c : cases) {
    PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
    // Without a depth format the description would leave depth off, whatever depthControl says.
    key.depthFormat = static_cast<uint32_t>(rhi::RenderFormat::D32_FLOAT);
    key.depthControl = c.depthControl;
    const rhi::RenderGraphicsPipelineDesc desc = Describe(key).desc;
    SCOPED_TRACE(testing::Message() << std::hex << c.depthControl);
    EXPECT_EQ(desc.depthEnabled, c.test);
    EXPECT_EQ(desc.depthWriteEnabled, c.write);
    EXPECT_EQ(desc.depthFunction, c.function);
  }

  // Now the stencil fields of the same word: bit 0 enables stencil and bit 7 the separate back
  // face. Front function, fail, pass and depth fail take three bits each from bits 8, 11, 14 and
  // 17, and the back face's set starts at 20, 23, 26 and 29.
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  key.depthFormat = static_cast<uint32_t>(rhi::RenderFormat::D32_FLOAT_S8_UINT);
  // stencil on; front: function 2 (equal), fail 1 (zero), pass 2 (replace), depth fail 3 (incr clamp);
  // back enabled: function 5 (not equal), fail 4, pass 5, depth fail 7
  key.depthControl = 1u | (2u << 8) | (1u << 11) | (2u << 14) | (3u << 17) | (1u << 7) | (5u << 20) | (4u << 23) |
                     (5u << 26) | (7u << 29);
  key.stencilRefMask = 0x33FF80;  // write mask 0x33, read mask 0xFF, reference 0x80
  rhi::RenderGraphicsPipelineDesc desc = Describe(key).desc;
  EXPECT_TRUE(desc.stencilEnabled);
  EXPECT_EQ(desc.stencilReference, 0x80u);
  EXPECT_EQ(desc.stencilReadMask, 0xFFu);
  EXPECT_EQ(desc.stencilWriteMask, 0x33u);
  EXPECT_EQ(desc.stencilFrontFace.compareFunction, RenderComparisonFunction::EQUAL);
  EXPECT_EQ(desc.stencilFrontFace.failOp, RenderStencilOp::ZERO);
  EXPECT_EQ(desc.stencilFrontFace.passOp, RenderStencilOp::REPLACE);
  EXPECT_EQ(desc.stencilFrontFace.depthFailOp, RenderStencilOp::INCREMENT_AND_CLAMP);
  EXPECT_EQ(desc.stencilBackFace.compareFunction, RenderComparisonFunction::NOT_EQUAL);
  EXPECT_EQ(desc.stencilBackFace.failOp, RenderStencilOp::DECREMENT_AND_CLAMP);
  EXPECT_EQ(desc.stencilBackFace.passOp, RenderStencilOp::INVERT);
  EXPECT_EQ(desc.stencilBackFace.depthFailOp, RenderStencilOp::DECREMENT_AND_WRAP);

  // Bits 20 to 31 still hold the back face's own values, so reading EQUAL below instead of
  // NOT_EQUAL proves that they are skipped and not merely zero.
  key.depthControl &= ~(1u << 7);  // back face off: a copy of the front
  desc = Describe(key).desc;
  EXPECT_EQ(desc.stencilBackFace.compareFunction, RenderComparisonFunction::EQUAL);
  EXPECT_EQ(desc.stencilBackFace.depthFailOp, RenderStencilOp::INCREMENT_AND_CLAMP);
}

// Each bound target takes four bits of colorWriteMask, lowest target first: 0x0037 gives 0x7 to
// target 0 and 0x3 to target 1. Targets past colorCount get fixed defaults, so target 2 ends with
// blending off and mask 0xF although its blendControl asks for blending and its own four bits are
// 0.
TEST_F(DescribeFixture, TargetsBlendAndCull) {
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  key.colorCount = 2;
  key.colorFormats[1] = static_cast<uint32_t>(rhi::RenderFormat::R16G16B16A16_FLOAT);
  key.blendControl[1] = 0x00010706;
  key.blendControl[2] = 0x00010706;  // not a bound target
  key.colorWriteMask = 0x0037;
  // Bit 0 culls front faces, bit 1 culls back faces and bit 2 makes clockwise the front face, so 6
  // means back-face culling with clockwise fronts.
  key.polygonMode = 2 | 4;
  const rhi::RenderGraphicsPipelineDesc desc = Describe(key).desc;
  EXPECT_EQ(desc.renderTargetCount, 2u);
  EXPECT_EQ(desc.renderTargetFormat[1], rhi::RenderFormat::R16G16B16A16_FLOAT);
  EXPECT_FALSE(desc.renderTargetBlend[0].blendEnabled);
  EXPECT_EQ(desc.renderTargetBlend[0].renderTargetWriteMask, 0x7);
  EXPECT_TRUE(desc.renderTargetBlend[1].blendEnabled);
  EXPECT_EQ(desc.renderTargetBlend[1].renderTargetWriteMask, 0x3);
  for (int i = 2; i < 8; ++i) {
    EXPECT_FALSE(desc.renderTargetBlend[i].blendEnabled) << i;
    EXPECT_EQ(desc.renderTargetBlend[i].renderTargetWriteMask, 0xF) << i;
  }
  EXPECT_EQ(desc.cullMode, rhi::RenderCullMode::BACK);
  EXPECT_EQ(desc.frontFace, rhi::RenderFrontFace::CLOCKWISE);

  struct CullCase {
    uint32_t polygonMode, pointSprites;
    rhi::RenderCullMode cull;
    rhi::RenderFrontFace face;
  };
  // Mode 3 sets both cull bits and expects NONE. The last row is mode 6 again with point sprites
  // on: the expansion cancels culling, while the front face still follows bit 2.
  const CullCase cullCases[] = {
      {0, 0, rhi::RenderCullMode::NONE, rhi::RenderFrontFace::COUNTER_CLOCKWISE},
      {1, 0, rhi::RenderCullMode::FRONT, rhi::RenderFrontFace::COUNTER_CLOCKWISE},
      {3, 0, rhi::RenderCullMode::NONE, rhi::RenderFrontFace::COUNTER_CLOCKWISE},
      {6, 1, rhi::RenderCullMode::NONE, rhi::RenderFrontFace::CLOCKWISE},
  };
  for (const CullCase& c : cullCases) {
    key.polygonMode = c.polygonMode;
    key.pointSpriteExpansion = c.pointSprites;
    const rhi::RenderGraphicsPipelineDesc d = Describe(key).desc;
    EXPECT_EQ(d.cullMode, c.cull) << c.polygonMode;
    EXPECT_EQ(d.frontFace, c.face) << c.polygonMode;
  }
}

// The layout uses streams 0 and 3 with strides 20 and 8, and a slot numbered 16 with stride 0
// comes after them. In a tessellated draw stream 0 steps per instance, while slot 16 stays per
// vertex.
TEST_F(DescribeFixture, InputSlotsAndElements) {
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  for (const uint32_t tessellated : {0u, 1u}) {
    key.tessellated = tessellated;
    const PipelineDescription out = Describe(key);
    // An ASSERT because the reads below would run past the end of a shorter array.
    ASSERT_EQ(out.desc.inputSlotsCount, 3u);
    const auto stepping = tessellated ? rhi::RenderInputSlotClassification::PER_INSTANCE_DATA
                                      : rhi::RenderInputSlotClassification::PER_VERTEX_DATA;
    EXPECT_EQ(out.desc.inputSlots[0].index, 0u);
    EXPECT_EQ(out.desc.inputSlots[0].stride, 20u);
    EXPECT_EQ(out.desc.inputSlots[0].classification, stepping);
    // Used streams are packed together in the array but keep their stream number as index, so
    // entry 1 is slot 3.
    EXPECT_EQ(out.desc.inputSlots[1].index, 3u);
    EXPECT_EQ(out.desc.inputSlots[1].stride, 8u);
    EXPECT_EQ(out.desc.inputSlots[2].index, 16u);
    EXPECT_EQ(out.desc.inputSlots[2].stride, 0u);
    EXPECT_EQ(out.desc.inputSlots[2].classification, rhi::RenderInputSlotClassification::PER_VERTEX_DATA);
    ASSERT_EQ(out.desc.inputElementsCount, 2u);
    EXPECT_STREQ(out.desc.inputElements[1].semanticName, "COLOR");
    EXPECT_EQ(out.desc.inputElements[1].location, 1u);
    // Names the slot by its index 3, not by its position 1 in inputSlots.
    EXPECT_EQ(out.desc.inputElements[1].slotIndex, 3u);
    EXPECT_EQ(out.desc.inputElements[1].alignedByteOffset, 4u);
  }
}

// With one sample, alpha to coverage is on only while the alpha_to_mask_test setting is off; with
// four samples the setting makes no difference.
TEST_F(DescribeFixture, AlphaToCoverageOnSingleSampleTargets) {
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  key.alphaToCoverage = 1;
  for (const char* test : {"true", "false"}) {
    xrt::cvar::SetFlagByName("drune_pavik_alpha_to_mask_test", test);
    drune::pavik_gpu::RefreshTuningSnapshot();
    // The expectation uses the value in the snapshot and not the text just set, so it also holds
    // where the setting does not take that text.
    const bool maskTest = drune::pavik_gpu::Tuning().alpha_to_mask_test.load();
    key.sampleCount = 1;
    EXPECT_EQ(Describe(key).desc.alphaToCoverageEnabled, !maskTest) << test;
    key.sampleCount = 4;
    EXPECT_TRUE(Describe(key).desc.alphaToCoverageEnabled) << test;
  }
  // SetNeutralSettings does not touch this flag, so the test sets it to true again itself.
  xrt::cvar::SetFlagByName("drune_pavik_alpha_to_mask_test", "true");
  drune::pavik_gpu::RefreshTuningSnapshot();
}

// An empty list has to arrive as count 0 with a null pointer, not as a pointer to empty storage.
TEST_F(DescribeFixture, NeutralSettingsGiveNoSpecializationConstants) {
  const PipelineDescription out = Describe(BasicKey(&vertexEntry, &pixelEntry));
  EXPECT_EQ(out.desc.specConstantsCount, 0u);
  EXPECT_EQ(out.desc.specConstants, nullptr);
}

// Constants come in rising index order: 903 carries the alpha function, and 907, 908 and 910 to
// 913 follow as the settings ask. The expected list is built from the getters and not from the
// flags set here, since a setting can be gated off in a build.
TEST_F(DescribeFixture, SpecializationConstantsInOrder) {
  PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
  key.alphaFunction = 4;
  xrt::cvar::SetFlagByName("drune_deko3d_early_hoist", "false");
  xrt::cvar::SetFlagByName("drune_deko3d_txq_verify", "true");
  xrt::cvar::SetFlagByName("drune_deko3d_gpr32", "true");
  xrt::cvar::SetFlagByName("drune_deko3d_light_branch", "true");
  xrt::cvar::SetFlagByName("drune_deko3d_skin_once", "true");
  xrt::cvar::SetFlagByName("drune_pavik_diag_null_ps", "true");
  drune::pavik_gpu::RefreshTuningSnapshot();
  std::vector<rhi::RenderSpecConstant> expected = {{903, 4}};
  if (!drune::pavik_gpu::Deko3dEarlyHoist()) expected.push_back({907, 0});
  expected.push_back({908, uint32_t(drune::pavik_gpu::Deko3dTxqMode())});
  // Mode 1 needs no constant, so the 908 entry just pushed is taken out again.
  if (expected.back().value == 1) expected.pop_back();
  if (drune::pavik_gpu::Deko3dGpr32()) expected.push_back({910, 1});
  if (drune::pavik_gpu::Deko3dLightBranch()) expected.push_back({911, 1});
  if (drune::pavik_gpu::DiagNullPs()) expected.push_back({912, 1});
  if (drune::pavik_gpu::Deko3dSkinOnce()) expected.push_back({913, 1});
  std::vector<rhi::RenderSpecConstant> got;
  AppendSpecConstants(key, got);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].index, expected[i].index);
    EXPECT_EQ(got[i].value, expected[i].value);
  }
  // The variant flags take the matching constants out, and without a pixel
  // shader only the vertex-side ones stay.
  key.variantFlags = kVariantNoGpr32 | kVariantNoLightBranch | kVariantNoSkinOnce;
  key.pixelShader = nullptr;
  // AppendSpecConstants adds to the vector it is given, so the first list has to go.
  got.clear();
  AppendSpecConstants(key, got);
  // None of the variant flags above belongs to 912, so its absence comes from the missing pixel
  // shader.
  for (const rhi::RenderSpecConstant& constant : got) {
    EXPECT_TRUE(constant.index == 903 || constant.index == 907 || constant.index == 908) << constant.index;
  }
}

// Constant 909 stands for early z. A stencil write needs stencil enabled, a non-zero write mask in
// bits 16 to 23 of stencilRefMask and an operation other than keep on a face in use. With bit 26
// set the back face has a pass operation, but without bit 7 that face is not used and 909 stays.
TEST_F(DescribeFixture, EarlyZOnlyWhenNothingWritesDepthOrStencil) {
  xrt::cvar::SetFlagByName("drune_deko3d_early_z", "true");
  drune::pavik_gpu::RefreshTuningSnapshot();
  if (!drune::pavik_gpu::Deko3dEarlyZ()) GTEST_SKIP() << "early z is gated off in this build";
  struct Case {
    uint32_t depthControl, stencilRefMask;
    bool earlyZ;
  };
  const Case cases[] = {
      {0x00000012, 0x000000, true},                            // test without write
      {0x00000016, 0x000000, false},                           // depth write
      {0x00000001 | (1u << 14), 0xFF0000, false},              // stencil replaces on pass
      {0x00000001 | (1u << 14), 0x000000, true},               // ... with write mask 0
      {0x00000001, 0xFF0000, true},                            // stencil keeps everything
      {0x00000001 | (1u << 7) | (1u << 26), 0xFF0000, false},  // back face writes
      {0x00000001 | (1u << 26), 0xFF0000, true},               // back face off
  };
  for (const Case& c : cases) {
    PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
    key.depthControl = c.depthControl;
    key.stencilRefMask = c.stencilRefMask;
    std::vector<rhi::RenderSpecConstant> got;
    AppendSpecConstants(key, got);
    bool has909 = false;
    for (const auto& constant : got) has909 |= constant.index == 909;
    EXPECT_EQ(has909, c.earlyZ) << std::hex << c.depthControl;
  }
}

}  // namespace
}  // namespace pavik::gpu
