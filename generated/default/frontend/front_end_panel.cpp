// The front-end panel's item 4 hidden again, as the root state machine's
// notices leave it.

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {

void HidePanelItem4(GuestContext&, gp<StageOverlay> panel) {
  const gp<NamedItem> item(panel->item4.get());
  if (!panel->item4_shown || !item) return;

  panel->item4_shown = 0;
  item->task.hidden = 1;
  // The item's root part is no longer shown; an item without parts has
  // nothing to switch off.
  GuestVector& parts = item->layout.parts;
  if (parts.first.get() == parts.last.get()) return;
  gp<LayoutPart>(parts.first.get())->base.visible = 0;
}

XRT_GUEST_ROUTINE(sym::FrontEndPanelTask_HideItem4, HidePanelItem4);

}  // namespace orvane::main_image
