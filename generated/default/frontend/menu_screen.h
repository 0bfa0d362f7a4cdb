#pragma once
// The menu screens at the top of the front end: task groups on the widget
// layer's menu-screen base, with a list widget that draws their rows and a
// state routine that the base steps while nothing is queued in front of the
// screen.

#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// A row the screen keeps for itself: the part it lights and what choosing it
// reports.
struct MenuChoiceRow {
  GuestString part_name;
  be<int32_t> value;
  be<uint32_t> unavailable;
};
XRT_CHECK_OFFSET(MenuChoiceRow, value, 28);
XRT_CHECK_OFFSET(MenuChoiceRow, unavailable, 32);
XRT_CHECK_SIZE(MenuChoiceRow, 36);

// The guest vector of choice rows.
struct ChoiceRowVector {
  be<uint32_t> proxy;
  uint8_t pad[8];
  be<uint32_t> first;
  be<uint32_t> last;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(ChoiceRowVector, first, 12);
XRT_CHECK_OFFSET(ChoiceRowVector, last, 16);
XRT_CHECK_SIZE(ChoiceRowVector, 24);

struct MenuScreen {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, stepped by the base
  uint8_t pad0[8];
  be<uint32_t> kind;
  GuestString layout_name;
  uint8_t pad1[8];
  be<uint32_t> layout_item;
  be<uint32_t> list_widget;
  ChoiceRowVector rows;
  be<int32_t> cursor;
  be<int32_t> saved_cursor;
  be<uint32_t> opener_result;  // address of the opener's result word, 0 for none
  be<int32_t> result;          // what the children this screen opens write
  uint8_t reentry;
  uint8_t pad2[3];
  be<int32_t> pad_index;
  be<int32_t> second_pad_index;
  be<uint32_t> loader;
};
XRT_CHECK_OFFSET(MenuScreen, state_routine, 72);
XRT_CHECK_OFFSET(MenuScreen, kind, 84);
XRT_CHECK_OFFSET(MenuScreen, layout_name, 88);
XRT_CHECK_OFFSET(MenuScreen, layout_item, 124);
XRT_CHECK_OFFSET(MenuScreen, list_widget, 128);
XRT_CHECK_OFFSET(MenuScreen, rows, 132);
XRT_CHECK_OFFSET(MenuScreen, cursor, 156);
XRT_CHECK_OFFSET(MenuScreen, saved_cursor, 160);
XRT_CHECK_OFFSET(MenuScreen, opener_result, 164);
XRT_CHECK_OFFSET(MenuScreen, result, 168);
XRT_CHECK_OFFSET(MenuScreen, reentry, 172);
XRT_CHECK_OFFSET(MenuScreen, pad_index, 176);
XRT_CHECK_OFFSET(MenuScreen, second_pad_index, 180);
XRT_CHECK_OFFSET(MenuScreen, loader, 184);
XRT_CHECK_SIZE(MenuScreen, 188);

// The screens that hand a return block on to their children.
struct MenuScreenWithReturn {
  MenuScreen screen;
  be<uint32_t> return_block;
};
XRT_CHECK_OFFSET(MenuScreenWithReturn, return_block, 188);
XRT_CHECK_SIZE(MenuScreenWithReturn, 192);

// The block of the stage object that a screen fills for it.
inline constexpr uint32_t kReturnFlag = 60;
inline constexpr uint32_t kReturnValue = 64;
inline constexpr uint32_t kReturnWord = 68;
inline constexpr int32_t kReturnNormal = 2;
inline constexpr int32_t kReturnReenterRow2 = 3;
inline constexpr int32_t kReturnReenterRow3 = 4;

// Number of rows of a screen's choice vector.
int32_t ChoiceRowCount(gp<MenuScreen> screen);

// Writes a value into the opener's result word; a screen opened without one
// reports to nobody.
void ReportToOpener(gp<MenuScreen> screen, int32_t value);
// Finished: the base's done state, and the row for the opener.
void FinishWithRow(GuestContext& c, gp<MenuScreen> screen, int32_t row);
// Back to taking input with no remembered cursor.
void BackToMenu(GuestContext& c, gp<MenuScreen> screen);

// Empties the list's description text before something is shown in front.
void ClearRowText(GuestContext& c, gp<MenuScreen> screen);
// Appends a child in front of the screen. A child whose allocation failed
// (0) is left out.
void QueueChild(gp<MenuScreen> screen, gp<Task> child);
// Queues the frame, named by a zero-terminated literal, that shows around a
// child under the screen's layout item.
void QueueFrame(GuestContext& c, gp<MenuScreen> screen, DataSymbol name);
// Waits for the queued children; the opener hears -1 meanwhile.
void OpenChild(GuestContext& c, gp<MenuScreen> screen);

}  // namespace orvane::main_image
