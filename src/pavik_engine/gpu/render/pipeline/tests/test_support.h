#pragma once
// What the pipeline tests share: keys built field by field, a vertex layout
// of a few streams, a shader table the hooks' link answers from, and a
// render device that makes pipelines and layouts without a GPU.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "rhi/rhi.h"
#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu::testing_support {

// A cleared key for the given shader entries with one RGBA8 target.
PipelineKey BasicKey(const ShaderCacheEntry* vertex, const ShaderCacheEntry* pixel);

// Streams 0 and 3 in use (strides 20 and 8), with a position at location 0
// and a colour at location 1.
HostVertexLayout TwoStreamLayout();

// Answers shader-table lookups from `entries`; every shader it creates is a
// plain object, counted.
class ShaderTableLink final : public HookRendererLink {
 public:
  ShaderTableLink() { SetHookRendererLink(this); }
  ~ShaderTableLink() override { SetHookRendererLink(nullptr); }

  // The table's entry of `hash`, added when it has none (entries stay where
  // they are, as the shader library's do).
  const ShaderCacheEntry* Add(uint64_t hash);

  void SetGuestDevice(uint32_t) override {}
  uint32_t GuestDevice() override { return 0; }
  std::mutex& DeviceMutex() override { return mutex_; }
  void ReleaseHostSurface(uint32_t) override {}
  void ReleaseTexture(uint32_t) override {}
  void QueueTextureInvalidation(uint32_t) override {}
  const ShaderCacheEntry* FindShaderEntry(uint64_t hash) override;
  std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry&) override { return {}; }
  std::shared_ptr<rhi::RenderShader> CreateGuestShader(const ShaderCacheEntry& entry) override;
  void QueueShaderForPrebuild(const ShaderCacheEntry*) override {}
  void ForgetStreamSource(uint32_t) override {}
  void SetGameGammaRamp(const uint8_t*) override {}

  std::atomic<uint32_t> shadersCreated{0};
  // Hashes whose shader cannot be created.
  std::vector<uint64_t> failingShaders;
  // Runs at the start of each shader creation, on the creating thread.
  std::function<void(const ShaderCacheEntry&)> onCreateShader;

 private:
  std::mutex mutex_;
  std::map<uint64_t, std::unique_ptr<ShaderCacheEntry>> entries_;
};

// A pipeline without a native object (the device diagnostics count it as
// usable).
class PlainPipeline final : public rhi::RenderPipeline {
 public:
  void setName(const std::string&) const override {}
  rhi::RenderPipelineProgram getProgram(const std::string&) const override { return {}; }
};

// Makes pipelines and layouts; every other request fails. Pipelines whose
// vertex shader is `failingShader` fail too. Counts what it made.
class PipelineDevice final : public rhi::RenderDevice {
 public:
  std::unique_ptr<rhi::RenderDescriptorSet> createDescriptorSet(const rhi::RenderDescriptorSetDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderShader> createShader(const void*, uint64_t, const char*,
                                                  rhi::RenderShaderFormat) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderSampler> createSampler(const rhi::RenderSamplerDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderPipeline> createComputePipeline(const rhi::RenderComputePipelineDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderPipeline> createGraphicsPipeline(const rhi::RenderGraphicsPipelineDesc& desc) override;
  std::unique_ptr<rhi::RenderPipeline> createRaytracingPipeline(const rhi::RenderRaytracingPipelineDesc&,
                                                                const rhi::RenderPipeline*) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderCommandQueue> createCommandQueue(rhi::RenderCommandListType) override { return nullptr; }
  std::unique_ptr<rhi::RenderBuffer> createBuffer(const rhi::RenderBufferDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderTexture> createTexture(const rhi::RenderTextureDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderAccelerationStructure> createAccelerationStructure(
      const rhi::RenderAccelerationStructureDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderPool> createPool(const rhi::RenderPoolDesc&) override { return nullptr; }
  std::unique_ptr<rhi::RenderPipelineLayout> createPipelineLayout(const rhi::RenderPipelineLayoutDesc& desc) override;
  std::unique_ptr<rhi::RenderCommandFence> createCommandFence() override { return nullptr; }
  std::unique_ptr<rhi::RenderCommandSemaphore> createCommandSemaphore() override { return nullptr; }
  std::unique_ptr<rhi::RenderFramebuffer> createFramebuffer(const rhi::RenderFramebufferDesc&) override {
    return nullptr;
  }
  std::unique_ptr<rhi::RenderQueryPool> createQueryPool(uint32_t) override { return nullptr; }
  void fillBottomLevelBuildInfo(rhi::RenderBottomLevelASBuildInfo&, const rhi::RenderBottomLevelASMesh*, uint32_t, bool,
                                bool) override {}
  void fillTopLevelBuildInfo(rhi::RenderTopLevelASBuildInfo&, const rhi::RenderTopLevelASInstance*, uint32_t, bool,
                             bool) override {}
  void fillShaderBindingTableInfo(rhi::RenderShaderBindingTableInfo&, const rhi::RenderShaderBindingGroups&,
                                  const rhi::RenderPipeline*, rhi::RenderDescriptorSet* const*, uint32_t) override {}
  const rhi::RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
  const rhi::RenderDeviceDescription& getDescription() const override { return description_; }
  uint32_t getSampleCountsSupported(rhi::RenderFormat) const override { return 1; }
  bool savePipelineCache() override { return false; }

  rhi::RenderDeviceCapabilities capabilities;
  const rhi::RenderShader* failingShader = nullptr;
  std::atomic<uint32_t> pipelinesCreated{0};
  std::atomic<int32_t> layoutsAlive{0};
  // The last layout description's shape.
  uint32_t lastSetCount = 0;
  std::vector<rhi::RenderPushConstantRange> lastPushConstants;
  uint32_t lastRootDescriptorCount = 0;
  std::vector<std::vector<rhi::RenderDescriptorRange>> lastSets;
  std::vector<bool> lastBoundless;

 private:
  rhi::RenderDeviceDescription description_;
};

}  // namespace pavik::gpu::testing_support
