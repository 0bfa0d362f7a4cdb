// What device creation builds once for every frame: the bindless tables and
// the utility layout, the fixed samplers, the null textures, the present and
// depth-resolve pipelines, the rectangle-list and point-sprite expansion
// shaders and the two compute passes.

#include <cfloat>
#include <cstring>

#include "rhi/rhi_desc_builders.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/fixed_shaders.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"

namespace pavik::gpu {

namespace {

// Has to equal the size of UtilityPush, which fixed_shader_push.h asserts to be 32;
// kTargetReadbackPushBytes stands in the same relation to TargetReadbackPush.
constexpr uint32_t kUtilityPushBytes = 32;
constexpr uint32_t kStreamConvertPushBytes = sizeof(StreamConvertPush);
constexpr uint32_t kTargetReadbackPushBytes = 32;
// One row of the texel upload: CopyTexel describes a row of 64 texels, and 64 times 4 bytes is
// 256.
constexpr uint64_t kTexelUploadBytes = 256;
constexpr uint64_t kTexelUploadAlignment = 512;

// Used for the descriptor set and for the pipeline layouts alike, so that a set made from it fits
// each layout that includes the table.
rhi::DescriptorSetDescBuilder TextureTableDesc() {
  rhi::DescriptorSetDescBuilder builder;
  builder.addBoundlessRange(rhi::RenderDescriptorRangeType::TEXTURE, kBindlessTextureCount, 0);
  return builder;
}

rhi::DescriptorSetDescBuilder SamplerTableDesc() {
  rhi::DescriptorSetDescBuilder builder;
  builder.addBoundlessRange(rhi::RenderDescriptorRangeType::SAMPLER, kBindlessSamplerCount, 0);
  return builder;
}

// `count` read-write byte-address buffers at binding 0.
rhi::DescriptorSetDescBuilder ReadWriteBuffersDesc(uint32_t count) {
  rhi::DescriptorSetDescBuilder builder;
  builder.addRange(rhi::RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, count, 0);
  return builder;
}

// The wrapper object can exist without a native texture beneath it, so a non-null pointer alone
// doesn't prove that creation worked.
bool TextureMade(const std::unique_ptr<rhi::RenderTexture>& texture) {
  return texture != nullptr && IsNativeObjectPresent(texture.get());
}

// The same two-step test for pipelines: the wrapper first, then the native pipeline inside it.
bool PipelineMade(const std::unique_ptr<rhi::RenderPipeline>& pipeline) {
  return pipeline != nullptr && IsNativePipelinePresent(pipeline.get());
}

// A creation failure is the builder's to report unless the device is lost,
// which is reported once on its own.
bool ShouldReportFailure(rhi::RenderDevice* device) { return !ReportDeviceLost(device); }

// The cube texture is a 2D texture with an arraySize of 6 and the CUBE flag; the other callers
// pass 1 and no flag.
std::unique_ptr<rhi::RenderTexture> CreateTexelTexture(rhi::RenderDevice& device, rhi::RenderTextureDimension dimension,
                                                       uint32_t arraySize, rhi::RenderTextureFlags flags) {
  rhi::RenderTextureDesc desc;
  desc.dimension = dimension;
  desc.width = 1;
  desc.height = 1;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = arraySize;
  desc.format = rhi::RenderFormat::R8G8B8A8_UNORM;
  desc.flags = flags;
  return device.createTexture(desc);
}

std::unique_ptr<rhi::RenderTextureView> CreateWholeView(rhi::RenderTexture& texture,
                                                        rhi::RenderTextureViewDimension dimension) {
  rhi::RenderTextureViewDesc desc;
  desc.format = rhi::RenderFormat::R8G8B8A8_UNORM;
  desc.dimension = dimension;
  return texture.createTextureView(desc);
}

// Anisotropy is switched off, so maxAnisotropy has no effect, and the FLT_MAX upper limit leaves
// every mip level reachable.
rhi::RenderSamplerDesc ClampSamplerDesc(rhi::RenderFilter filter, rhi::RenderMipmapMode mipmap) {
  rhi::RenderSamplerDesc desc;
  desc.minFilter = filter;
  desc.magFilter = filter;
  desc.mipmapMode = mipmap;
  desc.addressU = rhi::RenderTextureAddressMode::CLAMP;
  desc.addressV = rhi::RenderTextureAddressMode::CLAMP;
  desc.addressW = rhi::RenderTextureAddressMode::CLAMP;
  desc.mipLODBias = 0.0f;
  desc.maxAnisotropy = 16;
  desc.anisotropyEnabled = false;
  desc.comparisonEnabled = false;
  desc.borderColor = rhi::RenderBorderColor::OPAQUE_BLACK;
  desc.minLOD = 0.0f;
  desc.maxLOD = FLT_MAX;
  desc.shaderVisibility = rhi::RenderShaderVisibility::ALL;
  return desc;
}

// A full-screen pass of the utility layout: no vertex input, triangle list,
// no culling, no depth, one sample, no blending.
rhi::RenderGraphicsPipelineDesc UtilityPassDesc(const Video& video, const rhi::RenderShader* pixelShader) {
  rhi::RenderGraphicsPipelineDesc desc;
  // utilityLayout and presentVs must exist by now. BuildUtilityLayout and BuildPresentPipeline
  // create them, so both have to run before the depth-resolve pipelines are built.
  desc.pipelineLayout = video.utilityLayout.get();
  desc.vertexShader = video.presentVs.get();
  desc.pixelShader = pixelShader;
  desc.primitiveTopology = rhi::RenderPrimitiveTopology::TRIANGLE_LIST;
  desc.cullMode = rhi::RenderCullMode::NONE;
  desc.depthEnabled = false;
  desc.depthWriteEnabled = false;
  desc.multisampling.sampleCount = 1;
  return desc;
}

// The objects of a compute pass of its own layout.
struct ComputePass {
  // References to the Video's own members: BuildComputePass writes its results straight into them,
  // and this struct owns nothing.
  std::unique_ptr<rhi::RenderPipelineLayout>& layout;
  std::unique_ptr<rhi::RenderShader>& shader;
  std::unique_ptr<rhi::RenderPipeline>& pipeline;
};

// Builds the pass's layout, shader and pipeline; false (with no pipeline)
// when one of them is missing.
bool BuildComputePass(rhi::RenderDevice* device, const rhi::PipelineLayoutDescBuilder& layout,
                      FixedShader shader, const char* name, ComputePass& pass) {
  // Dropped first so that a failed rebuild can't leave an old pipeline beside a new layout and
  // shader.
  pass.pipeline.reset();
  pass.layout = device->createPipelineLayout(layout.build());
  pass.shader = CreateFixedShader(device, shader);
  if (pass.layout != nullptr && pass.shader != nullptr) {
    rhi::RenderComputePipelineDesc desc;
    desc.pipelineLayout = pass.layout.get();
    desc.computeShader = pass.shader.get();
    pass.pipeline = device->createComputePipeline(desc);
  }
  // Also catches a missing layout or shader, since the pipeline is then still null from the reset
  // above.
  if (!PipelineMade(pass.pipeline)) {
    // A wrapper without a native pipeline is thrown away, so later code needs only a null test.
    pass.pipeline.reset();
    return false;
  }
  pass.pipeline->setName(name);
  return true;
}

// Copies the 1x1 texel at `offset` of the upload buffer into each listed
// subresource of `texture`.
void CopyTexel(rhi::RenderCommandList& list, rhi::RenderTexture* texture, const UploadAllocation& upload,
               uint32_t layers) {
  // The barrier names the whole texture, so one transition before the loop and one after it cover
  // all layers, six in the case of the cube.
  const rhi::RenderTextureBarrier toCopy = {texture, rhi::RenderTextureLayout::COPY_DEST};
  list.barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
  for (uint32_t layer = 0; layer < layers; ++layer) {
    // Every layer reads the same upload bytes. The 64 is the row length in texels, which makes 256
    // bytes, the size of one texel allocation.
    list.copyTextureRegion(rhi::RenderCopyLocation::Subresource(texture, 0, layer),
                           rhi::RenderCopyLocation::PlacedFootprint(upload.buffer, rhi::RenderFormat::R8G8B8A8_UNORM,
                                                                    1, 1, 1, 64, upload.offset));
  }
  const rhi::RenderTextureBarrier toRead = {texture, rhi::RenderTextureLayout::SHADER_READ};
  list.barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
}

}  // namespace

// Comes before BuildSamplers and BuildNullTexture, which write into the two descriptor sets made
// here.
bool Video::BuildUtilityLayout() {
  const rhi::DescriptorSetDescBuilder textures = TextureTableDesc();
  const rhi::DescriptorSetDescBuilder samplers = SamplerTableDesc();
  textureSet = device->createDescriptorSet(textures.build());
  samplerSet = device->createDescriptorSet(samplers.build());
  if (textureSet == nullptr || samplerSet == nullptr) {
    PAVIK_LOG_ERROR("Bindless descriptor set creation failed");
    return false;
  }
  // A retried creation gets new, empty sets, so the slot bookkeeping has to start from nothing as
  // well.
  textureSlotsUsed.Clear();
  usedTextureSlots = 0;
  samplerSlotsUsed.Clear();
  // Slot 0 is the 2D null texture's; BuildNullTexture marks 1 and 2 for the 3D and cube ones.
  // usedTextureSlots leaves these fixed slots out, as it counts only what
  // AllocateTextureSlotLocked hands out.
  textureSlotsUsed.Set(0);
  samplerSlotsUsed.Set(kLinearClampSamplerSlot);
  samplerSlotsUsed.Set(kPointClampSamplerSlot);

  // Set 2 is the texture table again, read by shaders as integer textures.
  rhi::PipelineLayoutDescBuilder layout;
  // The order of the calls sets the set numbers: textures are 0, samplers 1 and the texture table
  // once more 2. The push constants are visible to both the vertex and the pixel stage.
  layout.addDescriptorSet(textures.build())
      .addDescriptorSet(samplers.build())
      .addDescriptorSet(textures.build())
      .addPushConstant(0, 2, 0, kUtilityPushBytes, rhi::RenderShaderStage::VERTEX | rhi::RenderShaderStage::PIXEL);
  utilityLayout = device->createPipelineLayout(layout.build());
  if (utilityLayout == nullptr) {
    PAVIK_LOG_ERROR("Utility pipeline layout creation failed");
    return false;
  }
  return true;
}

bool Video::BuildSamplers() {
  linearClampSampler = device->createSampler(ClampSamplerDesc(rhi::RenderFilter::LINEAR, rhi::RenderMipmapMode::LINEAR));
  pointClampSampler = device->createSampler(ClampSamplerDesc(rhi::RenderFilter::NEAREST, rhi::RenderMipmapMode::NEAREST));
  if (linearClampSampler == nullptr || pointClampSampler == nullptr) {
    PAVIK_LOG_ERROR("Sampler creation failed");
    return false;
  }
  // The set is given raw pointers, so the samplers stay in members of the Video for as long as the
  // set is in use.
  samplerSet->setSampler(kLinearClampSamplerSlot, linearClampSampler.get());
  samplerSet->setSampler(kPointClampSamplerSlot, pointClampSampler.get());
  return true;
}

bool Video::BuildNullTexture() {
  // The textures made below are new and have no contents yet, so they need filling again even if
  // an earlier attempt had filled its own.
  nullTexturesFilled = false;
  // On a retried creation the views of the last attempt go before their
  // textures: a view must never outlive the texture it reads.
  poisonView.reset();
  poisonTexture.reset();
  nullView2D.reset();
  nullView3D.reset();
  nullViewCube.reset();
  nullTexture2D = CreateTexelTexture(*device, rhi::RenderTextureDimension::TEXTURE_2D, 1, rhi::RenderTextureFlag::NONE);
  nullTexture3D = CreateTexelTexture(*device, rhi::RenderTextureDimension::TEXTURE_3D, 1, rhi::RenderTextureFlag::NONE);
  nullTextureCube =
      CreateTexelTexture(*device, rhi::RenderTextureDimension::TEXTURE_2D, 6, rhi::RenderTextureFlag::CUBE);
  if (!TextureMade(nullTexture2D) || !TextureMade(nullTexture3D) || !TextureMade(nullTextureCube)) {
    if (ShouldReportFailure(device.get())) PAVIK_LOG_ERROR("Null texture creation failed");
    return false;
  }
  nullTexture2D->setName("pavik null texture");
  nullTexture3D->setName("pavik null texture 3d");
  nullTextureCube->setName("pavik null texture cube");
  nullView2D = CreateWholeView(*nullTexture2D, rhi::RenderTextureViewDimension::TEXTURE_2D);
  nullView3D = CreateWholeView(*nullTexture3D, rhi::RenderTextureViewDimension::TEXTURE_3D);
  nullViewCube = CreateWholeView(*nullTextureCube, rhi::RenderTextureViewDimension::TEXTURE_CUBE);
  if (nullView2D == nullptr || nullView3D == nullptr || nullViewCube == nullptr) return false;

  // Points the whole table at the 2D null texture, so that a shader indexing a slot nobody has
  // written still reads a valid descriptor. The 3D and cube slots are written after the loop,
  // which would otherwise overwrite them.
  for (uint32_t slot = 0; slot < kBindlessTextureCount; ++slot) {
    WriteTextureSlot(slot, nullTexture2D.get(), nullView2D.get());
  }
  WriteTextureSlot(1, nullTexture3D.get(), nullView3D.get());
  WriteTextureSlot(2, nullTextureCube.get(), nullViewCube.get());
  textureSlotsUsed.Set(1);
  textureSlotsUsed.Set(2);

  // Tuning() refreshes the snapshot first when it is not valid yet.
  if (drune::pavik_gpu::Tuning().diag_poison_slots.load(std::memory_order_relaxed)) {
    // The poison texture is a diagnostic extra: if it can't be made, the function still succeeds
    // and released slots fall back to the 2D null texture.
    poisonTexture =
        CreateTexelTexture(*device, rhi::RenderTextureDimension::TEXTURE_2D, 1, rhi::RenderTextureFlag::NONE);
    if (TextureMade(poisonTexture)) {
      poisonTexture->setName("pavik poison texture");
      poisonView = CreateWholeView(*poisonTexture, rhi::RenderTextureViewDimension::TEXTURE_2D);
    }
    // poisonView was reset at the top, so it is null here if either the texture or the view
    // failed. Dropping the texture keeps the pair both present or both absent, and other code
    // tests only poisonTexture.
    if (poisonView == nullptr) poisonTexture.reset();
  }
  return true;
}

// Records the copies into the current command list, so it needs an open frame and the textures
// from BuildNullTexture. If the upload ring has no room it returns early and nullTexturesFilled
// stays false.
void Video::FillNullTexturesLocked() {
  UploadRing& ring = uploadRings[frameIndex];
  // One zeroed allocation is the source for all three null textures, since each copy reads just
  // one texel.
  const UploadAllocation zeros = ring.Allocate(kTexelUploadBytes, kTexelUploadAlignment);
  if (zeros.cpu == nullptr) return;
  std::memset(zeros.cpu, 0, kTexelUploadBytes);
  CopyTexel(*currentList, nullTexture2D.get(), zeros, 1);
  CopyTexel(*currentList, nullTexture3D.get(), zeros, 1);
  CopyTexel(*currentList, nullTextureCube.get(), zeros, 6);
  if (poisonTexture != nullptr) {
    // Needs an allocation of its own. The copies above are only recorded, so writing magenta over
    // the zeros now would change what the GPU later reads for the null textures.
    const UploadAllocation magenta = ring.Allocate(kTexelUploadBytes, kTexelUploadAlignment);
    if (magenta.cpu == nullptr) return;
    std::memset(magenta.cpu, 0, kTexelUploadBytes);
    // Opaque magenta in R, G, B, A order.
    const uint8_t texel[4] = {0xFF, 0x00, 0xFF, 0xFF};
    std::memcpy(magenta.cpu, texel, sizeof(texel));
    CopyTexel(*currentList, poisonTexture.get(), magenta, 1);
  }
  // Set last, so it is true only when each texture that exists has had its copy recorded.
  nullTexturesFilled = true;
}

// Also creates presentVs, the vertex shader that every pipeline built from UtilityPassDesc uses,
// so it runs before BuildDepthResolvePipelines.
bool Video::BuildPresentPipeline() {
  presentVs = CreateFixedShader(device.get(), FixedShader::PresentVs);
  presentPs = CreateFixedShader(device.get(), FixedShader::PresentPs);
  if (presentVs == nullptr || presentPs == nullptr) return false;
  rhi::RenderGraphicsPipelineDesc desc = UtilityPassDesc(*this, presentPs.get());
  desc.renderTargetFormat[0] = rhi::RenderFormat::B8G8R8A8_UNORM;
  desc.renderTargetCount = 1;
  presentPipeline = device->createGraphicsPipeline(desc);
  if (!PipelineMade(presentPipeline)) {
    if (ShouldReportFailure(device.get())) PAVIK_LOG_ERROR("Present pipeline creation failed");
    return false;
  }
  presentPipeline->setName("pavik present");
  return true;
}

bool Video::BuildDepthResolvePipelines() {
  // Not among the variants below, so its creation doesn't affect the result of this function.
  resolveCopyPs = CreateFixedShader(device.get(), FixedShader::ResolveCopyPs);
  depthResolvePs = CreateFixedShader(device.get(), FixedShader::DepthResolvePs);
  depthResolveMsPs = CreateFixedShader(device.get(), FixedShader::DepthResolveMsPs);
  struct Variant {
    const rhi::RenderShader* shader;
    const char* name;
    const char* depthOnlyName;
  };
  // The position is the index into both pipeline arrays: 0 uses the plain shader, 1 the
  // multisampled one. Both draw into single-sampled targets, as UtilityPassDesc sets one sample.
  const Variant variants[2] = {
      {depthResolvePs.get(), "pavik depth resolve", "pavik depth resolve, depth only"},
      {depthResolveMsPs.get(), "pavik depth resolve (msaa)", "pavik depth resolve, depth only (msaa)"},
  };
  for (uint32_t v = 0; v < 2; ++v) {
    if (variants[v].shader == nullptr) return false;
    rhi::RenderGraphicsPipelineDesc desc = UtilityPassDesc(*this, variants[v].shader);
    // Target 0 takes the depth as a float; target 1 is the colour-format output that the
    // depth-only variant masks off.
    desc.renderTargetFormat[0] = rhi::RenderFormat::R32_FLOAT;
    desc.renderTargetFormat[1] = rhi::RenderFormat::R8G8B8A8_UNORM;
    desc.renderTargetCount = 2;
    depthResolvePipelines[v] = device->createGraphicsPipeline(desc);
    if (!PipelineMade(depthResolvePipelines[v])) {
      if (ShouldReportFailure(device.get())) PAVIK_LOG_ERROR("Depth resolve pipeline creation failed");
      return false;
    }
    depthResolvePipelines[v]->setName(variants[v].name);
    // The depth-only variant keeps both targets and their formats and just writes nothing to the
    // second, so it can be used with the same framebuffer as the full pipeline.
    desc.renderTargetBlend[1].renderTargetWriteMask = 0;
    depthOnlyResolvePipelines[v] = device->createGraphicsPipeline(desc);
    // Optional, unlike the full pipeline: on failure the entry becomes null and the function still
    // returns true.
    if (PipelineMade(depthOnlyResolvePipelines[v])) {
      depthOnlyResolvePipelines[v]->setName(variants[v].depthOnlyName);
    } else {
      depthOnlyResolvePipelines[v].reset();
    }
  }
  return true;
}

// Picks how rectangle lists and point sprites are expanded: geometry shaders if the device has
// them, otherwise tessellation, otherwise none. The two are decided separately: with tessellation
// only and RectListsPlain() true, rectangles become triangle lists while point sprites still use
// tessellation.
void Video::BuildRectangleListShader() {
  const rhi::RenderDeviceCapabilities& caps = device->getCapabilities();
  // All six are cleared first, because a null pointer is what marks a path as unavailable and a
  // retry may choose another path.
  rectangleListGs.reset();
  pointSpriteGs.reset();
  rectangleListHs.reset();
  rectangleListDs.reset();
  pointSpriteHs.reset();
  pointSpriteDs.reset();
  if (caps.geometryShader) {
    rectangleListGs = CreateFixedShader(device.get(), FixedShader::RectangleListGs);
    pointSpriteGs = CreateFixedShader(device.get(), FixedShader::PointSpriteGs);
    return;
  }
  if (caps.tessellationShader && !orvane::pavik_timing::RectListsPlain()) {
    rectangleListHs = CreateFixedShader(device.get(), FixedShader::RectangleListHs);
    rectangleListDs = CreateFixedShader(device.get(), FixedShader::RectangleListDs);
    // The hull and domain shaders work only as a pair, so when one is missing both are dropped.
    if (rectangleListHs == nullptr || rectangleListDs == nullptr) {
      rectangleListHs.reset();
      rectangleListDs.reset();
    }
  }
  if (caps.tessellationShader) {
    pointSpriteHs = CreateFixedShader(device.get(), FixedShader::PointSpriteHs);
    pointSpriteDs = CreateFixedShader(device.get(), FixedShader::PointSpriteDs);
    if (pointSpriteHs == nullptr || pointSpriteDs == nullptr) {
      pointSpriteHs.reset();
      pointSpriteDs.reset();
    }
  }
  // Testing the hull shader alone is enough, as the pairs above are complete or empty.
  const bool rectangles = rectangleListHs != nullptr;
  const bool points = pointSpriteHs != nullptr;
  if (rectangles || points) {
    PAVIK_LOG_INFO("No geometry shader support; rectangle lists are drawn by {}, point sprites by {}",
                   rectangles ? "tessellation (rectangle_list_hs/ds)" : "triangle lists",
                   points ? "tessellation (point_sprite_hs/ds)" : "points");
  } else {
    PAVIK_LOG_WARN(
        "No geometry shader or tessellation support; rectangle lists are drawn as triangle lists and point "
        "sprites as points");
  }
}

void Video::BuildStreamConvertPipeline() {
  // The three buffers must match the set that detail::CreateDescriptorSet makes, or that set
  // wouldn't fit this layout.
  const rhi::DescriptorSetDescBuilder buffers = ReadWriteBuffersDesc(3);
  rhi::PipelineLayoutDescBuilder layout;
  layout.addDescriptorSet(buffers.build())
      .addPushConstant(0, 1, 0, kStreamConvertPushBytes, rhi::RenderShaderStage::COMPUTE);
  ComputePass pass = {streamConvertLayout, streamConvertCs, streamConvertPipeline};
  // ShouldReportFailure is asked only after a failure, and it reports a lost device itself, so the
  // warning is left for other causes. The failure doesn't stop device creation; the pipeline just
  // stays null.
  if (!BuildComputePass(device.get(), layout, FixedShader::StreamConvertCs, "pavik stream convert", pass) &&
      ShouldReportFailure(device.get())) {
    PAVIK_LOG_WARN(
        "Stream conversion pipeline creation failed; draws reading memexport results as vertices wait for them");
  }
}

void Video::BuildTargetReadbackPipeline() {
  // Set 0 is the texture table the pass reads from, set 1 the single buffer it writes its words
  // to.
  const rhi::DescriptorSetDescBuilder textures = TextureTableDesc();
  const rhi::DescriptorSetDescBuilder words = ReadWriteBuffersDesc(1);
  rhi::PipelineLayoutDescBuilder layout;
  layout.addDescriptorSet(textures.build())
      .addDescriptorSet(words.build())
      .addPushConstant(0, 2, 0, kTargetReadbackPushBytes, rhi::RenderShaderStage::COMPUTE);
  // On failure targetReadbackPipeline is null, which callers have to check before dispatching.
  ComputePass pass = {targetReadbackLayout, targetReadbackCs, targetReadbackPipeline};
  if (!BuildComputePass(device.get(), layout, FixedShader::TargetReadbackCs, "pavik target readback", pass) &&
      ShouldReportFailure(device.get())) {
    PAVIK_LOG_WARN("Render target readback pipeline creation failed; photos stay black");
  }
}

void Video::BuildTextureMipShader() {
  // Only the shader is made here, with no pipeline, and a null result is neither reported nor
  // returned.
  textureMipPs = CreateFixedShader(device.get(), FixedShader::TextureMipPs);
}

namespace detail {

// Built from the same three-buffer description as streamConvertLayout's set, so the two fit
// together; change the count in both places. Each call makes a new set that the caller owns.
std::unique_ptr<rhi::RenderDescriptorSet> CreateDescriptorSet(Video& video) {
  return video.device->createDescriptorSet(ReadWriteBuffersDesc(3).build());
}

}  // namespace detail

}  // namespace pavik::gpu
