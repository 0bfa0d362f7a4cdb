// Cursor moves of the menu screens and of the two-choice dialog. A move
// drops the input mapping's pending move words, so that a held direction
// does not repeat into the new row.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {
namespace {

// Without a pad part there are no move words to drop.
void DropPendingMove(GuestContext& c) {
  const gp<InputMapping> input = InputMappingObject(c);
  if (!input) return;
  input->event_flag = 0;
  input->event_mask = 0;
}

}  // namespace

void MoveMenuCursor(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  c.Call(sym::CompositeWidget_MoveCursor, screen, row);
  DropPendingMove(c);
}

void MoveDialogCursor(GuestContext& c, gp<void> dialog, int32_t row) {
  c.Call(sym::DialogWidget_ScrollTo, dialog, row);
  DropPendingMove(c);
}

// On the two rows that pick a player, the pad that is pressing becomes the
// one the screen listens to; without a pad part no pad is looked for.
void MoveCursorWatchingPads(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  if (row >= 0 && row < ChoiceRowCount(screen)) {
    const gp<MenuChoiceRow> choice(screen->rows.first.get() + uint32_t(row) * sizeof(MenuChoiceRow));
    const int32_t value = choice->value;
    const gp<InputMapping> mapping = InputMappingObject(c);
    if (mapping && (value == 0 || value == 1)) c.Call(sym::InputMapping_FindPressingPad, mapping, uint32_t{1});
  }
  c.Call(sym::CompositeWidget_MoveCursor, screen, row);
}

XRT_GUEST_ROUTINE(sym::MenuScreenA_OnCursorMove, MoveMenuCursor);
XRT_GUEST_ROUTINE(sym::MenuScreenC_OnCursorMove, MoveMenuCursor);
XRT_GUEST_ROUTINE(sym::ChoiceDialog_OnCursorMove, MoveDialogCursor);
XRT_GUEST_ROUTINE(sym::MenuScreenB_OnCursorMove, MoveCursorWatchingPads);
XRT_GUEST_ROUTINE(sym::MenuScreenD_OnCursorMove, MoveCursorWatchingPads);

}  // namespace orvane::main_image
