#pragma once
// The settings screens of the front end: container screens whose items edit
// the screen settings (the first and second forms A and B with a working
// copy of their own, the sub-screens D to H on the record they were given),
// the save options (I) and the sound levels (J). Every stored change is
// applied to the live screen settings at once.

#include <optional>

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/widgets/container_widget.h"

namespace orvane::main_image {

// The container base of every settings screen: the menu container and the
// result its children report. The screens use the container's first word
// (`widget.first`) as the opener's word for their own result, or 0.
struct ContainerScreen {
  ContainerWidget container;
  be<int32_t> result;  // what the children this screen opens report
};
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

// A loaded value is marked not yet shown with kValueNotSet (-99 on I and J).
inline constexpr int32_t kUnshownOption = -99;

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

// The argument of an activation after a cancel.
inline constexpr int32_t kActivationCancelled = -1;

// What every activation does first: the selected item, taken through the
// checked access, and the activation hook. The chosen id (-1 after a
// cancel), or nothing when the selection lies outside the items.
std::optional<int32_t> TakeSelectedItem(GuestContext& c, gp<ContainerScreen> screen, int32_t argument);
// The id reported to the opener, when it gave a word for it.
void ReportActivation(gp<ContainerScreen> screen, int32_t id);

}  // namespace orvane::main_image
