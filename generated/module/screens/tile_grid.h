#pragma once
// The screens' full-screen grid: 80 tiles of sprite 368, eight columns by ten
// rows of 32 pixels, each placed by its corner so that the grid covers 256 by
// 320 pixels from (0, 0). Tiles the draw list refuses are skipped.

#include <cstdint>

#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

inline constexpr uint32_t kGridTileSprite = 368;
inline constexpr uint32_t kGridColumns = 8, kGridTiles = 80;
inline constexpr int32_t kGridTileSize = 0x200000;  // 32 pixels

// Draws the grid at `layer` and hands each drawn tile to `dress`.
template <typename Dress>
void DrawTileGrid(GuestContext& c, uint32_t layer, Dress&& dress) {
  for (uint32_t n = 0; n < kGridTiles; ++n) {
    const int32_t x = static_cast<int32_t>(n % kGridColumns) * kGridTileSize;
    const int32_t y = static_cast<int32_t>(n / kGridColumns) * kGridTileSize;
    const gp<SpriteCommand> tile = DrawSprite(c, kGridTileSprite, x, y, layer);
    if (!tile) continue;
    dress(tile);
    tile->x = tile->reference_x.get();
    tile->y = tile->reference_y.get();
  }
}

}  // namespace orvane::module
