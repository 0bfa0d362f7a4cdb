#pragma once
// The GPU form of the vertex stream conversion: the push block of the
// stream-conversion compute pass and its shader. Invocation i converts
// element i mod elementCount of vertex i / elementCount; groups are 64 wide.

#include <cstdint>
#include <span>

#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

// At most 8 elements fit the push block (two words each).
constexpr uint32_t kStreamConvertMaxElements = 8;
constexpr uint32_t kStreamConvertGroupSize = 64;

struct StreamConvertPush {
  uint32_t source = 0;        // buffer index (0 or 1) of the guest words
  uint32_t sourceOffset = 0;  // bytes
  uint32_t destOffset = 0;    // bytes, into buffer 2
  uint32_t vertices = 0;
  uint32_t guestStrideWords = 0;
  uint32_t hostStrideWords = 0;
  uint32_t elementCount = 0;
  uint32_t pad = 0;
  uint32_t elements[4][4] = {};
};
static_assert(sizeof(StreamConvertPush) == 96);

// Fills the stride, element count and element words of `push` for `stream`
// with guest vertices of `sourceStride` bytes in endian mode `endianMode`.
// False when the pass cannot express the stream (more than 8 elements, an
// offset or stride that is not whole words, or an offset beyond 255 words);
// the caller then converts on the CPU.
bool EncodeStreamConvertElements(const HostVertexLayout::Stream& stream, uint32_t sourceStride, uint32_t endianMode,
                                 StreamConvertPush& push);

// Thread groups for `vertices` vertices of a stream of `elementCount` elements.
uint32_t StreamConvertGroups(uint32_t vertices, uint32_t elementCount);

// The pass's compute shader as SPIR-V (entry point "main").
std::span<const uint32_t> StreamConvertShaderSpirv();

}  // namespace pavik::gpu
