#include "test_support.h"

#include <algorithm>
#include <cstring>

namespace pavik::gpu::testing_support {

namespace {

// Raises the device's live count on construction and lowers it on destruction. It holds a
// reference to that counter, so the device must outlive its layouts.
class CountedLayout final : public rhi::RenderPipelineLayout {
 public:
  explicit CountedLayout(std::atomic<int32_t>& alive) : alive_(alive) { ++alive_; }
  ~CountedLayout() override { --alive_; }

 private:
  std::atomic<int32_t>& alive_;
};

}  // namespace

PipelineKey BasicKey(const ShaderCacheEntry* vertex, const ShaderCacheEntry* pixel) {
  PipelineKey key;
  // Clears padding as well as fields; whatever is not set below stays zero.
  std::memset(&key, 0, sizeof(key));
  key.vertexShader = vertex;
  key.pixelShader = pixel;
  key.vertexLayoutHash = 0x1111;
  key.topology = static_cast<uint32_t>(rhi::RenderPrimitiveTopology::TRIANGLE_LIST);
  key.colorCount = 1;
  key.colorFormats[0] = static_cast<uint32_t>(rhi::RenderFormat::R8G8B8A8_UNORM);
  key.sampleCount = 1;
  key.blendControl[0] = 0x00010001;
  key.colorWriteMask = 0xF;
  return key;
}

HostVertexLayout TwoStreamLayout() {
  HostVertexLayout layout;
  layout.streams[0].used = true;
  layout.streams[0].stride = 20;
  layout.streams[3].used = true;
  layout.streams[3].stride = 8;
  // Bits 0 and 3, matching the two streams marked used: 1 + 8 = 9.
  layout.streamMask = 0x9;
  layout.attributes.push_back({"POSITION", 0, 0, rhi::RenderFormat::R32G32_FLOAT, 0, 0});
  layout.attributes.push_back({"COLOR", 0, 1, rhi::RenderFormat::R32G32B32A32_FLOAT, 3, 4});
  return layout;
}

// A known hash returns its existing entry unchanged. Entries are held by unique_ptr and never
// erased, so the returned pointer stays valid as long as the link.
const ShaderCacheEntry* ShaderTableLink::Add(uint64_t hash) {
  std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(hash); it != entries_.end()) return it->second.get();
  auto entry = std::make_unique<ShaderCacheEntry>();
  std::memset(entry.get(), 0, sizeof(ShaderCacheEntry));
  entry->hash = hash;
  entry->specConstantsMask = 0x5;
  const ShaderCacheEntry* raw = entry.get();
  entries_[hash] = std::move(entry);
  return raw;
}

// Returns null for an unknown hash. It takes the mutex that DeviceMutex() exposes, which is not
// recursive, so a caller already holding it would deadlock.
const ShaderCacheEntry* ShaderTableLink::FindShaderEntry(uint64_t hash) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(hash);
  return it != entries_.end() ? it->second.get() : nullptr;
}

std::shared_ptr<rhi::RenderShader> ShaderTableLink::CreateGuestShader(const ShaderCacheEntry& entry) {
  // Counted before the failure check, so failed attempts are included. The mutex is not held here,
  // which lets onCreateShader call Add or FindShaderEntry.
  ++shadersCreated;
  if (onCreateShader) onCreateShader(entry);
  if (std::find(failingShaders.begin(), failingShaders.end(), entry.hash) != failingShaders.end()) return nullptr;
  return std::make_shared<rhi::RenderShader>();
}

std::unique_ptr<rhi::RenderPipeline> PipelineDevice::createGraphicsPipeline(
    const rhi::RenderGraphicsPipelineDesc& desc) {
  ++pipelinesCreated;
  // Without the null test, the default failingShader would match a description that has no vertex
  // shader.
  if (failingShader != nullptr && desc.vertexShader == failingShader) return nullptr;
  return std::make_unique<PlainPipeline>();
}

std::unique_ptr<rhi::RenderPipelineLayout> PipelineDevice::createPipelineLayout(
    const rhi::RenderPipelineLayoutDesc& desc) {
  lastSetCount = desc.descriptorSetDescsCount;
  lastPushConstants.assign(desc.pushConstantRanges, desc.pushConstantRanges + desc.pushConstantRangesCount);
  lastRootDescriptorCount = desc.rootDescriptorDescsCount;
  // Each call replaces the previous record; lastSets[i] and lastBoundless[i] describe the same
  // set. Ranges are copied because the description only points at them.
  lastSets.clear();
  lastBoundless.clear();
  for (uint32_t i = 0; i < desc.descriptorSetDescsCount; ++i) {
    const rhi::RenderDescriptorSetDesc& set = desc.descriptorSetDescs[i];
    lastSets.emplace_back(set.descriptorRanges, set.descriptorRanges + set.descriptorRangesCount);
    lastBoundless.push_back(set.lastRangeIsBoundless);
  }
  return std::make_unique<CountedLayout>(layoutsAlive);
}

}  // namespace pavik::gpu::testing_support
