#pragma once
// The small gunners: eight small enemy types (A to H) with one work area, one
// creation path and one set of frame, shot, hit, draw and release routines;
// each type has its own creation pair, init constants, script event and
// update (small_gunner.cpp, small_gunner_frame.cpp,
// small_gunner_variants.cpp).

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// A small gunner's work area: 144 bytes from the work heap, zeroed at init.
struct SmallGunnerWork {
  be<uint32_t> owner;  // the object record, rewritten every frame
  be<uint32_t> unused_4;
  be<int32_t> x, y;  // 16.16; the hit box and the part follow this pair
  be<int32_t> speed;
  be<int32_t> heading;  // the low 9 bits steer; 512 or more is the script's marker form
  be<int32_t> anim_tick, anim_tick_reload;
  be<int32_t> anim_frame;  // 0 to 5
  be<int32_t> fire_timer;
  be<int32_t> burst_interval;
  be<int32_t> turn_timer, turn_interval;
  be<int32_t> state_flag;  // A: tracking; B, F: exit turn done; G: engaged
  be<int32_t> turn_step;   // +32 or -32 (B, F)
  be<int32_t> exit_heading;
  be<int32_t> gun_angle;
  be<int32_t> speed_timer, speed_interval;
  be<int32_t> phase;  // 0 approaching, 1 stopped
  be<int32_t> burst_count;
  be<int32_t> turns_left;
  be<int32_t> aim_interval;
  be<uint32_t> unused_92;
  be<int32_t> unseen_frames;
  be<uint32_t> stage_index;
  be<uint32_t> drift_layer;
  be<int32_t> hit_points;
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> seen;
  be<uint32_t> attacker_word;  // word +20 of the killing player's record
  be<uint32_t> attacker;       // that record, 0 without one
  be<uint32_t> mode_word;
  be<uint32_t> hit_target;  // a HitEntry
  be<uint32_t> part_serial;
};
XRT_CHECK_OFFSET(SmallGunnerWork, x, 8);
XRT_CHECK_OFFSET(SmallGunnerWork, fire_timer, 36);
XRT_CHECK_OFFSET(SmallGunnerWork, gun_angle, 64);
XRT_CHECK_OFFSET(SmallGunnerWork, aim_interval, 88);
XRT_CHECK_OFFSET(SmallGunnerWork, unseen_frames, 96);
XRT_CHECK_OFFSET(SmallGunnerWork, hit_points, 108);
XRT_CHECK_OFFSET(SmallGunnerWork, attacker_word, 124);
XRT_CHECK_OFFSET(SmallGunnerWork, hit_target, 136);
XRT_CHECK_SIZE(SmallGunnerWork, 144);

// The wait every firing delay gains while the player-state byte holds fire
// in a mode above 0; the heading from which the script's course is a marker;
// the mask that rounds a heading down to a multiple of 32.
inline constexpr int32_t kGunnerHeldFireWait = 64;
inline constexpr int32_t kGunnerMarkerHeading = 512;
inline constexpr uint32_t kGunnerHeadingSnap = 480;

inline gp<SmallGunnerWork> SmallGunnerWorkOf(gp<ObjectRecord> object) {
  return gp<SmallGunnerWork>(object->work_address);
}
inline uint32_t SmallGunnerXAddress(gp<SmallGunnerWork> w) {
  return w.address() + static_cast<uint32_t>(offsetof(SmallGunnerWork, x));
}

// The frame step every update runs first: 0 when the unit left (its removal
// is queued) and the update must stop.
uint32_t SmallGunnerStep(GuestContext& c, gp<ObjectRecord> object, gp<SmallGunnerWork> w);
// An aimed shot of base value `b` from (x, y), by the mode word and the
// player-state byte.
void SmallGunnerFireShot(GuestContext& c, gp<SmallGunnerWork> w, gp<ObjectRecord> object, int32_t x, int32_t y,
                         int32_t b, uint32_t angle);

}  // namespace orvane::module
