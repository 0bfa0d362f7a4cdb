#pragma once
// System notifications. Guest code creates listeners for areas of the
// system (a mask: 1 system, 2 online service, 0x20 music player, by bit
// `id >> 25` of a notification id) and takes what was posted to them one
// item per call, either the oldest of any id or the oldest of one id.
// Listeners are kernel objects that CloseHandle closes; they are never
// signalled.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "xrt/kernel/object_table.h"
#include "xrt/kernel/xobject.h"

namespace xrt::system::xam {

// Notification ids the game follows.
inline constexpr uint32_t kNotifySystemUi = 0x00000009;       // parameter: UI shown
inline constexpr uint32_t kNotifySigninChanged = 0x0000000A;  // parameter: users' mask
inline constexpr uint32_t kNotifyStorageDevicesChanged = 0x0000000B;
inline constexpr uint32_t kNotifyInputDevicesChanged = 0x00000012;
inline constexpr uint32_t kNotifyLiveConnectionChanged = 0x02000001;
inline constexpr uint32_t kNotifyLiveLinkStateChanged = 0x02000003;
inline constexpr uint32_t kNotifyLiveContentInstalled = 0x02000007;
inline constexpr uint32_t kNotifyPlayerControl = 0x0A000003;

// Area masks.
inline constexpr uint32_t kNotifyAreaSystem = 0x01;
inline constexpr uint32_t kNotifyAreaLive = 0x02;
inline constexpr uint32_t kNotifyAreaPlayer = 0x20;

inline constexpr uint32_t NotificationArea(uint32_t id) { return 1u << (id >> 25); }

struct Notification {
  uint32_t id;
  uint32_t parameter;
};

class NotificationListener;

// The open listeners: each is in the list from its creation until its last
// handle is closed.
struct ListenerList {
  std::mutex mutex;
  std::vector<NotificationListener*> listeners;
};

class NotificationListener final : public XObject {
 public:
  static constexpr kernel::ObjectType kObjectType = kernel::ObjectType::kNotificationListener;

  NotificationListener(std::shared_ptr<ListenerList> list, uint32_t area_mask);
  ~NotificationListener() override;

  uint32_t area_mask() const { return area_mask_; }
  void Add(const Notification& notification);
  // The oldest queued notification (of `id` when it is not 0), taken off
  // the queue.
  std::optional<Notification> Take(uint32_t id);

 private:
  const std::shared_ptr<ListenerList> list_;
  const uint32_t area_mask_;
  std::mutex mutex_;
  std::deque<Notification> queue_;
};

class NotificationCenter {
 public:
  // Asked before a listener is read for `id` (0: any), to post what
  // changed since the last time (controllers coming and going).
  using Poller = std::function<void(uint32_t id)>;

  explicit NotificationCenter(kernel::ObjectTable& handles)
      : handles_(handles), list_(std::make_shared<ListenerList>()) {}
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  void SetPoller(Poller poller) { poller_ = std::move(poller); }

  // A new listener with a handle of its own; a kernel status.
  uint32_t CreateListener(uint32_t area_mask, uint32_t* out_handle);
  // Queues the notification for every open listener of its area.
  void Post(uint32_t id, uint32_t parameter);
  // The next notification of the listener of `handle`; empty when none is
  // queued or the handle is no listener.
  std::optional<Notification> Next(uint32_t handle, uint32_t id);

 private:
  kernel::ObjectTable& handles_;
  Poller poller_;
  // Shared with the listeners, which may outlive the center.
  const std::shared_ptr<ListenerList> list_;
};

// Registers XNotifyCreateListener(area mask) -> handle or 0,
// XNotifyGetNext(listener, id, id out, parameter out) -> BOOL and
// XNotifyPositionUI(position) on `center`; null removes them.
void RegisterNotificationExports(NotificationCenter* center);

}  // namespace xrt::system::xam
