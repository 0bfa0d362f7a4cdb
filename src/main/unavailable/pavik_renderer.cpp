#include "src/main/unavailable/pavik_renderer.h"

#include "xrt/base/logging.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/immediate_drawer.h"

namespace pavik::gpu {
namespace {

spdlog::logger* GpuLog() { return xrt::GetLoggerRaw("pavik_gpu"); }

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
