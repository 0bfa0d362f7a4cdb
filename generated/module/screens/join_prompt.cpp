// The join prompt of a player slot that is not playing: its wait label while
// joining is closed, or the animated join prompt; the slot's join button
// lets it join (or continue), and a change of the continue trigger restarts
// the continue countdown while a player waits. The fourth character's form
// of it, the player indicator step, also draws the first character's normal
// module's status extras.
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

// The three-sprite prompt of slot n in frame k around (x, y): the slot's
// own caption between the two shared sides.
void DrawPrompt(GuestContext& c, uint32_t n, uint32_t k, int32_t x, int32_t y) {
  DrawSprite(c, kPromptLeft + k, SubWrap(x, 20 * kOverlayUnit), AddWrap(y, 4 * kOverlayUnit), kOverlayLayer);
  DrawSprite(c, kPromptCaption[n & 1] + k, SubWrap(x, 16 * kOverlayUnit), SubWrap(y, 4 * kOverlayUnit), kOverlayLayer);
  DrawSprite(c, kPromptRight + k, AddWrap(x, 16 * kOverlayUnit), SubWrap(y, 4 * kOverlayUnit), kOverlayLayer);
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

  if (!PromptHidden(game) && !held) DrawPrompt(c, n, k, layout->x, y0);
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

// The player indicator step: the fourth character's join prompt, and the
// first character's normal module's status extras of a side not in play,
// one step with that module's differences. The block is an array of
// 136-byte per-player records R (R = block + 136 x the player's number),
// whose first words lie before the panels: the game block's address is the
// last word before them and the indicator's animation counter is the
// panel's label frame, so both move with the library's shared size (the
// fourth character's +40 and R +72, the normal module's +60 and R +92).
// R +44 and R +48 keep their place in both: in the fourth character's
// block they are the panel's laid-out and trigger words, in the normal
// module's status display block (for side 0) its words +44 and +48. The
// player's word +28 is the count in both as well, although in the normal
// module's 868-byte record it lies among the score's digit bytes. The stored
// header's option byte hides the indicator and its button; while an event
// runs the lone wait label shows. The button records the player's event
// (the per-player event routine, which starts the side's player), counts it
// into the player's word +28 (held at 9) and gives a waiting other player
// his first. While a player waits, a change of the continue trigger word
// restarts the countdown of the player's effect record.
constexpr uint32_t kHeaderHideByte = 19;
constexpr uint32_t kMostEvents = 9;
constexpr uint32_t kIndicatorRecordSize = 136;
constexpr uint32_t kClearedWord = 44, kSeenWord = 48;
// The player's effect record (the word +128 of the record passed in) and
// its countdown bytes: digit at +364, timers at +365 and +366.
constexpr uint32_t kEffectRecordWord = 128, kEffectCountdown = 364;
// The normal module's record word that must be set for the indicator and
// its button to run (its continue flag).
constexpr uint32_t kIndicatorShownWord = 144;
// The normal module's status display block word that lifts the wait label:
// 0, or 16.0 on the final-score path.
constexpr uint32_t kLiftWord = 48;

void PlayerIndicatorStep(GuestContext& c, uint32_t player_address, uint32_t block) {
  const PlayerBlock player(player_address);
  const StatusOverlay overlay(block);
  const GameBlock game(overlay.stage_block());
  const auto n = static_cast<uint32_t>(player->number);
  const uint32_t record = block + kIndicatorRecordSize * n;
  const gp<PromptLayout> layout = PromptLayoutOf(c, n);
  const uint32_t k = overlay.panel(n)->label.frame & 15u;
  const uint32_t mode = game.play_kind();
  const bool hidden = PromptHidden(game);
  const bool held = *gp<uint8_t>(c.Address(sym::StoredHeader) + kHeaderHideByte) != 0;
  // The first character's normal module runs the common form of the step:
  // its wait label is lifted and the indicator waits for the shown word.
  const bool common_form = Build().player_panel == PlayerPanelVersion::kDigitBytesAndEvents;

  if (c.Call<uint32_t>(sym::EventTableLookup, game->segment_job.get()) != 0 || game.lead_in_started() != 0) {
    if (hidden || held) return;
    // The lift is called the player's offset word, and it is the status
    // display block's word +48: the block has one such word, which the
    // display sets for the side it draws just before it runs this step, so
    // that word lifts either side. For side 0 it is also R +48, where the
    // watch below keeps the trigger it saw last: the watch and the lift
    // share the word there.
    const int32_t lift = common_form ? *gp<be<int32_t>>(block + kLiftWord) : 0;
    DrawSprite(c, kWaitLabel + k, layout->x, SubWrap(layout->y, lift), kOverlayLayer);
    if (lift != 0) {
      // While lifted, a number shows at the side's score position, ten
      // places 7.0 apart with leading zeros left out. In this module that
      // number is always 0, so the value drawn is 0: one digit 0 at the last
      // place. The sprites of its digits are not given for this step; they
      // are taken as the ones this module's status display and the common
      // join prompt draw their score digits with (439 + digit).
      const gp<PanelLayout> score = PanelLayoutOf(c, n);
      DrawScoreDigits(c, 0, score->score_x, score->score_y);
    }
    return;
  }
  if (common_form && *gp<be<uint32_t>>(player_address + kIndicatorShownWord) == 0) return;

  if (!hidden && !held) DrawPrompt(c, n, k, layout->x, layout->y);
  if ((Pad(c, n).pressed & kJoinButton) != 0 && mode != kPromptIgnored && !held) {
    c.Call(sym::RecordPlayerEvent, n);
    const uint32_t counted = player.continues() + 1;
    player.continues() = counted >= kMostEvents ? kMostEvents : counted;
    const PlayerBlock other = game.player(n ^ 1);
    if (other.present() && other.continues() == 0) other.continues() = 1;
    *gp<be<uint32_t>>(record + kClearedWord) = 0;
  }
  if (game.player(0).continue_wait() != 0 || game.player(1).continue_wait() != 0) {
    // The trigger seen is noted even where the record names no effect record
    // (its word +128 is 0, as it may be in the normal module's 868-byte
    // record): there the restart would write its three bytes through a null
    // address, so only that write is left out.
    const uint32_t effect = *gp<be<uint32_t>>(player_address + kEffectRecordWord);
    if (NoteTriggerChange(c, *gp<be<uint32_t>>(record + kSeenWord)) && effect != 0) {
      RestartContinueCountdown(effect + kEffectCountdown);
    }
  }
}

}  // namespace join_prompt
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::UpdateJoinPrompt, &BuildDescriptor::player_panel, &UpdateJoinPrompt,
                        &join_prompt::PlayerIndicatorStep, kNotBuilt, kNotBuilt);
// The first character's normal module runs the indicator step for its
// sides not in play, and on its continue path.
ORVANE_ROUTINE_VERSIONS(sym::DrawPlayerStatusExtras, &BuildDescriptor::player_panel, kNotBuilt, kNotBuilt, kNotBuilt,
                        &join_prompt::PlayerIndicatorStep);

}  // namespace orvane::module
