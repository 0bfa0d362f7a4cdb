#pragma once
// The application skeleton around the runtime: it works out the folders and
// reads the settings file, sets up logging, the window, the overlays and the
// key bindings, builds the runtime with the main image, launches the guest
// main thread and takes everything apart again. Applications derive from it
// and add their behaviour through the hooks. UI thread, except where a hook
// says otherwise.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "src/ui/xrt_app/log_capture_sink.h"
#include "src/ui/xrt_app/windowed_app.h"
#include "xrt/base/setting.h"
#include "xrt/guest/image.h"
#include "xrt/kernel/xthread.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/debug_overlay_dialog.h"
#include "xrt/ui/window.h"
#include "xrt/ui/window_listener.h"

struct ImFontAtlas;

namespace xrt::ui {
class AchievementNotificationDialog;
class ConsoleDialog;
class ImGuiDialog;
class ImGuiDrawer;
class ImmediateDrawer;
class Presenter;
class SettingsDialog;
}  // namespace xrt::ui

namespace xrt {

// The folder set of the application.
struct PathConfig {
  std::filesystem::path game_data_root;
  std::filesystem::path user_data_root;
  std::filesystem::path update_data_root;
  std::filesystem::path cache_root;
  std::filesystem::path metadata_root;
  std::filesystem::path config_path;  // the settings file
};

// The folder set the settings give (game data, user data, update data,
// cache, metadata) and the settings file beside the program; the user data
// folder defaults to the application's folder in the user's folder, the
// cache to a folder in the user data.
PathConfig FolderSettings(std::string_view name, const std::filesystem::path& exe_folder,
                          const std::filesystem::path& user_folder);

// The window's title before the application names the game.
inline constexpr std::string_view kSdkTag = "[xrtglue-v0.9.3.1-Release]";
inline constexpr uint32_t kWindowWidth = 1280;
inline constexpr uint32_t kWindowHeight = 720;

// The entry image's path on the host: the game data folder joined with the
// guest path without its "game:\" (or "d:\") device, backslashes made
// forward slashes.
std::filesystem::path HostEntryImagePath(const std::filesystem::path& game_data_root,
                                         std::string_view guest_path);

// The start-up hint: the keys of the settings, full-screen and console
// bindings; a console key named "Backtick" shows as '`'.
std::string StartupHintText(std::string_view settings_key, std::string_view fullscreen_key,
                            std::string_view console_key);

namespace cvar {
XRT_DECLARE_SETTING(std::string, gpu_plugin)
XRT_DECLARE_SETTING(bool, show_startup_hints)
}  // namespace cvar

class XrtApp : public ui::WindowedApp, public ui::WindowListener, public ui::WindowInputListener {
 public:
  using ResumeCallback = std::function<void(PathConfig)>;

  XrtApp(ui::WindowedAppContext& app_context, std::string_view name, const PPCImageInfo& image_info,
         std::string_view usage);
  ~XrtApp() override;

  bool OnInitialize() override;
  void OnDestroy() override;

  // Hooks.
  virtual void OnPreSetup(RuntimeConfig&) {}
  virtual void OnPreLoadXexImage(std::string&) {}
  virtual void OnPostSetup() {}
  virtual void OnCreateDialogs(ui::ImGuiDrawer*) {}
  virtual void OnShutdown() {}
  virtual void OnLoadIniSettings(PathConfig&) {}
  // Writes the settings file; false when it could not.
  virtual bool SaveConfig();
  // The final folders now, or nothing and `resume` later on the UI thread.
  virtual std::optional<PathConfig> OnFinalizePaths(const PathConfig& paths, ResumeCallback resume);
  virtual void OnSetupFonts(ImFontAtlas*) {}
  virtual void OnPostInitLogging() {}
  virtual void OnPostLoadXexImage() {}
  virtual void OnPreLaunchModule() {}
  virtual void OnModuleThreadPrepared(system::XThread*) {}
  // On the module waiter's thread: no window, drawers or dialogs here.
  virtual void OnModuleThreadExited(system::XThread*) {}
  virtual std::unique_ptr<ui::ImmediateDrawer> CreateHostImmediateDrawer();
  virtual void OnWindowResizedDip(uint32_t, uint32_t) {}
  virtual void OnWindowResized(uint32_t, uint32_t) {}
  virtual bool OnWindowQuery() { return true; }
  virtual void OnWindowActiveChanged(bool) {}
  virtual void OnDpiScaleChanged(float) {}
  virtual void OnWindowNoticeA() {}
  virtual void OnWindowNoticeB() {}
  virtual std::unique_ptr<ui::ImGuiDialog> CreateAchievementsDialog();
  virtual std::unique_ptr<ui::AchievementNotificationDialog> CreateAchievementNotification();
  // The exit status the process ends with when the window closes; below 0
  // for none (then 0).
  virtual int RecordedExitStatus() const { return -1; }

  // Start-up steps.
  virtual bool SetupEnvironment();
  virtual bool ConstructRuntime(const PathConfig& paths);
  virtual bool SetupPresentation();
  virtual void LaunchModule();

  Runtime* runtime() const { return runtime_.get(); }
  ui::Window* window() const { return window_.get(); }
  ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_.get(); }
  const PathConfig& paths() const { return paths_; }
  bool closing() const { return closing_.load(std::memory_order_acquire); }

 protected:
  // Window notifications.
  void OnClosing(ui::Window& window) override;
  // What closing the window does: the title is terminated and the process
  // ends at once with the recorded exit status. A context without windows
  // has no window to close and ends this way directly.
  [[noreturn]] void EndAsClosed();
  void OnResize(ui::Window& window) override;
  void OnDpiChanged(ui::Window& window) override;
  void OnFocusGained(ui::Window&) override { OnWindowActiveChanged(true); }
  void OnFocusLost(ui::Window&) override { OnWindowActiveChanged(false); }
  bool OnCloseRequested(ui::Window&) override { return OnWindowQuery(); }
  void OnMinimized(ui::Window&) override { OnWindowNoticeA(); }
  void OnRestored(ui::Window&) override { OnWindowNoticeB(); }
  bool OnKeyDown(ui::Window& window, const ui::KeyEvent& event) override;

  PPCImageInfo image_info_;
  PathConfig paths_;
  RuntimeConfig runtime_config_;
  std::filesystem::path game_data_root_;
  std::filesystem::path user_data_root_;
  std::filesystem::path update_data_root_;
  std::filesystem::path cache_root_;
  std::filesystem::path metadata_root_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<ui::Window> window_;
  std::thread module_waiter_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<ui::ImmediateDrawer> immediate_drawer_;
  std::unique_ptr<ui::ImGuiDrawer> imgui_drawer_;
  std::shared_ptr<LogCaptureSink> log_capture_sink_;
  std::unique_ptr<ui::DebugOverlayDialog> debug_overlay_dialog_;
  std::unique_ptr<ui::ConsoleDialog> console_dialog_;
  std::unique_ptr<ui::SettingsDialog> settings_dialog_;
  std::unique_ptr<ui::ImGuiDialog> achievements_dialog_;
  std::shared_ptr<ui::AchievementNotificationDialog> achievement_notification_;
  uint64_t notification_callback_id_ = 0;
  ui::DebugOverlayDialog::FrameStatsProvider frame_stats_provider_;
  std::filesystem::path config_path_;

 private:
  void SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer);
  ResumeCallback MakeResumeCallback();
  void Launch();
  bool InputActive() const;
};

}  // namespace xrt
