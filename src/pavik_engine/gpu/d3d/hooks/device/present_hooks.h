#pragma once
// The library's own present and the waits around it: the present binds the
// default render target, resolves it into the front buffer, kicks the ring
// off and swaps, leaving the game's viewport and scissor as they were; the
// idle wait and the second present option go through a fence of their own.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// r3 device.
void D3DDevice_BlockUntilIdle_hook(PPCContext& ctx, uint8_t* base);
// r3 device, r4 0 or 1.
void D3DDevice_SetPresentOption2_hook(PPCContext& ctx, uint8_t* base);
// r3 device.
void D3DDevice_Present_hook(PPCContext& ctx, uint8_t* base);
// r3 device, r4 guest address of the presentation parameters (r3: 0).
void D3DDevice_Reset_hook(PPCContext& ctx, uint8_t* base);

// Inserts a fence and waits until the render thread has reached it, so that
// everything queued before has been done.
void DeviceBlockUntilIdle(GuestDeviceRef device);
// Waits as DeviceBlockUntilIdle does, then bit 2 of the creation flags := the
// value is not 0.
void DeviceSetPresentOption2(GuestDeviceRef device, uint32_t value);
void DevicePresent(GuestDeviceRef device);
// The device is never lost here, and the game resets it only with the
// parameters it was created with: the device keeps its surfaces and states.
// Always 0.
uint32_t DeviceReset(GuestDeviceRef device, uint32_t parameters);

}  // namespace pavik::gpu
