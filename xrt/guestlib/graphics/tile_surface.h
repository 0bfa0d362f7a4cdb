#pragma once
// The graphics library's copy of linear blocks into a tiled surface: the
// inverse of the renderer's de-tiling, block for block.

#include <cstdint>

#include "xrt/kit/graphics_records.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::graphics {

using kit::gp;
using kit::GuestContext;
using kit::GuestPoint;
using kit::GuestRect;

// Copies the blocks of `source_rect` (left, top, right, bottom in blocks,
// right and bottom exclusive; null for width x height blocks) of the linear
// source, whose rows lie `source_pitch` bytes apart, into the tiled
// surface at `destination`, `width` blocks to a row (its pitch) and
// `height` rows, with the rectangle's first block at `point` (x, y in
// blocks; null for the corner). Blocks are `bytes_per_block` bytes: 1, 2,
// 4, 8 or 16.
//
// What can't be served whole is refused with a warning and nothing is
// written: another block size, a null surface or source, a rectangle that
// is inverted, starts left of or above the source, or placed at the point
// doesn't fit inside the surface, a point left of or above the surface,
// memory that leaves the guest space, and a surface whose tiled blocks
// would lie past its memory: `width` blocks by its height rounded up to
// whole tiles of 32 rows, as a tiled level is laid out. An empty rectangle
// copies nothing.
void TileSurface(GuestContext& c, uint32_t destination, uint32_t width, uint32_t height, gp<GuestPoint> point,
                 uint32_t source, uint32_t source_pitch, gp<GuestRect> source_rect, uint32_t bytes_per_block);

}  // namespace xrt::graphics
