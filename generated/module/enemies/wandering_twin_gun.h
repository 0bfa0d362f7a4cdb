#pragma once
// The wandering twin-gun craft's work area, which its escort fighters watch
// for the craft's end and the attacker that ended it, and the two shots the
// craft and its fighters fire (wandering_twin_gun.cpp).

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct TwinGunWork {
  UnitHead head;
  be<int32_t> speed;
  be<int32_t> direction;
  uint8_t unused_20[24];
  be<int32_t> body_anim_delay, body_anim_period, body_frame;
  be<int32_t> glide_anim_delay, glide_anim_period, glide_frame;
  be<int32_t> side_anim_delay, side_anim_period, side_frame;
  be<uint32_t> damaged;
  be<int32_t> strength, hull_strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> hit_target;
  be<uint32_t> move_state;
  be<int32_t> burst_delay, burst_period;
  be<int32_t> wait_delay, wait_period;
  be<int32_t> shot_delay, shot_period;
  be<int32_t> burst_shots_left, burst_size;
  be<int32_t> bursts_left, bursts_reload;
  be<uint32_t> gun_side;
  uint8_t unused_164[4];
  be<int32_t> volley_delay, volley_period, volleys_left;
  be<int32_t> glide_delay, glide_period;
  be<int32_t> volley_angle, angle_step;
  be<int32_t> shot_speed;
  // The craft's end, as its fighters read it: 0 while it goes on, 1 when it
  // was destroyed, 2 when it left the screen; and the attacker of the hit
  // that ended a stage. Only the first character's normal module writes the
  // attacker's first value at +216; elsewhere a fighter reads it as 0.
  be<uint32_t> dying;
  be<int32_t> death_timer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> killer_value_a;
  be<uint32_t> killer_value;
  be<uint32_t> has_fired;
  be<uint32_t> mode_copy;
  uint8_t unused_232[4];
};
XRT_CHECK_OFFSET(TwinGunWork, speed, 12);
XRT_CHECK_OFFSET(TwinGunWork, body_anim_delay, 44);
XRT_CHECK_OFFSET(TwinGunWork, side_frame, 76);
XRT_CHECK_OFFSET(TwinGunWork, damaged, 80);
XRT_CHECK_OFFSET(TwinGunWork, colour, 96);
XRT_CHECK_OFFSET(TwinGunWork, hit_target, 112);
XRT_CHECK_OFFSET(TwinGunWork, move_state, 116);
XRT_CHECK_OFFSET(TwinGunWork, bursts_reload, 156);
XRT_CHECK_OFFSET(TwinGunWork, gun_side, 160);
XRT_CHECK_OFFSET(TwinGunWork, volley_delay, 168);
XRT_CHECK_OFFSET(TwinGunWork, volley_angle, 188);
XRT_CHECK_OFFSET(TwinGunWork, shot_speed, 196);
XRT_CHECK_OFFSET(TwinGunWork, dying, 200);
XRT_CHECK_OFFSET(TwinGunWork, killer_word, 208);
XRT_CHECK_OFFSET(TwinGunWork, killer_value_a, 216);
XRT_CHECK_OFFSET(TwinGunWork, killer_value, 220);
XRT_CHECK_OFFSET(TwinGunWork, mode_copy, 228);
XRT_CHECK_SIZE(TwinGunWork, 236);

// The craft's ends as `dying` holds them.
inline constexpr uint32_t kTwinGunDestroyed = 1;
inline constexpr uint32_t kTwinGunLeft = 2;

}  // namespace orvane::module
