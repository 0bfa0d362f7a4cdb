#pragma once
// The screen settings: the 1,408-byte record that the save data keeps (eight
// screen layouts, eight picture styles, the active indices and a short
// header) and the live object around it, whose derived block the sprite
// batch reads every frame. The settings screens edit a copy of the record
// and apply it to the live object after every change.

#include "generated/default/image.h"

namespace orvane::main_image {

inline constexpr int32_t kScreenSettingsSlots = 8;
inline constexpr int32_t kLayoutItems = 4;

struct LayoutItem {
  be<int32_t> value_a;
  be<int32_t> size;
  be<int32_t> pos_x;  // kept in -320 to 320 by the screens' nudges
  be<int32_t> pos_y;  // kept in -256 to 256
  be<int32_t> value_b;
  be<int32_t> interval;
};
XRT_CHECK_SIZE(LayoutItem, 24);

// A wide row of the settings screens. Its two quarter-turn words are the
// row codes that the screens fold through their code table.
struct ScreenLayout {
  be<int32_t> turns_a;
  be<int32_t> turns_b;
  be<int32_t> margin_x;
  be<int32_t> origin_x;
  be<int32_t> origin_y;
  be<int32_t> origin_mode;
  be<int32_t> offset_x;  // kept in -320 to 320 by the screens' nudges
  be<int32_t> offset_y;  // kept in -256 to 256
  LayoutItem items[kLayoutItems];
};
XRT_CHECK_OFFSET(ScreenLayout, margin_x, 8);
XRT_CHECK_OFFSET(ScreenLayout, origin_mode, 20);
XRT_CHECK_OFFSET(ScreenLayout, offset_x, 24);
XRT_CHECK_OFFSET(ScreenLayout, items, 32);
XRT_CHECK_SIZE(ScreenLayout, 128);

// A narrow row of the settings screens: eleven words w0 to w10.
struct PictureStyle {
  be<int32_t> w[11];
};
XRT_CHECK_SIZE(PictureStyle, 44);

struct ScreenSettingsRecord {
  be<int32_t> mode_index;
  be<int32_t> mode_value;
  be<int32_t> flag_word_a;
  be<int32_t> present_mode;
  be<int32_t> flag_word_b;
  // Also the settings screens' choice: non-zero opens the first form.
  be<int32_t> run_word;
  be<int32_t> layout_index;  // 0 to 7 once repaired
  be<int32_t> style_index;   // 0 to 7 once repaired
  ScreenLayout layouts[kScreenSettingsSlots];
  PictureStyle styles[kScreenSettingsSlots];
};
XRT_CHECK_OFFSET(ScreenSettingsRecord, run_word, 20);
XRT_CHECK_OFFSET(ScreenSettingsRecord, layout_index, 24);
XRT_CHECK_OFFSET(ScreenSettingsRecord, style_index, 28);
XRT_CHECK_OFFSET(ScreenSettingsRecord, layouts, 32);
XRT_CHECK_OFFSET(ScreenSettingsRecord, styles, 1056);
XRT_CHECK_SIZE(ScreenSettingsRecord, 1408);

// What the derived block keeps per layout item.
struct DerivedLayoutItem {
  be<float> pos_x;
  be<float> pos_y;
  be<float> size;
  be<int32_t> value_a;
  be<int32_t> value_b;
  // Also the flag of the per-item screen: 1 while it edits this item.
  be<int32_t> counter;
  be<int32_t> interval;
  be<int32_t> spare;
};
XRT_CHECK_SIZE(DerivedLayoutItem, 32);

// The live object. Its words +1436 to +1464 are the three float pairs the
// settings screens re-derive from the active layout's row codes. The screen
// effects read the derived block from `offset_x` on as their settings
// (graphics/screen_effect_settings.h).
struct ScreenSettings {
  ScreenSettingsRecord record;
  be<float> offset_x;
  be<float> offset_y;
  be<float> origin_x;
  be<float> origin_y;
  // Also the settings-screen flag: 1 while a settings screen of the first
  // or second form is open.
  be<int32_t> run_counter;
  be<int32_t> flag_a;
  be<int32_t> flag_b;
  be<float> angle_a;
  be<float> angle_a_now;
  be<int32_t> turn_delta;
  be<int32_t> quarter_b;
  be<float> angle_b;
  be<float> angle_b_now;
  be<float> aspect_b;
  be<float> aspect_b_now;
  be<int32_t> origin_mode;  // the settings screens compare it with 2
  be<int32_t> style_w3;
  be<int32_t> style_w0;
  be<int32_t> style_w1;
  be<float> style_scale_a;
  be<float> adjust_b;
  be<float> adjust_e;
  be<float> adjust_a;
  be<float> adjust_d;
  be<float> adjust_c;
  be<float> tint_row;
  be<float> tint_column;
  be<float> style_scale_e;
  be<uint32_t> module_status;  // the running module's status bytes (the play)
  be<uint32_t> spare_1524;
  DerivedLayoutItem items[kLayoutItems];
};
// Bit 0 of `quarter_b`: the picture is turned by an odd number of quarter
// turns, so the front-end panel takes its 4:3 placement on a wide screen too.
inline constexpr int32_t kNarrowPanelPlacement = 0x1;
XRT_CHECK_OFFSET(ScreenSettings, run_counter, 1424);
XRT_CHECK_OFFSET(ScreenSettings, angle_a, 1436);
XRT_CHECK_OFFSET(ScreenSettings, angle_b, 1452);
XRT_CHECK_OFFSET(ScreenSettings, aspect_b, 1460);
XRT_CHECK_OFFSET(ScreenSettings, origin_mode, 1468);
XRT_CHECK_OFFSET(ScreenSettings, style_w3, 1472);
XRT_CHECK_OFFSET(ScreenSettings, style_scale_e, 1516);
XRT_CHECK_OFFSET(ScreenSettings, module_status, 1520);
XRT_CHECK_OFFSET(ScreenSettings, items, 1528);
XRT_CHECK_OFFSET(ScreenSettings, items[0].counter, 1548);
XRT_CHECK_SIZE(ScreenSettings, 1656);

// The save screen's two options and the three sound levels (0 to 100).
struct SaveOptions {
  be<int32_t> words[2];
};
struct SoundLevels {
  be<int32_t> levels[3];
};

}  // namespace orvane::main_image
