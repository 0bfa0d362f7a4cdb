#pragma once
// The program's application: the skeleton turned into this game's port. It
// names the application "orvane", describes the main image, chooses the
// renderer, maps orvane.ini, hands the folders to the launcher when the game
// data is missing, titles the window and installs the content packages
// before the game starts.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "src/ui/xrt_app/xrt_app.h"

namespace orvane {

inline constexpr std::string_view kAppName = "orvane";
inline constexpr std::string_view kVersion = "1.5.5";
inline constexpr std::string_view kGameWindowTitle =
    "Quillomenta Orvane v1.5.5 [xrtglue-v0.9.3.1-Release]";

class OrvaneApp final : public xrt::XrtApp {
 public:
  explicit OrvaneApp(xrt::ui::WindowedAppContext& app_context);
  ~OrvaneApp() override;

  // Asks the window to close (which ends the process); only the first
  // request acts. Any thread.
  void RequestExit(std::string_view reason);
  // Queues the title screen's exit hint on the UI thread. Any thread.
  void ShowTitleExitHint();

  // What the launcher dialog gets to work with.
  launcher::LauncherDialog::Env MakeLauncherEnv(const std::filesystem::path& game_data_folder);
  std::optional<xrt::PathConfig> FinalizePathsThroughLauncher(const xrt::PathConfig& paths,
                                                              ResumeCallback resume);
  // The settings screen (F2).
  void OpenSettingsScreen();

  bool SaveConfig() override;

 protected:
  void OnPreSetup(xrt::RuntimeConfig& config) override;
  void OnPostSetup() override;
  void OnCreateDialogs(xrt::ui::ImGuiDrawer* drawer) override;
  void OnShutdown() override;
  void OnLoadIniSettings(xrt::PathConfig& paths) override;
  std::optional<xrt::PathConfig> OnFinalizePaths(const xrt::PathConfig& paths,
                                                 ResumeCallback resume) override;
  void OnSetupFonts(ImFontAtlas* atlas) override;
  void OnPostInitLogging() override;
  void OnPostLoadXexImage() override;
  void OnPreLaunchModule() override;
  std::unique_ptr<xrt::ui::ImmediateDrawer> CreateHostImmediateDrawer() override;
  void OnWindowResized(uint32_t width, uint32_t height) override;
  int RecordedExitStatus() const override { return exit_status_; }

 private:
  // The shader dump's result, 0 or 2, the exit code once it asked to exit;
  // -1 until then.
  int32_t exit_status_ = -1;

  void OnLauncherFinished(ResumeCallback resume, const xrt::PathConfig& paths,
                          int64_t opened_ns, bool restart);
  // The frame capture, when orvane_pavik_capture_path names a file.
  void StartPavikCapture();
  // The content packages of the "dlc" folder beside the program.
  void InstallBundledDlc();

  // The Pavik renderer was chosen and could not start: nothing is drawn.
  bool renderer_failed_ = false;
  std::thread capture_thread_;
  std::atomic<bool> capture_stop_{false};
};

using AppFactory = std::unique_ptr<xrt::XrtApp> (*)(xrt::ui::WindowedAppContext& app_context);

std::unique_ptr<xrt::XrtApp> CreateOrvaneApp(xrt::ui::WindowedAppContext& app_context);
AppFactory GetAppFactory();

}  // namespace orvane
