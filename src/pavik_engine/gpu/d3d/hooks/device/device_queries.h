#pragma once
// What the game asks the library about its device: the bound render target
// and the front buffer (each handed out with a reference the caller
// releases), whether a resource is bound, and the capability block.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kCapabilitiesSize = 304;
// Direct3D_GetDeviceCaps's answer when it has no capability block to copy.
inline constexpr uint32_t kCapabilitiesUnavailable = 0x80004005;

// r3 device, r4 render-target index (r3: the surface with a reference, or 0).
void D3DDevice_GetRenderTarget_hook(PPCContext& ctx, uint8_t* base);
// r3 device (r3: the front-buffer texture with a reference, or 0).
void D3DDevice_GetFrontBuffer_hook(PPCContext& ctx, uint8_t* base);
// r3 resource, r4 device (r3: 1 when the resource is bound, else 0).
void D3DResource_IsSet_hook(PPCContext& ctx, uint8_t* base);
// r3 adapter, r4 device type, r5 guest address of the 304-byte record
// (r3: 0, or kCapabilitiesUnavailable with nothing written).
void Direct3D_GetDeviceCaps_hook(PPCContext& ctx, uint8_t* base);

// The surface bound as render target `index`, with a reference taken; 0 when
// none is bound. An index of 4 or more is refused.
uint32_t DeviceGetRenderTarget(GuestDeviceRef device, uint32_t index);
// The front-buffer texture, with a reference taken; 0 when there is none.
uint32_t DeviceGetFrontBuffer(GuestDeviceRef device);
// Whether `resource` is bound to the device as its index buffer, a render
// target, the depth surface, a vertex stream or a texture; never for 0.
bool DeviceIsResourceSet(GuestDeviceRef device, uint32_t resource);
// Copies the library's capability block (the one the device's own query
// serves) into guest `record`; false, nothing written, when there is no
// block or no record.
bool CopyDeviceCapabilities(uint32_t record);

}  // namespace pavik::gpu
