/*
 * Fills in the application's start-up and shut-down hooks and passes the work on to the program's
 * other modules. The settings pick the path: a shader dump ends the run once the main image is
 * loaded, while a normal run goes on to start the renderer's helpers and install the content
 * packages. Much of it depends on RendererIsPavik, which has to give the same answer throughout a
 * run, because OnShutdown uses it to decide whether to stop what was started earlier.
 */
#include "src/main/orvane_app.h"

#include "generated/default/image.h"
#include "shader_recompiler/tools/shader_dump_tool.h"
#include "shader_recompiler/tools/shader_translate_tool.h"
#include "src/dev/input_script/input_script.h"
#include "src/launcher/launcher_dialog/launcher_font.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "src/main/dlc_install.h"
#include "src/main/frame_capture.h"
#include "src/main/main_image.h"
#include "src/main/orvane_ini.h"
#include "src/main/program_settings.h"
#include "src/main/renderer_choice.h"
#include "src/main/shader_tool_modes.h"
#include "src/main/title_exit.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "src/pavik_engine/gpu/overlay/app_integration/app_integration.h"
#include "src/pavik_engine/orvane_pavik_vblank/orvane_pavik_vblank.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/immediate_drawer.h"
#include "xrt/ui/key_bindings.h"
#include "xrt/ui/window.h"

namespace orvane {
namespace {

using xrt::CoreLog;

// Wraps the shader tools in plain functions, so that the tool modes work with their own request
// and result types. The translate request is passed on by position, so its order must match the
// tool's structure.
ShaderTools AvailableShaderTools() {
  ShaderTools tools;
  tools.translate_shaders = [](const ShaderTranslateRequest& request, std::string& error) {
    return pavik_tool::TranslateShaders({request.dump_folder, request.output_file,
                                         request.common_header, request.hlsl_dump_folder,
                                         request.dxcompiler},
                                        error);
  };
  tools.dump_shaders = [](xrt::Runtime& runtime, const std::filesystem::path& folder,
                          ShaderDumpStats& stats, std::string& error) {
    pavik_tool::DumpResult result;
    const bool dumped = pavik_tool::DumpShaders(runtime, folder, result, error);
    // The counts and notes are handed over even when the dump failed, so the caller can still
    // report them.
    stats = {result.occurrences, result.unique, result.rejected, std::move(result.notes)};
    return dumped;
  };
  tools.write_shader_stamp = [](const std::filesystem::path& folder, std::string& error) {
    return launcher::WriteShaderStamp(folder, &error);
  };
  tools.build_stamp_text = [] { return launcher::BuildStampText(); };
  tools.hard_exit = [](int32_t exit_code) { pavik_tool::HardExit(exit_code); };
  return tools;
}

}  // namespace

// MainImageInfo runs before the base class is constructed, so the mapping table and its
// registrations exist before any hook of this class can be called.
OrvaneApp::OrvaneApp(xrt::ui::WindowedAppContext& app_context)
    : xrt::XrtApp(app_context, kAppName, MainImageInfo(), "") {}

OrvaneApp::~OrvaneApp() = default;

std::unique_ptr<xrt::XrtApp> CreateOrvaneApp(xrt::ui::WindowedAppContext& app_context) {
  return std::make_unique<OrvaneApp>(app_context);
}

AppFactory GetAppFactory() { return &CreateOrvaneApp; }

void OrvaneApp::OnLoadIniSettings(xrt::PathConfig& paths) {
  LoadOrvaneIni(xrt::filesystem::GetExecutableFolder(), paths);
}

bool OrvaneApp::SaveConfig() { return SaveOrvaneIni(xrt::filesystem::GetExecutableFolder()); }

// Gathers the stamp and translate settings for the modes that need no game. The shader dump isn't
// among them: it reads the loaded images and so waits for OnPostLoadXexImage.
void OrvaneApp::OnPostInitLogging() {
  StartupToolSettings settings;
  settings.stamp_folder = orvane_pavik_stamp();
  settings.translate_folder = orvane_pavik_translate();
  settings.translate_out = orvane_pavik_translate_out();
  settings.translate_common = orvane_pavik_translate_common();
  settings.translate_hlsl = orvane_pavik_translate_hlsl();
  settings.dxcompiler = orvane_pavik_dxcompiler();
  RunStartupToolModeAndExit(settings, AvailableShaderTools());
}

void OrvaneApp::OnPreSetup(xrt::RuntimeConfig& config) {
  // The default is filled in before ResetStartState below; the other way round, a plug-in cleared
  // there would come back as "xenos".
  if (config.gpu_plugin.empty()) config.gpu_plugin = "xenos";
  config.main_image_code = &main_image::ThisImage();
  xrt::cvar::SetFlagByName("mnk_mode", "true");
  xrt::cvar::SetFlagByName("mnk_mouse_capture", "false");
  // The plain set-up keeps the "xenos" plug-in for a dump run under the
  // default renderer, which is then loaded and set up on the UI context
  // before the main image loads. The shader tool modes run on a context
  // without windows (see the program's entry), on which a GPU plug-in has
  // nothing to present to; and a dump reads the loaded images and ends
  // before anything is drawn. So a dump run loads no GPU plug-in, whichever
  // renderer is chosen.
  if (RendererIsPavik() || !orvane_pavik_dump_shaders().empty()) {
    pavik::gpu::ResetStartState(config);
  }
  if (RendererIsPavik()) {
    XRT_LOG_INFO(CoreLog(),
                 "Renderer: Pavik (orvane_renderer = pavik); the xenos plugin is not loaded");
  }
}

void OrvaneApp::OnSetupFonts(ImFontAtlas* atlas) { launcher::LoadLauncherFont(atlas); }

void OrvaneApp::OnCreateDialogs(xrt::ui::ImGuiDrawer*) {
  // The application is published before the key is bound, because the Escape handler is called
  // without a pointer to it. The F2 handler captures `this` instead.
  title_exit_state().current_app.store(this);
  xrt::ui::RegisterBind("bind_title_exit", "Escape", "Exit the game from the title screen",
                        [] { OnTitleExitKey(); });
  xrt::ui::RegisterBind("bind_launcher", "F2", "Open the settings screen (renderer, display, DLC)",
                        [this] { OpenSettingsScreen(); });
}

// The overlay drawer belongs to the Pavik renderer; with any other renderer the program has none
// of its own to offer.
std::unique_ptr<xrt::ui::ImmediateDrawer> OrvaneApp::CreateHostImmediateDrawer() {
  if (RendererIsPavik()) return pavik::gpu::MakeOverlayDrawer();
  return nullptr;
}

void OrvaneApp::OnPostLoadXexImage() {
  const std::optional<int32_t> dump_result =
      RunShaderDumpMode(*runtime(), orvane_pavik_dump_shaders(), AvailableShaderTools());
  // No result means that no dump was asked for, and the start-up goes on. A result of 0 is still a
  // result and ends the run.
  if (!dump_result) return;
  // The status is recorded before the exit is requested, so that the shut-down can't read the
  // initial -1.
  exit_status_ = *dump_result;
  RequestExit("shader dump done");
}

void OrvaneApp::OnPostSetup() {
  // The capture takes its frame from the Pavik renderer, so a capture path has no effect with
  // another one. The input script runs with either.
  if (RendererIsPavik()) {
    pavik_vblank::Start();
    StartPavikCapture();
  }
  if (!orvane_input_script().empty()) dev::StartInputScript(orvane_input_script());
}

void OrvaneApp::StartPavikCapture() {
  const std::string& path = orvane_pavik_capture_path();
  if (path.empty()) return;
  // The thread borrows capture_stop_, a member, so it must be joined before this object goes.
  // Destroying a std::thread that is still joinable would also terminate the program.
  capture_thread_ = StartFrameCapture(path, orvane_pavik_capture_after_s(), capture_stop_);
}

void OrvaneApp::OnPreLaunchModule() {
  if (window()) window()->SetTitle(kGameWindowTitle);
  InstallBundledDlc();
}

// Without a kernel state the content manager is passed as null, which InstallDlcPackages takes as
// nothing to do.
void OrvaneApp::InstallBundledDlc() {
  xrt::system::KernelState* kernel = xrt::system::kernel_state();
  InstallDlcPackages(BundledDlcFolder(), kernel ? kernel->content_manager() : nullptr);
}

void OrvaneApp::OnWindowResized(uint32_t, uint32_t) {
  if (RendererIsPavik()) pavik::gpu::NotifyWindowResized();
}

// Stops things in dependency order: the input script first, then the capture thread and the
// vblank, and the renderer last, because the capture may still be waiting on it for a frame.
void OrvaneApp::OnShutdown() {
  dev::StopInputScript();
  if (RendererIsPavik()) {
    // The flag has to be set before the join; otherwise a capture set for 60 s would hold up the
    // exit for the rest of that time. Even so the join can take about 2 s if the thread is already
    // waiting for a frame. Without a capture path there is no thread to join.
    capture_stop_.store(true);
    if (capture_thread_.joinable()) capture_thread_.join();
    pavik_vblank::Stop();
    pavik::gpu::StopRenderer();
  }
}

}  // namespace orvane
