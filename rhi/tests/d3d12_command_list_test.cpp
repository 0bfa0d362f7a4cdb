/*
 * Checks what the Direct3D 12 backend records about its own objects when barriers, descriptor
 * sets, framebuffers, pipeline layouts and pipelines go through the render interface. The tests
 * build objects with the device, cast them to their D3D12 classes and compare the tracked states,
 * descriptor runs, root indices and handles with worked-out values. Where commands are needed,
 * they are recorded in a lambda given to Run, or on a separate copy queue. Several cases drive a
 * creation into failure or shortage, then use the resulting object and check that the heap
 * counters come back to where they began.
 */
#include <gtest/gtest.h>

#include "d3d12_fixture.h"

namespace rhi {
namespace {

using testing_support::D3D12Test;
using testing_support::RunningUnderWine;

class D3D12CommandListTest : public D3D12Test {};

// Walks one texture through a chain of layouts in a single command list, so the state left by one
// row is the starting state of the next. The texture needs both usage flags, since Direct3D 12
// allows the render target and unordered access states only on resources created for them.
TEST_F(D3D12CommandListTest, TextureBarriersTrackStatesAndLayouts) {
  RenderTextureDesc desc = Texture2D(16, 16);
  desc.flags = RenderTextureFlag::RENDER_TARGET | RenderTextureFlag::UNORDERED_ACCESS;
  auto texture = device().createTexture(desc);
  auto* d3d12 = static_cast<D3D12Texture*>(texture.get());
  // The layout alone does not settle the state: SHADER_READ gives the pixel bit for GRAPHICS, the
  // non-pixel bit for COMPUTE, and both bits joined when both stages are named. The GENERAL row
  // stands twice so that one barrier asks for the state the texture is already in.
  const struct {
    RenderTextureLayout layout;
    RenderBarrierStages stages;
    D3D12_RESOURCE_STATES state;
  } cases[] = {
      {RenderTextureLayout::COLOR_WRITE, RenderBarrierStage::GRAPHICS, D3D12_RESOURCE_STATE_RENDER_TARGET},
      {RenderTextureLayout::SHADER_READ, RenderBarrierStage::GRAPHICS, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE},
      {RenderTextureLayout::SHADER_READ, RenderBarrierStage::COMPUTE, D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE},
      {RenderTextureLayout::SHADER_READ, RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE,
       D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE},
      {RenderTextureLayout::GENERAL, RenderBarrierStage::COMPUTE, D3D12_RESOURCE_STATE_UNORDERED_ACCESS},
      {RenderTextureLayout::GENERAL, RenderBarrierStage::COMPUTE, D3D12_RESOURCE_STATE_UNORDERED_ACCESS},
      {RenderTextureLayout::COPY_SOURCE, RenderBarrierStage::COPY, D3D12_RESOURCE_STATE_COPY_SOURCE},
      {RenderTextureLayout::COPY_DEST, RenderBarrierStage::COPY, D3D12_RESOURCE_STATE_COPY_DEST},
      {RenderTextureLayout::PRESENT, RenderBarrierStage::GRAPHICS, D3D12_RESOURCE_STATE_COMMON},
  };
  Run([&](RenderCommandList& list) {
    for (const auto& c : cases) {
      const RenderTextureBarrier barrier = {texture.get(), c.layout};
      list.barriers(c.stages, nullptr, 0, &barrier, 1);
      // Read while the list is still being recorded, so the tracked state has to change when the
      // barrier is recorded and not when the list executes.
      EXPECT_EQ(d3d12->resourceState, c.state) << int(c.layout);
      EXPECT_EQ(d3d12->textureLayout, c.layout);
    }
  });
}

// A buffer has no layout, so its state comes from three inputs together: its creation flags, the
// stages and the access. A new buffer is made for each row, so no row starts from the state
// another one left.
TEST_F(D3D12CommandListTest, BufferBarriersFollowFlagsStagesAndAccess) {
  // With the COPY stage the access decides: the VERTEX buffer goes to COPY_DEST on a write and the
  // STORAGE buffer to COPY_SOURCE on a read. For reads in shader or graphics stages the flag
  // decides, so VERTEX and INDEX differ under the same stage and access.
  const struct {
    RenderBufferFlags flags;
    RenderBarrierStages stages;
    RenderBufferAccessBits access;
    D3D12_RESOURCE_STATES state;
  } cases[] = {
      {RenderBufferFlag::VERTEX, RenderBarrierStage::COPY, RenderBufferAccess::WRITE, D3D12_RESOURCE_STATE_COPY_DEST},
      {RenderBufferFlag::VERTEX, RenderBarrierStage::GRAPHICS, RenderBufferAccess::READ,
       D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER},
      {RenderBufferFlag::INDEX, RenderBarrierStage::GRAPHICS, RenderBufferAccess::READ,
       D3D12_RESOURCE_STATE_INDEX_BUFFER},
      {RenderBufferFlag::UNORDERED_ACCESS, RenderBarrierStage::COMPUTE, RenderBufferAccess::WRITE,
       D3D12_RESOURCE_STATE_UNORDERED_ACCESS},
      {RenderBufferFlag::STORAGE, RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE,
       RenderBufferAccess::READ,
       D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE},
      {RenderBufferFlag::STORAGE, RenderBarrierStage::COPY, RenderBufferAccess::READ,
       D3D12_RESOURCE_STATE_COPY_SOURCE},
  };
  for (const auto& c : cases) {
    auto buffer = CreateBuffer(256, RenderHeapType::DEFAULT, c.flags);
    Run([&](RenderCommandList& list) {
      const RenderBufferBarrier barrier = {buffer.get(), c.access};
      list.barriers(c.stages, &barrier, 1, nullptr, 0);
    });
    EXPECT_EQ(static_cast<D3D12Buffer*>(buffer.get())->resourceState, c.state) << c.flags;
  }
}

// Direct3D 12 copy lists accept no transition to a pixel shader state, yet the tracked state must
// still become PIXEL_SHADER_RESOURCE, as a list on another queue would take it for the state
// before its own barrier.
TEST_F(D3D12CommandListTest, BarriersOnACopyQueueOnlyTrackStates) {
  auto copyQueue = device().createCommandQueue(RenderCommandListType::COPY);
  auto copyList = copyQueue->createCommandList();
  auto texture = device().createTexture(Texture2D(8, 8));
  copyList->begin();
  const RenderTextureBarrier barrier = {texture.get(), RenderTextureLayout::SHADER_READ};
  copyList->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
  copyList->end();
  const RenderCommandList* lists[] = {copyList.get()};
  auto fence = device().createCommandFence();
  // The list is really submitted, and the wait on the fence keeps the list and the texture alive
  // until the queue is done with them.
  copyQueue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
  copyQueue->waitForCommandFence(fence.get());
  EXPECT_EQ(static_cast<D3D12Texture*>(texture.get())->resourceState, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
}

// Follows a set from creation to release, once with room in the heaps and once without. A set
// takes one run in the view heap and one in the sampler heap, and a set that could not get its
// views must hold neither.
TEST_F(D3D12CommandListTest, DescriptorSetsTakeRunsAndAFailedSetWritesNothing) {
  D3D12Device& d3d12 = d3d12Device();
  // Both counts are taken before the first set exists, so the comparison at the end does not
  // depend on what else already holds descriptors.
  const uint32_t viewsFree = d3d12.viewHeapAllocator->freeList.freeCount();
  const uint32_t samplersFree = d3d12.samplerHeapAllocator->freeList.freeCount();
  const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 2, 0, nullptr},
                                          {RenderDescriptorRangeType::SAMPLER, 3, 0, nullptr},
                                          {RenderDescriptorRangeType::TEXTURE, 100, 0, nullptr}};
  // The last range is boundless, so the 8192 here replaces its own count of 100: the view run is 2
  // + 8192 = 8194 long and the sampler run 3.
  RenderDescriptorSetDesc desc = {ranges, 3, true, 8192};
  auto set = device().createDescriptorSet(desc);
  const auto* d3dSet = static_cast<D3D12DescriptorSet*>(set.get());
  EXPECT_EQ(d3dSet->viewAllocation.count, 2u + 8192u);
  EXPECT_EQ(d3dSet->samplerAllocation.count, 3u);

  // A constant buffer view must span a multiple of 256 bytes in Direct3D 12, and this buffer's 100
  // bytes are not one.
  auto buffer = CreateBuffer(100, RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT);
  auto texture = device().createTexture(Texture2D(4, 4));
  auto sampler = device().createSampler({});
  // Indices count through the ranges in order: 0 and 1 are constant buffers, 2 to 4 samplers, and
  // textures start at 5. So 3 is the second sampler and 5 + 5000 is texture 5000, far beyond the
  // count of 100 but inside the reservation. Index 6 is given a null texture.
  set->setBuffer(0, buffer.get());
  set->setSampler(3, sampler.get());
  set->setTexture(5 + 5000, texture.get(), RenderTextureLayout::SHADER_READ);
  set->setTexture(6, nullptr, RenderTextureLayout::SHADER_READ);

  desc.boundlessRangeSize = 70000;  // more than the view heap holds
  auto failed = device().createDescriptorSet(desc);
  const auto* d3dFailed = static_cast<D3D12DescriptorSet*>(failed.get());
  EXPECT_EQ(d3dFailed->viewAllocation.count, 0u);
  EXPECT_EQ(d3dFailed->samplerAllocation.count, 0u) << "a set whose view run failed takes no sampler run";
  // Indices 0 to 7 touch all three ranges, so views and samplers alike must resolve to no heap
  // position.
  for (uint32_t index = 0; index < 8; index++) {
    EXPECT_FALSE(d3dFailed->positions.resolve(index, d3dFailed->viewAllocation, d3dFailed->samplerAllocation));
  }
  // Writes to the failed set have to be dropped. Taken as real positions, runs of count 0 would
  // lead into descriptors that belong to other sets.
  failed->setBuffer(0, buffer.get());
  failed->setSampler(3, sampler.get());
  failed->setTexture(5, texture.get(), RenderTextureLayout::SHADER_READ);

  // Releasing the first set must give back both runs, while the failed one has nothing to return,
  // so the counts end exactly where they began.
  set.reset();
  failed.reset();
  EXPECT_EQ(d3d12.viewHeapAllocator->freeList.freeCount(), viewsFree);
  EXPECT_EQ(d3d12.samplerHeapAllocator->freeList.freeCount(), samplersFree);
}

// Fills the color target heap up to its last descriptor, so a framebuffer with two attachments
// gets a place for just one of them.
TEST_F(D3D12CommandListTest, AFramebufferWithoutRoomForAllItsAttachmentsKeepsThoseThatFit) {
  D3D12DescriptorHeapAllocator& targets = *d3d12Device().colorTargetHeapAllocator;
  auto first = device().createTexture([] {
    RenderTextureDesc desc = Texture2D(8, 4);
    desc.flags = RenderTextureFlag::RENDER_TARGET;
    return desc;
  }());
  // The same texture stands in both slots, and it still needs two descriptors, one per attachment.
  const RenderTexture* attachments[] = {first.get(), first.get()};
  RenderFramebufferDesc desc;
  desc.colorAttachments = attachments;
  desc.colorAttachmentsCount = 2;
  const uint32_t free = targets.freeList.freeCount();
  // Taking free - 1 in one run leaves a single free descriptor. It works only if one free block is
  // that long, hence the assertion before the test goes on.
  const uint32_t taken = targets.allocate(free - 1);
  ASSERT_NE(taken, D3D12DescriptorHeapAllocator::kNoSpace);
  {
    auto framebuffer = device().createFramebuffer(desc);
    const auto* d3dFramebuffer = static_cast<D3D12Framebuffer*>(framebuffer.get());
    EXPECT_EQ(d3dFramebuffer->colorHandles.size(), 1u) << "the second attachment is left out";
    // The size is still known although an attachment is missing.
    EXPECT_EQ(framebuffer->getWidth(), 8u);
    EXPECT_EQ(targets.freeList.freeCount(), 0u);
    Run([&](RenderCommandList& list) {
      const RenderTextureBarrier barrier = {first.get(), RenderTextureLayout::COLOR_WRITE};
      list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
      list.setFramebuffer(framebuffer.get());
      list.clearColor(0, RenderColor{});
      list.clearColor(1, RenderColor{});             // the attachment left out clears nothing
      list.clearDepthStencil(true, false, 1.0f, 0);  // nor does a depth it never had
    });
  }
  EXPECT_EQ(targets.freeList.freeCount(), 1u) << "the descriptor it took is returned";
  // With the large run handed back, the same description gets both descriptors, which shows that
  // the shortage alone caused the shorter list.
  targets.free(taken, free - 1);
  auto framebuffer = device().createFramebuffer(desc);
  EXPECT_EQ(static_cast<D3D12Framebuffer*>(framebuffer.get())->colorHandles.size(), 2u);
  EXPECT_EQ(framebuffer->getWidth(), 8u);
  EXPECT_EQ(framebuffer->getHeight(), 4u);
}

// Without color attachments the size has to come from the depth texture. 12 by 6 is not square, so
// swapped sides would show. The format has a stencil part, which the clear of both depth and
// stencil needs.
TEST_F(D3D12CommandListTest, ADepthOnlyFramebufferTakesTheDepthSize) {
  RenderTextureDesc depthDesc = Texture2D(12, 6, 1, RenderFormat::D32_FLOAT_S8_UINT);
  depthDesc.flags = RenderTextureFlag::DEPTH_TARGET;
  auto depth = device().createTexture(depthDesc);
  RenderFramebufferDesc desc;
  desc.depthAttachment = depth.get();
  auto framebuffer = device().createFramebuffer(desc);
  EXPECT_EQ(framebuffer->getWidth(), 12u);
  EXPECT_EQ(framebuffer->getHeight(), 6u);
  EXPECT_NE(static_cast<D3D12Framebuffer*>(framebuffer.get())->depthHandleIndex, D3D12Framebuffer::kNoDescriptor);
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier barrier = {depth.get(), RenderTextureLayout::DEPTH_WRITE};
    // Direct3D 12 requires the depth write state before a depth clear, so the barrier comes first.
    list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    list.setFramebuffer(framebuffer.get());
    list.clearDepthStencil(true, true, 1.0f, 0);
  });
}

// Root parameters are numbered in a fixed order: push constant ranges first, then for each set its
// view table and its sampler table, then root descriptors. Binding code must use the same numbers,
// so a change of order has to reach both sides.
TEST_F(D3D12CommandListTest, PipelineLayoutsOrderTheirRootParameters) {
  auto sampler = device().createSampler({});
  const RenderSampler* immutable[] = {sampler.get()};
  const RenderDescriptorRange set0[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 0, nullptr},
                                        {RenderDescriptorRangeType::SAMPLER, 1, 0, nullptr}};
  const RenderDescriptorRange set1[] = {{RenderDescriptorRangeType::TEXTURE, 8192, 0, nullptr}};
  // The range brings its own sampler objects, so the set has neither views nor heap samplers and
  // adds no root parameter.
  const RenderDescriptorRange set2[] = {{RenderDescriptorRangeType::SAMPLER, 1, 1, immutable}};
  const RenderDescriptorSetDesc sets[] = {{set0, 2}, {set1, 1, true, 8192}, {set2, 1}};
  const RenderPushConstantRange pushConstants[] = {{0, 0, 0, 16, RenderShaderStage::VERTEX},
                                                   {1, 0, 16, 6, RenderShaderStage::PIXEL}};
  const RenderRootDescriptorDesc roots[] = {{2, 0, RenderRootDescriptorType::SHADER_RESOURCE}};
  RenderPipelineLayoutDesc desc;
  desc.pushConstantRanges = pushConstants;
  desc.pushConstantRangesCount = 2;
  desc.descriptorSetDescs = sets;
  desc.descriptorSetDescsCount = 3;
  desc.rootDescriptorDescs = roots;
  desc.rootDescriptorDescsCount = 1;
  auto layout = device().createPipelineLayout(desc);
  const auto* d3dLayout = static_cast<D3D12PipelineLayout*>(layout.get());
  // Wine refuses the unbounded range in the second set, so the signature is not checked there. The
  // indices below are expected in either case.
  if (!RunningUnderWine()) {
    EXPECT_NE(d3dLayout->rootSignature, nullptr);
  }
  // Push constants take 0 and 1, the first set's views 2 and its samplers 3, the second set's
  // views 4. A set without a table records the next unused index: the second set has 5 for its
  // samplers, and the third has 5 for both. The root descriptor then really takes 5, which makes
  // six parameters.
  EXPECT_EQ(d3dLayout->setViewRootIndices, (std::vector<uint32_t>{2, 4, 5}));
  EXPECT_EQ(d3dLayout->setSamplerRootIndices, (std::vector<uint32_t>{3, 5, 5}))
      << "a set of immutable samplers adds no table";
  ASSERT_EQ(d3dLayout->rootDescriptorRootIndices.size(), 1u);
  EXPECT_EQ(d3dLayout->rootDescriptorRootIndices[0].first, 5u);
  EXPECT_EQ(d3dLayout->rootCount, 6u);
  EXPECT_EQ(d3dLayout->setCount, 3u);
}

// A non-null root signature means that Direct3D accepted the whole description, so this covers the
// validity of the tables, where the test before it covers their numbering. One set mixes views,
// heap samplers and an immutable sampler.
TEST_F(D3D12CommandListTest, LayoutsWithTablesAndStaticSamplersAreCreated) {
  auto sampler = device().createSampler({});
  const RenderSampler* immutable[] = {sampler.get()};
  const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::CONSTANT_BUFFER, 1, 0, nullptr},
                                          {RenderDescriptorRangeType::TEXTURE, 4, 0, nullptr},
                                          {RenderDescriptorRangeType::SAMPLER, 2, 0, nullptr},
                                          {RenderDescriptorRangeType::SAMPLER, 1, 2, immutable}};
  const RenderDescriptorSetDesc set = {ranges, 4};
  const RenderPushConstantRange pushConstants = {0, 1, 0, 16, RenderShaderStage::PIXEL};
  RenderPipelineLayoutDesc desc;
  desc.pushConstantRanges = &pushConstants;
  desc.pushConstantRangesCount = 1;
  desc.descriptorSetDescs = &set;
  desc.descriptorSetDescsCount = 1;
  desc.allowInputLayout = true;
  auto layout = device().createPipelineLayout(desc);
  EXPECT_NE(static_cast<D3D12PipelineLayout*>(layout.get())->rootSignature, nullptr);

  const RenderDescriptorRange bindless = {RenderDescriptorRangeType::TEXTURE, 8192, 0, nullptr};
  const RenderDescriptorSetDesc bindlessSet = {&bindless, 1, true, 8192};
  // Only the set is exchanged; the push constants and the input layout flag stay as they were.
  desc.descriptorSetDescs = &bindlessSet;
  auto bindlessLayout = device().createPipelineLayout(desc);
  // The skip stands after the creation, so under wine the first layout is still checked and the
  // refused one is still created as an object.
  if (RunningUnderWine()) {
    GTEST_SKIP() << "wine's vkd3d refuses root signatures with unbounded descriptor ranges";
  }
  EXPECT_NE(static_cast<D3D12PipelineLayout*>(bindlessLayout.get())->rootSignature, nullptr);
}

// Draws need the topology and the stencil reference at record time, so the pipeline object has to
// keep them outside the Direct3D pipeline state. They must be there even when that state could not
// be created.
TEST_F(D3D12CommandListTest, GraphicsPipelinesKeepTopologyAndStencilReference) {
  if (!CompileTriangleShaders()) {
    GTEST_SKIP() << "d3dcompiler_47.dll is not available to compile the test shaders";
  }
  auto layout = CreateInputLayout();
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = layout.get();
  desc.vertexShader = vertexShader_.get();
  desc.pixelShader = pixelShader_.get();
  desc.renderTargetCount = 1;
  desc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
  desc.cullMode = RenderCullMode::BACK;
  desc.stencilReference = 7;
  // The position is two floats, 8 bytes, so the color starts at offset 8.
  static const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
                                                {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8}};
  desc.inputElements = elements;
  desc.inputElementsCount = 2;
  // The kept numbers are Direct3D topology values: 5 is a triangle strip, 2 a line list, 4 a
  // triangle list. A fan becomes 0, the undefined topology, yet its pipeline is created. The last
  // row has a valid topology, and its UNKNOWN cull mode is what makes the creation fail.
  const struct {
    RenderPrimitiveTopology topology;
    RenderCullMode cullMode;
    uint32_t kept;
    bool created;
  } cases[] = {
      {RenderPrimitiveTopology::TRIANGLE_STRIP, RenderCullMode::BACK, 5, true},
      {RenderPrimitiveTopology::TRIANGLE_FAN, RenderCullMode::NONE, 0, true},
      {RenderPrimitiveTopology::LINE_LIST, RenderCullMode::FRONT, 2, true},
      {RenderPrimitiveTopology::TRIANGLE_LIST, RenderCullMode::UNKNOWN, 4, false},
  };
  for (const auto& c : cases) {
    desc.primitiveTopology = c.topology;
    desc.cullMode = c.cullMode;
    auto pipeline = device().createGraphicsPipeline(desc);
    const auto* d3dPipeline = static_cast<D3D12GraphicsPipeline*>(pipeline.get());
    EXPECT_EQ(d3dPipeline->primitiveTopology, c.kept);
    EXPECT_EQ(d3dPipeline->stencilReference, 7u);
    EXPECT_EQ(d3dPipeline->pipelineState != nullptr, c.created) << int(c.topology);
    // This and the naming below also run for the row without a pipeline state, so both calls have
    // to cope with a null one.
    EXPECT_EQ(pipeline->getProgram("any").programIndex, 0u);
    pipeline->setName("Pipeline \xC3\xA9");
  }
}

}  // namespace
}  // namespace rhi
