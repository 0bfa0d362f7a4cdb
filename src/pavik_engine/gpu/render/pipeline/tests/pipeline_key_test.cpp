/*
 * Checks how MakeKey gathers the state of a draw into a PipelineKey that can be compared and
 * hashed. The fixture writes register words into a byte image of the device and pairs it with
 * shader records, a vertex declaration and surfaces; Make then runs MakeKey on all of them.
 * Several tests are about state that must stay out of the key, such as high stencil bits or depth
 * words without a depth surface, because it would make equal pipelines look different. Tuning
 * flags, AbOffTarget and the Video object are shared by the process, so changes to them are
 * undone.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

// Byte offsets of register words in the device image. The blend words are not contiguous: the
// first is at 10552, while those of targets 1 to 3 start 32 bytes further on, at 10584, 10588 and
// 10592.
constexpr uint32_t kBlend0 = 10552;
constexpr uint32_t kColorMask = 10460;
constexpr uint32_t kStencilBack = 10492;
constexpr uint32_t kStencil = 10496;
constexpr uint32_t kDepthControl = 10548;
constexpr uint32_t kColorControl = 10556;
constexpr uint32_t kModeControl = 10568;

// A draw's inputs: a device image with every register word set, a shader
// pair, a declaration and colour and depth surfaces to pick from.
class KeyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to cover the highest word written, kBlend0 + 40 = 10592, since SetWord checks no bounds.
    image.assign(12888, 0);
    SetWord(kBlend0, 0x11111111);
    SetWord(kBlend0 + 32, 0x22222222);
    SetWord(kBlend0 + 36, 0x33333333);
    SetWord(kBlend0 + 40, 0x44444444);
    SetWord(kColorMask, 0xABCD1234);
    SetWord(kStencil, 0xFF123456);
    SetWord(kStencilBack, 0xEE654321);
    SetWord(kDepthControl, 0x00770077);
    SetWord(kColorControl, 0x0000001D);  // alpha to mask, test on, function 5
    SetWord(kModeControl, 0x00000007);
    vsEntry.hash = 0x12399EE21A0440AEull;
    psEntry.hash = 0x5555;
    vs.hash = vsEntry.hash;
    vs.entry = &vsEntry;
    ps.hash = psEntry.hash;
    ps.entry = &psEntry;
    declaration.layout_hash = 0x0123456789ABCDEFull;
    color0.format = rhi::RenderFormat::R8G8B8A8_UNORM;
    // Colour surfaces have 4 samples and the depth surface 2, so sampleCount shows which of them
    // it came from.
    color0.samples = 4;
    color1.format = rhi::RenderFormat::R16G16B16A16_FLOAT;
    color1.samples = 4;
    depth.isDepth = true;
    depth.format = rhi::RenderFormat::D32_FLOAT_S8_UINT;
    depth.samples = 2;
    xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "false");
    drune::pavik_gpu::RefreshTuningSnapshot();
  }
  void TearDown() override { drune::pavik_gpu::AbOffTarget.store(0); }

  // Stores the high byte first whatever the host's byte order: 0x0000001D becomes 00 00 00 1D.
  void SetWord(uint32_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[offset + i] = uint8_t(value >> (24 - 8 * i));
  }
  DrawTargets Targets(std::initializer_list<Surface*> colors, Surface* depthSurface) {
    DrawTargets targets;
    for (Surface* surface : colors) targets.colors[targets.colorCount++] = surface;
    targets.depth = depthSurface;
    return targets;
  }
  PipelineKey Make(const DrawTargets& targets, uint32_t primitive = 4, bool tessellated = false,
                   const ShaderRecord* pixel = nullptr, int32_t alpha = 5) {
    PipelineKey key;
    std::memset(&key, 0xCC, sizeof(key));  // MakeKey must clear what it does not set
    MakeKey(key, image.data(), &vs, pixel, &declaration, targets, primitive, tessellated, alpha);
    return key;
  }

  std::vector<uint8_t> image;
  ShaderCacheEntry vsEntry{};
  ShaderCacheEntry psEntry{};
  ShaderRecord vs;
  ShaderRecord ps;
  VertexDeclarationRecord declaration;
  Surface color0, color1, depth;
};

// The sample count 4 comes from the colour targets although the depth surface has 2.
// colorWriteMask keeps the low 16 bits of 0xABCD1234, and blendControl[3] is filled even though
// two targets are bound.
TEST_F(KeyFixture, FieldsOfAColourAndDepthDraw) {
  const PipelineKey key = Make(Targets({&color0, &color1}, &depth), 4, false, &ps);
  EXPECT_EQ(key.vertexShader, &vsEntry);
  EXPECT_EQ(key.pixelShader, &psEntry);
  EXPECT_EQ(key.vertexLayoutHash, 0x0123456789ABCDEFull);
  EXPECT_EQ(key.topology, 4u);
  EXPECT_EQ(key.colorCount, 2u);
  EXPECT_EQ(key.colorFormats[0], uint32_t(rhi::RenderFormat::R8G8B8A8_UNORM));
  EXPECT_EQ(key.colorFormats[1], uint32_t(rhi::RenderFormat::R16G16B16A16_FLOAT));
  EXPECT_EQ(key.colorFormats[2], 0u);
  EXPECT_EQ(key.depthFormat, uint32_t(rhi::RenderFormat::D32_FLOAT_S8_UINT));
  EXPECT_EQ(key.sampleCount, 4u);
  EXPECT_EQ(key.blendControl[0], 0x11111111u);
  EXPECT_EQ(key.blendControl[3], 0x44444444u);
  EXPECT_EQ(key.colorWriteMask, 0x1234u);
  EXPECT_EQ(key.depthControl, 0x00770077u);
  EXPECT_EQ(key.stencilRefMask, 0x123456u);
  EXPECT_EQ(key.stencilRefMaskBack, 0x654321u);
  EXPECT_EQ(key.polygonMode, 7u);
  EXPECT_EQ(key.alphaToCoverage, 1u);
  EXPECT_EQ(key.alphaFunction, 0u);  // drune_deko3d_alpha_spec is off
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  // Any 0xCC that Make put there and MakeKey did not clear would show here. Bytes 180 to 183 are
  // left out; 184 to 191 are the ones that version 3 list records lack.
  for (size_t i = 108; i < 180; ++i) ASSERT_EQ(bytes[i], 0) << i;
  for (size_t i = 184; i < 192; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// Before any other point-list draw of the process: the message is said once
// per process.
TEST_F(KeyFixture, ExpansionFollowsTheDevicesStages) {
  // Has to exist before the first point-list Make below, which is the one that logs.
  // TopologyAndCullByPrimitive makes a point-list key too, so it must stay further down.
  xrt::testkit::LogRecorder log;
  Video& video = Video::Get();
  const DrawTargets targets = Targets({&color0}, nullptr);
  // Primitive 8 is the rectangle list and 1 the point list; neither is expanded while the Video
  // lacks the stages for it.
  EXPECT_EQ(Make(targets, 8).rectListExpansion, 0u);
  EXPECT_EQ(Make(targets, 1).pointSpriteExpansion, 0u);
  video.rectangleListHs = std::make_unique<rhi::RenderShader>();
  video.pointSpriteGs = std::make_unique<rhi::RenderShader>();
  video.pointSpriteHs = std::make_unique<rhi::RenderShader>();
  EXPECT_EQ(Make(targets, 8).rectListExpansion, 1u);
  EXPECT_EQ(Make(targets, 4).rectListExpansion, 0u);
  EXPECT_EQ(Make(targets, 1).pointSpriteExpansion, 1u);
  // The first point-list draw of the process said what it found; later
  // ones say nothing.
  size_t lines = 0;
  for (const auto& line : log.lines()) lines += line.text.rfind("First point-sprite draw: ", 0) == 0;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(log.Contains("First point-sprite draw: single-pixel points"));
  // The Video outlives this test, and stages left in it would turn expansion on in later keys.
  video.rectangleListHs.reset();
  video.pointSpriteGs.reset();
  video.pointSpriteHs.reset();
}

// Without colour targets the sample count falls back to the depth surface's 2. Without a depth
// surface depthControl is 0 although the register holds 0x00770077, so leftover depth state does
// not split one pipeline into several.
TEST_F(KeyFixture, DepthOnlyAndColourOnlyDraws) {
  const PipelineKey depthOnly = Make(Targets({}, &depth));
  EXPECT_EQ(depthOnly.colorCount, 0u);
  EXPECT_EQ(depthOnly.colorFormats[0], 0u);
  EXPECT_EQ(depthOnly.sampleCount, 2u);

  const PipelineKey colourOnly = Make(Targets({&color0}, nullptr));
  EXPECT_EQ(colourOnly.depthFormat, 0u);
  EXPECT_EQ(colourOnly.depthControl, 0u);
  EXPECT_EQ(colourOnly.stencilRefMask, 0u);
  EXPECT_EQ(colourOnly.stencilRefMaskBack, 0u);
}

// Only the top bytes change, 0xFF to 0x00 and 0xEE to 0x01, so the kept values stay 0x123456 and
// 0x654321.
TEST_F(KeyFixture, StencilBitsAboveTwentyThreeDoNotChangeTheKey) {
  const DrawTargets targets = Targets({&color0}, &depth);
  const PipelineKey a = Make(targets);
  SetWord(kStencil, 0x00123456);
  SetWord(kStencilBack, 0x01654321);
  EXPECT_TRUE(a == Make(targets));
  EXPECT_EQ(PipelineKeyHash(a), PipelineKeyHash(Make(targets)));
}

TEST_F(KeyFixture, TopologyAndCullByPrimitive) {
  struct Case {
    uint32_t primitive;
    bool tessellated;
    uint32_t topology;
    uint32_t polygonMode;
  };
  // The register says mode 7 for each row. Rectangles and tessellated draws come out as 4: both
  // cull bits go and the front-face bit stays. Codes 0 and 20 end up with topology 4.
  const Case cases[] = {
      {1, false, 1, 7}, {2, false, 2, 7},  {3, false, 3, 7}, {4, false, 4, 7},  {5, false, 4, 7},
      {6, false, 5, 7}, {7, false, 4, 7},  {8, false, 4, 4}, {12, false, 3, 7}, {13, false, 4, 7},
      {0, false, 4, 7}, {20, false, 4, 7}, {4, true, 4, 4},
  };
  const DrawTargets targets = Targets({&color0}, nullptr);
  for (const Case& c : cases) {
    const PipelineKey key = Make(targets, c.primitive, c.tessellated);
    EXPECT_EQ(key.topology, c.topology) << c.primitive;
    EXPECT_EQ(key.polygonMode, c.polygonMode) << c.primitive;
    EXPECT_EQ(key.tessellated, c.tessellated ? 1u : 0u) << c.primitive;
  }
}

// The alpha function is stored plus 1, which leaves 0 free to mean that none is set: 2 gives 3,
// and a draw without pixel shader gives 0.
TEST_F(KeyFixture, AlphaFunctionAndVariantFlags) {
  xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "true");
  xrt::cvar::SetFlagByName("drune_deko3d_gpr32", "true");
  xrt::cvar::SetFlagByName("drune_deko3d_skin_once", "true");
  drune::pavik_gpu::RefreshTuningSnapshot();
  const DrawTargets targets = Targets({&color0}, nullptr);
  ASSERT_TRUE(drune::pavik_gpu::Tuning().alpha_spec.load());
  EXPECT_EQ(Make(targets, 4, false, &ps, 7).alphaFunction, 8u);  // the test off: always plus 1
  EXPECT_EQ(Make(targets, 4, false, &ps, 2).alphaFunction, 3u);
  EXPECT_EQ(Make(targets, 4, false, nullptr, 2).alphaFunction, 0u);

  // With 16 the gpr32 flag is set only if there is a pixel shader; with 17 the skin-once flag
  // depends on the vertex shader's hash.
  drune::pavik_gpu::AbOffTarget.store(16);
  EXPECT_EQ(Make(targets, 4, false, &ps).variantFlags, kVariantNoGpr32);
  EXPECT_EQ(Make(targets, 4, false, nullptr).variantFlags, 0u);
  drune::pavik_gpu::AbOffTarget.store(17);
  EXPECT_EQ(Make(targets).variantFlags, kVariantNoSkinOnce);  // the vertex shader is a skinned-mesh one
  // vsEntry.hash keeps the old value, so the flag follows the hash in the record and not the one
  // in the entry.
  vs.hash = 0x12399EE21A0440AFull;
  EXPECT_EQ(Make(targets).variantFlags, 0u);
  xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "false");
  xrt::cvar::SetFlagByName("drune_deko3d_gpr32", "false");
  xrt::cvar::SetFlagByName("drune_deko3d_skin_once", "false");
  drune::pavik_gpu::RefreshTuningSnapshot();
}

}  // namespace
}  // namespace pavik::gpu
