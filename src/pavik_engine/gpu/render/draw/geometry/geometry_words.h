#pragma once
// Places of the device image's words that the geometry, clear and resolve
// code read beside the draw state's (state/device_words.h has the readers).

#include <cstddef>
#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"

namespace pavik::gpu::geometry_words {

inline constexpr uint32_t kTessellationControl = 10616;   // bits 0-1 the mode, 2 adaptive
inline constexpr uint32_t kMaxTessellationLevel = 10620;  // float
inline constexpr uint32_t kMinTessellationLevel = 10624;  // float
inline constexpr uint32_t kIndexBuffer = offsetof(GuestDeviceState, index_buffer);
inline constexpr uint32_t kViewport = offsetof(GuestDeviceState, viewport);  // x, y, width, height floats
static_assert(offsetof(GuestDeviceState, render_targets) == device_words::kRenderTargets);
static_assert(offsetof(GuestDeviceState, depth_surface) == device_words::kDepthSurface);
static_assert(kViewport + 16 <= kDeviceImageSize);

}  // namespace pavik::gpu::geometry_words
