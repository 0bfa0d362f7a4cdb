#pragma once
// Draw component 1a-8's two arrays of short-lived effect records in an
// owner's work area: WorkArrayA holds drifting copies of the owner's base
// sprite (kind 0) and orbiting emitters that fire (kind 1); WorkArrayB holds
// ring bursts.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One effect record; the fields' meaning by array and kind.
struct EffectArrayRecord {
  be<uint32_t> state;  // 0 free, 1 live
  be<uint32_t> kind;
  be<uint32_t> word_8;  // 0
  be<int32_t> x, y;
  uint8_t unused_20[8];
  be<uint32_t> heading;   // drift heading, or the orbit angle
  be<int32_t> speed;      // drift speed, or the orbit radius
  be<int32_t> frame;      // body frame, orbit phase 0..63, or a burst's size
  be<int32_t> delay;      // animation delay counter
  be<int32_t> reload;     // its reload
  be<int32_t> fade;       // fade level
  be<uint32_t> layer;     // display layer (213 in a burst, not read)
  be<int32_t> animation;  // animation frame
  be<uint32_t> word_60;   // 0
  be<uint32_t> spin;      // a burst's ring rotation; 0 in an orbit
  be<int32_t> turn;       // an orbit's turn rate x 15
  uint8_t unused_72[8];
  be<int32_t> fire_delay;  // frames before an orbit fires
  be<int32_t> fire_step;   // its place in the firing pattern, 0..10
  be<int32_t> ramp;        // its colour ramp, 0..255
  be<uint32_t> start_angle;
};
XRT_CHECK_OFFSET(EffectArrayRecord, heading, 28);
XRT_CHECK_OFFSET(EffectArrayRecord, layer, 52);
XRT_CHECK_OFFSET(EffectArrayRecord, spin, 64);
XRT_CHECK_OFFSET(EffectArrayRecord, fire_delay, 80);
XRT_CHECK_SIZE(EffectArrayRecord, 96);

struct EffectArray {
  static constexpr uint32_t kRecords = 128;

  EffectArrayRecord records[kRecords];
  be<uint32_t> last;  // the index probed last
  be<int32_t> count;  // live records
};
XRT_CHECK_OFFSET(EffectArray, last, 12288);
XRT_CHECK_SIZE(EffectArray, 12296);

enum EffectKind : uint32_t { kDriftEffect = 0, kOrbitEffect = 1 };

// The routines, each with the owner's object record.
void AddWorkArrayARecord(GuestContext& c, uint32_t owner, uint32_t kind, int32_t x, int32_t y,
                         uint32_t layer, uint32_t angle, int32_t speed, int32_t extra);
void UpdateWorkArrayA(GuestContext& c, uint32_t owner);
void ClearWorkArrayA(GuestContext& c, uint32_t owner);
void DrawWorkArrayA(GuestContext& c, uint32_t owner);
void AddWorkArrayBRecord(GuestContext& c, uint32_t owner, int32_t x, int32_t y, int32_t size);
void UpdateWorkArrayB(GuestContext& c, uint32_t owner);
void DrawWorkArrayB(GuestContext& c, uint32_t owner);

// Clears the handle words of the component's draw tasks (body_draw_tasks.cpp).
void ClearBodyTaskHandles(GuestContext& c);

}  // namespace orvane::module
