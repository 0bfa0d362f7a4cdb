#pragma once
// The launcher's dialog as the program opens it, with the environment it
// gets, and its fonts.
//
// The launcher's dialogs are not part of this build yet. Until they are,
// opening one says so in the log and answers "not available", and the
// program goes on as it does when the launcher can't be shown.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct ImFontAtlas;

namespace xrt::ui {
class ImGuiDrawer;
}

namespace orvane::launcher {

class LauncherDialog {
 public:
  struct Env {
    std::filesystem::path exe_path;
    std::filesystem::path exe_folder;
    std::filesystem::path game_data_folder;
    std::filesystem::path dlc_folder;
    std::filesystem::path user_data_folder;
    std::string version;
    void* native_window = nullptr;
    bool pavik_available = false;
    bool game_running = false;
    std::filesystem::path setup_source;
    std::function<void(bool restart)> on_finished;
    std::function<void()> on_quit;
    std::function<void()> on_save_settings;
  };

  enum PageMode : int32_t { kSetupPage = 0, kSettingsPage = 1 };

  // Opens the dialog on `drawer` in `page_mode`; it stays open on its own
  // and closes itself. Null when the launcher is not available (logged).
  static LauncherDialog* Open(xrt::ui::ImGuiDrawer* drawer, Env env, int32_t page_mode);
};

// The open launcher dialog; null while none is open.
extern LauncherDialog* open_launcher_dialog;

// Adds the launcher's fonts to the atlas.
void LoadLauncherFont(ImFontAtlas* atlas);

}  // namespace orvane::launcher
