// The launcher's settings page: renderer, full screen, vertical sync, window
// size, the shader and DLC status lines and the update check.

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/host_file.h"
#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "src/launcher/launcher_dialog/launcher_style.h"
#include "src/launcher/launcher_dialog/renderer_setting.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// One fixed choice of the window size list.
struct WindowSize {
  const char* label;
  int width;
  int height;
};
// Entry i is item i + 1 of the page's list, whose item 0 is the current size. SaveSettings and
// DrawSettings write the counts 5 and 6 out as numbers, so a new entry means changing them too.
constexpr WindowSize kWindowSizes[] = {{"1280 x 720", 1280, 720},
                                       {"1600 x 900", 1600, 900},
                                       {"1920 x 1080", 1920, 1080},
                                       {"2560 x 1440", 2560, 1440},
                                       {"3840 x 2160", 3840, 2160}};

// Tells a package by its first four bytes, whatever the file is called. A file that cannot be
// opened or is shorter than that is no package.
bool IsContentPackage(const std::filesystem::path& path) {
  host::File file = host::OpenForReading(path);
  if (!file) return false;
  char magic[4];
  if (std::fread(magic, 1, sizeof(magic), file.get()) != sizeof(magic)) return false;
  for (const char* known : {"LIVE", "CON ", "PIRS"}) {
    if (std::memcmp(magic, known, 4) == 0) return true;
  }
  return false;
}

}  // namespace

// Fills the page's fields from the settings in force. A setting that cannot be queried counts as
// full screen off and vertical sync on.
void LauncherDialog::LoadSettingsIntoPage() {
  // Where Pavik is not offered the choice is the default renderer, whatever the setting says.
  renderer_pavik_ =
      env_.pavik_offered && xrt::cvar::Query<std::string>("orvane_renderer").value_or("") == "pavik";
  fullscreen_ = xrt::cvar::Query<bool>("fullscreen").value_or(false);
  vsync_ = xrt::cvar::Query<bool>("vsync").value_or(true);
  // Item 0 is the current size, so saving without touching the list leaves the size alone.
  resolution_index_ = 0;
  settings_message_.clear();
}

// Works out the texts and flags that DrawSettings shows every frame, so that the disk is not read
// while drawing.
void LauncherDialog::RefreshShaderAndDlcStatus() {
  uint32_t count = 0;
  uint64_t bytes = 0;
  package_present_ = InspectSpirvPackage(env_.exe_dir, &count, &bytes);
  std::string stamp_message;
  const int stamp = CheckShaderStamp(env_.exe_dir, &stamp_message);
  // A stamp of another build and no stamp at all are treated alike.
  shaders_stale_ = stamp == kShadersOfAnotherBuild || stamp == kShadersUnstamped;
  if (shaders_stale_) {
    // Stale shaders count as none, so SaveSettings also warns about them when Pavik is chosen.
    package_present_ = false;
    shader_status_ = "Shaders were made by a different build, press Redo the shaders";
  } else if (package_present_) {
    shader_status_ = "Pavik shaders: ready (" + std::to_string(count) + " shaders, " +
                     std::to_string(bytes / 1024) + " KB)";
  } else {
    shader_status_ = "Pavik shaders: not prepared yet (Pavik would draw nothing)";
  }

  dlc_list_.clear();
  std::error_code error;
  // The calls that take an error code do not throw: a DLC folder that does not exist gives an
  // empty list, and an error on the way ends the loop with the entries found so far.
  for (std::filesystem::directory_iterator it(env_.dlc_dir, error), end; !error && it != end;
       it.increment(error)) {
    if (!IsRegularFile(it->path()) || !IsContentPackage(it->path())) continue;
    // A code of its own, because setting `error` would end the loop over one file's unreadable
    // size.
    std::error_code size_error;
    const uintmax_t size = std::filesystem::file_size(it->path(), size_error);
    const uint64_t shown = size_error ? std::numeric_limits<uint64_t>::max() : size;
    dlc_list_.push_back(xrt::path_to_utf8(it->path().filename()) + "  (" +
                        std::to_string(shown / 1024) + " KB)");
  }
  // Directory order is unspecified; sorting keeps the list the same from one refresh to the next.
  std::sort(dlc_list_.begin(), dlc_list_.end());
}

// Hands the page's choices to the settings, has the host save them, and then writes the renderer
// line, which goes straight into orvane.ini and not through a setting.
void LauncherDialog::SaveSettings() {
  xrt::cvar::SetFlagByName("fullscreen", fullscreen_ ? "true" : "false");
  xrt::cvar::SetFlagByName("vsync", vsync_ ? "true" : "false");
  // One checkbox drives both settings, so they are always set together here.
  xrt::cvar::SetFlagByName("present_vsync", vsync_ ? "true" : "false");
  // Item 0 sets no size. Item 3 reads kWindowSizes[2] and sets 1920 x 1080.
  if (resolution_index_ >= 1 && resolution_index_ <= 5) {
    const WindowSize& size = kWindowSizes[resolution_index_ - 1];
    xrt::cvar::SetFlagByName("window_width", std::to_string(size.width));
    xrt::cvar::SetFlagByName("window_height", std::to_string(size.height));
  }
  if (env_.on_save_config) env_.on_save_config();
  std::string error;
  // Comes after on_save_config because WriteRendererSetting reads the file anew and changes only
  // the renderer line, so it keeps what the host has just saved. Where Pavik is not offered it is
  // passed false, which removes such a line.
  const bool saved = WriteRendererSetting(env_.exe_dir / "orvane.ini",
                                          env_.pavik_offered && renderer_pavik_, error);
  settings_message_ =
      saved ? "Saved to orvane.ini. The renderer and the window size apply at the next start."
            : "Could not save: " + error;
  if (saved && renderer_pavik_ && !package_present_) {
    settings_message_ +=
        " Pavik has no shaders yet: prepare them above, or the game draws nothing on it.";
  }
  XRT_LOG_INFO(LauncherLog(), "Launcher: settings saved ({}renderer {})", saved ? "" : "FAILED; ",
               renderer_pavik_ ? "pavik" : "default");
}

// Draws the page and acts on its buttons in the same pass, once a frame. The widgets edit the
// fields directly; nothing reaches the settings before SaveSettings.
void LauncherDialog::DrawSettings() {
  const bool has_game = HasGame();
  if (env_.pavik_offered) {
    ImGui::TextUnformatted("Renderer");
    ImGui::SameLine();
    // Placed right before the page's first control, the one that is to receive the focus.
    ServeFocusRequest();
    if (ImGui::RadioButton("Default", !renderer_pavik_)) renderer_pavik_ = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("Pavik (Vulkan)", renderer_pavik_)) renderer_pavik_ = true;
    ImGui::SameLine();
    ImGui::TextDisabled("applies at the next start");
    if (shaders_stale_) {
      ImGui::TextColored(kNoticeColour, "%s", shader_status_.c_str());
    } else {
      ImGui::TextUnformatted(shader_status_.c_str());
    }
    ImGui::SameLine();
    // No second preparation can start while a worker thread has not been joined, and without a
    // game there is nothing to prepare shaders from.
    ImGui::BeginDisabled(worker_.joinable() || !has_game);
    if (ImGui::Button(shaders_stale_ || package_present_ ? "Redo the shaders"
                                                         : "Prepare the shaders")) {
      next_page_ = LauncherPage::settings;
      StartShaderPreparation();
    }
    ImGui::EndDisabled();
    ImGui::Spacing();
  }
  // Without the renderer block the checkbox below is the first control, so the focus is served
  // here as well.
  ServeFocusRequest();
  ImGui::Checkbox("Fullscreen (F11 toggles it in the game)", &fullscreen_);
  ImGui::Checkbox("VSync", &vsync_);

  ImGui::TextUnformatted("Window size");
  ImGui::SameLine();
  // `items` points into this string, so it must live until Combo has returned.
  const std::string current =
      "current (" + std::to_string(xrt::cvar::Query<int32_t>("window_width").value_or(0)) + " x " +
      std::to_string(xrt::cvar::Query<int32_t>("window_height").value_or(0)) + ")";
  const char* items[6] = {current.c_str()};
  for (int i = 0; i < 5; ++i) items[i + 1] = kWindowSizes[i].label;
  ImGui::SetNextItemWidth(16.0f * ImGui::GetFontSize());
  ImGui::Combo("##resolution", &resolution_index_, items, 6);

  ImGui::Spacing();
  const std::string dlc_name = xrt::path_to_utf8(env_.dlc_dir.filename());
  if (dlc_list_.empty()) {
    ImGui::TextDisabled(
        "DLC: none in %s (put your Xbox 360 DLC packages there, or pick a folder holding them in "
        "Setup)",
        dlc_name.c_str());
  } else {
    ImGui::Text("DLC in %s:", dlc_name.c_str());
    for (const std::string& line : dlc_list_) ImGui::BulletText("%s", line.c_str());
  }

  ImGui::Spacing();
  DrawUpdateCheck();
  if (!settings_message_.empty()) {
    ImGui::Spacing();
    ImGui::TextWrapped("%s", settings_message_.c_str());
  }

  ImGui::Spacing();
  ImGui::Separator();
  if (ImGui::Button(env_.in_game ? "Save and close" : "Save")) {
    SaveSettings();
    // Saving happens at once, but closing is deferred, as the rest of this page is still to be
    // drawn. The page closes even if the save failed.
    if (env_.in_game) Defer([this] { Close(); });
  }
  ImGui::SameLine();
  if (env_.in_game) {
    // Back does the same as Close and drops unsaved changes. The return below keeps Play, Setup
    // and Quit out of a running game.
    if (ImGui::Button("Close") || back_pressed_) Defer([this] { Close(); });
    return;
  }
  if (env_.on_finish && has_game) {
    if (ImGui::Button("Play")) Defer([this] { Play(); });
    ImGui::SameLine();
  }
  if (ImGui::Button("Setup")) {
    page_ = LauncherPage::setup;
    focus_request_ = true;
  } else if (back_pressed_ && !deferred_action_) {
    // Back leads to the done page only if the user came from there and the game is still present,
    // otherwise to Setup.
    page_ = has_game && return_page_ == LauncherPage::done ? LauncherPage::done
                                                           : LauncherPage::setup;
    focus_request_ = true;
  }
  ImGui::SameLine();
  if (ImGui::Button("Quit") && env_.on_quit) env_.on_quit();
}

// Two things decide what is drawn: a valid future means that a check runs, and update_shown_ that
// a result is on display. With neither, the hint about what is sent appears.
void LauncherDialog::DrawUpdateCheck() {
  bool ready = false;
  if (update_future_.valid()) {
    // A wait of zero seconds only polls, so drawing does not stall while the request runs.
    ready = update_future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (ready) {
      // get() also leaves the future invalid, which enables the button again in this same frame.
      update_result_ = update_future_.get();
      update_shown_ = true;
      XRT_LOG_INFO(LauncherLog(), "Launcher: update check: {}", update_result_.message);
    }
  }
  const bool checking = update_future_.valid();
  ImGui::BeginDisabled(checking);
  if (ImGui::Button(checking ? "Checking..." : "Check for updates")) {
    update_shown_ = false;
    // The button is disabled while a check runs, so this does not replace a future still in use.
    update_future_ = StartUpdateCheck(env_.version);
  }
  ImGui::EndDisabled();
  if (!update_shown_) {
    if (!update_future_.valid()) {
      ImGui::SameLine();
      ImGui::TextDisabled("asks %s for the latest release; nothing else is sent",
                          kReleaseHost);
    }
    return;
  }
  ImGui::SameLine();
  // Kind 0 is plain text, kind 1 offers the release page, and the rest are shown as notices.
  switch (update_result_.kind) {
    case 0:
      ImGui::TextUnformatted(update_result_.message.c_str());
      break;
    case 1:
      ImGui::TextColored(kSuccessColour, "%s", update_result_.message.c_str());
      ImGui::SameLine();
      // The page is opened only on a click, as && skips the call otherwise. If that fails, the
      // result is rewritten as kind 2, so from the next frame the notice shows the address for the
      // user to open by hand, and the button is gone.
      if (ImGui::Button("Open the release page") && !OpenReleasePage(update_result_.release_url)) {
        update_result_.message = "Could not open a browser: " + update_result_.release_url;
        update_result_.kind = 2;
      }
      break;
    default:
      ColouredWrappedText(kNoticeColour, update_result_.message);
      break;
  }
}

}  // namespace orvane::launcher
