// Draw task 1a-1's glows, which throw particles at fixed frame intervals,
// and its two curved appendages, chains of segment sprites along a cubic
// curve.
#include <algorithm>
#include <array>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/type_1a1_draw.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/objects/creation_words.h"

namespace orvane::module {
namespace {

// A glow is drawn inside these bounds; there is no bound above the top.
constexpr int32_t kType1a1GlowBottom = 0x1600000;
constexpr int32_t kType1a1GlowLeft = -0x200000;
constexpr int32_t kType1a1GlowRight = 0x1600000;
// Kind 3 draws no sprites and throws a particle every eighth frame, the
// others every 32nd.
constexpr uint32_t kType1a1ParticleOnlyKind = 3;
constexpr int32_t kType1a1ParticleSpeed = 12;
constexpr uint32_t kType1a1GlowFrames = 16;
constexpr uint32_t kType1a1GlowColour = 0x00801010;
constexpr uint32_t kType1a1GlowLevel = 128 << kFadeShift;
constexpr uint32_t kType1a1AnimatedGlowColour = 0x00505050;
constexpr uint32_t kType1a1AnimatedGlowLevel = 192 << kFadeShift;

// Per glow kind, the base id of the animated sprite and the id of the still one.
struct Type1a1GlowSpritePair {
  be<uint32_t> animated;
  be<uint32_t> still;
};

// The first of the 33 segment sprites of half a turn.
constexpr uint32_t kType1a1SegmentSprite = 20506;

void ThrowType1a1GlowParticle(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t layer,
                              int32_t angle, uint32_t phase) {
  const uint32_t choice = c.Call<uint32_t>(sym::RandomInt, 1);
  const uint32_t id =
      Word(c, choice != 0 ? sym::Type1a1ParticleSprites : sym::Type1a1ParticleSpritesB, kind);
  CreationWords& block = Creation(c);
  block.x = x;
  block.y = y;
  block.number = static_cast<uint32_t>(layer);
  block.kind = id;
  block.extra = phase << 24;
  const uint32_t particle = c.Call<uint32_t>(sym::SpawnSpriteEffect, id, layer, phase);
  // Thrown back from the angle, between 208 and 303 units behind it.
  const uint32_t spread = c.Call<uint32_t>(sym::RandomInt, 95);
  const uint32_t direction = (static_cast<uint32_t>(angle) - spread - 208) & 511;
  c.Call<uint32_t>(sym::SetVelocityFromAngleB, particle, kType1a1ParticleSpeed, direction);
}

// The y offset of a point entry: its word is ten times the offset.
int32_t CurvePointOffset(const Type1a1CurvePoint& point) { return point.y_offset.get() / 10; }

// The record has room for 17 point entries: a longer count draws those.
int32_t CurvePointCount(const Type1a1Curve& curve) {
  return std::min(curve.count.get(), static_cast<int32_t>(kType1a1CurvePoints));
}

}  // namespace

void Type1a1DrawGlow(GuestContext& c, uint32_t work_address, uint32_t kind, int32_t x, int32_t y,
                     int32_t layer, int32_t angle) {
  if (y > kType1a1GlowBottom || x < kType1a1GlowLeft || x > kType1a1GlowRight) return;
  const Type1a1Work work(work_address);
  const uint32_t n = work.glow_calls();
  work.glow_calls() = n + 1;

  // Each glow of the frame runs through its frames out of step with the others.
  const uint32_t t = Word(c, sym::StageFrameCounter);
  const uint32_t phase = (t / 7 + n) & (kType1a1GlowFrames - 1);
  const uint32_t interval = kind == kType1a1ParticleOnlyKind ? 7 : 31;
  if ((t & interval) == 0) ThrowType1a1GlowParticle(c, kind, x, y, layer, angle, phase);
  if (kind == kType1a1ParticleOnlyKind) return;

  const gp<Type1a1GlowSpritePair> sprites(c.Address(sym::Type1a1GlowSprites) +
                                          sizeof(Type1a1GlowSpritePair) * kind);
  const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  const auto ulayer = static_cast<uint32_t>(layer);
  if (const gp<SpriteCommand> still = DrawSprite(c, sprites->still, ux, uy, ulayer)) {
    still->colour = kType1a1GlowColour;
    FlagSprite(c, still, kAdditivePattern | kType1a1GlowLevel);
  }
  const uint32_t frame = (n + (t >> 1)) & (kType1a1GlowFrames - 1);
  if (const gp<SpriteCommand> animated = DrawSprite(c, sprites->animated + frame, ux, uy, ulayer)) {
    animated->colour = kType1a1AnimatedGlowColour;
    FlagSprite(c, animated, kAdditivePattern | kType1a1AnimatedGlowLevel);
  }
}

void Type1a1DrawCurve(GuestContext& c, uint32_t index, uint32_t work_address, int32_t layer,
                      uint32_t colour, uint32_t fade) {
  const gp<Type1a1Curve> curve = Type1a1Work(work_address).curve(index);
  const int32_t n = CurvePointCount(*curve);
  if (n <= 0) return;

  BezierControls controls;
  for (int i = 0; i < 4; ++i) {
    controls.x[i] = curve->control[2 * i];
    controls.y[i] = curve->control[2 * i + 1];
  }
  std::array<BezierPoint, kType1a1CurvePoints> points;
  for (int32_t k = 0; k < n; ++k) {
    const auto u = static_cast<uint32_t>(127 * k / n);
    points[k] = BezierCurvePoint(u, controls);
    points[k].y = static_cast<int32_t>(static_cast<uint32_t>(points[k].y) +
                                       static_cast<uint32_t>(CurvePointOffset(curve->points[k])));
  }

  // The count is read again before each segment; only computed points are drawn.
  const BezierPoint end = {
      curve->end_x,
      static_cast<int32_t>(static_cast<uint32_t>(curve->end_y.get()) +
                           static_cast<uint32_t>(CurvePointOffset(curve->points[0])))};
  for (int32_t k = 0; k < std::min(CurvePointCount(*curve), n); ++k) {
    // Each segment looks from the point before it toward the point after it,
    // the first from itself and the last toward the end point; a single
    // point looks toward the end point.
    const BezierPoint from = points[k == 0 ? 0 : k - 1];
    const BezierPoint to = k + 1 < n ? points[k + 1] : end;
    const uint32_t g = c.Call<uint32_t>(sym::PointDirection, to.x, to.y, from.x, from.y);
    uint32_t e = (((g & 0xFFFF) + 8) >> 4) & 31;
    uint32_t mirror = 0;
    if (e > 16) {
      e = 32 - e;
      mirror = 1;
    }
    DrawPartSprite(c, kType1a1SegmentSprite + e, static_cast<uint32_t>(points[k].x),
                   static_cast<uint32_t>(points[k].y), static_cast<uint32_t>(layer), colour, fade,
                   mirror);
  }
}

XRT_GUEST_ROUTINE(sym::Type1a1DrawGlow, Type1a1DrawGlow);
XRT_GUEST_ROUTINE(sym::Type1a1DrawCurve, Type1a1DrawCurve);

}  // namespace orvane::module
