#pragma once
// Where the levels of a Xenos texture lie in guest memory: the tiled address
// of a block, the pitch, rows and size of each level, and the packed mip tail.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"
#include "xrt/video/tiled_address.h"

namespace pavik::gpu {

struct BlockSize {
  uint32_t width = 1;
  uint32_t height = 1;
};

// Texel block of a Xenos texture format (4x4, 2x1, 4x1 or 1x1).
BlockSize GetGuestFormatBlockSize(uint32_t format);
// Bits per texel of a Xenos texture format (formats above 63 count as 0).
uint32_t GuestFormatBitsPerTexel(uint32_t format);

// The tiled offsets of a block, shared with the graphics library's tiling
// copies.
using xrt::video::TiledOffset2D;
using xrt::video::TiledOffset3D;

struct TextureLevel {
  uint32_t page = 0;    // guest physical 4 KB page the level is counted from
  uint32_t offset = 0;  // bytes from that page
  uint32_t pitch = 0;   // texels
  uint32_t rows = 0;    // texel rows
  uint32_t depth = 0;
  bool packed = false;  // in the packed mip tail
  uint32_t size = 0;    // bytes of one slice, a multiple of 4096
  uint32_t tailX = 0;   // position inside the tail, in blocks
  uint32_t tailY = 0;
  uint32_t tailZ = 0;
};

TextureLevel TextureLevelLayout(const FetchConstant& fetch, uint32_t level);

struct TextureSizes {
  uint32_t baseSize = 0;
  uint32_t mipSize = 0;
};

// Bytes of the base data and of the mip data of a texture.
TextureSizes TextureLevelSizes(const FetchConstant& fetch);

}  // namespace pavik::gpu
