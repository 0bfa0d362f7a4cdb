#pragma once
// Painting a window with SDL's 2-D renderer, for when no GPU renderer paints
// it: each paint clears the window, has the UI drawers draw (through
// SDLRendererImmediateDrawer) and presents.

#include <memory>

#include "xrt/ui/presenter.h"

struct SDL_Renderer;

namespace xrt::ui {

class Window;

class SDLRendererPresenter final : public Presenter, public GraphicsProvider {
 public:
  // Nothing (with the reason logged) when SDL has no renderer for the window.
  // The window must outlive the presenter.
  static std::unique_ptr<SDLRendererPresenter> Create(Window& window);
  ~SDLRendererPresenter() override;
  SDLRendererPresenter(const SDLRendererPresenter&) = delete;
  SDLRendererPresenter& operator=(const SDLRendererPresenter&) = delete;

  // Paints once on the UI thread soon; requests until then are one paint.
  void RequestUIPaint() override;
  // Paints now. UI thread.
  void Paint();

  // Drawers made here draw with this presenter's renderer and must be gone
  // before it.
  std::unique_ptr<ImmediateDrawer> CreateImmediateDrawer() override;

 private:
  SDLRendererPresenter(Window& window, SDL_Renderer* renderer);

  Window& window_;
  SDL_Renderer* renderer_;
  bool paint_pending_ = false;
  std::shared_ptr<SDLRendererPresenter*> alive_;
};

}  // namespace xrt::ui
