// The six-legged walker's drawing: its shadow, the six legs by their walk
// phases, the body with its swinging parts and the four stepping parts, the
// front part, and the two arms, whose segments lie along the curve of each
// arm's control polygon and whose tips turn toward their last segment.
//
// The body moves with half the view offsets, the arms with their whole
// pixels.

#include <algorithm>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/enemy_41b.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace walker_draw {

constexpr int32_t kPx = 0x10000;

// A sprite with the colour word at `colour` (0: its own colour), mirrored
// by `flag` (shifted to the header's top bits) when that is not 0.
uint32_t Enemy41BDrawTinted(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t layer, uint32_t colour,
                            uint32_t flag) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(layer));
  if (!sprite) return 0;
  if (colour != 0) sprite->colour = gp<be<uint32_t>>(colour)->get();
  if (flag != 0) sprite->header = sprite->header.get() | flag << kTopBitsShift;
  return sprite.address();
}

// ---- the arms ---------------------------------------------------------------

constexpr uint32_t kArmSegmentSprite = 0x33BA, kArmTipSprite = 0x33BB;
constexpr int32_t kCurveBias = 128;  // keeps x's sum positive down to -128 pixels
constexpr int32_t kTipLow = 192, kTipHigh = 320, kTipRest = 256;
constexpr uint32_t kTipTurn = 2;
constexpr int32_t kTipDrop = 0x20000;

// The whole-pixel part of a view offset, 16.16.
int32_t WholeView(int32_t v) { return MulWrap(v / kPx, kPx); }

void Enemy41BDrawArm(GuestContext& c, uint32_t index, gp<WalkerWork> work, int32_t layer, uint32_t tint) {
  WalkerArm& arm = work->arms[index];
  const GameBlock game(WalkerRecord(*work)->game_block);
  const int32_t vx = WholeView(game.view_x()), vy = WholeView(game.view_y());
  const uint32_t mirror = index == 0 ? 1 : 0;
  const int32_t n = arm.segments;

  // The segments lie along the cubic curve through the polygon, the weights
  // of each point in 2^21ths; the sums keep 32 bits and shift unsigned.
  int32_t px = 0, py = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t t = 127 * k / n, s = 128 - t;
    const int32_t weights[kWalkerArmPoints] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    uint32_t sum_x = 0, sum_y = 0;
    for (uint32_t i = 0; i < kWalkerArmPoints; ++i) {
      sum_x += static_cast<uint32_t>(AddWrap(arm.polygon[i].x.get(), kCurveBias)) * static_cast<uint32_t>(weights[i]);
      sum_y += static_cast<uint32_t>(arm.polygon[i].y.get()) * static_cast<uint32_t>(weights[i]);
    }
    px = static_cast<int32_t>((sum_x >> 5) - 0x800000u);
    py = static_cast<int32_t>(sum_y >> 5);
    Enemy41BDrawTinted(c, BuildSpriteId(kArmSegmentSprite), SubWrap(px, vx), SubWrap(py, vy), layer, tint, mirror);
  }

  int32_t toward = kTipRest;
  if (n != 0) {
    const auto d = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, arm.tip_x.get(), arm.tip_y.get(), px, py));
    toward = std::clamp(d, kTipLow, kTipHigh);
  }
  arm.tip_heading =
      static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(toward), static_cast<uint32_t>(arm.tip_heading), kTipTurn));
  const auto h = static_cast<uint32_t>(arm.tip_heading.get());
  uint32_t frame = 0, tip_mirror = 0;
  if (h > kTipRest) {
    tip_mirror = 1;
    frame = 16 - (std::min<uint32_t>(h, kTipHigh) - kTipRest) / 4;
  } else {
    frame = (std::max<uint32_t>(h, kTipLow) - kTipLow) / 4;
  }
  Enemy41BDrawTinted(c, BuildSpriteId(kArmTipSprite) + frame, SubWrap(arm.tip_x.get(), vx),
                     SubWrap(AddWrap(arm.tip_y.get(), kTipDrop), vy), layer, tint, tip_mirror);
}

// ---- the body ---------------------------------------------------------------

constexpr uint32_t kUnderlaySprite = 0x33F4, kBodySprite = 0x3394, kSwingSprite = 0x3393, kFrontSprite = 0x3395;
constexpr int32_t kUnderlayRise = -0x140000, kBodyDrop = 0x140000, kFrontRise = -0x180000;

struct WalkerLegLook {
  uint32_t leg;
  uint32_t base;
  DataSymbol offsets;
  int32_t dx, dy;  // 16.16, dx mirrored for the right legs
  bool mirrored;
};
constexpr WalkerLegLook kWalkerLegLooks[kWalkerLegs] = {
    {4, 0x33AE, sym::WalkerRearLegOffsets, -0x1C0000, 0x180000, false},
    {5, 0x33AE, sym::WalkerRearLegOffsets, 0x1C0000, 0x180000, true},
    {2, 0x33A2, sym::WalkerMiddleLegOffsets, -0x240000, 0x40000, false},
    {3, 0x33A2, sym::WalkerMiddleLegOffsets, 0x240000, 0x40000, true},
    {0, 0x3396, sym::WalkerFrontLegOffsets, -0x1C0000, -0x140000, false},
    {1, 0x3396, sym::WalkerFrontLegOffsets, 0x1C0000, -0x140000, true},
};

struct WalkerGaugeLook {
  uint32_t gauge;
  uint32_t base;
  DataSymbol offsets;
  int32_t dx, dy;
};
// In drawing order: the back pair, then (after the swinging part) the
// front pair.
constexpr WalkerGaugeLook kBackGauges[] = {
    {3, 0x33EC, sym::WalkerGauge3Offsets, 0x180000, 0x200000},
    {2, 0x33E4, sym::WalkerGauge2Offsets, 0x40000, 0x200000},
};
constexpr WalkerGaugeLook kFrontGauges[] = {
    {0, 0x33CC, sym::WalkerGauge0Offsets, 0x80000, 0x280000},
    {1, 0x33D8, sym::WalkerGauge1Offsets, 0x140000, 0x280000},
};

int8_t WalkerTableByte(const GuestContext& c, DataSymbol table, uint32_t i) {
  return static_cast<int8_t>(*HostOf(c.Address(table) + i));
}

struct WalkerScreen {
  int32_t x, y;
};

void DrawWalkerGauge(GuestContext& c, const WalkerWork& w, const WalkerGaugeLook& g, WalkerScreen s, int32_t r2,
                     int32_t layer, uint32_t tint) {
  const auto frame = static_cast<uint32_t>(w.gauges[g.gauge].frame.get());
  const int32_t dx = WalkerTableByte(c, g.offsets, 2 * frame), dy = WalkerTableByte(c, g.offsets, 2 * frame + 1);
  Enemy41BDrawTinted(c, BuildSpriteId(g.base) + frame, AddWrap(AddWrap(s.x, MulWrap(dx, kPx)), g.dx),
                     AddWrap(AddWrap(AddWrap(s.y, MulWrap(dy, kPx)), g.dy), r2), layer, tint, 0);
}

void Enemy41BDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<WalkerWork> work = WalkerOf(object);
  const WalkerWork& w = *work;
  const int32_t layer = WalkerDrawLayer(object);
  const GameBlock game(object->game_block);
  const WalkerScreen s{SubWrap(w.x.get(), game.view_x().get() / 2),
                       SubWrap(AddWrap(w.y.get(), w.y_offset.get()), game.view_y().get() / 2)};
  const int32_t r0 = WalkerSwingTenth(w, 0), r1 = WalkerSwingTenth(w, 1), r2 = WalkerSwingTenth(w, 2);
  const uint32_t tint = work.address() + offsetof(WalkerWork, tint);

  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kUnderlaySprite), s.x, AddWrap(s.y, kUnderlayRise),
                        static_cast<uint32_t>(SubWrap(layer, 1))),
             kShadowPattern);

  uint32_t body_frame = 0;
  for (const WalkerLegLook& leg : kWalkerLegLooks) {
    const uint32_t phase = w.leg_phases[leg.leg];
    const auto frame = static_cast<uint32_t>(WalkerTableByte(c, sym::WalkerLegFrames, phase / 32));
    const uint32_t u = phase * 256 / 448;
    const int32_t dx = WalkerTableByte(c, leg.offsets, 2 * frame), dy = WalkerTableByte(c, leg.offsets, 2 * frame + 1);
    const int32_t lift = MulWrap(Sine(c, u), 256);
    const int32_t x = leg.mirrored ? SubWrap(AddWrap(s.x, leg.dx), MulWrap(dx, kPx))
                                   : AddWrap(AddWrap(s.x, leg.dx), MulWrap(dx, kPx));
    const int32_t y = AddWrap(AddWrap(AddWrap(s.y, MulWrap(dy, kPx)), leg.dy), lift);
    Enemy41BDrawTinted(c, BuildSpriteId(leg.base) + frame, x, y, layer, tint, leg.mirrored ? 1 : 0);
    if (leg.leg == 1) body_frame = frame;
  }

  Enemy41BDrawTinted(c, BuildSpriteId(kBodySprite) + body_frame, s.x, AddWrap(AddWrap(s.y, r2), kBodyDrop), layer, tint,
                     0);
  for (const WalkerGaugeLook& g : kBackGauges) DrawWalkerGauge(c, w, g, s, r2, layer, tint);
  Enemy41BDrawTinted(c, BuildSpriteId(kSwingSprite), s.x, AddWrap(s.y, r1), layer, tint, 0);
  for (const WalkerGaugeLook& g : kFrontGauges) DrawWalkerGauge(c, w, g, s, r2, layer, tint);

  // From the second death phase on the front part and the arms are gone.
  if (w.death_phase > 1) return;
  Enemy41BDrawTinted(c, BuildSpriteId(kFrontSprite), s.x, AddWrap(AddWrap(s.y, r0), kFrontRise), layer, tint, 0);
  Enemy41BDrawArm(c, 0, work, layer, tint);
  Enemy41BDrawArm(c, 1, work, layer, tint);
}

}  // namespace walker_draw

XRT_GUEST_ROUTINE(sym::Enemy41BDrawTinted, walker_draw::Enemy41BDrawTinted);
XRT_GUEST_ROUTINE(sym::Enemy41BDrawArm, walker_draw::Enemy41BDrawArm);
XRT_GUEST_ROUTINE(sym::Enemy41BDraw, walker_draw::Enemy41BDraw);

}  // namespace orvane::module
