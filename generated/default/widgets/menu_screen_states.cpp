// The menu screen's states and the operations around them: the definition
// look-up, the build of its picture, the opening, the resting animation of
// every entry, the wait for the entries before a confirm, the cancel, the
// result and the entry queries.
//
// Every line of the menu is a part of the model whose own nested animation
// plays apart: an entry's line is found by its text and its blocks start on
// the line's nested entry list.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/widgets/menu_screens.h"
#include "generated/default/widgets/model_blocks.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kNoKey = -1;
constexpr int32_t kKeyTwo = 2;

}  // namespace

void LoadMenuScreenDefinition(GuestContext& c, gp<MenuScreen> screen) {
  screen->definition = TextTableRoot(c, screen->kind);
  SelectState(c, screen, kMenuSlotBuild);
}

gp<AnimatedLayout> EntryLine(GuestContext& c, gp<MenuScreen> screen, int32_t index) {
  return gp<AnimatedLayout>(
      NestedListOf(c, screen->layout_item, EntryAt(EntriesOf(screen), index).at<GuestString>()));
}

// Every line rests on its idle block; a disabled line is tinted.
void ResetMenuEntryAnimations(GuestContext& c, gp<MenuScreen> screen) {
  const gp<GuestVector> entries = EntriesOf(screen);
  for (int32_t i = 0; i < EntryCount(entries); ++i) {
    const gp<AnimatedLayout> nested = EntryLine(c, screen, i);
    if (!nested) continue;
    const bool disabled = EntryDisabled(entries, i);
    StartBlock(c, nested, disabled ? sym::MenuScreen_EntryIdleDisabledBlock : sym::MenuScreen_EntryIdleBlock,
               kBlockKeepNameAndPosition);
    c.Call(sym::SetColourRecursive, nested, disabled ? kEntryColourDisabled : kEntryColourNormal);
  }
}

// The screen's build leaves the position node's pairs as they were made
// and sizes nothing. A screen built closed goes straight to its input with
// the model hidden. What could not be made is skipped.
void BuildMenuScreen(GuestContext& c, gp<MenuScreen> screen) {
  SetMenuRepeat(InputMappingObject(c));
  const gp<Widget> owner(screen.address());
  MakePicture(c, owner);
  const uint32_t model = screen->layout_item;
  if (model) {
    StartBlock(c, EntryListOf(model), sym::MenuScreen_BuildBlock, kBlockStart);
    ShowModel(model, true);
  }
  LinkPicture(owner);
  SelectState(c, screen, kMenuSlotOpen);

  if (!screen->reentry) return;
  screen->reentry = 0;
  if (model) {
    StartBlock(c, EntryListOf(model), sym::MenuScreen_ClosedBlock, kBlockStart);
    ShowModel(model, false);
  }
  ResetMenuEntryAnimations(c, screen);
  SelectState(c, screen, kMenuSlotInput);
}

// Issues the opening block until the model stands on it, then waits for it
// to end. A screen without a model opens at once.
void OpenMenuScreen(GuestContext& c, gp<MenuScreen> screen) {
  const uint32_t model = screen->layout_item;
  if (model) {
    const gp<AnimatedLayout> list = EntryListOf(model);
    if (!TextIs(c, PrimaryBlockOf(list), c.Address(sym::MenuScreen_OpenCheckName))) {
      StartBlock(c, list, sym::MenuScreen_OpenBlock, kBlockStart);
      ShowModel(model, true);
      return;
    }
    if (list->block_applied) return;
    StartBlock(c, list, sym::MenuScreen_OpenedBlock, kBlockStart);
  }
  ResetMenuEntryAnimations(c, screen);
  SelectState(c, screen, kMenuSlotInput);
}

// A line still playing a block of more than one frame holds the confirm.
uint32_t IsMenuEntryAnimationDone(GuestContext& c, gp<MenuScreen> screen, int32_t index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  if (index < 0 || index >= EntryCount(entries)) return 1;
  const gp<AnimatedLayout> nested = EntryLine(c, screen, index);
  if (!nested) return 1;
  const int32_t frames = nested->end_frame.get();
  return frames > 1 && PlayFrame(nested) < frames ? 0 : 1;
}

int32_t MenuEntryKey(GuestContext&, gp<MenuScreen> screen, int32_t index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  if (index < 0 || index >= EntryCount(entries)) return kNoKey;
  return EntryAt(entries, index)->value.get();
}

// Reports the chosen entry's key once every line has settled. A cursor
// outside the entries reports nothing.
void ConfirmMenuWhenSettled(GuestContext& c, gp<MenuScreen> screen) {
  const int32_t count = EntryCount(EntriesOf(screen));
  for (int32_t i = 0; i < count; ++i) {
    if (!IsMenuEntryAnimationDone(c, screen, i)) return;
  }
  SelectState(c, screen, kMenuSlotClose);
  const int32_t cursor = screen->cursor;
  if (cursor >= 0 && cursor < count) c.CallVirtual(screen, kMenuSlotSetResult, MenuEntryKey(c, screen, cursor));
}

void CancelMenuScreen(GuestContext& c, gp<MenuScreen> screen) {
  SelectState(c, screen, kMenuSlotClose);
  c.CallVirtual(screen, kMenuSlotSetResult, kBackedOut);
}

void SetMenuScreenResult(GuestContext&, gp<MenuScreen> screen, int32_t value) {
  if (const uint32_t result = screen->opener_result) *gp<be<int32_t>>(result) = value;
}

// The next input step reports the cursor again.
void PassMenuChoiceResult(GuestContext& c, gp<MenuScreen> screen) {
  c.CallVirtual(screen, kMenuSlotSubChoice, MenuEntryKey(c, screen, screen->cursor), screen->result.get());
  screen->saved_cursor = kNoCursor;
}

uint32_t GetMenuKey2Value(GuestContext&, gp<MenuScreen> screen) {
  const gp<GuestVector> entries = EntriesOf(screen);
  for (int32_t i = 0; i < EntryCount(entries); ++i) {
    if (EntryAt(entries, i)->value == kKeyTwo) return EntryAt(entries, i)->unavailable.get();
  }
  return 0;
}

XRT_GUEST_ROUTINE(sym::MenuScreen_LoadDefinition, LoadMenuScreenDefinition);
XRT_GUEST_ROUTINE(sym::MenuScreen_Build, BuildMenuScreen);
XRT_GUEST_ROUTINE(sym::MenuScreen_Open, OpenMenuScreen);
XRT_GUEST_ROUTINE(sym::MenuScreen_ResetEntryAnimations, ResetMenuEntryAnimations);
XRT_GUEST_ROUTINE(sym::MenuScreen_IsEntryAnimationDone, IsMenuEntryAnimationDone);
XRT_GUEST_ROUTINE(sym::MenuScreen_EntryKey, MenuEntryKey);
XRT_GUEST_ROUTINE(sym::MenuScreen_ConfirmWhenSettled, ConfirmMenuWhenSettled);
XRT_GUEST_ROUTINE(sym::MenuScreen_Cancel, CancelMenuScreen);
XRT_GUEST_ROUTINE(sym::MenuScreen_SetResult, SetMenuScreenResult);
XRT_GUEST_ROUTINE(sym::MenuScreen_PassChoiceResult, PassMenuChoiceResult);
XRT_GUEST_ROUTINE(sym::MenuScreen_GetKey2Value, GetMenuKey2Value);

}  // namespace orvane::main_image
