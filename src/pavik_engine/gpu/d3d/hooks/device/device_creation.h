#pragma once
// The game's device: created by the program itself (register defaults,
// default states, presentation parameters, default surfaces, gamma ramp),
// its command ring pointed at the dummy ring, published to the guest
// library and to the renderer; released records wait for reuse.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kOutOfMemory = 0x8007000E;
inline constexpr uint32_t kGammaRampSize = 1536;
inline constexpr uint32_t kGammaCurveSize = 1024;
inline constexpr uint32_t kGammaPairCount = 384;

// Creates a device of `type` (2: a device the renderer does not draw for);
// 0 or kOutOfMemory. The guest word at `output` (none when 0) holds 0 until
// the record is made, then the record's address, written before the
// renderer is given the device.
uint32_t CreateGuestDevice(uint32_t type, uint32_t flags, uint32_t parameters, uint32_t output);
// Counts a reference down; the new count.
uint32_t ReleaseGuestDevice(uint32_t device);

bool InitializePresentationParameters(GuestDeviceRef device, uint32_t parameters);
void InitializeDeviceRegisters(GuestDeviceRef device);
void SetDefaultDeviceState(GuestDeviceRef device);
void BuildDisplayGammaCurve(uint16_t out[kGammaCurveSize]);
// `ramp`: 384 big-endian pairs of u16, three channels of 128.
void SetDeviceGammaRamp(GuestDeviceRef device, const uint8_t ramp[kGammaRampSize]);
// `pairs`: 384 (base, delta) pairs in host order.
void SetGammaRampFromCurve(GuestDeviceRef device, const uint16_t pairs[2 * kGammaPairCount]);

void Direct3D_CreateDevice_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_Release_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
