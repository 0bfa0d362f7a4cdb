#pragma once
// Fixture of the widget base tests, over the text fixture: the widget's virtual table with probes
// in the slots a class fills (aux, size, build, idle, the slide-out's
// successor, model scale), the image's widget constants, the text tables,
// and a parent list that updates a widget the way its owner's list does.
// What the probes see is logged as short lines.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/tests/text_ui_test.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

// The widget constants in the image.
inline constexpr float kDefaultSize = 64.0f;
inline constexpr float kNeutral = 0.0f;
inline constexpr float kRestOffset = 1.0f;
inline constexpr float kSizeTrim = 6.0f;
inline constexpr float kStep = 0.0625f;

class WidgetLayerTest : public TextUiTest {
 protected:
  WidgetLayerTest();

  // A heap widget through the constructor, in the parent list.
  uint32_t NewWidget(uint32_t result_out = 0, uint8_t start_hidden = 0);
  // What the build makes: a display node and a model with one entry.
  void GivePicture(uint32_t widget);
  // One pass of the parent list over its children.
  void UpdateParent() { Call(sym::ParallelList_Update, parent_); }
  // A running task that stays in the widget's queue until `release_`.
  uint32_t NewBlocker();

  uint32_t State(uint32_t widget) { return Peek<uint32_t>(widget + offsetof(Widget, state_routine)); }
  void SetState(uint32_t widget, CodeSymbol state) {
    Poke<uint32_t>(widget + offsetof(Widget, state_routine), Addr(state));
  }
  uint32_t Model(uint32_t widget) { return Peek<uint32_t>(widget + offsetof(Widget, named_item)); }
  uint32_t Node(uint32_t widget) { return Peek<uint32_t>(widget + offsetof(Widget, display_node)); }
  uint32_t Entry(uint32_t widget) {
    return Peek<uint32_t>(Model(widget) + offsetof(NamedItemEntries, first));
  }
  uint8_t ModelHidden(uint32_t widget) { return Peek<uint8_t>(Model(widget) + offsetof(NamedItemEntries, hidden)); }
  uint8_t EntryVisible(uint32_t widget) { return Peek<uint8_t>(Entry(widget) + kItemEntryShown); }
  void SetPair(uint32_t address, float x, float y) {
    Poke<float>(address, x);
    Poke<float>(address + 4, y);
  }
  std::pair<float, float> NodeOffset(uint32_t widget) { return PeekVec(Node(widget) + offsetof(DisplayNode, offset)); }
  std::pair<float, float> Offset(uint32_t widget) { return PeekVec(widget + offsetof(Widget, offset)); }
  int32_t Frame(uint32_t widget) { return Peek<int32_t>(widget + offsetof(Widget, animator_frames)); }
  uint32_t HideTask(uint32_t widget) { return Peek<uint32_t>(widget + offsetof(Widget, hide_animator)); }

  // The text tables: slot ids and roots.
  void SetTextTable(uint32_t slot, uint32_t id, uint32_t root);

  std::vector<std::string> events_;
  uint32_t parent_ = 0;
  uint32_t widget_table_ = 0;
  uint32_t root_ = 0;
  bool release_ = false;
};

}  // namespace orvane::main_image
