// The third character's status display of one player: the animated label,
// the eleven-digit score (and the high score it keeps), the spare lives, and
// by the player's mode either its counters A and C or counter C with the
// segmented gauge, faded while a watched position comes near; while the
// player waits to continue, the countdown and the waiting panel instead.

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/screens/status_overlay.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_player_status {

// Draws one player's status for one frame from the player's record and a display block that both
// players share. DrawPlayerStatus copies the score and raises the high score before it branches,
// so a player in the waiting state can still set a new one. A set continue flag sends control to
// DrawWaiting; otherwise the panel is set up once, and the mode word then picks DrawCounterDisplay
// or DrawGaugeDisplay. Both take the same slide, added for player 0 and subtracted for player 1,
// so the two sides move as mirror images.
inline constexpr uint32_t kScoreDigits = 11;

// The block both players' displays share; the panel states follow the
// eleven-digit high score and the words the display reads.
struct AmbrelStatusDisplay {
  uint8_t high_score[kScoreDigits];  // the units first
  uint8_t owned_11[5];
  be<int32_t> slide_y;               // added to the stock icons' and mode block's y
  uint8_t owned_20[8];
  be<int32_t> watched[2][2];         // two positions (x, y) that fade the counters
  uint8_t owned_44[4];
  be<uint32_t> waiting_marker;       // cleared every frame
  be<uint32_t> pending_record;       // its +368 word is the counters' blink flag
  OverlayPanel panels[2];
};
// The block is handed on by address to other routines, so these byte positions are fixed. Eleven
// digits and five more bytes put slide_y at 16, and the word at 52 puts the panels at 56.
XRT_CHECK_OFFSET(AmbrelStatusDisplay, slide_y, 16);
XRT_CHECK_OFFSET(AmbrelStatusDisplay, watched, 28);
XRT_CHECK_OFFSET(AmbrelStatusDisplay, waiting_marker, 48);
XRT_CHECK_OFFSET(AmbrelStatusDisplay, pending_record, 52);
XRT_CHECK_OFFSET(AmbrelStatusDisplay, panels, 56);

struct PendingRecord {
  uint8_t owned_0[368];
  be<uint32_t> blink;
};
XRT_CHECK_OFFSET(PendingRecord, blink, 368);


constexpr int32_t kPx = kOverlayUnit;
// Arrays of two in these constants are indexed by the player's side, 0 or 1.
constexpr uint32_t kLabelSprite[] = {5511, 5519};
constexpr uint32_t kStockSprite = 5226, kStockSpriteB = 5227;
constexpr int32_t kShownStock = 8;
constexpr uint32_t kPanelEntries = OverlayPanel::kStockItems;
constexpr int32_t kPanelAnchorX[] = {20 * kPx, 220 * kPx};
constexpr int32_t kPanelAnchorY[] = {16 * kPx, -16 * kPx};
constexpr int32_t kEntryX[] = {60 * kPx, 180 * kPx};
constexpr int32_t kEntryY = 50 * kPx;
constexpr uint32_t kTextColour = 0x80808080, kWaitTextColour = 0x80805000;
// Text positions go to the text routines as plain numbers, without the kPx factor that sprite
// positions carry.
constexpr int32_t kLabelTextX[] = {0, 152}, kCountdownTextX[] = {80, 232};
constexpr int32_t kTextY = 34;
constexpr uint32_t kPriority = 248, kShadowPriority = 247;
constexpr uint32_t kWaitingMarker = 0x00100000;
constexpr uint32_t kFadedMode = 0x02230000, kShadowMode = 0x02210000;

constexpr uint32_t kGreen = 0x0080E080, kBlue = 0x008080E0, kAlert = 0x00E04060;
constexpr uint32_t kDimGreen = 0x0040A040, kDimBlue = 0x004040A0;
constexpr uint32_t kCounterCColour = 0x00908080, kDimCounterCColour = 0x00A0A040;
constexpr int32_t kFullGauge = 40;
constexpr uint32_t kAlertFrom = 10000, kFastAlertFrom = 30000;

// digits is the widest count of places, sprite is the id of the digit 0, to which each digit is
// added, and step is the width of one cell.
struct Number {
  uint32_t value, digits, sprite;
  int32_t x, y, step;
  uint32_t colour, alpha;
};

void Recolour(GuestContext& c, gp<SpriteCommand> sprite, uint32_t colour, uint32_t alpha) {
  // The alpha is cut to eight bits before the shift so that a larger value cannot spill into the
  // mode bits.
  FlagSprite(c, sprite, kFadedMode | (alpha & 0xFF) << kFadeShift, colour);
}

// Draws a number; player 1's digits keep fixed cells, player 0's close up
// to the left. `before_first` runs once, with the x of the first drawn digit.
template <typename First>
void DrawNumber(GuestContext& c, uint32_t p, const Number& n, First&& before_first) {
  // Ends as ten to the power digits - 1, so five digits start dividing at 10000.
  uint32_t divisor = 1;
  for (uint32_t i = 1; i < n.digits; ++i) divisor *= 10;
  uint32_t value = n.value;
  bool drawn = false;
  int32_t x = n.x;
  for (; divisor != 0; divisor /= 10) {
    const uint32_t digit = value / divisor;
    value -= digit * divisor;
    // Leading zeros are skipped, but the units digit is drawn in any case, so a value of 0 shows
    // as one 0.
    const bool draw = digit != 0 || drawn || divisor == 1;
    if (draw) {
      if (!drawn) before_first(x);
      drawn = true;
      Recolour(c, DrawSprite(c, n.sprite + digit, x, n.y, kPriority), n.colour, n.alpha);
    }
    // With 305 in five digits and a step of 12 units, player 1's two skipped zeros still move x,
    // so the 3 lands 24 units after n.x; for player 0 it lands on n.x itself.
    if (p == 1 || draw) x = AddWrap(x, n.step);
  }
}
void DrawNumber(GuestContext& c, uint32_t p, const Number& n) { DrawNumber(c, p, n, [](int32_t) {}); }

// Full alpha far from both watched positions, fading to 32 near them.
uint32_t FadeAlpha(const AmbrelStatusDisplay& d, int32_t x, int32_t y) {
  int32_t nearest = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    // The shift drops the fraction, so the limits below are in whole units.
    const int32_t dist = EstimatedDistance(d.watched[k][0].get(), d.watched[k][1].get(), x, y) >> 16;
    nearest = k == 0 ? dist : std::min(nearest, dist);
  }
  if (nearest >= 128) return 255;
  // A distance of 100 gives 199 and 127 gives 253, which meets the full 255 at 128. From 16 down
  // the floor of 32 holds, so the counters never vanish completely.
  return static_cast<uint32_t>(std::max(32, 2 * nearest - 1));
}

void DrawScore(GuestContext& c, const uint8_t* digits, const PanelLayout& layout) {
  // Starts at 1 so that a score of all zeros still draws its units digit. The search below runs
  // from the most significant place down and stops at the first nonzero digit.
  uint32_t shown = 1;
  for (uint32_t k = kScoreDigits; k-- > 0;) {
    if (digits[k] != 0) {
      shown = k + 1;
      break;
    }
  }
  for (uint32_t k = 0; k < shown; ++k) {
    // The score is aligned on its right: the units digit sits 63 units past score_x and each
    // higher place 7 units further left, so a growing score never shifts the digits already there.
    const int32_t x = SubWrap(AddWrap(layout.score_x.get(), 70 * kPx), MulWrap(7 * kPx, static_cast<int32_t>(k + 1)));
    DrawSprite(c, kOverlayDigitSprite + digits[k], x, layout.score_y.get(), kPriority);
  }
}

uint32_t BlinkColour(const GuestContext& c) {
  // Bit 1 of the counter holds for two counts at a time, giving two of white and then two of red.
  return (Word(c, sym::StageFrameCounter).get() & 2) != 0 ? 0xFF0000 : 0xFFFFFF;
}

void DrawGauge(GuestContext& c, uint32_t p, PlayerBlock player, int32_t yoff, int32_t slide, uint32_t alpha) {
  const int32_t g = player.gauge().get();
  if (g == 0) return;
  const uint32_t g3 = static_cast<uint32_t>(MulWrap(3, g));
  // The test keeps the unsigned subtraction from wrapping once three times the gauge passes 128. A
  // gauge of 20 gives 60, so red is 68, green 60 and blue 124: the bar turns from red to green as
  // it fills.
  const uint32_t red = g3 >= 129 ? 0 : 128 - g3;
  const uint32_t colour = red << 16 | g3 << 8 | std::min(255u, g3 + 64);
  const uint32_t shadow = player.gauge_alert().get() != 0 ? 0x00801010 : 0x00808080;
  const uint32_t mirror = p == 1 ? kMirrorBit : 0;
  const uint32_t dim = alpha * 3 / 4;
  // Player 0's bar grows to the right from the left edge, player 1's to the left from the right
  // edge with mirrored sprites.
  int32_t x = p == 0 ? AddWrap(slide, 8 * kPx) : SubWrap(232 * kPx, slide);
  const int32_t step = p == 0 ? 8 * kPx : -8 * kPx;
  // Draws one cell as a shadow and a main sprite, then moves x on. Because x is captured by
  // reference, the order of calls is the order of cells along the bar.
  auto segment = [&](uint32_t sprite, uint32_t main_colour, uint32_t main_alpha) {
    FlagSprite(c, DrawSprite(c, sprite, AddWrap(x, kPx), AddWrap(248 * kPx, yoff), kShadowPriority),
               kShadowMode | (alpha & 0xFF) << kFadeShift | mirror, shadow);
    FlagSprite(c, DrawSprite(c, sprite, x, AddWrap(250 * kPx, yoff), kPriority),
               kFadedMode | (main_alpha & 0xFF) << kFadeShift | mirror, main_colour);
    x = AddWrap(x, step);
  };
  constexpr uint32_t kSegment = 23, kGaugeCap = 16, kDimSegments = 5;
  // One whole cell for each 8 points. The first five use the blended colour at three quarters of
  // the alpha; later ones blink at full alpha and ignore the fade.
  for (int32_t i = 0; i < g / 8; ++i) {
    if (i < static_cast<int32_t>(kDimSegments)) {
      segment(kSegment, colour, dim);
    } else {
      segment(kSegment, BlinkColour(c), 255);
    }
  }
  // The closing cell shows the remainder and is drawn even when that is 0. A gauge of 20 draws two
  // whole cells and sprite 20; a gauge of 50 draws six, the sixth blinking, and sprite 18.
  const uint32_t end = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(kGaugeCap), g % 8));
  if (g >= kFullGauge) {
    segment(end, BlinkColour(c), 255);
  } else {
    segment(end, colour, dim);
  }
}

void DrawGaugeDisplay(GuestContext& c, const AmbrelStatusDisplay& d, uint32_t p, PlayerBlock player, int32_t mode,
                      int32_t yoff, int32_t slide) {
  const int32_t y = AddWrap(262 * kPx, yoff);
  // The fade is measured from the resting x, without the slide, but with the vertical offset.
  const uint32_t alpha = FadeAlpha(d, p == 0 ? 8 * kPx : 181 * kPx, y);
  const int32_t g = player.gauge().get();
  const uint32_t counter = player.counter_c().get();
  uint32_t colour;
  if (mode == 1) {
    colour = g != 0 ? kGreen : kBlue;
  } else if (g > 0 && g < kFullGauge) {
    colour = kBlue;
  } else {
    colour = kGreen;
    // Below 30000 the alert colour holds for two counts and rests for two; from 30000 it changes
    // on every count.
    const uint32_t phase_bit = counter < kFastAlertFrom ? 2 : 1;
    if (counter >= kAlertFrom && (Word(c, sym::StageFrameCounter).get() & phase_bit) == 0) colour = kAlert;
  }
  constexpr uint32_t kIcon = 88;
  const int32_t icon_y = SubWrap(y, 2 * kPx);
  Number n{counter, 5, 272, 0, y, 12 * kPx, colour, alpha};
  if (p == 0) {
    Recolour(c, DrawSprite(c, kIcon, AddWrap(slide, 8 * kPx), icon_y, kPriority), colour, alpha);
    n.x = AddWrap(slide, 20 * kPx);
    DrawNumber(c, p, n);
  } else {
    n.x = SubWrap(181 * kPx, slide);
    // Player 1's first digit moves with the length of the number, so the icon is placed from the
    // callback, 12 units to the left of that digit.
    DrawNumber(c, p, n, [&](int32_t x) {
      Recolour(c, DrawSprite(c, kIcon, SubWrap(x, 12 * kPx), icon_y, kPriority), colour, alpha);
    });
  }
  DrawGauge(c, p, player, yoff, slide, alpha);
}

void DrawCounterDisplay(GuestContext& c, const AmbrelStatusDisplay& d, uint32_t p, PlayerBlock player, int32_t yoff,
                        int32_t slide) {
  const uint32_t alpha = FadeAlpha(d, p == 0 ? 10 * kPx : 179 * kPx, AddWrap(278 * kPx, yoff));
  const gp<PendingRecord> pending(d.pending_record.get());
  // While the blink word is set, the dim colours show for two counts out of four.
  const bool dim = pending->blink.get() != 0 && (Word(c, sym::StageFrameCounter).get() & 2) == 0;
  if (const uint32_t a = player.counter_a().get(); a != 0) {
    const uint32_t period = Word(c, sym::SidePhaseDivisor).get();
    // The colour swaps each time the counter crosses a multiple of the period: with a period of
    // 100, 150 is blue and 250 is green. A period of 0 is tested first, which avoids the division
    // and leaves green.
    const bool blue = period != 0 && ((a / period) & 1) != 0;
    const uint32_t colour = blue ? (dim ? kDimBlue : kBlue) : (dim ? kDimGreen : kGreen);
    const int32_t x = p == 0 ? AddWrap(10 * kPx, slide) : SubWrap(169 * kPx, slide);
    DrawNumber(c, p, {a, 6, 272, x, AddWrap(278 * kPx, yoff), 12 * kPx, colour, alpha});
  }
  // A counter of 0 draws nothing here, whereas DrawGaugeDisplay shows it as 0.
  if (const uint32_t counter = player.counter_c().get(); counter != 0) {
    const int32_t x = p == 0 ? AddWrap(slide, 8 * kPx) : SubWrap(183 * kPx, slide);
    DrawNumber(c, p, {counter, 7, 144, x, AddWrap(262 * kPx, yoff), 8 * kPx,
                      dim ? kDimCounterCColour : kCounterCColour, alpha});
  }
}

void DrawWaiting(GuestContext& c, PlayerBlock player, gp<AmbrelStatusDisplay> display, uint32_t p,
                 const uint8_t* score) {
  AmbrelStatusDisplay& d = *display;
  OverlayPanel& s = d.panels[p];
  const uint32_t block = player.game_block();
  const uint32_t countdown_bytes = block + Build().ship_continue_countdown;
  // Read before the reset below, so on the frame of a new press the text still shows the earlier
  // count.
  const int32_t countdown = *gp<int8_t>(countdown_bytes);
  const uint32_t serial = Word(c, sym::PressCount).get();
  // Any difference from the remembered count restarts the countdown at 9, and storing the new
  // count makes each change act once.
  if (s.trigger_seen.get() != serial) {
    s.trigger_seen = serial;
    player.continue_flag() = 1;
    *gp<uint8_t>(countdown_bytes) = 9;
    *gp<uint8_t>(countdown_bytes + 1) = 90;
    *gp<uint8_t>(countdown_bytes + 2) = 90;
  }
  if (s.prompt_shown.get() != 0) {
    d.waiting_marker = kWaitingMarker;
  } else {
    Word(c, sym::TextOptionByte) = 0;
    Word(c, sym::TextStyleWord) = kWaitTextColour;
    c.Call(sym::QueueDebugText, kLabelTextX[p], kTextY, kPriority,
           c.Address(p == 0 ? sym::PanelSlotLabelA : sym::PanelSlotLabelB));
    c.Call(sym::QueueFormattedText, kCountdownTextX[p], kTextY, kPriority, countdown, 1u);
    // Puts back the colour DrawPlayerStatus chose, so that text queued later does not take the
    // waiting colour.
    Word(c, sym::TextStyleWord) = kTextColour;
  }
  c.Call(sym::DrawWaitingPlayerPanel, player.address(), display.address());
  if (s.prompt_shown.get() != 0) DrawScore(c, score, *PanelLayoutOf(c, p));
}

// The panel's first in-play frame. The entry count is the record's byte; no
// more than the panel's six entries are set up (or counted), and a negative
// count sets up none.
void SetUpPanel(GuestContext& c, PlayerBlock player, const AmbrelStatusDisplay& d, OverlayPanel& s, uint32_t p) {
  s.word_20 = 0;
  s.slide = 32 * kPx;
  const uint32_t entries = static_cast<uint32_t>(std::clamp<int32_t>(player->panel_columns, 0, kPanelEntries));
  s.stock_count = entries;
  s.anchor_x = kPanelAnchorX[p];
  s.anchor_y = kPanelAnchorY[p];
  for (uint32_t i = 0; i < entries; ++i) {
    s.stock[i].words[0] = 1;
    s.stock[i].words[1] = 0;
    s.stock[i].words[2] = 1;
  }
  // A nonzero result moves the player to the entry position of their side; otherwise the position
  // is left alone.
  if (c.Call<uint32_t>(sym::TakePendingPlayerEntry, d.pending_record.get(), p) != 0) {
    player.x() = kEntryX[p];
    player.y() = kEntryY;
  }
  // DrawPlayerStatus tests this word, so the setup does not run again until something clears it.
  s.laid_out = 1;
}

void DrawPlayerStatus(GuestContext& c, uint32_t record, gp<AmbrelStatusDisplay> display) {
  const PlayerBlock player(record);
  xrt::kit::StackFrame frame(c.ctx, c.base, 16);
  // The copy lives on the guest stack because CompareScoreDigits takes guest addresses.
  const gp<uint8_t> score = frame.Alloc<uint8_t>(16);
  std::copy_n(player.score_digits(), kScoreDigits, score.get());
  // Leaves before anything in the shared block is touched, so the high score is not raised while
  // the display is off.
  if (AmbrelModeBlock::Current(c)->display_on.get() == 0) return;

  AmbrelStatusDisplay& d = *display;
  // Masking to one bit keeps the index inside the two-element tables and the two panels.
  const uint32_t p = static_cast<uint32_t>(player->number) & 1;
  OverlayPanel& s = d.panels[p];
  Word(c, sym::TextStyleWord) = kTextColour;
  const uint32_t high = display.address() + offsetof(AmbrelStatusDisplay, high_score);
  if (c.Call<int32_t>(sym::CompareScoreDigits, score.address(), high) > 0) {
    std::copy_n(score.get(), kScoreDigits, d.high_score);
    s.new_top_score = 1;
  }
  d.waiting_marker = 0;
  if (player.continue_flag().get() != 0) return DrawWaiting(c, player, display, p, score.get());

  if (s.laid_out.get() == 0) SetUpPanel(c, player, d, s, p);
  const PanelLayout& layout = *PanelLayoutOf(c, p);
  StepFrameCounter(s.portrait, 8);
  DrawSprite(c, kLabelSprite[p] + s.portrait.frame.get(), layout.portrait_x.get(), layout.portrait_y.get(), kPriority);
  DrawScore(c, score.get(), layout);
  StepFrameCounter(s.free_run, 0);

  const int32_t yoff = d.slide_y.get();
  // One less than the stock is drawn, at most seven: a stock of 3 shows two icons, 12 shows seven,
  // and 0 or 1 shows none.
  const int32_t icons = std::min<int32_t>(player.stock().get(), kShownStock) - 1;
  const uint32_t icon = player->kind != 0 ? kStockSpriteB : kStockSprite;
  for (int32_t i = 0; i < icons; ++i) {
    const int32_t dx = MulWrap(16 * kPx, i);
    DrawSprite(c, icon, p == 0 ? AddWrap(layout.stock_x.get(), dx) : SubWrap(layout.stock_x.get(), dx),
               AddWrap(layout.stock_y.get(), yoff), kPriority);
  }

  const gp<StatusPanel> shift = SidePanelBlockOf(c);
  const int32_t slide = MulWrap(6, AddWrap(shift->bump_offset.get(), shift->slide_offset.get()));
  // Read as signed, so a negative mode draws neither display.
  const int32_t mode = static_cast<int32_t>(GameBlock(player.game_block())->mode.get());
  if (mode == 0) {
    DrawCounterDisplay(c, d, p, player, yoff, slide);
  } else if (mode > 0) {
    DrawGaugeDisplay(c, d, p, player, mode, yoff, slide);
  }
}

}  // namespace ambrel_player_status
}  // namespace

void AmbrelDrawPlayerStatus(GuestContext& c, uint32_t player, uint32_t display) {
  ambrel_player_status::DrawPlayerStatus(c, player, gp<ambrel_player_status::AmbrelStatusDisplay>(display));
}

}  // namespace orvane::module
