#pragma once
// Leaving the game from its title screen: while the title screen shows, B on
// any controller or the key of bind_title_exit (Escape) ends the program,
// and a hint in the window's corner says so. The program sees the title
// screen by wrapping the game's title-screen state routine.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "xrt/guest/ppc_context.h"

namespace orvane {

class OrvaneApp;

// The title screen counts as active while it ran less than this long ago.
inline constexpr int64_t kTitleVisitGapNs = 250'000'000;
inline constexpr uint16_t kButtonB = 0x2000;

struct TitleExitPollState {
  std::atomic<OrvaneApp*> current_app{nullptr};
  std::atomic<int64_t> title_last_seen_ns{0};
  uint16_t title_prev_buttons[4] = {};  // guest main thread only
  std::atomic<bool> title_other_window_open{false};
  std::atomic<bool> exit_requested{false};
  std::atomic<bool> title_hint_shown{false};
};
TitleExitPollState& title_exit_state();

// Registered for the title-screen state routine's address: runs the routine,
// then polls the exit.
void TitleScreenExitHook(PPCContext& ctx, uint8_t* base);
// The game's routine that the hook runs (null until the image has one).
void SetTitleScreenStateRoutine(RecompiledFunction routine);

// One run of the title-screen routine; `active` says whether the title
// screen is still the current state.
void PollTitleExit(bool active);
// At `now_ns` (steady clock).
void PollTitleExitAt(bool active, int64_t now_ns);
bool TitleScreenActive(int64_t now_ns);
bool TitleScreenActive();

// The handler of bind_title_exit.
void OnTitleExitKey();
// The key of bind_title_exit, "Escape" shown as "Esc".
std::string TitleExitKeyName();
std::string TitleExitHintText(std::string_view key_name);

int64_t SteadyNowNs();

}  // namespace orvane
