// Delivering a layout's queued events to its owner, once per frame after
// the geometry, and the layout class's own handling: every event goes on to
// the listeners registered with the layout.

#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

// By index, the end read again before each entry: a handler that queues an
// event has it delivered in the same pass, even when the queue's storage
// moves as it grows.
void DispatchLayoutEvents(GuestContext& c, gp<AnimatedLayout> layout) {
  GuestVector& queue = layout->events;
  if (queue.first == queue.last) return;
  for (uint32_t i = 0; i < (queue.last - queue.first) / sizeof(LayoutEvent); ++i) {
    const gp<LayoutEvent> event(queue.first + i * uint32_t(sizeof(LayoutEvent)));
    if (event->kind != 0) continue;
    c.CallVirtual(layout, kLayoutSlotEvent, event->first.get(), event->second.get());
  }
  queue.last = queue.first.get();
}

void ForwardEvent(GuestContext& c, gp<AnimatedLayout> layout, uint32_t first, uint32_t second) {
  const GuestVector& listeners = layout->listeners;
  for (uint32_t i = 0; i < (listeners.last - listeners.first) / 4; ++i) {
    c.CallVirtual(gp<uint32_t>(gp<be<uint32_t>>(listeners.first)[i]), kListenerSlotEvent, first, second);
  }
}

XRT_GUEST_ROUTINE(sym::DispatchLayoutEvents, DispatchLayoutEvents);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_ForwardEvent, ForwardEvent);

}  // namespace orvane::main_image
