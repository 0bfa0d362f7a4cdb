#pragma once
// Where the application shell starts and stops the Pavik renderer: the host
// device, the overlay UI, the overlay callback through which every present
// draws the runtime's dialogs, and the overlay pump, which keeps those
// dialogs drawn (and the picture re-presented) while the game presents
// nothing. Until the game has its device the pump's frames follow the
// display's refresh and wait while nothing changes (pump_pacing.h). Called
// by the shell only when the Pavik renderer is chosen.

#include <functional>
#include <memory>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "xrt/ui/presenter.h"

namespace xrt {
struct RuntimeConfig;
}
namespace xrt::ui {
class ImGuiDrawer;
class ImmediateDrawer;
class WindowedAppContext;
}  // namespace xrt::ui

namespace pavik::gpu {

// The runtime's ImGui drawer, or null while there is none.
using ImGuiDrawerSource = std::function<xrt::ui::ImGuiDrawer*()>;

// Creates the host device on the active back end, starts the overlay UI,
// installs the overlay callback and (re)starts the overlay pump. False, with
// nothing started, when the host device cannot be created. UI thread.
bool StartRenderer(xrt::ui::WindowedAppContext& app_context, ImGuiDrawerSource drawer_source);
// Ends the pump, stops the overlay UI and shuts the renderer down. UI thread.
void StopRenderer();
// The immediate drawer the runtime's ImGui drawer draws through.
std::unique_ptr<xrt::ui::ImmediateDrawer> MakeOverlayDrawer();
// The next present rebuilds the swap chain.
void NotifyWindowResized();
// Keeps the runtime from loading a GPU plug-in.
void ResetStartState(xrt::RuntimeConfig& config);

// What the pump draws the runtime's dialogs into: the render target's size,
// no presenter.
class AppUIDrawContext final : public xrt::ui::UIDrawContext {
 public:
  AppUIDrawContext(uint32_t width, uint32_t height) : xrt::ui::UIDrawContext(nullptr, width, height) {}
};

// One pump tick on the UI thread: the runtime's dialogs drawn into the
// overlay frame (or the frame dropped when nothing was drawn), then a
// stalled re-present.
void OverlayPumpTick(const ImGuiDrawerSource& drawer_source);

}  // namespace pavik::gpu
