#pragma once
// The two ways the game draws: from a vertex array in guest memory, and by
// asking for a vertex area (Begin), writing it and closing the draw (End).
// Each device gets a 4 MiB vertex area of its own for the second form.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kVertexAreaSize = 0x400000;

void DeviceDrawVerticesUP(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                          uint32_t vertices, uint32_t stride);
// The guest address where the game writes the vertices, or 0.
uint32_t DeviceBeginVertices(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                             uint32_t stride);
void DeviceEndVertices(uint32_t device);
// A device record that is being created has no vertex area yet: whatever
// the address had belongs to a guest memory that is gone.
void ForgetVertexArea(uint32_t device);
// The device is released: its vertex area goes back to the guest.
void ReleaseVertexArea(uint32_t device);

void D3DDevice_DrawVerticesUP_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_BeginVertices_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_EndVertices_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
