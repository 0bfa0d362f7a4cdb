// The join prompt of a player slot that is not playing: its wait label while
// joining is closed, or the animated join prompt; the slot's join button
// lets it join (or continue), and a change of the continue trigger restarts
// the continue countdown while a player waits.
#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/stage/launch_options.h"

namespace orvane::module {
namespace {
namespace join_prompt {

constexpr uint32_t kWaitLabel = 5511;
constexpr uint32_t kPromptLeft = 5368, kPromptRight = 5384;
constexpr uint32_t kPromptCaption[] = {5431, 5447};  // by slot
constexpr uint32_t kJoinButton = 0x8000;
constexpr uint32_t kPromptHidden = 1, kPromptIgnored = 2;

// The prompt mode (the game block's play kind) hides the prompt (1,
// or 2 which also ignores the button). Joining is closed while an event of
// the game block's join block key runs or its lead-in flag is set.
bool PromptHidden(const GameBlock& game) {
  const uint32_t mode = game.play_kind();
  return mode == kPromptHidden || mode == kPromptIgnored;
}

}  // namespace join_prompt
}  // namespace

void UpdateJoinPrompt(GuestContext& c, uint32_t player_address, uint32_t block) {
  using namespace join_prompt;
  const PlayerBlock player(player_address);
  const StatusOverlay overlay(block);
  const GameBlock game(overlay.stage_block());
  const auto n = static_cast<uint32_t>(player->number);
  const gp<OverlayPanel> panel = overlay.panel(n);
  const gp<PromptLayout> layout = PromptLayoutOf(c, n);
  const uint32_t k = panel->label.frame & 15u;
  const int32_t marker = overlay.has_continue_marker() ? overlay.continue_marker().get() : 0;
  const int32_t y0 = SubWrap(layout->y, marker);
  const bool held = Launch(c).join_prompt_hold != 0;

  if (c.Call<uint32_t>(sym::EventTableLookup, game->segment_job.get()) != 0 || game.lead_in_started() != 0) {
    if (PromptHidden(game) || held) return;
    DrawSprite(c, kWaitLabel + k, layout->x, y0, kOverlayLayer);
    if (marker != 0) {
      const gp<PanelLayout> score = PanelLayoutOf(c, n);
      DrawScoreDigits(c, player.score(), score->score_x, score->score_y);
    }
    return;
  }

  if (!PromptHidden(game) && !held) {
    DrawSprite(c, kPromptLeft + k, SubWrap(layout->x, 20 * kOverlayUnit), AddWrap(y0, 4 * kOverlayUnit),
               kOverlayLayer);
    DrawSprite(c, kPromptCaption[n & 1] + k, SubWrap(layout->x, 16 * kOverlayUnit),
               SubWrap(y0, 4 * kOverlayUnit), kOverlayLayer);
    DrawSprite(c, kPromptRight + k, AddWrap(layout->x, 16 * kOverlayUnit), SubWrap(y0, 4 * kOverlayUnit),
               kOverlayLayer);
  }
  if ((Pad(c, n).pressed & kJoinButton) != 0 &&
      game.play_kind() != kPromptIgnored && !held) {
    c.Call(sym::JoinSlot, n);
    if (static_cast<uint32_t>(game->current_player) != n) Word(c, sym::OneShotEnabled) = 0;
    c.Call(sym::CountContinue, player.address());
    const PlayerBlock other = game.player(n ^ 1);
    if (other.present() && other.continues() == 0) c.Call(sym::CountContinue, other.address());
    panel->laid_out = 0;
  }
  if (game.player(0).continue_wait() != 0 || game.player(1).continue_wait() != 0) {
    RestartCountdownOnTrigger(c, panel, player.ship_record());
  }
}

namespace {
namespace join_prompt {

// The fourth character's prompt. The stored header's option byte hides the
// prompt and its button; the wait label shows alone. The button counts the
// player's continue itself (up to 9) and gives a waiting other player his
// first. While a player waits, a change of the continue trigger restarts
// the countdown.
constexpr uint32_t kHeaderHideByte = 19;
constexpr uint32_t kMostContinues = 9;

void UpdateJoinPromptFourth(GuestContext& c, uint32_t player_address, uint32_t block) {
  const PlayerBlock player(player_address);
  const StatusOverlay overlay(block);
  const GameBlock game(overlay.stage_block());
  const auto n = static_cast<uint32_t>(player->number);
  const gp<OverlayPanel> panel = overlay.panel(n);
  const gp<PromptLayout> layout = PromptLayoutOf(c, n);
  const uint32_t k = panel->label.frame & 15u;
  const uint32_t mode = game.play_kind();
  const bool hidden = PromptHidden(game);
  const bool held = *gp<uint8_t>(c.Address(sym::StoredHeader) + kHeaderHideByte) != 0;

  if (c.Call<uint32_t>(sym::EventTableLookup, game->segment_job.get()) != 0 || game.lead_in_started() != 0) {
    if (!hidden && !held) DrawSprite(c, kWaitLabel + k, layout->x, layout->y, kOverlayLayer);
    return;
  }

  if (!hidden && !held) {
    DrawSprite(c, kPromptLeft + k, SubWrap(layout->x, 20 * kOverlayUnit), AddWrap(layout->y, 4 * kOverlayUnit),
               kOverlayLayer);
    DrawSprite(c, kPromptCaption[n & 1] + k, SubWrap(layout->x, 16 * kOverlayUnit),
               SubWrap(layout->y, 4 * kOverlayUnit), kOverlayLayer);
    DrawSprite(c, kPromptRight + k, AddWrap(layout->x, 16 * kOverlayUnit), SubWrap(layout->y, 4 * kOverlayUnit),
               kOverlayLayer);
  }
  if ((Pad(c, n).pressed & kJoinButton) != 0 && mode != kPromptIgnored && !held) {
    c.Call(sym::RecordPlayerEvent, n);
    const uint32_t counted = player.continues() + 1;
    player.continues() = counted >= kMostContinues ? kMostContinues : counted;
    const PlayerBlock other = game.player(n ^ 1);
    if (other.present() && other.continues() == 0) other.continues() = 1;
    panel->laid_out = 0;
  }
  if (game.player(0).continue_wait() != 0 || game.player(1).continue_wait() != 0) {
    RestartCountdownOnTrigger(c, panel, player.ship_record());
  }
}

}  // namespace join_prompt
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::UpdateJoinPrompt, &BuildDescriptor::player_panel, &UpdateJoinPrompt,
                        &join_prompt::UpdateJoinPromptFourth, kNotBuilt, kNotBuilt);

}  // namespace orvane::module
