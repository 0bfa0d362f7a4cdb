// The stage select screen at work: opening it, the two items whose
// definitions follow option 1, loading the items from the settings and
// storing changes back, the start shortcut, the decision and destruction.
// Also the two small routines several container screens share.
//
//   Open      StageSelectScreen::Open, ::ApplyRowSet, ::LoadItemValues
//   Changes   StageSelectScreen::SetItemState, ::UpdateLayout
//   Decision  StageSelectScreen::Decide
//   Shared    ContainerWidget::ReturnToIdle, RefreshItemsForward
//   Life      StageSelectScreen::~StageSelectScreen

#include <array>

#include "generated/default/frontend/stage_select_screen.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The game button that starts at once from anywhere on the screen.
constexpr uint32_t kStartShortcut = 1u << 3;
// Item 16 stands third from the end in every layout.
constexpr int32_t kStartItemFromEnd = 3;
constexpr int32_t kPartPreviewStep = 10;
constexpr uint32_t kNumberKind = 2;
constexpr int32_t kCancel = -1;

// A row definition of the two items that follow option 1.
struct RowDefinition {
  Literal text;
  int32_t id;
  uint32_t flags;
  int32_t value;
  int32_t saved_value;
  int32_t minimum;
  int32_t maximum;
};

struct RowDefinitionTable {
  DataSymbol records;
  CodeSymbol destroy;
  std::array<RowDefinition, 3> rows;  // by option 1
};

// In the order of their guard bits: the first item, then the second; each
// for the general modes and for modes 4 and 5.
const std::array<RowDefinitionTable, 4> kDependentItemRows = {{
    {sym::StageSelectScreen_FirstItemRows,
     sym::StageSelectScreen_DestroyFirstItemRows,
     {{{Whole(sym::StageSelectScreen_FirstItemText0), 9, 0, 0, 0, 0, 9999},
       {Whole(sym::StageSelectScreen_FirstItemText1), 10, 0, 1, 1, 1, 9999},
       {Whole(sym::StageSelectScreen_FirstItemText2), 11, 0, 0, 0, 0, 99999}}}},
    {sym::StageSelectScreen_FirstItemRowsModeFourFive,
     sym::StageSelectScreen_DestroyFirstItemRowsModeFourFive,
     {{{Whole(sym::StageSelectScreen_FirstItemText3), 9, 0, 0, 0, 0, 9999},
       {Whole(sym::StageSelectScreen_FirstItemText4), 10, 0, 1, 1, 1, 9999},
       {Whole(sym::StageSelectScreen_FirstItemText5), 11, 0, 1, 1, 1, 30000}}}},
    {sym::StageSelectScreen_SecondItemRows,
     sym::StageSelectScreen_DestroySecondItemRows,
     {{{Whole(sym::StageSelectScreen_SecondItemText0), 6, 0, 0, 0, 0, 99999},
       {Whole(sym::StageSelectScreen_SecondItemText1), 7, 2, 0, 0, 0, 99999},
       {Whole(sym::StageSelectScreen_SecondItemText2), 8, 0, 0, 0, 0, 999999}}}},
    {sym::StageSelectScreen_SecondItemRowsModeFourFive,
     sym::StageSelectScreen_DestroySecondItemRowsModeFourFive,
     {{{Whole(sym::StageSelectScreen_SecondItemText3), 6, 0, 0, 0, 0, 999999},
       {Whole(sym::StageSelectScreen_SecondItemText4), 7, 2, 0, 0, 0, 99999},
       {Whole(sym::StageSelectScreen_SecondItemText5), 8, 2, 0, 0, 0, 99999}}}},
}};
constexpr size_t kFirstItemTable = 0;
constexpr size_t kSecondItemTable = 2;
constexpr size_t kModeFourFiveTable = 1;

gp<MenuItemRecord> RowRecord(GuestContext& c, size_t table, uint32_t row) {
  return gp<MenuItemRecord>(c.Address(kDependentItemRows[table].records) + row * uint32_t(sizeof(MenuItemRecord)));
}

// Each table is built the first time it is needed and destroyed at exit.
void BuildRowTables(GuestContext& c) {
  const gp<be<uint32_t>> guard = c.Data<be<uint32_t>>(sym::StageSelectScreen_RowTableGuard);
  for (size_t t = 0; t < kDependentItemRows.size(); ++t) {
    const uint32_t bit = 1u << t;
    if (*guard & bit) continue;
    *guard = *guard | bit;
    for (uint32_t i = 0; i < kDependentItemRows[t].rows.size(); ++i) {
      const RowDefinition& row = kDependentItemRows[t].rows[i];
      const gp<MenuItemRecord> record = RowRecord(c, t, i);
      const gp<GuestString> text = record.at<GuestString>(offsetof(MenuItemRecord, text));
      MakeEmpty(text);
      AssignLiteral(c, text, row.text);
      record->id = row.id;
      record->flags = row.flags;
      record->kind = int32_t(kNumberKind);
      record->value = row.value;
      record->previous_value = row.saved_value;
      record->minimum = row.minimum;
      record->maximum = row.maximum;
      ConstructVector(c, record.at<GuestVector>(offsetof(MenuItemRecord, options)));
    }
    c.Call(sym::atexit, c.Address(kDependentItemRows[t].destroy));
  }
}

uint32_t ItemIdFor(GuestContext& c, DataSymbol table, uint32_t option1) {
  return c.Data<be<uint32_t>>(table)[option1];
}

void PreviewStage(GuestContext& c, gp<StageSelectScreen> screen, int32_t stage) {
  c.CallVirtual(gp<void>(screen->owner), kLoaderSlotStagePreview, stage);
}

gp<ContainerScreen> BaseOf(gp<StageSelectScreen> screen) { return screen.at<ContainerScreen>(); }

}  // namespace

void StageSelectOpen(GuestContext& c, gp<StageSelectScreen> screen) {
  c.Call(sym::ContainerWidget_Build, screen);
  StageSelectApplyRowSet(c, screen, 0, 1);
  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  PreviewStage(c, screen, s->stage_part != 0 ? s->stage + kPartPreviewStep : s->stage);
}

// The items that carry the previous option 1's ids take the current one's
// definitions; a number that changes its digits follows them.
void StageSelectApplyRowSet(GuestContext& c, gp<StageSelectScreen> screen, int32_t previous, uint32_t keep) {
  BuildRowTables(c);
  const int32_t mode = OwnerMode(c, screen);
  if (mode != 2) {
    const bool four_five = mode == 4 || mode == 5;
    const size_t first = kFirstItemTable + (four_five ? kModeFourFiveTable : 0);
    const size_t second = kSecondItemTable + (four_five ? kModeFourFiveTable : 0);
    const gp<StageSelectSettings> s = StageSettingsOf(screen);
    const uint32_t from = uint32_t(previous);
    const uint32_t to = s->option1;
    c.Call(sym::ContainerWidget_ReplaceItem, screen, ItemIdFor(c, sym::StageSelectScreen_FirstItemIds, from),
           RowRecord(c, first, to));
    c.Call(sym::ContainerWidget_ReplaceItem, screen, ItemIdFor(c, sym::StageSelectScreen_SecondItemIds, from),
           RowRecord(c, second, to));

    if (keep == 0 && RowRecord(c, second, from)->maximum != RowRecord(c, second, to)->maximum) {
      const uint32_t value6 = uint32_t(s->value6.get());
      const bool more_digits = four_five ? to == 0 : to == 2;
      s->value6 = int32_t(more_digits ? MulWrap(value6, 10u) : value6 / 10u);
    }
  }
  StageSelectLoadItemValues(c, screen);
}

void StageSelectLoadItemValues(GuestContext& c, gp<StageSelectScreen> screen) {
  for (int32_t i = 0; i < ItemCount(BaseOf(screen)); ++i) {
    const gp<MenuItemRecord> item = ItemAt(c, BaseOf(screen), i);
    const int32_t value = StageSelectGetItemValue(c, screen, item->id);
    item->value = value;
    item->previous_value = value;
  }
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

// The container's changed-value slot hands every override the current
// item's 16-byte value block as two 64-bit words, as the base routine takes
// it, though the stage select screen's own description speaks only of the
// value: the framework's form decides what arrives in the registers. The
// value is the block's first word, the high half of the first pair.
void StageSelectSetItemState(GuestContext& c, gp<StageSelectScreen> screen, uint64_t entry_high, uint64_t entry_low) {
  const auto value = int32_t(uint32_t(entry_high >> 32));
  c.Call(sym::ContainerWidget_SetItemState, screen, entry_high, entry_low);

  const gp<MenuItemRecord> item = ItemAt(c, BaseOf(screen), screen->base.container.current);
  if (!item) return;
  const int32_t id = item->id;
  if (uint32_t(id) > uint32_t(kLastSettingItem)) return;

  const gp<StageSelectSettings> s = StageSettingsOf(screen);
  if (id == 1) {
    const int32_t previous = s->option1;
    StoreItemValue(c, screen, id, value);
    StageSelectApplyRowSet(c, screen, previous, 0);
    return;
  }
  StoreItemValue(c, screen, id, value);
  if (id == 0) PreviewStage(c, screen, kPartPreviewStep * (value & 1) + s->stage);
}

void StageSelectDecide(GuestContext& c, gp<StageSelectScreen> screen, int32_t argument) {
  const std::optional<int32_t> id = TakeSelectedItem(c, BaseOf(screen), argument);
  if (!id) return;
  int32_t result = *id;
  if (result != kCancel && result != kLeaveItem) {
    result = kStageSelectStart;
    if (const uint32_t holder = screen->start_record_holder) WriteStartRecord(c, screen, holder);
  }

  // Cancelling too leaves the settings with the owner for the next visit.
  const gp<ModuleLoaderWords> owner = LoaderWords(screen->owner);
  c.Call(sym::memcpy, owner.address() + uint32_t(offsetof(ModuleLoaderWords, remembered_stage_select)),
         StageSettingsOf(screen), uint32_t(sizeof(StageSelectSettings)));
  owner->second_pair_word = 1;

  SetScreenState(c, BaseOf(screen), sym::Widget_DecidedState);
  ReportActivation(BaseOf(screen), result);
}

void StageSelectUpdateLayout(GuestContext& c, gp<StageSelectScreen> screen) {
  c.Call(sym::ContainerWidget_InputState, screen);
  if (ControllerButtons(c, screen->base.container.controller).pressed & kStartShortcut) {
    screen->base.container.current = SubWrap(ItemCount(BaseOf(screen)), kStartItemFromEnd);
    StageSelectDecide(c, screen, kStageSelectStart);
  }
}

void ReturnToIdle(GuestContext& c, gp<ContainerScreen> screen) {
  screen->container.previous = -1;
  SetScreenState(c, screen, sym::Widget_IdleState);
}

void RefreshItemsForward(GuestContext& c, gp<ContainerScreen> screen) { c.Call(sym::ContainerWidget_RefreshItems, screen); }

void StageSelectDestructor(GuestContext& c, gp<StageSelectScreen> screen, uint32_t flags) {
  *screen.at<be<uint32_t>>() = c.Address(sym::StageSelectScreen_vtable);
  c.Call(sym::ContainerWidget_Destructor, screen, flags);
}

XRT_GUEST_ROUTINE(sym::StageSelectScreen_Open, StageSelectOpen);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_ApplyRowSet, StageSelectApplyRowSet);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_LoadItemValues, StageSelectLoadItemValues);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_SetItemState, StageSelectSetItemState);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_UpdateLayout, StageSelectUpdateLayout);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_Decide, StageSelectDecide);
XRT_GUEST_ROUTINE(sym::ContainerWidget_ReturnToIdle, ReturnToIdle);
XRT_GUEST_ROUTINE(sym::RefreshItemsForward, RefreshItemsForward);
XRT_GUEST_ROUTINE(sym::StageSelectScreen_Destructor, StageSelectDestructor);

}  // namespace orvane::main_image
