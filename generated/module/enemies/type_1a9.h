#pragma once
// Object type 1a-9: a floating body that fades in, bobs and homes on a point
// from its spawn parameters, and leaves once other code sets its trigger.
// While it lives `Type1a9LiveObject` holds its object record, through which
// that code reaches its work area.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

inline constexpr uint32_t kType1a9WorkSize = 7832;

struct Type1a9Work {
  be<uint32_t> object;
  be<int32_t> x, y;
  be<int32_t> target_x, target_y;
  be<int32_t> speed;  // 4 or 6, chosen each frame
  be<uint32_t> heading;
  be<int32_t> drift_speed;  // decays by 2 a frame to 0
  be<uint32_t> drift_heading;
  be<uint32_t> state;  // 0, 1, 10, 20
  uint8_t unused_40[4];
  be<int32_t> timer;
  be<uint32_t> layer;  // the scroll layer whose step moves it sideways
  be<int32_t> frame_b_delay;
  be<int32_t> frame_b_reload;
  be<uint32_t> frame_b;  // 0 to 15
  be<int32_t> frame_a;   // 7 down to 0
  uint8_t unused_68[4];
  be<int32_t> fade_in;     // + 4 a frame to 255
  be<int32_t> fade_count;  // + 1 a frame to 255
  be<uint32_t> scale;      // 256
  be<uint32_t> trigger;    // set by other code: leave
  be<uint32_t> frame_count;
  be<uint32_t> hold;  // non-zero: no bob, animation or homing
  uint8_t unused_96[16];
  be<uint32_t> level;  // fade level of both sprites
  be<int32_t> grey;    // grey level of both sprites
  be<uint32_t> bob_angle;
  uint8_t unused_124[4];
  be<int32_t> bob;  // the sprites hang bob / 10 lower
  uint8_t unused_132[7692];
  be<uint32_t> sub_entries[2];  // serials of the two attached sub-entries, 0 = none
};
XRT_CHECK_OFFSET(Type1a9Work, state, 36);
XRT_CHECK_OFFSET(Type1a9Work, timer, 44);
XRT_CHECK_OFFSET(Type1a9Work, frame_a, 64);
XRT_CHECK_OFFSET(Type1a9Work, fade_in, 72);
XRT_CHECK_OFFSET(Type1a9Work, trigger, 84);
XRT_CHECK_OFFSET(Type1a9Work, hold, 92);
XRT_CHECK_OFFSET(Type1a9Work, level, 112);
XRT_CHECK_OFFSET(Type1a9Work, bob, 128);
XRT_CHECK_OFFSET(Type1a9Work, sub_entries, 7824);
XRT_CHECK_SIZE(Type1a9Work, kType1a9WorkSize);

inline gp<Type1a9Work> Type1a9WorkOf(gp<ObjectRecord> object) {
  return gp<Type1a9Work>(object->work_address.get());
}

// Starts the live body's end sequence: its trigger word := 1. The word lies
// where the library's body watches it; the showpiece, which takes the body's
// place in the third character's libraries, watches its activation word. A
// body without a work area (yet, or any longer) gets nothing.
inline void SignalFloatingBody(GuestContext& c) {
  const gp<ObjectRecord> body(Word(c, sym::Type1a9LiveObject));
  if (!body) return;
  const uint32_t work = body->work_address;
  if (work != 0) *gp<be<uint32_t>>(work + Build().floating_body_signal_word) = 1;
}

}  // namespace orvane::module
