#pragma once
// The texture and surface creators. A texture object (52 bytes in the
// record heap, in the texture set) gets its memory from the guest kernel's
// physical allocator; a surface object (56 bytes, registered as a surface
// record) gets its place in EDRAM unless the caller gives one.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kTextureObjectSize = 52;
inline constexpr uint32_t kSurfaceObjectSize = 56;

// Guest physical memory from the kernel with the protection and alignment
// that the attribute word's bits 28-29 and 24-27 give; 0 on failure.
uint32_t AllocPhysical(uint32_t size, uint32_t attributes);

// A texture of resource type 3, 17, 18, 19 or 20; 0 when memory is short
// (nothing is left behind).
uint32_t CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t resource_type);
// A surface for multisample code 0, 1 or 2, with optional surface
// parameters (EDRAM base, hierarchical-depth base, exponent bias, mode);
// 0 when the record heap or EDRAM is short.
uint32_t CreateSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                       uint32_t parameters);
// Gives back what a surface of the creator holds in EDRAM and the
// hierarchical depth buffer it owns.
void ReleaseSurfaceEdram(uint32_t surface);

void D3DDevice_CreateTexture_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_CreateSurface_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
