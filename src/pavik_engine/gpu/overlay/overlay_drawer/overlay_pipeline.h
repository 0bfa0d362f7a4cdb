#pragma once
// What both overlays draw with: the built-in overlay shaders, the overlay
// pipeline on the renderer's utility layout (20-byte vertices, alpha
// blending onto a B8G8R8A8 target) and overlay textures in the bindless
// table.

#include <cstdint>
#include <memory>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu {

// The vertex input of the overlay pipelines: slot 0, one 20-byte vertex each.
constexpr uint32_t kOverlayVertexStride = 20;
extern const rhi::RenderInputSlot kOverlayInputSlot;

struct OverlayShaders {
  std::unique_ptr<rhi::RenderShader> vertex;
  std::unique_ptr<rhi::RenderShader> pixel;
};

// overlay_vs and overlay_ps from their built-in forms for the active back
// end; a shader that cannot be made is null (and logged by its creation).
OverlayShaders CreateOverlayShaders(rhi::RenderDevice* device);

// The overlay pipeline for `topology`; null when the device refuses it.
std::unique_ptr<rhi::RenderPipeline> CreateOverlayPipeline(rhi::RenderDevice& device,
                                                           const rhi::RenderPipelineLayout& layout,
                                                           const rhi::RenderShader* vertex_shader,
                                                           const rhi::RenderShader* pixel_shader,
                                                           rhi::RenderPrimitiveTopology topology);

// An RGBA8 texture of `width` x `height` with `pixels` (tightly packed rows)
// uploaded into the current frame and written into a bindless slot. On
// success the out-parameters take texture, view and slot (what they held is
// released); on failure everything made so far is freed and they are left
// alone. Device mutex held, frame open.
bool CreateOverlayTexture(Video& video, uint32_t width, uint32_t height, const uint8_t* pixels,
                          std::unique_ptr<rhi::RenderTexture>& texture,
                          std::unique_ptr<rhi::RenderTextureView>& view, uint32_t& slot);

// Hands a slot (unless kNoTextureSlot), a view and a texture to the current
// frame's release lists.
void ReleaseOverlayTextureAfterFrame(Video& video, std::unique_ptr<rhi::RenderTexture>& texture,
                                     std::unique_ptr<rhi::RenderTextureView>& view, uint32_t slot);

// A scissor edge scaled into the framebuffer: edge x factor + round,
// truncated and clamped to low ... high.
int32_t ScaleScissorEdge(float edge, float factor, float round, int32_t low, uint32_t high);

// Byte size of an RGBA8 image, in 64 bits so that no size wraps.
inline uint64_t Rgba8Bytes(uint32_t width, uint32_t height) {
  return static_cast<uint64_t>(width) * height * 4;
}

}  // namespace pavik::gpu
