#pragma once
// The graphics library's texture made from an image file in memory: a
// 128-byte header ("DDS ", the header's size, flags, height, width, pitch,
// level count and the pixel format, little-endian words) followed by the
// pixels of each level, largest first. The texture comes from the texture
// creator and its levels are filled as a lock and an unlock of each would,
// tiled where the format is tiled.
//
// What is served: pixels of 32 bits in four byte-wide channels (red, green,
// blue and optionally alpha, in any byte order the masks name; without
// alpha they are opaque), rows without padding, into a texture of an
// 8:8:8:8 format; sizes of 0xFFFFFFFE (the file's own) or the file's, a
// level count of 0 (the file's) or one the file holds. What isn't (a short
// file, another magic or header size, a cube or volume, compressed or other
// pixels, pixels past the file's end, a colour key or a source-information
// record, another texture format or size) is refused with one log line,
// the failure result and no texture.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

inline constexpr uint32_t kTextureFileHeaderSize = 128;
// The results: done, a file or an argument that can't be served, the
// texture's memory not available.
inline constexpr uint32_t kTextureFileDone = 0;
inline constexpr uint32_t kTextureFileInvalid = 0x8876086Cu;
inline constexpr uint32_t kTextureFileNoMemory = 0x8007000Eu;

// r3 device (not read), r4 the file, r5 its size, r6 width, r7 height, r8
// level count, r9 usage, r10 format; stack arguments 9 pool, 10 filter, 11
// level filter (none read: nothing is resized), 12 colour key, 13 source
// information, 14 palette (not written: no palette format is served), 15
// where the texture goes. r3: the result.
void D3DXCreateTextureFromFileInMemoryEx_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
