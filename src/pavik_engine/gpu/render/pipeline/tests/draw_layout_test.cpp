/*
 * Checks what BuildDrawLayout asks of the device, using a test device that records the descriptor
 * sets and push constants of the last request and counts the layouts alive. Each test makes its
 * own Video, so no state passes between them. Together they cover the layout's shape for several
 * device capabilities, a repeated build and a missing device.
 */
#include "src/pavik_engine/gpu/render/pipeline/draw_layout.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "test_support.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using rhi::RenderDescriptorRangeType;

// The shape of the Vulkan layout as the device is asked for it.
TEST(DrawLayout, VulkanSetsAndPushConstants) {
  // domainStage is the expected outcome, not an input: it is true just for the case with
  // tessellation but no geometry shaders.
  struct Case {
    bool geometry, tessellation, domainStage;
  };
  for (const Case& c :
       {Case{true, true, false}, Case{false, true, true}, Case{false, false, false}, Case{true, false, false}}) {
    Video video;
    auto owned = std::make_unique<testing_support::PipelineDevice>();
    // Ownership moves to `video` below; this reference stays usable because `video` outlives the
    // checks.
    testing_support::PipelineDevice& device = *owned;
    device.capabilities.geometryShader = c.geometry;
    device.capabilities.tessellationShader = c.tessellation;
    video.device = std::move(owned);
    ASSERT_TRUE(BuildDrawLayout(video));
    ASSERT_EQ(device.lastSetCount, 8u);
    EXPECT_EQ(device.lastRootDescriptorCount, 0u);
    for (uint32_t set = 0; set < 8; ++set) {
      ASSERT_EQ(device.lastSets[set].size(), 1u) << set;
      const rhi::RenderDescriptorRange& range = device.lastSets[set][0];
      EXPECT_EQ(range.binding, 0u);
      // Set 3 holds the samplers, sets 0 to 2 and 4 the textures, and sets 5 to 7 one dynamic
      // constant buffer each.
      if (set == 3) {
        EXPECT_EQ(range.type, RenderDescriptorRangeType::SAMPLER);
        EXPECT_EQ(range.count, 256u);
        EXPECT_TRUE(device.lastBoundless[set]);
      } else if (set < 5) {
        EXPECT_EQ(range.type, RenderDescriptorRangeType::TEXTURE) << set;
        EXPECT_EQ(range.count, 8192u);
        EXPECT_TRUE(device.lastBoundless[set]);
      } else {
        EXPECT_EQ(range.type, RenderDescriptorRangeType::DYNAMIC_CONSTANT_BUFFER) << set;
        EXPECT_EQ(range.count, 1u);
        EXPECT_FALSE(device.lastBoundless[set]);
      }
    }
    ASSERT_EQ(device.lastPushConstants.size(), 1u);
    const rhi::RenderPushConstantRange& push = device.lastPushConstants[0];
    EXPECT_EQ(push.set, 4u);
    EXPECT_EQ(push.binding, 0u);
    EXPECT_EQ(push.offset, 0u);
    EXPECT_EQ(push.size, 24u);
    // The geometry stage is expected even in the cases whose device has no geometry shaders.
    uint32_t stages = rhi::RenderShaderStage::VERTEX | rhi::RenderShaderStage::GEOMETRY | rhi::RenderShaderStage::PIXEL;
    if (c.domainStage) stages |= rhi::RenderShaderStage::TESSELLATION_EVALUATION;
    EXPECT_EQ(push.stageFlags, stages);
  }
}

TEST(DrawLayout, RebuildReplacesTheLayout) {
  Video video;
  auto owned = std::make_unique<testing_support::PipelineDevice>();
  testing_support::PipelineDevice& device = *owned;
  video.device = std::move(owned);
  ASSERT_TRUE(BuildDrawLayout(video));
  ASSERT_TRUE(BuildDrawLayout(video));
  // The second build must release the first layout, or two would be alive here.
  EXPECT_EQ(device.layoutsAlive, 1);
  video.drawPath.layout.reset();
  EXPECT_EQ(device.layoutsAlive, 0);
}

TEST(DrawLayout, NoDeviceNoLayout) {
  Video video;
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(BuildDrawLayout(video));
  EXPECT_EQ(video.drawPath.layout, nullptr);
  EXPECT_TRUE(log.Contains("Draw pipeline layout creation failed"));
}

}  // namespace
}  // namespace pavik::gpu
