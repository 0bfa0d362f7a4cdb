#pragma once
// The front-end widget base as the widgets built on it see it: a layer-like
// task group with a state routine, a display node it draws into, a name, the
// named item of its layout, a shown byte and the animator that slides it
// out.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct Widget {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address of one of the widget's states
  uint8_t owned_76[4];
  be<uint32_t> display_node;   // 72-byte display layer
  be<int32_t> name_word;       // the word before the name
  GuestString name;
  uint8_t owned_116[8];
  be<uint32_t> named_item;     // the layout's named item
  be<uint32_t> content_list;   // the screen's help list, 0 for none
  be<uint32_t> first;          // the constructor's first argument
  uint8_t owned_136[4];
  uint8_t shown;
  uint8_t owned_141[3];
  be<uint32_t> hide_animator;  // WidgetGroup, 0 when none
  be<int32_t> animator_frames;
  Vec2 size;
  Vec2 position;
  uint8_t owned_168[24];
};
XRT_CHECK_OFFSET(Widget, state_routine, 72);
XRT_CHECK_OFFSET(Widget, display_node, 80);
XRT_CHECK_OFFSET(Widget, name_word, 84);
XRT_CHECK_OFFSET(Widget, name, 88);
XRT_CHECK_OFFSET(Widget, named_item, 124);
XRT_CHECK_OFFSET(Widget, content_list, 128);
XRT_CHECK_OFFSET(Widget, first, 132);
XRT_CHECK_OFFSET(Widget, shown, 140);
XRT_CHECK_OFFSET(Widget, hide_animator, 144);
XRT_CHECK_OFFSET(Widget, animator_frames, 148);
XRT_CHECK_OFFSET(Widget, size, 152);
XRT_CHECK_OFFSET(Widget, position, 160);
XRT_CHECK_SIZE(Widget, 192);

// The display node: a list of the drawables it draws, in order, and its
// two position pairs.
struct DisplayNode {
  TaskList children;
  Vec2 position;
  Vec2 offset;
  uint8_t owned_44[28];
};
XRT_CHECK_OFFSET(DisplayNode, position, 28);
XRT_CHECK_OFFSET(DisplayNode, offset, 36);
XRT_CHECK_SIZE(DisplayNode, 72);

// A named item of a layout: its hidden byte and its list of 524-byte
// entries, which definition reading fills.
struct NamedItemEntries {
  uint8_t owned_0[12];
  uint8_t hidden;
  uint8_t owned_13[255];
  be<uint32_t> first;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(NamedItemEntries, hidden, 12);
XRT_CHECK_OFFSET(NamedItemEntries, first, 268);
XRT_CHECK_OFFSET(NamedItemEntries, end, 272);

inline constexpr uint32_t kNamedItemEntrySize = 524;
inline constexpr uint32_t kItemEntryWord512 = 512;
inline constexpr uint32_t kItemEntryShown = 477;
inline constexpr uint32_t kItemEntryPosition = 480;

// Entry 0 of a named item, or 0 when the definition gave it none.
inline uint32_t FirstItemEntry(uint32_t item) {
  const gp<NamedItemEntries> entries(item);
  return entries->first != entries->end ? entries->first.get() : 0;
}

// A widget group: what a widget links before its display while it is
// blocked or inactive.
inline constexpr uint32_t kWidgetGroupSize = 80;

// The widget's virtual operations that its neighbours call: the opening and
// close notifications and the size.
inline constexpr uint32_t kWidgetSlotOpening = 6;
inline constexpr uint32_t kWidgetSlotCloseNotice = 7;
inline constexpr uint32_t kWidgetSlotSetSize = 8;
// The choice operations' notice of a handled decision, and the state the
// widget waits in while a child it opened runs.
inline constexpr uint32_t kWidgetSlotAcknowledgeChoice = 9;
inline constexpr uint32_t kWidgetSlotWaitForChild = 18;

inline gp<DisplayNode> DisplayNodeOf(gp<Widget> widget) { return gp<DisplayNode>(widget->display_node); }

// Links a drawable at the tail of the widget's display node, when the build
// made one.
inline void AppendToDisplayNode(gp<Widget> widget, gp<Task> drawable) {
  if (const gp<DisplayNode> node = DisplayNodeOf(widget); node) LinkAtTail(node.at<TaskList>(), drawable);
}
// Both position pairs of the widget's display node, when the build made one.
inline void PlaceDisplayNode(gp<Widget> widget, float x, float y) {
  if (const gp<DisplayNode> node = DisplayNodeOf(widget); node) {
    node->position.x = x;
    node->position.y = y;
    node->offset = node->position;
  }
}

}  // namespace orvane::main_image
