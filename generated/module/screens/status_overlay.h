#pragma once
// The in-game status overlay of the two player slots: its block (shared
// words, two player panel records, the top dim level), the side panel block
// that it shares with the side routines, and what its routines share in
// drawing. The block's shared part differs in length between the libraries,
// which moves every later field: the view takes those offsets from the
// library's descriptor.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr int32_t kOverlayUnit = 0x10000;  // 1.0 pixel
// Where a slot that was not sampled this frame is taken to be.
inline constexpr int32_t kNotSampled = 500 * kOverlayUnit;
inline constexpr uint32_t kOverlayLayer = 248;
inline constexpr uint32_t kOverlayDigitSprite = 439;
inline constexpr int32_t kOverlayDigitStep = 7 * kOverlayUnit;

// A frame counter of a panel record: a frame, a countdown that steps it when
// it drops below 0, and the countdown's reload.
struct OverlayFrameCounter {
  be<uint16_t> frame;
  int8_t countdown;
  uint8_t reload;
};
XRT_CHECK_SIZE(OverlayFrameCounter, 4);

// A stock item of the panel: three words that the panel's set-up writes 1,
// 0, 1.
struct OverlayStockItem {
  be<uint32_t> words[3];
};

// A slot's player panel record.
struct OverlayPanel {
  static constexpr uint32_t kStockItems = 6;

  be<uint32_t> laid_out;        // 1 once the panel has been laid out
  be<uint32_t> trigger_seen;    // the continue trigger word as last seen
  be<uint32_t> prompt_shown;    // 1 while the continue prompt runs
  be<uint32_t> new_top_score;   // the slot's score passed the top score
  be<int32_t> slide;            // 32.0 after the panel's set-up
  be<uint32_t> word_20;
  OverlayFrameCounter portrait;  // frames 0 to 7
  OverlayFrameCounter label;     // frames 0 to 255
  OverlayFrameCounter free_run;
  be<int32_t> pulse_level;
  be<int32_t> pulse_step;
  be<int32_t> pulse_countdown;
  be<int32_t> pulse_reload;
  OverlayStockItem stock[kStockItems];
  be<uint32_t> stock_count;
  be<int32_t> anchor_x;
  be<int32_t> anchor_y;
};
XRT_CHECK_OFFSET(OverlayPanel, slide, 16);
XRT_CHECK_OFFSET(OverlayPanel, portrait, 24);
XRT_CHECK_OFFSET(OverlayPanel, label, 28);
XRT_CHECK_OFFSET(OverlayPanel, free_run, 32);
XRT_CHECK_OFFSET(OverlayPanel, pulse_level, 36);
XRT_CHECK_OFFSET(OverlayPanel, pulse_reload, 48);
XRT_CHECK_OFFSET(OverlayPanel, stock, 52);
XRT_CHECK_OFFSET(OverlayPanel, stock_count, 124);
XRT_CHECK_OFFSET(OverlayPanel, anchor_x, 128);
XRT_CHECK_SIZE(OverlayPanel, 136);

// The status panel's block (the side panel block the overlay sets up): its
// bump and slide, its phases and the game block whose players it shows. The
// overlay's counters slide 4, 5 or 6 times (bump_offset + slide_offset).
struct StatusPanel {
  be<uint32_t> state;         // bump: 0 reset, 1 rest, 2/3 rising, 4/5 sinking back
  be<uint32_t> frame_count;
  be<int32_t> scroll;         // 0 to 240.0, stepped by a third of a pixel
  be<int32_t> priority;
  be<int32_t> bump_offset;    // -8.0 to 0
  be<int32_t> slide_offset;   // -16.0 (hidden) to 0
  be<uint32_t> hold;          // non-zero keeps (or brings) the panel in view
  uint8_t slow_phase;         // 0 to 63, every second frame
  uint8_t fast_phase;         // 0 to 63, every frame
  int8_t slow_tick;
  int8_t fast_tick;
  be<uint32_t> source;        // the game block whose players are shown
};
XRT_CHECK_OFFSET(StatusPanel, bump_offset, 16);
XRT_CHECK_OFFSET(StatusPanel, hold, 24);
XRT_CHECK_OFFSET(StatusPanel, slow_phase, 28);
XRT_CHECK_OFFSET(StatusPanel, fast_tick, 31);
XRT_CHECK_OFFSET(StatusPanel, source, 32);
XRT_CHECK_SIZE(StatusPanel, 36);

// The first character's normal module's side panel, which its game block
// keeps: the status panel's words (its bump is the panel's slide, its slide
// the panel's hide, its hold the show flag, its phases the two animation
// frames), then per slot its fade and flash levels and the slot in front
// seen last.
struct SidePanelState {
  StatusPanel panel;
  be<int32_t> fade[2];      // per slot, 0 to 255
  be<int32_t> flash[2];     // per slot, 0 to 255
  be<uint32_t> front_slot;  // the slot in front seen last
};
XRT_CHECK_OFFSET(SidePanelState, fade, 36);
XRT_CHECK_OFFSET(SidePanelState, flash, 44);
XRT_CHECK_OFFSET(SidePanelState, front_slot, 52);
XRT_CHECK_SIZE(SidePanelState, 56);

// The side panel block where the library in force keeps it: the routines
// that take no game block work on the module's own (GameBlock::side_panel).
inline gp<StatusPanel> SidePanelBlockOf(const GuestContext& c) {
  return gp<StatusPanel>(GameBlock::Fixed(c).side_panel(c));
}

// Steps and draws the status panel of the library in force: the first
// character's normal module's takes the game block that keeps its state and
// whose player in play it shows; the others' keep theirs in the panel block
// and take no argument. Every call goes through here, so that no caller
// passes the other library's form.
inline void StepStatusPanel(GuestContext& c, uint32_t game_block) {
  if (Build().status_overlay == StatusOverlayVersion::kDigitBytesAndEvents) {
    c.Call(sym::StatusPanelStep, game_block);
  } else {
    c.Call(sym::StatusPanelStep);
  }
}

// The status overlay block of the library in force.
class StatusOverlay {
 public:
  static constexpr uint32_t kPanels = 2;

  explicit StatusOverlay(uint32_t address) : address_(address) {}
  static StatusOverlay Of(const GuestContext& c) { return StatusOverlay(c.Address(sym::StatusOverlayBlock)); }
  uint32_t address() const { return address_; }

  // The top score on display, the continue dim level (0 to 96), the bottom
  // panel's vertical offset (0 down to -16.0) and its slide mode (0 idle,
  // 1 out, 2 in).
  be<uint32_t>& top_score() const { return At<uint32_t>(0); }
  be<int32_t>& continue_dim() const { return At<int32_t>(Build().overlay_continue_dim); }
  be<int32_t>& panel_offset() const { return At<int32_t>(8); }
  be<uint32_t>& slide_mode() const { return At<uint32_t>(12); }
  // The sampled position of slot n (kNotSampled when not sampled) and the
  // number of slots sampled this frame.
  be<int32_t>& sample_x(uint32_t n) const { return At<int32_t>(Build().overlay_samples + 8 * n); }
  be<int32_t>& sample_y(uint32_t n) const { return At<int32_t>(Build().overlay_samples + 8 * n + 4); }
  be<uint32_t>& sample_count() const { return At<uint32_t>(Build().overlay_samples + 16); }
  // The continue marker offset (0, or 16.0 while a waiting player shows
  // under the prompt), where the library's block has the word.
  bool has_continue_marker() const { return Build().overlay_continue_marker; }
  be<int32_t>& continue_marker() const { return At<int32_t>(kContinueMarker); }
  // The stage block's address, the set-up's argument.
  be<uint32_t>& stage_block() const { return At<uint32_t>(Build().overlay_shared_size - 4); }
  gp<OverlayPanel> panel(uint32_t n) const {
    return gp<OverlayPanel>(address_ + Build().overlay_shared_size + n * sizeof(OverlayPanel));
  }
  // The top dim level, 0 to 255: the block's last word.
  be<int32_t>& top_dim() const { return At<int32_t>(Build().overlay_block_size - 4); }

 private:
  static constexpr uint32_t kContinueMarker = 40;

  template <typename T>
  be<T>& At(uint32_t offset) const {
    return *gp<be<T>>(address_ + offset);
  }
  uint32_t address_;
};

// A slot's panel layout record (the module data's table PlayerPanelLayouts
// holds one address per slot): the portrait's and the score's positions,
// the first stock icon's x and the icons' y below the panel offset.
struct PanelLayout {
  be<int32_t> portrait_x, portrait_y;
  be<int32_t> score_x, score_y;
  be<int32_t> stock_x, stock_y;
};
XRT_CHECK_SIZE(PanelLayout, 24);

// A slot's join prompt layout record (table JoinPromptLayouts).
struct PromptLayout {
  uint8_t layout_owned_0[16];
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(PromptLayout, 24);

inline gp<PanelLayout> PanelLayoutOf(const GuestContext& c, uint32_t slot) {
  return gp<PanelLayout>(Word(c, sym::PlayerPanelLayouts, slot).get());
}
inline gp<PromptLayout> PromptLayoutOf(const GuestContext& c, uint32_t slot) {
  return gp<PromptLayout>(Word(c, sym::JoinPromptLayouts, slot).get());
}

// When the continue trigger word differs from `seen`: notes the new value
// there. True when it changed.
inline bool NoteTriggerChange(const GuestContext& c, be<uint32_t>& seen) {
  const uint32_t trigger = Word(c, sym::PressCount);
  if (seen == trigger) return false;
  seen = trigger;
  return true;
}

// Restarts a continue countdown: its two timers 90, then its digit 9 (the
// digit byte first, the timers after it).
inline void RestartContinueCountdown(uint32_t countdown) {
  *gp<uint8_t>(countdown + 1) = 90;
  *gp<uint8_t>(countdown + 2) = 90;
  *gp<uint8_t>(countdown) = 9;
}

// When the continue trigger word has changed since the panel last saw it:
// notes the new value and restarts the continue countdown of the ship
// record. True when it restarted.
inline bool RestartCountdownOnTrigger(const GuestContext& c, gp<OverlayPanel> panel, uint32_t ship) {
  if (!NoteTriggerChange(c, panel->trigger_seen)) return false;
  RestartContinueCountdown(ship + Build().ship_continue_countdown);
  return true;
}

// Steps a frame counter: when its countdown drops below 0 it is reloaded and
// the frame moves on to (frame + 1) mod `frames` (0: as a 16-bit value).
inline void StepFrameCounter(OverlayFrameCounter& counter, uint32_t frames) {
  counter.countdown = static_cast<int8_t>(counter.countdown - 1);
  if (counter.countdown >= 0) return;
  counter.countdown = static_cast<int8_t>(counter.reload);
  const uint32_t next = counter.frame.get() + 1u;
  counter.frame = static_cast<uint16_t>(frames ? next % frames : next);
}

// Draws `value` with `digits` decimal digits, sprite `sprite` + d each,
// from x with `step` per position: leading zeros draw nothing (their
// position still advances) until the first non-zero digit, and the last
// digit is always drawn. Each drawn digit is handed to `dress`.
template <typename Dress>
void DrawDecimalDigits(GuestContext& c, uint32_t value, uint32_t digits, uint32_t sprite, int32_t x,
                       int32_t step, int32_t y, uint32_t layer, Dress&& dress) {
  uint32_t divisor = 1;
  for (uint32_t i = 1; i < digits; ++i) divisor *= 10;
  bool shown = false;
  for (; divisor != 0; divisor /= 10, x = AddWrap(x, step)) {
    const uint32_t digit = value / divisor % 10;
    if (digit != 0) shown = true;
    if (!shown && divisor != 1) continue;
    if (const gp<SpriteCommand> item = DrawSprite(c, sprite + digit, x, y, layer); item) dress(item);
  }
}

// A slot's score as the overlay shows it: ten digits, 7 pixels apart.
inline void DrawScoreDigits(GuestContext& c, uint32_t score, int32_t x, int32_t y) {
  DrawDecimalDigits(c, score, 10, kOverlayDigitSprite, x, kOverlayDigitStep, y, kOverlayLayer,
                    [](gp<SpriteCommand>) {});
}

// The join prompt of a slot that has not joined (and of a joined slot that
// waits for a continue): `player` is its player block.
void UpdateJoinPrompt(GuestContext& c, uint32_t player, uint32_t block);

// The third character's display of one player (its 216-byte record) on its
// own status display block, at the player panel's symbol.
void AmbrelDrawPlayerStatus(GuestContext& c, uint32_t player, uint32_t display);

}  // namespace orvane::module
