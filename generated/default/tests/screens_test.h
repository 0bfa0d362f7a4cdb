#pragma once
// Fixture of the screen tests, over the widget layer's fixture: models
// with named parts and nested entry lists, and doubles of the model
// services (part look-up, block starts, colours, seeks) and of the sound
// effect, which log what they are asked as short lines.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/widget_layer_test.h"

namespace orvane::main_image {

class ScreensTest : public WidgetLayerTest {
 protected:
  ScreensTest();

  // A model whose parts 1, 2, ... carry the keys, with part 0 first.
  uint32_t NewModel(const std::string& label, const std::vector<std::string>& keys = {});
  // The same in storage the code under test allocated.
  void InitModel(uint32_t model, const std::string& label, const std::vector<std::string>& keys = {});
  uint32_t PartAt(uint32_t model, uint32_t index) {
    return Peek<uint32_t>(model + offsetof(NamedItemEntries, first)) + index * kNamedItemEntrySize;
  }
  // Gives the part of a key a nested entry list of its own (with four
  // part entries) and returns the list.
  uint32_t AddNested(uint32_t model, const std::string& key, const std::string& label);
  uint32_t ListOf(uint32_t model) { return model + kModelEntryList; }
  // A block the entry list carries, with its frame count.
  void Carry(uint32_t list, const std::string& block, int32_t frames) { carried_[list][block] = frames; }
  // The block the list stands on, as a start without the keep-name mode
  // leaves it.
  void StandOn(uint32_t list, const std::string& block);
  std::string Primary(uint32_t list);
  void SetPlaying(uint32_t list, bool playing) { Poke<uint8_t>(list + offsetof(AnimatedLayout, block_applied), playing); }
  bool Playing(uint32_t list) { return Peek<uint8_t>(list + offsetof(AnimatedLayout, block_applied)) != 0; }
  void SetPlayPosition(uint32_t list, float t) { Poke<float>(list + offsetof(AnimatedLayout, time), t); }
  float PlayPosition(uint32_t list) { return Peek<float>(list + offsetof(AnimatedLayout, time)); }
  float PlaySpeed(uint32_t list) { return Peek<float>(list + offsetof(AnimatedLayout, rate)); }
  int32_t FrameCount(uint32_t list) { return Peek<int32_t>(list + offsetof(AnimatedLayout, end_frame)); }
  uint8_t ModelHiddenByte(uint32_t model) { return Peek<uint8_t>(model + offsetof(NamedItemEntries, hidden)); }
  uint8_t PartVisible(uint32_t model, uint32_t index) { return Peek<uint8_t>(PartAt(model, index) + kItemEntryShown); }
  // A zero-terminated text in guest memory.
  std::string ReadText(uint32_t at) {
    std::string text;
    for (; const uint8_t ch = Peek<uint8_t>(at); ++at) text += char(ch);
    return text;
  }
  // The buttons of an input mapping pad this frame: newly pressed and
  // pressed-or-repeating.
  void Press(int32_t pad, uint32_t pressed, uint32_t repeated = 0);
  // The active user and whether that user is signed in online.
  void SetUser(uint32_t user, bool online) {
    Poke<uint32_t>(user_state_ + offsetof(UserState, active_user), user);
    for (uint32_t u = 0; u < kNoUser; ++u) {
      Poke<uint32_t>(user_state_ + offsetof(UserState, sign_in) + 4 * u, u == user && online ? kSignedInOnline : 0);
    }
  }
  void SetActivePad(int32_t pad) { Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), pad); }
  // Takes the logged lines and clears the log.
  std::vector<std::string> TakeEvents();

  uint32_t hub_ = 0;
  uint32_t mapping_ = 0;
  uint32_t user_state_ = 0;

 private:
  std::map<uint32_t, std::map<std::string, uint32_t>> keys_;  // by model
  std::map<uint32_t, std::string> labels_;                    // by entry list
  std::map<uint32_t, std::map<std::string, int32_t>> carried_;
};

}  // namespace orvane::main_image
