// The panel of a joined player slot: the animated portrait, the score, the
// stock icons, the slot's counters (faded while a ship is near them) and its
// gauge; it keeps the displayed top score, and while the slot waits for a
// continue it shows the slot's countdown and join prompt instead.
#include <algorithm>
#include <cstdlib>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/slot_status.h"
#include "generated/module/screens/status_overlay.h"

namespace orvane::module {
namespace {
namespace player_panel {

// Draws one player slot's panel each frame and updates the panel record and top score on the way.
// DrawPlayerPanel handles the score first, then branches: a slot waiting for a continue goes to
// DrawWaiting and gets nothing else, while a playing slot is laid out once and then drawn in full.
// The ship's mode selects either a pair of counters or one counter with a gauge. Both fade by the
// distance of the sampled ships and move with the side panel's slide, mirrored for the second
// slot.
constexpr uint32_t kPortraitSprite[] = {5495, 5503};  // by slot
constexpr uint32_t kStockSprite = 5210, kStockSpriteB = 5211;
constexpr int32_t kStockStep = 16 * kOverlayUnit;
constexpr int32_t kShownStock = 8;
constexpr int32_t kPanelAnchorX[] = {20 * kOverlayUnit, 220 * kOverlayUnit};
constexpr int32_t kPanelAnchorY[] = {16 * kOverlayUnit, -16 * kOverlayUnit};
constexpr int32_t kShipStartX[] = {60 * kOverlayUnit, 180 * kOverlayUnit};
constexpr int32_t kShipStartY = 50 * kOverlayUnit;
constexpr uint32_t kTextColour = 0x80808080, kWaitTextColour = 0x80805000;
constexpr int32_t kLabelTextX[] = {0, 152}, kCountdownTextX[] = {80, 232};
constexpr int32_t kTextY = 34;
constexpr uint32_t kTextLevel = 248;
constexpr uint32_t kShadowLayer = 247;
constexpr uint32_t kShipModeWord = 84;

// A counter of the panel: its digits, sprite and step between digits.
struct Counter {
  uint32_t digits;
  uint32_t sprite;
  int32_t step;
};

int32_t Px(int32_t whole) { return whole * kOverlayUnit; }

// The counters' opacity, 32 to 255: the nearer the nearer sampled ship (a
// slot not sampled lies at 500.0), the fainter.
uint32_t DistanceOpacity(GuestContext& c, const StatusOverlay& overlay, int32_t x, int32_t y) {
  int32_t nearest = 0;
  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) {
    const int32_t d =
        c.Call<int32_t>(sym::ApproxDistance, x, y, overlay.sample_x(n).get(), overlay.sample_y(n).get()) /
        kOverlayUnit;
    nearest = n == 0 ? d : std::min(nearest, d);
  }
  const int32_t fade = nearest >= 128 ? 0 : std::min(256 - 2 * nearest, 255);
  return static_cast<uint32_t>(std::max(255 - fade, 32));
}

// The mask keeps the opacity to eight bits, so it cannot spill into the pattern's other bits.
uint32_t Faded(uint32_t pattern, uint32_t opacity) { return pattern | (opacity & 0xFF) << kFadeShift; }

// Draws a counter's digits, each with the colour and the opacity.
void DrawCounter(GuestContext& c, uint32_t value, const Counter& counter, int32_t x, int32_t y, uint32_t colour,
                 uint32_t opacity) {
  DrawDecimalDigits(c, value, counter.digits, counter.sprite, x, counter.step, y, kOverlayLayer,
                    [&](gp<SpriteCommand> digit) { FlagSprite(c, digit, Faded(kAdditivePatternB, opacity), colour); });
}

// Where the first drawn digit of a counter lies: leading zeros draw nothing.
int32_t FirstDigitX(uint32_t value, const Counter& counter, int32_t x) {
  uint32_t shown = 1;
  // For 345 in a five-digit counter, three digits are shown and the result is two steps to the
  // right of x. Zero still counts as one digit, and a value too long for the counter gives x
  // itself.
  for (uint32_t rest = value / 10; rest != 0 && shown < counter.digits; rest /= 10) ++shown;
  return AddWrap(x, MulWrap(counter.step, static_cast<int32_t>(counter.digits - shown)));
}

// The two counters of ship modes 0 and 2.
void DrawCounterPair(GuestContext& c, const PlayerBlock& player, uint32_t n, bool long_fields, int32_t offset,
                     int32_t slide, uint32_t opacity) {
  const int32_t h = MulWrap(4, slide);
  const auto first = static_cast<uint32_t>(player.bonus(1).get());
  if (first != 0) {
    const Counter counter{long_fields ? 6u : 5u, 272, Px(12)};
    const uint32_t period = Word(c, sym::SidePhaseDivisor);
    // The period is set by the mode state machine; before it is, no phase.
    const uint32_t phase = period != 0 ? first / period : 0;
    // On the second slot a longer field starts further left to make room: six digits from 169 end
    // with one at 229, five from 179 with one at 227.
    const int32_t x = n == 0 ? AddWrap(h, Px(10)) : SubWrap(Px(long_fields ? 169 : 179), h);
    DrawCounter(c, first, counter, x, AddWrap(offset, Px(278)), (phase & 1) ? 0x8080A0 : 0x80A080, opacity);
  }
  const auto second = static_cast<uint32_t>(player.bonus(0).get());
  if (second != 0) {
    const Counter counter{long_fields ? 7u : 6u, 144, Px(8)};
    const int32_t x = n == 0 ? AddWrap(h, Px(8)) : SubWrap(Px(long_fields ? 183 : 187), h);
    DrawCounter(c, second, counter, x, AddWrap(offset, Px(262)), 0x908080, opacity);
  }
}

// Ship mode 1: the counter with its sign sprite, and the gauge.
void DrawCounterAndGauge(GuestContext& c, const PlayerBlock& player, uint32_t n, int32_t offset, int32_t slide,
                         uint32_t opacity) {
  const auto gauge = static_cast<uint32_t>(player.chain_counter().get());
  const int32_t y = AddWrap(offset, Px(262));
  const int32_t w = MulWrap(5, slide);
  const Counter counter{5, 272, Px(12)};
  const auto value = static_cast<uint32_t>(player.bonus(0).get());
  const uint32_t colour = gauge == 0 ? 0x8080A0 : 0x800000;
  constexpr uint32_t kSign = 88;
  if (n == 0) {
    DrawSprite(c, kSign, AddWrap(w, Px(8)), SubWrap(y, Px(2)), kOverlayLayer);
    DrawCounter(c, value, counter, AddWrap(w, Px(20)), y, colour, opacity);
  } else {
    const int32_t x = SubWrap(Px(181), w);
    // The sign sits one digit step left of the first digit drawn. With the value 345, that digit
    // is at 181 + 24 = 205 and the sign at 193, so the sign shifts as the number grows.
    DrawSprite(c, kSign, SubWrap(FirstDigitX(value, counter, x), Px(12)), SubWrap(y, Px(2)), kOverlayLayer);
    DrawCounter(c, value, counter, x, y, colour, opacity);
  }
  if (gauge == 0) return;

  const int32_t start = AddWrap(MulWrap(6, slide), Px(8));
  int32_t x = n == 0 ? start : SubWrap(Px(232), start);
  const int32_t step = n == 0 ? Px(8) : -Px(8);
  const uint32_t mirror = n == 0 ? 0 : kMirrorBit;
  const int32_t bar_y = AddWrap(offset, Px(250));
  const uint32_t g3 = 3 * gauge;
  // The test comes first because the subtraction is unsigned and would wrap above 128. For a gauge
  // of 20, red is 128 - 60 = 68, green 60 and blue 124.
  const uint32_t red = g3 > 128 ? 0 : 128 - g3;
  const uint32_t gauge_colour = red << 16 | g3 << 8 | std::min(g3 + 64, 255u);
  const uint32_t blink = (Word(c, sym::StageFrameCounter) & 2) != 0 ? 0xFF0000 : 0xFFFFFF;
  const uint32_t dim_opacity = opacity * 3 / 4;
  const uint32_t shadow_colour = player.gauge_shadow() != 0 ? 0x801010 : 0x808080;
  // Draws one segment over its shadow and moves x on, so the calls must run in order from the
  // gauge's start. The shadow keeps the full opacity even where the segment is dimmed.
  auto segment = [&](uint32_t sprite, uint32_t colour, uint32_t alpha) {
    FlagSprite(c, DrawSprite(c, sprite, AddWrap(x, Px(1)), SubWrap(bar_y, Px(2)), kShadowLayer),
               Faded(kAdditivePattern, opacity) | mirror, shadow_colour);
    FlagSprite(c, DrawSprite(c, sprite, x, bar_y, kOverlayLayer), Faded(kAdditivePatternB, alpha) | mirror,
               colour);
    x = AddWrap(x, step);
  };
  constexpr uint32_t kFullSegment = 23, kLastSegment = 16, kDimSegments = 5, kBlinkFrom = 40;
  // Each full segment stands for 8 units and the first five are steady. A gauge of 50 draws five
  // steady ones and one blinking, then a last segment with sprite 16 + 2 = 18.
  for (uint32_t i = 0; i < gauge / 8; ++i) {
    if (i < kDimSegments) {
      segment(kFullSegment, gauge_colour, dim_opacity);
    } else {
      segment(kFullSegment, blink, opacity);
    }
  }
  // The last segment is drawn even when the remainder is 0. It blinks from 40 on, which is where
  // the five steady segments are full.
  if (gauge >= kBlinkFrom) {
    segment(kLastSegment + gauge % 8, blink, opacity);
  } else {
    segment(kLastSegment + gauge % 8, gauge_colour, dim_opacity);
  }
}

// Shows either the label with the countdown or, once the prompt is up, the score. The restart
// check runs before the countdown is read.
void DrawWaiting(GuestContext& c, const PlayerBlock& player, const StatusOverlay& overlay, uint32_t n) {
  const gp<OverlayPanel> panel = overlay.panel(n);
  const uint32_t ship = player.ship_record();
  if (RestartCountdownOnTrigger(c, panel, ship)) player.continue_wait() = 1;
  if (panel->prompt_shown != 0) {
    if (overlay.has_continue_marker()) overlay.continue_marker() = Px(16);
  } else {
    Word(c, sym::TextOptionByte) = 0;
    Word(c, sym::TextStyleWord) = kWaitTextColour;
    c.Call(sym::QueueDebugText, kLabelTextX[n & 1], kTextY, kTextLevel,
           c.Address(n == 0 ? sym::PanelSlotLabelA : sym::PanelSlotLabelB));
    // The countdown is one signed byte in the ship record, at an offset that depends on the build.
    const int32_t countdown = *gp<int8_t>(ship + Build().ship_continue_countdown);
    c.Call(sym::QueueFormattedText, kCountdownTextX[n & 1], kTextY, kTextLevel, countdown, 1u);
    // The style word is shared, so it is put back for whatever queues text after this.
    Word(c, sym::TextStyleWord) = kTextColour;
  }
  UpdateJoinPrompt(c, player.address(), overlay.address());
  // The flag is read again after UpdateJoinPrompt, so a change made there takes effect in this
  // frame.
  if (panel->prompt_shown != 0) {
    const gp<PanelLayout> layout = PanelLayoutOf(c, n);
    DrawScoreDigits(c, player.score(), layout->score_x, layout->score_y);
  }
}

void LayOut(GuestContext& c, const PlayerBlock& player, const GameBlock& game, gp<OverlayPanel> panel,
            uint32_t n) {
  panel->word_20 = 0;
  panel->slide = Px(32);
  panel->anchor_x = kPanelAnchorX[n & 1];
  panel->anchor_y = kPanelAnchorY[n & 1];
  const uint32_t items = player.stock_items();
  panel->stock_count = items;
  // The item count comes from the player block: no more than the record's
  // six stock items are written.
  for (uint32_t i = 0; i < std::min(items, OverlayPanel::kStockItems); ++i) {
    panel->stock[i].words[0] = 1;
    panel->stock[i].words[1] = 0;
    panel->stock[i].words[2] = 1;
  }
  // The player is placed at the slot's start position only if the call returns nonzero; otherwise
  // the position stays as it was.
  if (c.Call<uint32_t>(sym::StartShipTask, game.address(), n) != 0) {
    player.x() = kShipStartX[n & 1];
    player.y() = kShipStartY;
  }
  // DrawPlayerPanel tests this flag before calling, so the layout and the ship's start are not
  // repeated while it stays set.
  panel->laid_out = 1;
}

void DrawPlayerPanel(GuestContext& c, uint32_t player_address, uint32_t block) {
  const PlayerBlock player(player_address);
  const StatusOverlay overlay(block);
  const GameBlock game(overlay.stage_block());
  // With the panels hidden nothing below runs, so the top score is not updated either.
  if (game.panels_shown() == 0) return;
  const auto n = static_cast<uint32_t>(player->number);
  const gp<OverlayPanel> panel = overlay.panel(n);

  Word(c, sym::TextStyleWord) = kTextColour;
  // An equal score does not count as a new top score. This stands before the waiting branch, so a
  // slot waiting for a continue can still raise it.
  if (player.score() > overlay.top_score()) {
    overlay.top_score() = player.score().get();
    panel->new_top_score = 1;
  }
  // Must come before DrawWaiting, which raises the marker again when the prompt is shown.
  if (overlay.has_continue_marker()) overlay.continue_marker() = 0;
  if (player.continue_wait() != 0) return DrawWaiting(c, player, overlay, n);

  if (panel->laid_out == 0) LayOut(c, player, game, panel, n);
  const gp<PanelLayout> layout = PanelLayoutOf(c, n);
  StepFrameCounter(panel->portrait, 8);
  // The two base sprites are 8 apart, so frames 0 to 7 stay within a slot's own set; frame 8 of
  // the first slot would show the second slot's first sprite.
  DrawSprite(c, kPortraitSprite[n & 1] + panel->portrait.frame, layout->portrait_x, layout->portrait_y,
             kOverlayLayer);
  DrawScoreDigits(c, player.score(), layout->score_x, layout->score_y);
  StepFrameCounter(panel->free_run, 0);

  const int32_t offset = overlay.panel_offset();
  const int32_t stock = std::min<int32_t>(player.stock(), kShownStock);
  const uint32_t icon = player->kind != 0 ? kStockSpriteB : kStockSprite;
  int32_t icon_x = layout->stock_x;
  // Starts at 1 and so draws one icon fewer than the stock: 3 gives two icons, 0 or 1 gives none,
  // and 8 or more gives seven.
  for (int32_t i = 1; i < stock; ++i) {
    DrawSprite(c, icon, icon_x, AddWrap(offset, layout->stock_y), kOverlayLayer);
    icon_x = n == 0 ? AddWrap(icon_x, kStockStep) : SubWrap(icon_x, kStockStep);
  }

  const uint32_t mode = *gp<be<uint32_t>>(player.ship_record() + kShipModeWord);
  const gp<StatusPanel> side = SidePanelBlockOf(c);
  const int32_t slide = AddWrap(side->bump_offset, side->slide_offset);
  if (mode == 0 || mode == 2) {
    // Both counters of the pair share this opacity, measured from one fixed point that ignores the
    // slide. Mode 2 uses the same point, although its longer field starts further left on the
    // second slot.
    const uint32_t opacity = DistanceOpacity(c, overlay, Px(n == 0 ? 10 : 179), AddWrap(offset, Px(278)));
    DrawCounterPair(c, player, n, mode == 2, offset, slide, opacity);
  } else if (mode == 1) {
    const uint32_t opacity = DistanceOpacity(c, overlay, Px(n == 0 ? 8 : 181), AddWrap(offset, Px(262)));
    DrawCounterAndGauge(c, player, n, offset, slide, opacity);
  }
}

}  // namespace player_panel
}  // namespace

// The third character's libraries and the first character's normal module
// draw their own status display.
ORVANE_ROUTINE_VERSIONS(sym::DrawPlayerPanel, &BuildDescriptor::player_panel, &player_panel::DrawPlayerPanel,
                        kNotBuilt, &AmbrelDrawPlayerStatus, &SlotDrawPlayerStatus);

}  // namespace orvane::module
