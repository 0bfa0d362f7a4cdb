#pragma once
// Achievements the title awards, handed to whoever shows them (the
// program's notification toast). Callbacks run on the thread that reports
// the award.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace xrt::system {

struct AchievementEvent {
  uint32_t user_index = 0;
  uint32_t achievement_id = 0;
  std::string name;         // UTF-8
  std::string description;  // UTF-8
};

class AchievementManager {
 public:
  using NotificationCallback = std::function<void(const AchievementEvent& event)>;

  // Returns the callback's id, never 0.
  uint64_t RegisterNotificationCallback(NotificationCallback callback);
  // Unknown ids are ignored. Once it returns the callback is not called again.
  void UnregisterCallback(uint64_t id);

  // Hands the event to every registered callback, in registration order.
  void Notify(const AchievementEvent& event);

 private:
  struct Registration {
    uint64_t id;
    NotificationCallback callback;
  };

  std::mutex mutex_;
  // Held while callbacks run, so unregistering waits for a running one.
  std::recursive_mutex notify_mutex_;
  std::vector<Registration> callbacks_;
  uint64_t next_id_ = 1;
};

}  // namespace xrt::system
