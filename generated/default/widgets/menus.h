#pragma once
// The front end's menus: a list menu (a title over a column of options,
// answering the chosen index) and a two-choice menu (a message over two
// choices, answering 1 or 0), built on the menu base and its items.

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/text_box.h"
#include "xrt/guestlib/containers/tree.h"

namespace orvane::main_image {

// The menu item base: an entry the focus navigator moves its focus over.
struct TaskGroupB {
  TaskGroup group;
  be<uint32_t> owner;  // the navigator whose item list holds the item
  uint8_t enabled;     // 0: never focused, hit, triggered or counted as focused
  uint8_t focused;     // written only by the navigator's focus change
  uint8_t unfocusable; // refused by the focus change and skipped by searches
  uint8_t pointer_ignored;
  be<uint32_t> button_mask;  // logical bits that focus and activate the item at once
};
XRT_CHECK_OFFSET(TaskGroupB, owner, 72);
XRT_CHECK_OFFSET(TaskGroupB, enabled, 76);
XRT_CHECK_OFFSET(TaskGroupB, focused, 77);
XRT_CHECK_OFFSET(TaskGroupB, unfocusable, 78);
XRT_CHECK_OFFSET(TaskGroupB, pointer_ignored, 79);
XRT_CHECK_OFFSET(TaskGroupB, button_mask, 80);
XRT_CHECK_SIZE(TaskGroupB, 84);

struct TextMenuItem {
  TaskGroupB item;
  be_gp<TextBox> box;
};
XRT_CHECK_OFFSET(TextMenuItem, box, 84);
XRT_CHECK_SIZE(TextMenuItem, 88);

// The menu base, the focus navigator: input, items, focus and navigation.
struct TaskGroupC {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> input_record;
  be<uint32_t> input_set;     // the input set the navigator made itself, or 0
  be_gp<TaskList> items;      // the item list, in the order the items were added
  be_gp<TaskList> extra_list; // for the derived classes' own tasks
  uint8_t active;             // 0: input is not handled
  uint8_t pad93[3];
  Vec2 remembered_point;      // centre of the item last focused or confirmed
  xrt::containers::GuestTree links;  // ordered multimap: item -> (direction, neighbour)
  uint8_t link_fallback;      // 1: an item without a link for a direction searches geometrically
  uint8_t entry_sequence;     // 1: the items stay suspended and hidden while the menu starts
  uint8_t pad138[2];
};
XRT_CHECK_OFFSET(TaskGroupC, state_routine, 72);
XRT_CHECK_OFFSET(TaskGroupC, input_record, 76);
XRT_CHECK_OFFSET(TaskGroupC, input_set, 80);
XRT_CHECK_OFFSET(TaskGroupC, items, 84);
XRT_CHECK_OFFSET(TaskGroupC, extra_list, 88);
XRT_CHECK_OFFSET(TaskGroupC, active, 92);
XRT_CHECK_OFFSET(TaskGroupC, remembered_point, 96);
XRT_CHECK_OFFSET(TaskGroupC, links, 104);
XRT_CHECK_OFFSET(TaskGroupC, link_fallback, 136);
XRT_CHECK_OFFSET(TaskGroupC, entry_sequence, 137);
XRT_CHECK_SIZE(TaskGroupC, 140);

struct ListMenu {
  TaskGroupC base;
  GuestString title;
  GuestVector options;       // strings
  be_gp<TextBox> title_box;
  GuestVector items;         // TextMenuItem pointers, in option order
  be<uint32_t> result;       // address of the result word
  be_gp<CursorLayer> cursor;
};
XRT_CHECK_OFFSET(ListMenu, title, 140);
XRT_CHECK_OFFSET(ListMenu, options, 168);
XRT_CHECK_OFFSET(ListMenu, title_box, 192);
XRT_CHECK_OFFSET(ListMenu, items, 196);
XRT_CHECK_OFFSET(ListMenu, result, 220);
XRT_CHECK_OFFSET(ListMenu, cursor, 224);
XRT_CHECK_SIZE(ListMenu, 228);

struct TwoChoiceMenu {
  TaskGroupC base;
  GuestString message;
  GuestString first;
  GuestString second;
  be_gp<TextBox> message_box;
  be_gp<TextMenuItem> first_item;
  be_gp<TextMenuItem> second_item;
  be<uint32_t> result;  // address of the result word: 1 first, 0 second
  be_gp<CursorLayer> cursor;
};
XRT_CHECK_OFFSET(TwoChoiceMenu, message, 140);
XRT_CHECK_OFFSET(TwoChoiceMenu, first, 168);
XRT_CHECK_OFFSET(TwoChoiceMenu, second, 196);
XRT_CHECK_OFFSET(TwoChoiceMenu, message_box, 224);
XRT_CHECK_OFFSET(TwoChoiceMenu, result, 236);
XRT_CHECK_OFFSET(TwoChoiceMenu, cursor, 240);
XRT_CHECK_SIZE(TwoChoiceMenu, 244);

// Logical bits the menus read from an input record.
inline constexpr uint32_t kPointerButton = 0x1000;
inline constexpr uint32_t kConfirmButton = 0x1;
// The hot key of a two-choice menu's second choice.
inline constexpr uint32_t kSecondChoiceKey = 0x2;

// Each takes its texts by value.
gp<TextMenuItem> TextMenuItemConstructor(GuestContext& c, gp<TextMenuItem> item, gp<GuestString> text,
                                         float scale);
gp<ListMenu> ListMenuConstructor(GuestContext& c, gp<ListMenu> menu, gp<GuestString> title,
                                 gp<GuestVector> options, uint32_t result, gp<CursorLayer> cursor,
                                 gp<void> source);
gp<TwoChoiceMenu> TwoChoiceMenuConstructor(GuestContext& c, gp<TwoChoiceMenu> menu, gp<GuestString> message,
                                           gp<GuestString> first, gp<GuestString> second, uint32_t result,
                                           gp<CursorLayer> cursor, gp<void> source);

// Shared by both menus.
void ConstructMenuBase(GuestContext& c, gp<TaskGroupC> menu, gp<void> source);
void AddMenuCursor(GuestContext& c, gp<TaskGroupC> menu, gp<CursorLayer> cursor);
gp<TextBox> AddMenuHeading(GuestContext& c, gp<TaskGroupC> menu, gp<GuestString> text);
gp<TextMenuItem> AddMenuItem(GuestContext& c, gp<TaskGroupC> menu, gp<GuestString> text, float scale);
void FocusItem(GuestContext& c, gp<TextMenuItem> item);
void UpdateMenuPointer(GuestContext& c, gp<TaskGroupC> menu, gp<CursorLayer> cursor);
// The size and placing of the menus' boxes; a box that found no room has
// no size.
Vec2 BoxSize(GuestContext& c, gp<TextBox> box);
gp<TextBox> BoxOf(gp<TextMenuItem> item);
void PlaceBox(GuestContext& c, gp<TextBox> box, float x, float y);

}  // namespace orvane::main_image
