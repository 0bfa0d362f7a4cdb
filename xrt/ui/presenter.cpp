/*
 * Keeps a presenter's UI drawers sorted by z order, each at most once, and paints them from a copy
 * of the list.
 */
#include "xrt/ui/presenter.h"

#include <algorithm>

namespace xrt::ui {

void Presenter::AddUIDrawer(UIDrawer* drawer, size_t z_order) {
  RemoveUIDrawer(drawer);
  // Stops at the first greater order: adding 5 to 1, 5, 9 puts it after the 5 already there.
  auto position = std::find_if(ui_drawers_.begin(), ui_drawers_.end(),
                               [&](const auto& entry) { return entry.first > z_order; });
  ui_drawers_.insert(position, {z_order, drawer});
}

void Presenter::RemoveUIDrawer(UIDrawer* drawer) {
  std::erase_if(ui_drawers_, [&](const auto& entry) { return entry.second == drawer; });
}

void Presenter::DrawUIDrawers(UIDrawContext& context) {
  // A drawer may remove drawers while it draws.
  const auto drawers = ui_drawers_;
  for (const auto& [z_order, drawer] : drawers) {
    // Asks the live list, since a drawer removed during this pass may already be destroyed.
    const bool present =
        std::any_of(ui_drawers_.begin(), ui_drawers_.end(),
                    [drawer = drawer](const auto& entry) { return entry.second == drawer; });
    if (present) drawer->Draw(context);
  }
}

}  // namespace xrt::ui
