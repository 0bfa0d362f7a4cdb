/*
 * Ties guest calls to the objects that serve them. The constructor builds the overlapped queue and
 * the notification center, then registers exports that point to them; the destructor removes the
 * exports before those members die. The poller leads back here to look for controller changes.
 */
#include "xrt/xam/xam_system.h"

#include "xrt/input/input_system.h"
#include "xrt/xam/content_exports.h"
#include "xrt/xam/input_exports.h"
#include "xrt/xam/music_player_exports.h"
#include "xrt/xam/network_exports.h"
#include "xrt/xam/online_exports.h"
#include "xrt/xam/user_requests.h"
#include "xrt/xam/users.h"
#include "xrt/xam/video_exports.h"
#include "xrt/xam/xmem_exports.h"

namespace xrt::system::xam {

XamSystem::XamSystem(KernelState& kernel_state, input::InputSystem* input)
    : input_(input),
      overlapped_(kernel_state.memory().virtual_membase(), kernel_state.object_table()),
      notifications_(kernel_state.object_table()) {
  notifications_.SetPoller([this](uint32_t id) { PollControllers(id); });
  RegisterOverlappedExports(&overlapped_);
  RegisterNotificationExports(&notifications_);
  RegisterUserExports(&notifications_);
  RegisterInputExports(input_);
  RegisterVideoExports();
  RegisterContentExports(&overlapped_);
  RegisterOnlineExports(&overlapped_);
  RegisterUserRequestExports(&overlapped_);
  RegisterNetworkExports();
  RegisterMusicPlayerExports();
  RegisterXMemExports();
}

XamSystem::~XamSystem() {
  // Reverse order of registration, the overlapped queue's exports last.
  RemoveXMemExports();
  RemoveMusicPlayerExports();
  RemoveNetworkExports();
  RegisterUserRequestExports(nullptr);
  RegisterOnlineExports(nullptr);
  RegisterContentExports(nullptr);
  RemoveVideoExports();
  RemoveInputExports();
  RegisterUserExports(nullptr);
  RegisterNotificationExports(nullptr);
  RegisterOverlappedExports(nullptr);
}

void XamSystem::PollControllers(uint32_t id) {
  if (!input_ || (id != 0 && id != kNotifyInputDevicesChanged)) return;
  uint32_t mask = 0;
  for (uint32_t user = 0; user < input::kMaxUsers; ++user) {
    input::X_INPUT_STATE state{};
    // One bit per connected user: controllers 0 and 2 give 0b101.
    if (input_->GetState(user, &state) == input::kResultSuccess) mask |= 1u << user;
  }
  // The controllers are read before the lock is taken. Comparing and storing under it means that
  // two threads seeing the same new mask post it once.
  std::lock_guard lock(poll_mutex_);
  if (mask == connected_mask_) return;
  connected_mask_ = mask;
  notifications_.Post(kNotifyInputDevicesChanged, mask);
}

}  // namespace xrt::system::xam
