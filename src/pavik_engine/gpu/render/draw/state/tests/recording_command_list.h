/*
 * Lets tests count the state calls that a cache lets through. Each recorded call adds one entry,
 * repeats included, so a vector's size is the number of calls and its last entry is the newest.
 * Viewports, scissors and index buffer views are copied out of the caller's memory, while buffers,
 * descriptor sets and framebuffers are kept as bare pointers. Those pointers are neither owned nor
 * followed, so a test may pass addresses with no object behind them.
 */
#pragma once
// A command list that records the state calls the draw state makes and
// ignores everything else.

#include <vector>

#include "rhi/rhi.h"

namespace pavik::gpu::testing_support {

class RecordingCommandList final : public rhi::RenderCommandList {
 public:
  // One inner vector per call, as long as that call's count: a call for three targets adds one
  // entry of three viewports.
  std::vector<std::vector<rhi::RenderViewport>> viewportCalls;
  std::vector<std::vector<rhi::RenderRect>> scissorCalls;
  struct RootCall {
    const rhi::RenderBuffer* buffer;
    uint64_t offset;
    uint32_t index;
  };
  std::vector<RootCall> rootCalls;
  // Entries are filled by position, and `index` and `offset` have the same type, so swapping them
  // here would compile and mix up the records.
  struct SetCall {
    rhi::RenderDescriptorSet* set;
    uint32_t index;
    uint32_t offset;
  };
  std::vector<SetCall> setCalls;
  std::vector<rhi::RenderIndexBufferView> indexCalls;
  std::vector<const rhi::RenderFramebuffer*> framebufferCalls;

  // The range is copied because the caller may reuse its array after the call. A count of 0 still
  // adds an entry, an empty one.
  void setViewports(const rhi::RenderViewport* viewports, uint32_t count) override {
    viewportCalls.emplace_back(viewports, viewports + count);
  }
  void setScissors(const rhi::RenderRect* rects, uint32_t count) override {
    scissorCalls.emplace_back(rects, rects + count);
  }
  void setGraphicsRootDescriptor(rhi::RenderBufferReference reference, uint32_t index) override {
    rootCalls.push_back({reference.ref, reference.offset, index});
  }
  void setGraphicsDescriptorSetWithOffsets(rhi::RenderDescriptorSet* set, uint32_t index, const uint32_t* offsets,
                                           uint32_t count) override {
    // Only the first offset is kept. A call without offsets records 0 and so looks the same as one
    // whose offset is 0.
    setCalls.push_back({set, index, count > 0 ? offsets[0] : 0});
  }
  // The view is copied, so a caller that later changes its own, say from size 64 to 128, does not
  // alter the earlier entry. `view` must not be null.
  void setIndexBuffer(const rhi::RenderIndexBufferView* view) override { indexCalls.push_back(*view); }
  // The stored pointer may outlast its framebuffer: compare it, but do not read through it.
  void setFramebuffer(const rhi::RenderFramebuffer* framebuffer) override { framebufferCalls.push_back(framebuffer); }

  // The empty overrides from here on let the class be created; a pure virtual function added to
  // the interface needs one here as well.
  void begin() override {}
  void end() override {}
  void barriers(rhi::RenderBarrierStages, const rhi::RenderBufferBarrier*, uint32_t, const rhi::RenderTextureBarrier*,
                uint32_t) override {}
  void dispatch(uint32_t, uint32_t, uint32_t) override {}
  void traceRays(uint32_t, uint32_t, uint32_t, rhi::RenderBufferReference,
                 const rhi::RenderShaderBindingGroupsInfo&) override {}
  void drawInstanced(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void drawIndexedInstanced(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override {}
  void setPipeline(const rhi::RenderPipeline*) override {}
  void setComputePipelineLayout(const rhi::RenderPipelineLayout*) override {}
  void setComputePushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
  void setComputeDescriptorSet(rhi::RenderDescriptorSet*, uint32_t) override {}
  // Layout calls leave no trace here, so a test about them has to look at the cache's own state,
  // such as layoutBound.
  void setGraphicsPipelineLayout(const rhi::RenderPipelineLayout*) override {}
  void setGraphicsPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
  // Unlike the form with offsets, this one adds nothing to setCalls.
  void setGraphicsDescriptorSet(rhi::RenderDescriptorSet*, uint32_t) override {}
  void setRaytracingPipelineLayout(const rhi::RenderPipelineLayout*) override {}
  void setRaytracingPushConstants(uint32_t, const void*, uint32_t, uint32_t) override {}
  void setRaytracingDescriptorSet(rhi::RenderDescriptorSet*, uint32_t) override {}
  void setVertexBuffers(uint32_t, const rhi::RenderVertexBufferView*, uint32_t, const rhi::RenderInputSlot*) override {}
  void setDepthBias(float, float, float) override {}
  void setStencilReference(uint32_t) override {}
  void clearColor(uint32_t, rhi::RenderColor, const rhi::RenderRect*, uint32_t) override {}
  void clearDepthStencil(bool, bool, float, uint32_t, const rhi::RenderRect*, uint32_t) override {}
  void copyBufferRegion(rhi::RenderBufferReference, rhi::RenderBufferReference, uint64_t) override {}
  void copyTextureRegion(const rhi::RenderCopyLocation&, const rhi::RenderCopyLocation&, uint32_t, uint32_t, uint32_t,
                         const rhi::RenderBox*) override {}
  void copyBuffer(const rhi::RenderBuffer*, const rhi::RenderBuffer*) override {}
  void copyTexture(const rhi::RenderTexture*, const rhi::RenderTexture*) override {}
  void resolveTexture(const rhi::RenderTexture*, const rhi::RenderTexture*) override {}
  void resolveTextureRegion(const rhi::RenderTexture*, uint32_t, uint32_t, const rhi::RenderTexture*,
                            const rhi::RenderRect*, rhi::RenderResolveMode) override {}
  void buildBottomLevelAccelerationStructure(const rhi::RenderAccelerationStructure*, rhi::RenderBufferReference,
                                             const rhi::RenderBottomLevelASBuildInfo&) override {}
  void buildTopLevelAccelerationStructure(const rhi::RenderAccelerationStructure*, rhi::RenderBufferReference,
                                          rhi::RenderBufferReference, const rhi::RenderTopLevelASBuildInfo&) override {}
  void discardTexture(const rhi::RenderTexture*) override {}
  void resetQueryPool(const rhi::RenderQueryPool*, uint32_t, uint32_t) override {}
  void writeTimestamp(const rhi::RenderQueryPool*, uint32_t) override {}
};

}  // namespace pavik::gpu::testing_support
