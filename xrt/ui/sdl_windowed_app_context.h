#pragma once
// The SDL message loop: SDL's video and event support, the queued UI-thread
// calls woken by an SDL user event, and the events of each window handed to
// its Window.

#include <SDL3/SDL_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "xrt/ui/windowed_app_context.h"

namespace xrt::ui {

class Window;

class SDLWindowedAppContext final : public WindowedAppContext {
 public:
  SDLWindowedAppContext() = default;
  ~SDLWindowedAppContext() override;

  // Starts SDL's video and event support; false (with the reason logged) when
  // SDL can't, for example without a display.
  bool Initialize();
  // Once SDL video has started.
  bool SupportsWindows() const override { return initialized_; }

  // Handles events until QuitFromUIThread and returns its code. A quit
  // request of the system (a signal, the session ending) asks every window
  // to close, or ends the loop with 0 when no window is open.
  int RunMainMessageLoop() override;

 private:
  friend class Window;
  void AddWindow(Window* window);
  void RemoveWindow(Window* window);

  void NotifyUILoopOfPendingFunctions() override;
  void PlatformQuitFromUIThread() override;
  void PostWake();
  void HandleEvent(const SDL_Event& event);

  bool initialized_ = false;
  std::atomic<uint32_t> wake_event_type_{0};
  std::atomic<bool> wake_posted_{false};
  std::vector<Window*> windows_;
};

}  // namespace xrt::ui
