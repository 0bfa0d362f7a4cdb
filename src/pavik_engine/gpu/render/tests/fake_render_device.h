/*
 * Stands in for the rendering interface so that code which creates buffers, shaders and descriptor
 * sets can run and be inspected in tests. FakeRenderDevice hands out the fake classes through the
 * interface's base pointers; a test casts back to the fake, or looks in the device's buffer list,
 * to see what was recorded. Public flags on the device make chosen requests fail.
 */
#pragma once
// A render device without a GPU: buffers are host memory, shaders and
// descriptor sets record what they were made from, everything else fails.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi.h"

namespace pavik::gpu::testing_support {

// Keeps the description it was created with and gives out zero-filled storage that lives as long
// as the buffer.
class FakeBuffer final : public rhi::RenderBuffer {
 public:
  FakeBuffer(const rhi::RenderBufferDesc& desc, bool mappable) : desc_(desc), bytes_(desc.size), mappable_(mappable) {}
  // Both arguments are ignored: the pointer is to the first byte and stays the same on repeated
  // calls, since the vector is never resized.
  void* map(uint32_t, const rhi::RenderRange*) override { return mappable_ ? bytes_.data() : nullptr; }
  void unmap(uint32_t, const rhi::RenderRange*) override {}
  std::unique_ptr<rhi::RenderBufferFormattedView> createBufferFormattedView(rhi::RenderFormat) override {
    return nullptr;
  }
  void setName(const std::string& name) override { name_ = name; }
  // Derived from the size alone, so two buffers of equal size share an address: 256 bytes gives
  // 0x10000100.
  uint64_t getDeviceAddress() const override { return 0x10000000 + uint64_t(bytes_.size()); }

  const rhi::RenderBufferDesc& desc() const { return desc_; }
  const std::string& name() const { return name_; }

 private:
  rhi::RenderBufferDesc desc_;
  std::vector<uint8_t> bytes_;
  bool mappable_;
  std::string name_;
};

// Remembers only the last buffer bound. The index and the views are dropped, so after two
// setBuffer calls just the second can be seen.
class FakeDescriptorSet final : public rhi::RenderDescriptorSet {
 public:
  // Copies the range array, so the caller's array need not outlive the set.
  explicit FakeDescriptorSet(const rhi::RenderDescriptorSetDesc& desc) : ranges_(desc.descriptorRanges, desc.descriptorRanges + desc.descriptorRangesCount) {}
  void setBuffer(uint32_t, const rhi::RenderBuffer* buffer, uint64_t size, const rhi::RenderBufferStructuredView*,
                 const rhi::RenderBufferFormattedView*) override {
    buffer_ = buffer;
    bufferSize_ = size;
  }
  void setTexture(uint32_t, const rhi::RenderTexture*, rhi::RenderTextureLayout, const rhi::RenderTextureView*) override {}
  void setSampler(uint32_t, const rhi::RenderSampler*) override {}
  void setAccelerationStructure(uint32_t, const rhi::RenderAccelerationStructure*) override {}

  std::vector<rhi::RenderDescriptorRange> ranges_;
  // Not owned; the buffer must still be alive if a test follows this pointer.
  const rhi::RenderBuffer* buffer_ = nullptr;
  uint64_t bufferSize_ = 0;
};

class FakeShader final : public rhi::RenderShader {
 public:
  // Copies the code, so the caller may release its own at once. In format(format) the outer name
  // is the member and the inner one the parameter.
  FakeShader(const void* data, uint64_t size, rhi::RenderShaderFormat format)
      : bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), format(format) {}
  std::vector<uint8_t> bytes;
  rhi::RenderShaderFormat format;
};

// Object kinds without a fake come back as null, so code under test that asks for them has to cope
// with that.
class FakeRenderDevice final : public rhi::RenderDevice {
 public:
  // What the device does with buffer requests.
  bool failBuffers = false;
  // Creation still succeeds with this flag; it is map() on the new buffer that returns null.
  bool failMaps = false;
  bool failDescriptorSets = false;
  // Raw pointers the device does not own. Whoever asked for a buffer holds it, and its entry here
  // dangles once it is released, so follow only entries known to be alive.
  std::vector<FakeBuffer*> buffers;  // every buffer made, alive or not

  std::unique_ptr<rhi::RenderDescriptorSet> createDescriptorSet(const rhi::RenderDescriptorSetDesc& desc) override;
  std::unique_ptr<rhi::RenderShader> createShader(const void* data, uint64_t size, const char*,
                                                  rhi::RenderShaderFormat format) override;
  std::unique_ptr<rhi::RenderSampler> createSampler(const rhi::RenderSamplerDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderPipeline> createComputePipeline(const rhi::RenderComputePipelineDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderPipeline> createGraphicsPipeline(const rhi::RenderGraphicsPipelineDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderPipeline> createRaytracingPipeline(const rhi::RenderRaytracingPipelineDesc&,
                                                                const rhi::RenderPipeline*) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderCommandQueue> createCommandQueue(rhi::RenderCommandListType) override { return nullptr; }
  std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc& desc) override;
  std::unique_ptr<rhi::RenderTexture> createTexture(const rhi::RenderTextureDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderAccelerationStructure> createAccelerationStructure(
      const rhi::RenderAccelerationStructureDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderPool> createPool(const rhi::RenderPoolDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderPipelineLayout> createPipelineLayout(const rhi::RenderPipelineLayoutDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderCommandFence> createCommandFence() override { return nullptr; }
  std::unique_ptr<rhi::RenderCommandSemaphore> createCommandSemaphore() override { return nullptr; }
  std::unique_ptr<rhi::RenderFramebuffer> createFramebuffer(const rhi::RenderFramebufferDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderQueryPool> createQueryPool(uint32_t) override { return nullptr; }
  // The fill methods leave the caller's structure as it was.
  void fillBottomLevelBuildInfo(rhi::RenderBottomLevelASBuildInfo&, const rhi::RenderBottomLevelASMesh*, uint32_t,
                                bool, bool) override {}
  void fillTopLevelBuildInfo(rhi::RenderTopLevelASBuildInfo&, const rhi::RenderTopLevelASInstance*, uint32_t, bool,
                             bool) override {}
  void fillShaderBindingTableInfo(rhi::RenderShaderBindingTableInfo&, const rhi::RenderShaderBindingGroups&,
                                  const rhi::RenderPipeline*, rhi::RenderDescriptorSet* const*, uint32_t) override {}
  // This getter and the next return references into the device, so they must not be kept longer
  // than it. The values start zeroed or at their defaults and do not change.
  const rhi::RenderDeviceCapabilities& getCapabilities() const override { return capabilities_; }
  const rhi::RenderDeviceDescription& getDescription() const override { return description_; }
  uint32_t getSampleCountsSupported(rhi::RenderFormat) const override { return 1; }
  bool savePipelineCache() override { return false; }

 private:
  rhi::RenderDeviceCapabilities capabilities_{};
  rhi::RenderDeviceDescription description_{};
};

}  // namespace pavik::gpu::testing_support
