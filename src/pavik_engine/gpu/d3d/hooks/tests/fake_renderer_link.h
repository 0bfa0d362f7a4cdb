/*
 * Stands in for the renderer behind HookRendererLink while it is in scope. Creating one installs
 * it for the hooks, which then reach it through the link, and a test reads the public records
 * afterwards. Lookups answer from tables that the test fills first.
 */
#pragma once
// The renderer as the hooks see it, recording what they tell it: the guest
// device, released host objects, texture reloads, pre-build notes; its
// shader table knows the hashes a test gives it.

#include <map>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"

namespace pavik::gpu::testing_support {

class FakeRendererLink : public HookRendererLink {
 public:
  // The destructor sets the link to null and does not restore an earlier one, so only one instance
  // should exist at a time.
  FakeRendererLink() { SetHookRendererLink(this); }
  ~FakeRendererLink() override { SetHookRendererLink(nullptr); }

  void SetGuestDevice(uint32_t device) override { device_ = device; }
  uint32_t GuestDevice() override { return device_; }
  std::mutex& DeviceMutex() override { return mutex_; }
  void ReleaseHostSurface(uint32_t object) override { released_surfaces.push_back(object); }
  void ReleaseTexture(uint32_t object) override { released_textures.push_back(object); }
  void QueueTextureInvalidation(uint32_t resource) override { invalidated.push_back(resource); }
  // The pointer leads into the map and survives later insertions, but not the removal of its
  // entry.
  const ShaderCacheEntry* FindShaderEntry(uint64_t hash) override {
    const auto it = entries.find(hash);
    return it != entries.end() ? &it->second : nullptr;
  }
  // Offset and count must lie within vertex_inputs, and growing that vector invalidates the span.
  std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry& entry) override {
    return std::span(vertex_inputs).subspan(entry.vertexInputOffset, entry.vertexInputCount);
  }
  // Counts the request but yields no shader.
  std::shared_ptr<rhi::RenderShader> CreateGuestShader(const ShaderCacheEntry&) override {
    ++shaders_created;
    return nullptr;
  }
  void QueueShaderForPrebuild(const ShaderCacheEntry* entry) override { prebuilt.push_back(entry); }
  void ForgetStreamSource(uint32_t address) override { forgotten_streams.push_back(address); }
  void SetGameGammaRamp(const uint8_t* ramp) override { gamma_ramps.emplace_back(ramp, ramp + 1536); }

  std::map<uint64_t, ShaderCacheEntry> entries;
  std::vector<ShaderVertexInput> vertex_inputs;
  std::vector<uint32_t> released_surfaces, released_textures, invalidated, forgotten_streams;
  std::vector<const ShaderCacheEntry*> prebuilt;
  std::vector<std::vector<uint8_t>> gamma_ramps;
  int shaders_created = 0;

 private:
  uint32_t device_ = 0;
  std::mutex mutex_;
};

}  // namespace pavik::gpu::testing_support
