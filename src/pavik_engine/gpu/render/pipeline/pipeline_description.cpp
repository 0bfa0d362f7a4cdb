/*
 * Turns a pipeline key and its shader inputs into a full graphics pipeline description and asks
 * the device to build it. CreatePipeline drives the sequence: DescribePipeline decodes the key's
 * Xenos register words into fixed-function state and vertex input, then calls AppendSpecConstants,
 * which combines the key with the tuning settings. The description holds raw pointers into the
 * vectors stored beside it, so that object must stay alive and unchanged until the device call
 * returns. No mutable state of its own is kept between calls; the tuning settings are read at
 * build time.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_description.h"

#include <fmt/format.h>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/device_hooks.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/pipeline/variant_log.h"
#include "xrt/base/thread.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kDepthTestBit = 1u << 1;
constexpr uint32_t kDepthWriteBit = 1u << 2;
constexpr uint32_t kStencilBit = 1u << 0;
constexpr uint32_t kBackStencilBit = 1u << 7;
constexpr uint32_t kAlwaysCode = 7;         // Xenos "always"
// This is the 13-bit layout of one blend half: source factor in bits 0-4, operation in bits 5-7,
// destination factor in bits 8-12.
constexpr uint32_t kOneZero = 0x00000001u;  // source one, add, destination zero
constexpr uint32_t kExtraSlot = 16;

// `count` must stay below 32, since shifting 1u by 32 is undefined. Bits(0x0706, 8, 5) gives 7.
uint32_t Bits(uint32_t word, unsigned low, unsigned count) { return (word >> low) & ((1u << count) - 1u); }

// Code 1 has no case because the default already gives ONE, which is also the result for unlisted
// codes such as 2 and 3. Codes 12 and 14 share one host factor, as do their inverses 13 and 15.
rhi::RenderBlend BlendFactor(uint32_t code) {
  using B = rhi::RenderBlend;
  switch (code) {
    case 0:
      return B::ZERO;
    case 4:
      return B::SRC_COLOR;
    case 5:
      return B::INV_SRC_COLOR;
    case 6:
      return B::SRC_ALPHA;
    case 7:
      return B::INV_SRC_ALPHA;
    case 8:
      return B::DEST_COLOR;
    case 9:
      return B::INV_DEST_COLOR;
    case 10:
      return B::DEST_ALPHA;
    case 11:
      return B::INV_DEST_ALPHA;
    case 12:
    case 14:
      return B::BLEND_FACTOR;
    case 13:
    case 15:
      return B::INV_BLEND_FACTOR;
    case 16:
      return B::SRC_ALPHA_SAT;
    default:
      return B::ONE;
  }
}

// Code 0 is the plain add and takes the default, together with the unlisted codes 5 to 7.
rhi::RenderBlendOperation BlendOperation(uint32_t code) {
  using O = rhi::RenderBlendOperation;
  switch (code) {
    case 1:
      return O::SUBTRACT;
    case 2:
      return O::MIN;
    case 3:
      return O::MAX;
    case 4:
      return O::REV_SUBTRACT;
    default:
      return O::ADD;
  }
}

// Xenos 3-bit comparison and stencil codes are the interface's numbering
// minus one.
rhi::RenderComparisonFunction Comparison(uint32_t code) { return static_cast<rhi::RenderComparisonFunction>(code + 1); }
rhi::RenderStencilOp StencilOp(uint32_t code) { return static_cast<rhi::RenderStencilOp>(code + 1); }

// One face is four consecutive 3-bit fields from `functionBit` up: comparison, fail, pass, depth
// fail. The front face starts at bit 8 and ends at bit 19; the back face starts at bit 20 and
// fills the word to bit 31.
rhi::RenderStencilOpDesc StencilFace(uint32_t depthControl, unsigned functionBit) {
  rhi::RenderStencilOpDesc face;
  face.compareFunction = Comparison(Bits(depthControl, functionBit, 3));
  face.failOp = StencilOp(Bits(depthControl, functionBit + 3, 3));
  face.passOp = StencilOp(Bits(depthControl, functionBit + 6, 3));
  face.depthFailOp = StencilOp(Bits(depthControl, functionBit + 9, 3));
  return face;
}

// Neither the depth test nor the stencil test can change the depth buffer.
bool WritesNoDepthOrStencil(const PipelineKey& key) {
  const uint32_t dc = key.depthControl;
  if ((dc & kDepthWriteBit) != 0) return false;
  // Stencil can write only with the test on, a nonzero write mask (bits 16-23) and some operation
  // other than keep, which is code 0. Nine bits from 11 cover the three front operations at once;
  // the nine from 23 cover the back ones, which count only when the back-face bit is set.
  const bool stencilWrites = (dc & kStencilBit) != 0 && Bits(key.stencilRefMask, 16, 8) != 0 &&
                             (Bits(dc, 11, 9) != 0 || ((dc & kBackStencilBit) != 0 && Bits(dc, 23, 9) != 0));
  return !stencilWrites;
}

// A geometry shader is preferred; the hull and domain pair is set only when there is none. MakeKey
// sets the expansion fields only if Video has a geometry or hull shader for that primitive, so the
// fallback is not reached with neither.
void ExpansionShaders(const Video& video, bool rectangles, rhi::RenderGraphicsPipelineDesc& desc) {
  const rhi::RenderShader* gs = rectangles ? video.rectangleListGs.get() : video.pointSpriteGs.get();
  if (gs != nullptr) {
    desc.geometryShader = gs;
    return;
  }
  desc.tessellationControlShader = rectangles ? video.rectangleListHs.get() : video.pointSpriteHs.get();
  desc.tessellationEvaluationShader = rectangles ? video.rectangleListDs.get() : video.pointSpriteDs.get();
}

}  // namespace

rhi::RenderBlendDesc DecodeBlendControl(uint32_t blendControl, uint32_t writeMask) {
  rhi::RenderBlendDesc blend;
  // Blending is off only if both the colour half (bits 0-12) and the alpha half (bits 16-28) are
  // one, add, zero, which passes the source through. The word 0x00010001 therefore disables it,
  // while 0x07060706 enables source alpha with inverse source alpha in both halves.
  blend.blendEnabled = !(Bits(blendControl, 0, 13) == kOneZero && Bits(blendControl, 16, 13) == kOneZero);
  blend.srcBlend = BlendFactor(Bits(blendControl, 0, 5));
  blend.blendOp = BlendOperation(Bits(blendControl, 5, 3));
  blend.dstBlend = BlendFactor(Bits(blendControl, 8, 5));
  blend.srcBlendAlpha = BlendFactor(Bits(blendControl, 16, 5));
  blend.blendOpAlpha = BlendOperation(Bits(blendControl, 21, 3));
  blend.dstBlendAlpha = BlendFactor(Bits(blendControl, 24, 5));
  blend.renderTargetWriteMask = static_cast<uint8_t>(writeMask & 0xFu);
  return blend;
}

// Constants are listed only when a setting or key field calls for them, so an empty result is
// normal. The variant flags in the key veto 910, 911 and 913 even while the setting is on, which
// lets both halves of an A/B test have their own pipeline.
void AppendSpecConstants(const PipelineKey& key, std::vector<rhi::RenderSpecConstant>& out) {
  namespace tuning = drune::pavik_gpu;
  const bool pixelShader = key.pixelShader != nullptr;
  // The value is the key's field as stored, the function plus one, so 8 stands for function 7.
  // Zero adds nothing and leaves the alpha test generic.
  if (key.alphaFunction != 0) out.push_back({903, key.alphaFunction});
  if (key.tessellated == 0 && tuning::Tuning().tess_spec.load(std::memory_order_relaxed)) out.push_back({904, 1});
  if (!tuning::Deko3dEarlyHoist()) out.push_back({907, 0});
  const int32_t txqMode = tuning::Deko3dTxqMode();
  if (txqMode != 1) out.push_back({908, static_cast<uint32_t>(txqMode)});
  // The setting alone is not enough: the draw must also be unable to change depth or stencil. A
  // depthControl of 0x2 (test only) qualifies, 0x6 (test and write) does not.
  if (pixelShader && tuning::Deko3dEarlyZ() && WritesNoDepthOrStencil(key)) out.push_back({909, 1});
  if (pixelShader && tuning::Deko3dGpr32() && (key.variantFlags & kVariantNoGpr32) == 0) out.push_back({910, 1});
  if (pixelShader && tuning::Deko3dLightBranch() && (key.variantFlags & kVariantNoLightBranch) == 0) {
    out.push_back({911, 1});
  }
  if (pixelShader && tuning::DiagNullPs()) out.push_back({912, 1});
  if (tuning::Deko3dSkinOnce() && (key.variantFlags & kVariantNoSkinOnce) == 0) out.push_back({913, 1});
}

void DescribePipeline(const PipelineKey& key, const PipelineInputs& inputs, const Video& video,
                      PipelineDescription& out) {
  rhi::RenderGraphicsPipelineDesc& desc = out.desc;
  // Resetting first keeps state from an earlier use of `out` from leaking into fields that are not
  // assigned below.
  desc = rhi::RenderGraphicsPipelineDesc{};
  desc.pipelineLayout = video.drawPath.layout.get();
  desc.vertexShader = inputs.vertexShader;
  desc.pixelShader = inputs.pixelShader;
  if (key.rectListExpansion != 0) {
    ExpansionShaders(video, true, desc);
  } else if (key.pointSpriteExpansion != 0) {
    ExpansionShaders(video, false, desc);
  }
  desc.primitiveTopology = static_cast<rhi::RenderPrimitiveTopology>(key.topology);
  const uint32_t cull = key.polygonMode & 3u;
  // Point sprites ignore the key's cull bits here because MakeKey leaves them in place for point
  // lists; it clears them only for rectangle lists and tessellated draws.
  desc.cullMode = key.pointSpriteExpansion != 0 ? rhi::RenderCullMode::NONE
                  : cull == 1                   ? rhi::RenderCullMode::FRONT
                  : cull == 2                   ? rhi::RenderCullMode::BACK
                                                : rhi::RenderCullMode::NONE;
  desc.frontFace =
      (key.polygonMode & 4u) != 0 ? rhi::RenderFrontFace::CLOCKWISE : rhi::RenderFrontFace::COUNTER_CLOCKWISE;
  desc.depthClipEnabled = true;

  const uint32_t dc = key.depthControl;
  // Format 0 means no depth target, so depth and stencil are forced off whatever the register word
  // holds.
  if (key.depthFormat != 0) {
    desc.depthEnabled = (dc & kDepthTestBit) != 0;
    desc.depthWriteEnabled = (dc & kDepthWriteBit) != 0;
    const uint32_t function = Bits(dc, 4, 3);
    desc.depthFunction = Comparison(function);
    // A test that passes every pixel and writes nothing has no effect, so it is dropped. For
    // example, depthControl 0x72 has the test on, writes off and function 7, and ends up disabled.
    if (desc.depthEnabled && !desc.depthWriteEnabled && function == kAlwaysCode) desc.depthEnabled = false;
    desc.stencilEnabled = (dc & kStencilBit) != 0;
    desc.stencilReference = Bits(key.stencilRefMask, 0, 8);
    desc.stencilReadMask = Bits(key.stencilRefMask, 8, 8);
    desc.stencilWriteMask = Bits(key.stencilRefMask, 16, 8);
    desc.stencilFrontFace = StencilFace(dc, 8);
    // Without the back-face bit the front settings apply to both faces, so the back fields of the
    // word are ignored.
    desc.stencilBackFace = (dc & kBackStencilBit) != 0 ? StencilFace(dc, 20) : desc.stencilFrontFace;
  } else {
    desc.depthEnabled = false;
    desc.depthWriteEnabled = false;
    desc.depthFunction = rhi::RenderComparisonFunction::NEVER;
    desc.stencilEnabled = false;
    desc.stencilReadMask = 0xFFFFFFFFu;
    desc.stencilWriteMask = 0xFFFFFFFFu;
    desc.stencilReference = 0;
    desc.stencilFrontFace = rhi::RenderStencilOpDesc{};
    desc.stencilBackFace = rhi::RenderStencilOpDesc{};
  }

  desc.renderTargetCount = key.colorCount;
  for (uint32_t i = 0; i < 8; ++i) {
    if (i < key.colorCount && i < 4) {
      desc.renderTargetFormat[i] = static_cast<rhi::RenderFormat>(key.colorFormats[i]);
      // Each target owns four bits of the write mask. With a mask of 0x00F7, target 0 gets 7 (no
      // alpha) and target 1 gets 0xF; DecodeBlendControl drops the higher bits left by the shift.
      desc.renderTargetBlend[i] = DecodeBlendControl(key.blendControl[i], key.colorWriteMask >> (4 * i));
    } else {
      desc.renderTargetBlend[i] = rhi::RenderBlendDesc{};
    }
  }
  desc.depthTargetFormat = static_cast<rhi::RenderFormat>(key.depthFormat);
  desc.multisampling.sampleCount = key.sampleCount;
  desc.multisampling.sampleLocationsEnabled = false;
  const bool maskTest = drune::pavik_gpu::Tuning().alpha_to_mask_test.load(std::memory_order_relaxed);
  // With the mask-test setting on, a single-sample target does not use alpha to coverage;
  // multisampled targets still follow the key.
  desc.alphaToCoverageEnabled = key.alphaToCoverage != 0 && !(key.sampleCount == 1 && maskTest);
  desc.logicOpEnabled = false;

  out.slots.clear();
  out.elements.clear();
  // Per-instance stepping advances a stream once per instance, so all vertices of one instance of
  // a tessellated draw read the same element.
  const auto stepping = key.tessellated != 0 ? rhi::RenderInputSlotClassification::PER_INSTANCE_DATA
                                             : rhi::RenderInputSlotClassification::PER_VERTEX_DATA;
  for (uint32_t slot = 0; slot < kVertexStreamCount; ++slot) {
    const HostVertexLayout::Stream& stream = inputs.layout->streams[slot];
    // Unused streams leave no entry, so an entry's position can differ from its slot number; the
    // stored slot is what identifies it.
    if (stream.used) out.slots.push_back({slot, stream.stride, stepping});
  }
  for (const HostVertexAttribute& attribute : inputs.layout->attributes) {
    out.elements.push_back({attribute.semanticName, attribute.semanticIndex, attribute.location, attribute.format,
                            attribute.stream, attribute.offset});
  }
  // Stride 0 makes every vertex read the same bytes from this slot. It is added even when no
  // stream is used, so `slots` is never empty and needs no null case below.
  out.slots.push_back({kExtraSlot, 0, rhi::RenderInputSlotClassification::PER_VERTEX_DATA});
  // The pointers are taken only after the last push_back, because a growing vector may move its
  // storage.
  desc.inputSlots = out.slots.data();
  desc.inputSlotsCount = static_cast<uint32_t>(out.slots.size());
  desc.inputElements = out.elements.empty() ? nullptr : out.elements.data();
  desc.inputElementsCount = static_cast<uint32_t>(out.elements.size());

  out.specConstants.clear();
  AppendSpecConstants(key, out.specConstants);
  desc.specConstants = out.specConstants.empty() ? nullptr : out.specConstants.data();
  desc.specConstantsCount = static_cast<uint32_t>(out.specConstants.size());
}

std::unique_ptr<rhi::RenderPipeline> CreatePipeline(const PipelineKey& key, const PipelineInputs& inputs) {
  return CreatePipeline(key, inputs, Video::Get());
}

// The pipeline build is named two ways: BuildPipeline by the tuning's view
// of it (the build delay and the pipeline-cache change note at its start),
// CreatePipeline by the pipeline creation that describes it whole. The
// latter names the routine; both give it the same start.
std::unique_ptr<rhi::RenderPipeline> CreatePipeline(const PipelineKey& key, const PipelineInputs& inputs,
                                                    Video& video) {
  const int32_t delayMs = drune::pavik_gpu::DiagBuildDelayMs();
  if (delayMs > 0) xrt::thread::Sleep(std::chrono::milliseconds(delayMs));
  drune::pavik_gpu::NotePipelineCacheChange();

  PipelineDescription description;
  DescribePipeline(key, inputs, video, description);
  LogPipelineVariant(key, description.specConstants);

  // A missing device is found only after the description was built and the variant logged, so a
  // null result can still leave a log entry.
  rhi::RenderDevice* device = video.device.get();
  if (device == nullptr) return nullptr;
  std::unique_ptr<rhi::RenderPipeline> pipeline = device->createGraphicsPipeline(description.desc);
  // The returned object is checked for a native pipeline behind it; without one it is destroyed
  // here and the caller gets null.
  if (!IsNativePipelinePresent(pipeline.get())) return nullptr;
  // The name carries both shader hashes as 16 hex digits; a draw without a pixel shader shows
  // sixteen zeros after ps_.
  pipeline->setName(
      fmt::format("vs_{:016x} ps_{:016x}", ShaderEntryHash(key.vertexShader), ShaderEntryHash(key.pixelShader)));
  return pipeline;
}

}  // namespace pavik::gpu
