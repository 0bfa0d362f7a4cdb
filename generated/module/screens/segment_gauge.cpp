// The segment gauge: a bar of 232 pixels that sums up to eight tracked
// values against their maxima. Asked for by its owner, it slides up from
// below the play area, fills, then shows the share of the remaining total
// with a mark at each segment boundary, and slides out once the request is
// withdrawn. It tells the status display whether it shows through a word of
// the display's record.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum GaugeState : uint32_t {
  kGaugeReset = 0,
  kGaugeHidden = 1,
  kGaugeSlidingIn = 2,
  kGaugeFilling = 3,
  kGaugeShowing = 4,
  kGaugeSlidingOut = 5,
};

constexpr int32_t kGaugeLength = 232;
constexpr int32_t kGaugeCentre = 116;
constexpr int32_t kGaugeSlideFrames = 50;
constexpr int32_t kGaugeSlideUnit = kUnit / 2;
constexpr int32_t kGaugeFillStep = 4;
constexpr int32_t kGaugeFillFrames = 16;
constexpr int32_t kGaugeGlowStep = 8;
constexpr int32_t kGaugeLowValue = 0x1C00;
constexpr uint16_t kGaugeMarkAlphaStep = 4, kGaugeMarkAlphaTop = 252;

// What the display record's word reads: the gauge appears, or is hidden.
constexpr uint32_t kGaugeDisplayAppearing = 1, kGaugeDisplayHidden = 2;

constexpr int32_t kGaugeY = 296 * kUnit, kGaugeX = 120 * kUnit, kGaugeGlowY = 12 * kUnit;
constexpr int32_t kGaugeMarkX = 4 * kUnit, kGaugeMarkTipX = 6 * kUnit;
constexpr int32_t kGaugeGlowLift = 2;
constexpr int32_t kGaugeGlowTop = 63, kGaugeGlowBase = 192;
constexpr uint32_t kGaugeFrameSprite = 5204, kGaugeFillSprite = 5186, kGaugeGlowSprite = 5202, kGaugeEndSprite = 5205;
constexpr uint32_t kGaugeMarkSprite = 124, kGaugeMarkTipSprite = 17;
constexpr uint32_t kGaugeFrameMode = 0x0223C000, kGaugeFillMode = 0x0221C000;
constexpr uint32_t kGaugeFrameColour = 0x404040, kGaugeMarkColour = 0x808060, kGaugeMarkTipColour = 0xA09080;

// The sum of the decelerating slide's 50 steps of 0 to 49 half pixels.
constexpr int32_t kGaugeSlideStart = kGaugeSlideUnit * (kGaugeSlideFrames - 1) * kGaugeSlideFrames / 2;

// The status display learns through this word whether the gauge shows.
void TellGaugeDisplay(uint32_t record, uint32_t value) {
  // Without a display record there is nobody to tell.
  if (record == 0) return;
  *gp<be<uint32_t>>(record + Build().gauge_display_word) = value;
}

void StepGaugeState(GaugeBlock& g, uint32_t record, int32_t sum_max, int32_t sum_pos) {
  switch (g.state.get()) {
    case kGaugeReset:
      g.slide_timer = kGaugeSlideFrames;
      g.fill_length = 0;
      g.visible = 0;
      g.fill_visible = 0;
      g.slide_speed = kGaugeSlideFrames;
      g.slide = kGaugeSlideStart;
      TellGaugeDisplay(record, kGaugeDisplayHidden);
      g.state = kGaugeHidden;
      return;
    case kGaugeHidden:
      if (g.refill != 0) {
        g.visible = 1;
        g.state = kGaugeSlidingIn;
        TellGaugeDisplay(record, kGaugeDisplayAppearing);
      }
      return;
    case kGaugeSlidingIn:
      g.slide_speed = SubWrap(g.slide_speed, 1);
      g.slide_timer = SubWrap(g.slide_timer, 1);
      g.slide = SubWrap(g.slide, MulWrap(g.slide_speed.get(), kGaugeSlideUnit));
      if (g.slide_timer < 1) {
        g.fill_visible = 1;
        g.slide_timer = 0;
        g.state = kGaugeFilling;
      }
      return;
    case kGaugeFilling:
      g.fill_length = AddWrap(g.fill_length, kGaugeFillStep);
      if (g.fill_length >= kGaugeLength) {
        g.fill_length = kGaugeLength;
        g.state = kGaugeShowing;
      }
      return;
    case kGaugeShowing:
      if (sum_max != 0) {
        const int32_t unit = sum_max / kGaugeLength;
        g.fill_length = unit == 0 ? 0 : sum_pos / unit;
      }
      if (g.refill == 0) {
        g.fill_visible = 0;
        g.state = kGaugeSlidingOut;
      }
      return;
    case kGaugeSlidingOut:
      g.slide_speed = AddWrap(g.slide_speed, 1);
      g.slide_timer = AddWrap(g.slide_timer, 1);
      g.slide = AddWrap(g.slide, MulWrap(g.slide_speed.get(), kGaugeSlideUnit));
      if (g.slide_timer >= kGaugeSlideFrames) {
        g.slide_timer = kGaugeSlideFrames;
        g.slide_speed = kGaugeSlideFrames;
        g.state = kGaugeReset;
        g.visible = 0;
        TellGaugeDisplay(record, kGaugeDisplayHidden);
      }
      return;
    default:
      return;
  }
}

uint32_t GaugeMarkMode(uint16_t alpha) { return kAdditivePatternB | static_cast<uint32_t>(alpha & 255) << kFadeShift; }

// A mark at the left edge of each segment but the first drawn (the last
// tracked value), fading in while the segment holds a value.
void DrawSegmentMarks(GuestContext& c, GaugeBlock& g, int32_t sum_max, int32_t y, uint32_t level) {
  const int32_t unit = sum_max / kGaugeLength;
  int32_t x = 0;
  for (int32_t i = GaugeBlock::kBars - 1; i >= 0; --i) {
    if (g.values[i] != 0 && x != 0) {
      const gp<SpriteCommand> mark = DrawSprite(c, kGaugeMarkSprite, AddWrap(x, kGaugeMarkX), y, level);
      MirrorSprite(mark, 1);
      FlagSprite(c, mark, GaugeMarkMode(g.display_a[i]), kGaugeMarkColour);
      FlagSprite(c, DrawSprite(c, kGaugeMarkTipSprite, AddWrap(x, kGaugeMarkTipX), y, level), GaugeMarkMode(g.display_a[i]),
                 kGaugeMarkTipColour);
      g.display_a[i] = std::min<uint16_t>(static_cast<uint16_t>(g.display_a[i] + kGaugeMarkAlphaStep), kGaugeMarkAlphaTop);
    }
    if (g.maxima[i] != 0 && unit != 0) x = AddWrap(x, MulWrap(g.maxima[i] / unit, kUnit));
  }
}

void DrawGauge(GuestContext& c, GaugeBlock& g, int32_t sum_max) {
  const int32_t y = AddWrap(kGaugeY, g.slide / 4);
  const uint32_t level = static_cast<uint32_t>(g.priority.get());
  FlagSprite(c, DrawSprite(c, StatusSpriteId(kGaugeFrameSprite), kGaugeX, y, level), kGaugeFrameMode, kGaugeFrameColour);
  if (g.fill_visible != 0) {
    const int32_t fx = MulWrap(SubWrap(g.fill_length, kGaugeCentre), kUnit);
    FlagSprite(c, DrawSprite(c, StatusSpriteId(kGaugeFillSprite) + static_cast<uint32_t>(g.fill_frame.get()), fx, y, level),
               kGaugeFillMode);
    const int32_t glow = std::min(MulWrap(Sine(c, static_cast<uint32_t>(g.glow_phase.get())), 16) >> 10, kGaugeGlowTop);
    FlagSprite(c, DrawSprite(c, StatusSpriteId(kGaugeGlowSprite), fx, kGaugeGlowY, level - kGaugeGlowLift),
               kAdditivePattern | static_cast<uint32_t>((glow + kGaugeGlowBase) & 255) << kFadeShift);
    if (sum_max != 0) DrawSegmentMarks(c, g, sum_max, y, level);
  }
  DrawSprite(c, StatusSpriteId(kGaugeEndSprite), kGaugeX, y, level);
}

}  // namespace

void SegmentGaugeStep(GuestContext& c, uint32_t display_record) {
  GaugeBlock& g = *c.Data<GaugeBlock>(sym::GaugeBlock);
  int32_t sum_max = 0, sum_pos = 0;
  for (uint32_t i = 0; i < GaugeBlock::kBars; ++i) {
    sum_max = AddWrap(sum_max, g.maxima[i]);
    sum_pos = AddWrap(sum_pos, std::max(g.values[i].get(), 0));
    if (g.maxima[i] != 0 && g.display_b[i] == 0 && g.values[i] <= kGaugeLowValue) g.display_b[i] = 1;
  }
  StepGaugeState(g, display_record, sum_max, sum_pos);

  g.fill_frame_timer = SubWrap(g.fill_frame_timer, 1);
  if (g.fill_frame_timer < 0) {
    g.fill_frame = g.fill_frame + 1 == kGaugeFillFrames ? 0 : g.fill_frame + 1;
    g.fill_frame_timer = g.fill_frame_period;
  }
  g.glow_phase = AddWrap(g.glow_phase, kGaugeGlowStep);

  if (g.visible != 0) DrawGauge(c, g, sum_max);
}

XRT_GUEST_ROUTINE(sym::SegmentGaugeStep, SegmentGaugeStep);

}  // namespace orvane::module
