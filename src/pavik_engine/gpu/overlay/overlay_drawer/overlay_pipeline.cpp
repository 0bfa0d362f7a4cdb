/*
 * Builds the GPU objects that overlay drawing needs and hands them back for release. Shaders come
 * first, then one pipeline per topology from them, while textures are made one at a time with an
 * upload into the open frame and a bindless slot. Creation reports failure by null or false and
 * leaves the caller to decide what to do. Once a texture's upload may have been recorded, its
 * objects may only go through ReleaseOverlayTextureAfterFrame.
 */
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_pipeline.h"

#include <algorithm>
#include <cmath>

#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_shaders.h"
#include "src/pavik_engine/gpu/backend/backend/host_shader.h"

namespace pavik::gpu {

// Used both in the pipeline description and when vertex buffers are bound, so the two agree on
// slot and stride.
const rhi::RenderInputSlot kOverlayInputSlot{0, kOverlayVertexStride,
                                             rhi::RenderInputSlotClassification::PER_VERTEX_DATA};

// Either member may come back null; the caller must check both before building a pipeline.
OverlayShaders CreateOverlayShaders(rhi::RenderDevice* device) {
  OverlayShaders shaders;
  shaders.vertex = CreateHostShader(device, OverlayVertexShaderBlobs(), "overlay_vs");
  shaders.pixel = CreateHostShader(device, OverlayPixelShaderBlobs(), "overlay_ps");
  return shaders;
}

std::unique_ptr<rhi::RenderPipeline> CreateOverlayPipeline(rhi::RenderDevice& device,
                                                           const rhi::RenderPipelineLayout& layout,
                                                           const rhi::RenderShader* vertex_shader,
                                                           const rhi::RenderShader* pixel_shader,
                                                           rhi::RenderPrimitiveTopology topology) {
  // Byte offsets within a vertex: position at 0, texture coordinates at 8, colour at 16, and 16 +
  // 4 gives the 20-byte stride. They must follow the layout of the vertices the drawer copies in.
  static const rhi::RenderInputElement kElements[] = {
      {"POSITION", 0, 0, rhi::RenderFormat::R32G32_FLOAT, 0, 0},
      {"TEXCOORD", 0, 1, rhi::RenderFormat::R32G32_FLOAT, 0, 8},
      {"COLOR", 0, 2, rhi::RenderFormat::R8G8B8A8_UNORM, 0, 16},
  };
  rhi::RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = &layout;
  desc.vertexShader = vertex_shader;
  desc.pixelShader = pixel_shader;
  desc.primitiveTopology = topology;
  desc.inputSlots = &kOverlayInputSlot;
  desc.inputSlotsCount = 1;
  desc.inputElements = kElements;
  desc.inputElementsCount = static_cast<uint32_t>(std::size(kElements));
  desc.renderTargetCount = 1;
  desc.renderTargetFormat[0] = rhi::RenderFormat::B8G8R8A8_UNORM;
  rhi::RenderBlendDesc& blend = desc.renderTargetBlend[0];
  blend.blendEnabled = true;
  blend.srcBlend = rhi::RenderBlend::SRC_ALPHA;
  blend.dstBlend = rhi::RenderBlend::INV_SRC_ALPHA;
  blend.blendOp = rhi::RenderBlendOperation::ADD;
  // Alpha uses ONE where colour uses SRC_ALPHA, so an opaque target stays opaque: source alpha 0.5
  // over 1 gives 0.5 + 1 x 0.5 = 1, where SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  blend.srcBlendAlpha = rhi::RenderBlend::ONE;
  blend.dstBlendAlpha = rhi::RenderBlend::INV_SRC_ALPHA;
  blend.blendOpAlpha = rhi::RenderBlendOperation::ADD;
  blend.renderTargetWriteMask = 0xF;
  // Without culling, triangles of either winding are drawn; with depth off, draws simply stack in
  // recording order.
  desc.cullMode = rhi::RenderCullMode::NONE;
  desc.depthEnabled = false;
  desc.depthWriteEnabled = false;
  desc.depthTargetFormat = rhi::RenderFormat::UNKNOWN;
  return device.createGraphicsPipeline(desc);
}

bool CreateOverlayTexture(Video& video, uint32_t width, uint32_t height, const uint8_t* pixels,
                          std::unique_ptr<rhi::RenderTexture>& texture,
                          std::unique_ptr<rhi::RenderTextureView>& view, uint32_t& slot) {
  rhi::RenderDevice* device = video.device.get();
  if (!device || width == 0 || height == 0 || !pixels) return false;
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = rhi::RenderFormat::R8G8B8A8_UNORM;
  // Everything is built in locals and moved out at the end, which is what leaves the
  // out-parameters alone on failure.
  std::unique_ptr<rhi::RenderTexture> made_texture = device->createTexture(desc);
  if (!made_texture) return false;
  made_texture->setName("pavik overlay texture");
  rhi::RenderTextureViewDesc view_desc;
  view_desc.format = rhi::RenderFormat::R8G8B8A8_UNORM;
  view_desc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  std::unique_ptr<rhi::RenderTextureView> made_view = made_texture->createTextureView(view_desc);
  if (!made_view) return false;
  // The upload is recorded into the current frame: from here on what fails
  // goes to the release lists, not straight to destruction.
  if (!video.UploadTextureData(made_texture.get(), width, height, pixels)) {
    ReleaseOverlayTextureAfterFrame(video, made_texture, made_view, kNoTextureSlot);
    return false;
  }
  // Taken only after the upload has succeeded, so no earlier failure has a slot to give back.
  const uint32_t made_slot = video.AllocateTextureSlotLocked();
  if (made_slot == kNoTextureSlot) {
    ReleaseOverlayTextureAfterFrame(video, made_texture, made_view, kNoTextureSlot);
    return false;
  }
  video.WriteTextureSlot(made_slot, made_texture.get(), made_view.get());
  texture = std::move(made_texture);
  view = std::move(made_view);
  slot = made_slot;
  return true;
}

// Clamping happens in double, before the cast, so a far-off edge cannot overflow the integer;
// `low` must not exceed `high`. Edge 13 with factor 0.5 and round 0.5 gives trunc(7.0) = 7, and
// with round 0 it gives trunc(6.5) = 6.
int32_t ScaleScissorEdge(float edge, float factor, float round, int32_t low, uint32_t high) {
  const double scaled = std::trunc(static_cast<double>(edge) * factor + round);
  return static_cast<int32_t>(std::clamp(scaled, static_cast<double>(low), static_cast<double>(high)));
}

// Accepts partial sets: null objects and kNoTextureSlot are skipped. The view goes before the
// texture it looks into.
void ReleaseOverlayTextureAfterFrame(Video& video, std::unique_ptr<rhi::RenderTexture>& texture,
                                     std::unique_ptr<rhi::RenderTextureView>& view, uint32_t slot) {
  if (slot != kNoTextureSlot) video.ReleaseTextureSlotAfterFrame(slot);
  if (view) video.ReleaseTextureViewAfterFrame(view);
  if (texture) video.ReleaseTextureAfterFrame(texture);
}

}  // namespace pavik::gpu
