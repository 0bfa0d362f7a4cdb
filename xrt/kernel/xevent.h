#pragma once
// Events. A manual-reset event stays signalled until it is reset and releases
// every waiter; an auto-reset event releases one waiter and is non-signalled
// again.

#include <cstdint>

#include "xrt/kernel/xobject.h"

namespace xrt::kernel {

class XEvent final : public system::XObject {
 public:
  static constexpr ObjectType kObjectType = ObjectType::kEvent;

  XEvent(bool manual_reset, bool initial_state);

  // Each returns the state before the call (1 signalled, 0 not).
  int32_t Set();
  int32_t Reset();
};

}  // namespace xrt::kernel
