// The four-arm figure's drawing task: every frame it draws a large composite
// object from its work area (an offset under-layer, a head, four arms of
// three segments that turn through 32 frames, a mirrored body, two turning
// side pieces, a centre piece with four modes and a column of upper pieces,
// most in left and right pairs), writes back where it drew some of them and
// launches from an arm once each time the arm enters its trigger frame. Two
// creators start it: a tinted instance and a plain one.
//
// Index: the work area and the tables; drawing rules; the head and the arms;
// the body and the turning pieces; the upper column; the task; its creators.
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/figure_curve_chains.h"
#include "generated/module/enemies/figure_tasks.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::four_arm_figure {
namespace {

// --- The work area and the tables --------------------------------------------

constexpr uint32_t kOwnerObject = 0;
constexpr uint32_t kBaseX = 8;
constexpr uint32_t kBaseY = 12;
constexpr uint32_t kTriggerSwitch = 0x40;  // negative: the arms trigger at frame 17
constexpr uint32_t kArmTriggers = 0x4C;    // one word per arm
constexpr uint32_t kBodyOffsetY = 0x80;    // tenth-scale offsets from here on
constexpr uint32_t kUpperOffsetY = 0xE0;
constexpr uint32_t kTurnPiece1LiftY = 0x1A0;
constexpr uint32_t kTurnPiece2LiftY = 0x2C0;
constexpr uint32_t kCentreLiftY = 0x3E0;
constexpr uint32_t kArmSegment3Offsets = 0x52C;  // x, y per arm, 288 bytes apart
constexpr uint32_t kArmSegment2Offsets = 0x9DC;
constexpr uint32_t kHeadLiftY = 0xE00;
constexpr uint32_t kCentreModeOffsets = 0x103C;  // ninth scale
constexpr uint32_t kTurnPiece2Offsets = 0x10CC;  // twentieth scale
constexpr uint32_t kTurnPiece1Offsets = 0x112C;  // thirtieth scale
constexpr uint32_t kLowerPairPull = 0x115C;      // x, y per side, 288 bytes apart, 16.16
constexpr uint32_t kMiddlePairPull = 0x139C;
constexpr uint32_t kOuterPairPull = 0x15DC;
constexpr uint32_t kPullStride = 288;
constexpr uint32_t kCoreDrawn = 0x1808;
constexpr uint32_t kColumnFrameLow = 0x1850;
constexpr uint32_t kColumnFrameMiddle = 0x18A4;
constexpr uint32_t kColumnFrameHigh = 0x18F8;
constexpr uint32_t kAnimRecords = 0x194C;
constexpr uint32_t kAnimRecordSize = 84;
constexpr uint32_t kAnimFrame = 0;
constexpr uint32_t kAnimDrawnX = 12;
constexpr uint32_t kAnimDrawnY = 16;
constexpr uint32_t kTurnPiece2Drawn = 0x1E98;
constexpr uint32_t kTurnPiece2Turn = 0x1EBC;
constexpr uint32_t kTurnPiece1Drawn = 0x1EEC;
constexpr uint32_t kTurnPiece1Turn = 0x1F10;
constexpr uint32_t kCentreFrame = 0x1F34;
constexpr uint32_t kCentreDrawn = 0x1F40;
constexpr uint32_t kCentreTurn = 0x1F64;
constexpr uint32_t kCentreMode = 0x1F74;
constexpr uint32_t kHeadIndex = 0x1F88;
constexpr uint32_t kBaseDrawn = 0x2228;
constexpr uint32_t kPlainColour = 0x229C;
constexpr uint32_t kCentreLifted = 0x22B8;
constexpr uint32_t kTintedBlend = 0x2344;
constexpr uint32_t kTintedColour = 0x2348;

// Animation records: the column pairs, then the outer pairs, then the arms.
constexpr uint32_t kLowerPairRecords = 0;
constexpr uint32_t kMiddlePairRecords = 2;
constexpr uint32_t kUpperPairRecords = 4;
constexpr uint32_t kLowerAnchorRecords = 6;
constexpr uint32_t kMiddleAnchorRecords = 8;
constexpr uint32_t kOuterAnchorRecords = 10;
constexpr uint32_t kArmRecords = 12;
constexpr uint32_t kArms = 4;

// The layout words: (x, y) pairs in whole pixels.
enum LayoutPair : uint32_t {
  kBodyHalves = 0,
  kWaistPiece = 1,
  kChestPiece = 2,
  kNeckPiece = 3,
  kShoulderPair = 4,
  kColumnPiece = 5,
  kBeltPiece = 6,
  kRibPiece = 7,
  kCollarPiece = 8,
  kLowerPair = 9,
  kMiddlePair = 10,
  kUpperPair = 11,
  kMiddleAnchor = 12,
  kLowerAnchor = 13,
  kOuterAnchor = 14,
  kCentrePiece = 15,
  kArmBase = 16,
  kArmSegment3 = 17,
  kArmSegment2 = 18,
  kTurnPiece2 = 19,
  kTurnPiece1 = 20,
  kHead = 21,
};

// The column pieces' rows: the high one 16 pixels down, the low one 20 up.
constexpr int32_t kColumnHighDrop = 16;
constexpr int32_t kColumnLowRise = -20;
// Arms 2 and 3 hang 76 pixels below arms 0 and 1.
constexpr int32_t kLowerArmDrop = 76;

constexpr uint32_t kUnderLayerSprite = 0x44EA;
constexpr uint32_t kHeadSprite = 0x443F;
constexpr uint32_t kHeadShadowSprite = 0x44F0;
constexpr uint32_t kLeftArmShadowSprite = 0x44ED;
constexpr uint32_t kRightArmShadowSprite = 0x44EF;
constexpr uint32_t kArmSegment1Sprite = 0x43BD;
constexpr uint32_t kArmSegment2Sprite = 0x43FD;
constexpr uint32_t kArmSegment3Sprite = 0x43DD;
constexpr uint32_t kBodyHalfSprite = 0x437B;
constexpr uint32_t kTurnPiece1Sprite = 0x442E;
constexpr uint32_t kTurnPiece2Sprite = 0x441D;
constexpr uint32_t kCentreSprite = 0x437F;
constexpr uint32_t kCentreShadowSprite = 0x44EB;
constexpr uint32_t kNeckSprite = 0x437D;
constexpr uint32_t kOuterAnchorSprite = 0x43BC;
constexpr uint32_t kChestSprite = 0x437C;
constexpr uint32_t kCollarSprite = 0x43A1;
constexpr uint32_t kColumnSprite = 0x4397;
constexpr uint32_t kUpperPairSprite = 0x43B2;
constexpr uint32_t kMiddleAnchorSprite = 0x43BB;
constexpr uint32_t kCoreSprite = 0x437A;
constexpr uint32_t kRibSprite = 0x43A0;
constexpr uint32_t kLowerAnchorSprite = 0x43BA;
constexpr uint32_t kBeltSprite = 0x439F;
constexpr uint32_t kWaistSprite = 0x4379;
constexpr uint32_t kShoulderSprite = 0x437E;
constexpr uint32_t kMiddlePairSprite = 0x43AA;
constexpr uint32_t kLowerPairSprite = 0x43A2;

// The centre piece's frames of its turning mode follow its seven still ones.
constexpr uint32_t kCentreTurningMode = 3;
constexpr int32_t kCentreTurningFrames = 7;

int32_t P(int32_t pixels) { return PixelsToFixed(pixels); }

// --- Drawing rules -----------------------------------------------------------

struct Figure {
  GuestContext& c;
  gp<ObjectRecord> owner;
  uint32_t work;
  int32_t layer;    // the owner's
  uint32_t colour;  // addresses of the instance's colour and blend words, or 0
  uint32_t blend;
  int32_t x0, y0;   // the base point
  int32_t y1;       // the upper base

  be<int32_t>& W(uint32_t offset) const { return FigureWord(work, offset); }
  int32_t Layer(int32_t delta) const { return AddWrap(layer, delta); }
  FigureOffset Layout(LayoutPair pair) const {
    return FigureWordPair(c, sym::FourArmFigureLayout, pair);
  }
  uint32_t AnimRecord(uint32_t j) const { return work + kAnimRecords + kAnimRecordSize * j; }
  void RecordDrawn(uint32_t j, int32_t x, int32_t y) const {
    FigureWord(AnimRecord(j), kAnimDrawnX) = x;
    FigureWord(AnimRecord(j), kAnimDrawnY) = y;
  }

  // The tint, and the flip of a mirrored piece.
  void Tinted(uint32_t base_id, int32_t frame, int32_t x, int32_t y, int32_t delta,
              uint32_t flip = 0) const {
    DrawTintedSprite(c, BuildSpriteId(base_id) + static_cast<uint32_t>(frame), x, y,
                     Layer(delta), colour, blend, flip);
  }
  // The same through the part sprites' routine.
  void Part(uint32_t base_id, int32_t frame, int32_t x, int32_t y, int32_t delta,
            uint32_t flip) const {
    c.Call<uint32_t>(sym::DrawPartSprite, BuildSpriteId(base_id) + static_cast<uint32_t>(frame),
                     x, y, Layer(delta), colour, blend, flip);
  }
  // The under-layer sprites blend with a fixed pattern whatever the words.
  void FixedBlend(uint32_t id, int32_t x, int32_t y) const {
    FlagSprite(c, DrawSprite(c, BuildSpriteId(id), x, y, static_cast<uint32_t>(Layer(-1))),
               kShadowPattern);
  }
};

// A turn word's frame among 17, its mirror sign and flip: the piece faces
// one way until the turn passes 64 and the other way from 65 on.
struct Turn {
  int32_t frame;
  int32_t sign;
  uint32_t flip;
};
Turn TurnOf(int32_t word) {
  const int32_t t = (word >> 2) & 127;
  if (t < 48) return {16, 1, 0};
  if (t <= 64) return {64 - t, 1, 0};
  if (t < 80) return {t - 64, -1, 1};
  return {16, -1, 1};
}

// Side of a mirrored pair member or an arm: -1 first (mirrored), +1 second.
int32_t SideSign(uint32_t j) { return (j & 1) == 0 ? -1 : 1; }
uint32_t SideFlip(uint32_t j) { return (j & 1) == 0 ? 1 : 0; }

// --- The head and the arms ---------------------------------------------------

void DrawHead(const Figure& f) {
  const uint32_t entry = f.c.Address(sym::FourArmHeadEntries) +
                         8 * static_cast<uint32_t>(f.W(kHeadIndex).get());
  const int32_t frame = FigureWord(entry, 0);
  const auto flip = static_cast<uint32_t>(FigureWord(entry, 4).get());
  const int32_t m = flip == 1 ? -1 : 1;
  const FigureOffset offset = FigureBytePair(f.c, sym::FourArmHeadOffsets, frame);
  const FigureOffset head = f.Layout(kHead);
  const int32_t hx = AddWrap(f.x0, P(MulWrap(m, AddWrap(offset.dx, head.dx))));
  const int32_t hy =
      AddWrap(AddWrap(f.y0, P(AddWrap(offset.dy, head.dy))), f.W(kHeadLiftY) / 10);
  f.Part(kHeadSprite, frame, hx, hy, 2, flip);
  f.FixedBlend(kHeadShadowSprite, AddWrap(hx, P(8)), hy);
}

// The arm's frame from its turn value, launching once as it enters the
// trigger frame.
int32_t ArmFrame(const Figure& f, uint32_t k, int32_t v) {
  const int32_t q = v / 32;
  const int32_t frame = q - 32 * (q / 32);
  const int32_t target = f.W(kTriggerSwitch) >= 0 ? 31 : 17;
  be<int32_t>& trigger = f.W(kArmTriggers + 4 * k);
  if (frame == target) {
    if (trigger == 0) f.c.Call<uint32_t>(sym::LaunchFromArm, f.owner, k);
    trigger = 1;
  } else {
    trigger = 0;
  }
  return frame;
}

void DrawArm(const Figure& f, uint32_t k) {
  const uint32_t record = kArmRecords + k;
  const int32_t v = FigureWord(f.AnimRecord(record), kAnimFrame);
  const int32_t frame = ArmFrame(f, k, v);
  const int32_t s = SideSign(k);
  const uint32_t flip = SideFlip(k);

  const FigureOffset base = f.Layout(kArmBase);
  const int32_t ax = AddWrap(f.x0, P(MulWrap(s, base.dx)));
  const int32_t yb = k < 2 ? f.y0 : AddWrap(f.y0, P(kLowerArmDrop));
  const int32_t ay = AddWrap(yb, P(base.dy));

  // The under-sprite swings with half the turn value, taken as 23 bits.
  const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(v) << 9) / 1024;
  const int32_t dy = MulWrap(192, Sine(f.c, static_cast<uint32_t>(a + 128)));
  const int32_t dx = frame > 16 ? MulWrap(64, Sine(f.c, static_cast<uint32_t>(a))) : 0;
  const int32_t shadow_x = AddWrap(SubWrap(ax, dx), P(8));
  if (s < 0) {
    f.FixedBlend(kLeftArmShadowSprite, shadow_x, AddWrap(SubWrap(ay, dy), P(4)));
  } else {
    f.FixedBlend(kRightArmShadowSprite, shadow_x, AddWrap(SubWrap(ay, dy), P(2)));
  }

  const uint32_t segment1 =
      f.c.Address(sym::FourArmSegment1Offsets) + 4 * static_cast<uint32_t>(frame);
  const int32_t dx1 = gp<be<int16_t>>(segment1)->get();
  const int32_t dy1 = gp<be<int16_t>>(segment1 + 2)->get();
  const int32_t x1 = AddWrap(ax, P(MulWrap(s, dx1)));
  const int32_t y1 = AddWrap(ay, P(dy1));
  f.RecordDrawn(record, x1, y1);
  f.Part(kArmSegment1Sprite, frame, x1, y1, 0, flip);

  // Segments 2 and 3 hang on the base point with tenth-scale offsets.
  const auto outer = [&](DataSymbol table, LayoutPair pair, uint32_t offsets) {
    const FigureOffset o = FigureBytePair(f.c, table, frame);
    const FigureOffset l = f.Layout(pair);
    const uint32_t at = offsets + kPullStride * k;
    return FigureOffset{
        AddWrap(AddWrap(f.x0, P(MulWrap(s, AddWrap(o.dx, l.dx)))), f.W(at) / 10),
        AddWrap(AddWrap(AddWrap(yb, P(l.dy)), P(o.dy)), f.W(at + 4) / 10)};
  };
  const FigureOffset s2 = outer(sym::FourArmSegment2Offsets, kArmSegment2, kArmSegment2Offsets);
  f.Part(kArmSegment2Sprite, frame, s2.dx, s2.dy, 2, flip);
  const FigureOffset s3 = outer(sym::FourArmSegment3Offsets, kArmSegment3, kArmSegment3Offsets);
  f.Part(kArmSegment3Sprite, frame, s3.dx, s3.dy, 2, flip);
}

// --- The body and the turning pieces -----------------------------------------

void DrawBodyHalves(const Figure& f) {
  const FigureOffset body = f.Layout(kBodyHalves);
  const int32_t y = AddWrap(AddWrap(f.y0, P(body.dy)), f.W(kBodyOffsetY) / 10);
  f.Tinted(kBodyHalfSprite, 0, SubWrap(f.x0, P(body.dx)), y, 2, 1);
  f.Tinted(kBodyHalfSprite, 0, AddWrap(f.x0, P(body.dx)), y, 2);
}

void DrawTurningPieces(const Figure& f) {
  const Turn t1 = TurnOf(f.W(kTurnPiece1Turn));
  const FigureOffset o1 = FigureBytePair(f.c, sym::FourArmTurnOffsets, t1.frame);
  const FigureOffset l1 = f.Layout(kTurnPiece1);
  const int32_t x1 = AddWrap(AddWrap(f.x0, P(MulWrap(t1.sign, AddWrap(o1.dx, l1.dx)))),
                             f.W(kTurnPiece1Offsets) / 30);
  const int32_t y1 =
      AddWrap(AddWrap(f.y0, P(AddWrap(o1.dy, l1.dy))), f.W(kTurnPiece1Offsets + 4) / 30);
  f.W(kTurnPiece1Drawn) = x1;
  f.W(kTurnPiece1Drawn + 4) = y1;
  f.Part(kTurnPiece1Sprite, t1.frame, x1, AddWrap(y1, f.W(kTurnPiece1LiftY) / 10), 2, t1.flip);

  const Turn t2 = TurnOf(f.W(kTurnPiece2Turn));
  const FigureOffset l2 = f.Layout(kTurnPiece2);
  const int32_t x2 =
      AddWrap(AddWrap(f.x0, P(MulWrap(t2.sign, l2.dx))), f.W(kTurnPiece2Offsets) / 20);
  const int32_t y2 = AddWrap(AddWrap(f.y0, P(l2.dy)), f.W(kTurnPiece2Offsets + 4) / 20);
  f.W(kTurnPiece2Drawn) = x2;
  f.W(kTurnPiece2Drawn + 4) = y2;
  f.Part(kTurnPiece2Sprite, t2.frame, x2, AddWrap(y2, f.W(kTurnPiece2LiftY) / 10), 2, t2.flip);
}

// The centre piece: one of seven still frames below mode 3, a turning frame
// in mode 3, none above.
void DrawCentrePiece(const Figure& f) {
  const auto mode = static_cast<uint32_t>(f.W(kCentreMode).get());
  if (mode > kCentreTurningMode) return;
  const FigureOffset l = f.Layout(kCentrePiece);
  int32_t n = f.W(kCentreFrame);
  Turn turn = {0, 1, 0};
  int32_t scale_x = 0, scale_y = 0;
  if (mode == kCentreTurningMode) {
    turn = TurnOf(f.W(kCentreTurn));
    n = turn.frame + kCentreTurningFrames;
    scale_x = f.W(kCentreModeOffsets) / 9;
    scale_y = f.W(kCentreModeOffsets + 4) / 9;
  }
  const FigureOffset o = FigureBytePair(f.c, sym::FourArmCentreOffsets, n);
  int32_t x = AddWrap(AddWrap(f.x0, P(MulWrap(turn.sign, AddWrap(o.dx, l.dx)))), scale_x);
  const int32_t y = AddWrap(AddWrap(f.y0, P(AddWrap(o.dy, l.dy))), scale_y);
  const int32_t lifted = AddWrap(y, f.W(kCentreLiftY) / 10);
  f.W(kCentreDrawn) = x;
  f.W(kCentreDrawn + 4) = y;
  f.W(kCentreLifted) = x;
  f.W(kCentreLifted + 4) = lifted;
  if (mode != kCentreTurningMode) {
    f.Tinted(kCentreSprite, n, x, lifted, 3);
    return;
  }
  // Facing left, the piece sits a pixel left of where it is recorded.
  if (turn.sign < 0) x = SubWrap(x, P(1));
  f.Part(kCentreSprite, n, x, lifted, 3, turn.flip);
}

// --- The upper column --------------------------------------------------------

// A single piece at its layout pair from the upper base.
void DrawPiece(const Figure& f, uint32_t id, LayoutPair pair) {
  const FigureOffset l = f.Layout(pair);
  f.Tinted(id, 0, AddWrap(f.x0, P(l.dx)), AddWrap(f.y1, P(l.dy)), 2);
}

// A column piece of frame n, `drop` pixels below its row.
void DrawColumnPiece(const Figure& f, uint32_t frame_word, int32_t drop) {
  const int32_t n = f.W(frame_word);
  const FigureOffset o = FigureBytePair(f.c, sym::FourArmColumnOffsets, n);
  const FigureOffset l = f.Layout(kColumnPiece);
  f.Tinted(kColumnSprite, n, AddWrap(f.x0, P(AddWrap(o.dx, l.dx))),
           AddWrap(f.y1, P(AddWrap(AddWrap(o.dy, l.dy), drop))), 2);
}

// A mirrored pair anchored on its layout pair, each member pulled back by
// its own offsets; the anchors go into the pair's records.
void DrawAnchoredPair(const Figure& f, uint32_t records, LayoutPair pair, uint32_t id,
                      uint32_t pulls) {
  const FigureOffset l = f.Layout(pair);
  for (uint32_t j = 0; j < 2; ++j) {
    const int32_t s = SideSign(j);
    const int32_t bx = AddWrap(f.x0, P(MulWrap(s, l.dx)));
    const int32_t by = AddWrap(f.y1, P(l.dy));
    f.RecordDrawn(records + j, bx, by);
    const uint32_t pull = pulls + kPullStride * j;
    f.Tinted(id, 0, SubWrap(bx, MulWrap(s, f.W(pull))), SubWrap(by, f.W(pull + 4)), 2, SideFlip(j));
  }
}

// A mirrored pair whose frames come from their records.
void DrawFramedPair(const Figure& f, uint32_t records, DataSymbol table, LayoutPair pair,
                    uint32_t id) {
  const FigureOffset l = f.Layout(pair);
  for (uint32_t j = 0; j < 2; ++j) {
    const int32_t n = FigureWord(f.AnimRecord(records + j), kAnimFrame);
    const FigureOffset o = FigureBytePair(f.c, table, n);
    f.Tinted(id, n, AddWrap(f.x0, P(MulWrap(SideSign(j), AddWrap(o.dx, l.dx)))),
             AddWrap(f.y1, P(AddWrap(o.dy, l.dy))), 2, SideFlip(j));
  }
}

void DrawUpperColumn(const Figure& f) {
  f.FixedBlend(kCentreShadowSprite, AddWrap(f.W(kCentreDrawn), P(8)),
               SubWrap(f.W(kCentreDrawn + 4), P(12)));
  DrawPiece(f, kNeckSprite, kNeckPiece);
  DrawAnchoredPair(f, kOuterAnchorRecords, kOuterAnchor, kOuterAnchorSprite, kOuterPairPull);
  DrawPiece(f, kChestSprite, kChestPiece);
  DrawPiece(f, kCollarSprite, kCollarPiece);
  DrawColumnPiece(f, kColumnFrameHigh, kColumnHighDrop);
  DrawFramedPair(f, kUpperPairRecords, sym::FourArmUpperPairOffsets, kUpperPair,
                 kUpperPairSprite);
  DrawAnchoredPair(f, kMiddleAnchorRecords, kMiddleAnchor, kMiddleAnchorSprite, kMiddlePairPull);
  f.W(kCoreDrawn) = f.x0;
  f.W(kCoreDrawn + 4) = f.y1;
  f.Tinted(kCoreSprite, 0, f.x0, f.y1, 2);
  DrawPiece(f, kRibSprite, kRibPiece);
  DrawColumnPiece(f, kColumnFrameMiddle, 0);
  DrawAnchoredPair(f, kLowerAnchorRecords, kLowerAnchor, kLowerAnchorSprite, kLowerPairPull);
  DrawPiece(f, kBeltSprite, kBeltPiece);
  DrawColumnPiece(f, kColumnFrameLow, kColumnLowRise);
  DrawPiece(f, kWaistSprite, kWaistPiece);
  const FigureOffset shoulder = f.Layout(kShoulderPair);
  for (uint32_t j = 0; j < 2; ++j) {
    f.Tinted(kShoulderSprite, 0, AddWrap(f.x0, P(MulWrap(SideSign(j), shoulder.dx))),
             AddWrap(f.y1, P(shoulder.dy)), 2, SideFlip(j));
  }
  DrawFramedPair(f, kMiddlePairRecords, sym::FourArmMiddlePairOffsets, kMiddlePair,
                 kMiddlePairSprite);
  DrawFramedPair(f, kLowerPairRecords, sym::FourArmLowerPairOffsets, kLowerPair,
                 kLowerPairSprite);
}

// --- The task ----------------------------------------------------------------

uint32_t FourArmFigureDrawTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                               gp<be<uint32_t>> parameters) {
  const uint32_t work = owner->work_address;
  // The figure is drawn against the view of its owning object's game block.
  const gp<ObjectRecord> holder(static_cast<uint32_t>(FigureWord(work, kOwnerObject).get()));
  const GameBlock reference(holder->game_block);
  const int32_t x0 = SubWrap(FigureWord(work, kBaseX), reference.view_x());
  const int32_t y0 = SubWrap(FigureWord(work, kBaseY), reference.view_y());
  const Figure f{c,  owner, work, BaseDrawOrder(owner), parameters[0], parameters[1], x0, y0,
                 AddWrap(y0, FigureWord(work, kUpperOffsetY) / 10)};

  f.W(kBaseDrawn) = x0;
  f.W(kBaseDrawn + 4) = y0;
  f.FixedBlend(kUnderLayerSprite, AddWrap(x0, P(20)), SubWrap(y0, P(16)));
  DrawHead(f);
  for (uint32_t k = 0; k < kArms; ++k) DrawArm(f, k);
  DrawBodyHalves(f);
  DrawTurningPieces(f);
  DrawCentrePiece(f);
  DrawUpperColumn(f);
  return 1;
}

// --- Its creators ------------------------------------------------------------

// The tinted instance starts white; its blend word is left to its caller.
uint32_t StartFourArmFigureDrawTinted(GuestContext& c, uint32_t manager, uint32_t work) {
  FigureWord(work, kTintedColour) = static_cast<int32_t>(kFigureTintStart);
  const uint32_t handle = StartTintedDrawTask(c, manager, sym::FourArmFigureDrawTask,
                                           work + kTintedColour, work + kTintedBlend);
  // The tinted instance is the type-5 assembly's overlay.
  AssemblyHandleWord(c, kAssembly5OverlayHandle) = handle;
  return handle;
}

uint32_t StartFourArmFigureDraw(GuestContext& c, uint32_t manager, uint32_t work) {
  const uint32_t handle =
      StartTintedDrawTask(c, manager, sym::FourArmFigureDrawTask, work + kPlainColour, 0);
  Word(c, sym::FourArmFigureDrawHandle) = handle;
  return handle;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FourArmFigureDrawTask, FourArmFigureDrawTask);
XRT_GUEST_ROUTINE(sym::StartFourArmFigureDrawTinted, StartFourArmFigureDrawTinted);
XRT_GUEST_ROUTINE(sym::StartFourArmFigureDraw, StartFourArmFigureDraw);

}  // namespace orvane::module::four_arm_figure
