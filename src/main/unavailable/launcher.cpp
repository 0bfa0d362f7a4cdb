/*
 * Answers launcher requests without a dialog: Open logs a warning that names the wanted screen and
 * returns null, and the font loader leaves the atlas untouched.
 */
#include "src/main/unavailable/launcher.h"

#include "xrt/base/logging.h"

namespace orvane::launcher {
namespace {

spdlog::logger* CoreLog() { return xrt::GetLoggerRaw("core"); }

}  // namespace

LauncherDialog* open_launcher_dialog = nullptr;

LauncherDialog* LauncherDialog::Open(xrt::ui::ImGuiDrawer*, Env, int32_t page_mode) {
  XRT_LOG_WARN(CoreLog(),
               "Launcher: not available in this build, so no {} screen",
               page_mode == kSettingsPage ? "settings" : "setup");
  return nullptr;
}

void LoadLauncherFont(ImFontAtlas*) {}

}  // namespace orvane::launcher
