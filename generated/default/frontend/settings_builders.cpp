// The settings screens' builders. Each is its screen's constructor: it
// builds the container base, writes the screen's definition records into
// its own guest stack frame, hands copies of them to the item table and
// the list widget, loads the items' values and destroys the records again,
// the last built first.
//
// Sections: COMMON STEPS, DISPLAY SETTINGS (A, B), SUB-SCREENS (D to H),
// SAVE OPTIONS AND SOUND LEVELS (I, J), ENTRIES.

#include "generated/default/frontend/settings_builders.h"

#include <algorithm>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/settings_builder_tables.h"

namespace orvane::main_image {
namespace {

// ---------------------------------------------------------------------------
// COMMON STEPS
// ---------------------------------------------------------------------------

constexpr uint32_t kContainerWord = 6;
constexpr uint8_t kSettingsContainerByte = 1;

void ConstructBase(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad, uint8_t byte) {
  c.Call(sym::ContainerWidget_ContainerWidget, screen, result, pad, kContainerWord, byte);
}

void SetTable(GuestContext& c, gp<ContainerScreen> screen, DataSymbol table) {
  *screen.at<be<uint32_t>>() = c.Address(table);
}
void SetTable(GuestContext& c, gp<ContainerScreen> screen, SettingsClass k) {
  SetTable(c, screen, kSettingsScreenTables[size_t(k)]);
}

// The position and the cell spacing take K0 across and the builder's
// constants down.
void SetFloatWords(GuestContext& c, gp<ContainerScreen> screen, DataSymbol position_y, DataSymbol spacing_y) {
  screen->container.widget.position.x = ImageFloat(c, sym::Settings_K0);
  screen->container.widget.position.y = ImageFloat(c, position_y);
  screen->container.cell_spacing.x = ImageFloat(c, sym::Settings_K0);
  screen->container.cell_spacing.y = ImageFloat(c, spacing_y);
}

void AssignName(GuestContext& c, gp<ContainerScreen> screen, const Literal& name) {
  AssignLiteral(c, screen.at<GuestString>(offsetof(ContainerScreen, container.caption)), name);
}

// What a builder writes into its frame: the choice arrays, the entries of
// each variant, the list records. Screen F builds its list records after
// handing over its entries.
struct ScreenContent {
  std::span<const std::span<const Literal>> arrays;
  std::span<const std::span<const ItemDefinition>> variants;
  std::span<const ListDefinition> lists;
  bool lists_after_items = false;
};

uint32_t FrameBytes(const ScreenContent& content) {
  size_t records = 0;
  for (const auto& array : content.arrays) records += array.size();
  for (const auto& variant : content.variants) records += variant.size();
  return ItemTableBytes(records, content.lists.size());
}

size_t FirstVariant() { return 0; }

// The records in the frame, copies handed to the item table (the variant
// `choose` picks once all is built) and the list widget, then `finish`
// (the values read), then the records destroyed, the last built first.
template <typename Choose, typename Finish>
void FillScreen(GuestContext& c, gp<ContainerScreen> screen, const ScreenContent& content, Choose choose,
                Finish finish) {
  StackRowTables frame(c, FrameBytes(content));
  std::vector<gp<MenuItemRecord>> arrays;
  for (const auto& array : content.arrays) arrays.push_back(frame.ChoiceArray(array));
  std::vector<gp<MenuItemRecord>> variants;
  for (const auto& variant : content.variants) variants.push_back(frame.Items(variant, arrays, content.arrays));
  auto build_lists = [&] { return std::pair{frame.ListTexts(content.lists), frame.ListRows(content.lists)}; };
  std::pair<gp<MenuTextRow>, gp<MenuPartRow>> lists;
  if (!content.lists_after_items) lists = build_lists();

  const size_t chosen = choose();
  c.Call(sym::MenuItemVector_Assign, screen.at<GuestVector>(offsetof(ContainerScreen, container.items)), variants[chosen],
         uint32_t(content.variants[chosen].size()));
  if (content.lists_after_items) lists = build_lists();
  const uint32_t list = screen->container.widget.content_list;
  const auto count = uint32_t(content.lists.size());
  c.Call(sym::ListWidget_AssignTextRecords, list, lists.first, count);
  c.Call(sym::ListWidget_AssignRowRecords, list, lists.second, count);

  finish();
  frame.DestroyArrays();
}

// A and B: the working copy, the item values from it, and the flag that a
// settings screen is open.
template <SettingsClass K, size_t Items>
gp<ContainerScreen> BuildDisplaySettingsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t result,
                                               int32_t pad, const Literal& name,
                                               std::span<const std::span<const Literal>> arrays,
                                               const ItemDefinition (&items)[Items],
                                               std::span<const ListDefinition> lists) {
  ConstructBase(c, screen, result, pad, kSettingsContainerByte);
  SetTable(c, screen, K);
  SetFloatWords(c, screen, sym::Settings_K0, sym::Settings_K1);
  AssignName(c, screen, name);

  const std::span<const ItemDefinition> variants[] = {items};
  FillScreen(c, screen, {arrays, variants, lists}, FirstVariant, [&] {
    const gp<ScreenSettings> live = LiveScreenSettings(c);
    c.Call(sym::memcpy, screen.address() + offsetof(SettingsCopyScreen, copy), live,
           uint32_t(sizeof(ScreenSettingsRecord)));
    ReadItemValues<K>(c, screen);
    live->run_counter = 1;
  });
  return screen;
}

}  // namespace

// ---------------------------------------------------------------------------
// DISPLAY SETTINGS (A, B)
// ---------------------------------------------------------------------------

gp<ContainerScreen> ScreenBuilderA(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad) {
  return BuildDisplaySettingsScreen<SettingsClass::kA>(c, screen, result, pad, kScreenAName, kScreenAChoiceArrays,
                                                       kScreenAItems, kScreenALists);
}

gp<ContainerScreen> ScreenBuilderB(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad) {
  return BuildDisplaySettingsScreen<SettingsClass::kB>(c, screen, result, pad, kScreenBName, kScreenBChoiceArrays,
                                                       kScreenBItems, kScreenBLists);
}

// ---------------------------------------------------------------------------
// SUB-SCREENS (D to H)
// ---------------------------------------------------------------------------

namespace {

gp<SettingsEditScreen> StartSubScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                      gp<ScreenSettingsRecord> settings) {
  ConstructBase(c, screen, result, pad, kSettingsContainerByte);
  const gp<SettingsEditScreen> edit = screen.at<SettingsEditScreen>();
  edit->settings = settings;
  return edit;
}

// The index into a table of eight names or four modes, brought into it.
int32_t Clamped(int32_t index, int32_t count) { return std::clamp(index, 0, count - 1); }

}  // namespace

namespace {

// D and E: the record's words or a row of it, nothing more.
template <SettingsClass K>
gp<ContainerScreen> BuildPlainSubScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                        gp<ScreenSettingsRecord> settings, DataSymbol position_y, const Literal& name,
                                        const ScreenContent& content) {
  StartSubScreen(c, screen, result, pad, settings);
  SetTable(c, screen, K);
  SetFloatWords(c, screen, position_y, sym::Settings_K1);
  AssignName(c, screen, name);
  FillScreen(c, screen, content, FirstVariant, [&] { ReadItemValues<K>(c, screen); });
  return screen;
}

}  // namespace

gp<ContainerScreen> ScreenBuilderD(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings) {
  const std::span<const ItemDefinition> variants[] = {kScreenDItems};
  return BuildPlainSubScreen<SettingsClass::kD>(c, screen, result, pad, settings, sym::Settings_K2, kScreenDName,
                                                {kScreenDChoiceArrays, variants, kScreenDLists});
}

gp<ContainerScreen> ScreenBuilderE(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings) {
  const std::span<const ItemDefinition> variants[] = {kScreenEItems};
  return BuildPlainSubScreen<SettingsClass::kE>(c, screen, result, pad, settings, sym::Settings_K0, kScreenEName,
                                                {{}, variants, kScreenELists});
}

gp<ContainerScreen> ScreenBuilderF(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings) {
  const gp<SettingsEditScreen> edit = StartSubScreen(c, screen, result, pad, settings);
  SetTable(c, screen, SettingsClass::kF);
  // The style index picks the name too; it is repaired in the record only
  // when the items are read.
  const int32_t style = Clamped(settings->style_index, kScreenSettingsSlots);
  edit->class_word = style;
  SetFloatWords(c, screen, sym::Settings_K0, sym::Settings_K1);
  AssignName(c, screen, kScreenFNames[style]);
  const std::span<const ItemDefinition> variants[] = {kScreenFItems};
  FillScreen(c, screen, {kScreenFChoiceArrays, variants, kScreenFLists, true}, FirstVariant,
             [&] { ReadItemValues<SettingsClass::kF>(c, screen); });
  return screen;
}

gp<ContainerScreen> ScreenBuilderG(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings, int32_t mode) {
  const gp<SettingsEditScreen> edit = StartSubScreen(c, screen, result, pad, settings);
  // The mode indexes four names and four live items: one outside 0 to 3 is
  // brought into them.
  mode = Clamped(mode, kLayoutItems);
  edit->class_word = mode;
  SetTable(c, screen, SettingsClass::kG);
  SetFloatWords(c, screen, sym::Settings_K0, sym::Settings_K1);
  AssignName(c, screen, kScreenGNames[mode]);
  const std::span<const ItemDefinition> variants[] = {kScreenGItems};
  FillScreen(c, screen, {kScreenGChoiceArrays, variants, kScreenGLists}, FirstVariant, [&] {
    ReadItemValues<SettingsClass::kG>(c, screen);
    // While it is open the live item of its mode is flagged, and the
    // settings-screen flag is down.
    const gp<ScreenSettings> live = LiveScreenSettings(c);
    live->items[mode].counter = 1;
    live->run_counter = 0;
  });
  return screen;
}

gp<ContainerScreen> ScreenBuilderH(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad,
                                   gp<ScreenSettingsRecord> settings) {
  const gp<SettingsEditScreen> edit = StartSubScreen(c, screen, result, pad, settings);
  SetTable(c, screen, SettingsClass::kH);
  SetFloatWords(c, screen, sym::Settings_K0, sym::Settings_K3);
  const int32_t layout = Clamped(settings->layout_index, kScreenSettingsSlots);
  edit->class_word = layout;
  AssignName(c, screen, kScreenHNames[layout]);
  // Both variants are built; the live origin mode picks one.
  const std::span<const ItemDefinition> variants[] = {kScreenHItemsModeTwo, kScreenHItemsOther};
  const auto choose = [&]() -> size_t {
    const bool mode_two = LiveScreenSettings(c)->origin_mode == 2;
    edit->mode_two_items = mode_two ? 1 : 0;
    return mode_two ? 0 : 1;
  };
  FillScreen(c, screen, {kScreenHChoiceArrays, variants, kScreenHLists}, choose,
             [&] { ReadItemValues<SettingsClass::kH>(c, screen); });
  return screen;
}

// ---------------------------------------------------------------------------
// SAVE OPTIONS AND SOUND LEVELS (I, J)
// ---------------------------------------------------------------------------

namespace {

constexpr uint8_t kOptionsContainerByte = 0;

}  // namespace

gp<ContainerScreen> ScreenBuilderI(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad) {
  ConstructBase(c, screen, result, pad, kOptionsContainerByte);
  SetTable(c, screen, sym::Settings_MenuScreenI_vtable);
  AssignName(c, screen, kScreenIName);
  const std::span<const ItemDefinition> variants[] = {kScreenIItems};
  FillScreen(c, screen, {kScreenIChoiceArrays, variants, kScreenILists}, FirstVariant, [&] {
    const gp<SaveOptionsScreen> options = screen.at<SaveOptionsScreen>();
    const gp<SaveOptions> stored = TheSaveData(c)->save_options.get();
    options->words[0] = stored->words[0];
    options->words[1] = stored->words[1];
    ReadSaveOptionValues(c, screen);
    const uint32_t device = CurrentStorageDevice(c);
    options->device_at_start = device;
    if (device == 0) ShowOptionsForDevice(c, screen, device);
  });
  return screen;
}

gp<ContainerScreen> ScreenBuilderJ(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad) {
  ConstructBase(c, screen, result, pad, kOptionsContainerByte);
  SetTable(c, screen, sym::Settings_MenuScreenJ_vtable);
  AssignName(c, screen, kScreenJName);
  const std::span<const ItemDefinition> variants[] = {kScreenJItems};
  FillScreen(c, screen, {{}, variants, kScreenJLists}, FirstVariant, [&] {
    const gp<SoundLevels> stored = TheSaveData(c)->sound_levels.get();
    for (uint32_t i = 0; i < 3; ++i) screen.at<SoundLevelsScreen>()->levels[i] = stored->levels[i];
    ReadSoundLevelValues(c, screen);
  });
  return screen;
}

// ---------------------------------------------------------------------------
// ENTRIES
// ---------------------------------------------------------------------------

XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderA, ScreenBuilderA);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderB, ScreenBuilderB);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderD, ScreenBuilderD);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderE, ScreenBuilderE);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderF, ScreenBuilderF);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderG, ScreenBuilderG);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderH, ScreenBuilderH);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderI, ScreenBuilderI);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderJ, ScreenBuilderJ);

}  // namespace orvane::main_image
