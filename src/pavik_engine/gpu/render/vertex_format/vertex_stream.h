#pragma once
// Guest vertex streams in the host vertex layout: the same vertices in host
// byte order, directly readable elements copied word by word and every other
// element widened to four floats.

#include <cstdint>

#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

// Converts `count` guest vertices of `sourceStride` bytes into `count` x
// stream.stride bytes at `destination`. Endian mode: 0 none, 1 8-in-16,
// 2 8-in-32, 3 16-in-32. The destination is written once, in order, in
// blocks assembled in cached memory.
void ConvertVertexStream(const HostVertexLayout::Stream& stream, const uint8_t* source, uint32_t sourceStride,
                         uint32_t count, uint32_t endianMode, uint8_t* destination);

// IEEE 754 half precision to single precision, exactly.
float HalfToFloat(uint16_t half);

}  // namespace pavik::gpu
