#pragma once
// What the object setters and the per-state setters share.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu::setter_helpers {

// The byte offset of the depth and stencil control word in the device record.
inline constexpr uint32_t kDepthStencilControl = 10548;
// The blend-control words of colour targets 0 to 3, and the bit of dirty mask
// 2 that each has.
inline constexpr uint32_t kBlendControlWords[kRenderTargetCount] = {10552, 10584, 10588, 10592};
inline constexpr unsigned kBlendControlDirtyBits[kRenderTargetCount] = {10, 2, 1, 0};

// Writes the device's next fence into a replaced object's fence word.
void FenceStamp(const GuestDeviceState& d, uint32_t object);
// True when the default targets are in use (byte 10940 bit 4, or bit 5 with
// every bound target equal to its default).
bool DefaultTargetConditions(const GuestDeviceState& d);
// Offset and dirty bit (mask 2) of colour target k's information word.
uint32_t ColorInfoOffset(uint32_t target);
unsigned ColorInfoDirtyBit(uint32_t target);
// Rewrites the format field of target k's colour information for the saved
// target-format state `value`; true when the word changed.
bool RewriteTargetFormat(GuestDeviceState& d, uint32_t target, uint32_t value);

}  // namespace pavik::gpu::setter_helpers
