/*
 * Paints a window's UI with an SDL renderer that the presenter owns from creation to destruction.
 * A paint request queues a deferred call on the UI thread, which ends in the same paint a caller
 * can run directly. That call holds a weak reference to the presenter, so when it runs after the
 * presenter is gone it does nothing.
 */
#include "xrt/ui/sdl_renderer_presenter.h"

#include <SDL3/SDL_render.h>

#include "xrt/ui/sdl_renderer_immediate_drawer.h"
#include "xrt/ui/ui_log.h"
#include "xrt/ui/window.h"
#include "xrt/ui/windowed_app_context.h"

namespace xrt::ui {

std::unique_ptr<SDLRendererPresenter> SDLRendererPresenter::Create(Window& window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window.sdl_window(), nullptr);
  if (!renderer) {
    XRT_LOG_ERROR(UILog(), "SDL has no renderer for the window: {}", SDL_GetError());
    return nullptr;
  }
  // Paced by the display where the renderer can be; a renderer that can't be
  // still paints correctly.
  SDL_SetRenderVSync(renderer, 1);
  return std::unique_ptr<SDLRendererPresenter>(new SDLRendererPresenter(window, renderer));
}

SDLRendererPresenter::SDLRendererPresenter(Window& window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), alive_(std::make_shared<SDLRendererPresenter*>(this)) {}

SDLRendererPresenter::~SDLRendererPresenter() { SDL_DestroyRenderer(renderer_); }

void SDLRendererPresenter::RequestUIPaint() {
  if (paint_pending_) return;
  // A refused call leaves the flag false, so a later request tries again. The call clears the flag
  // before it paints, so a drawer that asks for a paint while drawing gets another one.
  paint_pending_ = window_.app_context().CallInUIThreadDeferred(
      [alive = std::weak_ptr<SDLRendererPresenter*>(alive_)] {
        if (const auto presenter = alive.lock()) {
          (*presenter)->paint_pending_ = false;
          (*presenter)->Paint();
        }
      });
}

void SDLRendererPresenter::Paint() {
  if (!window_.IsOpen()) return;
  int width = 0;
  int height = 0;
  if (!SDL_GetCurrentRenderOutputSize(renderer_, &width, &height) || width <= 0 || height <= 0) {
    return;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  UIDrawContext context(this, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  DrawUIDrawers(context);
  SDL_RenderPresent(renderer_);
}

std::unique_ptr<ImmediateDrawer> SDLRendererPresenter::CreateImmediateDrawer() {
  return std::make_unique<SDLRendererImmediateDrawer>(renderer_);
}

}  // namespace xrt::ui
