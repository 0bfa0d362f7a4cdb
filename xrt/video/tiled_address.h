#pragma once
// Where a block of a tiled surface lies in the console's GPU memory. The
// graphics library's tiling copies write by these offsets and the renderer's
// de-tiling reads by them, so both sides agree on every block.

#include <cstdint>

namespace xrt::video {

// Byte offset of block (x, y) in a tiled 2D surface of `pitch` blocks whose
// blocks are 2^log2Bytes bytes.
uint32_t TiledOffset2D(uint32_t x, uint32_t y, uint32_t pitch, uint32_t log2Bytes);
// The same for block (x, y, z) of a tiled volume `height` blocks high.
uint32_t TiledOffset3D(uint32_t x, uint32_t y, uint32_t z, uint32_t pitch, uint32_t height, uint32_t log2Bytes);

}  // namespace xrt::video
