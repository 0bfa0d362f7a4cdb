/*
 * Checks the state a Vulkan command list keeps while recording by calling it and then reading its
 * caches, barrier arrays and active render pass directly. Each fixture test starts with a list
 * that SetUp has already begun, so its calls go straight into an open recording. A derived fixture
 * runs the same setup with precise barriers switched on, which lets its tests check exact access
 * masks. Two plain tests cover the free functions for index widening and stage masks and need no
 * device.
 */
#include <gtest/gtest.h>

#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::VulkanTest;

// Recording state of the Vulkan command list: implicit render passes,
// redundant-state filters and barrier access masks. Recordings here are
// ended without being submitted.
class VulkanCommandListTest : public VulkanTest {
 protected:
  // Google Test still runs TearDown after a skip or a fatal failure here. The early return then
  // leaves both list members null, which TearDown tolerates because resetting an empty pointer
  // does nothing.
  void SetUp() override {
    VulkanTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    recorder_ = queue().createCommandList();
    recording_ = static_cast<VulkanCommandList*>(recorder_.get());
    recording_->begin();
  }
  // The recording is dropped unfinished: the resources it names are gone.
  void TearDown() override {
    // The list was created from the fixture's queue, so it is released before the base class tears
    // down.
    recorder_.reset();
    VulkanTest::TearDown();
  }

  std::unique_ptr<RenderCommandList> recorder_;
  // The same object as recorder_, not owned, typed so that tests can read the Vulkan members. It
  // dangles once recorder_ is reset.
  VulkanCommandList* recording_ = nullptr;
};

// Binds A at slot 15, then B over slots 10 to 16, then A at 15 again. The middle call reaches one
// slot past 15, so none of its slots may be cached, and what was known about the slots it
// overwrites must be dropped.
TEST_F(VulkanCommandListTest, VertexBindCrossingSlot16CachesNothingAndForgetsTheLowerSlots) {
  auto a = CreateBuffer(64, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX);
  auto b = CreateBuffer(64, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX);
  const VkBuffer handleA = static_cast<VulkanBuffer*>(a.get())->vk;
  const VkBuffer handleB = static_cast<VulkanBuffer*>(b.get())->vk;
  const RenderVertexBufferView viewA = {{a.get(), 0}, 64};
  recording_->setVertexBuffers(15, &viewA, 1, nullptr);
  // Without this precondition the loop below would prove nothing: the bit for slot 15 has to be
  // set before the wide bind can be seen to clear it.
  ASSERT_TRUE(recording_->vertexBufferCache.validMask & (1u << 15));
  ASSERT_EQ(recording_->vertexBufferCache.buffers[15], handleA);

  RenderVertexBufferView viewsB[7];
  for (auto& view : viewsB) view = {{b.get(), 0}, 64};
  // Seven views from slot 10 end at slot 10 + 7 - 1 = 16.
  recording_->setVertexBuffers(10, viewsB, 7, nullptr);
  for (uint32_t slot = 10; slot < 16; slot++) {
    EXPECT_FALSE(recording_->vertexBufferCache.validMask & (1u << slot)) << slot;
  }
  // Slot 15 holds B now, so binding A there again must not be filtered out.
  recording_->setVertexBuffers(15, &viewA, 1, nullptr);
  EXPECT_TRUE(recording_->vertexBufferCache.validMask & (1u << 15));
  EXPECT_EQ(recording_->vertexBufferCache.buffers[15], handleA);
  // Two distinct handles are what make the check of slot 15 meaningful: it shows that A came back
  // and B did not stay.
  EXPECT_NE(handleA, handleB);
}

// Follows activeRenderPass through a recording. setFramebuffer only notes the target, the first
// clear opens the pass, and either another setFramebuffer or a barrier with content closes it.
// Vulkan tightly restricts barriers inside a render pass, so a list that left the pass open would
// record an invalid layout change.
TEST_F(VulkanCommandListTest, ClearsOpenTheRenderPassAndFramebufferChangesEndIt) {
  testing_support::ColorTarget target = CreateColorTarget(8, 8);
  const RenderTextureBarrier toTarget = {target.texture.get(), RenderTextureLayout::COLOR_WRITE};
  recording_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
  recording_->setFramebuffer(target.framebuffer.get());
  EXPECT_EQ(recording_->activeRenderPass, VK_NULL_HANDLE) << "setting a framebuffer records nothing";
  recorder_->clearColor(0, RenderColor{});
  EXPECT_NE(recording_->activeRenderPass, VK_NULL_HANDLE);
  recording_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, nullptr, 0);
  EXPECT_NE(recording_->activeRenderPass, VK_NULL_HANDLE) << "an empty barrier leaves the pass open";
  recording_->setFramebuffer(target.framebuffer.get());
  EXPECT_EQ(recording_->activeRenderPass, VK_NULL_HANDLE) << "the same framebuffer again ends the pass";
  // Opens the pass again. Otherwise the last check would see the null left by setFramebuffer and
  // say nothing about the barrier.
  recorder_->clearColor(0, RenderColor{});
  // The texture is already in COLOR_WRITE from the first barrier, yet a barrier that names it
  // still ends the pass.
  recording_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
  EXPECT_EQ(recording_->activeRenderPass, VK_NULL_HANDLE);
}

TEST_F(VulkanCommandListTest, ViewportScissorAndDepthBiasCaches) {
  const RenderViewport viewports[2] = {{0, 0, 8, 8, 0, 1}, {0, 0, 4, 4, 0, 1}};
  recording_->setViewports(viewports, 1);
  EXPECT_TRUE(recording_->viewportCache.valid);
  // The first of the two viewports equals the cached one. If the cache stayed valid, a later call
  // with that single viewport could be filtered out although two were set in between.
  recording_->setViewports(viewports, 2);
  EXPECT_FALSE(recording_->viewportCache.valid) << "several viewports are not cached";

  // The rectangle holds edges, not sizes: the width is 5 - 1 = 4 and the height 8 - 2 = 6.
  const RenderRect rect = {1, 2, 5, 8};
  recording_->setScissors(&rect, 1);
  EXPECT_EQ(recording_->scissorCache.rect.extent.width, 4u);
  EXPECT_EQ(recording_->scissorCache.rect.extent.height, 6u);

  recording_->setDepthBias(1.0f, 0.0f, 2.0f);
  EXPECT_TRUE(recording_->depthBiasCache.valid);
  auto layout = CreateEmptyLayout();
  auto pipeline = CreateTrianglePipeline(*layout);
  // Binding a pipeline with a fixed depth bias replaces the dynamic value in the command buffer,
  // so setting 1.0, 0.0, 2.0 again has to be recorded and not filtered.
  recording_->setPipeline(pipeline.get());
  EXPECT_FALSE(recording_->depthBiasCache.valid) << "a pipeline with its own bias invalidates the cached one";
}

// A Vulkan command buffer inherits no viewport or bindings from its previous recording. A cache
// that survived begin() would filter out calls the new recording needs.
TEST_F(VulkanCommandListTest, BeginStartsWithEveryCacheInvalid) {
  const RenderViewport viewport = {0, 0, 8, 8, 0, 1};
  recording_->setViewports(&viewport, 1);
  // Vulkan does not allow a command buffer to begin again while it is still recording, so the
  // first recording is ended here.
  recording_->end();
  recording_->begin();
  EXPECT_FALSE(recording_->viewportCache.valid);
  EXPECT_EQ(recording_->vertexBufferCache.validMask, 0u);
  EXPECT_EQ(recording_->targetFramebuffer, nullptr);
}

// The values must be zero-extended: 255 becomes 0x00FF, not 0xFFFF, which is the restart index for
// 16-bit indices. With sign extension 128 would turn into 0xFF80.
TEST(WidenIndicesTest, EightBitIndicesBecomeSixteenBit) {
  const uint8_t source[] = {0, 1, 2, 255, 128};
  uint16_t widened[5] = {};
  WidenIndices8To16(source, widened, 5);
  EXPECT_EQ(widened[3], 255u);
  EXPECT_EQ(widened[4], 128u);
  EXPECT_EQ(widened[2], 2u);
}

// A source mask adds top of pipe and a destination mask bottom of pipe to the named stages. The
// exception is NONE as a source, which waits for all commands. The ray tracing stage comes along
// with COMPUTE when the flag is set: COMPUTE as a destination with ray tracing gives kBottom |
// kCompute | kRays.
TEST(BarrierStageMaskTest, SourceFromTopOfPipeDestinationToBottomOfPipe) {
  constexpr VkPipelineStageFlags kTop = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
  constexpr VkPipelineStageFlags kBottom = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
  constexpr VkPipelineStageFlags kGraphics = VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
  constexpr VkPipelineStageFlags kCompute = VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
  constexpr VkPipelineStageFlags kRays = VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR;
  // COPY is expected to cover host access as well as transfers, so both bits appear together.
  constexpr VkPipelineStageFlags kCopy = VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
  const struct {
    RenderBarrierStages stages;
    bool source;
    bool raytracing;
    VkPipelineStageFlags mask;
  } cases[] = {
      {RenderBarrierStage::NONE, true, false, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT},
      {RenderBarrierStage::NONE, false, false, kBottom},
      {RenderBarrierStage::GRAPHICS, true, false, kTop | kGraphics},
      {RenderBarrierStage::GRAPHICS, false, false, kBottom | kGraphics},
      {RenderBarrierStage::COMPUTE, true, false, kTop | kCompute},
      {RenderBarrierStage::COMPUTE, false, true, kBottom | kCompute | kRays},
      {RenderBarrierStage::COPY, true, false, kTop | kCopy},
      {RenderBarrierStage::COPY, false, false, kBottom | kCopy},
      {RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE | RenderBarrierStage::COPY, true, true,
       kTop | kGraphics | kCompute | kRays | kCopy},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BarrierStageMask(c.stages, c.source, c.raytracing), c.mask)
        << "stages " << c.stages << (c.source ? " as source" : " as destination")
        << (c.raytracing ? ", ray tracing" : "");
  }
}

// Precise mode is switched on before the base SetUp creates and begins the list, and off only
// after the list is gone, so the whole recording sees one setting.
class VulkanPreciseBarrierTest : public VulkanCommandListTest {
 protected:
  void SetUp() override {
    SetPreciseBarriers(true);
    VulkanCommandListTest::SetUp();
  }
  void TearDown() override {
    VulkanCommandListTest::TearDown();
    SetPreciseBarriers(false);
  }
};

// The access mask comes from the buffer's usage flags for graphics stages, from the transfer stage
// for copies, and falls back to full memory access when no access is named.
TEST_F(VulkanPreciseBarrierTest, BufferReadsFollowTheBuffersUsage) {
  auto buffer = CreateBuffer(64, RenderHeapType::DEFAULT, RenderBufferFlag::VERTEX | RenderBufferFlag::INDEX);
  const RenderBufferBarrier barrier = {buffer.get(), RenderBufferAccess::READ};
  recording_->barriers(RenderBarrierStage::GRAPHICS, &barrier, 1, nullptr, 0);
  // Guards the index below. The array describes the latest barriers() call, which is why element 0
  // is read again after each later call.
  ASSERT_EQ(recording_->bufferBarriers.size(), 1u);
  EXPECT_EQ(recording_->bufferBarriers[0].dstAccessMask,
            VkAccessFlags(VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_INDEX_READ_BIT));
  // The stages are stored on the buffer during recording, not at submission.
  EXPECT_EQ(static_cast<VulkanBuffer*>(buffer.get())->barrierStages, RenderBarrierStage::GRAPHICS);

  auto shaderRead = CreateBuffer(64, RenderHeapType::DEFAULT, RenderBufferFlag::SHADER_RESOURCE);
  const RenderBufferBarrier copyOnly = {shaderRead.get(), RenderBufferAccess::READ};
  recording_->barriers(RenderBarrierStage::COPY, &copyOnly, 1, nullptr, 0);
  EXPECT_EQ(recording_->bufferBarriers[0].dstAccessMask, VkAccessFlags(VK_ACCESS_TRANSFER_READ_BIT))
      << "copy stages take the transfer read, not the full masks";

  // NONE does not yield an empty mask. The buffer also remembers READ | WRITE instead of NONE.
  const RenderBufferBarrier noAccess = {shaderRead.get(), RenderBufferAccess::NONE};
  recording_->barriers(RenderBarrierStage::COPY, &noAccess, 1, nullptr, 0);
  EXPECT_EQ(recording_->bufferBarriers[0].dstAccessMask,
            VkAccessFlags(VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT));
  EXPECT_EQ(static_cast<VulkanBuffer*>(shaderRead.get())->barrierAccess,
            RenderBufferAccess::READ | RenderBufferAccess::WRITE);
}

TEST_F(VulkanPreciseBarrierTest, TextureAccessFollowsTheLayouts) {
  testing_support::ColorTarget target = CreateColorTarget(8, 8);
  const RenderTextureBarrier toTarget = {target.texture.get(), RenderTextureLayout::COLOR_WRITE};
  recording_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
  // A new texture has no earlier access to make available, so the source mask is empty.
  EXPECT_EQ(recording_->imageBarriers[0].srcAccessMask, 0u);
  EXPECT_EQ(recording_->imageBarriers[0].dstAccessMask, 0x180u);
  // Vulkan accepts transfer access bits only together with a stage that performs transfers. The
  // general memory bits are valid with any stage, so they serve when layout and stage disagree.
  const RenderTextureBarrier toCopyInGraphics = {target.texture.get(), RenderTextureLayout::COPY_SOURCE};
  recording_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toCopyInGraphics, 1);
  EXPECT_EQ(recording_->imageBarriers[0].dstAccessMask,
            VkAccessFlags(VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT))
      << "a copy layout outside the copy stage falls back to the full masks";
  EXPECT_EQ(static_cast<VulkanTexture*>(target.texture.get())->textureLayout, RenderTextureLayout::COPY_SOURCE);
}

}  // namespace
}  // namespace rhi
