#pragma once
// Fixture of the console services' hub tests: a services root bound as the
// game's with an empty hub, and fakes of the system's notifications, users,
// controllers, keyboard and storage devices that the tests script and that
// log what they were asked.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

class ConsoleHubTest : public MainImageTest {
 protected:
  ConsoleHubTest();

  // The handles the fake listeners get: kListenerBase + area.
  static constexpr uint32_t kListenerBase = 0x1000;
  static constexpr uint32_t kSystemListener = kListenerBase + 1;
  static constexpr uint32_t kLiveListener = kListenerBase + 2;
  static constexpr uint32_t kPlayerListener = kListenerBase + 0x20;

  // Queues a notification for one listener and id.
  void Notify(uint32_t listener, uint32_t id, uint32_t parameter = 0) {
    notifications_[{listener, id}].push_back(parameter);
  }
  size_t QueuedNotifications(uint32_t listener, uint32_t id) { return notifications_[{listener, id}].size(); }

  // A user's sign-in state and name.
  struct User {
    uint32_t state = 0;
    std::string name;
  };
  User users_[kNoUser];

  // A controller's gamepad and its keystroke, absent when not there.
  struct Pad {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t left_x = 0, left_y = 0, right_x = 0, right_y = 0;
  };
  struct Key {
    uint16_t virtual_key = 0;
    uint16_t flags = 0;
  };
  std::optional<Pad> pads_[4];
  void PokeGamepad(uint32_t at, const Pad& pad);
  std::optional<Key> keys_[4];

  // The storage devices the system finds, with their free bytes.
  std::map<uint32_t, uint64_t> devices_;

  // The hub's parts as the game reaches them (root, hub, part).
  uint32_t Hub() { return hub_; }
  void SetPart(size_t offset, uint32_t part) { Poke<uint32_t>(hub_ + uint32_t(offset), part); }
  // A settings record behind GameSettingsRoot with its screen settings.
  uint32_t SeedSettings();

  // The overlapped tasks' surroundings: wait texts (logged with their mode,
  // answer word relative to `task_base_`, time and style, freed with their
  // list), their closing, the result and the cancel of a call (logged with
  // whether the block `watched_` still lives; the call then ends with 1223).
  void SeedOverlappedTasks();
  // Runs the task's current state routine.
  void Step(uint32_t task);
  // The task has queued its ending: a callback task that sets its state.
  bool Finished(uint32_t task);
  uint32_t task_base_ = 0;
  uint32_t watched_ = 0;

  // The system calls made, in order, by name with their arguments.
  std::vector<std::string> imports_;

  uint32_t root_ = 0;
  uint32_t hub_ = 0;

 private:
  std::map<std::pair<uint32_t, uint32_t>, std::deque<uint32_t>> notifications_;
};

std::string Words(std::initializer_list<uint64_t> words);

}  // namespace orvane::main_image
