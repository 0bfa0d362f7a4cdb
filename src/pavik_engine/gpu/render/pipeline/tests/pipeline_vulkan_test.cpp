/*
 * Builds the draw layout and then whole graphics pipelines on a headless video device. SetUp
 * prepares the layout, one vertex and one pixel shader and a two-stream vertex layout; each case
 * then alters a fresh two-target key, and Create passes it with the matching shaders to
 * CreatePipeline. Creation alone is checked: nothing is drawn.
 */
#include <gtest/gtest.h>

#include <memory>

#include "draw_layout_frag_spv.h"
#include "draw_layout_vert_spv.h"
#include "src/pavik_engine/gpu/backend/video/tests/video_fixture.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/render/pipeline/draw_layout.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_description.h"
#include "test_support.h"

namespace pavik::gpu {
namespace {

using testing_support::BasicKey;

// The draw layout and draw pipelines on Mesa's CPU driver, with shaders that
// use every set the translated shaders declare; the validation layer checks
// that layout and shaders agree.
class PipelineVulkanTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // video() is used.
    if (IsSkipped()) return;
    ASSERT_TRUE(BuildDrawLayout(video()));
    vertexShader = video().device->createShader(draw_layout_vert_spv, sizeof(draw_layout_vert_spv), "main",
                                                rhi::RenderShaderFormat::SPIRV);
    pixelShader = video().device->createShader(draw_layout_frag_spv, sizeof(draw_layout_frag_spv), "main",
                                               rhi::RenderShaderFormat::SPIRV);
    ASSERT_NE(vertexShader, nullptr);
    ASSERT_NE(pixelShader, nullptr);
    // The entries only give the key its shader identities; the modules that get compiled in are
    // vertexShader and pixelShader. Keys point at these members, so they must not outlive the
    // fixture.
    vertexEntry.hash = 0x0123456789ABCDEFull;
    pixelEntry.hash = 0xFEDCBA9876543210ull;
    layout = testing_support::TwoStreamLayout();
  }
  void TearDown() override {
    // The device made the shaders, so they go before the base class tears down. After a skipped
    // SetUp both are null and reset does nothing.
    vertexShader.reset();
    pixelShader.reset();
    HeadlessVideoTest::TearDown();
  }

  // Two RGBA targets unless the case changes them.
  PipelineKey TwoTargetKey() {
    PipelineKey key = BasicKey(&vertexEntry, &pixelEntry);
    key.colorCount = 2;
    key.colorFormats[1] = uint32_t(rhi::RenderFormat::R16G16B16A16_FLOAT);
    // Four bits per target: 0xF covers target 0 and 0xF0 target 1.
    key.colorWriteMask = 0xFF;
    return key;
  }
  std::unique_ptr<rhi::RenderPipeline> Create(const PipelineKey& key) {
    // Follows the key, so a key without a pixel entry also gets no pixel module.
    const PipelineInputs inputs{vertexShader.get(), key.pixelShader != nullptr ? pixelShader.get() : nullptr, &layout};
    return CreatePipeline(key, inputs, video());
  }

  std::unique_ptr<rhi::RenderShader> vertexShader, pixelShader;
  ShaderCacheEntry vertexEntry{}, pixelEntry{};
  HostVertexLayout layout;
};

TEST_F(PipelineVulkanTest, LayoutIsReplacedWhenBuiltAgain) {
  const rhi::RenderPipelineLayout* first = video().drawPath.layout.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(BuildDrawLayout(video()));
  EXPECT_NE(video().drawPath.layout.get(), nullptr);
  // The rebuild may have released the first layout, so its pointer is compared but never
  // dereferenced.
  EXPECT_NE(video().drawPath.layout.get(), first);
}

TEST_F(PipelineVulkanTest, DrawPipelinesOfSeveralShapes) {
  struct Case {
    const char* what;
    void (*shape)(PipelineKey&);
  };
  const Case cases[] = {
      {"blended targets",
       [](PipelineKey& key) {
         key.blendControl[0] = 0x07060706;
         key.blendControl[1] = 0x00010C0D;
       }},
      {"strip, partial write mask",
       [](PipelineKey& key) {
         // Target 0 gets mask 0x3 and target 1 gets 0x7.
         key.colorWriteMask = 0x73;
         key.topology = uint32_t(rhi::RenderPrimitiveTopology::TRIANGLE_STRIP);
       }},
      {"depth and stencil, culled",
       [](PipelineKey& key) {
         key.depthFormat = uint32_t(rhi::RenderFormat::D32_FLOAT_S8_UINT);
         // The parts combine to 0x00308297.
         key.depthControl = 0x00000017 | (2u << 8) | (2u << 14) | (1u << 7) | (3u << 20);
         key.stencilRefMask = 0xFFFF01;
         key.polygonMode = 6;
       }},
      {"depth only without pixel shader",
       [](PipelineKey& key) {
         key.pixelShader = nullptr;
         key.colorCount = 0;
         key.colorFormats[0] = 0;
         key.colorFormats[1] = 0;
         key.depthFormat = uint32_t(rhi::RenderFormat::D32_FLOAT);
         key.depthControl = 0x00000026;
       }},
      {"alpha test constant", [](PipelineKey& key) { key.alphaFunction = 4; }},
      {"four samples with alpha to coverage",
       [](PipelineKey& key) {
         key.sampleCount = 4;
         key.alphaToCoverage = 1;
       }},
  };
  for (const Case& c : cases) {
    // A new key each time keeps one case's changes out of the next.
    PipelineKey key = TwoTargetKey();
    c.shape(key);
    EXPECT_NE(Create(key), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace pavik::gpu
