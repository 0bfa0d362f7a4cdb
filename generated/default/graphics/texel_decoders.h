#pragma once
// The stored texel layouts of the game's texture descriptions, decoded into
// what textures are made from: 32-bit texels, four bytes each, row after row.
//
// Each decoder reads the texel block (and the palette of an indexed layout)
// and writes `rows` rows of `width` texels into `out`. Tiled layouts keep
// their image in tiles of a fixed size, band after band; a tile that reaches
// past the right edge or past the last row is decoded only where it lies
// inside the image. Indexed layouts are given the number of entries their
// palette block holds; a texel whose index names no entry is left as it is.

#include "generated/default/image.h"

namespace orvane::main_image {

// A 16-bit texel as alpha, red, green and blue bytes: 1-5-5-5 when the top
// bit is set, else 3-4-4-4.
void DecodeTexel16(uint16_t value, uint8_t* out);

void DecodeTiled32Planar(GuestContext& c, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows);
void DecodeTiled16(GuestContext& c, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows);
void DecodeTiledIndex8(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries);
void DecodeTiledIndex4(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries);
void DecodeBlock32(GuestContext& c, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows);
void DecodeBlockIndex8(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries);
void DecodeBlockIndex4(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries);
void CopyLinear32(GuestContext& c, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows);
void DecodeLinear32Reversed(GuestContext& c, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows);
void DecodeLinearIndex8(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                        uint32_t rows, uint32_t palette_entries);
void DecodeLinearIndex4(GuestContext& c, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                        uint32_t rows, uint32_t palette_entries);

// How a layout stores its texels, for whoever sizes its blocks: the texels
// of a tile (or of one row for row layouts: `tile_width` 0) and the bits of
// one stored texel.
struct TexelLayout {
  uint32_t tile_width;   // 0: rows, no tiles
  uint32_t tile_height;
  uint32_t tile_bytes;
  uint32_t texel_bits;   // 4, 8, 16 or 32
};

inline constexpr TexelLayout kTiled32Planar{4, 4, 64, 32};
inline constexpr TexelLayout kTiled16{4, 4, 32, 16};
inline constexpr TexelLayout kTiledIndex8{8, 4, 32, 8};
inline constexpr TexelLayout kTiledIndex4{8, 8, 32, 4};
inline constexpr TexelLayout kBlock32{4, 8, 128, 32};
inline constexpr TexelLayout kBlockIndex8{16, 8, 128, 8};
inline constexpr TexelLayout kBlockIndex4{32, 8, 128, 4};
inline constexpr TexelLayout kLinear32{0, 1, 0, 32};
inline constexpr TexelLayout kLinearIndex8{0, 1, 0, 8};
inline constexpr TexelLayout kLinearIndex4{0, 1, 0, 4};

// The most rows of `width` texels whose stored texels all lie inside a block
// of `size` bytes: whole bands of tiles, or whole rows.
uint32_t RowsInsideBlock(const TexelLayout& layout, uint32_t width, uint32_t size);

}  // namespace orvane::main_image
