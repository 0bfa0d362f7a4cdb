#pragma once
// The launcher's window: setup (choose the user's copy of the game),
// progress (a job runs), done (the job's result, or the ready screen) and
// settings (renderer, window, DLC, update check). Drawn every frame by the
// ImGui drawer on the UI thread; long work runs as one job at a time on a
// worker thread that the dialog polls.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/launcher/launcher_dialog/path_picker.h"
#include "src/launcher/launcher_dialog/setup_progress.h"
#include "src/launcher/launcher_dialog/setup_worker.h"
#include "src/launcher/launcher_dialog/shader_preparation.h"
#include "src/launcher/launcher_dialog/update_check.h"
#include "xrt/ui/imgui_dialog.h"

struct ImGuiIO;

namespace orvane::launcher {

enum class LauncherPage : int32_t { setup = 0, progress = 1, done = 2, settings = 3 };

class LauncherDialog final : public xrt::ui::ImGuiDialog {
 public:
  struct Env {
    std::filesystem::path exe_path;
    std::filesystem::path exe_dir;  // orvane.ini, vulkan_spirv.bin and its stamp
    std::filesystem::path game_dir;
    std::filesystem::path dlc_dir;
    std::filesystem::path user_dir;
    std::string version;
    void* owner_window = nullptr;  // owner of the system's pickers
    bool pavik_offered = false;
    bool in_game = false;  // opened over a running game
    std::filesystem::path setup_source;
    std::function<void(bool fresh_process)> on_finish;  // empty over a running game
    std::function<void()> on_quit;
    std::function<void()> on_save_config;
  };

  // `mode` 0 opens for setup, 1 on the settings page.
  static constexpr int32_t kSetupMode = 0;
  static constexpr int32_t kSettingsMode = 1;

  LauncherDialog(xrt::ui::ImGuiDrawer* drawer, Env&& env, int32_t mode);
  ~LauncherDialog() override;

  bool WithholdsInput() const override { return true; }
  // While a job, a picker or the update check runs, or an action waits for
  // its key to be let go: their outcome shows without input.
  bool Animates() const override;

  LauncherPage page() const { return page_; }
  const std::string& notice() const { return notice_; }
  const std::string& settings_message() const { return settings_message_; }
  const std::string& shader_status() const { return shader_status_; }
  const std::vector<std::string>& dlc_list() const { return dlc_list_; }
  const SetupResult& extraction() const { return extraction_; }
  const ShaderPrepResult& shader() const { return shader_; }
  bool job_running() const { return worker_.joinable(); }
  // The settings page's choices, for the shell and for tests.
  bool renderer_pavik() const { return renderer_pavik_; }
  void set_renderer_pavik(bool pavik) { renderer_pavik_ = pavik; }
  void set_resolution_index(int32_t index) { resolution_index_ = index; }

  void ChooseSource(const std::filesystem::path& path);
  void Play();
  void SaveSettings();
  void StartShaderPreparation();

 protected:
  void OnClose() override;
  void OnDraw(ImGuiIO& io) override;

 private:
  bool HasGame() const;
  // Queues `action` unless one is pending already.
  void Defer(std::function<void()> action);
  void GoToSettings();
  void ServeFocusRequest();

  void DrawSetup();
  void DrawProgress();
  void DrawDone();
  void DrawDataNote();
  void DrawSettings();
  void DrawUpdateCheck();

  void PollPicker();
  void LoadSettingsIntoPage();
  void RefreshShaderAndDlcStatus();

  void StartExtraction(const std::filesystem::path& source);
  void PollWorker();
  // Starts `body` as the job's thread; a thread that cannot be made leaves
  // the dialog where it was with the failure as the job's result.
  void StartWorker(std::function<void()> body);
  ShaderPrepInput MakeShaderPrepInput() const;

  Env env_;
  int32_t mode_;
  LauncherPage page_ = LauncherPage::setup;
  LauncherPage next_page_ = LauncherPage::done;
  bool auto_started_ = false;
  bool focus_request_ = true;
  LauncherPage return_page_ = LauncherPage::setup;
  std::function<void()> deferred_action_;
  bool back_pressed_ = false;
  bool back_held_ = false;
  char typed_path_[1024] = {};
  std::string notice_;
  bool prepare_shaders_ = false;
  std::unique_ptr<PathPickerState> picker_;
  std::unique_ptr<SetupProgress> progress_;
  std::thread worker_;
  std::atomic<bool> worker_done_{false};
  SetupResult extraction_;
  ShaderPrepResult shader_;
  bool extraction_present_ = false;
  bool from_console_install_ = false;
  bool shader_present_ = false;
  std::string status_line_;
  std::vector<std::string> log_lines_;
  float fraction_ = -1.0f;
  bool renderer_pavik_ = false;
  bool fullscreen_ = false;
  bool vsync_ = true;
  int32_t resolution_index_ = 0;
  std::vector<std::string> dlc_list_;
  std::string shader_status_;
  bool package_present_ = false;
  bool shaders_stale_ = false;
  bool auto_redo_done_ = false;
  std::string settings_message_;
  std::future<UpdateResult> update_future_;
  UpdateResult update_result_;
  bool update_shown_ = false;
};

// The open launcher dialog; null while none is open. UI thread only.
extern LauncherDialog* open_launcher_dialog;

}  // namespace orvane::launcher
