#include "src/pavik_engine/gpu/render/pipeline/draw_layout.h"

#include <array>

#include "rhi/rhi_desc_builders.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {

// Sets 0-2 and 4 are texture tables, set 3 the sampler table; on Vulkan
// sets 5-7 hold the vertex-stage, pixel-stage and shared constants.
constexpr uint32_t kTableSetCount = 5;
constexpr uint32_t kSamplerSet = 3;
constexpr uint32_t kConstantSetCount = 3;
// The device addresses of the three constant blocks, 8 bytes each.
constexpr uint32_t kPushConstantBytes = 24;
constexpr uint32_t kPushConstantSet = 4;

// Direct3D 12: the three constant buffers at b0-b2 of space 4, the vertex
// fetch data at t0 of space 5 and the memory-export buffer at u0 of space 6.
constexpr std::array<rhi::RenderRootDescriptorDesc, 5> kRootDescriptors = {{
    {0, 4, rhi::RenderRootDescriptorType::CONSTANT_BUFFER},
    {1, 4, rhi::RenderRootDescriptorType::CONSTANT_BUFFER},
    {2, 4, rhi::RenderRootDescriptorType::CONSTANT_BUFFER},
    {0, 5, rhi::RenderRootDescriptorType::SHADER_RESOURCE},
    {0, 6, rhi::RenderRootDescriptorType::UNORDERED_ACCESS},
}};

}  // namespace

bool BuildDrawLayout(Video& video) {
  rhi::DescriptorSetDescBuilder textures;
  textures.addBoundlessRange(rhi::RenderDescriptorRangeType::TEXTURE, kBindlessTextureCount, 0);
  rhi::DescriptorSetDescBuilder samplers;
  samplers.addBoundlessRange(rhi::RenderDescriptorRangeType::SAMPLER, kBindlessSamplerCount, 0);
  rhi::DescriptorSetDescBuilder constants;
  constants.addRange(rhi::RenderDescriptorRangeType::DYNAMIC_CONSTANT_BUFFER, 1, 0);

  rhi::PipelineLayoutDescBuilder builder(false, true);
  for (uint32_t set = 0; set < kTableSetCount; ++set) {
    builder.addDescriptorSet(set == kSamplerSet ? samplers.build() : textures.build());
  }
  const bool d3d12 = ActiveBackend() == Backend::D3D12;
  if (!d3d12) {
    for (uint32_t i = 0; i < kConstantSetCount; ++i) builder.addDescriptorSet(constants.build());
    rhi::RenderShaderStageFlags stages =
        rhi::RenderShaderStage::VERTEX | rhi::RenderShaderStage::GEOMETRY | rhi::RenderShaderStage::PIXEL;
    rhi::RenderDevice* device = video.device.get();
    if (device != nullptr) {
      const rhi::RenderDeviceCapabilities& caps = device->getCapabilities();
      // Without a geometry stage the expansion shaders run as tessellation,
      // whose domain stage reads the constants too.
      if (!caps.geometryShader && caps.tessellationShader) {
        stages |= rhi::RenderShaderStage::TESSELLATION_EVALUATION;
      }
    }
    builder.addPushConstant(0, kPushConstantSet, 0, kPushConstantBytes, stages);
  }
  rhi::RenderPipelineLayoutDesc desc = builder.build();
  if (d3d12) {
    desc.rootDescriptorDescs = kRootDescriptors.data();
    desc.rootDescriptorDescsCount = static_cast<uint32_t>(kRootDescriptors.size());
  }

  std::unique_ptr<rhi::RenderPipelineLayout> layout =
      video.device != nullptr ? video.device->createPipelineLayout(desc) : nullptr;
  if (layout == nullptr) {
    PAVIK_LOG_ERROR("Draw pipeline layout creation failed");
    return false;
  }
  video.drawPath.layout = std::move(layout);
  return true;
}

}  // namespace pavik::gpu
