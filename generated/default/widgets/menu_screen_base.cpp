// The menu screen base: construction with its list widget, destruction,
// the entries and their values, the controller reads, the input step, the
// highlight of an entry and the closing state.
//
// A menu screen reads up to two controllers with key repeat; an entry whose
// value has bit 0 set refuses the confirm button.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/widgets/container_widget.h"
#include "generated/default/widgets/menu_screens.h"
#include "generated/default/widgets/model_blocks.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kListWidgetSize = sizeof(ListWidget);
constexpr int32_t kNoRowText = -1;
constexpr uint32_t kHighlightMode = 18;
constexpr uint32_t kHighlightSound = 1;
constexpr uint32_t kMenuBackSound = 3;

// The first pad's buttons of the mask, else the second pad's.
uint32_t PadButtons(GuestContext& c, gp<MenuScreen> screen, uint32_t mask, uint32_t Buttons::*kind) {
  if (const uint32_t first = ControllerButtons(c, screen->pad_index).*kind & mask) return first;
  return ControllerButtons(c, screen->second_pad_index).*kind & mask;
}

}  // namespace

gp<MenuEntry> EntryAt(gp<GuestVector> entries, int32_t index) {
  return gp<MenuEntry>(entries->first + uint32_t(index) * uint32_t(sizeof(MenuEntry)));
}

int32_t EntryCount(gp<GuestVector> entries) { return int32_t(VectorCount(entries, sizeof(MenuEntry))); }

void DestroyEntries(GuestContext& c, gp<GuestVector> entries) {
  for (uint32_t at = entries->first; at != entries->last.get(); at += sizeof(MenuEntry)) {
    ReleaseString(c, gp<GuestString>(at));
  }
  DestroyVector(c, entries);
}

void ShowNoRowText(GuestContext& c, uint32_t list) {
  if (list) c.Call(sym::ListWidget_ShowRowText, list, kNoRowText, uint32_t{0});
}

void PlaySound(GuestContext& c, uint32_t id) { c.Call(sym::PlaySoundEffect, id); }

// The list widget takes its caption by value: a fresh copy of the literal.
// A list that could not be made is left out; what uses it tests it.
uint32_t NewContentList(GuestContext& c, gp<TaskGroup> screen, DataSymbol caption) {
  const gp<ListWidget> list = GuestNew<ListWidget>(c, kListWidgetSize);
  if (!list) return 0;
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString) + 4);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    MakeEmpty(text);
    AssignText(c, text, c.Address(caption));
    ListWidgetConstructor(c, list, text);
  }
  LinkAtTail(ParallelOf(screen), list.at<Task>());
  return list.address();
}

void ConstructScreenHead(GuestContext& c, gp<Widget> head, DataSymbol vtable, uint32_t first_state) {
  ConstructTaskGroup(c, head.at<TaskGroup>());
  head->group.task.vtable = c.Address(vtable);
  head->state_routine = c.Address(SlotStub(first_state));
  head->display_node = 0;
  head->name_word = 0;
  MakeEmpty(head.at<GuestString>(offsetof(Widget, name)));
  head->definition = 0;
}

gp<MenuScreen> MenuScreenConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result_out) {
  ConstructScreenHead(c, gp<Widget>(screen.address()), sym::MenuScreen_vtable, kMenuSlotLoadDefinition);
  screen->list_widget = NewContentList(c, screen.at<TaskGroup>(), sym::MenuScreen_ListCaption);
  ConstructVector(c, EntriesOf(screen));
  screen->cursor = 0;
  screen->saved_cursor = kNoCursor;
  screen->opener_result = result_out;
  screen->reentry = 0;
  screen->pad_index = ActivePad(c);
  screen->second_pad_index = kNoPad;
  return screen;
}

// The list widget goes with the second list.
void MenuScreenDestructor(GuestContext& c, gp<MenuScreen> screen) {
  screen->group.task.vtable = c.Address(sym::MenuScreen_vtable);
  c.Call(sym::TaskList_DeleteAll, ParallelOf(screen.at<TaskGroup>()));
  DestroyEntries(c, EntriesOf(screen));
  ReleaseString(c, screen.at<GuestString>(offsetof(MenuScreen, layout_name)));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(screen.at<TaskGroup>()));
  DestroyGroupLists(c, screen.at<TaskGroup>());
  screen->group.task.vtable = c.Address(sym::Task_vtable);
}

// Only the first entry of the key changes.
uint32_t SetMenuEntryValue(GuestContext&, gp<MenuScreen> screen, int32_t key, uint32_t value) {
  const gp<GuestVector> entries = EntriesOf(screen);
  for (int32_t i = 0; i < EntryCount(entries); ++i) {
    if (EntryAt(entries, i)->value == key) {
      EntryAt(entries, i)->unavailable = value;
      return 1;
    }
  }
  return 0;
}

// Copies of the array's entries replace the vector's; a count of 0 or less
// only empties it. An entry that finds no room is left out.
void SetMenuEntries(GuestContext& c, gp<GuestVector> entries, gp<MenuEntry> array, int32_t count) {
  if (!array) return;
  for (uint32_t at = entries->first; at != entries->last.get(); at += sizeof(MenuEntry)) {
    ReleaseString(c, gp<GuestString>(at));
  }
  entries->last = entries->first.get();
  StackFrame frame(c.ctx, c.base, sizeof(MenuEntry) + 4);
  const gp<MenuEntry> blank = frame.Alloc<MenuEntry>();
  for (int32_t i = 0; i < count; ++i) {
    const gp<MenuEntry> from(array.address() + uint32_t(i) * uint32_t(sizeof(MenuEntry)));
    MakeEmpty(blank.at<GuestString>());
    blank->value = from->value.get();
    blank->unavailable = from->unavailable.get();
    const auto* bytes = static_cast<const uint8_t*>(HostOf(blank.address()));
    if (!AppendElement(c, kImageHeap, entries, {bytes, sizeof(MenuEntry)})) continue;
    AssignString(c, gp<GuestString>(entries->last - uint32_t(sizeof(MenuEntry))), from.at<GuestString>());
  }
}

uint32_t MenuButtonPressed(GuestContext& c, gp<MenuScreen> screen, uint32_t mask) {
  return PadButtons(c, screen, mask, &Buttons::pressed);
}

uint32_t MenuButtonRepeated(GuestContext& c, gp<MenuScreen> screen, uint32_t mask) {
  return PadButtons(c, screen, mask, &Buttons::repeat);
}

// Both directions may move the cursor in one frame. A confirm on a disabled
// entry is refused, so that a back press of the same frame still counts.
void HandleMenuInput(GuestContext& c, gp<MenuScreen> screen) {
  if (c.CallVirtual<uint32_t>(screen, kMenuSlotInputHook)) return;

  const gp<GuestVector> entries = EntriesOf(screen);
  const int32_t count = EntryCount(entries);
  if (MenuButtonRepeated(c, screen, kButtonUp)) {
    screen->cursor = screen->cursor - 1;
    if (screen->cursor < 0) screen->cursor = count - 1;
  }
  if (MenuButtonRepeated(c, screen, kButtonDown)) {
    screen->cursor = screen->cursor + 1;
    if (screen->cursor >= count) screen->cursor = 0;
  }
  if (screen->cursor != screen->saved_cursor) {
    c.CallVirtual(screen, kMenuSlotCursorMoved, screen->cursor.get(), screen->saved_cursor.get());
    screen->saved_cursor = screen->cursor.get();
  }

  if (MenuButtonPressed(c, screen, kButtonConfirm) &&
      !(EntryAt(entries, screen->cursor)->unavailable & kEntryDisabled)) {
    c.CallVirtual(screen, kMenuSlotChoice, screen->cursor.get());
    SelectState(c, screen, kMenuSlotConfirm);
    return;
  }
  if (MenuButtonPressed(c, screen, kButtonBack)) {
    c.CallVirtual(screen, kMenuSlotChoice, kBackedOut);
    PlaySound(c, kMenuBackSound);
    SelectState(c, screen, kMenuSlotCancel);
  }
}

// The sound plays whether or not the entry's line has a nested animation.
void HighlightMenuEntry(GuestContext& c, gp<MenuScreen> screen, int32_t index) {
  const gp<GuestVector> entries = EntriesOf(screen);
  if (index < 0 || index >= EntryCount(entries)) return;
  if (const gp<AnimatedLayout> nested = EntryLine(c, screen, index); nested) {
    StartBlock(c, nested, sym::MenuScreen_HighlightBlock, kHighlightMode);
  }
  PlaySound(c, kHighlightSound);
}

// Plays the closing block until the model stands on the closed block and
// it has ended; then the screen finishes. A screen whose model could not be
// made finishes at once.
void CloseMenuScreen(GuestContext& c, gp<MenuScreen> screen) {
  if (!screen->layout_item) {
    SelectState(c, screen, kMenuSlotFinish);
    return;
  }
  const gp<AnimatedLayout> list = EntryListOf(screen->layout_item);
  if (TextIs(c, PrimaryBlockOf(list), c.Address(sym::MenuScreen_ClosedName))) {
    if (!list->block_applied) SelectState(c, screen, kMenuSlotFinish);
    return;
  }
  StartBlock(c, list, sym::MenuScreen_CloseBlock, kBlockStart);
  ShowNoRowText(c, screen->list_widget);
}

XRT_GUEST_ROUTINE(sym::MenuScreen_MenuScreen, MenuScreenConstructor);
XRT_GUEST_ROUTINE(sym::MenuScreen_Destructor, MenuScreenDestructor);
XRT_GUEST_ROUTINE(sym::MenuScreen_DeletingDestructor, DeleteWithBody<MenuScreenDestructor>);
XRT_GUEST_ROUTINE(sym::MenuScreen_SetEntryValue, SetMenuEntryValue);
XRT_GUEST_ROUTINE(sym::SetMenuEntries, SetMenuEntries);
XRT_GUEST_ROUTINE(sym::MenuScreen_ButtonPressed, MenuButtonPressed);
XRT_GUEST_ROUTINE(sym::MenuScreen_ButtonRepeated, MenuButtonRepeated);
XRT_GUEST_ROUTINE(sym::MenuScreen_HandleInput, HandleMenuInput);
XRT_GUEST_ROUTINE(sym::MenuScreen_HighlightEntry, HighlightMenuEntry);
XRT_GUEST_ROUTINE(sym::MenuScreen_Close, CloseMenuScreen);
XRT_GUEST_ROUTINE(sym::MenuScreen_Finish, FinishWidget);

}  // namespace orvane::main_image
