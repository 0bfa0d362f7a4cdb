#pragma once
// What the hooks ask of the renderer beyond the render thread's queue: the
// guest device it draws for, the host caches that forget a dying object,
// the texture reload after an unlock, the game's gamma ramp, the built-in shader table and host
// shaders, the pipeline pre-build and the draw path's stream source. The
// renderer installs its link when it starts. While none is installed there
// is no host state to tell: the device is nobody's, lookups find nothing
// and every notice is dropped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "rhi/rhi.h"
#include "shader_recompiler/tools/shader_cache_rows.h"

namespace pavik::gpu {

class HookRendererLink {
 public:
  virtual ~HookRendererLink() = default;
  // The Video's guest device (Video::SetGuestDevice, Video::GuestDevice).
  virtual void SetGuestDevice(uint32_t device) = 0;
  virtual uint32_t GuestDevice() = 0;
  // The Video's device mutex.
  virtual std::mutex& DeviceMutex() = 0;
  // Render thread, device mutex held: the host surface and host texture
  // of a guest object are dropped.
  virtual void ReleaseHostSurface(uint32_t object) = 0;
  virtual void ReleaseTexture(uint32_t object) = 0;
  // Game thread: the texture cache reloads the resource from guest memory.
  virtual void QueueTextureInvalidation(uint32_t resource) = 0;
  // The built-in shader table's row of a hash, or null; the vertex-input
  // rows of a row.
  virtual const ShaderCacheEntry* FindShaderEntry(uint64_t hash) = 0;
  virtual std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry& entry) = 0;
  // The literal-constant rows of a row (none unless the link has a table).
  virtual std::span<const ShaderLiteral> Literals(const ShaderCacheEntry&) { return {}; }
  // A host shader of a row on the Video's device, or null.
  virtual std::shared_ptr<rhi::RenderShader> CreateGuestShader(const ShaderCacheEntry& entry) = 0;
  // Notes a row for the pipeline pre-build.
  virtual void QueueShaderForPrebuild(const ShaderCacheEntry* entry) = 0;
  // Device mutex held: the draw path forgets the address as its current
  // stream source.
  virtual void ForgetStreamSource(uint32_t address) = 0;
  // Game thread, at a swap: the device's 1,536-byte gamma ramp as it lies
  // in guest memory (384 big-endian pairs) for the presents that follow.
  virtual void SetGameGammaRamp(const uint8_t* ramp) = 0;
};

void SetHookRendererLink(HookRendererLink* link);
HookRendererLink* ActiveHookRendererLink();

}  // namespace pavik::gpu
