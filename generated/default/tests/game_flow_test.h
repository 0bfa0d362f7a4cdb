#pragma once
// Fixture of the game flow's tests: the front end's service records (the
// services task with its console services, user state, input mapping and
// storage device, the save data with its screen state, the video
// configuration, the sound system), the flow's classes over the real task
// lists and groups, and recording doubles of the neighbours the flow calls.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

class GameFlowTest : public MainImageTest {
 protected:
  GameFlowTest();

  // A task class whose update finishes the task when `finishes` is set,
  // with a freeing deleting destructor.
  uint32_t TaskClass(bool finishes);
  // A heap task of a class, running.
  uint32_t NewTask(uint32_t vtable);

  // Runs one update of a task through its class, as its list would.
  void Update(uint32_t task);
  // Runs the task's list updates until its state routine is `routine` or
  // `limit` updates have passed; the updates run.
  int UpdateUntil(uint32_t task, uint32_t routine, int limit);
  uint32_t StateRoutine(uint32_t task) { return Peek<uint32_t>(task + 72); }
  void SetStateRoutine(uint32_t task, CodeSymbol routine) { Poke<uint32_t>(task + 72, Addr(routine)); }

  size_t CallCount(CodeSymbol symbol) const;
  // The r3.. words of every call of a symbol, in order.
  std::vector<std::vector<uint32_t>> Arguments(CodeSymbol symbol) const;
  // The symbols of `watched` in the order they were called.
  std::vector<std::string> Order(const std::vector<std::pair<CodeSymbol, std::string>>& watched) const;

  // The children of a list, in order.
  std::vector<uint32_t> Children(uint32_t list);
  uint32_t First(uint32_t group) const { return group + 16; }
  uint32_t Second(uint32_t group) const { return group + 44; }

  // A named item as the double constructs it: one part unless `parts` is 0.
  uint32_t NewItem(uint32_t parts = 1);
  // The sound system, with every slot's cue word and slot 0's active flag.
  void SetSoundSystem(const std::vector<uint32_t>& cues, uint32_t music_active);
  // An image text, zero-terminated, at a data symbol.
  void PokeText(DataSymbol symbol, const std::string& text);
  // A text table with the files of the slots (id i → file 0x7100 + i).
  uint32_t NewLoadedTextTable();

  uint32_t hub_ = 0;
  uint32_t console_ = 0;
  uint32_t user_state_ = 0;
  uint32_t input_ = 0;
  uint32_t device_ = 0;
  uint32_t sound_setup_ = 0;
  uint32_t save_data_ = 0;
  uint32_t screen_state_ = 0;
  uint32_t sound_ = 0;

  // What the doubles answer and keep.
  uint32_t play_result_ = 1;
  uint32_t content_changed_ = 0;
  int32_t pressing_controller_ = -1;
  int32_t signed_in_controller_ = -1;
  uint64_t free_bytes_ = 0;
  uint32_t device_data_result_ = 0;
  uint64_t needed_bytes_ = 0;
  bool notices_stay_ = false;
  uint32_t notice_answer_ = 0;
  uint32_t widget_class_ = 0;
  uint32_t screen_class_ = 0;
  uint32_t lasting_class_ = 0;
  uint32_t file_request_class_ = 0;
  std::vector<uint32_t> colours_;         // BuildNodeChain's, in order
  std::vector<uint32_t> widget_kinds_;    // the text widgets', in order
  std::vector<std::pair<std::string, std::string>> looked_up_;  // LookUpText's key and group, in order
  std::vector<std::vector<float>> label_positions_;
};

}  // namespace orvane::main_image
