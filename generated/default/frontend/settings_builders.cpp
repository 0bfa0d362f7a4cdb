// The settings screens' builders. Each is its screen's constructor: it
// builds the container base, writes the screen's definition records into
// its own guest stack frame, hands copies of them to the item table and
// the list widget, loads the items' values and destroys the records again,
// the last built first.
//
// Sections: COMMON STEPS, DISPLAY SETTINGS (A, B), SUB-SCREENS (D to H),
// ENTRIES.

#include "generated/default/frontend/settings_builders.h"

#include <algorithm>
#include <vector>

#include "generated/default/frontend/settings_builder_tables.h"

namespace orvane::main_image {
namespace {

// ---------------------------------------------------------------------------
// COMMON STEPS
// ---------------------------------------------------------------------------

constexpr uint32_t kContainerWord = 6;
constexpr uint8_t kSettingsContainerByte = 1;

// The records of one screen in the builder's frame.
struct ScreenRecords {
  std::vector<gp<MenuItemRecord>> arrays;
  std::vector<gp<MenuItemRecord>> items;  // one per variant
  gp<MenuTextRow> texts;
  gp<MenuPartRow> rows;
};

uint32_t FrameBytes(std::span<const std::span<const Literal>> arrays,
                    std::span<const std::span<const ItemDefinition>> variants, size_t lists) {
  size_t records = 0;
  for (const auto& array : arrays) records += array.size();
  for (const auto& variant : variants) records += variant.size();
  return ItemTableBytes(records, lists);
}

void ConstructBase(GuestContext& c, gp<ContainerScreen> screen, uint32_t result, int32_t pad, uint8_t byte) {
  c.Call(sym::ContainerWidget_ContainerWidget, screen, result, pad, kContainerWord, byte);
}

void SetTable(GuestContext& c, gp<ContainerScreen> screen, SettingsClass k) {
  *screen.at<be<uint32_t>>() = c.Address(kSettingsScreenTables[size_t(k)]);
}

float FloatConstant(GuestContext& c, DataSymbol symbol) { return c.Data<be<float>>(symbol)->get(); }

// +160 and +212 take K0; +164 and +216 the builder's constants.
void SetFloatWords(GuestContext& c, gp<ContainerScreen> screen, DataSymbol word164, DataSymbol word216) {
  screen->widget_floats[0] = FloatConstant(c, sym::Settings_K0);
  screen->widget_floats[1] = FloatConstant(c, word164);
  screen->container_floats[2] = FloatConstant(c, sym::Settings_K0);
  screen->container_floats[3] = FloatConstant(c, word216);
}

void AssignName(GuestContext& c, gp<ContainerScreen> screen, const Literal& name) {
  AssignLiteral(c, screen.at<GuestString>(offsetof(ContainerScreen, name)), name);
}

std::vector<gp<MenuItemRecord>> BuildChoiceArrays(StackRowTables& frame,
                                                  std::span<const std::span<const Literal>> arrays) {
  std::vector<gp<MenuItemRecord>> built;
  for (const auto& array : arrays) built.push_back(frame.ChoiceArray(array));
  return built;
}

void AssignItems(GuestContext& c, gp<ContainerScreen> screen, gp<MenuItemRecord> items, size_t count) {
  c.Call(sym::MenuItemVector_Assign, screen.at<GuestVector>(offsetof(ContainerScreen, items)), items,
         uint32_t(count));
}

void AssignListRecords(GuestContext& c, gp<ContainerScreen> screen, const ScreenRecords& records, size_t count) {
  const uint32_t list = screen->list_widget;
  c.Call(sym::ListWidget_AssignTextRecords, list, records.texts, uint32_t(count));
  c.Call(sym::ListWidget_AssignRowRecords, list, records.rows, uint32_t(count));
}

// The common middle of every builder: choice arrays, the entries (each
// variant), the list records, then the copies into the screen.
ScreenRecords BuildRecords(StackRowTables& frame, std::span<const std::span<const Literal>> arrays,
                           std::span<const std::span<const ItemDefinition>> variants,
                           std::span<const ListDefinition> lists) {
  ScreenRecords records;
  records.arrays = BuildChoiceArrays(frame, arrays);
  for (const auto& variant : variants) records.items.push_back(frame.Items(variant, records.arrays, arrays));
  records.texts = frame.ListTexts(lists);
  records.rows = frame.ListRows(lists);
  return records;
}

// A and B: the working copy, the item values from it, and the flag that a
// settings screen is open.
template <SettingsClass K>
void TakeWorkingCopy(GuestContext& c, gp<ContainerScreen> screen) {
  const gp<ScreenSettings> live = LiveScreenSettings(c);
  c.Call(sym::memcpy, screen.address() + offsetof(SettingsCopyScreen, copy), live,
         uint32_t(sizeof(ScreenSettingsRecord)));
  ReadItemValues<K>(c, screen);
  live->run_counter = 1;
}

template <SettingsClass K, size_t Arrays, size_t Items, size_t Lists>
gp<ContainerScreen> BuildDisplaySettingsScreen(GuestContext& c, gp<ContainerScreen> screen, uint32_t result,
                                               int32_t pad, const Literal& name,
                                               const std::span<const Literal> (&arrays)[Arrays],
                                               const ItemDefinition (&items)[Items],
                                               const ListDefinition (&lists)[Lists]) {
  ConstructBase(c, screen, result, pad, kSettingsContainerByte);
  SetTable(c, screen, K);
  SetFloatWords(c, screen, sym::Settings_K0, sym::Settings_K1);
  AssignName(c, screen, name);

  const std::span<const ItemDefinition> variants[] = {items};
  StackRowTables frame(c, FrameBytes(arrays, variants, Lists));
  const ScreenRecords records = BuildRecords(frame, arrays, variants, lists);
  AssignItems(c, screen, records.items[0], Items);
  AssignListRecords(c, screen, records, Lists);

  TakeWorkingCopy<K>(c, screen);
  frame.DestroyArrays();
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
// ENTRIES
// ---------------------------------------------------------------------------

XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderA, ScreenBuilderA);
XRT_GUEST_ROUTINE(sym::Settings_ScreenBuilderB, ScreenBuilderB);

}  // namespace orvane::main_image
