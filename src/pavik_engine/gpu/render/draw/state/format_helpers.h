#pragma once
// Xenos render-target formats as host formats, and the width that render
// scale 1 stands for. The texture format helpers (guest texture formats,
// endian copies, texel conversions) are in render/textures/texture_formats.h.

#include <cstdint>

#include "rhi/rhi.h"

namespace pavik::gpu {

// Xenos colour render-target format (0-15) -> host format; other values
// give RGBA8 unorm.
rhi::RenderFormat HostColorFormat(uint32_t colorFormat);
// The host format of a surface's colour information word (format in bits
// 16-19).
rhi::RenderFormat SurfaceColorFormat(uint32_t colorInfoWord);
// Every guest depth format is 32-bit float depth with 8-bit stencil.
rhi::RenderFormat DepthFormatFor(uint32_t formatWord);
// The width render scale 1 corresponds to.
uint32_t NativeWidth();

}  // namespace pavik::gpu
