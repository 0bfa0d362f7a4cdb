// The widget operations that move a widget's state machine: into its
// closing state, or through its opening or close notification first.
// Widget classes reach them through their virtual tables.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

void EnterClosingState(GuestContext& c, gp<Widget> widget) {
  widget->state_routine = c.Address(sym::Widget_ClosingState);
}

void BeginOpen(GuestContext& c, gp<Widget> widget) {
  c.CallVirtual(widget, kWidgetSlotOpening);
  widget->state_routine = c.Address(sym::Widget_OpenedState);
}

void BeginClose(GuestContext& c, gp<Widget> widget) {
  c.CallVirtual(widget, kWidgetSlotCloseNotice);
  widget->state_routine = c.Address(sym::Widget_ClosingState);
}

XRT_GUEST_ROUTINE(sym::Widget_EnterClosingState, EnterClosingState);
XRT_GUEST_ROUTINE(sym::Widget_BeginOpen, BeginOpen);
XRT_GUEST_ROUTINE(sym::Widget_BeginClose, BeginClose);

}  // namespace orvane::main_image
