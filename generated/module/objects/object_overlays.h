#pragma once
// The overlays of an object: up to ten looping 16-frame sprite animations
// in the object's record, each following a position at a fixed offset and
// drawn after the object's own routines every frame step (also while the
// game is paused). An object adds them by a parameter block and removes
// them by the serial the add hands out.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The caller's block, copied whole into the overlay.
struct OverlayParams {
  be<uint32_t> sprite_set;  // index of OverlaySpriteBaseTable
  be<uint32_t> wait_value;  // 0: shown at once; else hidden while the watched word is above it
  be<uint32_t> wait_watch;  // address of the watched word
  be<uint32_t> anchor;      // address of the (x, y) pair followed
  be<int32_t> offset_x;     // 16.16, added to the anchor
  be<int32_t> offset_y;
  be<uint32_t> draw_param;  // handed to the sprite drawing as its layer
};
XRT_CHECK_SIZE(OverlayParams, 28);

struct ObjectOverlay {
  be<uint32_t> in_use;
  be<int32_t> frame_countdown;  // draws left before the frame advances
  be<int32_t> frame_hold;       // reload of the countdown
  be<uint32_t> frame;           // 0 to 15
  be<uint32_t> serial;
  OverlayParams p;
};
XRT_CHECK_OFFSET(ObjectOverlay, serial, 16);
XRT_CHECK_OFFSET(ObjectOverlay, p, 20);
XRT_CHECK_SIZE(ObjectOverlay, sizeof(ObjectRecord::overlays[0]));

inline gp<ObjectOverlay> OverlayOf(gp<ObjectRecord> object, uint32_t slot) {
  return gp<ObjectOverlay>(object.address() + offsetof(ObjectRecord, overlays) + slot * sizeof(ObjectOverlay));
}

// Frees every overlay slot of the serial; the count is not lowered.
inline void EndObjectOverlays(gp<ObjectRecord> object, uint32_t serial) {
  for (uint32_t k = 0; k < kObjectOverlays; ++k) {
    ObjectOverlay& overlay = *OverlayOf(object, k);
    if (overlay.in_use != 0 && overlay.serial == serial) overlay.in_use = 0;
  }
}

}  // namespace orvane::module
