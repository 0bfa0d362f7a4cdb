// The screen settings: the derived block that the sprite batch reads, the
// factory values of the record's slots and their presets.
//
//   Derived block   ApplyScreenSettings
//   Factory values  ResetScreenSettingsSlot, FillScreenSettingsDefaults,
//                   VideoModeMarginX, ResetScreenRunState
//   Presets         ApplyPictureStylePreset, ApplyScreenLayoutPreset

#include <cstring>
#include <optional>

#include "generated/default/graphics/video_setup.h"
#include "generated/default/save/screen_settings_operations.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::FusedMulAdd;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The highest valid slot index: 7 with the eight slots.
constexpr int32_t kLastSlot = kScreenSettingsSlots - 1;
// The tints form a grid of six columns by six rows, numbered from 1, which makes 36 the last one.
// Both numbers have to agree with the column and row tables.
constexpr int32_t kTintColumns = 6;
constexpr int32_t kLastTint = 36;
// Intervals above this count in steps of six.
constexpr int32_t kLastPlainInterval = 5;
// The one origin_mode that takes both origin coordinates from the layout; any other value uses the
// margin and the default height.
constexpr int32_t kOriginFromLayout = 2;
// Turns count quarter turns. 8 is two full circles, so its remainder by 4 is 0, and the presets' 7
// and 9 lie one quarter to either side without going below zero.
constexpr int32_t kFactoryTurns = 8;

// Reads a big-endian float from the image's data at each call.
float Constant(GuestContext& c, DataSymbol symbol) { return c.Data<be<float>>(symbol)->get(); }

// Without a source the record at the start of the target is used, so repairs and resets then
// change the target itself.
gp<ScreenSettingsRecord> SourceOf(gp<ScreenSettings> target, gp<ScreenSettingsRecord> source) {
  return source ? source : target.at<ScreenSettingsRecord>();
}

// Clamps into the slot range: -1 becomes 0 and 9 becomes 7.
int32_t RepairedIndex(int32_t index) { return index < 0 ? 0 : index > kLastSlot ? kLastSlot : index; }

// Out-of-range slot indices are repaired in the record itself.
void RepairIndices(gp<ScreenSettingsRecord> record) {
  record->layout_index = RepairedIndex(record->layout_index);
  record->style_index = RepairedIndex(record->style_index);
}

// Indexes without a check, so RepairIndices has to run first. The reference points into the
// record: writing through it changes the stored slot.
ScreenLayout& ActiveLayout(gp<ScreenSettingsRecord> record) { return record->layouts[record->layout_index.get()]; }
PictureStyle& ActiveStyle(gp<ScreenSettingsRecord> record) { return record->styles[record->style_index.get()]; }

void ResetItem(LayoutItem& item) {
  item.value_a = 0;
  // Two is added when the size is derived, so this factory size counts as 4 there.
  item.size = 2;
  item.pos_x = 0;
  item.pos_y = 0;
  item.value_b = 1;
  item.interval = 0;
}

// 0 to 6 keep their value, 7, 8 and 9 become 12, 18 and 24.
int32_t DerivedInterval(int32_t interval) {
  // 6 gives 6 * (6 - 5) = 6, 7 gives 12 and 9 gives 24; negative values pass unchanged. The
  // wrapping operations keep the result defined for extreme values in a record.
  return interval <= kLastPlainInterval ? interval : MulWrap(6, SubWrap(interval, kLastPlainInterval));
}

// ---------------------------------------------------------------------------
// Presets

struct StylePreset {
  int32_t w[10];  // w1 to w10; w0 keeps its value
};
// Row n - 1 holds preset n, and number i of a row goes to w[i + 1]. The fourth number is therefore
// the tint in w4 and has to stay within 0 to 36 to have a meaning.
constexpr StylePreset kStylePresets[] = {
    {{0, 16, 0, 22, 6, 3, 0, 5, -2, -2}},   // 1
    {{0, 16, 1, 4, 12, 0, 0, 3, -5, 1}},    // 2
    {{3, 24, 0, 0, 16, 8, 0, 2, 0, 0}},     // 3
    {{0, 16, 4, 31, 28, 0, 0, 4, 12, -2}},  // 4
    {{0, 16, 1, 34, 14, 6, 32, 0, 8, 0}},   // 5
    {{0, 16, 5, 2, 32, 4, 0, 6, 4, 0}},     // 6
    {{5, 32, 0, 0, 16, 4, 0, 0, 4, 4}},     // 7
};

// An empty optional leaves the slot's value as it is. margin_x is not optional, so every preset
// writes it, even when it is 0.
struct LayoutPreset {
  std::optional<int32_t> turns_a;
  int32_t margin_x;
  std::optional<int32_t> offset_x;
  std::optional<int32_t> offset_y;
  std::optional<DataSymbol> items;  // the preset's item table in the image
  uint32_t item_count;
};
const LayoutPreset kLayoutPresets[] = {
    {kFactoryTurns, 0, -158, 0, sym::ScreenLayoutPresetItems1, 4},         // 1
    {9, 80, std::nullopt, std::nullopt, std::nullopt, 0},                   // 2: header words only
    {std::nullopt, 0, -80, std::nullopt, sym::ScreenLayoutPresetItems3, 2},  // 3
    {std::nullopt, 0, std::nullopt, std::nullopt, sym::ScreenLayoutPresetItems4, 4},  // 4
    {7, 0, 138, std::nullopt, sym::ScreenLayoutPresetItems5, 1},              // 5
    {std::nullopt, -120, std::nullopt, std::nullopt, sym::ScreenLayoutPresetItems6, 4},  // 6
    {kFactoryTurns, -80, -240, 0, sym::ScreenLayoutPresetItems7, 4},          // 7
};
// Has to equal the row count of both preset tables, since it is the only bound checked before they
// are indexed. With slot 0 kept for the factory values it also fills the eight slots.
constexpr int32_t kPresetCount = 7;

}  // namespace

// ---------------------------------------------------------------------------
// Derived block

void ApplyScreenSettings(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source) {
  // The repair writes to the source record even though the rest only reads it, and it must come
  // before the active slots are looked up.
  source = SourceOf(target, source);
  RepairIndices(source);
  const ScreenLayout& layout = ActiveLayout(source);
  const PictureStyle& style = ActiveStyle(source);
  const float position_scale = Constant(c, sym::ScreenPositionScale);
  const float base = Constant(c, sym::ScreenBaseConstant);
  const float style_e = Constant(c, sym::PictureStyleConstantE);

  target->style_w0 = style.w[0];
  target->style_w1 = style.w[1];
  target->style_scale_a = float(style.w[2].get()) * Constant(c, sym::PictureStyleConstantA);
  target->style_w3 = style.w[3];
  target->style_scale_e = float(style.w[5].get()) * style_e;

  // A tint index outside the tables (a damaged save) counts as no tint.
  const int32_t tint = style.w[4];
  if (tint <= 0 || tint > kLastTint) {
    target->tint_column = base;
    target->tint_row = base;
  } else {
    // Tint 22 gives v = 21, row 3 and column 3. The row table is read from its end, so row 3 uses
    // entry 6 - 1 - 3 = 2, and tint 1 uses the last entry, 5.
    const int32_t v = tint - 1;
    const int32_t row = v / kTintColumns;
    const int32_t column = v - kTintColumns * row;
    const gp<be<float>> columns = c.Data<be<float>>(sym::ScreenTintColumnTable);
    const gp<be<float>> rows = c.Data<be<float>>(sym::ScreenTintRowTable);
    target->tint_column = base - columns[column].get();
    target->tint_row = rows[kTintColumns - 1 - row].get();
  }

  target->adjust_a = float(style.w[6].get()) * Constant(c, sym::ScreenAdjustConstantA);
  target->adjust_b = float(style.w[7].get()) * Constant(c, sym::ScreenAdjustConstantB);
  // The last three adjustments are centred on the base value: a stored 0 gives exactly base. The
  // two above have no base and give 0.
  target->adjust_c = FusedMulAdd(float(style.w[8].get()), Constant(c, sym::ScreenAdjustConstantC), base);
  target->adjust_d = FusedMulAdd(float(style.w[9].get()), Constant(c, sym::ScreenAdjustConstantD), base);
  target->adjust_e = FusedMulAdd(float(style.w[10].get()), style_e, base);

  const float size_scale = Constant(c, sym::ScreenItemSizeScale);
  // Each derived item's counter is left alone, so applying settings does not restart it;
  // ResetScreenRunState clears it.
  for (int32_t k = 0; k < kLayoutItems; ++k) {
    const LayoutItem& item = layout.items[k];
    DerivedLayoutItem& derived = target->items[k];
    derived.value_a = item.value_a;
    derived.value_b = item.value_b;
    derived.pos_x = float(item.pos_x.get()) * position_scale;
    derived.pos_y = float(item.pos_y.get()) * position_scale;
    // The stored size is offset by two: 2 counts as 4 and -2 gives a size of zero.
    derived.size = float(AddWrap(item.size, 2)) * size_scale;
    derived.interval = DerivedInterval(item.interval);
  }

  const int32_t turns_a = layout.turns_a;
  const int32_t turns_b = layout.turns_b;
  const float quarter_turn = Constant(c, sym::ScreenQuarterTurnAngle);
  const float angle_base = Constant(c, sym::ScreenAngleBase);
  target->quarter_b = turns_b % 4;
  // Adding 32, a multiple of 4, keeps the remainder from turning negative for differences down to
  // -32. Turns of 7 and 8 give -1 + 32 = 31, and 31 % 4 = 3.
  target->turn_delta = AddWrap(SubWrap(turns_a, turns_b), 32) % 4;
  // The angles use the full turn counts, not the remainders, so 8 turns give eight quarter angles
  // on top of the base angle.
  target->angle_a = FusedMulAdd(float(turns_a), quarter_turn, angle_base);
  target->angle_b = FusedMulAdd(float(turns_b), quarter_turn, angle_base);
  // An odd number of quarter turns exchanges width and height, which needs the swap factor; an
  // even number leaves the base.
  target->aspect_b = (turns_b & 1) != 0 ? Constant(c, sym::ScreenSideSwapFactor) : base;

  target->origin_mode = layout.origin_mode;
  if (layout.origin_mode == kOriginFromLayout) {
    target->origin_x = float(layout.origin_x.get()) * position_scale;
    target->origin_y = float(layout.origin_y.get()) * position_scale;
  } else {
    // The default height's bits are copied as they stand.
    std::memcpy(&target->origin_y, c.Data<uint8_t>(sym::ScreenDefaultOriginHeight).get(), sizeof(float));
    // Outside the layout mode the horizontal origin comes from the margin, and the stored origin_x
    // and origin_y are ignored.
    target->origin_x = float(layout.margin_x.get()) * position_scale;
  }
  target->offset_x = float(layout.offset_x.get()) * position_scale;
  target->offset_y = float(layout.offset_y.get()) * position_scale;

  // The second flag is the inverse of its word. The factory words 1 and 0 therefore set both
  // flags.
  target->flag_a = source->flag_word_a != 0 ? 1 : 0;
  target->flag_b = source->flag_word_b == 0 ? 1 : 0;

  // The mode is passed on only once the sprite batch pointer is set. The present mode below is
  // stored in either case.
  if (c.Data<be<uint32_t>>(sym::SpriteBatchPointer)->get() != 0) {
    c.Call(sym::SetSpriteBatchMode, AddWrap(source->mode_index, 1), source->mode_value.get());
  }
  *c.Data<be<int32_t>>(sym::PresentMode) = source->present_mode.get();
}

// ---------------------------------------------------------------------------
// Factory values

void ResetScreenSettingsSlot(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             uint32_t mask) {
  // Works on the slots that the record's indices select, so a caller picks the slot by setting
  // them first. Only the record changes; the derived block follows with the next
  // ApplyScreenSettings.
  source = SourceOf(target, source);
  RepairIndices(source);
  ScreenLayout& layout = ActiveLayout(source);
  PictureStyle& style = ActiveStyle(source);

  if (mask & kResetLayout) {
    layout.origin_x = 0;
    layout.origin_y = 0;
    layout.turns_a = kFactoryTurns;
    layout.turns_b = kFactoryTurns;
    layout.margin_x = VideoModeMarginX(c);
    layout.origin_mode = 0;
    layout.offset_x = 0;
    layout.offset_y = 0;
    // The layout bit resets the items too, so the single item bits matter only when it is not set.
    for (LayoutItem& item : layout.items) ResetItem(item);
  }
  if (mask & kResetStyleBase) {
    // The values of w0 to w5. The 0 in w4 means no tint.
    constexpr int32_t kFactoryBase[6] = {1, 0, 16, 0, 0, 16};
    for (int i = 0; i < 6; ++i) style.w[i] = kFactoryBase[i];
  }
  if (mask & kResetStyleAdjust) {
    for (int i = 6; i < 11; ++i) style.w[i] = 0;
  }
  // These words exist once per record, not once per slot, so resetting them affects every slot.
  if (mask & kResetHeader) {
    source->mode_index = 0;
    source->mode_value = 90;
    source->flag_word_a = 1;
    source->present_mode = 1;
    source->flag_word_b = 0;
  }
  for (int32_t k = 0; k < kLayoutItems; ++k) {
    // The bit moves up with the item: item 0 is 0x20 and item 2 is 0x80.
    if (mask & (kResetFirstItem << k)) ResetItem(layout.items[k]);
  }
}

void FillScreenSettingsDefaults(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source) {
  const gp<ScreenSettingsRecord> record = SourceOf(target, source);
  // Slot 0 keeps the factory values: preset 0 changes nothing.
  for (int32_t d = 0; d < kScreenSettingsSlots; ++d) {
    // The reset and the presets act on the active slots, so each slot in turn is made active. The
    // slot number is also the preset number.
    record->layout_index = d;
    record->style_index = d;
    // The reset has to come first, because presets leave some values as they find them. Preset 2
    // writes only turns_a and margin_x; without the reset the slot's other layout values would be
    // whatever was there.
    ResetScreenSettingsSlot(c, target, source, kResetActiveSlots);
    ApplyPictureStylePreset(c, target, source, d);
    ApplyScreenLayoutPreset(c, target, source, d);
  }
  // The loop leaves the last slot active; slot 0 is made the active one again.
  record->layout_index = 0;
  record->style_index = 0;
}

int32_t VideoModeMarginX(GuestContext& c) {
  // The import takes a guest address, so the structure is placed on the guest stack for the length
  // of this call.
  StackFrame frame(c.ctx, c.base, sizeof(DisplayMode));
  const gp<DisplayMode> mode = frame.Alloc<DisplayMode>();
  // Cleared so that unwritten fields read as 0, which would give the non-widescreen margin of 40.
  std::memset(mode.get(), 0, sizeof(DisplayMode));
  c.Import("XGetVideoMode", mode);
  // A widescreen mode 1920 wide gives 80, one exactly 1280 wide gives 0.
  if (mode->widescreen == 1u) return mode->width > 1280 ? 80 : 0;
  return 40;
}

void ResetScreenRunState(GuestContext&, gp<ScreenSettings> settings) {
  // Takes no separate source: the run word cleared here is the one in the settings' own record.
  settings->run_counter = 0;
  settings->record.run_word = 0;
  for (DerivedLayoutItem& item : settings->items) item.counter = 0;
}

// ---------------------------------------------------------------------------
// Presets

void ApplyPictureStylePreset(GuestContext&, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             int32_t preset) {
  source = SourceOf(target, source);
  RepairIndices(source);
  // Preset 0 and numbers outside the table change no style value, but the indices have been
  // repaired by then.
  if (preset < 1 || preset > kPresetCount) return;
  PictureStyle& style = ActiveStyle(source);
  for (int i = 0; i < 10; ++i) style.w[i + 1] = kStylePresets[preset - 1].w[i];
}

void ApplyScreenLayoutPreset(GuestContext& c, gp<ScreenSettings> target, gp<ScreenSettingsRecord> source,
                             int32_t preset) {
  source = SourceOf(target, source);
  RepairIndices(source);
  if (preset < 1 || preset > kPresetCount) return;
  const LayoutPreset& p = kLayoutPresets[preset - 1];
  ScreenLayout& layout = ActiveLayout(source);
  // No preset sets turns_b. With the factory 8 there, preset 5's turns_a of 7 yields a turn_delta
  // of 3.
  if (p.turns_a) layout.turns_a = *p.turns_a;
  // Replaces the margin that the reset took from the video mode, so after a default fill that
  // margin remains only in slot 0.
  layout.margin_x = p.margin_x;
  if (p.offset_x) layout.offset_x = *p.offset_x;
  if (p.offset_y) layout.offset_y = *p.offset_y;
  if (p.items) {
    const gp<LayoutItem> items = c.Data<LayoutItem>(*p.items);
    // Copies whole items from the image; those past the count keep their values. Preset 3 replaces
    // items 0 and 1. The count must not exceed kLayoutItems.
    for (uint32_t k = 0; k < p.item_count; ++k) layout.items[k] = items[k];
  }
}

// Ties each guest symbol to its function here, so that guest code reaches these operations too.
XRT_GUEST_ROUTINE(sym::ApplyScreenSettings, ApplyScreenSettings);
XRT_GUEST_ROUTINE(sym::ResetScreenSettingsSlot, ResetScreenSettingsSlot);
XRT_GUEST_ROUTINE(sym::FillScreenSettingsDefaults, FillScreenSettingsDefaults);
XRT_GUEST_ROUTINE(sym::VideoModeMarginX, VideoModeMarginX);
XRT_GUEST_ROUTINE(sym::ResetScreenRunState, ResetScreenRunState);
XRT_GUEST_ROUTINE(sym::ApplyPictureStylePreset, ApplyPictureStylePreset);
XRT_GUEST_ROUTINE(sym::ApplyScreenLayoutPreset, ApplyScreenLayoutPreset);

}  // namespace orvane::main_image
