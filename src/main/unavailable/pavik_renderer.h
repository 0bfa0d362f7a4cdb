#pragma once
// The Pavik renderer as the program starts and stops it: its device and
// overlay, the vertical-blank thread, the overlay drawer, swap-chain
// rebuilds and the reset of the runtime configuration that keeps the GPU
// plug-in out.
//
// The renderer is not part of this build yet. Until it is, these calls say
// so in the log where they would do something the user sees, and answer
// "not available" (no device, no drawer); the program then runs without a
// picture, as it does when the renderer fails to start.

#include <functional>
#include <memory>

namespace xrt {
struct RuntimeConfig;
}
namespace xrt::ui {
class ImGuiDrawer;
class ImmediateDrawer;
class WindowedAppContext;
}  // namespace xrt::ui

namespace pavik::gpu {

// True when the renderer's device was created.
bool StartRenderer(xrt::ui::WindowedAppContext& context,
                   std::function<xrt::ui::ImGuiDrawer*()> imgui_drawer);
void StopRenderer();
// The renderer's overlay drawer; null when there is none.
std::unique_ptr<xrt::ui::ImmediateDrawer> MakeOverlayDrawer();
void RequestSwapChainRebuild();
// Empties the configuration's graphics system and GPU plug-in name.
void ResetStartState(xrt::RuntimeConfig& config);

}  // namespace pavik::gpu

namespace orvane::pavik_vblank {

void Start();
void Stop();

}  // namespace orvane::pavik_vblank
