#pragma once
// The two ways the game draws: from a vertex array in guest memory, and by
// asking for a vertex area (Begin), writing it and closing the draw (End).
// Each device gets a 4 MiB vertex area of its own for the second form; an
// indexed Begin puts its indices there too, after the vertices.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kVertexAreaSize = 0x400000;
// The index format of BeginIndexedVertices's 16-bit indices, the only one
// it takes.
inline constexpr uint32_t kIndexFormat16 = 1;
inline constexpr uint32_t kIndexBytes16 = 2;
// Where in the vertex area the indices start: past the vertices, rounded up.
inline constexpr uint32_t kIndexAlignment = 16;

// Where the game writes an indexed draw's indices and vertices; both 0 when
// the draw is refused.
struct IndexedVertexSpaces {
  uint32_t indices = 0;
  uint32_t vertices = 0;
};

void DeviceDrawVerticesUP(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                          uint32_t vertices, uint32_t stride);
// The guest address where the game writes the vertices, or 0.
uint32_t DeviceBeginVertices(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                             uint32_t stride);
// An indexed draw of `index_count` 16-bit indices into `vertex_count`
// vertices, queued with what the game wrote when it closes the draw. A
// draw with no vertices or no indices, another index format, or more than
// the vertex area holds is refused, with one warning for the process.
IndexedVertexSpaces DeviceBeginIndexedVertices(uint32_t device, uint32_t primitive_type,
                                               uint32_t base_vertex, uint32_t vertex_count,
                                               uint32_t index_count, uint32_t index_format,
                                               uint32_t stride);
// Closes the draw of the last Begin: an indexed one is queued now, with its
// vertices and indices; a BeginVertices draw is already queued.
void DeviceEndVertices(uint32_t device);
// Drops the device address's vertex area from the table without freeing
// it, for a guest memory that is gone (a test's).
void ForgetVertexArea(uint32_t device);

void D3DDevice_DrawVerticesUP_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_BeginVertices_hook(PPCContext& ctx, uint8_t* base);
// r3 device, r4 primitive type, r5 base vertex, r6 vertex count, r7 index
// count, r8 index format, r9 stride, r10 and the parameter area's first word
// the guest addresses of the index space's and the vertex space's words.
void D3DDevice_BeginIndexedVertices_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_EndVertices_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
