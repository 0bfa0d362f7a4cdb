/*
 * Looks the game window up afresh on each call through SDL's list of windows and turns it into the
 * X11 or Wayland handles the renderer draws with. Both public getters start from FindGameWindow
 * and read sizes through PixelSize. The size callback stored in the render window keeps only the
 * window's id, so it holds no pointer that could go stale.
 */
#include <SDL3/SDL.h>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

bool PixelSize(SDL_WindowID id, int& width, int& height) {
  SDL_Window* window = SDL_GetWindowFromID(id);
  return window != nullptr && SDL_GetWindowSizeInPixels(window, &width, &height);
}

}  // namespace

SDL_Window* FindGameWindow() {
  int count = 0;
  SDL_Window** windows = SDL_GetWindows(&count);
  if (windows == nullptr) return nullptr;
  SDL_Window* found = nullptr;
  for (int i = 0; i < count && found == nullptr; ++i) {
    const SDL_WindowFlags flags = SDL_GetWindowFlags(windows[i]);
    if ((flags & SDL_WINDOW_HIDDEN) == 0 && SDL_GetWindowParent(windows[i]) == nullptr) found = windows[i];
  }
  // Only the array is the caller's to free; the windows listed in it stay SDL's, so `found`
  // remains usable after this.
  SDL_free(windows);
  return found;
}

bool GetNativeRenderWindow(rhi::RenderWindow& window) {
  window = {};
  SDL_Window* game = FindGameWindow();
  const SDL_PropertiesID properties = game != nullptr ? SDL_GetWindowProperties(game) : 0;
  if (properties != 0) {
    window.x11Display = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
    window.x11Window =
        static_cast<unsigned long>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    window.waylandDisplay = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_DISPLAY_POINTER, nullptr);
    window.waylandSurface = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr);
  }
  // The display pointers do not decide: without an X11 window number or a Wayland surface there is
  // nothing to draw into, so a window of another video driver also counts as none.
  if (window.x11Window == 0 && window.waylandSurface == nullptr) {
    window = {};
    PAVIK_LOG_ERROR("No game window yet");
    return false;
  }
  // By id, so that a window closed in the meantime reads as 0 x 0.
  const SDL_WindowID id = SDL_GetWindowID(game);
  window.clientSize = [id](uint32_t& width, uint32_t& height) {
    int w = 0;
    int h = 0;
    if (!PixelSize(id, w, h)) w = h = 0;
    width = static_cast<uint32_t>(w > 0 ? w : 0);
    height = static_cast<uint32_t>(h > 0 ? h : 0);
  };
  return true;
}

bool GetNativeRenderWindowSize(int32_t& width, int32_t& height) {
  SDL_Window* game = FindGameWindow();
  int w = 0;
  int h = 0;
  if (game == nullptr || !PixelSize(SDL_GetWindowID(game), w, h)) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace pavik::gpu
