/*
 * Keeps a list of callbacks and hands each event to a snapshot of it, so a callback can register
 * or unregister others while a notification is running.
 */
#include "xrt/runtime/achievement_manager.h"

#include <algorithm>

namespace xrt::system {

uint64_t AchievementManager::RegisterNotificationCallback(NotificationCallback callback) {
  std::lock_guard lock(mutex_);
  const uint64_t id = next_id_++;
  callbacks_.push_back(Registration{id, std::move(callback)});
  return id;
}

void AchievementManager::UnregisterCallback(uint64_t id) {
  // Taken before mutex_, the same order as in Notify; the opposite order could deadlock. The mutex
  // is recursive, so a callback may unregister itself from inside Notify.
  std::lock_guard notify(notify_mutex_);
  std::lock_guard lock(mutex_);
  std::erase_if(callbacks_, [id](const Registration& r) { return r.id == id; });
}

void AchievementManager::Notify(const AchievementEvent& event) {
  std::lock_guard notify(notify_mutex_);
  std::vector<Registration> callbacks;
  {
    std::lock_guard lock(mutex_);
    callbacks = callbacks_;
  }
  for (const Registration& registration : callbacks) {
    // A callback may have unregistered a later one.
    bool registered;
    {
      std::lock_guard lock(mutex_);
      registered = std::any_of(callbacks_.begin(), callbacks_.end(),
                               [&](const Registration& r) { return r.id == registration.id; });
    }
    if (registered && registration.callback) registration.callback(event);
  }
}

}  // namespace xrt::system
