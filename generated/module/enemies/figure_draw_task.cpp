// The posed figure's drawing task: every frame a parallax sprite, an upper
// half in one of three display modes (posed, anchored on its placement
// points, or a half-scale miniature) with its curve chains and sprite
// groups, then the two side heads and the lower limb group, mostly in
// mirrored left and right pairs; it writes back where it drew its parts.
// Its creators start a plain instance (with the satellites' drawing task
// beside it) and a tinted one.
//
// Index: the work area and the tables; drawing rules; the set-up and the
// parallax sprite; the upper parts; the display modes; the side heads; the
// lower limb group; the task; its creators.
#include <array>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/figure_curve_chains.h"
#include "generated/module/enemies/figure_tasks.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/satellite_table.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace figure_draw_task {
namespace {

// --- The work area and the tables --------------------------------------------

constexpr uint32_t kBaseX = 8;
constexpr uint32_t kBaseY = 12;
constexpr uint32_t kHeadChainGate = 0x28;  // the third character's heads draw chains only when set
constexpr uint32_t kLowerOrigin = 0x4BEC;  // then the figure's, then the two heads'
constexpr uint32_t kFigureOrigin = 0x4BF4;
constexpr uint32_t kHeadOrigins = 0x4BFC;
constexpr uint32_t kChainExtras = 0x4CB0;  // tenth-scale drops of the lower chains, 48 apart
constexpr uint32_t kParallaxOffset = 0x85FC;
constexpr uint32_t kOriginDrawn = 0x8608;
constexpr uint32_t kPlainColour = 0x867C;
constexpr uint32_t kHeadAnchors = 0x87B8;  // x, y per head, 144 bytes apart
constexpr uint32_t kHeadAnchorStride = 144;
constexpr uint32_t kTintedBlend = 0x88D4;
constexpr uint32_t kTintedColour = 0x88D8;

// Placement point n: x at 288 n - 4, y at 288 n, ten times the 16.16 scale.
constexpr uint32_t kPointStride = 288;

// The figure's part states, 88 bytes each.
constexpr uint32_t kPartStates = 0x75FC;
constexpr uint32_t kPartStateSize = 88;
constexpr uint32_t kStateFrame = 0;
constexpr uint32_t kStateDrawnX = 12;
constexpr uint32_t kStateDrawnY = 16;
constexpr uint32_t kStateCopyX = 20;
constexpr uint32_t kStateCopyY = 24;
constexpr uint32_t kStateAngle = 52;
constexpr uint32_t kStateMode = 68;

// Part states by role.
constexpr uint32_t kLowerSwitchState = 0;
constexpr uint32_t kLowerSideStates = 1;
constexpr uint32_t kLowerFrontState = 3;
constexpr uint32_t kLowerBackState = 4;
constexpr uint32_t kLowerFootStates = 13;
constexpr uint32_t kLowerHeelStates = 15;
constexpr uint32_t kGroupState = 17;  // frame: the group index; mode: the display mode
constexpr uint32_t kBodyState = 26;
constexpr uint32_t kBodyMirroredState = 27;
constexpr uint32_t kInnerPieceStates = 28;
constexpr uint32_t kOuterPieceStates = 30;
constexpr uint32_t kBrowState = 34;
constexpr uint32_t kCrestState = 35;
constexpr uint32_t kSideStates = 36;
constexpr uint32_t kHeadStates = 38;

// Placement points by role.
constexpr uint32_t kLowerCorePoint = 0x44;
constexpr uint32_t kLowerSidePoints = 0x45;
constexpr uint32_t kLowerFrontPoint = 0x47;
constexpr uint32_t kLowerHeelPoints = 0x50;
constexpr uint32_t kBodyPoint = 0x52;
constexpr uint32_t kMiniatureIconPoints = 0x5F;
constexpr uint32_t kInnerPiecePoints = 0x5D;
constexpr uint32_t kInnerPieceExtraPoints = 0x61;
constexpr uint32_t kOuterPiecePoints = 0x5F;
constexpr uint32_t kOuterPieceExtraPoints = 0x63;
constexpr uint32_t kHeadPoints = 0x65;

// Base pairs: index i of the table of (x, y) word pairs in whole pixels.
enum BasePair : uint32_t {
  kLowerCoreBase = 0,
  kLowerSideBase = 1,
  kLowerFrontBase = 2,
  kLowerChainDBase = 3,
  kLowerChainCBase = 4,
  kLowerChainBBase = 5,
  kLowerChainABase = 6,
  kLowerFootBase = 7,
  kLowerBackBase = 8,
  kLowerHeelBase = 9,
  kGroupBBase = 10,
  kBodyBase = 11,
  kBodyEdgeBase = 12,
  kGroupABase = 14,
  kBrowBase = 15,
  kCrestBase = 16,
  kPart0Base = 17,
  kPart0BBase = 18,
  kPart1Base = 19,
  kPart1BBase = 20,
  kPart2Base = 21,
  kPart2BBase = 22,
  kPart3Base = 23,
  kRestPart0Base = 24,
  kRestPart1Base = 25,
  kRestPart2Base = 26,
  kRestPart3Base = 27,
  kMiniatureIconBase = 33,  // one per icon
  kMiniature3Base1 = 35,
  kMiniature3Base0 = 36,
  kMiniature2Base0 = 37,
  kMiniature1Base0 = 38,
  kMiniature4Base1 = 39,
  kMiniature4Base0 = 40,
  kMiniature2Base1 = 41,
  kMiniature1Base1 = 42,
  kSideBase = 43,
  kHeadBase = 49,
  kSecondHeadBase = 50,
  kInnerPieceBase = 51,
  kOuterPieceBase = 52,
};

constexpr uint32_t kParallaxSprite = 0x3DBB;
constexpr uint32_t kParallaxColour = 0x00C0C0C0;
constexpr uint32_t kBodySprite = 0x76C9;
constexpr uint32_t kBodyEdgeSprite = 0x76E3;
constexpr uint32_t kPieceSprite = 0x7178;
constexpr uint32_t kBrowSprite = 0x7342;
constexpr uint32_t kSideSprite = 0x7F09;
constexpr uint32_t kCrestSprite = 0x7326;
constexpr uint32_t kMiniatureIconSprite = 0x7F07;
constexpr uint32_t kHeadSprite = 0x830D;
constexpr uint32_t kSecondHeadSprite = 0x831E;
constexpr uint32_t kLowerSideSprite = 0x6A6E;
constexpr uint32_t kLowerCoreSprite = 0x6A6D;
constexpr uint32_t kLowerFrontSprite = 0x6A89;
constexpr uint32_t kLowerBackSprite = 0x715E;
constexpr uint32_t kLowerFootSprite = 0x6AFD;
constexpr uint32_t kLowerHeelSprite = 0x7169;

// Without a blend word the fixed-blend sprites blend at level 0xC0.
constexpr uint32_t kFixedBlendPattern = kAdditivePatternB | 0xC0 << kFadeShift;

constexpr uint32_t kPosedMode = 1;
constexpr uint32_t kAnchoredMode = 2;
constexpr uint32_t kMiniatureMode = 3;
constexpr int32_t kHeadShown = 2;
constexpr uint32_t kLastSideMode = 3;

int32_t P(int32_t pixels) { return PixelsToFixed(pixels); }

// --- Drawing rules -----------------------------------------------------------

// A sprite's frame, its offsets and its base pair.
struct Piece {
  uint32_t sprite;
  int32_t frame;
  FigureOffset base;
  FigureOffset offset;
};

struct Figure {
  GuestContext& c;
  uint32_t work;
  int32_t layer;    // the owner's
  uint32_t colour;  // addresses of the instance's colour and blend words, or 0
  uint32_t blend;
  int32_t ox, oy;   // the figure's origin

  be<int32_t>& W(uint32_t offset) const { return FigureWord(work, offset); }
  int32_t PX(uint32_t n) const { return W(kPointStride * n - 4); }
  int32_t PY(uint32_t n) const { return W(kPointStride * n); }
  uint32_t State(uint32_t j) const { return work + kPartStates + kPartStateSize * j; }
  be<int32_t>& S(uint32_t j, uint32_t field) const { return FigureWord(State(j), field); }
  int32_t Layer(int32_t delta) const { return AddWrap(layer, delta); }

  Piece Framed(uint32_t sprite, int32_t frame, DataSymbol table, BasePair base) const {
    return {sprite, frame, FigureWordPair(c, sym::FigureBasePairs, base),
            FigureBytePair(c, table, frame)};
  }
  Piece Still(uint32_t sprite, int32_t frame, BasePair base) const {
    return {sprite, frame, FigureWordPair(c, sym::FigureBasePairs, base), {0, 0}};
  }

  // Records where part state j's sprite is drawn: both pairs, or the first.
  void Record(uint32_t j, int32_t x, int32_t y) const {
    RecordFirst(j, x, y);
    S(j, kStateCopyX) = x;
    S(j, kStateCopyY) = y;
  }
  void RecordFirst(uint32_t j, int32_t x, int32_t y) const {
    S(j, kStateDrawnX) = x;
    S(j, kStateDrawnY) = y;
  }

  void Tinted(const Piece& p, int32_t x, int32_t y, int32_t delta, uint32_t flip = 0) const {
    DrawTintedSprite(c, BuildSpriteId(p.sprite) + static_cast<uint32_t>(p.frame), x, y,
                     Layer(delta), colour, blend, flip);
  }
  // The fixed blend: the blend word's level when there is one, else level
  // 0xC0 under the second additive pattern while a colour is named.
  void FixedBlend(const Piece& p, int32_t x, int32_t y, int32_t delta, uint32_t flip) const {
    if (blend != 0) {
      Tinted(p, x, y, delta, flip);
      return;
    }
    const gp<SpriteCommand> sprite =
        DrawSprite(c, BuildSpriteId(p.sprite) + static_cast<uint32_t>(p.frame), x, y,
                   static_cast<uint32_t>(Layer(delta)));
    if (colour != 0 && sprite) FlagSprite(c, sprite, kFixedBlendPattern, FigureWord(colour, 0));
    MirrorSprite(sprite, flip);
  }
};

// x of a piece mirrored by m about the origin x, y below the origin y.
int32_t PieceX(int32_t origin, int32_t m, const Piece& p) {
  return AddWrap(origin, P(MulWrap(m, AddWrap(p.base.dx, p.offset.dx))));
}
int32_t PieceY(int32_t origin, const Piece& p) {
  return AddWrap(origin, P(AddWrap(p.base.dy, p.offset.dy)));
}

// Side 0 of a figure pair is the mirrored one.
int32_t Mirror(uint32_t side) { return side == 0 ? -1 : 1; }
uint32_t Flip(uint32_t side) { return side == 0 ? 1 : 0; }

// --- The set-up and the parallax sprite --------------------------------------

// The parallax sprite sits three quarters of the way from screen x 160 to
// the origin, less the drawing origin.
void DrawParallaxSprite(const Figure& f) {
  const int32_t g = GameBlock::Current(f.c).layer_x_offset(0);
  const int32_t t = AddWrap(AddWrap(f.ox, f.W(kParallaxOffset)), g);
  const int32_t x = SubWrap(P(ShadowPixelX(t / 65536)), g);
  const int32_t y = AddWrap(f.oy, f.W(kParallaxOffset + 4));
  const gp<SpriteCommand> sprite = DrawSprite(f.c, BuildSpriteId(kParallaxSprite), x, y,
                                              static_cast<uint32_t>(f.Layer(-1)));
  if (sprite) FlagSprite(f.c, sprite, kShadowPattern, kParallaxColour);
}

// --- The upper parts ---------------------------------------------------------

// A sprite choice of an upper part: its sprite, pair table (none for the
// first sprite of part 0) and base pair.
struct PartSprite {
  uint32_t sprite;
  bool has_offsets;
  DataSymbol offsets;
  BasePair base;
};

// An upper part: its first part state (side 0), placement point (side 0),
// the one or two sprites of its usual look and the sprite of its rest look.
struct UpperPart {
  uint32_t state;
  uint32_t point;
  PartSprite first;
  bool has_second;
  PartSprite second;
  PartSprite rest;
};

constexpr std::array<UpperPart, 4> kUpperParts = {{
    {24, 0x59, {0x7401, true, sym::FigureUpperPart3Offsets, kPart3Base}, false, {},
     {0x741A, true, sym::FigureRestPart3Offsets, kRestPart3Base}},
    {22, 0x57, {0x73C4, true, sym::FigureUpperPart2Offsets, kPart2Base}, true,
     {0x73DD, true, sym::FigureUpperPart2BOffsets, kPart2BBase},
     {0x73F6, true, sym::FigureRestPart2Offsets, kRestPart2Base}},
    {20, 0x55, {0x7387, true, sym::FigureUpperPart1Offsets, kPart1Base}, true,
     {0x73A0, true, sym::FigureUpperPart1BOffsets, kPart1BBase},
     {0x73B9, true, sym::FigureRestPart1Offsets, kRestPart1Base}},
    {18, 0x53, {0x734A, false, {}, kPart0Base}, true,
     {0x7363, true, sym::FigureUpperPart0BOffsets, kPart0BBase},
     {0x737C, true, sym::FigureRestPart0Offsets, kRestPart0Base}},
}};

// Draws one sprite of an upper part at the origin, anchored on the point or
// not; the part's first sprite records its state.
void DrawUpperPartSprite(const Figure& f, const PartSprite& s, uint32_t state, uint32_t side,
                    int32_t ax, int32_t ay, bool records) {
  const int32_t frame = f.S(state, kStateFrame);
  const Piece p = s.has_offsets ? f.Framed(s.sprite, frame, s.offsets, s.base)
                                : f.Still(s.sprite, frame, s.base);
  const int32_t x = PieceX(AddWrap(f.ox, ax), Mirror(side), p);
  const int32_t y = PieceY(AddWrap(f.oy, ay), p);
  if (records) f.Record(state, x, y);
  f.Tinted(p, x, y, 0, Flip(side));
}

// The upper parts of both sides: posed (the look by each part's mode) or
// anchored on their points (always the usual look).
void DrawUpperParts(const Figure& f, bool anchored) {
  for (uint32_t side = 0; side < 2; ++side) {
    for (const UpperPart& part : kUpperParts) {
      const uint32_t state = part.state + side;
      int32_t ax = 0, ay = 0;
      if (anchored) {
        ax = f.PX(part.point + side) / 10;
        ay = f.PY(part.point + side) / 10;
      }
      if (!anchored && f.S(state, kStateMode) == 0) {
        DrawUpperPartSprite(f, part.rest, state, side, ax, ay, true);
        continue;
      }
      DrawUpperPartSprite(f, part.first, state, side, ax, ay, true);
      if (part.has_second) DrawUpperPartSprite(f, part.second, state, side, ax, ay, false);
    }
  }
}

// --- The display modes -------------------------------------------------------

// A sprite group at its position from group state's index; records the
// group's position.
void DrawGroup(const Figure& f, DataSymbol offsets, BasePair base, DataSymbol groups,
               int32_t drop) {
  const int32_t g = f.S(kGroupState, kStateFrame);
  const Piece p = f.Framed(0, g, offsets, base);
  const int32_t x = PieceX(f.ox, 1, p);
  const int32_t y = AddWrap(PieceY(f.oy, p), drop);
  f.RecordFirst(kGroupState, x, y);
  DrawSpriteGroupMirror(f.c, gp<SpriteGroup>(f.c.Address(groups) + 8 * static_cast<uint32_t>(g)),
                        x, y, f.Layer(2), f.colour, f.blend, 0);
}

// Group B and the crest, dropped by the body point in the anchored and the
// miniature mode.
void DrawGroupB(const Figure& f, int32_t drop) {
  DrawGroup(f, sym::FigureGroupBOffsets, kGroupBBase, sym::FigureGroupsB, drop);
}

void DrawCrest(const Figure& f, int32_t drop) {
  const Piece crest =
      f.Framed(kCrestSprite, f.S(kCrestState, kStateFrame), sym::FigureCrestOffsets, kCrestBase);
  const int32_t x = PieceX(f.ox, 1, crest);
  const int32_t y = AddWrap(PieceY(f.oy, crest), drop);
  f.RecordFirst(kCrestState, x, y);
  f.Tinted(crest, x, y, 2);
}

void DrawPosedMode(const Figure& f) {
  DrawUpperParts(f, false);
  DrawCurveChainPair(f.c, f.work, f.Layer(2), f.colour, f.blend);
  DrawGroup(f, sym::FigureGroupAOffsets, kGroupABase, sym::FigureGroupsA, 0);
}

// The body pieces of the anchored mode: the unmirrored pair records state
// 26 with its first sprite, the mirrored pair state 27 with both.
void DrawBodyPieces(const Figure& f, int32_t drop) {
  for (uint32_t mirrored = 0; mirrored < 2; ++mirrored) {
    const uint32_t state = kBodyState + mirrored;
    const int32_t frame = f.S(state, kStateFrame);
    const int32_t m = mirrored != 0 ? -1 : 1;
    const Piece body = f.Framed(kBodySprite, frame, sym::FigureBodyOffsets, kBodyBase);
    const Piece edge = f.Framed(kBodyEdgeSprite, frame, sym::FigureBodyEdgeOffsets, kBodyEdgeBase);
    for (const Piece* p : {&body, &edge}) {
      const int32_t x = PieceX(f.ox, m, *p);
      const int32_t y = AddWrap(PieceY(f.oy, *p), drop);
      if (mirrored != 0 || p == &body) f.Record(state, x, y);
      f.Tinted(*p, x, y, 2, mirrored);
    }
  }
}

// The two pieces of a side, each shown while its state's mode is 0, on its
// point and the point four further on (taken whole).
void DrawSidePieces(const Figure& f, int32_t drop) {
  struct SidePiece {
    uint32_t state, point, extra;
    BasePair base;
  };
  constexpr SidePiece kPieces[] = {
      {kOuterPieceStates, kOuterPiecePoints, kOuterPieceExtraPoints, kOuterPieceBase},
      {kInnerPieceStates, kInnerPiecePoints, kInnerPieceExtraPoints, kInnerPieceBase}};
  for (uint32_t side = 0; side < 2; ++side) {
    for (const SidePiece& piece : kPieces) {
      const uint32_t state = piece.state + side;
      if (f.S(state, kStateMode) != 0) continue;
      const Piece p = f.Still(kPieceSprite, f.S(state, kStateFrame), piece.base);
      const uint32_t n = piece.point + side;
      const uint32_t e = piece.extra + side;
      const int32_t x = AddWrap(AddWrap(PieceX(f.ox, Mirror(side), p), f.PX(n) / 10), f.PX(e));
      const int32_t y =
          AddWrap(AddWrap(AddWrap(PieceY(f.oy, p), f.PY(n) / 10), f.PY(e)), drop);
      f.Record(state, x, y);
      f.FixedBlend(p, x, y, 2, Flip(side));
    }
  }
}

void DrawAnchoredMode(const Figure& f) {
  DrawUpperParts(f, true);
  DrawCurveChainPair(f.c, f.work, f.Layer(2), f.colour, f.blend);
  const int32_t drop = f.PY(kBodyPoint) / 10;
  DrawBodyPieces(f, drop);
  DrawSidePieces(f, drop);
  DrawGroupB(f, drop);
  const Piece brow = f.Still(kBrowSprite, f.S(kBrowState, kStateFrame), kBrowBase);
  const int32_t brow_x = PieceX(f.ox, 1, brow);
  const int32_t brow_y = AddWrap(PieceY(f.oy, brow), drop);
  f.RecordFirst(kBrowState, brow_x, brow_y);
  f.Tinted(brow, brow_x, brow_y, 2);
  for (uint32_t side = 0; side < 2; ++side) {
    const uint32_t state = kSideStates + side;
    const Piece p =
        f.Framed(kSideSprite, f.S(state, kStateFrame), sym::FigureSideOffsets, kSideBase);
    const int32_t x = PieceX(f.ox, Mirror(side), p);
    const int32_t y = AddWrap(PieceY(f.oy, p), drop);
    f.Record(state, x, y);
    f.Tinted(p, x, y, 2, Flip(side));
  }
  DrawCrest(f, drop);
}

// The miniature: four icons per side at half the points' scale, and the
// two end icons, then the chains, group B and the crest.
void DrawMiniatureMode(const Figure& f) {
  struct Icon {
    uint32_t sprite, point;
    BasePair base[2];
  };
  constexpr Icon kIcons[] = {{0x7F02, 0x59, {kMiniature1Base0, kMiniature1Base1}},
                             {0x7F01, 0x57, {kMiniature2Base0, kMiniature2Base1}},
                             {0x7F00, 0x55, {kMiniature3Base0, kMiniature3Base1}},
                             {0x7EFF, 0x53, {kMiniature4Base0, kMiniature4Base1}}};
  const auto draw = [&](uint32_t sprite, uint32_t point, BasePair base) {
    const Piece p = f.Still(sprite, 0, base);
    f.Tinted(p, PieceX(AddWrap(f.ox, f.PX(point) / 20), 1, p),
             PieceY(AddWrap(f.oy, f.PY(point) / 20), p), 0);
  };
  for (uint32_t k = 0; k < 2; ++k) {
    for (const Icon& icon : kIcons) draw(icon.sprite + 4 * k, icon.point + k, icon.base[k]);
  }
  for (uint32_t k = 0; k < 2; ++k) {
    draw(kMiniatureIconSprite + k, kMiniatureIconPoints + k,
         static_cast<BasePair>(kMiniatureIconBase + k));
  }
  DrawCurveChainPair(f.c, f.work, f.Layer(2), f.colour, f.blend);
  const int32_t drop = f.PY(kBodyPoint) / 10;
  DrawGroupB(f, drop);
  DrawCrest(f, drop);
}

// --- The side heads ----------------------------------------------------------

void DrawSideHead(const Figure& f, uint32_t k) {
  const uint32_t state = kHeadStates + k;
  if (f.S(state, kStateMode) != kHeadShown) return;
  if (!Build().figure_head_chains_gated || f.W(kHeadChainGate) != 0) {
    DrawCurveChainSet(f.c, k, f.work, f.Layer(1), f.colour, f.blend);
  }
  // Head 0 faces right (its frames fall as its angle grows), head 1 left.
  const int32_t s = k == 0 ? 1 : -1;
  const uint32_t flip = k == 0 ? 0 : 1;
  const int32_t angle = f.S(state, kStateAngle);
  const int32_t h = k == 0 ? SubWrap(320, angle) / 8 : SubWrap(angle, 192) / 8;
  const int32_t hx = AddWrap(f.W(kBaseX), f.W(kHeadOrigins + 8 * k));
  const int32_t hy = AddWrap(AddWrap(f.W(kBaseY), f.W(kHeadOrigins + 8 * k + 4)),
                             f.PY(kHeadPoints + k) / 10);

  const Piece head = f.Framed(kHeadSprite, h, sym::FigureHeadOffsets, kHeadBase);
  f.FixedBlend(head, PieceX(hx, s, head), PieceY(hy, head), 1, flip);

  f.Record(state, hx, hy);
  f.W(kHeadAnchors + kHeadAnchorStride * k) = hx;
  f.W(kHeadAnchors + kHeadAnchorStride * k + 4) = hy;

  const int32_t g = AddWrap(f.S(state, kStateFrame), MulWrap(8, h));
  const FigureOffset o = FigureBytePair(f.c, sym::FigureHeadGroupOffsets, g);
  DrawSpriteGroupMirror(
      f.c, gp<SpriteGroup>(f.c.Address(sym::FigureHeadGroups) + 8 * static_cast<uint32_t>(g)),
      AddWrap(hx, P(MulWrap(s, o.dx - 16))), AddWrap(hy, P(o.dy)), f.Layer(1), f.colour, f.blend,
      flip);

  const Piece second =
      f.Framed(kSecondHeadSprite, h, sym::FigureSecondHeadOffsets, kSecondHeadBase);
  f.FixedBlend(second, PieceX(hx, s, second), PieceY(hy, second), 1, flip);
}

// --- The lower limb group ----------------------------------------------------

// One of the two four-sprite chains of a side, anchored on its point and
// dropped by its own extra word.
struct LowerChainLink {
  uint32_t sprite, state, point, extra;
  BasePair base;
  DataSymbol offsets;
};
constexpr LowerChainLink kLowerChain[] = {
    {0x6AE2, 11, 0x4E, kChainExtras + 144, kLowerChainABase, sym::FigureLowerChainAOffsets},
    {0x6AC7, 9, 0x4C, kChainExtras + 96, kLowerChainBBase, sym::FigureLowerChainBOffsets},
    {0x6AAC, 7, 0x4A, kChainExtras + 48, kLowerChainCBase, sym::FigureLowerChainCOffsets},
    {0x6A91, 5, 0x48, kChainExtras, kLowerChainDBase, sym::FigureLowerChainDOffsets},
};

void DrawLowerGroup(const Figure& f) {
  if (f.S(kLowerSwitchState, kStateMode) > 0) return;
  const int32_t cx = AddWrap(f.W(kBaseX), f.W(kLowerOrigin));
  const int32_t cy = AddWrap(f.W(kBaseY), f.W(kLowerOrigin + 4));
  const int32_t core_drop = f.PY(kLowerCorePoint) / 10;
  // A piece of part state j, on point n (when given) with an extra drop.
  const auto draw = [&](const Piece& p, uint32_t j, int32_t m, uint32_t flip, int32_t ax,
                        int32_t ay, bool both) {
    const int32_t x = PieceX(AddWrap(cx, ax), m, p);
    const int32_t y = PieceY(AddWrap(cy, ay), p);
    if (both) {
      f.Record(j, x, y);
    } else {
      f.RecordFirst(j, x, y);
    }
    f.Tinted(p, x, y, 2, flip);
  };

  for (uint32_t side = 0; side < 2; ++side) {
    const uint32_t j = kLowerSideStates + side;
    if (static_cast<uint32_t>(f.S(j, kStateMode).get()) > kLastSideMode) continue;
    const uint32_t n = kLowerSidePoints + side;
    draw(f.Framed(kLowerSideSprite, f.S(j, kStateFrame), sym::FigureLowerSideOffsets,
                  kLowerSideBase),
         j, Mirror(side), Flip(side), f.PX(n) / 10, f.PY(n) / 10, true);
  }
  draw(f.Still(kLowerCoreSprite, 0, kLowerCoreBase), kLowerSwitchState, 1, 0, 0, core_drop,
       false);
  draw(f.Framed(kLowerFrontSprite, f.S(kLowerFrontState, kStateFrame),
                sym::FigureLowerFrontOffsets, kLowerFrontBase),
       kLowerFrontState, 1, 0, 0, f.PY(kLowerFrontPoint) / 10, true);
  draw(f.Still(kLowerBackSprite, f.S(kLowerBackState, kStateFrame), kLowerBackBase),
       kLowerBackState, 1, 0, 0, core_drop, true);
  for (uint32_t side = 0; side < 2; ++side) {
    for (const LowerChainLink& link : kLowerChain) {
      const uint32_t j = link.state + side;
      const uint32_t n = link.point + side;
      draw(f.Framed(link.sprite, f.S(j, kStateFrame), link.offsets, link.base), j, Mirror(side),
           Flip(side), f.PX(n) / 10, AddWrap(f.PY(n) / 10, f.W(link.extra) / 10), true);
    }
  }
  for (uint32_t side = 0; side < 2; ++side) {
    const uint32_t j = kLowerFootStates + side;
    draw(f.Still(kLowerFootSprite, f.S(j, kStateFrame), kLowerFootBase), j, Mirror(side),
         Flip(side), 0, core_drop, true);
  }
  for (uint32_t side = 0; side < 2; ++side) {
    const uint32_t j = kLowerHeelStates + side;
    const uint32_t n = kLowerHeelPoints + side;
    // The left heel sits a pixel left of its point.
    const int32_t ax = SubWrap(f.PX(n) / 10, side == 0 ? P(1) : 0);
    draw(f.Still(kLowerHeelSprite, f.S(j, kStateFrame), kLowerHeelBase), j, Mirror(side),
         Flip(side), ax, AddWrap(core_drop, f.PY(n) / 10), true);
  }
}

// --- The task ----------------------------------------------------------------

uint32_t FigureDrawTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                        gp<be<uint32_t>> parameters) {
  const uint32_t work = owner->work_address;
  const Figure f{c,
                 work,
                 BaseDrawOrder(owner),
                 parameters[0],
                 parameters[1],
                 AddWrap(FigureWord(work, kBaseX), FigureWord(work, kFigureOrigin)),
                 AddWrap(FigureWord(work, kBaseY), FigureWord(work, kFigureOrigin + 4))};
  f.W(kOriginDrawn) = f.ox;
  f.W(kOriginDrawn + 4) = f.oy;
  if (f.blend == 0) DrawParallaxSprite(f);

  switch (static_cast<uint32_t>(f.S(kGroupState, kStateMode).get())) {
    case kPosedMode: DrawPosedMode(f); break;
    case kAnchoredMode: DrawAnchoredMode(f); break;
    case kMiniatureMode: DrawMiniatureMode(f); break;
    default: break;  // no upper half
  }

  for (uint32_t k = 0; k < 2; ++k) DrawSideHead(f, k);
  DrawLowerGroup(f);
  return 1;
}

// The satellites' drawing task beside the plain instance.
uint32_t DrawSatellitesTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                            uint32_t) {
  satellite_drawing::DrawSatellites(c, owner);
  return 1;
}

// --- Its creators ------------------------------------------------------------

// The tinted instance starts white; its blend word is left to its caller.
uint32_t StartFigureDrawTaskTinted(GuestContext& c, uint32_t manager, uint32_t work) {
  FigureWord(work, kTintedColour) = static_cast<int32_t>(kFigureTintStart);
  const uint32_t handle = StartTintedDrawTask(c, manager, sym::FigureDrawTask, work + kTintedColour,
                                           work + kTintedBlend);
  Word(c, sym::FigureTintedTaskHandle) = handle;
  return handle;
}

uint32_t StartFigureDrawTasks(GuestContext& c, uint32_t manager, uint32_t work) {
  Word(c, sym::FigureDrawTaskHandle) =
      StartTintedDrawTask(c, manager, sym::FigureDrawTask, work + kPlainColour, 0);
  const uint32_t handle = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kTintedDrawTaskPriority,
                                           c.Address(sym::DrawSatellitesTask), 0u);
  Word(c, sym::FigureSatelliteTaskHandle) = handle;
  return handle;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FigureDrawTask, FigureDrawTask);
XRT_GUEST_ROUTINE(sym::DrawSatellitesTask, DrawSatellitesTask);
XRT_GUEST_ROUTINE(sym::StartFigureDrawTaskTinted, StartFigureDrawTaskTinted);
XRT_GUEST_ROUTINE(sym::StartFigureDrawTasks, StartFigureDrawTasks);

}  // namespace figure_draw_task
}  // namespace orvane::module
