#pragma once
// The screen effects' settings: the targets that the effect layer eases its
// values toward each frame, and the switches and parameters of the drawing
// kinds. The record is the screen settings object's tail from its offset
// words on (`ScreenSettings` in frontend/screen_settings.h names the same
// words as the settings screens derive them: its angle pairs are the target
// and current angles here, its layout items the windows);
// `ScreenEffectSettingsPtr` keeps its address once an effect layer exists.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/screen_settings.h"

namespace orvane::main_image {

// One delayed-frame window: the targets of its placement, then how it
// shows.
struct WindowSettings {
  be<float> x;
  be<float> y;
  be<float> scale;
  be<int32_t> mode;
  be<uint32_t> smoothing;
  be<uint32_t> border;
  be<uint32_t> delay;  // in frames
  uint8_t pad28[4];
};
XRT_CHECK_SIZE(WindowSettings, 32);

inline constexpr uint32_t kEffectWindows = 4;

struct ScreenEffectSettings {
  be<float> offset_x;  // targets of the presentation offset
  be<float> offset_y;
  be<float> margin_base_a;
  be<float> margin_base_b;
  be<uint32_t> border_frame_on;
  be<uint32_t> outline_on;
  be<uint32_t> effects_on;
  be<float> target_angle;  // radians
  be<float> current_angle;
  uint8_t pad36[8];
  be<float> periodic_target;
  be<float> periodic_value;
  be<float> plain_target;
  be<float> plain_value;
  be<uint32_t> margin_mode;  // 0, 1, 2, and 3 or more
  be<uint32_t> capture_shader_slot;
  be<uint32_t> display_filter_mode;
  be<uint32_t> pattern_number;  // 1-based; 0 for none
  be<float> pattern_strength;
  be<float> capture_constant0[3];
  be<float> capture_constant1[2];
  be<float> blur_width;
  be<float> glow_threshold;
  be<float> glow_intensity;  // signed
  be<uint32_t> tracked_coordinates;  // guest pointer
  uint8_t pad116[4];
  WindowSettings windows[kEffectWindows];
};
XRT_CHECK_OFFSET(ScreenEffectSettings, border_frame_on, 16);
XRT_CHECK_OFFSET(ScreenEffectSettings, effects_on, 24);
XRT_CHECK_OFFSET(ScreenEffectSettings, current_angle, 32);
XRT_CHECK_OFFSET(ScreenEffectSettings, periodic_target, 44);
XRT_CHECK_OFFSET(ScreenEffectSettings, plain_value, 56);
XRT_CHECK_OFFSET(ScreenEffectSettings, margin_mode, 60);
XRT_CHECK_OFFSET(ScreenEffectSettings, pattern_number, 72);
XRT_CHECK_OFFSET(ScreenEffectSettings, capture_constant0, 80);
XRT_CHECK_OFFSET(ScreenEffectSettings, capture_constant1, 92);
XRT_CHECK_OFFSET(ScreenEffectSettings, blur_width, 100);
XRT_CHECK_OFFSET(ScreenEffectSettings, glow_intensity, 108);
XRT_CHECK_OFFSET(ScreenEffectSettings, tracked_coordinates, 112);
XRT_CHECK_OFFSET(ScreenEffectSettings, windows, 120);
XRT_CHECK_SIZE(ScreenEffectSettings, 248);
static_assert(offsetof(ScreenSettings, angle_a) - offsetof(ScreenSettings, offset_x) ==
              offsetof(ScreenEffectSettings, target_angle));
static_assert(offsetof(ScreenSettings, module_status) - offsetof(ScreenSettings, offset_x) ==
              offsetof(ScreenEffectSettings, tracked_coordinates));
static_assert(offsetof(ScreenSettings, items) - offsetof(ScreenSettings, offset_x) ==
              offsetof(ScreenEffectSettings, windows));

// The settings in the save data's screen settings object.
inline gp<ScreenEffectSettings> StoredScreenEffectSettings(GuestContext& c) {
  const gp<ScreenSettings> screen = TheSaveData(c)->screen_settings.get();
  return gp<ScreenEffectSettings>(screen.address() + offsetof(ScreenSettings, offset_x));
}

// The settings the effect layer was made with.
inline gp<ScreenEffectSettings> TheScreenEffectSettings(GuestContext& c) {
  return c.Data<be_gp<ScreenEffectSettings>>(sym::ScreenEffectSettingsPtr)->get();
}

}  // namespace orvane::main_image
