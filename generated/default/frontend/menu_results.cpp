// What the menu screens do with the answers of the children they opened,
// and their state refreshes.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/options_defaults.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

// Handles what happens to the menu screens after a choice: answers from children, activation,
// closing and refreshes. An answer either finishes the screen and reports its row to the opener,
// or leads back to the menu. The state routine pointer steers what runs next, and each path sets
// it directly or through a helper. Screen C also shares a return block with its constructor and
// its opener, which carries results out and a re-entry request in.
constexpr int32_t kNoAnswer = -1;
constexpr uint32_t kLoaderSlotRefresh = 12;
// The row that MenuScreenDOnChoice opens as the online row and that the constructor of screen D
// marks without a sign-in.
constexpr int32_t kSignInRow = 2;
constexpr uint32_t kItemDisplayNode = 16;  // the node in the layout item

// Gives a pointer into the block, so writes through it reach whoever holds the block. The screen
// must be a MenuScreenWithReturn, and its block address must not be zero.
gp<be<int32_t>> ReturnField(gp<MenuScreen> screen, uint32_t offset) {
  return gp<be<int32_t>>(screen.at<MenuScreenWithReturn>()->return_block.get() + offset);
}

}  // namespace

// Rows 1 and 3 ask for a confirmation first; anything but a yes goes back.
void MenuScreenAOnChildResult(GuestContext& c, gp<MenuScreen> screen, int32_t row, int32_t answer) {
  // Row 2 opens a screen and not a question, so its answer leads back to the menu whatever it is.
  if ((row == 1 || row == 3) && answer == 1) {
    screen->state_routine = c.Address(sym::CompositeWidget_DoneState);
    c.Call(sym::ObjectRegistry_NotifyAll);
    ReportToOpener(screen, row);
    return;
  }
  BackToMenu(c, screen);
}

void MenuScreenCOnChildResult(GuestContext& c, gp<MenuScreen> screen, int32_t row, int32_t answer) {
  const bool has_block = screen.at<MenuScreenWithReturn>()->return_block.get() != 0;
  switch (row) {
    case -1:
    case 6:
      // The quit question: the cursor comes back whatever the answer.
      screen->state_routine = c.Address(sym::CompositeWidget_IdleState);
      // The idle state set above is the default; a yes replaces it with the done state and reports
      // the row, which may be -1.
      if (answer == 1) {
        screen->state_routine = c.Address(sym::CompositeWidget_DoneState);
        ReportToOpener(screen, row);
      }
      screen->cursor = screen->saved_cursor.get();
      return;
    case 0:
    case 1:
      // Both 0 and 1 are real answers and finish the screen, with the flag telling them apart.
      // Anything else, such as -1, goes back to the menu.
      if (answer == 0 || answer == 1) {
        *ReturnField(screen, kReturnFlag) = answer != 0 ? 1 : 0;
        FinishWithRow(c, screen, row);
        return;
      }
      break;
    case 2:
      // Finishes on this one answer only, and stores nothing in the block itself.
      if (answer == 16 && has_block) {
        FinishWithRow(c, screen, row);
        return;
      }
      break;
    case 3:
      // Every answer except -1 counts, 0 included, and is stored before the screen finishes so
      // that the opener can read it.
      if (answer != kNoAnswer && has_block) {
        *ReturnField(screen, kReturnValue) = answer;
        FinishWithRow(c, screen, row);
        return;
      }
      break;
    default:
      break;
  }
  BackToMenu(c, screen);
}

void MenuScreenAActivate(GuestContext& c, gp<MenuScreen> screen) {
  c.Call(sym::CompositeWidget_Activate, screen);
  c.Call(sym::ObjectRegistry_Broadcast, uint32_t{1});
}

// The screen ends when its own queue reaches the finishing task.
void MenuScreenAClose(GuestContext& c, gp<MenuScreen> screen) {
  const gp<Task> finish(c.Call<uint32_t>(sym::NewCallbackTask, screen, c.Address(sym::Task_Finish)));
  QueueTask(screen.at<TaskGroup>(), finish);
  // Sent at once, not when the finishing task runs. It is the counterpart of the 1 broadcast on
  // activation.
  c.Call(sym::ObjectRegistry_Broadcast, uint32_t{0});
}

// Coming back from a game, the screen of row 2 or 3 is opened again at once.
void MenuScreenCActivate(GuestContext& c, gp<MenuScreen> screen) {
  c.Call(sym::CompositeWidget_Activate, screen);
  // A reference into the return block, so the reset at the end clears the request itself and the
  // screen is reopened only once.
  be<int32_t>& back = *ReturnField(screen, kReturnWord);
  const auto start_block = [&](DataSymbol name) {
    c.Call(sym::ReadParameterBlock, screen->layout_item.get() + kItemDisplayNode, c.Address(name), uint32_t{0});
  };
  if (back == kReturnReenterRow2) {
    start_block(sym::MenuScreenC_Row2Reentry);
    ClearRowText(c, screen);
    QueueReturnScreen(c, screen);
    screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
  } else if (back == kReturnReenterRow3) {
    start_block(sym::MenuScreenC_Row3Reentry);
    ClearRowText(c, screen);
    QueueFrontEndScreen(c, screen);
    screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
  }
  back = kReturnNormal;
}

void MenuScreenBRefresh(GuestContext& c, gp<MenuScreen> screen) {
  const gp<ListWidget> list(screen->list_widget);
  // Worked out again on each refresh, because the options may have changed since the screen was
  // built.
  list->row_text_option = 0;
  if (!OptionsAtDefaults(c)) list->row_text_option = 1;
  screen->state_routine = c.Address(sym::CompositeWidget_MenuState);
  const uint32_t loader = screen->loader;
  c.CallVirtual(gp<void>(loader), kLoaderSlotRefresh);
}

void MenuScreenDReset(GuestContext& c, gp<MenuScreen> screen) {
  BackToMenu(c, screen);
  // Has to follow BackToMenu so that the mark is the last word on this row. Nothing is cleared
  // here; MenuScreenDRefreshSignIn does that after a sign-in.
  if (!ActiveUserSignedIn(c)) c.Call(sym::CompositeWidget_SetChoiceFlag, screen, kSignInRow, uint32_t{1});
}

// The online row follows the sign-in state while the screen is shown.
uint32_t MenuScreenDRefreshSignIn(GuestContext& c, gp<MenuScreen> screen) {
  const bool unavailable = (c.Call<uint32_t>(sym::CompositeWidget_ChoiceTwoFlag, screen) & 1) != 0;
  const bool signed_in = ActiveUserSignedIn(c);
  // Equal values mean the mark is out of date: signed in while marked unavailable clears it,
  // signed out while unmarked sets it. When they differ the row is already right, and the redraw
  // is skipped.
  if (signed_in == unavailable) {
    c.Call(sym::CompositeWidget_SetChoiceFlag, screen, kSignInRow, uint32_t{signed_in ? 0u : 1u});
    c.Call(sym::CompositeWidget_RefreshRows, screen);
  }
  return 0;
}

// A save asked for from elsewhere opens the save screen; otherwise the rows
// show whether there is something to save.
void MenuScreenERefresh(GuestContext& c, gp<MenuScreen> screen) {
  uint8_t& request = *c.Data<uint8_t>(sym::SaveScreenRequest);
  if (request) {
    // Cleared before the save screen is queued, so one request opens it once.
    request = 0;
    ClearRowText(c, screen);
    QueueFrame(c, screen, sym::MenuScreenE_SaveFrame);
    QueueSaveScreen(c, screen);
    screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
    return;
  }
  const int32_t rows = ChoiceRowCount(screen);
  for (int32_t i = 0; i < rows; ++i) {
    const gp<MenuChoiceRow> row(screen->rows.first.get() + uint32_t(i) * sizeof(MenuChoiceRow));
    const uint32_t unsaved = c.Call<uint32_t>(sym::SaveData_HasUnsavedChanges) != 0 ? 1 : 0;
    // The part is addressed by the row's value, not by its position in the vector.
    c.Call(sym::ListWidget_SetPartState, screen->list_widget.get(), row->value.get(), unsaved);
  }
  screen->state_routine = c.Address(sym::CompositeWidget_MenuState);
}

XRT_GUEST_ROUTINE(sym::MenuScreenA_OnChildResult, MenuScreenAOnChildResult);
XRT_GUEST_ROUTINE(sym::MenuScreenC_OnChildResult, MenuScreenCOnChildResult);
XRT_GUEST_ROUTINE(sym::MenuScreenA_Activate, MenuScreenAActivate);
XRT_GUEST_ROUTINE(sym::MenuScreenA_Close, MenuScreenAClose);
XRT_GUEST_ROUTINE(sym::MenuScreenB_Refresh, MenuScreenBRefresh);
XRT_GUEST_ROUTINE(sym::MenuScreenC_Activate, MenuScreenCActivate);
XRT_GUEST_ROUTINE(sym::MenuScreenE_Refresh, MenuScreenERefresh);
XRT_GUEST_ROUTINE(sym::MenuScreenD_Reset, MenuScreenDReset);
XRT_GUEST_ROUTINE(sym::MenuScreenD_RefreshSignIn, MenuScreenDRefreshSignIn);

}  // namespace orvane::main_image
