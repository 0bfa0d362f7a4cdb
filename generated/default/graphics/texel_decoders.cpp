// The eleven stored texel layouts, decoded into 32-bit texels.
//
// Index:
//   [SECTION] 16-bit texels
//   [SECTION] walking tiles and rows
//   [SECTION] palettes
//   [SECTION] the decoders

#include "generated/default/graphics/texel_decoders.h"

#include <algorithm>

namespace orvane::main_image {
namespace {

constexpr uint32_t kOutputTexelBytes = 4;

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] 16-bit texels
//-----------------------------------------------------------------------------

void DecodeTexel16(uint16_t value, uint8_t* out) {
  if (value & 0x8000) {
    // Opaque 5-5-5: each channel widened by repeating its top bits.
    const auto widen5 = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
    out[0] = 0xFF;
    out[1] = widen5((value >> 10) & 0x1F);
    out[2] = widen5((value >> 5) & 0x1F);
    out[3] = widen5(value & 0x1F);
    return;
  }
  // 3-bit alpha over 4-4-4 colour.
  out[0] = uint8_t(((value >> 12) & 0x7) * 255 / 7);
  out[1] = uint8_t(((value >> 8) & 0xF) * 17);
  out[2] = uint8_t(((value >> 4) & 0xF) * 17);
  out[3] = uint8_t((value & 0xF) * 17);
}

//-----------------------------------------------------------------------------
// [SECTION] walking tiles and rows
//-----------------------------------------------------------------------------

namespace {

uint32_t CeilDiv(uint32_t a, uint32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// Every texel of the image that the tiles of `rows` rows cover, tile by tile:
// `texel(tile, j, out)` decodes texel j (row by row inside the tile) of the
// tile whose stored bytes start at `tile`.
template <typename Texel>
void WalkTiles(const TexelLayout& layout, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows,
               Texel texel) {
  const uint32_t tiles_per_band = CeilDiv(width, layout.tile_width);
  uint32_t tile = texels;
  for (uint32_t band_y = 0; band_y < rows; band_y += layout.tile_height) {
    for (uint32_t t = 0; t < tiles_per_band; ++t, tile += layout.tile_bytes) {
      const uint32_t tile_x = t * layout.tile_width;
      // A tile at the right or bottom edge is decoded only inside the image.
      const uint32_t columns = std::min(layout.tile_width, width - tile_x);
      const uint32_t lines = std::min(layout.tile_height, rows - band_y);
      for (uint32_t r = 0; r < lines; ++r) {
        uint8_t* row = HostOf(out + ((band_y + r) * width + tile_x) * kOutputTexelBytes);
        for (uint32_t col = 0; col < columns; ++col) {
          texel(tile, r * layout.tile_width + col, row + col * kOutputTexelBytes);
        }
      }
    }
  }
}

// Texel n of the rows is source texel n: `texel(n, out)`.
template <typename Texel>
void WalkRows(uint32_t out, uint32_t width, uint32_t rows, Texel texel) {
  const uint32_t count = width * rows;
  uint8_t* to = HostOf(out);
  for (uint32_t n = 0; n < count; ++n) texel(n, to + n * kOutputTexelBytes);
}

// The four bytes at `from` stored in the order `order` names.
void Reorder(const uint8_t* from, uint8_t* out, const uint8_t (&order)[4]) {
  for (int i = 0; i < 4; ++i) out[i] = from[order[i]];
}

constexpr uint8_t kLastFirst[4] = {3, 0, 1, 2};
constexpr uint8_t kAsStored[4] = {0, 1, 2, 3};
constexpr uint8_t kReversed[4] = {3, 2, 1, 0};

// A 4-bit index: the high or the low nibble first.
enum class NibbleOrder { kHighFirst, kLowFirst };

uint32_t Nibble(uint32_t bytes, uint32_t index, NibbleOrder order) {
  const uint8_t pair = *HostOf(bytes + index / 2);
  const bool high = (index % 2 == 0) == (order == NibbleOrder::kHighFirst);
  return high ? pair >> 4 : pair & 0xF;
}

//-----------------------------------------------------------------------------
// [SECTION] palettes
//-----------------------------------------------------------------------------

// A palette of 16-bit entries, or of 4-byte entries in a byte order. An
// index past the palette block leaves the texel as it is.
struct Palette16 {
  uint32_t entries;
  uint32_t count;
  void operator()(uint32_t index, uint8_t* out) const {
    if (index < count) DecodeTexel16(gp<be<uint16_t>>(entries + index * 2)->get(), out);
  }
};

struct Palette32 {
  uint32_t entries;
  uint32_t count;
  const uint8_t (&order)[4];
  void operator()(uint32_t index, uint8_t* out) const {
    if (index < count) Reorder(HostOf(entries + index * 4), out, order);
  }
};

}  // namespace

uint32_t RowsInsideBlock(const TexelLayout& layout, uint32_t width, uint32_t size) {
  if (width == 0) return 0;
  if (layout.tile_width == 0) {
    // Rows are packed one after another, 4-bit rows too.
    const uint64_t rows = uint64_t{size} * 8 / (uint64_t{width} * layout.texel_bits);
    return uint32_t(std::min<uint64_t>(rows, 0xFFFFFFFF));
  }
  const uint64_t band_bytes = uint64_t{CeilDiv(width, layout.tile_width)} * layout.tile_bytes;
  return uint32_t(std::min<uint64_t>(size / band_bytes * layout.tile_height, 0xFFFFFFFF));
}

//-----------------------------------------------------------------------------
// [SECTION] the decoders
//-----------------------------------------------------------------------------

void DecodeTiled32Planar(GuestContext&, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows) {
  // Alpha and red in the first 32 bytes of a tile, green and blue in the rest.
  WalkTiles(kTiled32Planar, texels, out, width, rows, [](uint32_t tile, uint32_t j, uint8_t* to) {
    const uint8_t* first = HostOf(tile + 2 * j);
    const uint8_t* second = HostOf(tile + 32 + 2 * j);
    to[0] = first[0];
    to[1] = first[1];
    to[2] = second[0];
    to[3] = second[1];
  });
}

void DecodeTiled16(GuestContext&, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows) {
  WalkTiles(kTiled16, texels, out, width, rows, [](uint32_t tile, uint32_t j, uint8_t* to) {
    DecodeTexel16(gp<be<uint16_t>>(tile + 2 * j)->get(), to);
  });
}

void DecodeTiledIndex8(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries) {
  const Palette16 entry{palette, palette_entries};
  WalkTiles(kTiledIndex8, texels, out, width, rows,
            [&](uint32_t tile, uint32_t j, uint8_t* to) { entry(*HostOf(tile + j), to); });
}

void DecodeTiledIndex4(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries) {
  const Palette16 entry{palette, palette_entries};
  WalkTiles(kTiledIndex4, texels, out, width, rows, [&](uint32_t tile, uint32_t j, uint8_t* to) {
    entry(Nibble(tile, j, NibbleOrder::kHighFirst), to);
  });
}

void DecodeBlock32(GuestContext&, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows) {
  WalkTiles(kBlock32, texels, out, width, rows,
            [](uint32_t tile, uint32_t j, uint8_t* to) { Reorder(HostOf(tile + 4 * j), to, kLastFirst); });
}

void DecodeBlockIndex8(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries) {
  const Palette32 entry{palette, palette_entries, kLastFirst};
  WalkTiles(kBlockIndex8, texels, out, width, rows,
            [&](uint32_t tile, uint32_t j, uint8_t* to) { entry(*HostOf(tile + j), to); });
}

void DecodeBlockIndex4(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                       uint32_t rows, uint32_t palette_entries) {
  const Palette32 entry{palette, palette_entries, kLastFirst};
  WalkTiles(kBlockIndex4, texels, out, width, rows, [&](uint32_t tile, uint32_t j, uint8_t* to) {
    entry(Nibble(tile, j, NibbleOrder::kLowFirst), to);
  });
}

void CopyLinear32(GuestContext&, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows) {
  WalkRows(out, width, rows, [&](uint32_t n, uint8_t* to) { Reorder(HostOf(texels + 4 * n), to, kAsStored); });
}

void DecodeLinear32Reversed(GuestContext&, uint32_t texels, uint32_t out, uint32_t width, uint32_t rows) {
  WalkRows(out, width, rows, [&](uint32_t n, uint8_t* to) { Reorder(HostOf(texels + 4 * n), to, kReversed); });
}

void DecodeLinearIndex8(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                        uint32_t rows, uint32_t palette_entries) {
  const Palette32 entry{palette, palette_entries, kReversed};
  WalkRows(out, width, rows, [&](uint32_t n, uint8_t* to) { entry(*HostOf(texels + n), to); });
}

void DecodeLinearIndex4(GuestContext&, uint32_t texels, uint32_t palette, uint32_t out, uint32_t width,
                        uint32_t rows, uint32_t palette_entries) {
  const Palette32 entry{palette, palette_entries, kReversed};
  WalkRows(out, width, rows,
           [&](uint32_t n, uint8_t* to) { entry(Nibble(texels, n, NibbleOrder::kLowFirst), to); });
}

XRT_GUEST_ROUTINE(sym::DecodeTiled32Planar, DecodeTiled32Planar);
XRT_GUEST_ROUTINE(sym::DecodeTiled16, DecodeTiled16);
XRT_GUEST_ROUTINE(sym::DecodeTiledIndex8, DecodeTiledIndex8);
XRT_GUEST_ROUTINE(sym::DecodeTiledIndex4, DecodeTiledIndex4);
XRT_GUEST_ROUTINE(sym::DecodeBlock32, DecodeBlock32);
XRT_GUEST_ROUTINE(sym::DecodeBlockIndex8, DecodeBlockIndex8);
XRT_GUEST_ROUTINE(sym::DecodeBlockIndex4, DecodeBlockIndex4);
XRT_GUEST_ROUTINE(sym::CopyLinear32, CopyLinear32);
XRT_GUEST_ROUTINE(sym::DecodeLinear32Reversed, DecodeLinear32Reversed);
XRT_GUEST_ROUTINE(sym::DecodeLinearIndex8, DecodeLinearIndex8);
XRT_GUEST_ROUTINE(sym::DecodeLinearIndex4, DecodeLinearIndex4);

}  // namespace orvane::main_image
