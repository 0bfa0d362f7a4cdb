#pragma once
// The menu screens at the top of the front end: task groups on the widget
// layer's menu-screen base, with a list widget that draws their rows and a
// state routine that the base steps while nothing is queued in front of the
// screen.

#include "generated/default/crt_calls.h"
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

// The two-choice dialog: the dialog base has its list widget and rows one
// word later and keeps the opener's result word address at +172.
struct ChoiceDialog {
  TaskGroup group;
  be<uint32_t> state_routine;
  uint8_t pad0[8];
  be<uint32_t> kind_word;
  GuestString layout_name;
  uint8_t pad1[16];
  be<uint32_t> list_widget;
  ChoiceRowVector rows;
  uint8_t pad2[12];
  be<uint32_t> opener_result;
  be<int32_t> kind;
};
XRT_CHECK_OFFSET(ChoiceDialog, kind_word, 84);
XRT_CHECK_OFFSET(ChoiceDialog, layout_name, 88);
XRT_CHECK_OFFSET(ChoiceDialog, list_widget, 132);
XRT_CHECK_OFFSET(ChoiceDialog, rows, 136);
XRT_CHECK_OFFSET(ChoiceDialog, opener_result, 172);
XRT_CHECK_OFFSET(ChoiceDialog, kind, 176);
XRT_CHECK_SIZE(ChoiceDialog, 180);

// The list widget's byte that says its options were changed.
inline constexpr uint32_t kListOptionsChanged = 204;

// The block of the stage object that a screen fills for it.
inline constexpr uint32_t kReturnFlag = 60;
inline constexpr uint32_t kReturnValue = 64;
inline constexpr uint32_t kReturnWord = 68;
inline constexpr int32_t kReturnNormal = 2;
inline constexpr int32_t kReturnReenterRow2 = 3;
inline constexpr int32_t kReturnReenterRow3 = 4;

// What the screens read of the module loader.
struct ModuleLoaderWords {
  uint8_t loader_owned_0[112];
  be<int32_t> online;  // 0: no online play
  be<int32_t> player;  // 0 or 1; the screens look at the other one
  uint8_t loader_owned_120[4];
  be<int32_t> mode;
  be<int32_t> pads[2];  // one pad index per player, negative for none
  uint8_t loader_owned_136[4];
  be<int32_t> pad_player;
  be<uint32_t> pad_mask;
};
XRT_CHECK_OFFSET(ModuleLoaderWords, online, 112);
XRT_CHECK_OFFSET(ModuleLoaderWords, player, 116);
XRT_CHECK_OFFSET(ModuleLoaderWords, mode, 124);
XRT_CHECK_OFFSET(ModuleLoaderWords, pads, 128);
XRT_CHECK_OFFSET(ModuleLoaderWords, pad_player, 140);
XRT_CHECK_OFFSET(ModuleLoaderWords, pad_mask, 144);
inline constexpr uint32_t kLoaderSlotModeNumber = 4;
inline constexpr uint32_t kLoaderSlotReady = 17;
inline constexpr uint32_t kLoaderSlotEntry = 21;
inline constexpr uint32_t kRankingModeNumber = 2;

inline gp<ModuleLoaderWords> LoaderWords(uint32_t loader) { return gp<ModuleLoaderWords>(loader); }
// The pad index of a player, by the number as the loader's words give it.
inline int32_t LoaderPad(uint32_t loader, uint32_t player) {
  return gp<be<int32_t>>(loader + uint32_t(offsetof(ModuleLoaderWords, pads)))[player];
}
// The pad index of the player other than the loader's.
inline int32_t OtherPlayerPad(uint32_t loader) {
  return LoaderPad(loader, uint32_t(LoaderWords(loader)->player.get()) ^ 1);
}
inline uint32_t LoaderModeNumber(GuestContext& c, uint32_t loader) {
  return c.CallVirtual<uint32_t>(gp<void>(loader), kLoaderSlotModeNumber);
}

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
// Address of the screen's own result word, which its children report to.
inline uint32_t OwnResultWord(gp<MenuScreen> screen) { return screen.address() + offsetof(MenuScreen, result); }
// Allocates a child of `size` bytes and, when that worked, constructs it
// with `constructor` (the child, then `args`); the child (or 0) is queued.
template <typename... A>
void QueueNew(GuestContext& c, gp<MenuScreen> screen, uint32_t size, CodeSymbol constructor, const A&... args);
// The same for a screen of this image, constructed by `construct` (the
// child's address).
template <typename F>
void QueueScreen(GuestContext& c, gp<MenuScreen> screen, uint32_t size, F construct);
// Queues a message (the text the text tables give for the two names) that
// answers into the screen's own result word.
void QueueMessage(GuestContext& c, gp<MenuScreen> screen, DataSymbol first, DataSymbol second, int32_t pad);
// Queues a notice showing the text for the two names.
void QueueNotice(GuestContext& c, gp<MenuScreen> screen, DataSymbol first, DataSymbol second);
// Queues the save screen, in the form the save data asks for.
void QueueSaveScreen(GuestContext& c, gp<MenuScreen> screen);
// Queues the screens behind the main menu's rows 2 and 3, which a return
// from a game may re-enter.
void QueueReturnScreen(GuestContext& c, gp<MenuScreen> screen);
void QueueFrontEndScreen(GuestContext& c, gp<MenuScreen> screen);

// Waits for the queued children; the opener hears -1 meanwhile.
void OpenChild(GuestContext& c, gp<MenuScreen> screen);

// The screens' constructors, for the screens that open each other.
void MenuScreenAConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader);
void MenuScreenBConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            uint32_t return_block);
void MenuScreenCConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            uint32_t return_block);
void MenuScreenDConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader);
void MenuScreenEConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            int32_t pad_index);

template <typename... A>
void QueueNew(GuestContext& c, gp<MenuScreen> screen, uint32_t size, CodeSymbol constructor, const A&... args) {
  const gp<Task> child = GuestNew<Task>(c, size);
  if (child) c.Call(constructor, child, args...);
  QueueChild(screen, child);
}

template <typename F>
void QueueScreen(GuestContext& c, gp<MenuScreen> screen, uint32_t size, F construct) {
  const gp<MenuScreen> child = GuestNew<MenuScreen>(c, size);
  if (child) construct(child);
  QueueChild(screen, child.at<Task>());
}

}  // namespace orvane::main_image
