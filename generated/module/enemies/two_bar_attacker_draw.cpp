// The two-bar attacker's drawing: a backdrop behind everything, the
// animated core, the side pieces of the bar in force and the centre column,
// each placed by its part's offset and tinted with the attacker's colour.
// The pieces on the right are the left ones mirrored.
#include <cstdint>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/two_bar_attacker.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBackdropSprite = 15803;
// Base id of a run of frames, as are the lower side and centre leg ids: Piece adds the frame
// number to them. The other ids are drawn with frame 0 only.
constexpr uint32_t kCoreSprite = 14302;
constexpr uint32_t kUpperSideSprite = 14409;
constexpr uint32_t kLowerSideSprite = 14410;
// The steps table is read at indexes 0 to 5, so this must not exceed its length.
constexpr uint32_t kLowerSideSteps = 6;
constexpr uint32_t kSecondBarUpperLeft = 14416, kSecondBarUpperRight = 14417;
constexpr uint32_t kSecondBarLowerLeft = 14418, kSecondBarLowerRight = 14419;
constexpr uint32_t kCentreLegSprite = 14421;
constexpr uint32_t kCentreSprite = 14415, kCentreTopSprite = 14420, kCentreMiddleSprite = 14414;

// Part k's offset, stored in tenths.
int32_t PartX(gp<Unit29_132Work> w, uint32_t k) { return w->parts[k].snapshots[0].offset_x_tenths / 10; }
// The division truncates toward zero: 15 tenths give 1 and -15 give -1. The result joins
// fixed-point sums as it is, without PixelsToFixed.
int32_t PartY(gp<Unit29_132Work> w, uint32_t k) { return w->parts[k].snapshots[0].offset_y_tenths / 10; }

// A signed byte of one of the drawing's tables.
int32_t TableByte(const GuestContext& c, DataSymbol table, uint32_t i) {
  // Read as signed, so a byte of 0xF0 gives -16. The index is not checked here; callers must keep
  // it inside the table.
  return *gp<int8_t>(c.Address(table) + i);
}

struct TwoBarPainter {
  GuestContext& c;
  gp<Unit29_132Work> w;
  int32_t order;

  // Frame `frame` of the piece whose first sprite has the base id `first`,
  // at (dx, dy) from the centre in the attacker's colour, mirrored or not.
  void Piece(uint32_t first, int32_t frame, int32_t dx, int32_t dy, bool mirrored = false) const {
    const gp<SpriteCommand> s = DrawSprite(c, first + static_cast<uint32_t>(frame), AddWrap(w->pos_x, dx),
                                           AddWrap(w->pos_y, dy), static_cast<uint32_t>(order));
    // DrawSprite may return no command; the piece is then skipped and the others are still drawn.
    if (!s) return;
    s->colour = w->tint.get();
    if (mirrored) MirrorSprite(s, 1);
  }
};

}  // namespace

void Unit29_132Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  const int32_t order = BaseDrawOrder(object);
  const TwoBarPainter paint{c, w, order};

  // Drawn outside Piece because it takes the shadow pattern instead of the tint. It sits one draw
  // order below the pieces and follows the position alone, with no part offset.
  FlagSprite(c,
             DrawSprite(c, kBackdropSprite, AddWrap(w->pos_x, PixelsToFixed(24)), AddWrap(w->pos_y, PixelsToFixed(-96)),
                        static_cast<uint32_t>(SubWrap(order, 1))),
             kShadowPattern);

  // The frame counter selects a step value, and that value picks both the sprite and its x, y byte
  // pair: a value of 3 draws sprite 14305 with offset bytes 6 and 7.
  const int32_t v = TableByte(c, sym::TwoBarCoreSteps, static_cast<uint32_t>(w->anim_frame_a.get()));
  const uint32_t core = static_cast<uint32_t>(2 * v);
  paint.Piece(kCoreSprite, v, PixelsToFixed(TableByte(c, sym::TwoBarCoreOffsets, core)),
              AddWrap(PixelsToFixed(TableByte(c, sym::TwoBarCoreOffsets, core + 1) - 28), PartY(w, 3)));

  if (w->second_bar == 0) {
    const int32_t dx = TableByte(c, sym::TwoBarUpperSideOffset, 0);
    const int32_t dy = TableByte(c, sym::TwoBarUpperSideOffset, 1);
    // Only the table and constant parts of x are negated for the right side: dx = 4 gives -12 and
    // 12 pixels. Parts 6 and 7 each add their own offset with its sign unchanged.
    paint.Piece(kUpperSideSprite, 0, AddWrap(PixelsToFixed(dx - 16), PartX(w, 6)), AddWrap(PixelsToFixed(dy - 44), PartY(w, 6)));
    paint.Piece(kUpperSideSprite, 0, AddWrap(PixelsToFixed(16 - dx), PartX(w, 7)), AddWrap(PixelsToFixed(dy - 44), PartY(w, 7)), true);

    // The unsigned remainder keeps the index within 0 to 5 for any count: 14 gives 2, and even -1
    // gives 3.
    const uint32_t step = static_cast<uint32_t>(w->anim_count_b.get()) % kLowerSideSteps;
    const int32_t s = TableByte(c, sym::TwoBarLowerSideSteps, step);
    const int32_t ldx = TableByte(c, sym::TwoBarLowerSideOffsets, static_cast<uint32_t>(2 * s));
    const int32_t ldy = TableByte(c, sym::TwoBarLowerSideOffsets, static_cast<uint32_t>(2 * s + 1));
    paint.Piece(kLowerSideSprite, s, AddWrap(PixelsToFixed(ldx - 28), PartX(w, 4)), AddWrap(PixelsToFixed(ldy + 4), PartY(w, 4)));
    paint.Piece(kLowerSideSprite, s, AddWrap(PixelsToFixed(28 - ldx), PartX(w, 5)), AddWrap(PixelsToFixed(ldy + 4), PartY(w, 5)), true);
  } else {
    // These pieces have separate left and right sprites, so none is mirrored. They keep the part
    // numbers of the first bar's pieces: 6 and 7 above, 4 and 5 below.
    paint.Piece(kSecondBarUpperLeft, 0, AddWrap(PixelsToFixed(-16), PartX(w, 6)), AddWrap(PixelsToFixed(-28), PartY(w, 6)));
    paint.Piece(kSecondBarUpperRight, 0, AddWrap(PixelsToFixed(16), PartX(w, 7)), AddWrap(PixelsToFixed(-28), PartY(w, 7)));
    paint.Piece(kSecondBarLowerLeft, 0, AddWrap(PixelsToFixed(-48), PartX(w, 4)), AddWrap(PixelsToFixed(-4), PartY(w, 4)));
    paint.Piece(kSecondBarLowerRight, 0, AddWrap(PixelsToFixed(48), PartX(w, 5)), AddWrap(PixelsToFixed(-4), PartY(w, 5)));
  }

  // No steps table here: the frame number indexes the offset pairs directly, so frame 2 reads
  // bytes 4 and 5 and draws sprite 14423.
  const uint32_t fc = static_cast<uint32_t>(2 * w->anim_frame_c.get());
  paint.Piece(kCentreLegSprite, w->anim_frame_c, PixelsToFixed(TableByte(c, sym::TwoBarCentreOffsets, fc) - 4),
              AddWrap(PixelsToFixed(TableByte(c, sym::TwoBarCentreOffsets, fc + 1) + 16), PartY(w, 0)));
  // The mirrored leg runs on its own frame number, so the two legs can show different frames. Its
  // x is negated: a byte of 10 puts the legs at 6 and -6 when both frames match.
  const uint32_t fd = static_cast<uint32_t>(2 * w->anim_frame_d.get());
  paint.Piece(kCentreLegSprite, w->anim_frame_d, PixelsToFixed(4 - TableByte(c, sym::TwoBarCentreOffsets, fd)),
              AddWrap(PixelsToFixed(TableByte(c, sym::TwoBarCentreOffsets, fd + 1) + 16), PartY(w, 0)), true);
  // Shares part 0 with both legs, so they shift together vertically; the top and middle pieces
  // follow parts 2 and 1.
  paint.Piece(kCentreSprite, 0, 0, PartY(w, 0));
  paint.Piece(kCentreTopSprite, 0, 0, AddWrap(PixelsToFixed(-8), PartY(w, 2)));
  paint.Piece(kCentreMiddleSprite, 0, 0, AddWrap(PixelsToFixed(4), PartY(w, 1)));
}

XRT_GUEST_ROUTINE(sym::Unit29_132_Draw, Unit29_132Draw);

}  // namespace orvane::module
