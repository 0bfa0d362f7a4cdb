// The menu item base: what every entry a focus navigator moves over starts
// with. The derived items give it a rectangle and react to focus and
// activation.

#include "generated/default/widgets/focus_navigator.h"

namespace orvane::main_image {
namespace {

// An item starts enabled, unfocused, focusable, hit by the pointer and
// without a shortcut; its next link and own flag bytes are left alone.
void TaskGroupBConstructor(GuestContext& c, gp<TaskGroupB> item) {
  ConstructTaskGroup(c, item.at<TaskGroup>());
  item->group.task.vtable = c.Address(sym::TaskGroupB_vtable);
  item->owner = 0;
  item->enabled = 1;
  item->focused = 0;
  item->unfocusable = 0;
  item->pointer_ignored = 0;
  item->button_mask = 0;
}

void RequestFocus(GuestContext& c, gp<TaskGroupB> item) { SetFocus(c, gp<TaskGroupC>(item->owner), item); }

// Logical bit 1 alone is the item's shortcut.
void SetShortcutBit1(GuestContext&, gp<TaskGroupB> item) { item->button_mask = uint32_t{1} << 1; }

}  // namespace

XRT_GUEST_ROUTINE(sym::TaskGroupB_TaskGroupB, TaskGroupBConstructor);
XRT_GUEST_ROUTINE(sym::TaskGroupB_RequestFocus, RequestFocus);
XRT_GUEST_ROUTINE(sym::TaskGroupB_SetShortcutBit1, SetShortcutBit1);

}  // namespace orvane::main_image
