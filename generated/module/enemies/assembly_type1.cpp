// Assembly type 1: every frame the figure of its owner from about twenty
// sprites — eight table parts, an upper part, a centre of one of two
// variants with its side pairs, a trail along a cubic curve and, under the
// base instance, two back sprites — all read anew from the owner's work
// area, with the body point and the centre written back for the owner.
//
// Index: the owner's words; the trail; the figure.
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// --- The owner's words ---------------------------------------------------------

// Offsets in the work area. Offsets named in tenths or thirtieths hold 16.16
// values times 10 or 30.
constexpr uint32_t kFigure1Position = 8;            // x, y
constexpr uint32_t kFigure1BodyOnScreen = 52;       // 0 = the body point is in the world
constexpr uint32_t kFigure1BodyDrop = 56;           // 0 = the back sprites are in the world
constexpr uint32_t kFigure1Trail = 108;             // P0 to P3 in pixels, then the count
constexpr uint32_t kFigure1VariantBDrop = 188;      // tenths
constexpr uint32_t kFigure1CentreDrop = 2780;       // tenths
constexpr uint32_t kFigure1UpperDrop = 3068;        // tenths
constexpr uint32_t kFigure1SidePair1Shifts = 3352;  // tenths, x and y per side
constexpr uint32_t kFigure1SidePair2Shifts = 3928;
constexpr uint32_t kFigure1SideStride = 288;
constexpr uint32_t kFigure1BodyLift = 4508;         // thirtieths
constexpr uint32_t kFigure1Records = 4760;
constexpr uint32_t kFigure1RecordSize = 84;
constexpr uint32_t kFigure1RecordPosition = 12;     // x, y written for records 0 and 9
constexpr uint32_t kFigure1Variant = 5580;          // 1 = variant A
constexpr uint32_t kFigure1UpperFrame = 5600;
constexpr uint32_t kFigure1BodyPoint = 6768;        // x, y
constexpr uint32_t kFigure1BodyPointCopy = 6912;

// Part records: 11 and 12 hold side pair 1's frames, 13 and 14 side pair
// 2's, 15 and 16 side pair 3's; record 9 takes the centre's position and
// record 0 variant B's first centre sprite's.
constexpr uint32_t kFigure1SidePair1Record = 11;
constexpr uint32_t kFigure1SidePair2Record = 13;
constexpr uint32_t kFigure1SidePair3Record = 15;
constexpr uint32_t kFigure1CentreRecord = 9;
constexpr uint32_t kFigure1VariantBRecord = 0;

// Anchors by fixed index.
constexpr uint32_t kFigure1VariantBAnchor = 0;
constexpr uint32_t kFigure1SidePair1Anchor = 1;
constexpr uint32_t kFigure1UpperAnchor = 2;
constexpr uint32_t kFigure1SidePair3Anchor = 3;
constexpr uint32_t kFigure1SidePair2Anchor = 7;
constexpr uint32_t kFigure1CentreAAnchor = 9;

constexpr uint32_t kFigure1BackSprite = 15803;
constexpr uint32_t kFigure1UpperSprite = 20107;
constexpr uint32_t kFigure1SidePair1Sprite = 20091;
constexpr uint32_t kFigure1SidePair2Sprite = 20174;
constexpr uint32_t kFigure1SidePair3Sprite = 20123;
constexpr uint32_t kFigure1VariantBSprite = 20171;
constexpr uint32_t kFigure1CentreBSprite = 20172;
constexpr uint32_t kFigure1CentreASprite = 20173;
constexpr uint32_t kFigure1TrailSprite = 372;

constexpr uint32_t kFigure1BackColour = 0x00C0C0C0;
constexpr int32_t kFigure1BackDrops[] = {8 * 0x10000, 40 * 0x10000};
constexpr uint32_t kFigure1Parts = 8;
constexpr uint32_t kFigure1PartFrames = 16;
constexpr uint32_t kFigure1CounterTicks = 32;  // counter ticks a frame

// One entry of the part table.
struct Figure1Part {
  be<int32_t> record;
  be<int32_t> anchor;
  be<uint32_t> offsets;  // a table of signed byte pairs, one per frame
  uint8_t unused_12[4];
  be<uint32_t> sprite;
  be<int32_t> direction;  // 1, or -1 for a part drawn mirrored
};
XRT_CHECK_SIZE(Figure1Part, 24);

be<int32_t>& Figure1Word(uint32_t work, uint32_t offset) { return *gp<be<int32_t>>(work + offset); }

be<int32_t>& Figure1Record(uint32_t work, uint32_t record, uint32_t offset = 0) {
  return Figure1Word(work, kFigure1Records + kFigure1RecordSize * record + offset);
}

int32_t Figure1Tenth(uint32_t work, uint32_t offset) { return Figure1Word(work, offset).get() / 10; }

// The camera's position with its fraction truncated toward zero.
int32_t Figure1WholeFixed(int32_t v) { return PixelsToFixed(v / 0x10000); }

// --- The trail ----------------------------------------------------------------

constexpr uint32_t kTrailFadingPoints = 16;
constexpr uint32_t kTrailFullAlpha = 255;

// The last 15 points fade from alpha 224 down to 0 at the end.
uint32_t TrailAlpha(int32_t n, int32_t i) {
  if (i <= n - static_cast<int32_t>(kTrailFadingPoints)) return kTrailFullAlpha;
  const int32_t to_go = n - i - static_cast<int32_t>(kTrailFadingPoints) - 1;
  return static_cast<uint32_t>(255 + 255 * to_go / static_cast<int32_t>(kTrailFadingPoints));
}

void DrawCurveTrail(GuestContext& c, uint32_t work, uint32_t layer) {
  const gp<be<int32_t>> block(work + kFigure1Trail);
  BezierControls controls;
  for (uint32_t k = 0; k < 4; ++k) {
    controls.x[k] = block[2 * k].get();
    controls.y[k] = block[2 * k + 1].get();
  }
  const int32_t n = block[8].get();
  for (int32_t i = 0; i < n; ++i) {
    // The parameter moves 127/128 of a step a point.
    const auto t = static_cast<uint32_t>(MulWrap(i, static_cast<int32_t>(kBezierSteps) - 1) /
                                         static_cast<int32_t>(kBezierSteps));
    const BezierPoint p = BezierCurvePoint(t, controls);
    const gp<SpriteCommand> point = DrawSprite(c, kFigure1TrailSprite, static_cast<uint32_t>(p.x),
                                               static_cast<uint32_t>(p.y), layer);
    if (point) FlagSprite(c, point, kAdditivePattern | TrailAlpha(n, i) << kFadeShift);
  }
}

// --- The figure ----------------------------------------------------------------

struct Figure1Frame {
  GuestContext& c;
  uint32_t work;
  int32_t layer;    // the figure's layer base
  uint32_t colour;  // the instance's colour and alpha words
  uint32_t alpha;
  int32_t bx, by;   // the body point
  int32_t yc;       // its y lifted for the upper part, centre and side pairs
};

LayoutPair Figure1Anchor(const Figure1Frame& f, uint32_t index) {
  return FixedWordPair(f.c, sym::Assembly1Anchors, index);
}

// A sprite with the instance's override on the parts' layer, mirrored for
// side -1.
void DrawFigure1Sprite(Figure1Frame& f, uint32_t id, int32_t x, int32_t y, int32_t side = 1) {
  DrawAssemblySprite(f.c, id, x, y, AddWrap(f.layer, 2), f.colour, f.alpha, side == -1);
}

// Two sprites behind the figure, shaded, without the override.
void DrawFigure1BackSprites(Figure1Frame& f, int32_t camera_x, int32_t camera_y) {
  int32_t qx = Figure1Word(f.work, kFigure1Position);
  int32_t qy = Figure1Word(f.work, kFigure1Position + 4);
  if (Figure1Word(f.work, kFigure1BodyDrop) == 0) {
    qx = SubWrap(qx, camera_x);
    qy = SubWrap(qy, camera_y);
  }
  for (int32_t drop : kFigure1BackDrops) {
    const gp<SpriteCommand> back =
        DrawSprite(f.c, BuildSpriteId(kFigure1BackSprite), static_cast<uint32_t>(qx),
                   static_cast<uint32_t>(SubWrap(qy, drop)), static_cast<uint32_t>(SubWrap(f.layer, 1)));
    if (!back) continue;
    back->colour = kFigure1BackColour;
    FlagSprite(f.c, back, kShadowPattern);
  }
}

// A part of the part table, its frame from its record's animation counter.
void DrawFigure1TablePart(Figure1Frame& f, const Figure1Part& part) {
  const auto v = static_cast<uint32_t>(
      Figure1Record(f.work, static_cast<uint32_t>(part.record.get())).get());
  const uint32_t frame = v / kFigure1CounterTicks % kFigure1PartFrames;
  const std::optional<LayoutPair> d = BytePair(f.c, part.offsets, frame);
  const std::optional<LayoutPair> anchor =
      WordPair(f.c, f.c.Address(sym::Assembly1Anchors), static_cast<uint32_t>(part.anchor.get()));
  if (!d || !anchor) return;
  const int32_t direction = part.direction;
  const int32_t x = AddWrap(f.bx, PixelsToFixed(MulWrap(AddWrap(d->x, anchor->x), direction)));
  const int32_t y = AddWrap(f.by, PixelsToFixed(AddWrap(d->y, anchor->y)));
  // The part table is the module's own: its ids are the library's already.
  f.c.Call(sym::DrawPartSprite, part.sprite + frame, x, y, AddWrap(f.layer, 2),
           f.colour, f.alpha, direction == -1 ? 1u : 0u);
}

// One side of a side pair: the frame from its record, the offset from the
// pair's table, the anchor mirrored with the side, and the side's shifts.
struct Figure1Side {
  uint32_t sprite;
  DataSymbol offsets;
  uint32_t record;  // of side 0; side 1's follows
  uint32_t anchor;
};

void DrawFigure1SidePair(Figure1Frame& f, const Figure1Side& pair, uint32_t shifts) {
  for (uint32_t k = 0; k < 2; ++k) {
    const int32_t side = k == 0 ? -1 : 1;
    const auto frame = static_cast<uint32_t>(Figure1Record(f.work, pair.record + k).get());
    const std::optional<LayoutPair> d = BytePair(f.c, f.c.Address(pair.offsets), frame);
    if (!d) continue;
    const LayoutPair anchor = Figure1Anchor(f, pair.anchor);
    int32_t x = AddWrap(f.bx, PixelsToFixed(MulWrap(AddWrap(d->x, anchor.x), side)));
    int32_t y = AddWrap(AddWrap(f.yc, PixelsToFixed(AddWrap(d->y, anchor.y))),
                        Figure1Tenth(f.work, kFigure1CentreDrop));
    if (shifts != 0) {
      x = AddWrap(x, Figure1Tenth(f.work, shifts + kFigure1SideStride * k));
      y = AddWrap(y, Figure1Tenth(f.work, shifts + kFigure1SideStride * k + 4));
    }
    DrawFigure1Sprite(f, BuildSpriteId(pair.sprite) + frame, x, y, side);
  }
}

constexpr Figure1Side kFigure1SidePair1 = {kFigure1SidePair1Sprite, sym::Assembly1SidePair1Offsets,
                                           kFigure1SidePair1Record, kFigure1SidePair1Anchor};
constexpr Figure1Side kFigure1SidePair2 = {kFigure1SidePair2Sprite, sym::Assembly1SidePair2Offsets,
                                           kFigure1SidePair2Record, kFigure1SidePair2Anchor};
constexpr Figure1Side kFigure1SidePair3 = {kFigure1SidePair3Sprite, sym::Assembly1SidePair3Offsets,
                                           kFigure1SidePair3Record, kFigure1SidePair3Anchor};

void DrawFigure1Upper(Figure1Frame& f) {
  const auto frame = static_cast<uint32_t>(Figure1Word(f.work, kFigure1UpperFrame).get());
  const std::optional<LayoutPair> d =
      BytePair(f.c, f.c.Address(sym::Assembly1UpperOffsets), frame);
  if (!d) return;
  const LayoutPair anchor = Figure1Anchor(f, kFigure1UpperAnchor);
  DrawFigure1Sprite(f, BuildSpriteId(kFigure1UpperSprite) + frame,
                    AddWrap(f.bx, PixelsToFixed(AddWrap(d->x, anchor.x))),
                    AddWrap(AddWrap(f.yc, PixelsToFixed(AddWrap(d->y, anchor.y))),
                            Figure1Tenth(f.work, kFigure1UpperDrop)));
}

// The centre's position goes to a part record before it is drawn.
void DrawFigure1Centre(Figure1Frame& f, uint32_t sprite, uint32_t record, int32_t x, int32_t y) {
  Figure1Record(f.work, record, kFigure1RecordPosition) = x;
  Figure1Record(f.work, record, kFigure1RecordPosition + 4) = y;
  DrawFigure1Sprite(f, BuildSpriteId(sprite), x, y);
}

void DrawFigure1VariantA(Figure1Frame& f) {
  const LayoutPair anchor = Figure1Anchor(f, kFigure1CentreAAnchor);
  DrawFigure1Centre(f, kFigure1CentreASprite, kFigure1CentreRecord,
                    AddWrap(f.bx, PixelsToFixed(anchor.x)),
                    AddWrap(AddWrap(f.yc, PixelsToFixed(anchor.y)),
                            Figure1Tenth(f.work, kFigure1CentreDrop)));
  DrawFigure1SidePair(f, kFigure1SidePair3, 0);
}

void DrawFigure1VariantB(Figure1Frame& f) {
  const LayoutPair anchor = Figure1Anchor(f, kFigure1VariantBAnchor);
  const int32_t x = AddWrap(f.bx, PixelsToFixed(anchor.x));
  DrawFigure1Centre(f, kFigure1VariantBSprite, kFigure1VariantBRecord, x,
                    AddWrap(AddWrap(f.yc, PixelsToFixed(AddWrap(anchor.y, 4))),
                            Figure1Tenth(f.work, kFigure1VariantBDrop)));
  DrawFigure1Sprite(f, BuildSpriteId(kFigure1VariantBSprite), x,
                    AddWrap(AddWrap(f.yc, PixelsToFixed(anchor.y)),
                            Figure1Tenth(f.work, kFigure1CentreDrop)));
  DrawFigure1SidePair(f, kFigure1SidePair1, kFigure1SidePair1Shifts);
  DrawFigure1SidePair(f, kFigure1SidePair2, kFigure1SidePair2Shifts);
  DrawFigure1Centre(f, kFigure1CentreBSprite, kFigure1CentreRecord, f.bx,
                    AddWrap(f.yc, Figure1Tenth(f.work, kFigure1CentreDrop)));
  DrawFigure1SidePair(f, kFigure1SidePair3, 0);
}

uint32_t DrawAssembly1(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                       gp<be<uint32_t>> params) {
  const uint32_t work = owner->work_address;
  Figure1Frame f{c, work, AddWrap(owner->draw_order, owner->draw_order_offset), params[0].get(),
                 params[1].get(), 0, 0, 0};
  const GameBlock camera(owner->game_block);
  const int32_t camera_x = Figure1WholeFixed(camera.view_x()), camera_y = Figure1WholeFixed(camera.view_y());

  if (f.alpha == 0) DrawFigure1BackSprites(f, camera_x, camera_y);

  f.bx = Figure1Word(work, kFigure1Position);
  f.by = AddWrap(Figure1Word(work, kFigure1Position + 4), Figure1Word(work, kFigure1BodyDrop));
  if (Figure1Word(work, kFigure1BodyOnScreen) == 0) {
    f.bx = SubWrap(f.bx, camera_x);
    f.by = SubWrap(f.by, camera_y);
  }

  const gp<Figure1Part> parts = c.Data<Figure1Part>(sym::Assembly1Parts);
  for (uint32_t i = 0; i < kFigure1Parts; ++i) DrawFigure1TablePart(f, parts[i]);

  f.yc = AddWrap(f.by, Figure1Word(work, kFigure1BodyLift).get() / 30);
  Figure1Word(work, kFigure1BodyPoint) = f.bx;
  Figure1Word(work, kFigure1BodyPointCopy) = f.bx;
  Figure1Word(work, kFigure1BodyPoint + 4) = f.yc;
  Figure1Word(work, kFigure1BodyPointCopy + 4) = f.yc;

  DrawCurveTrail(c, work, static_cast<uint32_t>(AddWrap(f.layer, 2)));
  DrawFigure1Upper(f);
  if (Figure1Word(work, kFigure1Variant) == 1) {
    DrawFigure1VariantA(f);
  } else {
    DrawFigure1VariantB(f);
  }
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawAssembly1, DrawAssembly1);
XRT_GUEST_ROUTINE(sym::DrawCurveTrail, DrawCurveTrail);

}  // namespace orvane::module
