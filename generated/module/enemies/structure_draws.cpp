// The draws of the structures J and K and of the decorations L, M, N and O:
// three strips of animation frames side by side, fixed sprite sets placed by
// the offset tables of the module's data, and a grid of tiles.
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/layer_targets.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace structure_draws {

constexpr uint32_t kFrameMask = 15;
constexpr uint32_t kStripSprites[] = {1460, 1476, 1492};
constexpr int32_t kStripOffsets[] = {0, 0x400000, 0x540000};  // 0, 64 and 84 pixels

uint32_t LayerOf(gp<ObjectRecord> object) { return static_cast<uint32_t>(BaseDrawOrder(object)); }

// The three strips of frame `frame` side by side from (x, y).
void DrawStrips(GuestContext& c, uint32_t frame, int32_t x, int32_t y, uint32_t layer) {
  for (size_t i = 0; i < std::size(kStripSprites); ++i) {
    DrawSprite(c, kStripSprites[i] + (frame & kFrameMask), AddWrap(x, kStripOffsets[i]), y, layer);
  }
}

// A sprite placed by its corner at the point it was drawn at, with the
// colour `colour`.
void DrawTinted(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t colour) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  PlaceByCorner(sprite);
  if (sprite) sprite->colour = colour;
}

// Pair `i` of a table of 16-bit pixel offsets, as 16.16 values.
struct Offset {
  int32_t dx, dy;
};
Offset OffsetAt(const GuestContext& c, DataSymbol table, uint32_t i) {
  const gp<be<int16_t>> pairs = c.Data<be<int16_t>>(table);
  return {pairs[2 * i].get() * kUnit, pairs[2 * i + 1].get() * kUnit};
}

// A decoration sprite in the shadow mode, placed by its corner.
void DrawShadowed(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  PlaceByCorner(sprite);
  FlagSprite(c, sprite, kShadowPattern);
}

}  // namespace structure_draws

void Unit29XJDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  const gp<Unit29XJWork> w = LayerWork<Unit29XJWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const uint32_t layer = LayerOf(object);
  for (const uint32_t id : {1516u, 1517u, 1518u}) DrawSprite(c, id, at.x, at.y, layer);
  // The strips' frame counter is the second start word.
  DrawStrips(c, w->start_words[1], SubWrap(at.x, 30 * kUnit), at.y, layer);
}

void Unit29XKDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  const gp<Unit29XKWork> w = LayerWork<Unit29XKWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  const uint32_t layer = LayerOf(object);
  // The open set follows the closed one in the sprite ids.
  const uint32_t first = w->open_set.get() != 0 ? 1512 : 1508;
  const uint32_t tint = w->tint;
  DrawTinted(c, first, at.x, at.y, layer, tint);
  DrawTinted(c, first + 1, AddWrap(at.x, 0x300000), at.y, layer, tint);
  DrawTinted(c, first + 2, AddWrap(at.x, 0x100000), at.y, layer, tint);
  DrawTinted(c, first + 3, at.x, at.y, layer, tint);
}

void Unit29XLDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  const gp<Unit29XLWork> w = LayerWork<Unit29XLWork>(object);
  const ScreenPoint at = ToScreen(object, w->pos_x, w->pos_y);
  DrawStrips(c, static_cast<uint32_t>(w->frame.get()), at.x, at.y, LayerOf(object));
}

void Unit29XMDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  const gp<Unit29XMWork> w = LayerWork<Unit29XMWork>(object);
  const uint32_t id = 1428 + (static_cast<uint32_t>(w->frame.get()) & kFrameMask);
  const bool mirrored = w->mirrored.get() != 0;
  const uint32_t layer = LayerOf(object);
  // The placement ignores the view: the decoration sits on the screen.
  for (uint32_t i = 0; i < 9; ++i) {
    const Offset o = OffsetAt(c, sym::Unit29XMOffsets, i);
    const int32_t x = mirrored ? SubWrap(w->pos_x, o.dx) : AddWrap(w->pos_x, o.dx);
    const gp<SpriteCommand> sprite = DrawSprite(c, id, x, AddWrap(w->pos_y, o.dy), layer);
    if (mirrored) MirrorSprite(sprite, 1);
  }
}

void Unit29XNDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  constexpr uint32_t kTileLayer = 7;
  constexpr int32_t kTile = 0x800000;  // 128 pixels
  const gp<Unit29XNWork> w = LayerWork<Unit29XNWork>(object);
  const int32_t clock = w->clock_copy;
  if (!((clock >= 95 && clock <= 167) || clock >= 1121)) return;
  const GameBlock block(object->game_block);
  const uint32_t id = 1543 + (static_cast<uint32_t>(w->frame.get()) & kFrameMask);
  const int32_t x0 = AddWrap(SubWrap(w->pos_x, block.view_x()), 0x200000);
  const int32_t y0 = SubWrap(w->pos_y, block.view_y());
  for (int32_t row = 0; row < 4; ++row) {
    const int32_t y = AddWrap(y0, row * kTile);
    for (int32_t column = 0; column < 3; ++column) {
      const int32_t x = AddWrap(x0, column * kTile);
      if (x <= -0x800000 || x >= 0x1700000 || y <= -0x800000 || y >= 0x1C00000) continue;
      PlaceByCorner(DrawSprite(c, id, SubWrap(x, 0x200000), y, kTileLayer));
    }
  }
}

void Unit29XODraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace structure_draws;
  const gp<Unit29XOWork> w = LayerWork<Unit29XOWork>(object);
  const GameBlock block(object->game_block);
  const int32_t x = SubWrap(w->pos_x, block.view_x());
  const int32_t y = SubWrap(w->pos_y, block.view_y());
  switch (w->mode.get()) {
    case 0:
      for (uint32_t i = 0; i < 6; ++i) {
        const Offset o = OffsetAt(c, sym::Unit29XOOffsetsA, i);
        DrawShadowed(c, 1559 + i, AddWrap(x, o.dx - 14 * kUnit), AddWrap(y, o.dy + kUnit), 10);
      }
      break;
    case 1:
      for (uint32_t i = 0; i < 13; ++i) {
        const Offset o = OffsetAt(c, sym::Unit29XOOffsetsB, i);
        DrawShadowed(c, 1565 + i, AddWrap(x, o.dx), AddWrap(y, o.dy), 10);
      }
      break;
    default:
      for (int32_t row = 0; row < 10; ++row) {
        for (uint32_t i = 0; i < 2; ++i) {
          const Offset o = OffsetAt(c, sym::Unit29XOOffsetsC, i);
          DrawShadowed(c, 1578 + i, AddWrap(x, o.dx), AddWrap(AddWrap(y, o.dy), row * 32 * kUnit), 8);
        }
      }
      break;
  }
}

XRT_GUEST_ROUTINE(sym::Unit29XJ_Draw, Unit29XJDraw);
XRT_GUEST_ROUTINE(sym::Unit29XK_Draw, Unit29XKDraw);
XRT_GUEST_ROUTINE(sym::Unit29XL_Draw, Unit29XLDraw);
XRT_GUEST_ROUTINE(sym::Unit29XM_Draw, Unit29XMDraw);
XRT_GUEST_ROUTINE(sym::Unit29XN_Draw, Unit29XNDraw);
XRT_GUEST_ROUTINE(sym::Unit29XO_Draw, Unit29XODraw);

}  // namespace orvane::module
