// The sound levels screen: three range items for the levels (0 to 100) of
// the three sound categories, an item that puts all three back to 100 and
// a closing item. Moving onto a level plays its category's preview; a
// changed level applies all three at once. The levels are written back when
// the screen is left, by its item or by cancel alike.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/settings_screens.h"
#include "generated/default/sound/sound_system.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kLevelItems = 3;
constexpr int32_t kDefaultsItem = 3;
constexpr int32_t kSoundLevelsLeaveItem = 4;
constexpr int32_t kFullLevel = 100;
constexpr int32_t kFirstPreviewSound = 7;  // category c previews sound 7 + c

gp<SoundLevelsScreen> LevelsOf(gp<ContainerScreen> screen) { return screen.at<SoundLevelsScreen>(); }

}  // namespace

uint32_t SoundLevelWord(GuestContext&, gp<ContainerScreen> screen, int32_t id) {
  const auto n = uint32_t(id);
  return n < kLevelItems ? screen.address() + offsetof(SoundLevelsScreen, levels) + 4 * n : 0;
}

void ReadSoundLevelValues(GuestContext& c, gp<ContainerScreen> screen) {
  LoadItemValues(c, screen, SoundLevelWord, kUnshownOption);
}

void SoundLevelsSelectionChanged(GuestContext& c, gp<ContainerScreen> screen, uint64_t pair) {
  const auto current = uint32_t(pair >> 32);
  c.Call(sym::StopSound);
  if (current < kLevelItems) {
    c.Call(sym::PlaySoundById, FirstFreePlaySlot(TheSoundSystem(c)), kFirstPreviewSound + int32_t(current));
  }
  c.Call(sym::ContainerWidget_OnSelectionChanged, screen, pair);
}

void ApplyLevels(GuestContext& c, gp<ContainerScreen> screen) {
  for (uint32_t category = 0; category < kLevelItems; ++category) {
    c.Call(sym::SetSoundVariableGroup, category, LevelsOf(screen)->levels[category].get());
  }
}

void SoundLevelsSetItemState(GuestContext& c, gp<ContainerScreen> screen, uint64_t entry_high, uint64_t entry_low) {
  c.Call(sym::ContainerWidget_SetItemState, screen, entry_high, entry_low);
  const gp<MenuItemRecord> item = ItemAt(c, screen, screen->container.current);
  if (!item) return;
  if (const uint32_t word = SoundLevelWord(c, screen, item->id)) {
    *gp<be<int32_t>>(word) = int32_t(entry_high >> 32);
    ApplyLevels(c, screen);
  }
}

void SoundLevelsActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t selection) {
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, selection);
  if (!id) return;
  const int32_t v = *id;

  const gp<SoundLevels> stored = TheSaveData(c)->sound_levels.get();
  if (v == kActivationCancelled || v == kSoundLevelsLeaveItem) {
    for (uint32_t category = 0; category < kLevelItems; ++category) {
      stored->levels[category] = LevelsOf(screen)->levels[category];
    }
    SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
  } else if (v == kDefaultsItem) {
    // Shown and applied at once; stored only when the screen is left.
    for (auto& level : LevelsOf(screen)->levels) level = kFullLevel;
    c.Call(sym::ApplySoundVolumes, stored, screen.address() + offsetof(SoundLevelsScreen, levels));
    ReadSoundLevelValues(c, screen);
    c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
  }
  ReportActivation(screen, v);
}

void SoundLevelsRefreshItems(GuestContext& c, gp<ContainerScreen> screen, uint32_t selected) {
  c.Call(sym::StopSound);
  c.Call(sym::ContainerWidget_RefreshItems, screen, selected);
}

void DestroySoundLevelsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t flags) {
  *screen.at<be<uint32_t>>() = c.Address(sym::Settings_MenuScreenJ_vtable);
  c.Call(sym::ContainerWidget_DeletingDestructor, screen, flags);
}

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_FindSettingWord, SoundLevelWord);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_ReadItemValues, ReadSoundLevelValues);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_OnSelectionChanged, SoundLevelsSelectionChanged);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_SetItemState, SoundLevelsSetItemState);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_ActivateItem, SoundLevelsActivateItem);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_RefreshItems, SoundLevelsRefreshItems);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenJ_Destructor, DestroySoundLevelsScreen);

}  // namespace orvane::main_image
