// The render formats' native equivalents and element sizes, shared by both
// back ends.
#pragma once

#include <cstdint>

#include <vulkan/vulkan_core.h>

#include "rhi/rhi.h"

namespace rhi {

// The Vulkan format of a render format; VK_FORMAT_UNDEFINED outside 1 to 76.
VkFormat toVulkanFormat(RenderFormat format);

// The DXGI_FORMAT value of a render format; 0xFFFFFFFF where Direct3D 12 has
// none (S8_UINT) and above 76.
uint32_t toDXGIFormat(RenderFormat format);

// BC1_TYPELESS to BC7_UNORM_SRGB: sizes count 4x4 blocks.
bool isBlockCompressed(RenderFormat format);

}  // namespace rhi

namespace pavik::gpu {

// Bytes per texel, or per 4x4 block for the block-compressed formats; 1 for
// UNKNOWN and for values above 76.
uint32_t FormatTexelBytes(rhi::RenderFormat format);

}  // namespace pavik::gpu
