// The save options screen: two choice items whose values the save data
// keeps, an item that starts the storage check and a closing item. While no
// storage device is chosen the two choices are greyed and the selection
// rests on the storage item. The options are written back when the screen
// is left, by its item or by cancel alike.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/settings_screens.h"
#include "generated/default/frontend/storage_check_task.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kOptionItems = 2;
constexpr int32_t kStorageItem = 2;
constexpr int32_t kSaveOptionsLeaveItem = 3;
constexpr uint32_t kGreyed = 2;

gp<SaveOptionsScreen> OptionsOf(gp<ContainerScreen> screen) { return screen.at<SaveOptionsScreen>(); }

}  // namespace

uint32_t SaveOptionWord(GuestContext&, gp<ContainerScreen> screen, int32_t id) {
  const auto n = uint32_t(id);
  return n < uint32_t(kOptionItems) ? screen.address() + offsetof(SaveOptionsScreen, words) + 4 * n : 0;
}

void ReadSaveOptionValues(GuestContext& c, gp<ContainerScreen> screen) {
  LoadItemValues(c, screen, SaveOptionWord, kUnshownOption);
}

// Greys the two options without a storage device (the selection then rests
// on the storage item) and shows them again with one.
void ShowOptionsForDevice(GuestContext& c, gp<ContainerScreen> screen, uint32_t device) {
  const uint32_t flags = device == 0 ? kGreyed : 0;
  c.Call<uint32_t>(sym::ContainerWidget_SetItemFlags, screen, int32_t{0}, flags);
  c.Call<uint32_t>(sym::ContainerWidget_SetItemFlags, screen, int32_t{1}, flags);
  screen->container.current = int32_t(flags);
}

void SaveOptionsSetItemState(GuestContext& c, gp<ContainerScreen> screen, uint64_t entry_high, uint64_t entry_low) {
  c.Call(sym::ContainerWidget_SetItemState, screen, entry_high, entry_low);
  const gp<MenuItemRecord> item = ItemAt(c, screen, screen->container.current);
  if (!item) return;
  // Nothing is saved here: the save data changes when the screen is left.
  if (const uint32_t word = SaveOptionWord(c, screen, item->id)) *gp<be<int32_t>>(word) = int32_t(entry_high >> 32);
}

void SaveOptionsActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t selection) {
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, selection);
  if (!id) return;
  const int32_t v = *id;

  if (v == kActivationCancelled || v == kSaveOptionsLeaveItem) {
    const gp<SaveOptions> options = TheSaveData(c)->save_options.get();
    options->words[0] = OptionsOf(screen)->words[0];
    options->words[1] = OptionsOf(screen)->words[1];
    SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
  } else if (v == kStorageItem) {
    if (const uint32_t list = screen->container.widget.content_list) {
      c.Call(sym::ListWidget_ShowEntryCaption, list, int32_t{-1}, int32_t{0});
    }
    // Without room for the check there is nothing to wait for: the screen
    // stays as it is.
    if (const gp<StorageCheckTask> check = GuestNew<StorageCheckTask>(c, sizeof(StorageCheckTask))) {
      StorageCheckTaskConstructor(c, check, screen.address() + offsetof(ContainerScreen, result));
      LinkAtTail(SequenceOf(screen.at<TaskGroup>()), check.at<Task>());
      SetScreenState(c, screen, sym::ContainerWidget_SubScreenStateStub);
    }
  }
  ReportActivation(screen, v);
}

// After the storage check: the options follow the device now chosen.
void SaveOptionsActivatedState(GuestContext& c, gp<ContainerScreen> screen) {
  c.CallVirtual(screen, kWidgetSlotAcknowledgeChoice);
  const int32_t current = screen->container.current;
  const int32_t id = current >= 0 && current < ItemCount(screen) ? ItemAt(c, screen, current)->id.get() : -1;
  screen->container.previous = -1;
  if (id != kStorageItem) return;
  ShowOptionsForDevice(c, screen, CurrentStorageDevice(c));
  const uint64_t pair = uint64_t(uint32_t(screen->container.current.get())) << 32 | uint32_t(screen->container.previous.get());
  c.CallVirtual(screen, kContainerSlotSelectionChanged, pair);
}

void SaveOptionsSelectionChanged(GuestContext& c, gp<ContainerScreen> screen, uint64_t pair) {
  c.Call(sym::ContainerWidget_OnSelectionChanged, screen, pair);
}

void DestroySaveOptionsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t flags) {
  *screen.at<be<uint32_t>>() = c.Address(sym::Settings_MenuScreenI_vtable);
  c.Call(sym::ContainerWidget_DeletingDestructor, screen, flags);
}

// A stub of the kind the state word holds: slot 23 of the object.
void ActivateItemThunk(GuestContext& c, gp<ContainerScreen> screen, uint32_t selection) {
  c.CallVirtual(screen, kContainerSlotItemActivated, selection);
}

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_FindSettingWord, SaveOptionWord);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_ReadItemValues, ReadSaveOptionValues);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_SetItemState, SaveOptionsSetItemState);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_ActivateItem, SaveOptionsActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_ActivatedState, SaveOptionsActivatedState);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_OnSelectionChanged, SaveOptionsSelectionChanged);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenI_Destructor, DestroySaveOptionsScreen);
XRT_GUEST_ROUTINE(sym::Settings_ActivateItemThunk, ActivateItemThunk);
XRT_GUEST_ROUTINE(sym::Settings_ActivateItemThunkTwin, ActivateItemThunk);

}  // namespace orvane::main_image
