// The posed figure's curve chains and mirrored sprite groups. A chain is a
// run of segment sprites laid along a cubic curve, each picked by the
// direction from its point to the next, and closed by an end piece. The
// figure draws two chains of one kind (one per side) and four of another
// per side; both kinds tint their sprites with the figure task's colour and
// blend words.
#include <algorithm>
#include <array>

#include "generated/module/enemies/figure_curve_chains.h"

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The figure's chain pair: one chain per side, 804 bytes apart.
constexpr uint32_t kChainPairRecords = 0x4C;
constexpr uint32_t kChainPairStride = 804;
constexpr uint32_t kChainPairEndX = 8;
constexpr uint32_t kChainPairEndY = 12;
constexpr uint32_t kChainPairEndAngle = 88;
constexpr uint32_t kChainPairControls = 132;  // x, y words 48 bytes apart
constexpr uint32_t kChainPairControlStride = 48;
constexpr uint32_t kChainPairCount = 324;
constexpr uint32_t kChainPairSags = 404;  // one word per segment, 48 bytes apart
constexpr uint32_t kChainPairLayerRaise = 800;
// The point store of a pair chain holds 9 points.
constexpr int32_t kChainPairPoints = 9;

// The figure's part states; the chain pair's sides read 32 and 33.
constexpr uint32_t kPartStates = 0x75FC;
constexpr uint32_t kPartStateStride = 88;
constexpr uint32_t kChainPairFirstState = 32;
constexpr uint32_t kPartFrame = 0;
constexpr uint32_t kPartMode = 68;
constexpr uint32_t kPartHold = 72;
constexpr uint32_t kChainPairLastMode = 3;
// The placement points, 288 bytes apart; the end pieces drop by 91 and 92,
// which hold ten times the offset.
constexpr uint32_t kPlacementStride = 288;
constexpr uint32_t kChainPairFirstPlacement = 0x5B;
// Where each side's end piece was drawn, 144 bytes apart.
constexpr uint32_t kChainPairDrawnEnd = 0x8698;
constexpr uint32_t kChainPairDrawnEndStride = 144;

constexpr uint32_t kChainPairFirstSegmentSprite = 0x7306;
constexpr uint32_t kChainPairSecondSegmentSprite = 0x72E6;
constexpr uint32_t kChainPairSegmentSprite = 0x72C6;
constexpr uint32_t kChainPairEndFrameSprite = 0x72B6;
constexpr uint32_t kChainPairEndSprite = 0x7276;
constexpr int32_t kChainPairEndRise = 40;
constexpr int32_t kChainPairEndShift = 4;

// The figure's chain sets: chain k of side s at 2216 (s + 2k) past the first.
constexpr uint32_t kChainSetRecords = 0x69C;
constexpr uint32_t kChainSetStride = 2216;
constexpr uint32_t kChainSetEndMode = 4;
constexpr uint32_t kChainSetEndX = 8;
constexpr uint32_t kChainSetEndY = 12;
constexpr uint32_t kChainSetEndAngle = 40;
constexpr uint32_t kChainSetTargetCopy = 44;
constexpr uint32_t kChainSetTarget = 108;
constexpr uint32_t kChainSetControls = 112;  // packed x, y pairs
constexpr uint32_t kChainSetCount = 144;
constexpr uint32_t kChainSetTargetEndX = 1252;
constexpr uint32_t kChainSetTargetEndY = 1256;
constexpr uint32_t kChainSetFollowEndX = 1372;
constexpr uint32_t kChainSetFollowEndY = 1376;
constexpr uint32_t kChainSetEndDrop = 1416;  // 42 times the drop
constexpr uint32_t kChainsPerSet = 4;
constexpr uint32_t kTargetEndMode = 1;
// The point store of a set chain holds 14 points.
constexpr int32_t kChainSetPoints = 14;
constexpr uint32_t kChainSetSegmentSprite = 0x7F4F;
constexpr uint32_t kChainSetEndSprite = 0x7F2F;
// An end piece with no points to follow points straight down.
constexpr uint32_t kChainSetDownAngle = 256;
// The target-angle end piece turns by at most 4 a frame.
constexpr uint32_t kEndTurnStep = 4;

constexpr uint32_t kChainHalfTurn = 256;

be<int32_t>& ChainWord(uint32_t address) { return *gp<be<int32_t>>(address); }

// Pair i of a table of signed-byte offset pairs, in 16.16.
BezierPoint OffsetPair(GuestContext& c, DataSymbol table, uint32_t i) {
  const uint32_t at = c.Address(table) + 2 * i;
  return {PixelsToFixed(*gp<int8_t>(at)), PixelsToFixed(*gp<int8_t>(at + 1))};
}

uint32_t Direction(GuestContext& c, BezierPoint to, BezierPoint from) {
  return c.Call<uint32_t>(sym::AngleStep, to.x, to.y, from.x, from.y);
}

// The direction index of 32 for angle `a`, turned the other way on the
// mirrored side of the pair or the set.
uint32_t DirectionIndex(uint32_t a, bool negate, uint32_t bias) {
  return (((negate ? 0u - a : a) + bias) >> 4) & 31;
}

// Curve points with parameters `t(i)` for i below n, n at most `Store`.
template <int32_t Store, typename Parameter>
std::array<BezierPoint, Store> CurvePoints(const BezierControls& controls, int32_t n,
                                           Parameter t) {
  std::array<BezierPoint, Store> points{};
  for (int32_t i = 0; i < n; ++i) points[i] = BezierCurvePoint(t(i), controls);
  return points;
}

// The owner never stores more points than a chain has room for; a larger
// count draws the points there is room for.
int32_t StoredCount(int32_t n, int32_t store) { return std::min(n, store); }

void DrawChainPairSide(GuestContext& c, uint32_t work, uint32_t side, int32_t layer,
                       uint32_t colour, uint32_t blend) {
  const uint32_t state = work + kPartStates + kPartStateStride * (kChainPairFirstState + side);
  if (ChainWord(state + kPartHold).get() != 0) return;
  const auto mode = static_cast<uint32_t>(ChainWord(state + kPartMode).get());
  if (mode > kChainPairLastMode) return;

  // Side 0 is the mirrored one.
  const int32_t mirror = side == 0 ? -1 : 1;
  const uint32_t flip = side == 0 ? 1 : 0;
  const uint32_t chain = work + kChainPairRecords + kChainPairStride * side;
  const int32_t n = StoredCount(ChainWord(chain + kChainPairCount).get(), kChainPairPoints);
  BezierControls controls;
  for (uint32_t i = 0; i < 4; ++i) {
    controls.x[i] = ChainWord(chain + kChainPairControls + kChainPairControlStride * i).get();
    controls.y[i] = ChainWord(chain + kChainPairControls + kChainPairControlStride * i + 4).get();
  }
  // Points spread over 122 of the 128 steps, the second and third 6 steps on.
  const auto points = CurvePoints<kChainPairPoints>(controls, n, [n](int32_t i) {
    const int32_t t = n == 1 ? 0 : 122 * i / (n - 1);
    return static_cast<uint32_t>(i == 1 || i == 2 ? t + 6 : t);
  });

  const BezierPoint end = {ChainWord(chain + kChainPairEndX).get(),
                           ChainWord(chain + kChainPairEndY).get()};
  const int32_t raise = ChainWord(chain + kChainPairLayerRaise).get();
  for (int32_t j = 0; j < n; ++j) {
    const BezierPoint next = j + 1 < n ? points[j + 1] : end;
    const uint32_t d = DirectionIndex(Direction(c, next, points[j]), side == 1, 248);
    uint32_t sprite = kChainPairSegmentSprite;
    DataSymbol offsets = sym::CurveChainPairOffsetsRest;
    if (j == 0) {
      sprite = kChainPairFirstSegmentSprite;
      offsets = sym::CurveChainPairOffsetsFirst;
    } else if (j == 1) {
      sprite = kChainPairSecondSegmentSprite;
      offsets = sym::CurveChainPairOffsetsSecond;
    }
    const int32_t segment_layer = j >= 2 && raise != 0 ? AddWrap(layer, raise) : layer;
    // The sag lowers the sprite only; the directions use the curve.
    const int32_t sag =
        ChainWord(chain + kChainPairSags + kChainPairControlStride * j).get() / (2 * (14 - j));
    const BezierPoint offset = OffsetPair(c, offsets, d);
    DrawTintedSprite(c, BuildSpriteId(sprite + d), AddWrap(points[j].x, MulWrap(mirror, offset.x)),
                    AddWrap(AddWrap(points[j].y, sag), offset.y), segment_layer, colour, blend,
                    flip);
  }

  const int32_t end_layer = AddWrap(layer, raise);
  const int32_t drop =
      ChainWord(work + kPlacementStride * (kChainPairFirstPlacement + side)).get() / 10;
  const int32_t ey = AddWrap(end.y, drop);
  uint32_t sprite;
  int32_t x;
  int32_t dy;
  if (mode != 0) {
    const auto frame = static_cast<uint32_t>(ChainWord(state + kPartFrame).get());
    sprite = kChainPairEndFrameSprite + frame;
    const BezierPoint offset = OffsetPair(c, sym::CurveChainPairEndFrameOffsets, frame);
    x = AddWrap(end.x, MulWrap(mirror, offset.x));
    dy = offset.y;
  } else {
    // 64 directions, offset by 260 units and turned the other way on side 1.
    const auto angle = static_cast<uint32_t>(ChainWord(chain + kChainPairEndAngle).get());
    const uint32_t turned = (side == 0 ? angle : 0u - angle) - 260;
    const uint32_t q = static_cast<uint32_t>(static_cast<int32_t>(turned) >> 3) & 63;
    sprite = kChainPairEndSprite + q;
    const BezierPoint offset = OffsetPair(c, sym::CurveChainPairEndOffsets, q);
    x = AddWrap(end.x, MulWrap(mirror, AddWrap(offset.x, PixelsToFixed(kChainPairEndShift))));
    dy = offset.y;
  }
  const int32_t y = AddWrap(ey, SubWrap(dy, PixelsToFixed(kChainPairEndRise)));
  const uint32_t drawn = work + kChainPairDrawnEnd + kChainPairDrawnEndStride * side;
  ChainWord(drawn) = x;
  ChainWord(drawn + 4) = y;
  DrawTintedSprite(c, BuildSpriteId(sprite), x, y, end_layer, colour, blend, flip);
}

// Turns a set chain's end angle toward its target by at most 4, the short
// way round.
uint32_t TurnEndAngle(uint32_t target, uint32_t angle) {
  const uint32_t g = target & kAngleMask;
  const uint32_t h = angle & kAngleMask;
  const uint32_t delta = (g - h) & kAngleMask;
  if (delta == 0) return h;
  if (delta < kChainHalfTurn) return delta <= kEndTurnStep ? g : (h + kEndTurnStep) & kAngleMask;
  return delta >= 512 - kEndTurnStep ? g : (h - kEndTurnStep) & kAngleMask;
}

void DrawChainSetChain(GuestContext& c, uint32_t chain, uint32_t side, int32_t layer,
                       uint32_t colour, uint32_t blend) {
  // Side 1 is the mirrored one.
  const int32_t mirror = side == 0 ? 1 : -1;
  const uint32_t flip = side == 0 ? 0 : 1;
  const int32_t n = StoredCount(ChainWord(chain + kChainSetCount).get(), kChainSetPoints);
  BezierControls controls;
  for (uint32_t i = 0; i < 4; ++i) {
    controls.x[i] = ChainWord(chain + kChainSetControls + 8 * i).get();
    controls.y[i] = ChainWord(chain + kChainSetControls + 8 * i + 4).get();
  }
  const auto points = CurvePoints<kChainSetPoints>(
      controls, n, [n](int32_t i) { return static_cast<uint32_t>(127 * i / n); });

  const BezierPoint end = {ChainWord(chain + kChainSetEndX).get(),
                           ChainWord(chain + kChainSetEndY).get()};
  for (int32_t j = 0; j < n; ++j) {
    const BezierPoint next = j + 1 < n ? points[j + 1] : end;
    const uint32_t d = DirectionIndex(Direction(c, next, points[j]), side == 1, 8);
    const BezierPoint offset = OffsetPair(c, sym::CurveChainSetOffsets, d);
    DrawTintedSprite(c, BuildSpriteId(kChainSetSegmentSprite + d), AddWrap(points[j].x, MulWrap(mirror, offset.x)),
                    AddWrap(points[j].y, offset.y), layer, colour, blend, flip);
  }

  if (ChainWord(chain + kChainSetEndMode).get() == static_cast<int32_t>(kTargetEndMode) && n > 0) {
    const auto target = static_cast<uint32_t>(ChainWord(chain + kChainSetTarget).get());
    ChainWord(chain + kChainSetTargetCopy) = static_cast<int32_t>(target);
    ChainWord(chain + kChainSetTargetEndX) = end.x;
    ChainWord(chain + kChainSetTargetEndY) = end.y;
    const uint32_t d = DirectionIndex(target, side == 1, 8);
    const BezierPoint offset = OffsetPair(c, sym::CurveChainSetEndOffsets, d);
    const int32_t drop = ChainWord(chain + kChainSetEndDrop).get() / 42;
    DrawTintedSprite(c, BuildSpriteId(kChainSetEndSprite + d), AddWrap(end.x, MulWrap(mirror, offset.x)),
                    AddWrap(AddWrap(end.y, offset.y), drop), layer, colour, blend, flip);
    const auto angle = static_cast<uint32_t>(ChainWord(chain + kChainSetEndAngle).get());
    ChainWord(chain + kChainSetEndAngle) = static_cast<int32_t>(TurnEndAngle(target, angle));
    return;
  }
  const uint32_t a = n <= 0 ? kChainSetDownAngle : Direction(c, end, points[n - 1]);
  ChainWord(chain + kChainSetEndAngle) = static_cast<int32_t>(a);
  ChainWord(chain + kChainSetFollowEndY) = end.y;
  ChainWord(chain + kChainSetFollowEndX) = end.x;
  const uint32_t d = DirectionIndex(a, side == 1, 8);
  const BezierPoint offset = OffsetPair(c, sym::CurveChainSetEndOffsets, d);
  DrawTintedSprite(c, BuildSpriteId(kChainSetEndSprite + d), AddWrap(end.x, MulWrap(mirror, offset.x)),
                  AddWrap(end.y, offset.y), layer, colour, blend, flip);
}

}  // namespace

gp<SpriteCommand> DrawTintedSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y,
                                   int32_t layer, uint32_t colour, uint32_t blend, uint32_t flip) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(layer));
  if (!sprite) return sprite;
  if (colour != 0) {
    sprite->colour = ChainWord(colour).get();
    if (blend != 0) {
      const uint32_t level = static_cast<uint32_t>(ChainWord(blend).get()) & 0xFF;
      FlagSprite(c, sprite, kAdditivePattern | level << kFadeShift);
    }
  }
  MirrorSprite(sprite, flip);
  return sprite;
}

void DrawCurveChainPair(GuestContext& c, uint32_t work, int32_t layer, uint32_t colour,
                        uint32_t blend) {
  for (uint32_t side = 0; side < 2; ++side) DrawChainPairSide(c, work, side, layer, colour, blend);
}

void DrawCurveChainSet(GuestContext& c, uint32_t side, uint32_t work, int32_t layer,
                       uint32_t colour, uint32_t blend) {
  for (uint32_t k = 0; k < kChainsPerSet; ++k) {
    DrawChainSetChain(c, work + kChainSetStride * (side + 2 * k) + kChainSetRecords, side, layer,
                      colour, blend);
  }
}

void DrawSpriteGroupMirror(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y,
                           int32_t layer, uint32_t colour, uint32_t blend, uint32_t flags) {
  const uint32_t first = group->first_sprite.get();
  const uint32_t count = group->count.get();
  if (first == 0 || count == 0) return;
  const uint32_t offsets = group->offsets.get();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t dx = PixelsToFixed(*gp<int8_t>(offsets + 2 * i));
    const int32_t dy = PixelsToFixed(*gp<int8_t>(offsets + 2 * i + 1));
    const int32_t xi = (flags & 1) != 0 ? SubWrap(x, dx) : AddWrap(x, dx);
    DrawTintedSprite(c, first + i, xi, AddWrap(y, dy), layer, colour, blend, flags);
  }
}

XRT_GUEST_ROUTINE(sym::DrawCurveChainPair, DrawCurveChainPair);
XRT_GUEST_ROUTINE(sym::DrawCurveChainSet, DrawCurveChainSet);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroupMirror, DrawSpriteGroupMirror);
XRT_GUEST_ROUTINE(sym::DrawSpriteGroupMirrorTwin, DrawSpriteGroupMirror);

}  // namespace orvane::module
