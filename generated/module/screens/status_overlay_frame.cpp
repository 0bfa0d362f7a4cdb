// The status overlay's frame: the side routines, the panels' label frames,
// the bottom panel's slide, the continue prompt while joined players wait
// for a continue, the players' position samples, the per-player panels and
// join prompts, the bottom panel with the top score, and the two dim layers.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/screens/tile_grid.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace status_overlay_frame {

constexpr int32_t kPanelOut = -16 * kOverlayUnit;
constexpr int32_t kCentreX = 120 * kOverlayUnit;
constexpr uint32_t kTopLabelSprite = 5405, kTopLabelIdle = 5413;
constexpr int32_t kTopLabelY = 316 * kOverlayUnit;
constexpr int32_t kTopDigitsX = 89 * kOverlayUnit, kTopDigitsY = 308 * kOverlayUnit;
constexpr int32_t kPulseHigh = 192, kPulseLow = 64;
constexpr uint32_t kMarkerSprite = 8026;
constexpr int32_t kMarkerLeftX = 60 * kOverlayUnit, kMarkerRightX = 180 * kOverlayUnit;
constexpr int32_t kMarkerY = 298 * kOverlayUnit;
constexpr uint32_t kRightMarkerPattern = kAdditivePattern | kMirrorBit;
constexpr int32_t kContinueDimMax = 96, kContinueDimRise = 8, kContinueDimFall = 12;
constexpr int32_t kTopDimMax = 255, kTopDimStep = 16;
constexpr uint32_t kTopDimLayer = 139, kContinueDimLayer = 247;
constexpr uint32_t kBlackDimStages = 4;
constexpr uint32_t kContinueDimColour = 0x202000;

// The bottom panel's sprites by the mode word: one before the two side
// markers and one after them (0: none), and the markers' colour.
struct PanelMode {
  uint32_t first;
  uint32_t last;
  int32_t sprite_x, sprite_y;  // the first's or the last's position
  uint32_t marker_colour;
};
constexpr PanelMode kPanelModes[] = {
    {8016, 0, 120 * kOverlayUnit, 299 * kOverlayUnit, 0x008000},
    {0, 8018, 120 * kOverlayUnit, 299 * kOverlayUnit, 0x800000},
    {0, 8020, 116 * kOverlayUnit, 295 * kOverlayUnit, 0x000080},
};

// The continue prompt's sprites at x 120.0: its frame, two captions and the
// countdown digit (its sprite + the digit).
struct PromptSprite {
  uint32_t sprite;
  int32_t y;
};
constexpr PromptSprite kPromptSprites[] = {
    {5430, 180 * kOverlayUnit}, {5367, 160 * kOverlayUnit}, {5366, 192 * kOverlayUnit}};
constexpr PromptSprite kPromptDigit = {5356, 161 * kOverlayUnit};

uint32_t FadePattern(uint32_t pattern, int32_t level) {
  return pattern | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift;
}

uint32_t PanelSprite(uint32_t base_id) {
  return base_id + static_cast<uint32_t>(Build().overlay_panel_sprite_shift);
}

// Stores player n's position as its sample and counts it; the new count.
uint32_t StoreSample(const StatusOverlay& overlay, uint32_t n, int32_t x, int32_t y) {
  overlay.sample_x(n) = x;
  overlay.sample_y(n) = y;
  overlay.sample_count() = overlay.sample_count() + 1;
  return overlay.sample_count();
}

uint32_t SamplePlayerPosition(GuestContext&, uint32_t player_address, uint32_t block) {
  const PlayerBlock player(player_address);
  return StoreSample(StatusOverlay(block), static_cast<uint32_t>(player->number), player.x().get(), player.y().get());
}

// The first character's normal module's sample, which it calls its watched
// point: the position of the player's current slot record.
void SetWatchedPoint(GuestContext&, uint32_t player_address, uint32_t block) {
  SlotPlayerRecord& record = *gp<SlotPlayerRecord>(player_address);
  const PlayerSlotRecord& slot = record.current();
  StoreSample(StatusOverlay(block), static_cast<uint32_t>(int32_t{record.player_index}), slot.x.get(), slot.y.get());
}

void DrawContinuePrompt(GuestContext& c, uint32_t block) {
  const StatusOverlay overlay(block);
  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) overlay.panel(n)->prompt_shown = 1;

  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint32_t>> waiting = frame.Alloc<be<uint32_t>>(2);
  c.Call(sym::CountWaitingPlayers, waiting.address(), waiting.address() + 4);
  const PlayerBlock player = GameBlock(overlay.stage_block()).player(waiting[0].get() != 0 ? 0 : 1);
  const auto countdown =
      std::max<int32_t>(*gp<int8_t>(player.ship_record() + Build().ship_continue_countdown), 0);

  const auto shift = static_cast<uint32_t>(Build().continue_prompt_sprite_shift);
  for (const PromptSprite& s : kPromptSprites) DrawSprite(c, s.sprite + shift, kCentreX, s.y, kOverlayLayer);
  DrawSprite(c, kPromptDigit.sprite + shift + static_cast<uint32_t>(countdown), kCentreX, kPromptDigit.y,
             kOverlayLayer);

  overlay.continue_dim() = std::min(overlay.continue_dim() + kContinueDimRise, kContinueDimMax);
}

void DecayContinueDim(GuestContext& c, const StatusOverlay& overlay) {
  if (overlay.continue_dim() == 0 || Word(c, sym::ModulePauseWord) != 0) return;
  overlay.continue_dim() = std::max(overlay.continue_dim() - kContinueDimFall, 0);
}

// Shows the continue prompt while joined players wait for a continue, unless
// one of two or more players in the game waits alone.
void CheckContinue(GuestContext& c, const StatusOverlay& overlay, const GameBlock& game) {
  uint32_t waiting = 0;
  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) {
    const PlayerBlock player = game.player(n);
    if (player.present() && player.continue_wait() != 0) ++waiting;
  }
  if (waiting == 0) return DecayContinueDim(c, overlay);
  if (waiting == 1 && game.players_in_game() >= 2) {
    for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) overlay.panel(n)->prompt_shown = 0;
    return DecayContinueDim(c, overlay);
  }
  DrawContinuePrompt(c, overlay.address());
}

// Panel record 0's pulse: it rises from its level by its step to 192, then
// swings between 192 and 64, pausing at each reversal.
void StepPulse(gp<OverlayPanel> panel) {
  panel->pulse_countdown = panel->pulse_countdown - 1;
  if (panel->pulse_countdown >= 0) return;
  const int32_t step = panel->pulse_step;
  panel->pulse_level = AddWrap(panel->pulse_level, step);
  panel->pulse_countdown = panel->pulse_reload.get();
  if (step > 0 ? panel->pulse_level >= kPulseHigh : panel->pulse_level <= kPulseLow) {
    panel->pulse_countdown = step > 0 ? 8 : 16;
    panel->pulse_step = SubWrap(0, step);
  }
}

void DrawBottomPanel(GuestContext& c, const StatusOverlay& overlay, const GameBlock& game) {
  const gp<OverlayPanel> first = overlay.panel(0);
  const bool new_top = first->new_top_score != 0 || overlay.panel(1)->new_top_score != 0;
  DrawSprite(c, new_top ? kTopLabelSprite + (first->label.frame & 7u) : kTopLabelIdle, kCentreX, kTopLabelY,
             kOverlayLayer);
  DrawScoreDigits(c, overlay.top_score(), kTopDigitsX, kTopDigitsY);

  StepPulse(first);
  const uint32_t mode = game->mode;
  if (mode >= std::size(kPanelModes)) return;
  const PanelMode& m = kPanelModes[mode];
  const int32_t offset = overlay.panel_offset();
  const int32_t sprite_y = AddWrap(offset, m.sprite_y);
  if (m.first) DrawSprite(c, PanelSprite(m.first), m.sprite_x, sprite_y, kOverlayLayer);
  const int32_t marker_y = AddWrap(offset, kMarkerY);
  const int32_t level = first->pulse_level;
  FlagSprite(c, DrawSprite(c, PanelSprite(kMarkerSprite), kMarkerLeftX, marker_y, kOverlayLayer),
             FadePattern(kAdditivePattern, level), m.marker_colour);
  FlagSprite(c, DrawSprite(c, PanelSprite(kMarkerSprite), kMarkerRightX, marker_y, kOverlayLayer),
             FadePattern(kRightMarkerPattern, level), m.marker_colour);
  if (m.last) DrawSprite(c, PanelSprite(m.last), m.sprite_x, sprite_y, kOverlayLayer);
}

void DrawDimGrid(GuestContext& c, uint32_t layer, int32_t level, bool black, uint32_t colour = 0) {
  DrawTileGrid(c, layer, [&](gp<SpriteCommand> tile) {
    FlagSprite(c, tile, FadePattern(kAdditivePatternB, level));
    if (black) tile->colour = colour;
  });
}

void UpdateStatusOverlay(GuestContext& c, uint32_t key, uint32_t) {
  const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, key));
  // Without its event's node the overlay has no block to work on.
  if (!node) return;
  const StatusOverlay overlay(node->argument);

  StepStatusPanel(c, overlay.stage_block());
  c.Call(sym::UpdateTallyDisplay, overlay.address());
  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) StepFrameCounter(overlay.panel(n)->label, 256);

  switch (overlay.slide_mode()) {
    case 1:
      overlay.panel_offset() = SubWrap(overlay.panel_offset(), kOverlayUnit);
      if (overlay.panel_offset() <= kPanelOut) {
        overlay.panel_offset() = kPanelOut;
        overlay.slide_mode() = 0;
      }
      break;
    case 2:
      overlay.panel_offset() = AddWrap(overlay.panel_offset(), kOverlayUnit);
      if (overlay.panel_offset() >= 0) {
        overlay.panel_offset() = 0;
        overlay.slide_mode() = 0;
      }
      break;
    default:
      break;
  }

  const GameBlock game(overlay.stage_block());
  CheckContinue(c, overlay, game);

  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) {
    overlay.sample_x(n) = kNotSampled;
    overlay.sample_y(n) = kNotSampled;
  }
  overlay.sample_count() = 0;
  c.Call(sym::RunCallbackSlotD, game.address(), c.Address(sym::SamplePlayerPosition), overlay.address());

  overlay.top_score() = game.top_score().get();
  c.Call(sym::RunCallbackSlotB, game.address(), c.Address(sym::DrawPlayerPanel), overlay.address());
  c.Call(sym::RunCallbackSlotA, game.address(), c.Address(sym::UpdateJoinPrompt), overlay.address());
  game.top_score() = overlay.top_score().get();

  if (game->start_gate == 0) DrawBottomPanel(c, overlay, game);
  CheckContinue(c, overlay, game);

  if (Word(c, sym::ModulePauseWord) == 0) {
    overlay.top_dim() = game.top_dim_request() != 0 ? std::min(overlay.top_dim() + kTopDimStep, kTopDimMax)
                                                    : std::max(overlay.top_dim() - kTopDimStep, 0);
  }
  if (overlay.top_dim() != 0) {
    DrawDimGrid(c, kTopDimLayer, overlay.top_dim(), static_cast<uint32_t>(game->stage) < kBlackDimStages);
  }
  if (overlay.continue_dim() != 0) {
    DrawDimGrid(c, kContinueDimLayer, overlay.continue_dim(), true, kContinueDimColour);
  }
}

}  // namespace status_overlay_frame
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::UpdateStatusOverlay, &BuildDescriptor::status_overlay,
                        &status_overlay_frame::UpdateStatusOverlay, kNotBuilt, kNotBuilt);
// The continue prompt is the same routine in every library, over the
// library's player blocks and ship records.
XRT_GUEST_ROUTINE(sym::DrawContinuePrompt, status_overlay_frame::DrawContinuePrompt);
ORVANE_ROUTINE_VERSIONS(sym::SamplePlayerPosition, &BuildDescriptor::status_overlay,
                        &status_overlay_frame::SamplePlayerPosition, &status_overlay_frame::SamplePlayerPosition,
                        &status_overlay_frame::SetWatchedPoint);

}  // namespace orvane::module
