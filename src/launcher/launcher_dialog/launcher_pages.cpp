// The setup, progress and done pages of the launcher dialog.

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "src/launcher/launcher_dialog/game_title_id.h"
#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "src/launcher/launcher_dialog/launcher_style.h"
#include "src/launcher/launcher_dialog/trim_space.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// Limits the text laid out per frame: of 250 lines, the loop in DrawProgress starts at index 50
// and shows the last 200.
constexpr size_t kShownLogLines = 200;

std::string ConsoleInstallTitle() {
  // Eight hex digits and the terminator.
  char title_id[9];
  std::snprintf(title_id, sizeof(title_id), "%08X", kGameTitleId);
  return std::string("Pick the folder copied off your console (") + title_id + " or above it)";
}

}  // namespace

// The buttons just start a picker; its answer arrives in a later frame through PollPicker. A typed
// path goes to ChooseSource directly.
void LauncherDialog::DrawSetup() {
  ImGui::TextWrapped(
      "This build contains no game data. It runs from your own copy of Quillomenta Orvane Ver "
      "1.5 (Xbox 360). Pick what you have:");
  ImGui::Spacing();
  // Keeps a second picker or a typed path from being started while one is open. Quit and Settings
  // lie outside the block and stay usable.
  ImGui::BeginDisabled(IsPathPickerBusy(picker_));
  ServeFocusRequest();
  if (ImGui::Button("Disc image (.iso)...")) {
    StartPathPicker(picker_, env_.owner_window, false, "Pick your Quillomenta Orvane disc image",
                    "iso");
  }
  ImGui::SameLine();
  if (ImGui::Button("Console install folder...")) {
    StartPathPicker(picker_, env_.owner_window, true, ConsoleInstallTitle(), "");
  }
  ImGui::SameLine();
  if (ImGui::Button("Extracted game folder...")) {
    StartPathPicker(picker_, env_.owner_window, true,
                    "Pick the folder with default.xex and media in it", "");
  }
  ImGui::Spacing();
  ImGui::TextUnformatted("Or type a path:");
  // A negative width leaves that much room at the right edge for the Use button, 121.5 pixels with
  // a 27 px font.
  ImGui::SetNextItemWidth(-4.5f * ImGui::GetFontSize());
  const bool entered = ImGui::InputText("##path", typed_path_, sizeof(typed_path_),
                                        ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  const bool use = ImGui::Button("Use");
  if (entered || use) {
    const std::string_view typed = TrimSpace(typed_path_);
    if (!typed.empty()) ChooseSource(xrt::to_path(typed));
  }
  ImGui::EndDisabled();
  ImGui::Spacing();
  if (env_.pavik_offered) {
    // StartExtraction reads this choice when the job starts, so a later change doesn't affect a
    // running one.
    ImGui::Checkbox("Also prepare the Pavik renderer", &prepare_shaders_);
    // The two child runs of the shader tools open no window (the tool modes
    // start no video), so the note can't say that the game opens and closes.
    ImGui::TextDisabled("  (optional; the program runs twice in the background, ~15 s)");
  }
  if (!notice_.empty()) {
    ImGui::Spacing();
    ColouredWrappedText(kNoticeColour, notice_);
  }
  DrawDataNote();
  ImGui::Separator();
  if (ImGui::Button("Quit") && env_.on_quit) env_.on_quit();
  ImGui::SameLine();
  if (ImGui::Button("Settings")) GoToSettings();
}

void LauncherDialog::DrawDataNote() {
  ImGui::Spacing();
  // Shows just the last component of each folder, not its full path.
  ImGui::TextDisabled("Game data goes into %s and %s. Nothing leaves this folder.",
                      xrt::path_to_utf8(env_.game_dir.filename()).c_str(),
                      xrt::path_to_utf8(env_.dlc_dir.filename()).c_str());
}

void LauncherDialog::DrawProgress() {
  ImGui::TextUnformatted(status_line_.c_str());
  ImGui::Spacing();
  // The negative height keeps two and a half rows free below the log for the bar and the Cancel
  // button.
  if (ImGui::BeginChild("##log", ImVec2(0.0f, -2.5f * ImGui::GetFrameHeightWithSpacing()),
                        ImGuiChildFlags_Borders)) {
    const size_t first = log_lines_.size() > kShownLogLines ? log_lines_.size() - kShownLogLines : 0;
    for (size_t i = first; i < log_lines_.size(); ++i) ImGui::TextUnformatted(log_lines_[i].c_str());
    // Follows new lines only while the view is within two lines of the bottom, so a user who has
    // scrolled up to read isn't pulled back down.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 2.0f * ImGui::GetTextLineHeight()) {
      ImGui::SetScrollHereY(1.0f);
    }
  }
  ImGui::EndChild();
  // A negative fraction means the amount of work isn't known. ImGui draws a moving bar for a
  // negative value, and the running time keeps it moving.
  if (fraction_ >= 0.0f) {
    ImGui::ProgressBar(fraction_, ImVec2(-1.0f, 0.0f));
  } else {
    ImGui::ProgressBar(-static_cast<float>(ImGui::GetTime()), ImVec2(-1.0f, 0.0f), "working...");
  }
  ServeFocusRequest();
  const bool cancel = ImGui::Button("Cancel");
  // This only raises the flag. The page stays until the worker has noticed it and returned, and
  // PollWorker then moves on to next_page_.
  if ((cancel || (back_pressed_ && !deferred_action_)) && progress_) {
    progress_->cancel.exchange(true);
  }
}

// Shows the results of the last job, which may be an extraction, a shader preparation or both.
// With neither, as when the dialog opens on an installed game, just the buttons appear.
void LauncherDialog::DrawDone() {
  if (extraction_present_) {
    if (extraction_.status != SetupStatus::game_ready) {
      ColouredWrappedText(kFailureColour,
                          (extraction_.status == SetupStatus::dlc_only ? "DLC only: " : "Failed: ") +
                              extraction_.message);
      if (!extraction_.problems.empty()) {
        if (ImGui::BeginChild("##problems",
                              ImVec2(0.0f, -2.0f * ImGui::GetFrameHeightWithSpacing()),
                              ImGuiChildFlags_Borders)) {
          for (const std::string& problem : extraction_.problems) {
            // Unformatted, so a percent sign in a problem's text isn't taken for a format code.
            ImGui::TextUnformatted(problem.c_str());
          }
        }
        ImGui::EndChild();
      }
    } else {
      ColouredWrappedText(kSuccessColour, extraction_.message);
    }
  }
  if (shader_present_) {
    ImGui::Spacing();
    if (shader_.ok) {
      ImGui::TextWrapped("%s", shader_.message.c_str());
    } else {
      ColouredWrappedText(kNoticeColour, "Pavik shaders: " + shader_.message +
                                             " (the default renderer runs; try again from "
                                             "Settings later)");
    }
  }
  ImGui::Spacing();
  ImGui::Separator();
  // Looked up on the disk in each frame, so the buttons follow the game folder's present state and
  // not the job's result.
  const bool has_game = HasGame();
  ServeFocusRequest();
  if (has_game && !env_.in_game && env_.on_finish) {
    // Deferred until the key or button is up, so the press that chose Play doesn't reach the game.
    if (ImGui::Button("Play")) Defer([this] { Play(); });
    ImGui::SameLine();
  }
  const bool next = ImGui::Button(has_game ? "Settings" : "Back");
  // Escape or the gamepad's back button leaves this page only when there is no game; with one,
  // Settings has to be chosen on purpose.
  if (next || (!has_game && back_pressed_ && !deferred_action_)) {
    if (has_game) {
      GoToSettings();
    } else {
      notice_.clear();
      page_ = LauncherPage::setup;
      focus_request_ = true;
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Quit") && env_.on_quit) env_.on_quit();
}

}  // namespace orvane::launcher
