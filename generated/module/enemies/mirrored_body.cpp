// The mirrored body's drawing task: a mirrored pair, two inner and two outer
// side pieces (each side the mirror of the other), a centre column and a
// bottom piece, every piece at the owner's base point plus the piece
// table's offsets plus the offset words the owner's routines keep (ten
// times the offset). The task leaves the side pieces' anchors and six
// whole-pixel coordinates in the work area for the owner's logic. Two
// copies can run at once: the plain one and a lit one with a white colour
// word and a blend word.
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/figure_curve_chains.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace mirrored_body {

constexpr uint32_t kLitColour = 0x00FFFFFF;
constexpr int32_t kPieceLayer = 2;
constexpr uint32_t kSides = 2;

// The piece table: pairs of signed words (x, y) in whole pixels, then the
// signed byte offsets (dx, dy) of each frame of the inner and outer side
// pieces and of the bottom piece.
constexpr uint32_t kPairOffset = 0;
constexpr uint32_t kInnerOffset = 8;
constexpr uint32_t kOuterOffset = 16;
constexpr uint32_t kCentre2Offset = 24;
constexpr uint32_t kCentre3Offset = 32;
constexpr uint32_t kBottomOffset = 40;
constexpr uint32_t kInnerFrameOffsets = 56;
constexpr uint32_t kOuterFrameOffsets = 88;
constexpr uint32_t kBottomFrameOffsets = 120;

// The owner's work area.
constexpr uint32_t kBaseX = 4, kBaseY = 8;
constexpr uint32_t kPieceStride = 48;    // the side pieces' frame, anchor and flag words
constexpr uint32_t kOffsetStride = 288;  // the pieces' offset words
constexpr uint32_t kInnerFrame = 0xE0, kInnerAnchor = 0xEC, kInnerAnimated = 0x108;
constexpr uint32_t kOuterFrame = 0x140, kOuterAnchor = 0x14C, kOuterAnimated = 0x168;
constexpr uint32_t kCentre2Frame = 0x1A0, kCentre3Frame = 0x1D0, kBottomFrame = 0x200;
constexpr uint32_t kWholeCoordinates = 0x2D8;         // six words
constexpr uint32_t kPointA = 0x2F8, kPointB = 0x300;  // x, y each
constexpr uint32_t kColumnDrop = 0x374, kBottomDrop = 0x494;
constexpr uint32_t kPairOffsets = 0x5B0, kInnerOffsets = 0x7F0, kOuterOffsets = 0xA30;
constexpr uint32_t kPlainColour = 0xED0;
constexpr uint32_t kLitBlend = 0xEE8, kLitColourWord = 0xEEC;

// Sprites as the first two characters' modules number them.
constexpr uint32_t kPairSprite = 0x3DBD;
constexpr uint32_t kInnerStrip = 0x3DBE, kInnerFixed = 0x4373;
constexpr uint32_t kOuterStrip = 0x3DCE, kOuterFixed = 0x4374;
constexpr uint32_t kColumnSprite = 0x3DDE, kCentre2Strip = 0x3DDF, kCentre3Strip = 0x3DEF;
constexpr uint32_t kBottomStrip = 0x3DFF;

// The owner's offset words hold ten times the offset.
constexpr int32_t kOffsetScale = 10;

be<int32_t>& At(uint32_t address) { return *gp<be<int32_t>>(address); }

struct SidePiece {
  uint32_t frame, anchor, animated, offsets;  // work words
  uint32_t table_offset, frame_offsets;       // piece table
  uint32_t strip, fixed_sprite;
};
constexpr SidePiece kInnerPiece{kInnerFrame,  kInnerAnchor,       kInnerAnimated, kInnerOffsets,
                                kInnerOffset, kInnerFrameOffsets, kInnerStrip,    kInnerFixed};
constexpr SidePiece kOuterPiece{kOuterFrame,  kOuterAnchor,       kOuterAnimated, kOuterOffsets,
                                kOuterOffset, kOuterFrameOffsets, kOuterStrip,    kOuterFixed};

class MirroredBodyFrame {
 public:
  MirroredBodyFrame(GuestContext& c, gp<ObjectRecord> owner, gp<be<uint32_t>> params)
      : c_(c),
        w_(owner->work_address),
        table_(c.Address(sym::MirroredBodyPieces)),
        layer_(AddWrap(AddWrap(owner->draw_order, owner->draw_order_offset), kPieceLayer)),
        colour_(params[0].get()),
        blend_(params[1].get()),
        x0_(W(kBaseX)),
        y0_(W(kBaseY)) {}

  // The pair goes through the group's part-sprite routine, which blends by
  // its blend word whether or not a colour word is named; the other pieces
  // blend only with a colour word. No creator names a blend word alone.
  void DrawPair() {
    for (uint32_t i = 0; i < kSides; ++i) {
      const int32_t s = Sign(i);
      const int32_t x = AddWrap(AddWrap(x0_, PixelsToFixed(MulWrap(s, Table(kPairOffset)))),
                                W(kPairOffsets + kOffsetStride * i) / kOffsetScale);
      const int32_t y = AddWrap(AddWrap(y0_, PixelsToFixed(Table(kPairOffset + 4))),
                                W(kPairOffsets + kOffsetStride * i + 4) / kOffsetScale);
      c_.Call(sym::DrawPartSprite, BuildSpriteId(kPairSprite), x, y, layer_, colour_, blend_,
              Mirrored(i));
    }
  }

  void DrawSidePieces(const SidePiece& piece) {
    for (uint32_t i = 0; i < kSides; ++i) {
      const int32_t s = Sign(i);
      const auto f = static_cast<uint32_t>(W(piece.frame + kPieceStride * i));
      const uint32_t offsets = piece.offsets + kOffsetStride * i;
      const int32_t px = AddWrap(AddWrap(x0_, PixelsToFixed(MulWrap(s, Table(piece.table_offset)))),
                                 W(offsets) / kOffsetScale);
      const int32_t py = AddWrap(AddWrap(y0_, PixelsToFixed(Table(piece.table_offset + 4))),
                                 W(offsets + 4) / kOffsetScale);
      // The anchors left for the owner are taken before the frame's offset.
      W(piece.anchor + kPieceStride * i) = px;
      W(piece.anchor + kPieceStride * i + 4) = py;
      const uint32_t id = W(piece.animated + kPieceStride * i) != 0
                              ? BuildSpriteId(piece.strip) + f
                              : BuildSpriteId(piece.fixed_sprite);
      const int32_t dx = *gp<int8_t>(table_ + piece.frame_offsets + 2 * f);
      const int32_t dy = *gp<int8_t>(table_ + piece.frame_offsets + 2 * f + 1);
      Piece(id, AddWrap(px, PixelsToFixed(MulWrap(s, dx))), AddWrap(py, PixelsToFixed(dy)),
            Mirrored(i));
    }
  }

  void DrawCentreColumn() {
    const int32_t yb = AddWrap(y0_, W(kColumnDrop) / kOffsetScale);
    Piece(BuildSpriteId(kColumnSprite), x0_, yb, 0);
    Piece(BuildSpriteId(kCentre2Strip) + static_cast<uint32_t>(W(kCentre2Frame)),
          AddWrap(x0_, PixelsToFixed(Table(kCentre2Offset))),
          AddWrap(yb, PixelsToFixed(Table(kCentre2Offset + 4))), 0);
    Piece(BuildSpriteId(kCentre3Strip) + static_cast<uint32_t>(W(kCentre3Frame)),
          AddWrap(x0_, PixelsToFixed(Table(kCentre3Offset))),
          AddWrap(yb, PixelsToFixed(Table(kCentre3Offset + 4))), 0);
  }

  void DrawBottom() {
    const auto g = static_cast<uint32_t>(W(kBottomFrame));
    const int32_t dx = *gp<int8_t>(table_ + kBottomFrameOffsets + 2 * g);
    const int32_t dy = *gp<int8_t>(table_ + kBottomFrameOffsets + 2 * g + 1);
    Piece(BuildSpriteId(kBottomStrip) + g,
          AddWrap(x0_, PixelsToFixed(AddWrap(dx, Table(kBottomOffset)))),
          AddWrap(AddWrap(y0_, W(kBottomDrop) / kOffsetScale),
                  PixelsToFixed(AddWrap(dy, Table(kBottomOffset + 4)))),
          0);
  }

  // The whole-pixel coordinates of the two points and of a point between
  // them, for the owner's logic.
  void StoreWholeCoordinates() {
    constexpr int32_t kPixel = 0x10000;
    const int32_t ax = W(kPointA), ay = W(kPointA + 4);
    const int32_t bx = W(kPointB), by = W(kPointB + 4);
    W(kWholeCoordinates) = bx / kPixel;
    W(kWholeCoordinates + 4) = by / kPixel;
    W(kWholeCoordinates + 8) = ax / kPixel;
    W(kWholeCoordinates + 12) = ay / kPixel;
    W(kWholeCoordinates + 16) = SubWrap(bx, SubWrap(bx, ax) / 2) / kPixel;
    W(kWholeCoordinates + 20) = ay / kPixel;
  }

 private:
  // Side 0 is drawn as it stands, side 1 as its mirror.
  static int32_t Sign(uint32_t side) { return side == 0 ? 1 : -1; }
  static uint32_t Mirrored(uint32_t side) { return side == 0 ? 0 : 1; }

  be<int32_t>& W(uint32_t offset) const { return At(w_ + offset); }
  int32_t Table(uint32_t offset) const { return At(table_ + offset).get(); }

  void Piece(uint32_t id, int32_t x, int32_t y, uint32_t mirrored) {
    DrawTintedSprite(c_, id, x, y, layer_, colour_, blend_, mirrored);
  }

  GuestContext& c_;
  uint32_t w_;
  uint32_t table_;
  int32_t layer_;
  uint32_t colour_, blend_;
  int32_t x0_, y0_;
};

}  // namespace mirrored_body
}  // namespace

uint32_t DrawMirroredBody(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                          gp<be<uint32_t>> params) {
  mirrored_body::MirroredBodyFrame body(c, owner, params);
  body.DrawPair();
  body.DrawSidePieces(mirrored_body::kInnerPiece);
  body.DrawSidePieces(mirrored_body::kOuterPiece);
  body.DrawCentreColumn();
  body.DrawBottom();
  body.StoreWholeCoordinates();
  return 1;
}

void StartMirroredBodyDraw(GuestContext& c, uint32_t manager, uint32_t work) {
  using namespace mirrored_body;
  Word(c, sym::MirroredBodyDrawHandle) =
      StartTintedDrawTask(c, manager, sym::DrawMirroredBody, work + kPlainColour, 0);
}

void StartMirroredBodyDrawLit(GuestContext& c, uint32_t manager, uint32_t work) {
  using namespace mirrored_body;
  At(work + kLitColourWord) = static_cast<int32_t>(kLitColour);
  Word(c, sym::MirroredBodyDrawLitHandle) = StartTintedDrawTask(
      c, manager, sym::DrawMirroredBody, work + kLitColourWord, work + kLitBlend);
}

XRT_GUEST_ROUTINE(sym::DrawMirroredBody, DrawMirroredBody);
XRT_GUEST_ROUTINE(sym::StartMirroredBodyDraw, StartMirroredBodyDraw);
XRT_GUEST_ROUTINE(sym::StartMirroredBodyDrawLit, StartMirroredBodyDrawLit);

}  // namespace orvane::module
