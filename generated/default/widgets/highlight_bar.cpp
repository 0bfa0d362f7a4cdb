// The bar that marks the player's own row on the online ranking screen: a
// widget of its own class, hidden until the screen places and shows it.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

gp<Widget> HighlightBarConstructor(GuestContext& c, gp<Widget> bar) {
  WidgetConstructor(c, bar, 0, 1);
  bar->group.task.vtable = c.Address(sym::HighlightBar_vtable);
  AssignText(c, bar.at<GuestString>(offsetof(Widget, name)), c.Address(sym::HighlightBar_Name));
  bar->size = MakeVec2(ImageFloat(c, sym::HighlightBar_Width), ImageFloat(c, sym::HighlightBar_Height));
  return bar;
}

XRT_GUEST_ROUTINE(sym::HighlightBar_HighlightBar, HighlightBarConstructor);

}  // namespace orvane::main_image
