#include "src/pavik_engine/gpu/render/draw/state/format_helpers.h"

#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {

rhi::RenderFormat HostColorFormat(uint32_t colorFormat) {
  switch (colorFormat) {
    case 2: return rhi::RenderFormat::R16G16B16A16_UNORM;
    case 3: case 7: return rhi::RenderFormat::R16G16B16A16_FLOAT;
    case 4: return rhi::RenderFormat::R16G16_SNORM;
    case 5: return rhi::RenderFormat::R16G16B16A16_SNORM;
    case 6: return rhi::RenderFormat::R16G16_FLOAT;
    case 14: return rhi::RenderFormat::R32_FLOAT;
    case 15: return rhi::RenderFormat::R32G32_FLOAT;
    default: return rhi::RenderFormat::R8G8B8A8_UNORM;
  }
}

rhi::RenderFormat SurfaceColorFormat(const SurfaceInfo& info) { return HostColorFormat((info.colorInfoWord >> 16) & 15); }

// Where the surface code would take the fallback format instead of the one
// the depth format word names is not said; Direct3D 12 and Vulkan have no
// other format for the guest's depth formats, so every depth surface gets
// the fallback.
rhi::RenderFormat DepthFormatFor(uint32_t) { return SurfaceFormatFallback(); }

rhi::RenderFormat SurfaceFormatFallback() { return rhi::RenderFormat::D32_FLOAT_S8_UINT; }

uint32_t SurfaceFormatIdentity(const SurfaceInfo&, uint32_t value) { return value; }

uint32_t NativeWidth() { return kBaseFrameWidth; }

}  // namespace pavik::gpu
