#pragma once
// The screen effects' settings: the targets that the effect layer eases its
// values toward each frame, and the switches and parameters of the drawing
// kinds. They are the screen settings object's derived block from its
// offset words on (`ScreenSettings` in frontend/screen_settings.h), read
// under the names the settings screens derive them by:
//
//   offset_x, offset_y          targets of the presentation offset
//   origin_x, origin_y          the margins' bases
//   run_counter                 the border frame is on
//   flag_a, flag_b              the outline is on, the effects are on
//   angle_a, angle_a_now        target and current angle (radians)
//   angle_b, angle_b_now        periodic target and value
//   aspect_b, aspect_b_now      plain target and value
//   origin_mode                 margin mode: 0, 1, 2, and 3 or more
//                               (negative counts as 3 or more)
//   style_w3, style_w0          capture shader slot, display filter mode
//   style_w1, style_scale_a     pattern number (1-based; 0 for none), its
//                               strength
//   adjust_b, adjust_e, adjust_a  the capture's first pixel constant
//   adjust_d, adjust_c          the capture's second pixel constant
//   tint_row, tint_column       blur width, glow threshold
//   style_scale_e               glow intensity (signed)
//   module_status               the tracked coordinates (guest pointer)
//   items[i]                    delayed-frame window i: pos_x, pos_y, size
//                               the targets of its placement; value_a its
//                               mode, value_b smoothing, counter its
//                               border, interval its delay in frames
//
// `ScreenEffectSettingsPtr` keeps the address of the offset words once an
// effect layer exists.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/screen_settings.h"

namespace orvane::main_image {

inline constexpr uint32_t kEffectWindows = kLayoutItems;
// Where the effects' settings start in the screen settings object.
inline constexpr uint32_t kEffectSettingsOffset = offsetof(ScreenSettings, offset_x);

// The settings in the save data's screen settings object.
inline gp<ScreenSettings> StoredScreenEffectSettings(GuestContext& c) {
  return TheSaveData(c)->screen_settings.get();
}

// The settings the effect layer was made with.
inline gp<ScreenSettings> TheScreenEffectSettings(GuestContext& c) {
  return gp<ScreenSettings>(c.Data<be<uint32_t>>(sym::ScreenEffectSettingsPtr)->get() - kEffectSettingsOffset);
}

}  // namespace orvane::main_image
