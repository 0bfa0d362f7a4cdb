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
// The words of a guest surface object that describe its host surface, in
// host order, as they follow one another from the object's byte 24.
struct SurfaceInfo {
  uint32_t infoWord = 0;       // surface information: EDRAM pitch, multisample code
  uint32_t colorInfoWord = 0;  // EDRAM base tile; colour render-target format in bits 16-19
  uint32_t sizeWord = 0;       // at byte 36: width - 1 in bits 18-31, height - 1 in bits 3-17
  uint32_t formatWord = 0;     // at byte 40: texture format in bits 0-5
};

// The host format of a colour surface: its colour render-target format.
rhi::RenderFormat SurfaceColorFormat(const SurfaceInfo& info);
// Every guest depth format is 32-bit float depth with 8-bit stencil.
rhi::RenderFormat DepthFormatFor(uint32_t formatWord);
// 32-bit float depth with 8-bit stencil.
rhi::RenderFormat SurfaceFormatFallback();
// `value` unchanged: the surface code passes the latched render scale index,
// so every surface is made at that scale.
uint32_t SurfaceFormatIdentity(const SurfaceInfo& info, uint32_t value);
// The width render scale 1 corresponds to.
uint32_t NativeWidth();

}  // namespace pavik::gpu
