// What a collected score item shows: a number that counts up to the
// player's item value or total while it flies toward the player's corner
// of the score panel and then fades, or the item's value flying off along a
// curve while it brightens or fades. Each runs once a frame in the item's
// record and returns 0 when it is done.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

// The digits are sprites 272 + digit, one 12.0 to the right of the other;
// the label before a flying value is sprite 88, 2.0 above the digits.
constexpr uint32_t kDigitSprite = 272;
constexpr uint32_t kLabelSprite = 88;
constexpr int32_t kDigitStep = 0xC0000;
constexpr int32_t kLabelRise = 0x20000;
constexpr uint32_t kNumberLayer = 154;
constexpr int32_t kNumberFadeStep = 16;

// ---- The counting numbers
// -----------------------------------------------------------------------

// A counting display's digits (its first divisor) and its colour for the
// number shown, at fade `fade`.
struct CountingDisplay {
  int32_t first_divisor;
  uint32_t (*colour)(GuestContext& c, const EffectRecord& r, int32_t fade);
};

uint32_t GreyColour(int32_t level, int32_t blue) {
  const uint32_t l = static_cast<uint32_t>(level);
  return l << 16 | l << 8 | static_cast<uint32_t>(blue);
}

// Warm grey; green-tinted while the item was picked up early.
uint32_t ValueColour(GuestContext&, const EffectRecord& r, int32_t fade) {
  const int32_t h = fade / 2;
  if (r.early_countdown() != 0) {
    return static_cast<uint32_t>(h) << 16 | static_cast<uint32_t>(fade / 3 + 80) << 8 | static_cast<uint32_t>(h);
  }
  return GreyColour(h + 64, h);
}
// The same grey from a third of the fade, with no early tint.
uint32_t ThirdValueColour(GuestContext&, const EffectRecord&, int32_t fade) {
  const int32_t g = fade / 3;
  return GreyColour(g + 64, g);
}
// Green, toggling to blue with every period of the side phase divisor that
// the number passes.
uint32_t TotalColour(GuestContext& c, const EffectRecord& r, int32_t fade) {
  const uint32_t h = static_cast<uint32_t>(fade / 2), w = static_cast<uint32_t>(fade / 3 + 80);
  const uint32_t period = Word(c, sym::SidePhaseDivisor);
  if (period != 0 && (static_cast<uint32_t>(r.shown_number().get()) / period & 1) != 0) return h << 16 | h << 8 | w;
  return h << 16 | w << 8 | h;
}

constexpr CountingDisplay kValueDisplay = {10000, &ValueColour};
constexpr CountingDisplay kSixDigitValueDisplay = {100000, &ThirdValueColour};
constexpr CountingDisplay kTotalDisplay = {100000, &TotalColour};

// The number counts up to its target by a third of the distance left and
// one more, the display moves by its velocity and, once the number is
// reached, fades by 16 a frame. A faded display stays and draws nothing.
uint32_t RunCountingDisplay(GuestContext& c, uint32_t record, const CountingDisplay& display) {
  const EffectRecord r(record);
  const int32_t fade = r.fade();
  if (fade == 0) return 1;

  const int32_t target = r.target_number();
  if (r.shown_number() < target) {
    const int32_t step = AddWrap(SubWrap(target, r.shown_number()) / 3, 1);
    const int32_t shown = AddWrap(r.shown_number(), step);
    r.shown_number() = shown > target ? target : shown;
  }
  int32_t x = r.display_x();
  const int32_t y = r.display_y();
  r.display_x() = AddWrap(x, r.display_vx());
  r.display_y() = AddWrap(y, r.display_vy());
  const int32_t shown = r.shown_number();
  if (shown == 0) return 0;

  const uint32_t colour = display.colour(c, r, fade);
  const uint32_t flag = kAdditivePatternB | (static_cast<uint32_t>(fade) & 255) << kFadeShift;
  // Leading zeros are left out and take no room.
  int32_t rest = shown;
  bool leading = true;
  for (int32_t divisor = display.first_divisor; divisor != 0; divisor /= 10) {
    const int32_t digit = rest / divisor;
    rest -= digit * divisor;
    if (leading && digit == 0) continue;
    leading = false;
    const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(kDigitSprite) + digit);
    FlagSprite(c, DrawSprite(c, id, x, y, kNumberLayer), flag, colour);
    x = AddWrap(x, kDigitStep);
  }

  if (shown == target) {
    r.fade() = SubWrap(fade, kNumberFadeStep);
    if (r.fade() <= 0) {
      r.fade() = 0;
      return 0;
    }
  }
  return 1;
}

uint32_t UpdatePickupNumberA(GuestContext& c, uint32_t record) { return RunCountingDisplay(c, record, kValueDisplay); }
uint32_t UpdatePickupNumberASixDigits(GuestContext& c, uint32_t record) {
  return RunCountingDisplay(c, record, kSixDigitValueDisplay);
}
uint32_t UpdatePickupNumberB(GuestContext& c, uint32_t record) { return RunCountingDisplay(c, record, kTotalDisplay); }

// ---- The flying value
// -----------------------------------------------------------------------

// A fly-off turns by 3 a frame (away from its side), brightens from 40 in
// the game's mode 0 and fades from 240 in the others, and ends as its alpha
// leaves 1 to 239 or, fading, as it leaves the screen's side.
constexpr uint32_t kFlyOffTurn = 3;
constexpr int32_t kFlyOffAlphaStep = 10;
constexpr int32_t kFlyOffAlphaTop = 239;
constexpr int32_t kFlyOffLeftEdge = -0x400000;   // -64.0
constexpr int32_t kFlyOffRightEdge = 0x1000000;  // 256.0
// Digits at or left of -8.0 are not drawn; a mirrored value draws digits
// only left of 256.0.
constexpr int32_t kDigitLeftEdge = -0x80000;
constexpr int32_t kDigitRightEdge = 0x1000000;
constexpr uint32_t kFlyOffPlaces = 5;

void DrawFlyingValue(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  int32_t v = r->value;
  if (v == 0) return;
  const int32_t x = r->x;
  const int32_t y = AddWrap(r->y, ItemPanelOffset(c));
  const uint32_t layer = static_cast<uint32_t>(r.layer().get());
  const int32_t alpha = r.alpha();
  const uint32_t h = static_cast<uint32_t>(alpha / 2);
  const bool brightening = r.pickup_mode() == 0;
  const uint32_t colour = brightening ? 0xF0F000 | h : h << 16 | h << 8 | 0xF0;
  const uint32_t flag = kAdditivePatternB | (static_cast<uint32_t>(alpha) & 255) << kFadeShift;
  // A brightening value only takes the colour; a fading one is blended, in
  // the neutral colour.
  const auto treat = [&](gp<SpriteCommand> sprite) {
    if (!brightening) {
      FlagSprite(c, sprite, flag);
    } else if (sprite) {
      sprite->colour = colour;
    }
  };
  const auto draw = [&](uint32_t id, int32_t at_x, int32_t at_y) { return DrawSprite(c, id, at_x, at_y, layer); };
  const int32_t label_y = SubWrap(y, kLabelRise);

  // The places from the ten-thousands down: leading zeros are left out, the
  // units always shown.
  int32_t digits[kFlyOffPlaces];
  bool shown[kFlyOffPlaces];
  bool leading = true;
  for (uint32_t place = 0, divisor = 10000; place < kFlyOffPlaces; ++place, divisor /= 10) {
    digits[place] = v / static_cast<int32_t>(divisor);
    v -= digits[place] * static_cast<int32_t>(divisor);
    if (digits[place] != 0 || place + 1 == kFlyOffPlaces) leading = false;
    shown[place] = !leading;
  }

  if (r.mirrored() == 0) {
    // The label leads; the digits follow it with no room for leading zeros.
    FlagSprite(c, draw(kLabelSprite, x, label_y), flag, colour);
    int32_t at = x;
    for (uint32_t place = 0; place < kFlyOffPlaces; ++place) {
      if (!shown[place]) continue;
      at = AddWrap(at, kDigitStep);
      if (at > kDigitLeftEdge) treat(draw(kDigitSprite + static_cast<uint32_t>(digits[place]), at, y));
    }
    return;
  }
  // A fixed field of five places; the label stands just before the first
  // digit drawn.
  bool labelled = false;
  for (uint32_t place = 0; place < kFlyOffPlaces; ++place) {
    const int32_t at = AddWrap(x, MulWrap(static_cast<int32_t>(place), kDigitStep));
    if (!shown[place]) continue;
    if (at >= kDigitRightEdge) break;
    if (!labelled) {
      treat(draw(kLabelSprite, SubWrap(at, kDigitStep), label_y));
      labelled = true;
    }
    treat(draw(kDigitSprite + static_cast<uint32_t>(digits[place]), at, y));
  }
}

uint32_t UpdateFlyingValue(GuestContext& c, uint32_t record) {
  const EffectRecord r(record);
  const int32_t speed = r->speed;
  const uint32_t heading = static_cast<uint32_t>(r->heading.get());
  r->vx = MulWrap(Sine(c, heading), speed);
  r->vy = MulWrap(Sine(c, heading + 128), speed);
  r->x = AddWrap(r->x, r->vx);
  r->y = AddWrap(r->y, r->vy);

  const bool fading = r.pickup_mode() != 0;
  uint32_t turn = kFlyOffTurn;
  if (r.mirrored() == 0) {
    if (fading && r->x < kFlyOffLeftEdge) return 0;
  } else {
    turn = 0u - kFlyOffTurn;
    if (fading && r->x > kFlyOffRightEdge) return 0;
  }
  r.alpha() = AddWrap(r.alpha(), fading ? -kFlyOffAlphaStep : kFlyOffAlphaStep);
  r->heading = static_cast<int32_t>((heading + turn) & kAngleMask);
  if (r.alpha() > kFlyOffAlphaTop || r.alpha() <= 0) return 0;

  DrawFlyingValue(c, record);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UpdateFlyingValue, UpdateFlyingValue);
XRT_GUEST_ROUTINE(sym::DrawFlyingValue, DrawFlyingValue);
// The first character's normal module shows six digits of a mode-1 pickup
// and its score chips' numbers in a display window
// (effects/common_item_chips.cpp); the third and fourth characters'
// modules show a mode-0 pickup's number of their own.
ORVANE_ROUTINE_VERSIONS(sym::UpdatePickupNumberA, &BuildDescriptor::item_routines, &UpdatePickupNumberA,
                        &UpdatePickupNumberASixDigits, &UpdatePickupNumberA, &UpdatePickupNumberA);
// The score chip's display routine stands here and at the value pop-up's
// symbol (effects/score_item_kinds.cpp): the base module's two pop-up
// routines have that one routine in their place, so its own name is an
// alias of neither symbol, a name in the symbol map standing for one symbol
// only.
ORVANE_ROUTINE_VERSIONS(sym::UpdatePickupNumberB, &BuildDescriptor::item_routines, &UpdatePickupNumberB,
                        &StepScoreChipDisplayCommon,
                        &UpdatePickupNumberThird, &UpdatePickupNumberFourth);

}  // namespace orvane::module
