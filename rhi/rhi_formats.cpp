#include "rhi/rhi_formats.h"

namespace rhi {
namespace {

struct FormatInfo {
  VkFormat vulkan;
  uint32_t dxgi;
  uint32_t elementBytes;
};

// One row per RenderFormat value, in enumeration order.
constexpr FormatInfo kFormats[] = {
    {VK_FORMAT_UNDEFINED, 0u, 1},              // UNKNOWN
    {VK_FORMAT_R32G32B32A32_SFLOAT, 1u, 16},   // R32G32B32A32_TYPELESS
    {VK_FORMAT_R32G32B32A32_SFLOAT, 2u, 16},   // R32G32B32A32_FLOAT
    {VK_FORMAT_R32G32B32A32_UINT, 3u, 16},     // R32G32B32A32_UINT
    {VK_FORMAT_R32G32B32A32_SINT, 4u, 16},     // R32G32B32A32_SINT
    {VK_FORMAT_R32G32B32_SFLOAT, 5u, 12},      // R32G32B32_TYPELESS
    {VK_FORMAT_R32G32B32_SFLOAT, 6u, 12},      // R32G32B32_FLOAT
    {VK_FORMAT_R32G32B32_UINT, 7u, 12},        // R32G32B32_UINT
    {VK_FORMAT_R32G32B32_SINT, 8u, 12},        // R32G32B32_SINT
    {VK_FORMAT_R16G16B16A16_SFLOAT, 9u, 8},    // R16G16B16A16_TYPELESS
    {VK_FORMAT_R16G16B16A16_SFLOAT, 10u, 8},   // R16G16B16A16_FLOAT
    {VK_FORMAT_R16G16B16A16_UNORM, 11u, 8},    // R16G16B16A16_UNORM
    {VK_FORMAT_R16G16B16A16_UINT, 12u, 8},     // R16G16B16A16_UINT
    {VK_FORMAT_R16G16B16A16_SNORM, 13u, 8},    // R16G16B16A16_SNORM
    {VK_FORMAT_R16G16B16A16_SINT, 14u, 8},     // R16G16B16A16_SINT
    {VK_FORMAT_R32G32_SFLOAT, 15u, 8},         // R32G32_TYPELESS
    {VK_FORMAT_R32G32_SFLOAT, 16u, 8},         // R32G32_FLOAT
    {VK_FORMAT_R32G32_UINT, 17u, 8},           // R32G32_UINT
    {VK_FORMAT_R32G32_SINT, 18u, 8},           // R32G32_SINT
    {VK_FORMAT_R8G8B8A8_UNORM, 27u, 4},        // R8G8B8A8_TYPELESS
    {VK_FORMAT_R8G8B8A8_UNORM, 28u, 4},        // R8G8B8A8_UNORM
    {VK_FORMAT_R8G8B8A8_UINT, 30u, 4},         // R8G8B8A8_UINT
    {VK_FORMAT_R8G8B8A8_SNORM, 31u, 4},        // R8G8B8A8_SNORM
    {VK_FORMAT_R8G8B8A8_SINT, 32u, 4},         // R8G8B8A8_SINT
    {VK_FORMAT_B8G8R8A8_UNORM, 87u, 4},        // B8G8R8A8_UNORM
    {VK_FORMAT_R16G16_SFLOAT, 33u, 4},         // R16G16_TYPELESS
    {VK_FORMAT_R16G16_SFLOAT, 34u, 4},         // R16G16_FLOAT
    {VK_FORMAT_R16G16_UNORM, 35u, 4},          // R16G16_UNORM
    {VK_FORMAT_R16G16_UINT, 36u, 4},           // R16G16_UINT
    {VK_FORMAT_R16G16_SNORM, 37u, 4},          // R16G16_SNORM
    {VK_FORMAT_R16G16_SINT, 38u, 4},           // R16G16_SINT
    {VK_FORMAT_R32_SFLOAT, 39u, 4},            // R32_TYPELESS
    {VK_FORMAT_D32_SFLOAT, 40u, 4},            // D32_FLOAT
    {VK_FORMAT_D32_SFLOAT_S8_UINT, 19u, 8},    // D32_FLOAT_S8_UINT
    {VK_FORMAT_R32_SFLOAT, 41u, 4},            // R32_FLOAT
    {VK_FORMAT_R32_UINT, 42u, 4},              // R32_UINT
    {VK_FORMAT_R32_SINT, 43u, 4},              // R32_SINT
    {VK_FORMAT_R8G8_UNORM, 48u, 2},            // R8G8_TYPELESS
    {VK_FORMAT_R8G8_UNORM, 49u, 2},            // R8G8_UNORM
    {VK_FORMAT_R8G8_UINT, 50u, 2},             // R8G8_UINT
    {VK_FORMAT_R8G8_SNORM, 51u, 2},            // R8G8_SNORM
    {VK_FORMAT_R8G8_SINT, 52u, 2},             // R8G8_SINT
    {VK_FORMAT_R16_SFLOAT, 53u, 2},            // R16_TYPELESS
    {VK_FORMAT_R16_SFLOAT, 54u, 2},            // R16_FLOAT
    {VK_FORMAT_D16_UNORM, 55u, 2},             // D16_UNORM
    {VK_FORMAT_R16_UNORM, 56u, 2},             // R16_UNORM
    {VK_FORMAT_R16_UINT, 57u, 2},              // R16_UINT
    {VK_FORMAT_R16_SNORM, 58u, 2},             // R16_SNORM
    {VK_FORMAT_R16_SINT, 59u, 2},              // R16_SINT
    {VK_FORMAT_R8_UNORM, 60u, 1},              // R8_TYPELESS
    {VK_FORMAT_R8_UNORM, 61u, 1},              // R8_UNORM
    {VK_FORMAT_R8_UINT, 62u, 1},               // R8_UINT
    {VK_FORMAT_R8_SNORM, 63u, 1},              // R8_SNORM
    {VK_FORMAT_R8_SINT, 64u, 1},               // R8_SINT
    {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 70u, 8},  // BC1_TYPELESS
    {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 71u, 8},  // BC1_UNORM
    {VK_FORMAT_BC1_RGBA_SRGB_BLOCK, 72u, 8},   // BC1_UNORM_SRGB
    {VK_FORMAT_BC2_UNORM_BLOCK, 73u, 16},      // BC2_TYPELESS
    {VK_FORMAT_BC2_UNORM_BLOCK, 74u, 16},      // BC2_UNORM
    {VK_FORMAT_BC2_SRGB_BLOCK, 75u, 16},       // BC2_UNORM_SRGB
    {VK_FORMAT_BC3_UNORM_BLOCK, 76u, 16},      // BC3_TYPELESS
    {VK_FORMAT_BC3_UNORM_BLOCK, 77u, 16},      // BC3_UNORM
    {VK_FORMAT_BC3_SRGB_BLOCK, 78u, 16},       // BC3_UNORM_SRGB
    {VK_FORMAT_BC4_UNORM_BLOCK, 79u, 8},       // BC4_TYPELESS
    {VK_FORMAT_BC4_UNORM_BLOCK, 80u, 8},       // BC4_UNORM
    {VK_FORMAT_BC4_SNORM_BLOCK, 81u, 8},       // BC4_SNORM
    {VK_FORMAT_BC5_UNORM_BLOCK, 82u, 16},      // BC5_TYPELESS
    {VK_FORMAT_BC5_UNORM_BLOCK, 83u, 16},      // BC5_UNORM
    {VK_FORMAT_BC5_SNORM_BLOCK, 84u, 16},      // BC5_SNORM
    {VK_FORMAT_BC6H_UFLOAT_BLOCK, 94u, 16},    // BC6H_TYPELESS
    {VK_FORMAT_BC6H_UFLOAT_BLOCK, 95u, 16},    // BC6H_UF16
    {VK_FORMAT_BC6H_SFLOAT_BLOCK, 96u, 16},    // BC6H_SF16
    {VK_FORMAT_BC7_UNORM_BLOCK, 97u, 16},      // BC7_TYPELESS
    {VK_FORMAT_BC7_UNORM_BLOCK, 98u, 16},      // BC7_UNORM
    {VK_FORMAT_BC7_SRGB_BLOCK, 99u, 16},       // BC7_UNORM_SRGB
    {VK_FORMAT_S8_UINT, 0xFFFFFFFFu, 1},       // S8_UINT
    {VK_FORMAT_D24_UNORM_S8_UINT, 44u, 4},     // D24_UNORM_S8_UINT
};

constexpr uint32_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);
static_assert(kFormatCount == uint32_t(RenderFormat::D24_UNORM_S8_UINT) + 1);

}  // namespace

VkFormat toVulkanFormat(RenderFormat format) {
  const uint32_t index = uint32_t(format);
  return index < kFormatCount ? kFormats[index].vulkan : VK_FORMAT_UNDEFINED;
}

uint32_t toDXGIFormat(RenderFormat format) {
  const uint32_t index = uint32_t(format);
  return index < kFormatCount ? kFormats[index].dxgi : 0xFFFFFFFFu;
}

bool isBlockCompressed(RenderFormat format) {
  return format >= RenderFormat::BC1_TYPELESS && format <= RenderFormat::BC7_UNORM_SRGB;
}

}  // namespace rhi

namespace pavik::gpu {

// The typeless members of BC5, BC6H and BC7 count 16 bytes per 4x4 block,
// like the rest of their families. One reading of the renderer's own table
// gives them 1; but these sizes make the row pitch of a copy footprint and
// the element count of a typed buffer view, and 1 would copy a sixteenth of
// each block row, so the block size holds.
uint32_t FormatTexelBytes(rhi::RenderFormat format) {
  const uint32_t index = uint32_t(format);
  return index < rhi::kFormatCount ? rhi::kFormats[index].elementBytes : 1;
}

}  // namespace pavik::gpu
