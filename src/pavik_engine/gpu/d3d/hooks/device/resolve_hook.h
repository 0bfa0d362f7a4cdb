#pragma once
// The resolve: a rendered region copied into a texture (and the source
// cleared afterwards when asked). It is handed to the renderer, and the
// device record and the destination texture get the library's bookkeeping:
// the depth-stencil clear values, the dirty masks and the fence words that
// tell the game when the texture has been written.

#include <cstdint>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

void DeviceResolveAll(uint32_t device, uint32_t flags, const ClearRect* rect,
                      uint32_t dest_texture, int32_t x, int32_t y, uint32_t level, uint32_t slice,
                      uint32_t colour, float depth, uint32_t stencil, uint32_t parameters);
void DeviceResolve(GuestDeviceRef device, uint32_t flags, uint32_t dest_texture, float depth,
                   uint32_t stencil, uint32_t parameters);

void D3DDevice_Resolve_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
