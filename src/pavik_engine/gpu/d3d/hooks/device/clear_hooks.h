#pragma once
// The clears: each is handed to the renderer, and the device record gets
// the bookkeeping the guest library would have done for it (the clipped
// rectangle, dirty bits, the tile rectangles compared with the cleared
// area).

#include <cstdint>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// A packed colour channel (0 to 255) as the library turns it into a float.
float ClearChannel(uint32_t channel);

void DeviceClearAll(uint32_t device, uint32_t flags, const ClearRect* rect, const float colour[4],
                    float depth, uint32_t stencil);
// The record's side of one clear.
void DeviceClear(GuestDeviceRef device, uint32_t flags, const ClearRect* rect);
// The per-target bookkeeping of a clear; `target` -1 for none.
void DeviceNoteResolveTarget(GuestDeviceRef device, uint32_t flags, int32_t target, int32_t x1,
                             int32_t y1, int32_t x2, int32_t y2);

// The five marks of a changed render target.
void MarkTargetDirty(GuestDeviceState& d);
// What a clear and a resolve do to the three register masks first.
void ConsumeRegisterMasks(GuestDeviceState& d);

void D3DDevice_Clear_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_ClearF_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
