#pragma once
// Fixture of the save flow tests: the save data fixture with the user
// state, a fake storage device and content store behind doubles of the
// content tasks, and doubles of the text widgets that answer from a script.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/save/save_flows.h"
#include "generated/default/tests/save_data_test.h"

namespace orvane::main_image {

using Events = std::vector<std::string>;

// What a status word holds before a flow writes it.
inline constexpr int32_t kUntouched = 0x5150;

// The package size the fake XContentCalculateSize gives for `bytes`.
constexpr uint64_t PackageSize(uint64_t bytes) { return bytes + 0x10000; }

class SaveFlowTest : public SaveDataTest {
 protected:
  SaveFlowTest();

  static constexpr uint64_t kXuid = 0x0009000012345678;
  static constexpr uint16_t kYear = 2026;
  static constexpr uint32_t kDevice = 0x10;
  static constexpr uint64_t kRoomyDevice = 1u << 30;

  void SetActiveUser(uint32_t user);
  uint32_t Device();  // the storage device record
  // The chosen device and its state word.
  void ChooseDevice(uint32_t device, uint32_t state = kStorageDeviceChosen);

  gp<SaveDataStore> Store() { return gp<SaveDataStore>(Peek<uint32_t>(Addr(sym::SaveDataPointer))); }
  int32_t Status() { return Peek<int32_t>(status_); }
  // Frames the flow `task_` until its state routine word at `offset` names
  // `step`.
  void RunUntil(size_t offset, CodeSymbol step, int limit = 50);

  // One frame of a flow, as its owner's list updates it.
  void Frame(uint32_t task);
  bool Finished(uint32_t task) { return Peek<int32_t>(task + 8) == kTaskFinished; }
  // Frames until the flow has finished, at most `limit`; the frames run.
  int RunToEnd(uint32_t task, int limit = 400);

  // The devices the system finds, with their free bytes.
  std::map<uint32_t, uint64_t> devices_;
  bool xuid_fails_ = false;

  // The save file in the fake content store, none when empty.
  std::optional<std::vector<uint8_t>> file_;
  // A content task's result in place of the store's own; 0 for the store's.
  int32_t read_result_ = 0;
  int32_t size_result_ = 0;
  int32_t write_result_ = 0;
  // The names each content task was made with.
  std::vector<std::string> content_names_;

  // The answers the questions and notices give, in order; a widget
  // without one left answers "back".
  std::deque<int32_t> answers_;
  // What `StateMachineTask::CheckAndAdvance` says of the saving notice.
  bool notice_rested_ = true;

  // What happened, in order: "ask <text>", "notice <text>", "wait <text>",
  // "read", "size", "write", "close after".
  std::vector<std::string> events_;
  std::vector<uint32_t> widget_words_;  // of the last widget: input kind, answer word, delay, indicator
  std::vector<uint8_t> written_;

  uint32_t task_ = 0;    // the flow under test
  uint32_t status_ = 0;  // its creator's status word, kUntouched at first

 private:
  uint32_t widget_table_ = 0;
  uint32_t content_table_ = 0;
  uint32_t user_ = 0;
  struct ContentOp {
    std::string kind;
    uint32_t buffer = 0, size = 0, result = 0, count = 0;
  };
  std::map<uint32_t, ContentOp> content_ops_;
  struct WidgetState {
    uint32_t input = 0, answer = 0;
  };
  std::map<uint32_t, WidgetState> widgets_;
};

}  // namespace orvane::main_image
