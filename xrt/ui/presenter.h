#pragma once
// Painting a window: a presenter shows the picture of a window and paints
// the UI drawers (the ImGui drawer among them) over it; a graphics provider
// makes the immediate drawers that draw with the presenter's renderer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "xrt/ui/immediate_drawer.h"

namespace xrt::ui {

// What a UI drawer draws into: the presenter (none when the drawing is not
// for a presenter) and the render target's size in pixels.
class UIDrawContext {
 public:
  UIDrawContext(Presenter* presenter, uint32_t render_target_width, uint32_t render_target_height)
      : presenter_(presenter),
        render_target_width_(render_target_width),
        render_target_height_(render_target_height) {}
  virtual ~UIDrawContext() = default;

  Presenter* presenter() const { return presenter_; }
  uint32_t render_target_width() const { return render_target_width_; }
  uint32_t render_target_height() const { return render_target_height_; }

 private:
  Presenter* presenter_;
  uint32_t render_target_width_;
  uint32_t render_target_height_;
};

class UIDrawer {
 public:
  virtual ~UIDrawer() = default;
  virtual void Draw(UIDrawContext& context) = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;

  // UI drawers are painted in ascending z order (equal orders in the order
  // they were added). Not owned; UI thread.
  void AddUIDrawer(UIDrawer* drawer, size_t z_order);
  void RemoveUIDrawer(UIDrawer* drawer);

  // Asks for the window to be painted again soon (coalesced). UI thread.
  virtual void RequestUIPaint() = 0;

 protected:
  // Has every UI drawer draw into `context`, in z order.
  void DrawUIDrawers(UIDrawContext& context);

 private:
  std::vector<std::pair<size_t, UIDrawer*>> ui_drawers_;
};

class GraphicsProvider {
 public:
  virtual ~GraphicsProvider() = default;
  // An immediate drawer on the provider's renderer; nothing when it can't.
  virtual std::unique_ptr<ImmediateDrawer> CreateImmediateDrawer() = 0;
};

}  // namespace xrt::ui
