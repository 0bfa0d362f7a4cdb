#pragma once
// The front-end widget base as the widgets built on it see it: a layer-like
// task group with a state routine, a display node it draws into, a name, the
// named item of its layout, a shown byte and the animator that slides it
// out.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct Widget {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address of one of the widget's states
  be<uint32_t> visual_list;    // the list holding the display node, kept in the parallel list
  be<uint32_t> display_node;   // 72-byte display layer, the position node of the picture
  be<int32_t> name_word;       // id of the text-table slot that holds the definition
  GuestString name;
  be<uint32_t> definition;     // root of the definition table, 0 when none
  be<uint32_t> parts_object;   // built from the definition
  be<uint32_t> named_item;     // the layout's named item: the widget's model
  be<uint32_t> content_list;   // the screen's help list, 0 for none
  be<uint32_t> first;          // where the result goes, 0 for nowhere
  be<uint32_t> aux_word;       // handed to the aux notification
  uint8_t shown;
  uint8_t owned_141[3];
  be<uint32_t> hide_animator;  // WidgetGroup, 0 when none
  be<int32_t> animator_frames;
  Vec2 size;
  Vec2 position;
  Vec2 offset;         // the current animated offset
  Vec2 hidden_offset;  // where the appear motion starts and the hide motion ends
  Vec2 shown_offset;   // where the appear motion ends
};
XRT_CHECK_OFFSET(Widget, state_routine, 72);
XRT_CHECK_OFFSET(Widget, visual_list, 76);
XRT_CHECK_OFFSET(Widget, display_node, 80);
XRT_CHECK_OFFSET(Widget, name_word, 84);
XRT_CHECK_OFFSET(Widget, name, 88);
XRT_CHECK_OFFSET(Widget, definition, 116);
XRT_CHECK_OFFSET(Widget, parts_object, 120);
XRT_CHECK_OFFSET(Widget, named_item, 124);
XRT_CHECK_OFFSET(Widget, content_list, 128);
XRT_CHECK_OFFSET(Widget, first, 132);
XRT_CHECK_OFFSET(Widget, aux_word, 136);
XRT_CHECK_OFFSET(Widget, shown, 140);
XRT_CHECK_OFFSET(Widget, hide_animator, 144);
XRT_CHECK_OFFSET(Widget, animator_frames, 148);
XRT_CHECK_OFFSET(Widget, size, 152);
XRT_CHECK_OFFSET(Widget, position, 160);
XRT_CHECK_OFFSET(Widget, offset, 168);
XRT_CHECK_OFFSET(Widget, hidden_offset, 176);
XRT_CHECK_OFFSET(Widget, shown_offset, 184);
XRT_CHECK_SIZE(Widget, 192);

// The row states a list shows, 0 to 3.
inline constexpr int32_t kLastRowState = 3;

// The display node (the widget's position node): a list of the drawables
// it draws, in order, and the pairs it places them by.
struct DisplayNode {
  TaskList children;
  Vec2 position;
  Vec2 second_position;
  Vec2 offset;  // receives the widget's animated offset
  be<float> value;
  Vec2 fourth_pair;
  Vec2 fifth_pair;  // the indent factor, twice
};
XRT_CHECK_OFFSET(DisplayNode, position, 28);
XRT_CHECK_OFFSET(DisplayNode, second_position, 36);
XRT_CHECK_OFFSET(DisplayNode, offset, 44);
XRT_CHECK_OFFSET(DisplayNode, value, 52);
XRT_CHECK_OFFSET(DisplayNode, fourth_pair, 56);
XRT_CHECK_OFFSET(DisplayNode, fifth_pair, 64);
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
// The model's entry list, the second base of the named item.
inline constexpr uint32_t kModelEntryList = 16;
inline constexpr uint32_t kItemEntryWord512 = 512;
inline constexpr uint32_t kItemEntryShown = 477;
inline constexpr uint32_t kItemEntryPosition = 480;
inline constexpr uint32_t kItemEntryScale = 496;

// Entry 0 of a named item, or 0 when the definition gave it none.
inline uint32_t FirstItemEntry(uint32_t item) {
  const gp<NamedItemEntries> entries(item);
  return entries->first != entries->end ? entries->first.get() : 0;
}

// A widget group: what a widget links before its display while it is
// blocked or inactive.
inline constexpr uint32_t kWidgetGroupSize = 80;

// The widget's virtual operations: its result, the aux notification, the
// opening and close notifications, the size and the model's scale.
inline constexpr uint32_t kWidgetSlotSetResult = 4;
inline constexpr uint32_t kWidgetSlotAux = 5;
inline constexpr uint32_t kWidgetSlotOpening = 6;
inline constexpr uint32_t kWidgetSlotCloseNotice = 7;
inline constexpr uint32_t kWidgetSlotSetSize = 8;
inline constexpr uint32_t kWidgetSlotSetModelScale = 22;

// The widget's states, in the slots of its virtual table. A state routine
// word names a state by the stub that calls its slot, so that a class's
// override runs: LoadDefinition, Build, Appear, Idle and Finish.
inline constexpr uint32_t kWidgetSlotLoadDefinition = 10;
inline constexpr uint32_t kWidgetSlotBuild = 11;
inline constexpr uint32_t kWidgetSlotAppear = 12;
inline constexpr uint32_t kWidgetSlotIdle = 13;
// The Finish state is where a menu, a list or a panel closes once it has
// reported its result: its stub (Widget::FinishStub) is the one they store.
// Widget::ClosingState, which BeginClose installs and CheckAndAdvance moves
// on from, forwards to the Idle slot instead and never ends the widget.
inline constexpr uint32_t kWidgetSlotFinish = 16;
// The appear and hide motions run over frames 0 to this one.
inline constexpr int32_t kWidgetMotionLastFrame = 12;

// The hide task: a group that runs its own state routine word and moves its
// owner out of view.
struct WidgetGroup {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> owner;  // the widget it hides, 0 for none
};
XRT_CHECK_OFFSET(WidgetGroup, state_routine, 72);
XRT_CHECK_OFFSET(WidgetGroup, owner, 76);
XRT_CHECK_SIZE(WidgetGroup, kWidgetGroupSize);

// The choice operations' notice of a handled decision, and the state the
// widget waits in while a child it opened runs. The settings screens' reading
// calls slot 9 the activation hook that the item-activation operations run
// before they act on the chosen item; the container and ranking screens'
// reading calls it the acknowledgement their choice operations run when they
// handle a decision. Both are the one call through slot 9 with the widget
// alone and no result used, and the widget layer's own description names no
// slot 9: it keeps one name, AcknowledgeChoice.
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
    node->second_position = node->position;
  }
}

// Shows or hides the model at once: its hidden byte and its first entry's
// visible byte, when the build made them.
inline void ShowModel(uint32_t item, bool visible) {
  const gp<NamedItemEntries> model(item);
  if (!model) return;
  model->hidden = visible ? 0 : 1;
  if (const uint32_t entry = FirstItemEntry(model.address()); entry) *gp<uint8_t>(entry + kItemEntryShown) = visible;
}
inline void ShowWidgetModel(gp<Widget> widget, bool visible) { ShowModel(widget->named_item, visible); }
// Moves the widget to `offset` and puts the display node's offset pair on
// it, when the build made the node. Both stores come from the value itself:
// reading the pair back from the widget right after its two word stores
// would stall on them.
inline void MoveWidgetOffset(gp<Widget> widget, const Vec2& offset) {
  widget->offset = offset;
  if (const gp<DisplayNode> node = DisplayNodeOf(widget); node) node->offset = offset;
}

// The list widget: the content of a menu list (its rows and row texts) and
// the caption and value labels that show the texts of one row id.
struct ListWidget {
  Widget widget;
  be<uint32_t> caption_text_definition;  // root of the common text definition (table 1), 0 when none
  be<uint32_t> caption_font;             // owned by the caption label
  be<uint32_t> caption_label;            // TextLabel
  uint8_t row_text_option;               // captions from the row texts' third texts
  uint8_t pad205[3];
  be<uint32_t> value_text_definition;
  be<uint32_t> value_font;   // owned by the list, borrowed by the value label
  GuestVector row_texts;     // ListRowText records
  GuestString caption;
  be<float> caption_font_scale;
  GuestVector rows;          // ListRow records
  be<uint32_t> value_label;  // SharedFontLabel
};
XRT_CHECK_OFFSET(ListWidget, caption_text_definition, 192);
XRT_CHECK_OFFSET(ListWidget, caption_label, 200);
XRT_CHECK_OFFSET(ListWidget, row_text_option, 204);
XRT_CHECK_OFFSET(ListWidget, value_text_definition, 208);
XRT_CHECK_OFFSET(ListWidget, value_font, 212);
XRT_CHECK_OFFSET(ListWidget, row_texts, 216);
XRT_CHECK_OFFSET(ListWidget, caption, 240);
XRT_CHECK_OFFSET(ListWidget, caption_font_scale, 268);
XRT_CHECK_OFFSET(ListWidget, rows, 272);
XRT_CHECK_OFFSET(ListWidget, value_label, 296);
XRT_CHECK_SIZE(ListWidget, 300);

// The text-table slots of the common text definition (the fonts) and of
// the definitions of the text, list and caption widgets.
inline constexpr uint32_t kCommonTextTableId = 1;
inline constexpr uint32_t kWidgetDefinitionTableId = 7;

// The caption widget: one short text sized to it, hidden while its text is
// empty; the screens place it by its base offset.
struct CaptionWidget {
  Widget widget;
  be<uint32_t> text_definition;  // root of the common text definition (table 1), 0 when none
  be<uint32_t> font;             // owned by the label
  be<uint32_t> label;            // TextLabel
  GuestString caption;
  Vec2 base_offset;  // added to the position node's place
};
XRT_CHECK_OFFSET(CaptionWidget, caption, 204);
XRT_CHECK_OFFSET(CaptionWidget, base_offset, 232);
XRT_CHECK_SIZE(CaptionWidget, 240);

gp<Widget> WidgetConstructor(GuestContext& c, gp<Widget> widget, uint32_t result_out, uint8_t start_hidden);
void WidgetDestructor(GuestContext& c, gp<Widget> widget);
void BuildWidget(GuestContext& c, gp<Widget> widget);
void ShowWidget(GuestContext& c, gp<Widget> widget);
void LayoutListCaption(GuestContext& c, gp<ListWidget> list);
void ShowListSlotText(GuestContext& c, gp<ListWidget> list, uint32_t id, uint32_t mode);
void ShowListRowText(GuestContext& c, gp<ListWidget> list, uint32_t id, uint32_t mode);
void HideWidget(GuestContext& c, gp<Widget> widget);

// The first steps of every build from a definition, on the owner's leading
// fields (the screens share them with the widget): a visual list, a
// position node, the parts object of the definition and the model of the
// owner's name. Each piece is made only when what holds it was made, the
// parts object and the model only from a definition.
void MakePicture(GuestContext& c, gp<Widget> owner);
// Links what was made: the model, then the parts object, to the position
// node, the node to the visual list, the list to the owner's second list.
void LinkPicture(gp<Widget> owner);
// The stub that names the state of a virtual slot (7 to 22) in a state
// routine word: it calls that slot of the object it is given, so that a
// class's override runs.
CodeSymbol SlotStub(uint32_t slot);
// The deferred self-removal that every state machine of the widget layer
// ends with: a callback that ends the group at its next update, queued in
// front of its state routine.
void FinishWidget(GuestContext& c, gp<TaskGroup> group);
void SetWidgetSize(GuestContext& c, gp<Widget> widget, ByValue<Vec2> size);
gp<WidgetGroup> WidgetGroupConstructor(GuestContext& c, gp<WidgetGroup> hide, uint32_t owner);

}  // namespace orvane::main_image
