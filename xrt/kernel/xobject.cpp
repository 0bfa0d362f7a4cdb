/*
 * Ends the life of kernel objects with their last reference and passes waits on to the dispatcher.
 * A single wait is a wait for any of one object, so its success result is index 0.
 */
#include "xrt/kernel/xobject.h"

#include "xrt/kernel/dispatcher.h"
#include "xrt/kernel/status.h"

namespace xrt::system {

XObject::XObject(kernel::ObjectType type, bool auto_reset) : type_(type), auto_reset_(auto_reset) {}

XObject::~XObject() = default;

void XObject::Release() {
  if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

uint32_t XObject::Wait(uint32_t, uint32_t, bool alertable, const int64_t* timeout) {
  XObject* const objects[] = {this};
  return kernel::Dispatcher::Wait(objects, kernel::WaitType::kAny, alertable, timeout);
}

uint32_t XObject::WaitMultiple(std::span<XObject* const> objects, kernel::WaitType wait_type,
                               uint32_t, uint32_t, bool alertable, const int64_t* timeout) {
  if (objects.empty() || objects.size() > kernel::kMaximumWaitObjects) {
    return kernel::kStatusInvalidParameter;
  }
  // One null entry refuses the whole list before any wait starts, so no signal has been taken.
  for (const XObject* object : objects) {
    if (!object) return kernel::kStatusInvalidParameter;
  }
  return kernel::Dispatcher::Wait(objects, wait_type, alertable, timeout);
}

}  // namespace xrt::system
