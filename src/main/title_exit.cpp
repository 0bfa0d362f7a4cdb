/*
 * Lets the user leave the program from the title screen. The hook runs the game's own title
 * routine and then polls: it notes when the title was last seen and looks for a new press of B on
 * the four pads. A press, or the bound key, ends in RequestExit, which acts only once and closes
 * the window on the UI thread. The hint dialog and the polling share one TitleExitPollState,
 * through which the dialog also reports that another window is open.
 */
#include "src/main/title_exit.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>

#include "src/main/main_image.h"
#include "src/main/orvane_app.h"
#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "xrt/base/cvar.h"
#include "xrt/base/logging.h"
#include "xrt/guest/memory_access.h"
#include "xrt/input/input_system.h"
#include "xrt/guest/code_space.h"
#include "xrt/ui/imgui_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/window.h"

namespace orvane {
namespace {

// Must be set through SetTitleScreenStateRoutine before the hook first runs.
std::atomic<RecompiledFunction> g_title_screen_state{nullptr};

using xrt::CoreLog;

// The hint in the window's bottom-right corner while the title screen shows.
class TitleExitHintDialog final : public xrt::ui::ImGuiDialog {
 public:
  explicit TitleExitHintDialog(xrt::ui::ImGuiDrawer* drawer) : ImGuiDialog(drawer) {}
  bool WithholdsInput() const override { return false; }

 protected:
  // Without this reset, ShowTitleExitHint would take the hint as still showing and not open it on
  // the next visit.
  void OnClose() override { title_exit_state().title_hint_shown.store(false); }
  void OnDraw(ImGuiIO& io) override;

 private:
  // The key that hint_ was built for; the text is built again only when the key changes.
  std::string key_name_;
  std::string hint_;
};

// Another ImGui window the user works with is open.
bool OtherWindowOpen() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  // A window with any one of these flags is passed over. The hint carries all three, so it does
  // not count as another window and hide itself.
  constexpr ImGuiWindowFlags kPassive =
      ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
  for (const ImGuiWindow* window : context->Windows) {
    // WasActive covers a window that was open in the last frame but has not been drawn yet in this
    // one.
    if (!(window->Active || window->WasActive) || window->Hidden || window->IsFallbackWindow) {
      continue;
    }
    if ((window->Flags & kPassive) != 0) continue;
    return true;
  }
  return false;
}

void TitleExitHintDialog::OnDraw(ImGuiIO& io) {
  TitleExitPollState& state = title_exit_state();
  if (!TitleScreenActive() || state.exit_requested.load()) {
    Close();
    return;
  }
  if (OtherWindowOpen()) {
    // The dialog stays open but draws nothing, and the flag keeps both B and the key from ending
    // the program meanwhile.
    state.title_other_window_open.store(true);
    return;
  }
  state.title_other_window_open.store(false);
  const std::string key_name = TitleExitKeyName();
  if (hint_.empty() || key_name != key_name_) {
    key_name_ = key_name;
    hint_ = TitleExitHintText(key_name_);
  }
  // The pivot (1, 1) places the window's bottom-right corner, so the text grows up and to the
  // left. On a 1280 by 720 display the corner is at 1264, 704.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 16.0f, io.DisplaySize.y - 16.0f),
                          ImGuiCond_Always, ImVec2(1.0f, 1.0f));
  ImGui::SetNextWindowBgAlpha(0.5f);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMouseInputs |
      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavInputs |
      ImGuiWindowFlags_NoNavFocus;
  if (ImGui::Begin("##orvane_title_exit_hint", nullptr, kFlags)) {
    ImGui::TextUnformatted(hint_.c_str());
  }
  // ImGui needs End after every Begin, even when Begin returns false.
  ImGui::End();
}

uint16_t ReadButtons(xrt::input::InputSystem& input, uint32_t user) {
  xrt::input::X_INPUT_STATE state{};
  // A pad that cannot be read counts as one with no button held.
  if (input.GetState(user, &state) != 0) return 0;
  return static_cast<uint16_t>(state.gamepad.buttons);
}

}  // namespace

TitleExitPollState& title_exit_state() {
  static TitleExitPollState state;
  return state;
}

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetTitleScreenStateRoutine(RecompiledFunction routine) { g_title_screen_state.store(routine); }

void TitleScreenExitHook(PPCContext& ctx, uint8_t* base) {
  // Read before the call, since the routine may change the register.
  const uint32_t task = static_cast<uint32_t>(ctx.r3);
  RecompiledFunction routine = g_title_screen_state.load();
  if (!routine) xrt::runtime::ReportMissingFunction(ctx, kTitleScreenStateAddress, "default");
  routine(ctx, base);
  // The routine has just run, so a different address in the task's state word means the title
  // screen has been left.
  const bool active = xrt::LoadBE<uint32_t>(base, task + 0x48) == kTitleScreenStateAddress;
  PollTitleExit(active);
}

bool TitleScreenActive(int64_t now_ns) {
  // A time of 0 means the title is not showing. A title that simply stops being polled ends after
  // the gap.
  const int64_t seen = title_exit_state().title_last_seen_ns.load();
  return seen != 0 && now_ns - seen < kTitleVisitGapNs;
}

bool TitleScreenActive() { return TitleScreenActive(SteadyNowNs()); }

void PollTitleExit(bool active) { PollTitleExitAt(active, SteadyNowNs()); }

void PollTitleExitAt(bool active, int64_t now_ns) {
  TitleExitPollState& state = title_exit_state();
  if (!active) {
    state.title_last_seen_ns.store(0);
    return;
  }
  // Stores the new time and fetches the old one in a single step. A visit is fresh on its first
  // poll or after a gap.
  const int64_t previous = state.title_last_seen_ns.exchange(now_ns);
  const bool fresh = previous == 0 || now_ns - previous >= kTitleVisitGapNs;
  OrvaneApp* app = state.current_app.load();
  if (!app) return;
  xrt::Runtime* runtime = app->runtime();
  xrt::input::InputSystem* input = runtime ? runtime->input_system() : nullptr;
  if (!input) {
    if (fresh) app->ShowTitleExitHint();
    return;
  }
  if (fresh) {
    // Buttons already held when the visit begins become the starting point, so a B still down from
    // the screen before does not count as a press.
    for (uint32_t user = 0; user < 4; ++user) {
      state.title_prev_buttons[user] = ReadButtons(*input, user);
    }
    app->ShowTitleExitHint();
    return;
  }
  bool pressed = false;
  for (uint32_t user = 0; user < 4; ++user) {
    const uint16_t buttons = ReadButtons(*input, user);
    if ((buttons & kButtonB) && !(state.title_prev_buttons[user] & kButtonB)) pressed = true;
    // Noted even while another window blocks the exit, so a B that is still held when that window
    // closes does not end the program.
    state.title_prev_buttons[user] = buttons;
  }
  if (pressed && !state.title_other_window_open.load()) app->RequestExit("B");
}

void OrvaneApp::ShowTitleExitHint() {
  app_context().CallInUIThread([this] {
    // Asked again here, because the title may have been left before the UI thread gets to this
    // call.
    if (!imgui_drawer() || !TitleScreenActive()) return;
    // The exchange lets only one caller create the dialog, however many fresh visits ask for it.
    if (!title_exit_state().title_hint_shown.exchange(true)) {
      // Owned by the drawer once it closes itself.
      new TitleExitHintDialog(imgui_drawer());
    }
  });
}

void OrvaneApp::RequestExit(std::string_view reason) {
  // Only the first request goes on; the flag also makes the hint close itself.
  if (title_exit_state().exit_requested.exchange(true)) return;
  XRT_LOG_INFO(CoreLog(), "Title screen: exit requested ({})", reason);
  app_context().CallInUIThread([this] {
    if (window()) {
      if (window()->IsOpen()) window()->RequestClose();
    } else if (!app_context().SupportsWindows()) {
      // An exit is asked for by closing the window, whose closing ends the
      // process; with no window that alone would do nothing. The shader tool
      // modes run on a context without windows, so there the request ends
      // the process as the closing would, or a dump run that asked to exit
      // would never end.
      EndAsClosed();
    }
  });
}

std::string TitleExitKeyName() {
  const std::string key = xrt::cvar::Query<std::string>("bind_title_exit").value_or("");
  // An unbound key gives an empty name, and the hint then mentions only B.
  return key == "Escape" ? std::string("Esc") : key;
}

std::string TitleExitHintText(std::string_view key_name) {
  if (key_name.empty()) return "Press B to exit.";
  return "Press B or " + std::string(key_name) + " to exit.";
}

void OnTitleExitKey() {
  // The key does nothing away from the title screen.
  if (!TitleScreenActive()) return;
  TitleExitPollState& state = title_exit_state();
  if (state.title_other_window_open.load() || launcher::open_launcher_dialog != nullptr) return;
  if (OrvaneApp* app = state.current_app.load()) app->RequestExit(TitleExitKeyName());
}

}  // namespace orvane
