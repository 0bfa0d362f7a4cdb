#pragma once
// Records of the console's graphics library as guest code hands them to
// its routines: rectangles and points, a locked texture level, a level's
// description and its tiling description. Both game images' copies of the
// library use these layouts.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace xrt::kit {

// The texture-from-file creation's size argument that keeps the picture's
// own width or height, not rounded to a power of two.
inline constexpr uint32_t kTextureSizeFromFile = 0xFFFFFFFE;

struct GuestRect {
  be<int32_t> left;
  be<int32_t> top;
  be<int32_t> right;
  be<int32_t> bottom;
};
XRT_CHECK_SIZE(GuestRect, 16);

struct GuestPoint {
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_SIZE(GuestPoint, 8);

// What a texture lock hands out: the row pitch and the level's memory.
struct LockedRect {
  be<int32_t> pitch;
  be<uint32_t> bits;
};
XRT_CHECK_SIZE(LockedRect, 8);

// A texture level's description.
struct LevelDesc {
  be<uint32_t> format;
  be<uint32_t> type;
  be<uint32_t> usage;
  be<uint32_t> pool;
  be<uint32_t> multisample_type;
  be<uint32_t> multisample_quality;
  be<uint32_t> width;
  be<uint32_t> height;
};
XRT_CHECK_OFFSET(LevelDesc, width, 24);
XRT_CHECK_SIZE(LevelDesc, 32);

// The tiling description of a texture level, of which the copies into a
// tiled level use the height in blocks and the bytes per block.
struct TextureDesc {
  uint8_t pad0[0x24];
  be<uint32_t> height_in_blocks;
  uint8_t pad40[4];
  be<uint32_t> bytes_per_block;
  uint8_t pad48[12];
};
XRT_CHECK_OFFSET(TextureDesc, height_in_blocks, 0x24);
XRT_CHECK_OFFSET(TextureDesc, bytes_per_block, 0x2C);
XRT_CHECK_SIZE(TextureDesc, 60);

}  // namespace xrt::kit
