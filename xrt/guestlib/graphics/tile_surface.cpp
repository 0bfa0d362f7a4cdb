/*
 * Copies blocks from a linear guest source into a tiled guest surface. TileSurface settles the
 * rectangle and point, refuses what it can't serve, then walks the blocks twice with ForEachBlock:
 * once to check each tiled offset against the surface's memory, once to copy. The first walk
 * writes nothing, so a refusal leaves the surface untouched.
 */
#include "xrt/guestlib/graphics/tile_surface.h"

#include <bit>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/guest_bytes.h"
#include "xrt/video/tiled_address.h"

namespace xrt::graphics {
namespace {

spdlog::logger* GraphicsLog() {
  static spdlog::logger* logger = GetLoggerRaw("graphics");
  return logger;
}

// The largest block the tiled layout has: 16 bytes (2^4).
constexpr uint32_t kLargestBlock = 16;
// A tiled level's memory holds whole tiles of 32 block rows.
constexpr uint32_t kTileRows = 32;

// Calls `visit(destination offset, source offset)` for each block of the
// copy, row by row, until it returns false.
template <typename Visit>
void ForEachBlock(uint32_t x, uint32_t y, const GuestRect& rect, uint32_t width, uint32_t source_pitch,
                  uint32_t log2_bytes, Visit visit) {
  // TileSurface has ruled out negative and inverted edges by now, so the casts keep the values.
  const uint32_t columns = uint32_t(rect.right - rect.left);
  const uint32_t rows = uint32_t(rect.bottom - rect.top);
  for (uint32_t j = 0; j < rows; ++j) {
    // 64-bit, since row times pitch can pass 32 bits. With top 2, j 1, pitch 256, left 3 and
    // 4-byte blocks, the row's first block lies at 3 * 256 + (3 << 2) = 780.
    const uint64_t source_row = uint64_t{uint32_t(rect.top) + j} * source_pitch;
    for (uint32_t i = 0; i < columns; ++i) {
      const uint32_t offset = video::TiledOffset2D(x + i, y + j, width, log2_bytes);
      if (!visit(offset, source_row + (uint64_t{uint32_t(rect.left) + i} << log2_bytes))) return;
    }
  }
}

}  // namespace

void TileSurface(GuestContext& c, uint32_t destination, uint32_t width, uint32_t height, gp<GuestPoint> point,
                 uint32_t source, uint32_t source_pitch, gp<GuestRect> source_rect, uint32_t bytes_per_block) {
  GuestRect rect;
  if (source_rect) {
    rect = *source_rect;
  } else {
    rect.left = 0;
    rect.top = 0;
    rect.right = int32_t(width);
    rect.bottom = int32_t(height);
  }
  const int32_t x = point ? point->x.get() : 0;
  const int32_t y = point ? point->y.get() : 0;
  const int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  const auto refuse = [&](const char* why) {
    XRT_LOG_WARN(GraphicsLog(),
                 "XGTileSurface refused ({}): surface {:08X} of {}x{} blocks of {} bytes, point ({}, {}), "
                 "source {:08X} pitch {}, rectangle ({}, {})-({}, {})",
                 why, destination, width, height, bytes_per_block, x, y, source, source_pitch, left, top, right,
                 bottom);
  };

  // Only powers of two pass, so the trailing zero count below is the exact log2: 8 bytes give 3.
  if (bytes_per_block == 0 || bytes_per_block > kLargestBlock || !std::has_single_bit(bytes_per_block)) {
    return refuse("block size");
  }
  const uint32_t log2_bytes = uint32_t(std::countr_zero(bytes_per_block));
  if (!destination || !source) return refuse("null surface or source");
  // With no negative or inverted edge left, the 32-bit differences further down cannot overflow.
  if (left < 0 || top < 0 || right < left || bottom < top || x < 0 || y < 0) return refuse("rectangle");
  if (right == left || bottom == top) return;  // no blocks
  // Widened so that a large point cannot wrap back into range. Four columns at x 6 reach 10 and
  // don't fit a width of 8.
  if (int64_t{x} + (int64_t{right} - left) > int64_t{width} || int64_t{y} + (int64_t{bottom} - top) > int64_t{height}) {
    return refuse("rectangle outside the surface");
  }

  // The surface's memory (its rows rounded up to whole tiles) and the bytes
  // from the rectangle's first block to its last must lie in the guest
  // space, and every tiled block of the copy inside the surface's memory.
  const uint64_t surface_blocks = uint64_t{width} * ((uint64_t{height} + kTileRows - 1) / kTileRows * kTileRows);
  const uint64_t first_read =
      uint64_t{source} + uint64_t{uint32_t(top)} * source_pitch + (uint64_t{uint32_t(left)} << log2_bytes);
  // The last row counts only its own blocks, not a full pitch: 3 rows of 4 four-byte blocks at
  // pitch 256 span 2 * 256 + 16 = 528 bytes. The row count less 1 can't wrap, as empty rectangles
  // have already returned.
  const uint64_t read_bytes =
      uint64_t{uint32_t(bottom - top) - 1} * source_pitch + (uint64_t{uint32_t(right - left)} << log2_bytes);
  // The order matters: the block count is limited before it is shifted into bytes, and first_read
  // is tested before it is cut to 32 bits.
  if (surface_blocks > (crt::kGuestSpaceEnd >> log2_bytes) ||
      !crt::InGuestSpace(destination, surface_blocks << log2_bytes) || first_read >= crt::kGuestSpaceEnd ||
      !crt::InGuestSpace(uint32_t(first_read), read_bytes)) {
    return refuse("memory outside the guest space");
  }
  // For 64x33 blocks of 4 bytes, 33 rows round up to 64, giving 4096 blocks and 16384 bytes.
  const uint64_t surface_bytes = surface_blocks << log2_bytes;
  bool fits = true;
  ForEachBlock(uint32_t(x), uint32_t(y), rect, width, source_pitch, log2_bytes, [&](uint32_t offset, uint64_t) {
    // The offset is that of a block's first byte, so the block's size is added. Returning false
    // ends the walk at the first block that doesn't fit.
    fits = uint64_t{offset} + bytes_per_block <= surface_bytes;
    return fits;
  });
  if (!fits) return refuse("tiled blocks past the surface's memory");

  ForEachBlock(uint32_t(x), uint32_t(y), rect, width, source_pitch, log2_bytes,
               [&](uint32_t offset, uint64_t source_offset) {
                 crt::MoveGuest(c.base, destination + offset, uint32_t(source + source_offset), bytes_per_block);
                 return true;
               });
}

}  // namespace xrt::graphics
