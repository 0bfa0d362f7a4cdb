#pragma once
// The console's system services beyond the kernel that this part of the
// runtime keeps for guest code: asynchronous calls, notifications, the
// local user, the controllers, the video mode, content packages, the online
// services that fail, networking and memory compression. Made once the
// kernel state and the input system exist (the runtime's Setup makes it);
// registers its exports while it lives and must go before the kernel state.

#include <cstdint>
#include <mutex>

#include "xrt/kernel/kernel_state.h"
#include "xrt/xam/notifications.h"
#include "xrt/xam/overlapped.h"

namespace xrt::input {
class InputSystem;
}

namespace xrt::system::xam {

class XamSystem {
 public:
  // `input` may be null: then no controller is ever connected.
  XamSystem(KernelState& kernel_state, input::InputSystem* input);
  ~XamSystem();
  XamSystem(const XamSystem&) = delete;
  XamSystem& operator=(const XamSystem&) = delete;

  OverlappedQueue& overlapped() { return overlapped_; }
  NotificationCenter& notifications() { return notifications_; }

 private:
  // Posts "input devices changed" when the set of connected controllers
  // differs from the one last seen. Only looked at when the listener is
  // read for that notification (or for any), so that controller reads of
  // other callers don't start the frame's first read early.
  void PollControllers(uint32_t id);

  input::InputSystem* const input_;
  OverlappedQueue overlapped_;
  NotificationCenter notifications_;
  uint32_t connected_mask_ = 0;  // read by the threads that read listeners, one at a time
  std::mutex poll_mutex_;
};

}  // namespace xrt::system::xam
