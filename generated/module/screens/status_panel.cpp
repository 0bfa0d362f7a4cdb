// The status panel across the top of the play area: for each player an
// icon and a row of animated columns, and two fixed panel pieces. Each frame
// it moves its two vertical offsets (a short bump, and the slide that hides
// it), advances its two phases and draws.
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

enum PanelState : uint32_t {
  kPanelReset = 0,
  kPanelRest = 1,
  kPanelRiseRequest = 2,
  kPanelRising = 3,
  kPanelSinkRequest = 4,
  kPanelSinking = 5,
};

constexpr int32_t kPanelBumpTop = -8 * kUnit;
constexpr int32_t kPanelBumpSinkStep = kUnit / 2;
constexpr int32_t kPanelSlideHidden = -16 * kUnit;
constexpr int32_t kPanelScrollStep = 0x5555;
constexpr int32_t kPanelScrollEnd = 240 * kUnit;
constexpr uint8_t kPanelPhases = 64;
constexpr int8_t kPanelSlowTicks = 1;

// The icons, strip widths and fixed pieces; a wide strip belongs to a player
// of non-zero kind.
constexpr uint32_t kPanelWideIcon = 5207, kPanelNarrowIcon = 5208;
constexpr uint32_t kPanelWideStrip = 64, kPanelNarrowStrip = 32;
constexpr uint32_t kPanelBack = 5203, kPanelFront = 5206;
constexpr int32_t kPanelFirstIconX = 60 * kUnit, kPanelSecondIconX = 180 * kUnit, kPanelIconY = 8 * kUnit;
constexpr int32_t kPanelFirstStripX = 17 * kUnit, kPanelSecondStripX = 226 * kUnit;
constexpr int32_t kPanelX = 120 * kUnit, kPanelBackY = 12 * kUnit, kPanelFrontY = 8 * kUnit;
constexpr int32_t kPanelBackLift = 4;
constexpr uint32_t kPanelFirstIconMode = 0x0223C000, kPanelSecondIconMode = 0x0623C000, kPanelBackMode = 0x0223C000;

// A strip's column sprites: A is drawn twice (the second shaded), B twice
// one level above.
constexpr uint32_t kPanelWideColumnsA = 5292, kPanelWideColumnsB = 5260;
constexpr uint32_t kPanelNarrowColumnsA = 5212, kPanelNarrowColumnsB = 5244;
constexpr int32_t kPanelColumnY = 6 * kUnit, kPanelColumnStep = 17 * kUnit;
constexpr uint32_t kPanelColumnModes[4] = {0x0221C000, 0x06133C00, 0x02136000, 0x02137800};
constexpr uint32_t kPanelColumnShades[3] = {0x545454, 0x606060, 0x787878};

gp<StatusPanel> StatusPanelOf(const GuestContext& c) { return c.Data<StatusPanel>(sym::StatusPanelBlock); }

void StepPanelBump(StatusPanel& p) {
  switch (p.state.get()) {
    case kPanelReset:
      p.bump_offset = 0;
      p.state = kPanelRest;
      return;
    case kPanelRiseRequest:
      p.state = kPanelRising;
      [[fallthrough]];
    case kPanelRising:
      p.bump_offset = SubWrap(p.bump_offset, kUnit);
      if (p.bump_offset < kPanelBumpTop) {
        p.bump_offset = kPanelBumpTop;
        p.state = kPanelRest;
      }
      return;
    case kPanelSinkRequest:
      p.state = kPanelSinking;
      [[fallthrough]];
    case kPanelSinking:
      p.bump_offset = AddWrap(p.bump_offset, kPanelBumpSinkStep);
      if (p.bump_offset >= 0) {
        p.bump_offset = 0;
        p.state = kPanelRest;
      }
      return;
    default:
      return;
  }
}

void StepPanelSlide(const GuestContext& c, StatusPanel& p) {
  if (p.hold == 0) {
    p.slide_offset = SubWrap(p.slide_offset, kUnit);
    if (p.slide_offset <= kPanelSlideHidden) p.slide_offset = kPanelSlideHidden;
  } else if (GameBlock::Fixed(c)->flow_word_136 == 0) {  // the freeze word
    p.slide_offset = AddWrap(p.slide_offset, kUnit);
    if (p.slide_offset >= 0) p.slide_offset = 0;
  }
}

void StepPanelPhase(uint8_t& phase, int8_t& tick, int8_t reload) {
  if (--tick >= 0) return;
  tick = reload;
  phase = static_cast<uint8_t>(phase + 1 == kPanelPhases ? 0 : phase + 1);
}

}  // namespace

void DrawPlayerStrip(GuestContext& c, uint32_t record, int32_t x, int32_t y, int32_t direction,
                     uint32_t width) {
  const PlayerBlock player(record);
  const int32_t columns = player->panel_columns;
  if (!player.present() || columns <= 0) return;
  const StatusPanel& p = *StatusPanelOf(c);
  int32_t phase = static_cast<int8_t>(width == kPanelWideStrip ? p.fast_phase : p.slow_phase);
  const bool wide = player->kind != 0;
  const uint32_t a = StatusSpriteId(wide ? kPanelWideColumnsA : kPanelNarrowColumnsA);
  const uint32_t b = StatusSpriteId(wide ? kPanelWideColumnsB : kPanelNarrowColumnsB);
  const uint32_t level = static_cast<uint32_t>(p.priority.get());
  const int32_t w = static_cast<int32_t>(width);
  const int32_t column_y = AddWrap(y, kPanelColumnY);
  for (int32_t n = 0; n < columns; ++n) {
    const uint32_t ids[4] = {
        a + static_cast<uint32_t>(phase & (w - 1)),
        a + static_cast<uint32_t>((phase + w / 2) & (w - 1)),
        b + static_cast<uint32_t>((phase + w / 4 - 1) & (w / 2 - 1)),
        b + static_cast<uint32_t>(phase & (w / 2 - 1)),
    };
    for (uint32_t k = 0; k < 4; ++k) {
      const gp<SpriteCommand> e = DrawSprite(c, ids[k], x, column_y, k < 2 ? level : level + 1);
      if (k == 0) {
        FlagSprite(c, e, kPanelColumnModes[k]);
      } else {
        FlagSprite(c, e, kPanelColumnModes[k], kPanelColumnShades[k - 1]);
      }
    }
    phase = (phase + w / 8) & (w - 1);
    x = AddWrap(x, MulWrap(direction, kPanelColumnStep));
  }
}

void StatusPanelStep(GuestContext& c) {
  StatusPanel& p = *StatusPanelOf(c);
  p.frame_count = p.frame_count.get() + 1;
  StepPanelBump(p);
  StepPanelSlide(c, p);
  StepPanelPhase(p.slow_phase, p.slow_tick, kPanelSlowTicks);
  StepPanelPhase(p.fast_phase, p.fast_tick, 0);

  const int32_t y = AddWrap(p.bump_offset, p.slide_offset);
  const uint32_t level = static_cast<uint32_t>(p.priority.get());
  const GameBlock source(p.source);
  const int32_t icon_xs[2] = {kPanelFirstIconX, kPanelSecondIconX};
  const uint32_t icon_modes[2] = {kPanelFirstIconMode, kPanelSecondIconMode};
  const int32_t strip_xs[2] = {kPanelFirstStripX, kPanelSecondStripX};
  const int32_t directions[2] = {1, -1};
  for (uint32_t n = 0; n < 2; ++n) {
    const PlayerBlock player = source.player(n);
    const bool wide = player->kind != 0;
    FlagSprite(c, DrawSprite(c, wide ? kPanelWideIcon : kPanelNarrowIcon, icon_xs[n], AddWrap(y, kPanelIconY), level),
               icon_modes[n]);
    DrawPlayerStrip(c, player.address(), strip_xs[n], y, directions[n], wide ? kPanelWideStrip : kPanelNarrowStrip);
  }

  p.scroll = AddWrap(p.scroll, kPanelScrollStep);
  if (p.scroll >= kPanelScrollEnd) p.scroll = 0;
  FlagSprite(c, DrawSprite(c, kPanelBack, kPanelX, AddWrap(y, kPanelBackY), level - kPanelBackLift),
             kPanelBackMode);
  DrawSprite(c, kPanelFront, kPanelX, AddWrap(y, kPanelFrontY), level);
}

int32_t GetStatusPanelOffset(GuestContext& c) {
  const StatusPanel& p = *StatusPanelOf(c);
  return AddWrap(p.bump_offset, p.slide_offset);
}

void SetStatusPanelHold(GuestContext& c, uint32_t value) { StatusPanelOf(c)->hold = value; }

void ResetStatusPanel(GuestContext& c) { StatusPanelOf(c)->state = kPanelReset; }

XRT_GUEST_ROUTINE(sym::StatusPanelStep, StatusPanelStep);
XRT_GUEST_ROUTINE(sym::DrawPlayerStrip, DrawPlayerStrip);
XRT_GUEST_ROUTINE(sym::GetStatusPanelOffset, GetStatusPanelOffset);
XRT_GUEST_ROUTINE(sym::SetStatusPanelHold, SetStatusPanelHold);
XRT_GUEST_ROUTINE(sym::ResetStatusPanel, ResetStatusPanel);

}  // namespace orvane::module
