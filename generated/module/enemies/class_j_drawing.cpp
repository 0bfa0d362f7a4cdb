// Class J's drawing: 29 sprites in a fixed order, a shadow, a core, a
// centre part, eleven mirrored pairs of side parts, two parts placed by the
// aim offset of earlier frames and two that turn with the aim. Each part
// hangs on the centre or an older trail position, plus fixed offsets, the
// frame offsets of the game's tables and a tenth of an oscillator's sway;
// the mirrored copy of a pair takes the sway of two frames earlier.
#include <cstddef>
#include <iterator>

#include "generated/module/enemies/class_j.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// How a part picks its frame.
enum class UnitJFrame : uint8_t {
  kFixed,      // frame 0
  kCore,       // the core frame table at the core phase
  kStep,       // the step table, scaled to 0..m
  kStepValue,  // the step table's value itself
  kAim16,      // the aim between 192 and 320, in steps of 16
  kAim8,       // the same in steps of 8
};

// The frame offset tables of the game data; kNoOffsets for a part without.
constexpr DataSymbol kUnitJOffsetTables[] = {sym::UnitJOffsetsA, sym::UnitJOffsetsB, sym::UnitJOffsetsC,
                                             sym::UnitJOffsetsD, sym::UnitJOffsetsE, sym::UnitJOffsetsF,
                                             sym::UnitJOffsetsG, sym::UnitJOffsetsH};
constexpr int8_t kNoOffsets = -1;
enum : int8_t { kOffA, kOffB, kOffC, kOffD, kOffE, kOffF, kOffG, kOffH };

constexpr int8_t kUnitJCentre = -1;  // the anchor of the parts on the current centre
constexpr int8_t kNoSway = -1;

// One part: x = anchor.x + facing (table dx + fx) + sway_x D(A) + aim x,
// y = anchor.y + (table dy + fy) + D(B) + aim y, in whole pixels where not
// a sway; D(v) is v / 10.
struct UnitJPart {
  uint32_t sprite;
  UnitJFrame frame;
  int8_t m, k;     // the step frame's scale and phase offset
  int8_t offsets;  // index of kUnitJOffsetTables, or kNoOffsets
  int8_t anchor;   // trail pair, or kUnitJCentre
  int8_t facing;   // 1, or -1 for the mirrored copy of a table part
  int16_t fx, fy;
  int8_t sway, age;    // the sway record and entry, or kNoSway
  int8_t sway_x;       // 1, -1, or 0 for no x sway
  int8_t aim_age;      // entry of the aim offset record, or kNoSway
  int8_t aim_divisor;  // 10 for D, 20 and 30 for the far parts
  bool mirrored;
};

constexpr uint32_t kUnitJShadowSprite = 10392;
constexpr int16_t kUnitJShadowX = 24, kUnitJShadowY = -72;

constexpr UnitJPart kUnitJParts[] = {
    {10309, UnitJFrame::kCore, 0, 0, kOffA, 1, 1, 0, 40, 0, 0, 0, kNoSway, 0, false},
    {10319, UnitJFrame::kFixed, 0, 0, kNoOffsets, 15, 1, 32, 44, 3, 0, -1, kNoSway, 0, false},
    {10318, UnitJFrame::kFixed, 0, 0, kNoOffsets, 9, 1, 20, 40, 2, 0, -1, kNoSway, 0, false},
    {10317, UnitJFrame::kFixed, 0, 0, kNoOffsets, 3, 1, 12, 24, 1, 0, -1, kNoSway, 0, false},
    {10319, UnitJFrame::kFixed, 0, 0, kNoOffsets, 15, 1, -32, 44, 3, 2, 1, kNoSway, 0, true},
    {10318, UnitJFrame::kFixed, 0, 0, kNoOffsets, 9, 1, -20, 40, 2, 2, 1, kNoSway, 0, true},
    {10317, UnitJFrame::kFixed, 0, 0, kNoOffsets, 3, 1, -12, 24, 1, 2, 1, kNoSway, 0, true},
    {10320, UnitJFrame::kFixed, 0, 0, kNoOffsets, kUnitJCentre, 1, 0, 16, 4, 0, 0, kNoSway, 0, false},
    {10321, UnitJFrame::kStep, 3, 0, kOffB, 8, 1, 60, 0, 5, 0, -1, kNoSway, 0, false},
    {10325, UnitJFrame::kFixed, 0, 0, kNoOffsets, 6, 1, 40, -4, 6, 0, -1, kNoSway, 0, false},
    {10326, UnitJFrame::kFixed, 0, 0, kNoOffsets, 4, 1, 32, 0, 7, 0, -1, kNoSway, 0, false},
    {10327, UnitJFrame::kFixed, 0, 0, kNoOffsets, 2, 1, 20, 8, 8, 0, -1, kNoSway, 0, false},
    // The mirrored copy of the first leg sits 8 pixels higher.
    {10321, UnitJFrame::kStep, 3, 1, kOffB, 8, -1, 60, -8, 5, 2, 1, kNoSway, 0, true},
    {10325, UnitJFrame::kFixed, 0, 0, kNoOffsets, 6, 1, -40, -4, 6, 2, 1, kNoSway, 0, true},
    {10326, UnitJFrame::kFixed, 0, 0, kNoOffsets, 4, 1, -32, 0, 7, 2, 1, kNoSway, 0, true},
    {10327, UnitJFrame::kFixed, 0, 0, kNoOffsets, 2, 1, -20, 8, 8, 2, 1, kNoSway, 0, true},
    {10328, UnitJFrame::kFixed, 0, 0, kNoOffsets, kUnitJCentre, 1, 0, 4, 9, 0, 1, 5, 30, false},
    {10329, UnitJFrame::kFixed, 0, 0, kNoOffsets, kUnitJCentre, 1, 0, -8, 10, 0, 1, 3, 20, false},
    {10330, UnitJFrame::kAim16, 0, 0, kOffC, kUnitJCentre, 1, 0, -12, 11, 0, 1, 1, 10, false},
    {10339, UnitJFrame::kAim8, 0, 0, kOffD, kUnitJCentre, 1, 0, -20, 12, 0, 1, 0, 10, false},
    {10356, UnitJFrame::kStep, 5, 1, kOffE, 9, 1, 60, 12, 13, 0, -1, kNoSway, 0, false},
    {10362, UnitJFrame::kStep, 7, 2, kOffF, 7, 1, 56, 16, 14, 0, -1, kNoSway, 0, false},
    {10370, UnitJFrame::kStep, 9, 3, kOffG, 5, 1, 48, 20, 15, 0, -1, kNoSway, 0, false},
    {10380, UnitJFrame::kStepValue, 0, 4, kOffH, 3, 1, 40, 28, 16, 0, -1, kNoSway, 0, false},
    {10356, UnitJFrame::kStep, 5, 2, kOffE, 9, -1, 60, 12, 13, 2, 1, kNoSway, 0, true},
    {10362, UnitJFrame::kStep, 7, 3, kOffF, 7, -1, 56, 16, 14, 2, 1, kNoSway, 0, true},
    {10370, UnitJFrame::kStep, 9, 4, kOffG, 5, -1, 48, 20, 15, 2, 1, kNoSway, 0, true},
    {10380, UnitJFrame::kStepValue, 0, 5, kOffH, 3, -1, 40, 28, 16, 2, 1, kNoSway, 0, true},
};

constexpr int32_t kUnitJSwayDivisor = 10;
constexpr int32_t kUnitJFrameScale = 4096;

int32_t UnitJFrameOf(const GuestContext& c, gp<UnitJWork> w, const UnitJPart& part) {
  const auto step_value = [&] {
    const int32_t i = (w->step_phase.get() + part.k) % kUnitJStepPhases;
    return static_cast<int32_t>(*gp<int8_t>(c.Address(sym::UnitJStepTable) + static_cast<uint32_t>(i)));
  };
  const auto aim = [&] { return ClampUnitJAim(w->aim.get() & 511) - kUnitJLowestAim; };
  switch (part.frame) {
    case UnitJFrame::kFixed:
      return 0;
    case UnitJFrame::kCore:
      return *gp<int8_t>(c.Address(sym::UnitJCoreFrames) + static_cast<uint32_t>(w->core_phase.get()));
    case UnitJFrame::kStep: {
      // A scaled frame past m shows frame m; there is no lower bound.
      const int32_t q = step_value() * kUnitJFrameScale / 10;
      const int32_t n = part.m * q / kUnitJFrameScale;
      return n > part.m ? part.m : n;
    }
    case UnitJFrame::kStepValue:
      return step_value();
    case UnitJFrame::kAim16:
      return aim() / 16;
    case UnitJFrame::kAim8:
      return aim() / 8;
  }
  return 0;
}

void DrawUnitJPart(GuestContext& c, gp<UnitJWork> w, const UnitJPart& part, uint32_t depth) {
  const int32_t frame = UnitJFrameOf(c, w, part);
  int32_t dx = part.fx, dy = part.fy;
  if (part.offsets != kNoOffsets) {
    const BodyOffset o = FramePixels(c.Address(kUnitJOffsetTables[part.offsets]), static_cast<uint32_t>(frame));
    dx += o.dx;
    dy += o.dy;
  }
  const UnitJPoint& anchor = part.anchor == kUnitJCentre ? w->centre : w->trail[part.anchor];
  int32_t x = AddWrap(anchor.x, MulWrap(part.facing * dx, kUnit));
  int32_t y = AddWrap(anchor.y, MulWrap(dy, kUnit));
  const UnitJSwayState& s = w->sway[part.sway].e[part.age];
  x = AddWrap(x, part.sway_x * (s.a.get() / kUnitJSwayDivisor));
  y = AddWrap(y, s.b.get() / kUnitJSwayDivisor);
  if (part.aim_age != kNoSway) {
    const UnitJSwayState& a = w->sway[kUnitJAimRecord].e[part.aim_age];
    x = AddWrap(x, a.a.get() / part.aim_divisor);
    y = AddWrap(y, a.b.get() / part.aim_divisor);
  }

  const gp<SpriteCommand> e = DrawSprite(c, part.sprite + static_cast<uint32_t>(frame), x, y, depth);
  if (!e) return;
  e->colour = w->tint.get();
  if (part.mirrored) MirrorSprite(e, 1);
}

}  // namespace

void UnitJDraw(GuestContext& c, gp<ObjectRecord> o) {
  const gp<UnitJWork> w = UnitJWorkOf(o);
  const uint32_t p = static_cast<uint32_t>(BaseDrawOrder(o));
  FlagSprite(c,
             DrawSprite(c, kUnitJShadowSprite, AddWrap(w->centre.x, kUnitJShadowX * kUnit),
                        AddWrap(w->centre.y, kUnitJShadowY * kUnit), p - 1),
             kShadowPattern);
  for (const UnitJPart& part : kUnitJParts) DrawUnitJPart(c, w, part, p);
}

XRT_GUEST_ROUTINE(sym::UnitJDraw, UnitJDraw);

}  // namespace orvane::module
