// Assembly type 3: every frame the figure of its owner from about thirty
// sprites — a mirrored back pair, side pairs, single parts and a lower group
// of five parts a side — placed by the anchor and frame-offset tables from
// the frames, form selectors and tenths of a pixel in the owner's work
// area, with a few screen positions written back for the owner.
//
// Index: the owner's words and the layout; placing a piece; the figure.
#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// --- The owner's words and the layout ----------------------------------------

// Offsets in the work area; the shifts hold 16.16 values times 10.
constexpr uint32_t kFigure3Position = 8;  // x, y
constexpr uint32_t kFigure3LowerDrop = 132;
constexpr uint32_t kFigure3MiddleDrop = 420;
constexpr uint32_t kFigure3Record7Drop = 708;
constexpr uint32_t kFigure3SidePairCShifts = 1040;
constexpr uint32_t kFigure3MiddleAShifts = 1568;
constexpr uint32_t kFigure3MiddleBShifts = 1856;
constexpr uint32_t kFigure3SidePairBShifts = 2192;
constexpr uint32_t kFigure3SidePairA1Shifts = 2768;
constexpr uint32_t kFigure3SidePairA2Shifts = 3344;
constexpr uint32_t kFigure3LowerDEShifts = 3872;
constexpr uint32_t kFigure3LowerABCShifts = 4448;
constexpr uint32_t kFigure3SideStride = 288;
constexpr uint32_t kFigure3Records = 4992;
constexpr uint32_t kFigure3RecordSize = 84;
constexpr uint32_t kFigure3RecordPosition = 12;  // x, y
constexpr uint32_t kFigure3RecordForm = 64;
constexpr uint32_t kFigure3Position1 = 7336;     // two copies of the figure position
constexpr uint32_t kFigure3Position2 = 7480;

// A piece placed by a frame-offset table: its first sprite (the frame is
// added), the table and its anchor.
struct Figure3Piece {
  uint32_t sprite;
  DataSymbol offsets;
  uint32_t anchor;
};
constexpr Figure3Piece kFigure3SidePairA1 = {17861, sym::Assembly3SidePairA1Offsets, 10};
constexpr Figure3Piece kFigure3SidePairA2 = {17869, sym::Assembly3SidePairA2Offsets, 11};
constexpr Figure3Piece kFigure3SidePairB = {17673, sym::Assembly3SidePairBOffsets, 3};
constexpr Figure3Piece kFigure3SidePairBRaised = {17681, sym::Assembly3SidePairBRaisedOffsets, 4};
constexpr Figure3Piece kFigure3Record7Part = {17877, sym::Assembly3Record7Offsets, 12};
constexpr Figure3Piece kFigure3SidePairC = {17665, sym::Assembly3SidePairCOffsets, 2};
constexpr Figure3Piece kFigure3MiddleA = {17649, sym::Assembly3MiddleAOffsets, 0};
constexpr Figure3Piece kFigure3MiddleB = {17657, sym::Assembly3MiddleBOffsets, 1};
constexpr Figure3Piece kFigure3Record13Part = {17837, sym::Assembly3Record13Offsets, 8};
constexpr Figure3Piece kFigure3Record14Part = {17849, sym::Assembly3Record14Offsets, 9};
constexpr Figure3Piece kFigure3LowerB = {17886, sym::Assembly3LowerBOffsets, 13};
constexpr Figure3Piece kFigure3LowerC = {17894, sym::Assembly3LowerCOffsets, 14};

constexpr uint32_t kFigure3BackSprite = 17902;
constexpr uint32_t kFigure3CentreSprite = 17693;
constexpr uint32_t kFigure3MiddleSprite = 17836;
constexpr uint32_t kFigure3LowerASprite = 17885;
constexpr uint32_t kFigure3LowerDSprite = 17695;  // placed by the halfword table
constexpr uint32_t kFigure3LowerESprite = 17694;
constexpr uint32_t kFigure3BackAnchor = 16;
constexpr uint32_t kFigure3MiddleAnchor = 7;
constexpr uint32_t kFigure3LowerAAnchor = 15;
constexpr uint32_t kFigure3LowerDAnchor = 6;
constexpr uint32_t kFigure3LowerEAnchor = 5;

constexpr int32_t kFigure3BackSpread = 28 * 0x10000;
constexpr int32_t kFigure3SideNudge = 2 * 0x10000;
// The base instance draws lower part d twice, a strong and a faint glow.
constexpr uint32_t kFigure3LowerDGlows[] = {kAdditivePatternB | 0x80 << kFadeShift,
                                            kAdditivePattern | 0x40 << kFadeShift};

struct Figure3Frame {
  GuestContext& c;
  uint32_t work;
  int32_t layer;  // the figure's layer base
  uint32_t colour, alpha;
  int32_t bx, by;
  bool base() const { return alpha == 0; }
};

be<int32_t>& Figure3Word(uint32_t work, uint32_t offset) { return *gp<be<int32_t>>(work + offset); }

be<int32_t>& Figure3Record(const Figure3Frame& f, uint32_t record, uint32_t offset = 0) {
  return Figure3Word(f.work, kFigure3Records + kFigure3RecordSize * record + offset);
}

uint32_t Figure3FrameOf(const Figure3Frame& f, uint32_t record) {
  return static_cast<uint32_t>(Figure3Record(f, record).get());
}

int32_t Figure3Tenth(const Figure3Frame& f, uint32_t offset) {
  return Figure3Word(f.work, offset).get() / 10;
}

// Side k's shift pair of a group of shifts.
LayoutPair Figure3SideShifts(const Figure3Frame& f, uint32_t shifts, uint32_t k) {
  return {Figure3Tenth(f, shifts + kFigure3SideStride * k),
          Figure3Tenth(f, shifts + kFigure3SideStride * k + 4)};
}

LayoutPair Figure3Anchor(const Figure3Frame& f, uint32_t index) {
  return FixedWordPair(f.c, sym::Assembly3Anchors, index);
}

// --- Placing a piece -----------------------------------------------------------

// (x0, y0) moved by the piece's anchor and its offset for the frame, x
// mirrored with the side; none when the frame leaves the table's image.
std::optional<LayoutPair> PlaceFigure3Piece(const Figure3Frame& f, const Figure3Piece& piece,
                                            uint32_t frame, int32_t side, int32_t x0, int32_t y0) {
  const std::optional<LayoutPair> d = BytePair(f.c, f.c.Address(piece.offsets), frame);
  if (!d) return std::nullopt;
  const LayoutPair anchor = Figure3Anchor(f, piece.anchor);
  return LayoutPair{AddWrap(x0, PixelsToFixed(MulWrap(AddWrap(d->x, anchor.x), side))),
                    AddWrap(y0, PixelsToFixed(AddWrap(d->y, anchor.y)))};
}

// An anchor alone, mirrored with the side.
LayoutPair PlaceFigure3Anchor(const Figure3Frame& f, uint32_t index, int32_t side, int32_t x0,
                              int32_t y0) {
  const LayoutPair anchor = Figure3Anchor(f, index);
  return {AddWrap(x0, PixelsToFixed(MulWrap(anchor.x, side))),
          AddWrap(y0, PixelsToFixed(anchor.y))};
}

gp<SpriteCommand> DrawFigure3Plain(Figure3Frame& f, uint32_t id, const LayoutPair& p,
                                   int32_t layer) {
  return DrawSprite(f.c, id, static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y),
                    static_cast<uint32_t>(layer));
}

// A sprite with the instance's override on the parts' layer, mirrored for
// side -1.
void DrawFigure3Sprite(Figure3Frame& f, uint32_t id, const LayoutPair& p, int32_t side = 1) {
  DrawAssemblySprite(f.c, id, p.x, p.y, AddWrap(f.layer, 2), f.colour, f.alpha, side == -1);
}

// A table piece drawn with the override at its place, when it has one.
void DrawFigure3Piece(Figure3Frame& f, const Figure3Piece& piece, uint32_t frame, int32_t side,
                      int32_t x0, int32_t y0) {
  if (const std::optional<LayoutPair> p = PlaceFigure3Piece(f, piece, frame, side, x0, y0))
    DrawFigure3Sprite(f, BuildSpriteId(piece.sprite) + frame, *p, side);
}

void StoreFigure3Position(Figure3Frame& f, uint32_t record, const LayoutPair& p) {
  Figure3Record(f, record, kFigure3RecordPosition) = p.x;
  Figure3Record(f, record, kFigure3RecordPosition + 4) = p.y;
}

// --- The figure ------------------------------------------------------------------

// Both instances draw the back pair alike: shaded, no colour.
void DrawFigure3BackPair(Figure3Frame& f) {
  const LayoutPair p = PlaceFigure3Anchor(f, kFigure3BackAnchor, 1, f.bx, f.by);
  const uint32_t id = BuildSpriteId(kFigure3BackSprite);
  if (const gp<SpriteCommand> right =
          DrawFigure3Plain(f, id, {AddWrap(p.x, kFigure3BackSpread), p.y}, f.layer))
    FlagSprite(f.c, right, kShadowPattern);
  if (const gp<SpriteCommand> left =
          DrawFigure3Plain(f, id, {SubWrap(p.x, kFigure3BackSpread), p.y}, f.layer))
    FlagSprite(f.c, left, kShadowPattern | kMirrorBit);
}

// Side pairs A1 and A2 go through the part sprites.
void DrawFigure3SidePairA(Figure3Frame& f, const Figure3Piece& piece, uint32_t record,
                          uint32_t shifts, uint32_t k, int32_t side) {
  const uint32_t frame = Figure3FrameOf(f, record + k);
  const LayoutPair shift = Figure3SideShifts(f, shifts, k);
  const std::optional<LayoutPair> p =
      PlaceFigure3Piece(f, piece, frame, side, AddWrap(f.bx, shift.x), AddWrap(f.by, shift.y));
  if (!p) return;
  f.c.Call(sym::DrawPartSprite, BuildSpriteId(piece.sprite) + frame, p->x, p->y,
           AddWrap(f.layer, 2), f.colour, f.alpha, side == -1 ? 1u : 0u);
}

// Form 0 and forms 1 and 2 draw two sprite families; any other form leaves
// the side out, its position included.
void DrawFigure3SidePairB(Figure3Frame& f, uint32_t k, int32_t side) {
  const uint32_t record = 5 + k;
  const uint32_t form = static_cast<uint32_t>(Figure3Record(f, record, kFigure3RecordForm).get());
  if (form > 2) return;
  const Figure3Piece& piece = form == 0 ? kFigure3SidePairB : kFigure3SidePairBRaised;
  const uint32_t frame = Figure3FrameOf(f, record);
  const LayoutPair shift = Figure3SideShifts(f, kFigure3SidePairBShifts, k);
  const std::optional<LayoutPair> p =
      PlaceFigure3Piece(f, piece, frame, side, AddWrap(f.bx, shift.x), AddWrap(f.by, shift.y));
  if (!p) return;
  StoreFigure3Position(f, record, *p);
  DrawFigure3Sprite(f, BuildSpriteId(piece.sprite) + frame, *p, side);
}

void DrawFigure3LowerD(Figure3Frame& f, uint32_t k, int32_t side, int32_t b2y,
                       const LayoutPair& shift) {
  const uint32_t frame = Figure3FrameOf(f, 19 + k);
  const std::optional<LayoutPair> uv = HalfPair(f.c, f.c.Address(sym::Assembly3LowerDOffsets), frame);
  if (!uv) return;
  const LayoutPair anchor = Figure3Anchor(f, kFigure3LowerDAnchor);
  const LayoutPair p = {
      AddWrap(AddWrap(f.bx, PixelsToFixed(MulWrap(AddWrap(uv->x, anchor.x), side))), shift.x),
      AddWrap(AddWrap(b2y, PixelsToFixed(AddWrap(uv->y, anchor.y))), shift.y)};
  const uint32_t id = BuildSpriteId(kFigure3LowerDSprite) + frame;
  if (!f.base()) {
    DrawFigure3Sprite(f, id, p, side);
    return;
  }
  for (uint32_t glow : kFigure3LowerDGlows) {
    const gp<SpriteCommand> entry = DrawFigure3Plain(f, id, p, AddWrap(f.layer, 2));
    if (!entry) continue;
    if (side == -1) entry->header = entry->header.get() | kMirrorBit;
    if (f.colour == 0) continue;
    entry->colour = gp<be<uint32_t>>(f.colour)->get();
    FlagSprite(f.c, entry, glow);
  }
}

void DrawFigure3LowerGroup(Figure3Frame& f, uint32_t k, int32_t side) {
  const int32_t b2y = AddWrap(f.by, Figure3Tenth(f, kFigure3LowerDrop));
  const LayoutPair abc = Figure3SideShifts(f, kFigure3LowerABCShifts, k);
  const LayoutPair de = Figure3SideShifts(f, kFigure3LowerDEShifts, k);
  const LayoutPair a = PlaceFigure3Anchor(f, kFigure3LowerAAnchor, side, f.bx, b2y);
  DrawFigure3Sprite(f, BuildSpriteId(kFigure3LowerASprite), {AddWrap(a.x, abc.x), AddWrap(a.y, abc.y)},
                    side);
  DrawFigure3Piece(f, kFigure3LowerB, Figure3FrameOf(f, 15 + k), side, AddWrap(f.bx, abc.x),
                   AddWrap(b2y, abc.y));
  DrawFigure3Piece(f, kFigure3LowerC, Figure3FrameOf(f, 17 + k), side, AddWrap(f.bx, abc.x),
                   AddWrap(b2y, abc.y));
  DrawFigure3LowerD(f, k, side, b2y, de);
  // The right copy of part e sits 2 pixels further left.
  const LayoutPair e = PlaceFigure3Anchor(f, kFigure3LowerEAnchor, side, f.bx, b2y);
  const int32_t nudge = k == 1 ? kFigure3SideNudge : 0;
  DrawFigure3Sprite(f, BuildSpriteId(kFigure3LowerESprite),
                    {SubWrap(AddWrap(e.x, de.x), nudge), AddWrap(e.y, de.y)}, side);
}

uint32_t DrawAssembly3(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                       gp<be<uint32_t>> params) {
  const uint32_t work = owner->work_address;
  Figure3Frame f{c,
                 work,
                 AddWrap(owner->draw_order, owner->draw_order_offset),
                 params[0].get(),
                 params[1].get(),
                 Figure3Word(work, kFigure3Position),
                 Figure3Word(work, kFigure3Position + 4)};
  Figure3Word(work, kFigure3Position1) = f.bx;
  Figure3Word(work, kFigure3Position2) = f.bx;
  Figure3Word(work, kFigure3Position1 + 4) = f.by;
  Figure3Word(work, kFigure3Position2 + 4) = f.by;

  DrawFigure3BackPair(f);
  for (uint32_t k = 0; k < 2; ++k) {
    const int32_t side = k == 0 ? -1 : 1;
    DrawFigure3SidePairA(f, kFigure3SidePairA1, 1, kFigure3SidePairA1Shifts, k, side);
    DrawFigure3SidePairA(f, kFigure3SidePairA2, 3, kFigure3SidePairA2Shifts, k, side);
  }
  for (uint32_t k = 0; k < 2; ++k) DrawFigure3SidePairB(f, k, k == 0 ? -1 : 1);

  const int32_t middle_y = AddWrap(f.by, Figure3Tenth(f, kFigure3MiddleDrop));
  DrawFigure3Piece(f, kFigure3Record7Part, Figure3FrameOf(f, 7), 1, f.bx,
                   AddWrap(f.by, Figure3Tenth(f, kFigure3Record7Drop)));
  const LayoutPair centre = {f.bx, AddWrap(f.by, Figure3Tenth(f, kFigure3LowerDrop))};
  StoreFigure3Position(f, 0, centre);
  DrawFigure3Sprite(f, BuildSpriteId(kFigure3CentreSprite), centre);

  // The mirrored copy of side pair C sits 2 pixels further left.
  for (uint32_t k = 0; k < 2; ++k) {
    const int32_t side = k == 0 ? -1 : 1;
    const LayoutPair shift = Figure3SideShifts(f, kFigure3SidePairCShifts, k);
    const int32_t nudge = k == 0 ? kFigure3SideNudge : 0;
    DrawFigure3Piece(f, kFigure3SidePairC, Figure3FrameOf(f, 8 + k), side,
                     SubWrap(AddWrap(f.bx, shift.x), nudge), AddWrap(middle_y, shift.y));
  }

  const uint32_t middle_frame = Figure3FrameOf(f, 10);
  const LayoutPair shift_a = Figure3SideShifts(f, kFigure3MiddleAShifts, 0);
  DrawFigure3Piece(f, kFigure3MiddleA, middle_frame, 1, AddWrap(f.bx, shift_a.x),
                   AddWrap(middle_y, shift_a.y));
  const LayoutPair shift_b = Figure3SideShifts(f, kFigure3MiddleBShifts, 0);
  DrawFigure3Piece(f, kFigure3MiddleB, middle_frame, 1, AddWrap(f.bx, shift_b.x),
                   AddWrap(middle_y, shift_b.y));

  const LayoutPair middle = PlaceFigure3Anchor(f, kFigure3MiddleAnchor, 1, f.bx, middle_y);
  StoreFigure3Position(f, 12, middle);
  DrawFigure3Sprite(f, BuildSpriteId(kFigure3MiddleSprite), middle);
  DrawFigure3Piece(f, kFigure3Record13Part, Figure3FrameOf(f, 13), 1, f.bx, middle_y);
  DrawFigure3Piece(f, kFigure3Record14Part, Figure3FrameOf(f, 14), 1, f.bx, middle_y);

  for (uint32_t k = 0; k < 2; ++k) DrawFigure3LowerGroup(f, k, k == 0 ? -1 : 1);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawAssembly3, DrawAssembly3);

}  // namespace orvane::module
