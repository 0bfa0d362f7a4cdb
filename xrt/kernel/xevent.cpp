/*
 * Sets and resets an event by changing its signal state under the dispatcher lock; a manual-reset
 * event is an XObject without auto reset.
 */
#include "xrt/kernel/xevent.h"

#include <mutex>

#include "xrt/kernel/dispatcher.h"

namespace xrt::kernel {

XEvent::XEvent(bool manual_reset, bool initial_state)
    : XObject(kObjectType, !manual_reset) {
  signal_state_ = initial_state ? 1 : 0;
}

int32_t XEvent::Set() {
  Dispatcher::Guard guard;
  return Dispatcher::SetSignalState(guard, *this, 1);
}

int32_t XEvent::Reset() {
  Dispatcher::Guard guard;
  return Dispatcher::SetSignalState(guard, *this, 0);
}

}  // namespace xrt::kernel
