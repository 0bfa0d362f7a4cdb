#pragma once
// The settings screens of the front end: container screens whose items edit
// the screen settings (the first and second forms A and B with a working
// copy of their own, the sub-screens D to H on the record they were given),
// the save options (I) and the sound levels (J). Every stored change is
// applied to the live screen settings at once.

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/graphics/image_constants.h"

namespace orvane::main_image {

// The container base of every settings screen.
struct ContainerScreen {
  TaskGroup group;
  be<uint32_t> state_routine;  // a stub that calls one virtual slot
  uint8_t owned_76[52];
  be<uint32_t> list_widget;    // 0 when none
  be<uint32_t> result_target;  // the opener's word for this screen's result, or 0
  uint8_t owned_136[24];
  be<float> widget_floats[2];
  uint8_t owned_168[36];
  be<float> container_floats[4];
  GuestString name;
  uint8_t owned_248[4];
  GuestVector item_widgets;  // an item text widget per item
  GuestVector item_elements;
  uint8_t owned_300[12];
  GuestVector items;         // MenuItemRecord
  be<int32_t> current;       // index of the current item
  be<int32_t> notified;      // index last notified; -1 notifies again
  be<int32_t> pad_index;     // 0 to 4 valid
  be<uint32_t> container_word;
  uint8_t container_byte;
  uint8_t owned_353[3];
  be<int32_t> result;        // what the children this screen opens report
};
XRT_CHECK_OFFSET(ContainerScreen, state_routine, 72);
XRT_CHECK_OFFSET(ContainerScreen, list_widget, 128);
XRT_CHECK_OFFSET(ContainerScreen, result_target, 132);
XRT_CHECK_OFFSET(ContainerScreen, widget_floats, 160);
XRT_CHECK_OFFSET(ContainerScreen, container_floats, 204);
XRT_CHECK_OFFSET(ContainerScreen, name, 220);
XRT_CHECK_OFFSET(ContainerScreen, item_widgets, 252);
XRT_CHECK_OFFSET(ContainerScreen, item_elements, 276);
XRT_CHECK_OFFSET(ContainerScreen, items, 312);
XRT_CHECK_OFFSET(ContainerScreen, current, 336);
XRT_CHECK_OFFSET(ContainerScreen, notified, 340);
XRT_CHECK_OFFSET(ContainerScreen, pad_index, 344);
XRT_CHECK_OFFSET(ContainerScreen, container_word, 348);
XRT_CHECK_OFFSET(ContainerScreen, container_byte, 352);
XRT_CHECK_OFFSET(ContainerScreen, result, 356);
XRT_CHECK_SIZE(ContainerScreen, 360);

// A and B: the working copy the player edits; leaving by saving writes it
// over the live record.
struct SettingsCopyScreen {
  ContainerScreen base;
  ScreenSettingsRecord copy;
};
XRT_CHECK_OFFSET(SettingsCopyScreen, copy, 360);
XRT_CHECK_SIZE(SettingsCopyScreen, 1768);

// D to H: the record being edited, the opener's. D and E end at +364.
struct SettingsEditScreen {
  ContainerScreen base;
  be_gp<ScreenSettingsRecord> settings;
  // F: the style index at construction; G: the mode (the layout item it
  // edits); H: the layout index at construction.
  be<int32_t> class_word;
  be<uint32_t> mode_two_items;  // H: 1 while the items of origin mode 2 are shown
};
XRT_CHECK_OFFSET(SettingsEditScreen, settings, 360);
XRT_CHECK_OFFSET(SettingsEditScreen, class_word, 364);
XRT_CHECK_OFFSET(SettingsEditScreen, mode_two_items, 368);
XRT_CHECK_SIZE(SettingsEditScreen, 372);

// I: the two save options while the screen is open, and the storage
// device in use when it was built.
struct SaveOptionsScreen {
  ContainerScreen base;
  be<int32_t> words[2];
  be<uint32_t> device_at_start;
};
XRT_CHECK_OFFSET(SaveOptionsScreen, words, 360);
XRT_CHECK_OFFSET(SaveOptionsScreen, device_at_start, 368);
XRT_CHECK_SIZE(SaveOptionsScreen, 372);

// J: the three sound levels while the screen is open.
struct SoundLevelsScreen {
  ContainerScreen base;
  be<int32_t> levels[3];
};
XRT_CHECK_OFFSET(SoundLevelsScreen, levels, 360);
XRT_CHECK_SIZE(SoundLevelsScreen, 372);

inline constexpr uint32_t kSettingsCopyScreenSize = 1768;
inline constexpr uint32_t kScreenISize = 372;
inline constexpr uint32_t kScreenJSize = 372;
inline constexpr uint32_t kScreenDSize = 364;
inline constexpr uint32_t kScreenESize = 364;
inline constexpr uint32_t kScreenFSize = 368;
inline constexpr uint32_t kScreenGSize = 368;
inline constexpr uint32_t kScreenHSize = 372;

// The value that marks a loaded value as not yet shown (-99 on I and J).
inline constexpr int32_t kUnshownValue = -9999;
inline constexpr int32_t kUnshownOption = -99;

// The container's virtual slots the screens call or override, beside
// those of widgets/container_widget.h.
inline constexpr uint32_t kContainerSlotActivateHook = 9;
inline constexpr uint32_t kContainerSlotActivateItem = 23;

enum class SettingsClass { kA, kB, kD, kE, kF, kG, kH };

// The classes' virtual tables, by class.
inline constexpr DataSymbol kSettingsScreenTables[] = {
    sym::Settings_MenuScreenA_vtable, sym::Settings_MenuScreenB_vtable, sym::Settings_MenuScreenD_vtable,
    sym::Settings_MenuScreenE_vtable, sym::Settings_MenuScreenF_vtable, sym::Settings_MenuScreenG_vtable,
    sym::Settings_MenuScreenH_vtable,
};

// The live screen settings (reached through the save data each time).
gp<ScreenSettings> LiveScreenSettings(GuestContext& c);
// The settings a screen edits: A's and B's embedded copy, the record D to H
// were given.
template <SettingsClass K>
gp<ScreenSettingsRecord> SettingsOf(gp<ContainerScreen> screen);

// Loads every item's value from the word `find` gives for its id, marked
// with `unshown`.
using SettingWordFinder = uint32_t (*)(GuestContext& c, gp<ContainerScreen> screen, int32_t id);
void LoadItemValues(GuestContext& c, gp<ContainerScreen> screen, SettingWordFinder find, int32_t unshown);

// I's and J's items: their words are the screen's own.
void ReadSaveOptionValues(GuestContext& c, gp<ContainerScreen> screen);
void ReadSoundLevelValues(GuestContext& c, gp<ContainerScreen> screen);
// I's two options greyed without a storage device, the selection on the
// storage item; shown with one, the selection on the first option.
void ShowOptionsForDevice(GuestContext& c, gp<ContainerScreen> screen, uint32_t device);

// Brings a row index into 0 to 7, writing the repair back.
int32_t RepairRowIndex(be<int32_t>& index);

// The settings word that item `id` edits, or 0. A's mapping is its
// routines' inline one.
template <SettingsClass K>
uint32_t FindSettingWord(GuestContext& c, gp<ContainerScreen> screen, int32_t id);
// Loads every item's value from its settings word, marked unshown.
template <SettingsClass K>
void ReadItemValues(GuestContext& c, gp<ContainerScreen> screen);
// Slot 22: the current item's value changed (the value block's first word,
// the high half of the first argument).
template <SettingsClass K>
void SetItemState(GuestContext& c, gp<ContainerScreen> screen, uint64_t entry_high, uint64_t entry_low);
// The slot-0 destructor.
template <SettingsClass K>
void DestroySettingsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t flags);
// Folds the eight layouts' row codes and re-derives the live float pairs
// of the active one while they have settled (A, B and H). Hands the screen
// back.
template <SettingsClass K>
gp<ContainerScreen> SyncRowCodes(GuestContext& c, gp<ContainerScreen> screen);

// The item at `index`; past the last item the library's check traps and
// gives 0.
gp<MenuItemRecord> ItemAt(GuestContext& c, gp<ContainerScreen> screen, int32_t index);
int32_t ItemCount(gp<ContainerScreen> screen);
// Applies a record (0: the live one) to the live screen settings.
void ApplyLiveSettings(GuestContext& c, gp<ScreenSettingsRecord> settings);
// Switches the screen's state to the stub of a state slot.
void SetScreenState(GuestContext& c, gp<ContainerScreen> screen, CodeSymbol stub);

}  // namespace orvane::main_image
