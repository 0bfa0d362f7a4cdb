/*
 * Takes a guest title from process start to exit, mostly on the UI thread. OnInitialize runs
 * SetupEnvironment, SetupPresentation and ConstructRuntime in that order, because each step uses
 * members the earlier ones filled: the folders, then runtime_config_, the window and the drawers.
 * LaunchModule then defers Launch to the UI loop, where the guest main thread is resumed and
 * module_waiter_ starts waiting for it to end. Closing the window terminates the title and ends
 * the process at once, while OnDestroy takes the objects apart step by step. The closing_ flag
 * tells the waiter thread and the resume callback which of these is under way.
 */
#include "src/ui/xrt_app/xrt_app.h"


#include <cstdlib>
#include <system_error>
#include <utility>

#include "xrt/audio/sdl_audio_system.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/base/runtime_settings.h"
#include "xrt/input/input_system.h"
#include "xrt/runtime/crt_heap.h"
#include "xrt/runtime/gpu_plugin.h"
#include "xrt/runtime/kernel_initializer.h"
#include "xrt/runtime/status.h"
#include "xrt/ui/achievement_dialogs.h"
#include "xrt/ui/console_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/immediate_drawer.h"
#include "xrt/ui/key_bindings.h"
#include "xrt/ui/message_box.h"
#include "xrt/ui/presenter.h"
#include "xrt/ui/settings_dialog.h"
#include "xrt/ui/toast_dialog.h"

namespace xrt {

namespace cvar {
XRT_DEFINE_SETTING(std::string, gpu_plugin, "", "GPU",
                   "GPU emulation plugin to load at startup (e.g. 'xenos'); empty disables GPU "
                   "emulation",
                   FlagRegistrar::lifecycle(Lifecycle::kStartup))
XRT_DEFINE_SETTING(bool, show_startup_hints, true, "UI",
                   "Show keyboard shortcut hints (settings, fullscreen) briefly at startup")
}  // namespace cvar

namespace {

// A guest path, not a host one. It is only the default: ConstructRuntime copies it into a string
// that OnPreLoadXexImage may change.
constexpr std::string_view kEntryImagePath = "game:\\default.xex";
// The z order of the ImGui drawer among the presenter's UI drawers.
constexpr size_t kImGuiDrawerZOrder = 64;
constexpr float kStartupHintSeconds = 10.0f;

// Fails as soon as either of the two top bits is set: 0x00000103 passes, while 0x40000000,
// 0x80000005 and 0xC0000001 all fail.
bool StatusFailed(uint32_t status) { return status >= 0x40000000u; }

// An existence test that treats "not there" as absent and lets every other
// error through.
bool PathExists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

void ShowError(const std::string& message) {
  ShowSimpleMessageBox(SimpleMessageBoxType::kError, message);
}

// The bind's name is also the name of the setting that holds its key. When the query finds nothing
// the key is an empty string, so the hint text can still be built.
std::string BindKey(std::string_view bind) {
  return cvar::Query<std::string>(bind).value_or(std::string());
}

// The pointer itself is the open state: set means open, null means closed. If `make` returns null
// the dialog stays closed and the next toggle tries again. Callers spell out Dialog because it
// can't be deduced from a lambda passed as std::function.
template <typename Dialog>
void ToggleDialog(std::unique_ptr<Dialog>& dialog, const std::function<std::unique_ptr<Dialog>()>& make) {
  if (dialog) {
    dialog.reset();
  } else {
    dialog = make();
  }
}

}  // namespace

std::filesystem::path HostEntryImagePath(const std::filesystem::path& game_data_root,
                                         std::string_view guest_path) {
  // With the root /games/demo, "game:\sub\default.xex" loses its first six characters, becomes
  // "sub/default.xex" and gives /games/demo/sub/default.xex. A path with neither device prefix is
  // joined as it stands.
  std::string relative(guest_path);
  if (relative.size() >= 6 && relative.compare(0, 6, "game:\\") == 0) {
    relative.erase(0, 6);
  } else if (relative.size() >= 3 && relative.compare(0, 3, "d:\\") == 0) {
    relative.erase(0, 3);
  }
  // On hosts other than Windows a backslash is an ordinary character in a file name, so without
  // this step a guest subfolder would not be found.
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return game_data_root / to_path(relative);
}

// "F4", "F11" and "Backtick" give "F4 - Settings  |  F11 - Fullscreen  |  ` - Debug Console". The
// three arguments have the same type, so a swapped order compiles without a word.
std::string StartupHintText(std::string_view settings_key, std::string_view fullscreen_key,
                            std::string_view console_key) {
  const std::string_view console = console_key == "Backtick" ? std::string_view("`") : console_key;
  return fmt::format("{} - Settings  |  {} - Fullscreen  |  {} - Debug Console", settings_key,
                     fullscreen_key, console);
}

// Stores the arguments and starts nothing: virtual hooks called from here would not reach the
// derived class, so the work waits for OnInitialize.
XrtApp::XrtApp(ui::WindowedAppContext& app_context, std::string_view name,
               const PPCImageInfo& image_info, std::string_view usage)
    : ui::WindowedApp(app_context, name, usage), image_info_(image_info) {}

// Defined here because the header only forward-declares several dialog and drawer types, and
// unique_ptr needs the complete type to delete them. Once Launch has started module_waiter_,
// OnDestroy must have joined it before this runs, since destroying a joinable std::thread
// terminates the process.
XrtApp::~XrtApp() = default;

// False ends the start. True does not mean that a title is running: it is also returned while the
// final folders are still awaited, with the window already set up but no runtime yet.
bool XrtApp::OnInitialize() {
  if (!SetupEnvironment()) return false;
  if (!SetupPresentation()) return false;
  std::optional<PathConfig> final_paths = OnFinalizePaths(paths_, MakeResumeCallback());
  if (!final_paths) return true;  // the resume callback goes on later
  if (!ConstructRuntime(*final_paths)) return false;
  LaunchModule();
  return true;
}

// The settings dialog saves through this virtual method, so an override also applies to saving
// from the overlay.
bool XrtApp::SaveConfig() { return cvar::SaveConfig(config_path_); }

// The default has its answer at once and drops the callback. An override that returns nothing must
// call it later, or no runtime is ever built.
std::optional<PathConfig> XrtApp::OnFinalizePaths(const PathConfig& paths, ResumeCallback) {
  return paths;
}

// Asked for only when there is no graphics system. Null leaves the application without an ImGui
// drawer, and so without overlays.
std::unique_ptr<ui::ImmediateDrawer> XrtApp::CreateHostImmediateDrawer() { return nullptr; }

std::unique_ptr<ui::ImGuiDialog> XrtApp::CreateAchievementsDialog() {
  // The overlay's key can be pressed before ConstructRuntime has run, so each link down to the
  // manager is checked. Null then simply leaves the overlay closed.
  system::KernelState* kernel = runtime_ ? runtime_->kernel_state() : nullptr;
  system::AchievementManager* manager = kernel ? kernel->achievement_manager() : nullptr;
  if (!imgui_drawer_ || !immediate_drawer_ || !runtime_ || !manager) return nullptr;
  // The achievement manager reports awards as they happen and keeps no list
  // of the title's achievements, so the overlay lists none yet.
  return std::make_unique<ui::AchievementsOverlayDialog>(
      imgui_drawer_.get(), [] { return std::vector<ui::AchievementInfo>(); });
}

std::unique_ptr<ui::AchievementNotificationDialog> XrtApp::CreateAchievementNotification() {
  if (!imgui_drawer_ || !immediate_drawer_ || !runtime_) return nullptr;
  return std::make_unique<ui::AchievementToastDialog>(imgui_drawer_.get());
}

// --- Environment, folders and logging ---------------------------------------

// Settings are UTF-8 text (the command line is converted from UTF-16 on
// Windows, the settings file is UTF-8), so folder names are converted as
// UTF-8, never in the narrow code page: a non-ASCII folder the launcher
// hands on must name the same folder here.
PathConfig FolderSettings(std::string_view name, const std::filesystem::path& exe_folder,
                          const std::filesystem::path& user_folder) {
  // For the name "demo", program folder /opt/demo and user folder /home/u, with no folder
  // settings, user data is /home/u/demo, the cache /home/u/demo/cache and the settings file
  // /opt/demo/demo.ini. The other folders stay empty, which means "not given"; ConstructRuntime
  // refuses an empty game folder.
  PathConfig paths;
  if (!cvar::game_data_root().empty()) paths.game_data_root = to_path(cvar::game_data_root());
  paths.user_data_root =
      !cvar::user_data_root().empty() ? to_path(cvar::user_data_root()) : user_folder / std::string(name);
  if (!cvar::update_data_root().empty()) paths.update_data_root = to_path(cvar::update_data_root());
  // Must follow user_data_root, whose final value the default builds on: moving the user data
  // moves the cache too.
  paths.cache_root =
      !cvar::cache_root().empty() ? to_path(cvar::cache_root()) : paths.user_data_root / "cache";
  if (!cvar::metadata_root().empty()) paths.metadata_root = to_path(cvar::metadata_root());
  paths.config_path = exe_folder / (std::string(name) + ".ini");
  return paths;
}

bool XrtApp::SetupEnvironment() {
  const std::filesystem::path exe_folder = filesystem::GetExecutableFolder();

  // The folders come before the settings file is read, because the file's own path is one of them.
  // They therefore rest on the settings as they stand at this point.
  PathConfig paths = FolderSettings(name_, exe_folder, filesystem::GetUserFolder());

  // The hook may change any path, including the settings file's, before the members copy them and
  // the file is opened. Logging is not set up yet.
  OnLoadIniSettings(paths);

  game_data_root_ = paths.game_data_root;
  user_data_root_ = paths.user_data_root;
  update_data_root_ = paths.update_data_root;
  cache_root_ = paths.cache_root;
  metadata_root_ = paths.metadata_root;
  config_path_ = paths.config_path;
  // This set goes to OnFinalizePaths. ConstructRuntime later updates the single folder members
  // from the final set but leaves paths_ as it is here.
  paths_ = paths;

  // A missing file is no error; the settings keep their values. Loading has to come before the log
  // settings are read below, or the file's log level and log file would have no effect.
  if (PathExists(config_path_)) cvar::LoadConfig(config_path_);

  const std::string log_file = cvar::log_file();
  std::string log_level = cvar::log_level();
  // The verbose switch only lifts "info" to "trace"; with any other level, such as "error", it
  // changes nothing.
  if (cvar::log_verbose() && log_level == "info") log_level = "trace";
  const auto category_levels = ParseCategoryLevelsFromConfig(config_path_);
  // The optional holds a view into log_file, so that string has to be a named local that outlives
  // the call.
  LogConfig log_config =
      BuildLogConfig(log_file.empty() ? std::nullopt : std::optional<std::string_view>(log_file),
                     log_level, category_levels);
  if (log_file.empty()) {
    log_config.app_name = name_;
    log_config.log_folder = path_to_utf8(exe_folder / "logs");
  }
  InitLogging(log_config);
  RegisterLogLevelCallback();

  // Kept in a member because the console dialog is built anew on each opening and is handed this
  // same sink every time.
  log_capture_sink_ = std::make_shared<LogCaptureSink>();
  AddSink(log_capture_sink_);

  OnPostInitLogging();

  // The file was loaded before logging existed, so the load can only be reported now.
  if (PathExists(config_path_)) {
    XRT_LOG_INFO(CoreLog(), "Loaded config: {}", path_to_utf8(config_path_.filename()));
  }
  XRT_LOG_INFO(CoreLog(), "{} starting", name_);
  if (!game_data_root_.empty()) {
    XRT_LOG_INFO(CoreLog(), "  Game directory: {}", path_to_utf8(game_data_root_));
  }
  if (!user_data_root_.empty()) {
    XRT_LOG_INFO(CoreLog(), "  User data:      {}", path_to_utf8(user_data_root_));
  }
  if (!update_data_root_.empty()) {
    XRT_LOG_INFO(CoreLog(), "  Update data:    {}", path_to_utf8(update_data_root_));
  }
  XRT_LOG_INFO(CoreLog(), "  Cache root:     {}", path_to_utf8(cache_root_));
  if (!metadata_root_.empty()) {
    XRT_LOG_INFO(CoreLog(), "  Metadata root:  {}", path_to_utf8(metadata_root_));
  }
  return true;
}

// --- Presentation, overlays and key bindings --------------------------------

bool XrtApp::SetupPresentation() {
  // These are defaults for OnPreSetup to change. The config stays in the member until
  // ConstructRuntime moves it into the runtime, and it owns the graphics system until then.
  runtime_config_.gpu_plugin = cvar::gpu_plugin();
  runtime_config_.audio_factory = [](runtime::FunctionDispatcher* dispatcher) {
    return std::unique_ptr<audio::AudioSystem>(audio::sdl::SDLAudioSystem::Create(dispatcher));
  };
  runtime_config_.input_factory = [](bool keyboard) {
    return input::CreateDefaultInputSystem(keyboard);
  };
  runtime_config_.kernel_initializer = &kernel::InitializeKernel;

  OnPreSetup(runtime_config_);

  // A graphics system supplied by the hook wins over the plugin name. With neither, the start goes
  // on without graphics; a named plugin that does not load fails it.
  if (!runtime_config_.graphics_system && !runtime_config_.gpu_plugin.empty()) {
    runtime_config_.graphics_system = system::LoadGpuPlugin(runtime_config_.gpu_plugin, "any");
    if (!runtime_config_.graphics_system) {
      const std::string message = fmt::format(
          "Failed to load GPU plugin '{}'. See log for details.", runtime_config_.gpu_plugin);
      XRT_LOG_ERROR(CoreLog(), "{}", message);
      ShowError(message);
      return false;
    }
  }
  system::IGraphicsSystem* graphics = runtime_config_.graphics_system.get();
  if (graphics) {
    const uint32_t status = graphics->SetupPresentation(app_context_);
    if (StatusFailed(status)) {
      XRT_LOG_ERROR(CoreLog(), "Graphics presentation setup failed: {:08X}", status);
      return false;
    }
  }

  // The plain presentation always creates the window, and a window
  // that can't be created fails the start ("Failed to create window", exit
  // code 1). The shader tool modes run on a context without windows (see the
  // program's entry), which can make none: there the window and the overlays
  // are left out and the start goes on, since these runs show nothing.
  if (!app_context_.SupportsWindows()) return true;

  window_ = ui::Window::Create(app_context_, name_, kWindowWidth, kWindowHeight);
  if (!window_) {
    XRT_LOG_ERROR(CoreLog(), "Failed to create window");
    return false;
  }
  window_->SetTitle(name_ + " " + std::string(kSdkTag));
  window_->AddListener(this);
  window_->AddInputListener(this, 0);
  // Registered here rather than in SetupOverlays, so full screen can be toggled even when no
  // overlays exist. The new state is written back to the setting to keep it in step with the
  // window.
  ui::RegisterBind("bind_fullscreen", "F11", "Toggle fullscreen", [this] {
    if (!window_) return;
    const bool fullscreen = !window_->IsFullscreen();
    window_->SetFullscreen(fullscreen);
    cvar::SetFlagByName("fullscreen", fullscreen ? "true" : "false");
  });
  // Full screen is applied before Open, and the listeners are already in place for the events that
  // opening brings.
  if (cvar::fullscreen()) window_->SetFullscreen(true);
  window_->Open();

  // Without graphics there is no presenter, so overlays depend on a drawer from the application.
  // With graphics, the drawer gets its presenter before the overlays are built on it, and the
  // window gets the presenter last, even if no drawer could be made.
  if (!graphics) {
    immediate_drawer_ = CreateHostImmediateDrawer();
    if (immediate_drawer_) SetupOverlays(nullptr, immediate_drawer_.get());
  } else if (ui::Presenter* presenter = graphics->presenter()) {
    if (ui::GraphicsProvider* provider = graphics->provider()) {
      immediate_drawer_ = provider->CreateImmediateDrawer();
      if (immediate_drawer_) {
        immediate_drawer_->SetPresenter(presenter);
        SetupOverlays(presenter, immediate_drawer_.get());
      }
    }
    window_->SetPresenter(presenter);
  }
  return true;
}

void XrtApp::SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer) {
  imgui_drawer_ = std::make_unique<ui::ImGuiDrawer>(
      window_.get(), kImGuiDrawerZOrder, [this](ImFontAtlas* atlas) { OnSetupFonts(atlas); });
  imgui_drawer_->SetPresenter(presenter);
  imgui_drawer_->SetImmediateDrawer(immediate_drawer);

  // The bind callbacks here capture `this` and use the drawer, so OnDestroy unregisters them
  // before it frees the dialogs and the drawer.
  ui::RegisterBind("bind_debug_overlay", "F3", "Toggle debug overlay", [this] {
    ToggleDialog<ui::DebugOverlayDialog>(debug_overlay_dialog_, [this] {
      return std::make_unique<ui::DebugOverlayDialog>(imgui_drawer_.get(), frame_stats_provider_);
    });
  });
  ui::RegisterBind("bind_console", "Backtick", "Toggle console overlay", [this] {
    ToggleDialog<ui::ConsoleDialog>(console_dialog_, [this] {
      return std::make_unique<ui::ConsoleDialog>(imgui_drawer_.get(), log_capture_sink_);
    });
  });
  ui::RegisterBind("bind_settings", "F4", "Toggle settings overlay", [this] {
    ToggleDialog<ui::SettingsDialog>(settings_dialog_, [this] {
      return std::make_unique<ui::SettingsDialog>(imgui_drawer_.get(), config_path_,
                                                  [this] { return SaveConfig(); });
    });
  });
  // CreateAchievementsDialog may return null, for example before the runtime exists; the key then
  // does nothing and can be pressed again later.
  ui::RegisterBind("bind_achievements", "F7", "Toggle achievements overlay", [this] {
    if (achievements_dialog_) {
      achievements_dialog_.reset();
    } else {
      achievements_dialog_ = CreateAchievementsDialog();
    }
  });

  // Comes after the binds, full screen included, have been registered, so that their keys can be
  // looked up.
  if (presenter && cvar::show_startup_hints()) {
    const std::string console = BindKey("bind_console");
    const std::string fullscreen = BindKey("bind_fullscreen");
    const std::string settings = BindKey("bind_settings");
    ui::ToastDialog::Show(imgui_drawer_.get(), StartupHintText(settings, fullscreen, console),
                          kStartupHintSeconds);
  }
  // Last, so that the hook finds the drawer fully wired. The runtime is not built yet: runtime()
  // is still null here on a normal start.
  OnCreateDialogs(imgui_drawer_.get());
}

// --- Runtime construction and launch ----------------------------------------

bool XrtApp::ConstructRuntime(const PathConfig& paths) {
  // Runs from OnInitialize or, later, from the resume callback. Both folder checks come before
  // anything is built, so a bad folder leaves runtime_ as it was.
  if (paths.game_data_root.empty()) {
    const std::string message = "--game_data_root was not provided.";
    XRT_LOG_ERROR(CoreLog(), "{}", message);
    ShowError(message);
    return false;
  }
  if (!std::filesystem::is_directory(paths.game_data_root)) {
    const std::string message =
        fmt::format("--game_data_root does not exist: {}", path_to_utf8(paths.game_data_root));
    XRT_LOG_ERROR(CoreLog(), "{}", message);
    ShowError(message);
    return false;
  }
  game_data_root_ = paths.game_data_root;
  user_data_root_ = paths.user_data_root;
  update_data_root_ = paths.update_data_root;
  cache_root_ = paths.cache_root;
  metadata_root_ = paths.metadata_root;

  auto runtime = std::make_unique<Runtime>(paths.game_data_root, paths.user_data_root,
                                           paths.update_data_root, paths.cache_root,
                                           paths.metadata_root);
  // After the swap the local holds any earlier runtime, which is destroyed while runtime_ already
  // points to the new one.
  std::swap(runtime_, runtime);
  runtime.reset();

  // The runtime gets plain pointers to the window and the drawer, which stay owned here. They are
  // set before Setup, and left out in runs that have none.
  runtime_->set_ui_context(&app_context_);
  if (window_) runtime_->set_window(window_.get());
  if (imgui_drawer_) runtime_->set_imgui_drawer(imgui_drawer_.get());

  // Setup consumes the config, graphics system included. The member is put back to a default value
  // instead of being left in a moved-from state.
  RuntimeConfig config = std::move(runtime_config_);
  runtime_config_ = RuntimeConfig();
  const uint32_t setup_status = runtime_->Setup(image_info_, std::move(config));
  if (StatusFailed(setup_status)) {
    XRT_LOG_ERROR(CoreLog(), "Runtime setup failed: {:08X}", setup_status);
    return false;
  }
  // The input system and the kernel state are fetched only now because they are read from a
  // runtime that has been set up. Without a drawer no dialog can claim the input, so no callback
  // is set.
  input::InputSystem* input = runtime_->input_system();
  if (window_ && input) input->AttachWindow(window_.get());
  if (image_info_.register_modules) image_info_.register_modules(runtime_->kernel_state());
  if (imgui_drawer_ && input) input->SetActiveCallback([this] { return InputActive(); });

  // The guest path is what gets loaded; the host path only serves to check that the file exists,
  // so that a missing image gets its own message instead of a status code.
  std::string entry_path(kEntryImagePath);
  OnPreLoadXexImage(entry_path);
  const std::filesystem::path host_path = HostEntryImagePath(paths.game_data_root, entry_path);
  if (!std::filesystem::is_regular_file(host_path)) {
    const std::string message =
        fmt::format("Entrypoint XEX not found: {}", path_to_utf8(host_path));
    XRT_LOG_ERROR(CoreLog(), "{}", message);
    ShowError(message);
    return false;
  }
  const uint32_t load_status = runtime_->LoadXexImage(entry_path);
  if (StatusFailed(load_status)) {
    const std::string message =
        fmt::format("Failed to load XEX ({}): {:08X}", entry_path, load_status);
    XRT_LOG_ERROR(CoreLog(), "{}", message);
    ShowError(message);
    return false;
  }
  OnPostLoadXexImage();

  // Only for images that ask for this heap. It is set up in the runtime's guest memory, after the
  // image is loaded and before OnPostSetup.
  if (image_info_.crt_heap) {
    if (!kernel::crt::InitHeap(cvar::xrtcrt_heap_size_mb(), *runtime_->memory())) {
      XRT_LOG_ERROR(CoreLog(), "Failed to initialize xrtcrt heap");
      return false;
    }
  }
  OnPostSetup();
  return true;
}

// True lets the title have the input. With no open dialog it always does; with one, a drawer that
// withholds input blocks it outright, and otherwise the title gets it only while ImGui does not
// want to capture it.
bool XrtApp::InputActive() const {
  const ui::ImGuiDrawer* drawer = imgui_drawer_.get();
  if (!drawer || !drawer->HasOpenDialog()) return true;
  if (drawer->WithholdsInput()) return false;
  return !drawer->WantsInputCapture();
}

void XrtApp::LaunchModule() {
  // Deferred, so the current UI call, such as OnInitialize, returns before the guest thread
  // starts.
  app_context_.CallInUIThreadDeferred([this] { Launch(); });
}

void XrtApp::Launch() {
  // Made here and not with the other overlays because it needs the runtime. The check keeps a
  // dialog that already exists.
  if (!achievement_notification_) {
    if (std::unique_ptr<ui::AchievementNotificationDialog> made = CreateAchievementNotification()) {
      achievement_notification_ = std::move(made);
    }
  }
  // An id of 0 means "not registered", here and in OnDestroy, so the callback is registered at
  // most once at a time.
  if (notification_callback_id_ == 0 && achievement_notification_ && runtime_ &&
      runtime_->kernel_state()) {
    // The callback holds the dialog weakly: an event that arrives after OnDestroy has released it
    // finds nothing to lock and is dropped.
    std::weak_ptr<ui::AchievementNotificationDialog> weak = achievement_notification_;
    system::AchievementManager* manager = runtime_->kernel_state()->achievement_manager();
    notification_callback_id_ = manager->RegisterNotificationCallback(
        [weak](const system::AchievementEvent& event) {
          if (auto notification = weak.lock()) {
            notification->Notify(
                ui::AchievementInfo{event.achievement_id, event.name, event.description, 0, true});
          }
        });
  }

  OnPreLaunchModule();
  kernel::object_ref<system::XThread> thread = runtime_->PrepareModuleLaunch();
  if (!thread) {
    XRT_LOG_ERROR(CoreLog(), "Failed to launch module");
    app_context_.QuitFromUIThread();
    return;
  }
  // Done while the guest thread is prepared but not yet resumed, so this call comes before any
  // code of that thread runs. It is skipped without a cache folder or with a title id of 0.
  if (system::IGraphicsSystem* graphics = runtime_->graphics_system();
      graphics && !runtime_->cache_root().empty()) {
    if (const uint32_t title_id = runtime_->kernel_state()->title_id(); title_id != 0) {
      XRT_LOG_INFO(CoreLog(), "Initializing shader storage for title {:08X}...", title_id);
      graphics->InitializeShaderStorage(runtime_->cache_root(), title_id, true);
    }
  }
  // The last chance for the application to adjust the thread before it runs.
  OnModuleThreadPrepared(thread.get());
  thread->Resume();

  // Waiting on a thread of its own keeps the UI loop free. The lambda owns the guest thread's
  // reference and is mutable so that it can release it before it ends, and so before the join in
  // OnDestroy returns and the runtime goes.
  module_waiter_ = std::thread([this, thread = std::move(thread)]() mutable {
    thread->Wait(0, 0, false, nullptr);
    OnModuleThreadExited(thread.get());
    XRT_LOG_INFO(CoreLog(), "Execution complete");
    // Quitting has to happen on the UI thread, so it is posted there. When the window is already
    // closing, EndAsClosed ends the process and no quit is needed.
    if (!closing()) {
      app_context_.CallInUIThread([this] { app_context_.QuitFromUIThread(); });
    }
    thread.reset();
  });
}

// OnInitialize has long returned true when this is called, so a failure can no longer be reported
// through its result and quits the application instead. Once closing has begun, the call does
// nothing.
XrtApp::ResumeCallback XrtApp::MakeResumeCallback() {
  return [this](PathConfig paths) {
    if (closing()) return;
    if (ConstructRuntime(paths)) {
      LaunchModule();
    } else {
      app_context_.QuitFromUIThread();
    }
  };
}

// --- Window events ----------------------------------------------------------

void XrtApp::OnResize(ui::Window& window) {
  // A window that is not open counts as 0 by 0.
  const uint32_t width = window.IsOpen() ? window.client_width() : 0;
  const uint32_t height = window.IsOpen() ? window.client_height() : 0;
  OnWindowResized(width, height);
  // Pixels are scaled to the base DPI and rounded up: at 144 DPI with a base of 96, 1280 pixels
  // give (122880 + 143) / 144 = 854 and 720 give exactly 480. A DPI of 0 is replaced by the base,
  // which also avoids dividing by zero.
  const uint32_t base_dpi = window.base_dpi();
  const uint32_t dpi = window.GetDpi() != 0 ? window.GetDpi() : base_dpi;
  OnWindowResizedDip((width * base_dpi + dpi - 1) / dpi, (height * base_dpi + dpi - 1) / dpi);
}

void XrtApp::OnDpiChanged(ui::Window& window) {
  // 144 DPI over a base of 96 gives a scale of 1.5; an unknown DPI of 0 gives 1.0.
  const uint32_t dpi = window.GetDpi() != 0 ? window.GetDpi() : window.base_dpi();
  OnDpiScaleChanged(static_cast<float>(dpi) / static_cast<float>(window.base_dpi()));
}

bool XrtApp::OnKeyDown(ui::Window&, const ui::KeyEvent& event) {
  return ui::ProcessKeyEvent(event);
}

// --- Shutdown ---------------------------------------------------------------

void XrtApp::OnClosing(ui::Window&) { EndAsClosed(); }

void XrtApp::EndAsClosed() {
  XRT_LOG_INFO(CoreLog(), "Window closing, shutting down...");
  // Set before the title is terminated, so the waiter, woken by the end of the guest thread, sees
  // it and posts no quit. The release store pairs with the acquire load in closing().
  closing_.store(true, std::memory_order_release);
  if (runtime_ && runtime_->kernel_state()) runtime_->kernel_state()->TerminateTitle();
  XRT_LOG_INFO(CoreLog(), "Title terminated; hard-exiting process.");
  // _Exit runs no destructors or atexit handlers, and OnDestroy is not reached, so whatever the
  // log still holds must be written out now.
  FlushLogging();
  // A recorded status of 3 ends the process with 3; the default of -1 means none and ends it with
  // 0.
  const int status = RecordedExitStatus();
  std::_Exit(status >= 0 ? status : 0);
}

void XrtApp::OnDestroy() {
  // The hook comes first, while the window, drawers, dialogs and runtime are all still there for
  // the derived class.
  OnShutdown();
  for (const char* bind : {"bind_debug_overlay", "bind_console", "bind_settings",
                           "bind_achievements", "bind_fullscreen"}) {
    ui::UnregisterBind(bind);
  }
  // Needs the kernel state, so it comes well before runtime_ is reset; clearing the id keeps a
  // second call from unregistering again.
  if (notification_callback_id_ != 0) {
    if (runtime_ && runtime_->kernel_state()) {
      runtime_->kernel_state()->achievement_manager()->UnregisterCallback(notification_callback_id_);
    }
    notification_callback_id_ = 0;
  }
  // The dialogs were built with a plain pointer to the ImGui drawer, so they go before it. The
  // ImGui drawer in turn uses the immediate drawer and goes before that one.
  achievement_notification_.reset();
  achievements_dialog_.reset();
  settings_dialog_.reset();
  console_dialog_.reset();
  debug_overlay_dialog_.reset();
  if (imgui_drawer_) {
    imgui_drawer_->SetPresenter(nullptr);
    imgui_drawer_->SetImmediateDrawer(nullptr);
    imgui_drawer_.reset();
  }
  if (immediate_drawer_) {
    immediate_drawer_->SetPresenter(nullptr);
    immediate_drawer_.reset();
  }
  if (runtime_) {
    runtime_->set_window(nullptr);
    runtime_->set_imgui_drawer(nullptr);
  }
  // The presenter belongs to the graphics system, so the window lets go of it while both still
  // exist.
  if (window_) window_->SetPresenter(nullptr);
  // The waiter uses this object and the guest thread, so it must finish before the window and the
  // runtime are freed. The join blocks until the guest thread has ended.
  if (module_waiter_.joinable()) module_waiter_.join();
  if (window_) {
    window_->RemoveInputListener(this);
    window_->RemoveListener(this);
    window_.reset();
  }
  // Last, because the steps above still reach the kernel state, the presenter and the guest thread
  // through it.
  runtime_.reset();
}

}  // namespace xrt
