#include "src/pavik_engine/gpu/overlay/app_integration/app_integration.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/overlay/app_integration/renderer_links.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/windowed_app_context.h"

namespace pavik::gpu {
namespace {

struct OverlayPumpFlags {
  std::atomic<bool> stop{true};
  // A posted tick has not finished yet.
  std::atomic<bool> busy{false};
};

// The pump thread and its flags; at exit a pump still running is stopped
// and joined.
struct OverlayPump {
  OverlayPumpFlags flags;
  std::thread thread;

  ~OverlayPump() { StopThread(); }

  void StopThread() {
    flags.stop.store(true);
    if (thread.joinable()) thread.join();
  }

  void Start(xrt::ui::WindowedAppContext& app_context, ImGuiDrawerSource drawer_source) {
    StopThread();
    flags.stop.store(false);
    flags.busy.store(false);
    thread = std::thread([this, &app_context, source = std::move(drawer_source)] {
      while (!flags.stop.load()) {
        if (!flags.busy.exchange(true)) {
          app_context.CallInUIThreadDeferred([flags = &flags, source] {
            OverlayPumpTick(source);
            flags->busy.store(false);
          });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
    });
  }
};

OverlayPump g_pump;

}  // namespace

void OverlayPumpTick(const ImGuiDrawerSource& drawer_source) {
  xrt::ui::ImGuiDrawer* drawer = drawer_source();
  int32_t width = 0;
  int32_t height = 0;
  if (drawer && drawer->HasOpenDialog() && GetNativeRenderWindowSize(width, height) && width > 0 &&
      height > 0) {
    const uint64_t serial = OverlayFrameSerial();
    AppUIDrawContext context(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    drawer->Draw(context);
    if (OverlayFrameSerial() == serial) DropOverlayFrame();
  } else {
    DropOverlayFrame();
  }
  PresentStalledFrame();
}

bool StartRenderer(xrt::ui::WindowedAppContext& app_context, Backend backend, ImGuiDrawerSource drawer_source) {
  Video& video = Video::Get();
  video.backend = backend;
  ConnectDeviceCreationLinks();
  if (!video.CreateHostDevice()) {
    DisconnectRendererLinks();
    PAVIK_LOG_ERROR("Renderer initialisation failed");
    return false;
  }
  ConnectRendererLinks();
  overlay::UiThreadPoster poster = [&app_context](std::function<void()> call) {
    app_context.CallInUIThreadDeferred(std::move(call));
  };
  if (!overlay::Start(std::move(poster))) {
    PAVIK_LOG_WARN("Overlay input unavailable: no game window");
  }
  video.SetOverlayCallback([](rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer,
                              uint32_t width, uint32_t height) {
    DrawOverlayFrame(list, framebuffer, width, height);
  });
  g_pump.Start(app_context, std::move(drawer_source));
  return true;
}

void StopRenderer() {
  g_pump.StopThread();
  overlay::Stop();
  Video::Get().Shutdown();
  DisconnectRendererLinks();
}

std::unique_ptr<xrt::ui::ImmediateDrawer> MakeOverlayDrawer() { return std::make_unique<OverlayDrawer>(); }

void NotifyWindowResized() { Video::Get().RequestSwapChainRebuild(); }

void ResetStartState(xrt::RuntimeConfig& config) {
  config.graphics_system.reset();
  config.gpu_plugin.clear();
}

}  // namespace pavik::gpu
