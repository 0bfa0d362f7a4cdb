// The launcher's part in the start-up: the setup screen when the game data
// is missing or was asked for, the restart or resume after it, and the
// settings screen on F2.

#include <chrono>

#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "src/main/orvane_app.h"
#include "src/main/relaunch.h"
#include "src/main/program_settings.h"
#include "src/main/renderer_choice.h"
#include "src/main/title_exit.h"
#include "src/pavik_engine/gpu/overlay/app_integration/app_integration.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/base/runtime_settings.h"
#include "xrt/ui/window.h"

namespace orvane {
namespace {

using xrt::CoreLog;

// The overload with an error code gives false for a missing or unreadable path instead of
// throwing. A folder named default.xex doesn't count either.
bool GameInPlace(const std::filesystem::path& game_data_folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(game_data_folder / "default.xex", error);
}

}  // namespace

// The renderer starts before the launcher is considered because the setup screen is drawn through
// its overlay. The drawer is passed as a callback, so it is looked up when asked for and not at
// this moment. A failed start doesn't end the program; it is remembered in renderer_failed_, which
// later rules out the setup screen.
std::optional<xrt::PathConfig> OrvaneApp::OnFinalizePaths(const xrt::PathConfig& paths,
                                                          ResumeCallback resume) {
  if (RendererIsPavik()) {
    if (!pavik::gpu::StartRenderer(app_context(), [this] { return imgui_drawer(); })) {
      XRT_LOG_ERROR(CoreLog(), "Pavik: StartRenderer failed; the game will run without a picture");
      renderer_failed_ = true;
    }
  }
  return FinalizePathsThroughLauncher(paths, std::move(resume));
}

// Returning the paths lets the start-up go on at once. Returning nothing holds it until `resume`
// is called, so that result is given only after a dialog that can finish has been created.
std::optional<xrt::PathConfig> OrvaneApp::FinalizePathsThroughLauncher(
    const xrt::PathConfig& paths, ResumeCallback resume) {
  std::string stamp_text;
  const int stamp = launcher::CheckShaderStamp(xrt::filesystem::GetExecutableFolder(), &stamp_text);
  // Codes 2 and 3 both warn of stale shaders, 1 is logged as information, and other codes log
  // nothing. The start-up goes on in each case.
  if (stamp == 2 || stamp == 3) {
    XRT_LOG_WARN(CoreLog(),
                 "Pavik shaders are STALE: {} (F2 -> Settings -> Redo the shaders, or start with "
                 "--orvane_setup)",
                 stamp_text);
  } else if (stamp == 1) {
    XRT_LOG_INFO(CoreLog(), "Pavik shaders: {}", stamp_text);
  }

  const std::string source = orvane_setup_source();
  const bool in_place = GameInPlace(paths.game_data_root);
  // The screen is skipped only when default.xex is there and neither the setup flag nor a setup
  // source asks for it. With the game in place, a source alone still opens it.
  if (in_place && !orvane_setup() && source.empty()) return paths;
  if (!imgui_drawer()) {
    XRT_LOG_WARN(CoreLog(),
                 "Launcher: no overlay drawer, so no setup screen; the SDK reports the missing "
                 "game data");
    return paths;
  }
  // Guard against an invisible setup screen: the overlay that would draw it
  // is drawn by the renderer, so without a renderer the start-up would wait
  // for a Play nobody can see. The runtime construction reports the missing
  // game data instead.
  if (renderer_failed_) {
    XRT_LOG_WARN(CoreLog(),
                 "Launcher: the renderer did not start, so no setup screen; the SDK reports the "
                 "missing game data");
    return paths;
  }
  XRT_LOG_INFO(CoreLog(), "Launcher: setup screen ({})",
               in_place ? std::string("asked for")
                        : "no default.xex in " + xrt::path_to_utf8(paths.game_data_root));

  launcher::LauncherDialog::Env env = MakeLauncherEnv(paths.game_data_root);
  env.setup_source = xrt::to_path(source);
  const int64_t opened_ns = SteadyNowNs();
  // The dialog finishes after this function has returned, so the paths are captured by copy.
  // `resume` is moved in and moved out again, which needs the lambda to be mutable and makes the
  // callback good for one call.
  env.on_finish = [this, resume = std::move(resume), paths, opened_ns](bool restart) mutable {
    OnLauncherFinished(std::move(resume), paths, opened_ns, restart);
  };
  const int32_t mode = orvane_setup_settings() ? launcher::LauncherDialog::kSettingsMode
                                               : launcher::LauncherDialog::kSetupMode;
  // The drawer owns the dialog once it closes itself.
  new launcher::LauncherDialog(imgui_drawer(), std::move(env), mode);
  return std::nullopt;
}

void OrvaneApp::OnLauncherFinished(ResumeCallback resume, const xrt::PathConfig& paths,
                                   int64_t opened_ns, bool restart) {
  // A fresh process is tried when the dialog asks for it or the setting demands it. A pid of 0
  // means that it could not be started, and the game then starts in this process.
  if (restart || orvane_setup_fresh_process()) {
    std::string error;
    const uint32_t pid =
        launcher::RelaunchWithoutSetupFlags(xrt::filesystem::GetExecutablePath(), error);
    if (pid != 0) {
      XRT_LOG_INFO(CoreLog(),
                   "Launcher: restarting the game in a fresh process after the console-install "
                   "extraction (pid {})",
                   pid);
      // `resume` is dropped here, so this process doesn't go on to construct the runtime beside
      // the new one.
      RequestExit("restart after setup");
      return;
    }
    XRT_LOG_WARN(CoreLog(),
                 "Launcher: could not restart in a fresh process ({}); starting the game in this "
                 "one",
                 error);
  }
  XRT_LOG_INFO(CoreLog(), "Launcher: Play; constructing the runtime ({} ms in the setup screen)",
               (SteadyNowNs() - opened_ns) / 1'000'000);
  // Deferring lets the dialog's callback return before the runtime is constructed. The lambda
  // takes its own copy of the paths because the caller's may be gone by then.
  app_context().CallInUIThreadDeferred([resume = std::move(resume), paths]() {
    XRT_LOG_INFO(CoreLog(), "Launcher: resume running");
    resume(paths);
  });
}

// Builds what the setup and settings screens have in common; each caller adds its own fields, such
// as the finish callback or in_game. The quit and save callbacks hold `this`, so the application
// must outlive the dialog.
launcher::LauncherDialog::Env OrvaneApp::MakeLauncherEnv(
    const std::filesystem::path& game_data_folder) {
  launcher::LauncherDialog::Env env;
  env.exe_dir = xrt::filesystem::GetExecutableFolder();
  env.user_dir = xrt::to_path(xrt::cvar::user_data_root());
  env.exe_path = xrt::filesystem::GetExecutablePath();
  // The folder given comes first, then the application's own game data folder, then "assets"
  // beside the executable. The settings screen passes an empty folder and so starts at the second
  // choice.
  if (!game_data_folder.empty()) {
    env.game_dir = game_data_folder;
  } else if (!game_data_root_.empty()) {
    env.game_dir = game_data_root_;
  } else {
    env.game_dir = env.exe_dir / "assets";
  }
  env.dlc_dir = env.exe_dir / "dlc";
  env.version = std::string(kVersion);
  env.owner_window = window() ? window()->native_handle() : nullptr;
  env.pavik_offered = true;
  env.on_quit = [this] { RequestExit("launcher"); };
  env.on_save_config = [this] { SaveConfig(); };
  return env;
}

void OrvaneApp::OpenSettingsScreen() {
  // One launcher dialog at a time: F2 does nothing while one is open, the setup screen included,
  // or while there is no drawer to show it.
  if (launcher::open_launcher_dialog || !imgui_drawer()) return;
  launcher::LauncherDialog::Env env = MakeLauncherEnv({});
  // A constructed runtime is what counts as being in the game.
  env.in_game = runtime() != nullptr;
  new launcher::LauncherDialog(imgui_drawer(), std::move(env),
                               launcher::LauncherDialog::kSettingsMode);
}

}  // namespace orvane
