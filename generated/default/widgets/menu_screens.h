#pragma once
// What the menu and list screens of the widget layer share: their entries,
// their list widget, the sound effects and the operations their states call.

#include "generated/default/frontend/menu_screen.h"
#include "generated/default/layouts/layout_records.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

// The tints of a menu's lines: enabled, disabled, and disabled under the
// cursor.
inline constexpr uint32_t kEntryColourNormal = 0x808080FF;
inline constexpr uint32_t kEntryColourDisabled = 0x404040FF;
inline constexpr uint32_t kEntryColourDisabledSelected = 0x60101080;

// A cursor that shows nothing yet, and the choice of a back-out.
inline constexpr int32_t kNoCursor = -1;
inline constexpr int32_t kBackedOut = -1;

inline gp<GuestVector> EntriesOf(gp<MenuScreen> screen) {
  return screen.at<GuestVector>(offsetof(MenuScreen, rows));
}
inline gp<GuestVector> EntriesOf(gp<ListScreen> screen) {
  return screen.at<GuestVector>(offsetof(ListScreen, rows));
}
// Selects the state of a virtual slot.
template <typename Screen>
void SelectState(GuestContext& c, gp<Screen> screen, uint32_t slot) {
  screen->state_routine = c.Address(SlotStub(slot));
}

// Entry `index` of an entries vector (the index must be inside it), and the
// count.
gp<MenuEntry> EntryAt(gp<GuestVector> entries, int32_t index);
int32_t EntryCount(gp<GuestVector> entries);
// Destroys every entry and frees the storage and the proxy.
void DestroyEntries(GuestContext& c, gp<GuestVector> entries);
// The leading fields both screen classes build alike (they share them with
// the widget): the group, the class's table, the first state, no position
// node, definition id, name or definition yet.
void ConstructScreenHead(GuestContext& c, gp<Widget> head, DataSymbol vtable, uint32_t first_state);
// A list widget with the caption literal in the screen's second list, or 0
// when it could not be made.
uint32_t NewContentList(GuestContext& c, gp<TaskGroup> screen, DataSymbol caption);
// Hides a list widget's row texts, when there is a list.
void ShowNoRowText(GuestContext& c, uint32_t list);
void PlaySound(GuestContext& c, uint32_t id);

gp<ListWidget> ListWidgetConstructor(GuestContext& c, gp<ListWidget> list, gp<GuestString> caption);
void SetListRowState(GuestContext& c, gp<ListWidget> list, int32_t id, int32_t state);

gp<MenuScreen> MenuScreenConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result_out);
void MenuScreenDestructor(GuestContext& c, gp<MenuScreen> screen);
uint32_t SetMenuEntryValue(GuestContext& c, gp<MenuScreen> screen, int32_t key, uint32_t value);
void SetMenuEntries(GuestContext& c, gp<GuestVector> entries, gp<MenuEntry> array, int32_t count);
uint32_t MenuButtonPressed(GuestContext& c, gp<MenuScreen> screen, uint32_t mask);
void HandleMenuInput(GuestContext& c, gp<MenuScreen> screen);
int32_t MenuEntryKey(GuestContext& c, gp<MenuScreen> screen, int32_t index);
void ResetMenuEntryAnimations(GuestContext& c, gp<MenuScreen> screen);
// The nested entry list of entry `index`'s line in the screen's model (the
// index must be inside the entries), 0 when the line has none.
gp<AnimatedLayout> EntryLine(GuestContext& c, gp<MenuScreen> screen, int32_t index);
inline bool EntryDisabled(gp<GuestVector> entries, int32_t index) {
  return EntryAt(entries, index)->unavailable & kEntryDisabled;
}

}  // namespace orvane::main_image
