// The settings screens' input and activation: the offsets the pad nudges
// while a screen is shown, H's two items that follow the live origin mode
// and its computed value text, the activated states that save, apply or go
// back to input, and E's activation.
//
// Sections: NUDGES, H'S ITEMS, ACTIVATION, ENTRIES.

#include <algorithm>
#include <bit>
#include <cmath>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/settings_screens.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// ---------------------------------------------------------------------------
// NUDGES
// ---------------------------------------------------------------------------

constexpr uint32_t kHeldLeft = 0x200000;
constexpr uint32_t kHeldRight = 0x100000;
constexpr uint32_t kHeldUp = 0x400000;
constexpr uint32_t kHeldDown = 0x800000;
constexpr int32_t kHorizontalLimit = 320;
constexpr int32_t kVerticalLimit = 256;

// The held buttons of the screen's pad, fetched again for every test; a pad
// index outside 0 to 4 (or any without a pad part) holds nothing.
bool Held(GuestContext& c, gp<ContainerScreen> screen, uint32_t bit) {
  return (ControllerButtons(c, screen->container.controller).held & bit) != 0;
}

// The two offset words a class nudges: G its mode's layout item, B and H
// the layout.
template <SettingsClass K>
std::pair<gp<be<int32_t>>, gp<be<int32_t>>> NudgedWords(gp<ContainerScreen> screen) {
  const gp<ScreenSettingsRecord> s = SettingsOf<K>(screen);
  const uint32_t layout = s.address() + offsetof(ScreenSettingsRecord, layouts) +
                          uint32_t(RepairRowIndex(s->layout_index)) * sizeof(ScreenLayout);
  if constexpr (K == SettingsClass::kG) {
    const int32_t mode = screen.at<SettingsEditScreen>()->class_word;
    const uint32_t item = layout + offsetof(ScreenLayout, items) + uint32_t(mode) * sizeof(LayoutItem);
    return {gp<be<int32_t>>(item + offsetof(LayoutItem, pos_x)), gp<be<int32_t>>(item + offsetof(LayoutItem, pos_y))};
  } else {
    return {gp<be<int32_t>>(layout + offsetof(ScreenLayout, offset_x)),
            gp<be<int32_t>>(layout + offsetof(ScreenLayout, offset_y))};
  }
}

// The four directions in the order they are tested: the word they move,
// the step and the limit.
struct Nudge {
  uint32_t held;
  bool vertical;
  int32_t step;
  int32_t limit;
};
constexpr Nudge kNudges[] = {
    {kHeldLeft, false, -1, -kHorizontalLimit},
    {kHeldRight, false, 1, kHorizontalLimit},
    {kHeldUp, true, -1, -kVerticalLimit},
    {kHeldDown, true, 1, kVerticalLimit},
};

// One unit a frame per held direction; both directions of an axis cancel
// out and still count as a change.
template <SettingsClass K>
void NudgeOffsets(GuestContext& c, gp<ContainerScreen> screen) {
  bool changed = false;
  for (const Nudge& nudge : kNudges) {
    if (!Held(c, screen, nudge.held)) continue;
    const auto [horizontal, vertical] = NudgedWords<K>(screen);
    const gp<be<int32_t>> word = nudge.vertical ? vertical : horizontal;
    const int32_t moved = AddWrap(word->get(), nudge.step);
    *word = nudge.step < 0 ? std::max(moved, nudge.limit) : std::min(moved, nudge.limit);
    changed = true;
  }
  if (!changed) return;
  ApplyLiveSettings(c, SettingsOf<K>(screen));
  ReadItemValues<K>(c, screen);
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

// ---------------------------------------------------------------------------
// H'S ITEMS
// ---------------------------------------------------------------------------

// H's four swap records: a range item (id 5) and a plain one (id 6) for
// any origin mode but 2, two range items (ids 3 and 4) for mode 2. Built
// once, released at exit.
struct SwapRecord {
  DataSymbol text;
  int32_t id, flags, kind, minimum, maximum;
};
constexpr SwapRecord kSwapRecords[] = {
    {sym::Settings_MenuScreenH_SwapText0, 5, 8, 1, -120, 240},
    {sym::Settings_MenuScreenH_SwapText1, 6, 2, 0, 0, 0},
    {sym::Settings_MenuScreenH_SwapText2, 3, 0, 1, -110, 240},
    {sym::Settings_MenuScreenH_SwapText3, 4, 0, 1, -150, 240},
};
constexpr uint32_t kSwapRecordsBuilt = 0x1;
constexpr int32_t kModeTwo = 2;

gp<MenuItemRecord> SwapRecords(GuestContext& c) {
  const gp<MenuItemRecord> records = c.Data<MenuItemRecord>(sym::Settings_MenuScreenH_SwapRecords);
  const gp<be<uint32_t>> guard = c.Data<be<uint32_t>>(sym::Settings_MenuScreenH_SwapRecordsGuard);
  if (*guard & kSwapRecordsBuilt) return records;
  *guard = *guard | kSwapRecordsBuilt;
  for (uint32_t i = 0; i < std::size(kSwapRecords); ++i) {
    const SwapRecord& r = kSwapRecords[i];
    const gp<MenuItemRecord> record = records + int32_t(i);
    MakeEmpty(record.at<GuestString>(offsetof(MenuItemRecord, text)));
    AssignText(c, record.at<GuestString>(offsetof(MenuItemRecord, text)), c.Address(r.text));
    record->id = r.id;
    record->flags = uint32_t(r.flags);
    record->kind = r.kind;
    record->value = 0;
    record->previous_value = 0;
    record->minimum = r.minimum;
    record->maximum = r.maximum;
    ConstructVector(c, record.at<GuestVector>(offsetof(MenuItemRecord, options)));
  }
  c.Call(sym::atexit, c.Address(sym::Settings_MenuScreenH_DestroySwapRecords));
  return records;
}

void ExchangeItems(GuestContext& c, gp<ContainerScreen> screen) {
  const gp<MenuItemRecord> records = SwapRecords(c);
  const gp<SettingsEditScreen> h = screen.at<SettingsEditScreen>();
  const bool mode_two = LiveScreenSettings(c)->origin_mode == kModeTwo;
  if (mode_two && h->mode_two_items == 0) {
    h->mode_two_items = 1;
    c.Call(sym::ContainerWidget_ReplaceItem, screen, int32_t{5}, records + 2);
    c.Call(sym::ContainerWidget_ReplaceItem, screen, int32_t{6}, records + 3);
  } else if (!mode_two && h->mode_two_items != 0) {
    h->mode_two_items = 0;
    c.Call(sym::ContainerWidget_ReplaceItem, screen, int32_t{3}, records + 0);
    c.Call(sym::ContainerWidget_ReplaceItem, screen, int32_t{4}, records + 1);
  } else {
    return;
  }
  ReadItemValues<SettingsClass::kH>(c, screen);
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

constexpr uint32_t kValueTextSize = 128;
constexpr int32_t kValueTextItem = 3;

// The margin as the fourth item shows it: a scaled value and a suffix,
// the whole-number one only in origin mode 0.
void ShowValueText(GuestContext& c, gp<ContainerScreen> screen, int32_t mode) {
  const gp<ScreenSettingsRecord> s = SettingsOf<SettingsClass::kH>(screen);
  const int32_t v = s->layouts[RepairRowIndex(s->layout_index)].margin_x;
  const float kb = ImageFloat(c, sym::Settings_KB);
  const float a = Single(double(v) * double(kb));
  const float b = FusedMulAdd(a, kb, ImageFloat(c, sym::Settings_KA));
  const float w = Single(double(b) * double(ImageFloat(c, sym::Settings_KC)));
  const float fraction = Single(double(w) - c.Call<double>(sym::floor, double(w)));
  const bool whole = std::fabs(fraction) < ImageFloat(c, sym::Settings_RowThreshold);
  const DataSymbol suffix = whole && mode == 0 ? sym::Settings_MenuScreenH_SuffixWhole : sym::Settings_MenuScreenH_SuffixOther;

  StackFrame frame(c.ctx, c.base, 2 * sizeof(uint64_t) + kValueTextSize + sizeof(GuestString) + 16);
  const gp<be<uint64_t>> arguments = frame.Alloc<be<uint64_t>>(2);
  arguments[0] = std::bit_cast<uint64_t>(double(w));
  arguments[1] = c.Address(suffix);
  const gp<uint8_t> text = frame.Alloc<uint8_t>(kValueTextSize, 1);
  // The format is the game's data: the print is bounded by the buffer and
  // the text always ends inside it.
  c.Call(sym::_vsnprintf, text, kValueTextSize - 1, c.Address(sym::Settings_MenuScreenH_ValueFormat), arguments);
  text[kValueTextSize - 1] = 0;

  const gp<MenuItemRecord> item = ItemAt(c, screen, kValueTextItem);
  if (!item) return;
  AssignText(c, item.at<GuestString>(offsetof(MenuItemRecord, text)), text.address());
  const uint32_t widget = CheckedElement(c, screen.at<GuestVector>(offsetof(ContainerScreen, container.label_widgets)),
                                         uint32_t(kValueTextItem), sizeof(uint32_t));
  if (!widget) return;
  const gp<GuestString> argument = frame.Alloc<GuestString>();
  c.Call(sym::std_string_from_cstring, argument, text);
  c.Call(sym::ItemWidget_SetText, gp<be<uint32_t>>(widget)->get(), argument);
}

}  // namespace

template <SettingsClass K>
void SettingsInputState(GuestContext& c, gp<ContainerScreen> screen) {
  NudgeOffsets<K>(c, screen);
  if constexpr (K == SettingsClass::kH) {
    ExchangeItems(c, screen);
    const int32_t mode = LiveScreenSettings(c)->origin_mode;
    if (mode != kModeTwo) ShowValueText(c, screen, mode);
  }
  c.Call(sym::ContainerWidget_InputState, screen);
}

// ---------------------------------------------------------------------------
// ACTIVATION
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kNoId = -1;
constexpr int32_t kSaved = 1;  // the result word of a confirmed save

struct ActivationIds {
  int32_t save, apply;
};

void BackToInput(GuestContext& c, gp<ContainerScreen> screen) {
  screen->container.previous = -1;
  SetScreenState(c, screen, sym::ContainerWidget_InputStateStub);
}

void AcknowledgeChoice(GuestContext& c, gp<ContainerScreen> screen) {
  c.CallVirtual(screen, kWidgetSlotAcknowledgeChoice);
}

// Every layout and style back to its preset, then applied and shown.
template <SettingsClass K>
void RestoreDefaults(GuestContext& c, gp<ContainerScreen> screen) {
  const gp<ScreenSettingsRecord> copy = SettingsOf<K>(screen);
  c.Call(sym::FillScreenSettingsDefaults, LiveScreenSettings(c), copy);
  ApplyLiveSettings(c, copy);
  ReadItemValues<K>(c, screen);
  c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
}

// Saving writes the working copy over the live record and closes.
template <SettingsClass K>
void Save(GuestContext& c, gp<ContainerScreen> screen) {
  const gp<ScreenSettingsRecord> copy = SettingsOf<K>(screen);
  if constexpr (K == SettingsClass::kA) {
    RestoreDefaults<K>(c, screen);
    copy->run_word = 0;
  } else {
    copy->run_word = screen->result;
  }
  *c.Data<uint8_t>(sym::gSettingsDirty) = 1;
  if (const uint32_t list = screen->container.widget.content_list) c.Call(sym::ListWidget_ShowEntryCaption, list, int32_t{-1}, int32_t{0});
  c.Call(sym::memcpy, LiveScreenSettings(c), copy, uint32_t(sizeof(ScreenSettingsRecord)));
  SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
}

}  // namespace

template <SettingsClass K>
void SettingsActivatedState(GuestContext& c, gp<ContainerScreen> screen) {
  SyncRowCodes<K>(c, screen);
  const gp<MenuItemRecord> item = ItemAt(c, screen, screen->container.current);
  const int32_t id = item ? item->id.get() : kNoId;

  ActivationIds ids{kNoId, kNoId};
  if constexpr (K == SettingsClass::kA) ids = {3, 4};
  if constexpr (K == SettingsClass::kB) ids = {6, 7};

  if (id != kNoId && id == ids.save) {
    if (screen->result == kSaved) {
      Save<K>(c, screen);
    } else {
      AcknowledgeChoice(c, screen);
    }
  } else if (id != kNoId && id == ids.apply) {
    if (screen->result == kSaved) RestoreDefaults<K>(c, screen);
    AcknowledgeChoice(c, screen);
  } else {
    BackToInput(c, screen);
  }
}

void MenuScreenEActivateItem(GuestContext& c, gp<ContainerScreen> screen, int32_t selection) {
  const std::optional<int32_t> id = TakeSelectedItem(c, screen, selection);
  if (!id) return;
  const int32_t v = *id;

  if (v == kActivationCancelled || v == 6) {
    SetScreenState(c, screen, sym::ContainerWidget_ClosingStateStub);
  } else if (v == 5) {
    // The five detail words of the selected style back to their defaults.
    const gp<ScreenSettingsRecord> s = SettingsOf<SettingsClass::kE>(screen);
    c.Call(sym::ResetScreenSettingsSlot, LiveScreenSettings(c), s, uint32_t{8});
    ApplyLiveSettings(c, s);
    ReadItemValues<SettingsClass::kE>(c, screen);
    c.Call(sym::ContainerWidget_RefreshItemTexts, screen);
  }
  ReportActivation(screen, v);
}

// ---------------------------------------------------------------------------
// ENTRIES
// ---------------------------------------------------------------------------

XRT_GUEST_ROUTINE(sym::Settings_MenuScreenG_InputState, SettingsInputState<SettingsClass::kG>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenB_InputState, SettingsInputState<SettingsClass::kB>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenH_InputState, SettingsInputState<SettingsClass::kH>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenA_ActivatedState, SettingsActivatedState<SettingsClass::kA>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenB_ActivatedState, SettingsActivatedState<SettingsClass::kB>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenH_ActivatedState, SettingsActivatedState<SettingsClass::kH>);
XRT_GUEST_ROUTINE(sym::Settings_MenuScreenE_ActivateItem, MenuScreenEActivateItem);

}  // namespace orvane::main_image
