// The multi-sprite draws of the layer types: fixed arrangements of sprites
// around the object's screen point, each placed by its top-left corner and
// given the target's tint, for the shootable targets D, F, G and H, the
// opening structure E and the drifting decoration A.
#include <cstdint>

#include "generated/module/enemies/layer_targets.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A's init sets no draw order, so its draw passes this fixed priority instead of the object's own.
constexpr uint32_t kDecorationPriority = 9;

struct PiecePlace {
  // Offsets are scaled by kUnit when drawn; a negative dx puts the corner left of the object's
  // point.
  uint32_t sprite;
  int32_t dx, dy;  // whole pixels
};

// Sprite `sprite` (a base id) with its corner at (x, y), tinted unless the
// tint is kKeepTint.
constexpr uint32_t kKeepTint = 0xFFFFFFFF;
// The tint is written only to a sprite command that was really obtained. A tint equal to kKeepTint
// leaves the colour as DrawSprite set it. The command is returned so that a caller can change it
// further, as E does to mirror a piece.
gp<SpriteCommand> DrawLayerPiece(GuestContext& c, uint32_t sprite, int32_t x, int32_t y, uint32_t priority,
                            uint32_t tint = kKeepTint) {
  const gp<SpriteCommand> piece = DrawSprite(c, sprite, x, y, priority);
  PlaceByCorner(piece);
  if (piece && tint != kKeepTint) piece->colour = tint;
  return piece;
}

// The piece count comes from the array's type, so F's sets of four and H's set of five share this
// loop without a separate length.
template <size_t N>
void DrawLayerPieces(GuestContext& c, const PiecePlace (&pieces)[N], ScreenPoint at, uint32_t priority,
                uint32_t tint) {
  for (const PiecePlace& p : pieces) {
    DrawLayerPiece(c, p.sprite, AddWrap(at.x, p.dx * kUnit), AddWrap(at.y, p.dy * kUnit), priority, tint);
  }
}

// The draw order is signed, but DrawSprite's priority is passed as an unsigned word.
uint32_t TargetPriority(gp<ObjectRecord> object) { return static_cast<uint32_t>(BaseDrawOrder(object)); }

// A template because each type has its own work area; W needs only pos_x and pos_y. Callers
// convert the point once, so all pieces of a draw share it.
template <typename W>
ScreenPoint ScreenOf(gp<ObjectRecord> object, gp<W> w) {
  return ToScreen(object, w->pos_x, w->pos_y);
}

}  // namespace

void Unit29XADraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XAWork> w = LayerWork<Unit29XAWork>(object);
  const ScreenPoint at = ScreenOf(object, w);
  // A's single sprite is drawn at the point itself, without the corner placement the other draws
  // use. The mask keeps the alpha to 8 bits, so that it cannot spill beyond its field when shifted
  // in beside the pattern bits; the init's 128 goes in as 0x80.
  const gp<SpriteCommand> sprite =
      DrawSprite(c, 1604 + static_cast<uint32_t>(w->frame.get()), at.x, at.y, kDecorationPriority);
  FlagSprite(c, sprite, kAdditivePattern | (w->alpha.get() & 0xFF) << kFadeShift);
}

void Unit29XDDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XDWork> w = LayerWork<Unit29XDWork>(object);
  const ScreenPoint at = ScreenOf(object, w);
  const uint32_t priority = TargetPriority(object);
  // The table holds dx, dy pairs of signed 16-bit pixels: sprite 1588, the last, reads entries 6
  // and 7.
  const gp<be<int16_t>> offsets = c.Data<be<int16_t>>(sym::Unit29XDOffsets);
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t dx = offsets[2 * i].get(), dy = offsets[2 * i + 1].get();
    DrawLayerPiece(c, 1585 + i, AddWrap(at.x, dx * kUnit), AddWrap(at.y, dy * kUnit), priority, w->tint);
  }
}

void Unit29XEDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XEWork> w = LayerWork<Unit29XEWork>(object);
  const ScreenPoint at = ScreenOf(object, w);
  const uint32_t priority = TargetPriority(object);
  // Three offsets move the parts separately: upper raises the top piece, side pushes the two side
  // pieces apart, and lower shifts the three base pieces down together. None of the pieces is
  // given a tint, so their colours stay as drawn.
  const int32_t lower = w->lower_offset, side = w->side_offset, upper = w->upper_offset;
  DrawLayerPiece(c, 1584, AddWrap(at.x, 40 * kUnit), SubWrap(SubWrap(at.y, upper), 40 * kUnit), priority);
  // With a side offset of 10 pixels the left piece stands at x - 94 and the right one at x + 135.
  DrawLayerPiece(c, 1583, SubWrap(SubWrap(at.x, side), 84 * kUnit), SubWrap(at.y, 25 * kUnit), priority);
  // The right side piece is the left one mirrored.
  MirrorSprite(DrawLayerPiece(c, 1583, AddWrap(AddWrap(at.x, side), 125 * kUnit), SubWrap(at.y, 25 * kUnit), priority),
               1);
  // Both smaller base pieces are placed from this line, 48 pixels above it, so they keep their
  // place on the base as it moves.
  const int32_t base_y = AddWrap(at.y, lower);
  DrawLayerPiece(c, 1580, at.x, base_y, priority);
  DrawLayerPiece(c, 1581, AddWrap(at.x, 12 * kUnit), SubWrap(base_y, 48 * kUnit), priority);
  DrawLayerPiece(c, 1582, AddWrap(at.x, 108 * kUnit), SubWrap(base_y, 48 * kUnit), priority);
}

void Unit29XFDraw(GuestContext& c, gp<ObjectRecord> object) {
  static constexpr PiecePlace kFirstSet[] = {{1535, 0, 0}, {1536, 4, 248}, {1537, 16, 0}, {1538, 72, 0}};
  static constexpr PiecePlace kSecondSet[] = {{1539, 0, 0}, {1540, 4, 248}, {1541, -56, 0}, {1542, -80, 0}};
  const gp<Unit29XFWork> w = LayerWork<Unit29XFWork>(object);
  // Variant 0 takes the first set, any other value the second, whose last two pieces lie to the
  // left instead of the right. Both sets must have the same number of pieces: otherwise the choice
  // would yield a plain pointer, which DrawLayerPieces cannot take.
  DrawLayerPieces(c, w->variant.get() == 0 ? kFirstSet : kSecondSet, ScreenOf(object, w), TargetPriority(object),
             w->tint);
}

void Unit29XGDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XGWork> w = LayerWork<Unit29XGWork>(object);
  const ScreenPoint at = ScreenOf(object, w);
  const uint32_t priority = TargetPriority(object);
  // Two parallel tables: piece i takes its offsets from words 2i and 2i + 1 and its sprite from
  // word i, as a number added to 1525. The last piece, 14, reads offsets 28 and 29.
  const gp<be<int32_t>> offsets = c.Data<be<int32_t>>(sym::Unit29XGOffsets);
  const gp<be<uint32_t>> sprites = c.Data<be<uint32_t>>(sym::Unit29XGSprites);
  for (uint32_t i = 0; i < 15; ++i) {
    const int32_t dx = offsets[2 * i].get(), dy = offsets[2 * i + 1].get();
    // These offsets are full 32-bit words, so the scaling wraps explicitly; a plain signed product
    // could overflow, which C++ leaves undefined.
    DrawLayerPiece(c, 1525 + sprites[i].get(), AddWrap(at.x, MulWrap(dx, kUnit)), AddWrap(at.y, MulWrap(dy, kUnit)),
              priority, w->tint);
  }
}

void Unit29XHDraw(GuestContext& c, gp<ObjectRecord> object) {
  static constexpr PiecePlace kPieces[] = {
      {1520, 0, 0}, {1521, 72, 0}, {1522, 44, 136}, {1523, -24, 0}, {1524, 112, 0}};
  const gp<Unit29XHWork> w = LayerWork<Unit29XHWork>(object);
  DrawLayerPieces(c, kPieces, ScreenOf(object, w), TargetPriority(object), w->tint);
}

XRT_GUEST_ROUTINE(sym::Unit29XA_Draw, Unit29XADraw);
XRT_GUEST_ROUTINE(sym::Unit29XD_Draw, Unit29XDDraw);
XRT_GUEST_ROUTINE(sym::Unit29XE_Draw, Unit29XEDraw);
XRT_GUEST_ROUTINE(sym::Unit29XF_Draw, Unit29XFDraw);
XRT_GUEST_ROUTINE(sym::Unit29XG_Draw, Unit29XGDraw);
XRT_GUEST_ROUTINE(sym::Unit29XH_Draw, Unit29XHDraw);

}  // namespace orvane::module
