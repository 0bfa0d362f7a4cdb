/*
 * Runs the launcher window frame by frame on the UI thread. OnDraw first starts an automatic job
 * if one is due, then takes in the picker's choice and the worker's progress, and then runs a
 * waiting action or draws the current page. A path, whether picked, typed or given at start,
 * passes through ChooseSource, which starts an extraction or shows a note. page_ selects what is
 * drawn, next_page_ is where a finished job leads, and a joinable worker_ means a job is running
 * or not yet collected.
 */
#include "src/launcher/launcher_dialog/launcher_dialog.h"

#include <imgui.h>

#include <algorithm>

#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/launcher_font.h"
#include "src/launcher/launcher_dialog/launcher_style.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

LauncherDialog* open_launcher_dialog = nullptr;

LauncherDialog::LauncherDialog(xrt::ui::ImGuiDrawer* drawer, Env&& env, int32_t mode)
    : ImGuiDialog(drawer), env_(std::move(env)), mode_(mode) {
  open_launcher_dialog = this;
  page_ = mode_ == kSettingsMode ? LauncherPage::settings : LauncherPage::setup;
  if (mode_ == kSetupMode && env_.setup_source.empty() && HasGame()) page_ = LauncherPage::done;
  if (mode_ == kSettingsMode) LoadSettingsIntoPage();
  prepare_shaders_ = env_.pavik_offered;
  RefreshShaderAndDlcStatus();
}

// The job's thread uses this object and progress_, so it is asked to cancel and joined before
// either goes away.
LauncherDialog::~LauncherDialog() {
  if (worker_.joinable()) {
    if (progress_) progress_->cancel.exchange(true);
    worker_.join();
  }
  if (open_launcher_dialog == this) open_launcher_dialog = nullptr;
  // A running update check finishes on its own; its result is dropped.
  update_future_ = {};
  progress_.reset();
  ReleasePathPicker(picker_);
  deferred_action_ = nullptr;
}

void LauncherDialog::OnClose() {
  // A newer dialog may have taken over the pointer; it is cleared only while it still names this
  // one.
  if (open_launcher_dialog == this) open_launcher_dialog = nullptr;
}

bool LauncherDialog::Animates() const {
  return job_running() || IsPathPickerActive(picker_) || update_future_.valid() ||
         deferred_action_ != nullptr;
}

bool LauncherDialog::HasGame() const { return IsFileFollowingLinks(env_.game_dir / "default.xex"); }

void LauncherDialog::Defer(std::function<void()> action) {
  // The first action wins; later ones are dropped until it has run.
  if (!deferred_action_) deferred_action_ = std::move(action);
}

void LauncherDialog::ServeFocusRequest() {
  if (!focus_request_) return;
  focus_request_ = false;
  // The focus goes to the next widget submitted, so pages call this right before the one that
  // should get it.
  ImGui::SetKeyboardFocusHere();
}

void LauncherDialog::GoToSettings() {
  LoadSettingsIntoPage();
  RefreshShaderAndDlcStatus();
  if (page_ == LauncherPage::setup || page_ == LauncherPage::done) return_page_ = page_;
  page_ = LauncherPage::settings;
  focus_request_ = true;
}

void LauncherDialog::OnDraw(ImGuiIO& io) {
  // The launcher is used with the keyboard or a gamepad as well as the
  // mouse.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;

  if (!auto_started_ && !env_.setup_source.empty() && mode_ == kSetupMode) {
    // Set before the call, so a source that is turned down isn't tried again on each frame.
    auto_started_ = true;
    ChooseSource(env_.setup_source);
  }
  if (!auto_redo_done_ && mode_ == kSetupMode && env_.setup_source.empty() &&
      (page_ == LauncherPage::setup || page_ == LauncherPage::done) && shaders_stale_ &&
      env_.pavik_offered && !worker_.joinable() && HasGame()) {
    // One attempt per dialog: if the shaders are still stale afterwards, this doesn't loop.
    auto_redo_done_ = true;
    XRT_LOG_WARN(LauncherLog(),
                 "Launcher: the Pavik shaders were made by a different build; redoing them");
    next_page_ = LauncherPage::done;
    StartShaderPreparation();
  }
  PollPicker();
  PollWorker();

  const bool held = ImGui::IsKeyDown(ImGuiKey_Escape) || ImGui::IsKeyDown(ImGuiKey_GamepadFaceRight);
  // Counts a press once, on the frame the key goes down, and not while a widget such as the path
  // field is active and may want Escape itself.
  back_pressed_ = held && !back_held_ && !ImGui::IsAnyItemActive();
  back_held_ = held;

  if (deferred_action_) {
    bool activation_held = false;
    for (const ImGuiKey key : {ImGuiKey_Space, ImGuiKey_Enter, ImGuiKey_Escape,
                               ImGuiKey_KeypadEnter, ImGuiKey_GamepadFaceDown,
                               ImGuiKey_GamepadFaceRight}) {
      activation_held = activation_held || ImGui::IsKeyDown(key);
    }
    if (!activation_held) {
      // The key that asked for the action is up: it can't reach whatever
      // comes next (the game, or another window).
      std::function<void()> action = std::move(deferred_action_);
      // Emptied before the call, so the action may itself defer another one.
      deferred_action_ = nullptr;
      action();
      return;
    }
  }

  ImFont* font = ChooseLauncherFont(io.DisplaySize.y);
  // s is the unit of the layout. With the 27 px font the window is 1242 by 729 pixels (46 and 27
  // times 27), capped at the display size less 40 each way.
  float s = 20.0f;
  if (font) {
    s = font->LegacySize;
    ImGui::PushFont(font, s);
  }
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(std::min(46.0f * s, io.DisplaySize.x - 40.0f),
                                  std::min(27.0f * s, io.DisplaySize.y - 40.0f)),
                           ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(env_.in_game ? 0.92f : 1.0f);
  if (focus_request_) ImGui::SetNextWindowFocus();
  const std::string title =
      "Quillomenta Orvane (recompiled) v" + env_.version + "##orvane_launcher";
  bool open = true;
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoCollapse |
                                      ImGuiWindowFlags_NoSavedSettings;
  // Passing &open gives the window its close button, so it has one only over a running game.
  const bool visible = ImGui::Begin(title.c_str(), env_.in_game ? &open : nullptr, kFlags);
  if (!font) ImGui::SetWindowFontScale(io.DisplaySize.y >= 1000.0f ? 2.0f : 1.5f);
  if (visible) {
    switch (page_) {
      case LauncherPage::setup:
        DrawSetup();
        break;
      case LauncherPage::progress:
        DrawProgress();
        break;
      case LauncherPage::done:
        DrawDone();
        break;
      case LauncherPage::settings:
        DrawSettings();
        break;
    }
  }
  // End is due even when Begin returns false.
  ImGui::End();
  if (font) ImGui::PopFont();
  if (!open) Close();
}

void LauncherDialog::ChooseSource(const std::filesystem::path& path) {
  notice_.clear();
  const GameSource source = IdentifyGamePackage(path);
  switch (source.kind) {
    case GameSourceKind::IsoImage:
    case GameSourceKind::DiscInstall:
    case GameSourceKind::GameFolder:
    case GameSourceKind::DlcOnly:
      next_page_ = LauncherPage::done;
      StartExtraction(path);
      break;
    default:
      notice_ = source.note;
      break;
  }
}

void LauncherDialog::PollPicker() {
  std::filesystem::path chosen;
  std::string error;
  switch (TakePathPick(picker_, chosen, error)) {
    case kPickFailed:
      notice_ = error;
      break;
    case kPickChosen: {
      const std::string utf8 = xrt::path_to_utf8(chosen);
      // The field holds at most 1023 bytes and a terminator. ChooseSource gets the whole path, so
      // a longer one is cut only in the field.
      const size_t length = std::min(utf8.size(), sizeof(typed_path_) - 1);
      std::copy_n(utf8.data(), length, typed_path_);
      typed_path_[length] = '\0';
      ChooseSource(chosen);
      break;
    }
    default:
      break;
  }
}

void LauncherDialog::Play() {
  if (env_.on_finish) {
    // Moved out and cleared first, so the callback runs at most once; a second Play just closes
    // the dialog.
    std::function<void(bool)> finish = std::move(env_.on_finish);
    env_.on_finish = nullptr;
    const bool fresh_process = extraction_present_ &&
                               extraction_.status == SetupStatus::game_ready &&
                               from_console_install_;
    finish(fresh_process);
  }
  Close();
}

}  // namespace orvane::launcher
