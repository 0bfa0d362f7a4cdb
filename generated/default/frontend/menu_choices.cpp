// What the menu screens do when a row is chosen: queue what shows in front
// of the screen and wait for it, or finish with the row.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"

namespace orvane::main_image {
namespace {

// Turns a chosen row on five menu screens into what happens next. A branch that opens something
// clears the row text, queues a frame, queues the child screen or message after it, and ends in
// OpenChild. A branch with nothing to open ends in FinishWithRow and returns before OpenChild.
// Screen B stands apart: it sets its state routine itself and reports to the opener at once.
// Several children are built on the screen's own result word, and screens B and C also hand on
// their return block.
constexpr uint32_t kOnlineScreenSize = 388;
constexpr uint32_t kRankingScreenSize = 6200;
constexpr uint32_t kPartnerScreenSize = 104;
constexpr uint32_t kSettingsScreenSize = 372;
constexpr uint32_t kStorageScreenSize = 308;
constexpr uint32_t kTextGroupSize = 0x2070;
// The two equal numbers belong to different screens: this one is compared with the row given to
// screen D, the next with the value of the row under screen B's cursor.
constexpr int32_t kOnlineRow = 2;
constexpr int32_t kRankingRow = 2;
constexpr int32_t kQuitRow = 6;

// The cast is unchecked, so only a screen built as MenuScreenWithReturn may come here; in this
// file those are B and C.
uint32_t ReturnBlock(gp<MenuScreen> screen) { return screen.at<MenuScreenWithReturn>()->return_block; }

}  // namespace

void MenuScreenAOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  const uint32_t loader = screen->loader;
  switch (row) {
    case 1: {
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenA_Row1Frame);
      // The sign-in word is tested first, so the partner's pad only matters once it is non-zero. A
      // negative pad from OtherPlayerPad means there is no partner.
      if (LoaderWords(loader)->signed_in.get() == 0) {
        QueueMessage(c, screen, sym::MenuScreenA_LocalMessage, sym::MenuScreenA_LocalMessageEntry, screen->pad_index);
      } else if (OtherPlayerPad(loader) < 0) {
        QueueMessage(c, screen, sym::MenuScreenA_NoPartnerMessage, sym::MenuScreenA_NoPartnerMessageEntry,
                     screen->pad_index);
      } else {
        QueueMessage(c, screen, sym::MenuScreenA_PartnerMessage, sym::MenuScreenA_PartnerMessageEntry,
                     screen->pad_index);
      }
      break;
    }
    case 2:
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenA_Row2Frame);
      // The lambda captures locals by reference, so it must have run by the time this handler
      // returns. The same holds for the other QueueScreen calls.
      QueueScreen(c, screen, sizeof(MenuScreen), [&](gp<MenuScreen> child) {
        MenuScreenEConstructor(c, child, OwnResultWord(screen), loader, screen->pad_index);
      });
      break;
    case 3: {
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenA_Row3Frame);
      const int32_t mode = LoaderWords(loader)->mode;
      // Modes 3 and 4 are the same pair for which the constructor of screen A picks its second set
      // of rows.
      if (mode == 3 || mode == 4) {
        QueueMessage(c, screen, sym::MenuScreenA_ModeMessage, sym::MenuScreenA_ModeMessageEntry, screen->pad_index);
      } else {
        QueueMessage(c, screen, sym::MenuScreenA_Row3Message, sym::MenuScreenA_Row3MessageEntry, screen->pad_index);
      }
      break;
    }
    default:
      FinishWithRow(c, screen, row);
      return;
  }
  OpenChild(c, screen);
}

// The options screen: the ranking row opens the rankings and reports at
// once; every other row (or -1) closes the screen.
void MenuScreenBOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t value) {
  // Stays -1 both when nothing was chosen and when the cursor finds no row; either way the screen
  // closes and -1 is reported.
  int32_t chosen = -1;
  if (value != -1) {
    const uint32_t vector = screen.address() + offsetof(MenuScreen, rows);
    // The value passed in only tells whether there was a choice. The row comes from the cursor:
    // with a value of 0 and the cursor on a row whose value is 2, the rankings open.
    const gp<MenuChoiceRow> row(c.Call<uint32_t>(sym::ChoiceRowVector_at, vector, screen->cursor.get()));
    // A cursor past the rows (the library's check has trapped) finds no row.
    if (row) chosen = row->value;
  }
  if (chosen == kRankingRow) {
    ClearRowText(c, screen);
    QueueFrame(c, screen, sym::MenuScreenB_RankingFrame);
    QueueNew(c, screen, kRankingScreenSize, sym::RankingScreenBuilder, screen->loader.get(), ReturnBlock(screen));
    screen->state_routine = c.Address(sym::CompositeWidget_ChildState);
  } else {
    screen->state_routine = c.Address(sym::CompositeWidget_DoneState);
  }
  ReportToOpener(screen, chosen);
}

void MenuScreenCOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  const uint32_t loader = screen->loader;
  switch (row) {
    case -1:
    case kQuitRow:
      // The cursor stays on the quit row while the question is asked.
      QueueMessage(c, screen, sym::MenuScreenC_QuitMessage, sym::MenuScreenC_QuitMessageEntry, kNoPad);
      // Saved before it is overwritten, because MenuScreenCOnChildResult puts it back. Leaving
      // with -1 from row 3 saves 3, shows 6 during the question and returns to 3.
      screen->saved_cursor = screen->cursor.get();
      screen->cursor = kQuitRow;
      break;
    case 0:
      ClearRowText(c, screen);
      // The notice is an extra in front: row 0 opens its screen with or without a sign-in.
      if (!ActiveUserSignedIn(c)) {
        QueueNotice(c, screen, sym::MenuScreenC_SignInNotice, sym::MenuScreenC_SignInNoticeEntry);
      }
      QueueFrame(c, screen, sym::MenuScreenC_Row0Frame);
      QueueScreen(c, screen, sizeof(MenuScreen),
                  [&](gp<MenuScreen> child) { MenuScreenDConstructor(c, child, OwnResultWord(screen), loader); });
      break;
    case 1:
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenC_Row1Frame);
      // Needs the larger size, since the constructor of screen B also writes the return block.
      QueueScreen(c, screen, sizeof(MenuScreenWithReturn), [&](gp<MenuScreen> child) {
        MenuScreenBConstructor(c, child, OwnResultWord(screen), loader, ReturnBlock(screen));
      });
      break;
    case 2:
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenC_Row2Frame);
      QueueReturnScreen(c, screen);
      break;
    case 3:
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenC_Row3Frame);
      QueueFrontEndScreen(c, screen);
      break;
    case 4:
      ClearRowText(c, screen);
      QueueFrame(c, screen, sym::MenuScreenC_Row4Frame);
      QueueScreen(c, screen, sizeof(MenuScreen), [&](gp<MenuScreen> child) {
        MenuScreenEConstructor(c, child, OwnResultWord(screen), loader, kNoPad);
      });
      break;
    default:
      FinishWithRow(c, screen, row);
      return;
  }
  OpenChild(c, screen);
}

void MenuScreenDOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  // Row 2 alone opens a child here; every other value, -1 included, finishes the screen.
  if (row != kOnlineRow) {
    FinishWithRow(c, screen, row);
    return;
  }
  ClearRowText(c, screen);
  QueueFrame(c, screen, sym::OnlineFrameName);
  QueueNew(c, screen, kOnlineScreenSize, sym::ScreenBuilderG, screen->loader.get());
  OpenChild(c, screen);
}

void MenuScreenEOnChoice(GuestContext& c, gp<MenuScreen> screen, int32_t row) {
  const uint32_t own = OwnResultWord(screen);
  const int32_t pad = screen->pad_index;
  // Done ahead of the switch, so the leaving path clears the row text too.
  ClearRowText(c, screen);
  switch (row) {
    case 0:
      QueueFrame(c, screen, sym::MenuScreenE_Row0Frame);
      // Row 0 hands over the other player's pad, while rows 2 to 4 hand over the pad of this
      // screen.
      QueueNew(c, screen, kPartnerScreenSize, sym::ScreenBuilderH, own, screen->loader.get(),
               OtherPlayerPad(screen->loader));
      break;
    case 1:
      QueueFrame(c, screen, sym::MenuScreenE_Row1Frame);
      QueueSaveScreen(c, screen);
      break;
    case 2:
      QueueFrame(c, screen, sym::MenuScreenE_Row2Frame);
      QueueNew(c, screen, kSettingsScreenSize, sym::ScreenBuilderF, own, pad);
      break;
    case 3:
      QueueFrame(c, screen, sym::MenuScreenE_Row3Frame);
      QueueNew(c, screen, kSettingsScreenSize, sym::ScreenBuilderD, own, pad);
      break;
    case 4:
      QueueFrame(c, screen, sym::MenuScreenE_Row4Frame);
      QueueNew(c, screen, kStorageScreenSize, sym::ScreenBuilderE, own, pad);
      break;
    default:
      // Leaving: the closing text group runs before the screen ends.
      QueueFrame(c, screen, sym::MenuScreenE_CloseFrame);
      QueueNew(c, screen, kTextGroupSize, sym::TextGroup_TextGroup, uint32_t{0}, uint8_t{1});
      FinishWithRow(c, screen, row);
      return;
  }
  OpenChild(c, screen);
}

XRT_GUEST_ROUTINE(sym::MenuScreenA_OnChoice, MenuScreenAOnChoice);
XRT_GUEST_ROUTINE(sym::MenuScreenB_OnChoice, MenuScreenBOnChoice);
XRT_GUEST_ROUTINE(sym::MenuScreenC_OnChoice, MenuScreenCOnChoice);
XRT_GUEST_ROUTINE(sym::MenuScreenD_OnChoice, MenuScreenDOnChoice);
XRT_GUEST_ROUTINE(sym::MenuScreenE_OnChoice, MenuScreenEOnChoice);

}  // namespace orvane::main_image
