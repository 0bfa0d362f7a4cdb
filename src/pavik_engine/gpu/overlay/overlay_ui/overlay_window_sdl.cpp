#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_video.h>

#include <vector>

#include "src/pavik_engine/gpu/backend/native_window/native_window.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input_sdl.h"
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_window.h"

namespace pavik::gpu::overlay {
namespace {

SDL_WindowID g_window = 0;
OverlayInputQueue* g_queue = nullptr;

// Runs for every event SDL takes in, on the thread that pumps them; the
// event goes on to the program either way.
bool SDLCALL OverlayEventWatch(void* userdata, SDL_Event* event) {
  auto* queue = static_cast<OverlayInputQueue*>(userdata);
  SDL_Window* window = SDL_GetWindowFromID(g_window);
  const float density = window ? SDL_GetWindowPixelDensity(window) : 1.0f;
  std::vector<OverlayInputMessage> messages;
  TranslateSdlEvent(*event, g_window, SDL_GetModState(), density, messages);
  for (const OverlayInputMessage& input : messages) queue->Push(input);
  return true;
}

}  // namespace

bool FindOverlayWindow() {
  // The game window is the one the renderer draws into. It is taken by its
  // SDL window, not by the native handles the swap chain needs, so that a
  // window of SDL's window-less driver serves as well.
  if (g_window == 0) {
    if (SDL_Window* game = FindGameWindow()) g_window = SDL_GetWindowID(game);
  }
  return g_window != 0;
}

void HookOverlayWindow(OverlayInputQueue& queue) {
  if (g_queue) return;
  if (SDL_AddEventWatch(OverlayEventWatch, &queue)) g_queue = &queue;
}

void UnhookOverlayWindow() {
  if (!g_queue) return;
  SDL_RemoveEventWatch(OverlayEventWatch, g_queue);
  g_queue = nullptr;
}

bool OverlayWindowClientSize(int32_t& width, int32_t& height) {
  SDL_Window* window = SDL_GetWindowFromID(g_window);
  int pixel_width = 0;
  int pixel_height = 0;
  if (!window || !SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height)) return false;
  width = pixel_width;
  height = pixel_height;
  return true;
}

}  // namespace pavik::gpu::overlay
