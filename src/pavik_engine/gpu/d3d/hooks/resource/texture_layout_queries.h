#pragma once
// The layout rules the game sizes and addresses its textures with (tiled or
// linear rows, pitch alignment in blocks, 32-row tiles, 4 KiB slices, mip
// chains with a packed tail), exactly as the guest library computes them:
// the numbers decide where the game writes its texel data. The texture
// creator fills headers with them, the locks place levels with them, and
// the game's own layout query routines are replaced by the hooks below.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// Bits per texel from the game's per-format table (0 without the table).
uint32_t FormatBitsPerTexel(uint32_t format);
// Render-target format code of the per-format table (format 0x36 looked up
// as 7).
uint32_t FormatTargetCode(uint32_t format);

struct TextureSizeQuery {
  uint32_t width = 1, height = 1, depth = 1;
  uint32_t levels = 1;  // 0: the full chain
  uint32_t format = 0;  // 6-bit texture format
  uint32_t dimension = 1;  // 0 1D, 1 2D or array, 2 3D, 3 cube
  bool tiled = false;
  bool packed_mips = false;
  uint32_t border = 0;
  uint32_t pitch_bytes = 0;  // 0: computed
};

struct GuestTextureSizes {
  uint32_t pitch_texels = 0;
  uint32_t base_size = 0;
  uint32_t mip_size = 0;
  uint32_t level_count = 0;
};

GuestTextureSizes ComputeTextureSizes(const TextureSizeQuery& query);

// Level count of a full chain (the unsigned maximum of the three sizes
// less the border; a depth term below 2 counts as 1).
uint32_t FullMipLevelCount(uint32_t width, uint32_t height, uint32_t depth, uint32_t border);

struct TextureHeaderRequest {
  uint32_t resource_type = 3;  // 3, 17 (volume), 18 (cube), 19 (array), 20 (1D)
  uint32_t width = 1, height = 1, depth = 1;
  uint32_t levels = 1;
  uint32_t usage = 0;
  uint32_t format = 0;  // the whole format word
  uint32_t packed_mips_mode = 2;  // 2: packed when there is more than one level
  uint32_t border = 0;
  uint32_t exponent_adjust = 0;
  uint32_t pitch_bytes = 0;
};

// Fills the 28-byte resource header and the fetch constant of a zeroed
// texture object at `texture`; the base and mip sizes.
GuestTextureSizes FillTextureHeader(uint32_t texture, const TextureHeaderRequest& request);

struct LevelPlacement {
  uint32_t address = 0;  // guest address of the level (packed-tail offset included)
  uint32_t memory = 0;   // base or mip memory that holds it
  uint32_t tail_offset = 0;
  uint32_t row_pitch = 0;  // bytes of one texel row
  uint32_t rows = 0;       // texel rows of one slice, aligned
  uint32_t slices = 1;     // slices of the level, aligned (3D), else 1
  uint32_t slice_pitch = 0;
  uint32_t lock_size = 0;
  uint32_t width = 0, height = 0, depth = 0;
};

// Where level `level` of face `face` of the texture object lies. The
// description hooks read a level through it as well. The layout rules also
// give a level description of its own for them: rows and row bytes from the
// padded power-of-two sizes shifted right by the level (the level held at
// the packed tail's), and a size rounded up to 4 KiB except for volumes and
// for linear 2D and 1D textures at levels 0 and 1. The surface and volume
// description hooks are given the placement instead. The placement holds:
// the sizes those hooks write come out alike by both rules, and the tiling
// description's rows and pitches stay those a lock of the level uses.
LevelPlacement PlaceTextureLevel(uint32_t texture, uint32_t face, uint32_t level);

struct TailOffset {
  uint32_t x = 0, y = 0, z = 0;  // x and y in blocks
  uint32_t bytes = 0;
};

// Offset of level `level` inside a packed tail of the given size.
TailOffset MipTailOffset(uint32_t level, uint32_t width, uint32_t height, uint32_t depth,
                         uint32_t row_pitch, uint32_t slice_pitch, uint32_t format);

// The format word rebuilt from a fetch constant at a guest address.
uint32_t RebuildFormatWord(uint32_t fetch_constant);

struct TextureDimensions {
  uint32_t width = 0, height = 0, depth = 0;
};
// Sizes stored in a fetch constant; `stack_depth` gives 2D textures their
// stack depth instead of 1.
TextureDimensions FetchConstantDimensions(uint32_t fetch_constant, bool stack_depth);

void XGGetTextureSizes_hook(PPCContext& ctx, uint8_t* base);
void XGCalcMipLevelCount_hook(PPCContext& ctx, uint8_t* base);
void XGGetBlockDimensions_hook(PPCContext& ctx, uint8_t* base);
void XGGetTextureLayout_hook(PPCContext& ctx, uint8_t* base);
void D3DResource_GetDimensions_hook(PPCContext& ctx, uint8_t* base);
void XGGetFetchConstantDimensions_hook(PPCContext& ctx, uint8_t* base);
void XGGetMipTailOffset_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
