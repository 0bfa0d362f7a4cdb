/*
 * Answers the renderer's calls without creating a device: StartRenderer logs two errors and
 * returns false, MakeOverlayDrawer warns and returns null, and the stop, rebuild and
 * vertical-blank calls do nothing. The pavik_gpu_backend setting is still registered, and
 * ResetStartState still edits the configuration it is given.
 */
#include "src/main/unavailable/pavik_renderer.h"

#include <string>
#include <string_view>

#include "xrt/base/cvar.h"
#include "xrt/base/logging.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/immediate_drawer.h"

namespace pavik::gpu {
namespace {

spdlog::logger* GpuLog() { return xrt::GetLoggerRaw("pavik_gpu"); }

using xrt::cvar::FlagRegistrar;

// The back end the renderer creates its device on; read when it creates the
// device, so a change takes effect at the next start.
std::string g_gpu_backend = "d3d12";

// Must stay below g_gpu_backend: statics of one file are initialised in order of definition, and
// both callbacks use that string.
const FlagRegistrar g_gpu_backend_setting(
    [] {
      xrt::cvar::FlagEntry entry;
      entry.name = "pavik_gpu_backend";
      entry.category = "Cogwork/Graphics";
      entry.help = "The renderer's device back end";
      // Takes any text and reports success; the permitted values go to the registrar below
      // instead.
      entry.parse = [](std::string_view text) {
        g_gpu_backend = std::string(text);
        return true;
      };
      entry.format = [] { return g_gpu_backend; };
      entry.default_text = "d3d12";
      return entry;
    }(),
    {FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart),
     FlagRegistrar::allowed({"d3d12", "vulkan", "deko3d"})});

}  // namespace

bool StartRenderer(xrt::ui::WindowedAppContext&, std::function<xrt::ui::ImGuiDrawer*()>) {
  XRT_LOG_ERROR(GpuLog(), "[pavik] The Pavik renderer is not available in this build");
  XRT_LOG_ERROR(GpuLog(), "Renderer initialisation failed");
  return false;
}

void StopRenderer() {}

std::unique_ptr<xrt::ui::ImmediateDrawer> MakeOverlayDrawer() {
  XRT_LOG_WARN(GpuLog(), "[pavik] The Pavik renderer is not available in this build, so it has "
                         "no overlay drawer");
  return nullptr;
}

void RequestSwapChainRebuild() {}

void ResetStartState(xrt::RuntimeConfig& config) {
  config.graphics_system.reset();
  config.gpu_plugin.clear();
}

}  // namespace pavik::gpu

namespace orvane::pavik_vblank {

void Start() {}
void Stop() {}

}  // namespace orvane::pavik_vblank
