#include "xrt/ui/sdl_windowed_app_context.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>

#include <algorithm>

#include "xrt/ui/ui_log.h"
#include "xrt/ui/window.h"

namespace xrt::ui {
namespace {

// How long the loop sleeps at most before it looks for calls whose wake
// went astray.
constexpr int32_t kLostWakeCheckMs = 10;

}  // namespace

SDLWindowedAppContext::~SDLWindowedAppContext() {
  if (initialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SDLWindowedAppContext::Initialize() {
  if (initialized_) return true;
  // Closing a window is the application's decision, not SDL's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (!SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    XRT_LOG_ERROR(UILog(), "SDL video could not start: {}", SDL_GetError());
    return false;
  }
  const Uint32 type = SDL_RegisterEvents(1);
  if (type == 0) {
    XRT_LOG_ERROR(UILog(), "SDL has no event type left for the UI thread's calls");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  wake_event_type_.store(type);
  initialized_ = true;
  // Calls queued before SDL was up.
  if (HasPendingFunctions()) PostWake();
  return true;
}

void SDLWindowedAppContext::NotifyUILoopOfPendingFunctions() {
  if (!wake_posted_.exchange(true)) PostWake();
}

void SDLWindowedAppContext::PostWake() {
  const uint32_t type = wake_event_type_.load();
  if (type == 0) {
    // Not started yet: Initialize posts the wake.
    wake_posted_.store(false);
    return;
  }
  SDL_Event event{};
  event.type = type;
  if (!SDL_PushEvent(&event)) {
    wake_posted_.store(false);
    XRT_LOG_ERROR(UILog(), "Could not wake the UI thread: {}", SDL_GetError());
  }
}

void SDLWindowedAppContext::PlatformQuitFromUIThread() {
  // Wakes SDL_WaitEvent so that the loop sees the request.
  wake_posted_.store(true);
  PostWake();
}

int SDLWindowedAppContext::RunMainMessageLoop() {
  if (!initialized_) {
    XRT_LOG_ERROR(UILog(), "The message loop needs SDL video, which is not started");
    return 1;
  }
  while (!HasQuitFromUIThread()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kLostWakeCheckMs)) {
      HandleEvent(event);
      continue;
    }
    // On X11 the wait sleeps on the display connection's socket. When
    // another user of that connection (the Vulkan driver's presentation
    // threads share it) reads the wake off the socket between SDL's check
    // of its queue and the sleep, the wake waits unseen in the queue; so
    // the calls queued so far run after a short wait instead.
    if (HasPendingFunctions()) {
      wake_posted_.store(false);
      ExecutePendingFunctionsFromUIThread(false);
    }
  }
  return exit_code();
}

void SDLWindowedAppContext::HandleEvent(const SDL_Event& event) {
  if (event.type == wake_event_type_.load()) {
    wake_posted_.store(false);
    ExecutePendingFunctionsFromUIThread(false);
    return;
  }
  if (event.type == SDL_EVENT_QUIT) {
    bool any_open = false;
    for (Window* window : std::vector<Window*>(windows_)) {
      if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) continue;
      if (window->IsOpen()) {
        any_open = true;
        window->RequestClose();
      }
    }
    if (!any_open) QuitFromUIThread(0);
    return;
  }
  const SDL_Window* target = SDL_GetWindowFromEvent(&event);
  if (!target) return;
  for (Window* window : windows_) {
    if (window->sdl_window() == target) {
      window->HandleEvent(event);
      return;
    }
  }
}

void SDLWindowedAppContext::AddWindow(Window* window) { windows_.push_back(window); }

void SDLWindowedAppContext::RemoveWindow(Window* window) { std::erase(windows_, window); }

}  // namespace xrt::ui
