// The play selection screen: construction with its entries and rows, the
// content-changed refresh, the marketplace button, the choice and the
// sub-choice, and the steps that check the content package and its files
// or run the marketplace screen.
//
// Results through the result word: 3 back, 6 a selection is in the choice
// word, -1 while a sub-choice screen is open or after a choice out of
// range.

#include "generated/default/frontend/play_select_screen.h"

#include <array>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/services/services_root.h"
#include "generated/default/services/system_records.h"
#include "generated/default/widgets/menu_screens.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPlaySelectTable = 5;
// Both sub-choices of this key, selections 2 * 2 + 0 = 4 and 2 * 2 + 1 = 5, go through the content
// checks before they are reported.
constexpr uint32_t kKeyNeedingContent = 2;
constexpr uint32_t kWayBackKey = 4;
// Separate bits tested on their own: the first decides whether key 2 is enabled, the second which
// layout is built.
constexpr uint32_t kFirstContent = 1;   // content_present bits
constexpr uint32_t kSecondContent = 2;
constexpr int32_t kRowAvailableOffline = 0;
constexpr int32_t kRowBuyable = 1;
constexpr int32_t kResultBack = 3;
constexpr int32_t kResultChosen = 6;
constexpr int32_t kResultWaiting = -1;
constexpr uint32_t kNoRowText = 0xFFFFFFFF;
constexpr uint32_t kChoiceDialogSize = sizeof(ChoiceDialog);

// The system calls' words.
constexpr uint32_t kBackgroundDownloadMode = 1;
constexpr uint32_t kMarketplaceEntryPoint = 1001;
constexpr uint32_t kReadAccess = 0x80000000;
constexpr uint32_t kShareRead = 1;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kNormalFile = 0x80;
constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;
// Lower bounds in bytes, not exact sizes: for selection 4 a file of 49,999,999 bytes counts as
// missing and one of 50,000,000 as there.
constexpr uint32_t kFirstFilesSize = 50'000'000;
constexpr uint32_t kSecondFilesSize = 200'000'000;

constexpr Literal kEntries[] = {
    Chars(sym::PlaySelectScreen_Entry0, 7), Chars(sym::PlaySelectScreen_Entry1, 7),
    Chars(sym::PlaySelectScreen_Entry2, 7), Chars(sym::PlaySelectScreen_Entry3, 7),
    Chars(sym::PlaySelectScreen_Entry4, 7),
};
// The four-entry layout has no key 3: its fourth entry is the way back.
constexpr Literal kFourEntries[] = {
    Chars(sym::PlaySelectScreen_Entry0, 7), Chars(sym::PlaySelectScreen_Entry1, 7),
    Chars(sym::PlaySelectScreen_Entry2, 7), Chars(sym::PlaySelectScreen_Entry4, 7),
};
constexpr TextRowKeys kSelectionRowTexts[] = {
    TextKeys(Whole(sym::PlaySelectScreen_RowText0)), TextKeys(Whole(sym::PlaySelectScreen_RowText1)),
    TextKeys(Whole(sym::PlaySelectScreen_RowText2)), TextKeys(Whole(sym::PlaySelectScreen_RowText3)),
    TextKeys(Whole(sym::PlaySelectScreen_RowText4)),
};
// Row 2 is the only row with three part names, and the only one whose state this screen switches.
constexpr PartRowNames kSelectionRows[] = {
    PartNames(Whole(sym::PlaySelectScreen_Row0)),
    PartNames(Whole(sym::PlaySelectScreen_Row1)),
    PartNames(Whole(sym::PlaySelectScreen_Row2a), Whole(sym::PlaySelectScreen_Row2b), Whole(sym::PlaySelectScreen_Row2c)),
    PartNames(Whole(sym::PlaySelectScreen_Row3)),
    PartNames(Whole(sym::PlaySelectScreen_Row4)),
};

template <typename T, size_t N>
constexpr std::span<const T> SelectionRows(const T (&table)[N]) {
  return {table, N};
}

uint32_t ContentPresent(GuestContext& c) { return TheSaveData(c)->content_present; }

// Asks the state of loader 0, which is a different source from the content_present bits: the bits
// enable the entry, the loader state decides whether a selection may go on.
bool FirstContentLoaded(GuestContext& c) {
  return c.Call<int32_t>(sym::ServicesRoot_ContentLoaderState, uint32_t{0}) == kContentPresent;
}

// A zero address means there is no word to report to, and the value is dropped.
void ReportTo(uint32_t word, int32_t value) {
  if (word) *gp<be<int32_t>>(word) = value;
}

// The step is held apart from the menu's state routine and called in its place while it is not 0.
// A step set here first runs on the next call of RunPlaySelectScreen.
void SetStep(GuestContext& c, gp<PlaySelectScreen> screen, uint32_t slot) {
  screen->step = c.Address(SlotStub(slot));
}

// A selection was made: the screen closes with result 6 and the selection.
void ReportSelection(GuestContext& c, gp<PlaySelectScreen> screen) {
  // This selects the close state but leaves the step alone, so a caller that is itself a step must
  // clear it for the close state to run.
  SelectState(c, MenuOf(screen), kMenuSlotClose);
  ReportTo(MenuOf(screen)->opener_result, kResultChosen);
  ReportTo(screen->choice_out, screen->selection);
}

// A notice that waits for the confirm button, then the input again.
void NoticeAndBackToInput(GuestContext& c, gp<PlaySelectScreen> screen, DataSymbol key, DataSymbol section) {
  QueueNotice(c, MenuOf(screen), key, section);
  // Both assignments are needed: the state routine becomes the input again, and a step left set
  // would keep running in front of it.
  SelectState(c, MenuOf(screen), kMenuSlotInput);
  screen->step = 0;
}

}  // namespace

gp<PlaySelectScreen> PlaySelectScreenConstructor(GuestContext& c, gp<PlaySelectScreen> screen, uint32_t result_out,
                                                 uint32_t choice_out) {
  const gp<MenuScreen> menu = MenuOf(screen);
  MenuScreenConstructor(c, menu, result_out);
  // Set after the base constructor, so that this screen's table is the one left in place.
  menu->group.task.vtable = c.Address(sym::PlaySelectScreen_vtable);
  screen->step = 0;
  screen->choice_out = choice_out;
  screen->selection = 0;

  const uint32_t present = ContentPresent(c);
  // The layout is fixed here for the screen's life. Content that arrives later can enable key 2
  // but does not add the fifth entry.
  screen->five_entry_layout = (present & kSecondContent) ? 1 : 0;
  menu->kind = kPlaySelectTable;
  AssignLiteral(c, menu.at<GuestString>(offsetof(MenuScreen, layout_name)),
                screen->five_entry_layout ? Chars(sym::PlaySelectScreen_FiveEntryName, 15)
                                          : Chars(sym::PlaySelectScreen_FourEntryName, 23));

  // Both layouts are built and one is used, so there is room for 5 + 4 = 9 entries, besides the 5
  // row texts and 5 part rows.
  StackRowTables tables(c, RowTableBytes(std::size(kEntries) + std::size(kFourEntries), std::size(kSelectionRowTexts),
                                         std::size(kSelectionRows)));
  const gp<MenuEntry> five = tables.Choices(SelectionRows(kEntries));
  const gp<MenuEntry> four = tables.Choices(SelectionRows(kFourEntries));
  // Index 3 is the fourth entry. It must carry key 4, because PlaySelectOnChoice closes the screen
  // on the key and not on the position.
  four.at<MenuEntry>(3 * sizeof(MenuEntry))->value = int32_t(kWayBackKey);
  const gp<MenuTextRow> texts = tables.Texts(SelectionRows(kSelectionRowTexts));
  const gp<MenuPartRow> rows = tables.Parts(SelectionRows(kSelectionRows));
  if (screen->five_entry_layout) {
    SetMenuEntries(c, EntriesOf(menu), five, int32_t(std::size(kEntries)));
  } else {
    SetMenuEntries(c, EntriesOf(menu), four, int32_t(std::size(kFourEntries)));
  }
  // Texts and rows are handed over in full for either layout, since the list's rows are addressed
  // by entry key; with four entries, no entry has key 3.
  c.Call(sym::ListWidget_SetRowTexts, menu->list_widget.get(), texts, uint32_t(std::size(kSelectionRowTexts)));
  c.Call(sym::ListWidget_SetRows, menu->list_widget.get(), rows, uint32_t(std::size(kSelectionRows)));

  // Without the first package the entry is disabled for everyone, but its row turns buyable only
  // for a signed-in player, the same condition under which PlaySelectInputHook opens the
  // marketplace.
  if (!(present & kFirstContent)) {
    SetMenuEntryValue(c, menu, kKeyNeedingContent, kEntryDisabled);
    if (ActiveUserSignedIn(c)) {
      if (const gp<ListWidget> list(menu->list_widget); list) SetListRowState(c, list, kKeyNeedingContent, kRowBuyable);
    }
  }
  // The flag stays 1 while the screen exists; the destructor clears it.
  FrontEndServiceHub(c)->background_download = 1;
  c.Import("XBackgroundDownloadSetMode", kBackgroundDownloadMode);
  // Released only after the last call that takes an address inside the tables.
  tables.Release();
  return screen;
}

void PlaySelectScreenDestructor(GuestContext& c, gp<PlaySelectScreen> screen) {
  FrontEndServiceHub(c)->background_download = 0;
  MenuScreenDestructor(c, MenuOf(screen));
}

// New content enables the entry of key 2 once the first package is there;
// the signal is taken either way. A running step takes the place of the
// state routine.
void RunPlaySelectScreen(GuestContext& c, gp<PlaySelectScreen> screen) {
  const gp<MenuScreen> menu = MenuOf(screen);
  const gp<ServicesRoot> root = FrontEndServiceHub(c);
  if (root->content_changed) {
    // The bits are read afresh, since the copy the constructor took predates the change.
    if (ContentPresent(c) & kFirstContent) {
      SetMenuEntryValue(c, menu, kKeyNeedingContent, 0);
      if (const gp<ListWidget> list(menu->list_widget); list) {
        SetListRowState(c, list, kKeyNeedingContent, kRowAvailableOffline);
      }
      // With the cursor already on key 2 its text is shown again at once, to go with the new row
      // state; with the cursor elsewhere the text is left alone.
      if (MenuEntryKey(c, menu, menu->cursor) == int32_t(kKeyNeedingContent)) {
        c.Call(sym::ListWidget_ShowRowText, menu->list_widget.get(), kKeyNeedingContent, uint32_t{0});
      }
      ResetMenuEntryAnimations(c, menu);
    }
    root->content_changed = 0;
  }
  // The content refresh above runs even during a step. The routine is called with the word read
  // here, so a step that selects another one hands over on the next run, not within this one.
  if (const uint32_t step = screen->step) {
    c.Call(step, screen);
  } else {
    c.Call(menu->state_routine.get(), screen);
  }
}

// The further button on the disabled entry of key 2 opens the marketplace
// for a player signed in online.
uint32_t PlaySelectInputHook(GuestContext& c, gp<PlaySelectScreen> screen) {
  const gp<MenuScreen> menu = MenuOf(screen);
  if (!MenuButtonPressed(c, menu, kButtonExtra)) return 0;
  const gp<GuestVector> entries = EntriesOf(menu);
  const int32_t cursor = menu->cursor;
  // This also covers an empty list: with a count of 0, cursor 0 is already out of range.
  if (cursor < 0 || cursor >= EntryCount(entries)) return 0;
  const gp<MenuEntry> entry = EntryAt(entries, cursor);
  // The entry is recognised by its key, whatever its position. Returning 0 leaves the screen's
  // step untouched.
  if (entry->value != int32_t(kKeyNeedingContent) || !(entry->unavailable & kEntryDisabled) ||
      !ActiveUserSignedIn(c)) {
    return 0;
  }
  SetStep(c, screen, kPlaySelectSlotShowMarketplace);
  return 1;
}

void PlaySelectOnChoice(GuestContext& c, gp<PlaySelectScreen> screen, int32_t choice) {
  const gp<MenuScreen> menu = MenuOf(screen);
  // The waiting value stands unless the player goes back. Choice 4 closes with 3, choice 2 opens
  // the sub-choice and reports -1, and choice 7 returns to the input, also with -1.
  int32_t result = kResultWaiting;
  if (choice == -1 || choice == int32_t(kWayBackKey)) {
    SelectState(c, menu, kMenuSlotClose);
    result = kResultBack;
  } else if (choice >= 0 && choice <= 3) {
    if (const uint32_t list = menu->list_widget) c.Call(sym::ListWidget_ShowRowText, list, kNoRowText, uint32_t{0});
    const gp<Task> dialog = GuestNew<Task>(c, kChoiceDialogSize);
    // The sub-choice screen gets the menu's own result word, not the opener's, so its answer does
    // not overwrite the -1 reported below.
    if (dialog) c.Call(sym::SubChoiceScreen_SubChoiceScreen, dialog, OwnResultWord(menu), choice);
    QueueChild(menu, dialog);
    SelectState(c, menu, kPlaySelectSlotSubChoiceDone);
  } else {
    SelectState(c, menu, kMenuSlotInput);
  }
  ReportTo(menu->opener_result, result);
}

// Selections 4 and 5 need the first package and its files.
void PlaySelectOnSubChoice(GuestContext& c, gp<PlaySelectScreen> screen, uint32_t key, uint32_t sub_choice) {
  const gp<MenuScreen> menu = MenuOf(screen);
  // Both values are unsigned, so a negative one passed in turns into a large number and is
  // rejected here too.
  if (key > 3 || sub_choice > 1) {
    SelectState(c, menu, kMenuSlotInput);
    return;
  }
  // Packs both answers into one number from 0 to 7: key 1 with sub-choice 1 gives 3, key 3 with
  // sub-choice 1 gives 7.
  screen->selection = int32_t(2 * key + sub_choice);
  if (screen->selection != 4 && screen->selection != 5) {
    ReportSelection(c, screen);
    return;
  }
  // With the package loaded and its device still there, the loaders are kept and only the files
  // are checked. The device is asked about only when the package is loaded.
  if (FirstContentLoaded(c) && !c.Call<uint32_t>(sym::ServicesRoot_FirstContentDeviceLost)) {
    SetStep(c, screen, kPlaySelectSlotCheckContentFiles);
    return;
  }
  const gp<ServicesRoot> root = FrontEndServiceHub(c);
  // The old loaders are released before new ones are made, and the check is queued after that, so
  // it starts with the fresh set.
  c.Call(sym::ServicesRoot_ReleaseContentLoaders, root);
  c.Call(sym::ServicesRoot_CreateContentLoaders, root);
  const gp<Task> check = GuestNew<Task>(c, sizeof(ContentCheckTask));
  if (check) c.Call(sym::ContentCheckTask_ContentCheckTask, check);
  QueueChild(menu, check);
  SetStep(c, screen, kPlaySelectSlotCheckContent);
}

void PlaySelectCheckContent(GuestContext& c, gp<PlaySelectScreen> screen) {
  // The outcome is read from the loader state rather than from a result of the check task.
  if (FirstContentLoaded(c)) {
    SetStep(c, screen, kPlaySelectSlotCheckContentFiles);
    return;
  }
  NoticeAndBackToInput(c, screen, sym::PlaySelectScreen_NoContentKey, sym::PlaySelectScreen_NoContentSection);
}

// The files count as there from the threshold on. A size the system could
// not give (0xFFFFFFFF) counts as a missing file, not as a large one.
void PlaySelectCheckContentFiles(GuestContext& c, gp<PlaySelectScreen> screen) {
  // Only selections 4 and 5 reach this step, so anything but 4 means the second path and its
  // larger threshold.
  const bool first = screen->selection == 4;
  const uint32_t path =
      c.Address(first ? sym::PlaySelectScreen_FirstContentPath : sym::PlaySelectScreen_SecondContentPath);
  const uint32_t threshold = first ? kFirstFilesSize : kSecondFilesSize;
  bool present = false;
  // Opening only an existing file, for reading, means the check never creates the file it looks
  // for.
  const uint32_t file =
      c.Import<uint32_t>("CreateFile", path, kReadAccess, kShareRead, uint32_t{0}, kOpenExisting, kNormalFile,
                         uint32_t{0});
  if (file != kInvalidHandle) {
    const uint32_t size = c.Import<uint32_t>("GetFileSize", file, uint32_t{0});
    present = size != kInvalidFileSize && size >= threshold;
    // Closed before the outcome is acted on, so neither way out of the step leaves the handle
    // open.
    c.Import("CloseHandle", file);
  }
  if (present) {
    // Cleared first, or this check would run again instead of the close state that ReportSelection
    // selects.
    screen->step = 0;
    ReportSelection(c, screen);
    return;
  }
  NoticeAndBackToInput(c, screen, sym::PlaySelectScreen_NoFilesKey, sym::PlaySelectScreen_NoFilesSection);
}

void PlaySelectShowMarketplace(GuestContext& c, gp<PlaySelectScreen> screen) {
  // Cleared before each call, because the wait step polls the first word and must not see one left
  // from an earlier visit.
  for (be<uint32_t>& word : screen->marketplace_overlapped) word = 0;
  // The title id fills the upper 32 bits and the offer number 1 the lower: a title id of
  // 0x12345678 would give 0x1234567800000001. It is widened before the shift, since shifting a
  // 32-bit value by 32 is undefined.
  screen->offer_id = uint64_t{c.Data<be<uint32_t>>(sym::PlaySelectScreen_TitleId)->get()} << 32 | 1;
  // The offer, result and overlapped words are fields of the screen and not locals, because the
  // call completes after this step has returned; the screen has to outlive it.
  c.Import("XShowMarketplaceDownloadItemsUI", ActiveUser(c), kMarketplaceEntryPoint,
           screen.address() + uint32_t(offsetof(PlaySelectScreen, offer_id)), uint32_t{1},
           screen.address() + uint32_t(offsetof(PlaySelectScreen, marketplace_result)),
           screen.address() + uint32_t(offsetof(PlaySelectScreen, marketplace_overlapped)));
  SetStep(c, screen, kPlaySelectSlotWaitMarketplace);
}

void PlaySelectWaitMarketplace(GuestContext& c, gp<PlaySelectScreen> screen) {
  // While the call is pending the step stays selected and polls again on the next run. The
  // marketplace result is not read here; new content reaches the entry through content_changed.
  if (screen->marketplace_overlapped[0] == kCallPending) return;
  SetStep(c, screen, kPlaySelectSlotEndStep);
}

// With no step set, the menu's state routine runs again; the marketplace steps never changed it,
// so the screen goes on where it was.
void PlaySelectEndStep(GuestContext&, gp<PlaySelectScreen> screen) { screen->step = 0; }

// Steps and state routines are called by guest address, so these lines tie each symbol to the
// function that implements it.
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_PlaySelectScreen, PlaySelectScreenConstructor);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_Destructor, PlaySelectScreenDestructor);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_DeletingDestructor, DeleteWithBody<PlaySelectScreenDestructor>);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_RunState, RunPlaySelectScreen);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_InputHook, PlaySelectInputHook);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_OnChoice, PlaySelectOnChoice);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_OnSubChoice, PlaySelectOnSubChoice);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_CheckContent, PlaySelectCheckContent);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_CheckContentFiles, PlaySelectCheckContentFiles);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_ShowMarketplace, PlaySelectShowMarketplace);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_WaitMarketplace, PlaySelectWaitMarketplace);
XRT_GUEST_ROUTINE(sym::PlaySelectScreen_EndStep, PlaySelectEndStep);

}  // namespace orvane::main_image
