#include "src/pavik_engine/gpu/overlay/app_integration/app_integration.h"

#include <SDL3/SDL_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/overlay/app_integration/pump_pacing.h"
#include "src/pavik_engine/gpu/overlay/app_integration/renderer_links.h"
#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_drawer.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/orvane_pavik_vblank.h"
#include "xrt/runtime/runtime.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/windowed_app_context.h"

namespace pavik::gpu {
namespace {

// The pump's tick while the game runs.
constexpr std::chrono::nanoseconds kGameTick{kPumpTickNs};

struct OverlayPumpFlags {
  std::atomic<bool> stop{true};
  // A posted tick has not finished yet.
  std::atomic<bool> busy{false};
  // Input or a window event came since the last paced tick.
  std::atomic<bool> input{false};
  // Where the last paced tick asked the pump to look next.
  std::atomic<uint64_t> next_look_ns{0};
  std::atomic<bool> look_on_input{false};
  // The pump thread waits here; whoever changes a flag above wakes it.
  std::mutex mutex;
  std::condition_variable wake;

  void Wake() {
    { const std::lock_guard lock(mutex); }
    wake.notify_all();
  }
};

// The game has made its device: its presents show the dialogs.
bool GameRunning() { return Video::Get().GuestDevice() != 0; }

// Runs for every event SDL takes in, on the thread that pumps them. Input
// and window events name a window; display events change what the window is
// shown on.
bool SDLCALL NoteInput(void* userdata, SDL_Event* event) {
  const bool display = event->type >= SDL_EVENT_DISPLAY_FIRST && event->type <= SDL_EVENT_DISPLAY_LAST;
  if (display || SDL_GetWindowFromEvent(event) != nullptr) {
    auto* flags = static_cast<OverlayPumpFlags*>(userdata);
    flags->input.store(true);
    flags->Wake();
  }
  return true;
}

// The pump thread and its flags; at exit a pump still running is stopped
// and joined.
//
// Two readings of the pump meet here. As the renderer's start describes it,
// the pump posts a tick every 16 ms from start to stop, whether or not
// anything on screen changes. The project decided later, for the launcher
// waiting on its setup page (it kept several cores of a software driver
// busy, as docs/building.md measures), that before the game has its device
// the ticks follow the display's refresh and wait for input, a window event
// or a dialog that wants a frame (pump_pacing.h). Once the game has its
// device the pump keeps the fixed 16 ms tick.
struct OverlayPump {
  OverlayPumpFlags flags;
  std::thread thread;
  bool watching_input = false;
  // UI thread only.
  PumpPacer pacer;

  ~OverlayPump() { StopThread(); }

  void StopThread() {
    flags.stop.store(true);
    flags.Wake();
    if (thread.joinable()) thread.join();
    if (watching_input) SDL_RemoveEventWatch(NoteInput, &flags);
    watching_input = false;
  }

  void Start(xrt::ui::WindowedAppContext& app_context, ImGuiDrawerSource drawer_source) {
    StopThread();
    flags.stop.store(false);
    flags.busy.store(false);
    flags.input.store(false);
    flags.next_look_ns.store(0);
    flags.look_on_input.store(false);
    pacer = PumpPacer();
    watching_input = SDL_AddEventWatch(NoteInput, &flags);
    thread = std::thread([this, &app_context, source = std::move(drawer_source)] {
      while (!flags.stop.load()) {
        if (!flags.busy.exchange(true)) {
          app_context.CallInUIThreadDeferred([this, source] {
            if (GameRunning()) {
              OverlayPumpTick(source);
            } else {
              PacedTick(source);
            }
            flags.busy.store(false);
            flags.Wake();
          });
        }
        WaitForNextLook();
      }
    });
  }

  // UI thread: a frame when the pacer has one due, and when to look next.
  void PacedTick(const ImGuiDrawerSource& source) {
    const xrt::ui::ImGuiDrawer* drawer = source();
    PumpLook look;
    look.now_ns = orvane::pavik_vblank::MonotonicNanoseconds();
    look.refresh_hz = orvane::pavik_vblank::DisplayRefreshRate();
    look.input = flags.input.exchange(false);
    look.wants_frame = drawer != nullptr && drawer->WantsFrame();
    const PumpStep step = pacer.Next(look);
    if (step.draw) OverlayPumpTick(source);
    flags.next_look_ns.store(step.next_look_ns);
    flags.look_on_input.store(step.look_on_input);
  }

  // Pump thread. While the game runs, one tick every 16 ms. Before, once the
  // posted tick has run, until the time it asked for, or input when it
  // asked for that; a tick the UI thread has not taken is waited for one
  // game tick at a time.
  void WaitForNextLook() {
    std::unique_lock lock(flags.mutex);
    if (GameRunning()) {
      flags.wake.wait_for(lock, kGameTick, [this] { return flags.stop.load(); });
      return;
    }
    if (!flags.wake.wait_for(lock, kGameTick, [this] { return flags.stop.load() || !flags.busy.load(); })) {
      return;
    }
    const uint64_t now = orvane::pavik_vblank::MonotonicNanoseconds();
    const uint64_t next = flags.next_look_ns.load();
    if (next <= now) return;
    flags.wake.wait_for(lock, std::chrono::nanoseconds(next - now),
                        [this] { return flags.stop.load() || (flags.look_on_input.load() && flags.input.load()); });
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

bool StartRenderer(xrt::ui::WindowedAppContext& app_context, ImGuiDrawerSource drawer_source) {
  Video& video = Video::Get();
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
