#pragma once
// The menu screens at the top of the front end: task groups on the widget
// layer's menu-screen base, with a list widget that draws their rows and a
// state routine that the base steps while nothing is queued in front of the
// screen.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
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

struct MenuScreen {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, stepped by the base
  uint8_t pad0[8];
  be<uint32_t> kind;
  GuestString layout_name;
  uint8_t pad1[8];
  be<uint32_t> layout_item;
  be<uint32_t> list_widget;
  GuestVector rows;  // MenuChoiceRow records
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
  GuestVector rows;  // MenuChoiceRow records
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
// The stage select screen's start record, in the block's first 44 bytes.
inline constexpr uint32_t kReturnStartRecord = 0;

// The module loader's words. The layout is shared with the module images:
// a module writes the status address through the pointer it gets, and
// receives the loader's address with the callbacks.
struct ModuleLoaderWords {
  TaskGroup group;
  be<uint32_t> state_routine;    // guest code address, run by the task update
  be<uint32_t> frame_words[2];   // the frame surface's texture and surface
  be<float> float_pair[2];
  be<uint32_t> frame_counter;    // DrawDepth as it was at the last draw
  be<uint32_t> words_96[2];
  be<int32_t> close_request;     // non-zero: the stage deletes itself
  be<int32_t> poll_latch;        // the restart poll of the previous frame
  be<uint32_t> signed_in;        // 0: no online play
  be<int32_t> current_player;    // 0 or 1; the screens look at the other one
  be<int32_t> request;           // what the play asks of the stage
  be<int32_t> mode;              // how the play was started, 1 to 4
  be<int32_t> player_controllers[2];  // one pad index per player, negative for none
  be<uint32_t> joined_players;   // bit j: player slot j takes part
  be<int32_t> pause_player;
  be<uint32_t> pause_mask;
  be<int32_t> step_value;        // 0 to 8
  be<uint32_t> input_blocked;
  be<uint32_t> extra_buttons[2];  // OR-ed into each slot's input word
  be<uint32_t> module_text;      // handed to the module at start-up
  be<int32_t> module_index;      // the character and style index
  be<int32_t> previous_phase;
  be<int32_t> previous_sub_phase;
  be<uint32_t> status_address;   // the module's status bytes, 0 before it says
  be<uint32_t> result_address;
  be<uint32_t> second_slot_address;
  be<uint32_t> saved_word;       // also the first float of the stored pair
  // Also the stage select screen's flag that its remembered settings, the
  // next 44 bytes, are valid.
  be<uint32_t> second_pair_word;
  uint8_t remembered_stage_select[44];
  be<uint32_t> panel;            // the step value panel, 0 before start-up
  be<uint32_t> module_handle;
  be<uint32_t> module_entry;     // the module's command entry, 0 for none
};
XRT_CHECK_OFFSET(ModuleLoaderWords, state_routine, 72);
XRT_CHECK_OFFSET(ModuleLoaderWords, frame_words, 76);
XRT_CHECK_OFFSET(ModuleLoaderWords, float_pair, 84);
XRT_CHECK_OFFSET(ModuleLoaderWords, frame_counter, 92);
XRT_CHECK_OFFSET(ModuleLoaderWords, close_request, 104);
XRT_CHECK_OFFSET(ModuleLoaderWords, poll_latch, 108);
XRT_CHECK_OFFSET(ModuleLoaderWords, signed_in, 112);
XRT_CHECK_OFFSET(ModuleLoaderWords, current_player, 116);
XRT_CHECK_OFFSET(ModuleLoaderWords, request, 120);
XRT_CHECK_OFFSET(ModuleLoaderWords, mode, 124);
XRT_CHECK_OFFSET(ModuleLoaderWords, player_controllers, 128);
XRT_CHECK_OFFSET(ModuleLoaderWords, joined_players, 136);
XRT_CHECK_OFFSET(ModuleLoaderWords, pause_player, 140);
XRT_CHECK_OFFSET(ModuleLoaderWords, pause_mask, 144);
XRT_CHECK_OFFSET(ModuleLoaderWords, step_value, 148);
XRT_CHECK_OFFSET(ModuleLoaderWords, input_blocked, 152);
XRT_CHECK_OFFSET(ModuleLoaderWords, extra_buttons, 156);
XRT_CHECK_OFFSET(ModuleLoaderWords, module_text, 164);
XRT_CHECK_OFFSET(ModuleLoaderWords, module_index, 168);
XRT_CHECK_OFFSET(ModuleLoaderWords, previous_phase, 172);
XRT_CHECK_OFFSET(ModuleLoaderWords, status_address, 180);
XRT_CHECK_OFFSET(ModuleLoaderWords, result_address, 184);
XRT_CHECK_OFFSET(ModuleLoaderWords, second_slot_address, 188);
XRT_CHECK_OFFSET(ModuleLoaderWords, saved_word, 192);
XRT_CHECK_OFFSET(ModuleLoaderWords, second_pair_word, 196);
XRT_CHECK_OFFSET(ModuleLoaderWords, remembered_stage_select, 200);
XRT_CHECK_OFFSET(ModuleLoaderWords, panel, 244);
XRT_CHECK_OFFSET(ModuleLoaderWords, module_handle, 248);
XRT_CHECK_OFFSET(ModuleLoaderWords, module_entry, 252);
XRT_CHECK_SIZE(ModuleLoaderWords, 256);
inline constexpr uint32_t kLoaderSlotModeNumber = 4;
inline constexpr uint32_t kLoaderSlotReady = 17;
inline constexpr uint32_t kLoaderSlotEntry = 21;
inline constexpr uint32_t kRankingModeNumber = 2;
// The loader's virtual slots that the stage, the callbacks and the
// per-frame step call. Which routines answer the slots named after the
// moment they are called at is the game's tables' choice.
inline constexpr uint32_t kLoaderSlotSetPause = 5;
inline constexpr uint32_t kLoaderSlotEndPlay = 6;
inline constexpr uint32_t kLoaderSlotSendCommand10 = 7;
inline constexpr uint32_t kLoaderSlotSendCommand15Value = 8;
inline constexpr uint32_t kLoaderSlotStartWithPlayer = 9;
inline constexpr uint32_t kLoaderSlotSendCommand18 = 11;
inline constexpr uint32_t kLoaderSlotPhaseThree = 12;
inline constexpr uint32_t kLoaderSlotAfterStart = 13;
inline constexpr uint32_t kLoaderSlotPollRestart = 14;
inline constexpr uint32_t kLoaderSlotAfterEndChoice = 15;
inline constexpr uint32_t kLoaderSlotBeforeQuit = 16;
inline constexpr uint32_t kLoaderSlotAfterPauseChoiceOne = 18;
inline constexpr uint32_t kLoaderSlotSendCommand11 = 20;
inline constexpr uint32_t kLoaderSlotFirstSlot = 22;
inline constexpr uint32_t kLoaderSlotSecondSlot = 23;
inline constexpr uint32_t kLoaderSlotPressForPlayer = 25;
inline constexpr uint32_t kLoaderSlotAfterInputRead = 26;
inline constexpr uint32_t kLoaderSlotRemapButtons = 27;
inline constexpr uint32_t kLoaderSlotStart = 28;
inline constexpr uint32_t kLoaderSlotStep = 29;
// Told by the options screen after it cleared a mode's records.
inline constexpr uint32_t kLoaderSlotRecordsCleared = 10;
// The stage select screen's preview of a stage number.
inline constexpr uint32_t kLoaderSlotStagePreview = 19;

inline gp<ModuleLoaderWords> LoaderWords(uint32_t loader) { return gp<ModuleLoaderWords>(loader); }
// The pad index of a player, by the number as the loader's words give it.
inline int32_t LoaderPad(uint32_t loader, uint32_t player) {
  return LoaderWords(loader)->player_controllers[player];
}
// The pad index of the player other than the loader's.
inline int32_t OtherPlayerPad(uint32_t loader) {
  return LoaderPad(loader, uint32_t(LoaderWords(loader)->current_player.get()) ^ 1);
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
