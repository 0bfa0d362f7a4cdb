#pragma once
// The large swaying enemy: its script drives its path and arms its hit
// group, its body sways on one oscillator and its parts bob on seven more
// (two mirrored pairs drawn a few frames behind), its turret and two side
// guns follow the player, and it attacks by its mode's routine. The init,
// update, drawing, attack and hit routines share this work area.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One frame's state of a sway oscillator: its phase and two accumulators.
struct UnitLSway {
  be<int32_t> phase;  // 0 to 511
  be<int32_t> a, b;   // 16.16
};
XRT_CHECK_SIZE(UnitLSway, 12);

// An oscillator with its last five frames: state k is k frames old.
struct UnitLSwayHistory {
  static constexpr uint32_t kStates = 6;
  UnitLSway states[kStates];
};
XRT_CHECK_SIZE(UnitLSwayHistory, 72);

struct UnitLWork {
  static constexpr uint32_t kSize = 1144;
  static constexpr uint32_t kSways = 8;
  static constexpr uint32_t kHistory = 48;

  be<uint32_t> owner;
  be<int32_t> x, y;  // 16.16; both boxes and the flames follow this pair
  be<int32_t> speed;
  be<int32_t> angle;  // the script's; the flames follow it too
  be<int32_t> hit_points;
  be<int32_t> encounter_countdown;
  uint8_t unused_28[8];
  be<int32_t> volley_countdown;
  be<int32_t> volleys_left, volleys_reload;
  uint8_t unused_48[8];
  be<uint32_t> gun_hold;  // non-zero: the side guns stay where they are
  be<uint32_t> phase;     // 0 side volleys, 1 stream
  be<int32_t> gun_timer, gun_reload;
  be<uint32_t> gun_angles[2];  // left, right
  uint8_t unused_80[4];
  be<int32_t> stream_countdown;
  be<int32_t> mode_word;
  be<int32_t> stream_left, stream_reload;
  be<int32_t> stream_count;
  be<uint32_t> stream_angle;
  be<uint32_t> turret_angle;
  uint8_t unused_112[12];
  be<int32_t> a_timer, a_reload, a_frame;  // part A: frame 0 to 9
  be<int32_t> b_timer, b_reload, b_frame;  // part B: frame 0 to 13
  be<uint32_t> mode;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> visited;  // 1 once inside the field
  be<uint32_t> layer;
  be<int32_t> protection;  // hits are ignored while it is not 0
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_entry;
  UnitLSwayHistory sways[kSways];
  be<int32_t> history[kHistory][2];  // pair k: the position k frames ago
};
XRT_CHECK_OFFSET(UnitLWork, hit_points, 20);
XRT_CHECK_OFFSET(UnitLWork, volley_countdown, 36);
XRT_CHECK_OFFSET(UnitLWork, gun_hold, 56);
XRT_CHECK_OFFSET(UnitLWork, gun_angles, 72);
XRT_CHECK_OFFSET(UnitLWork, stream_countdown, 84);
XRT_CHECK_OFFSET(UnitLWork, stream_angle, 104);
XRT_CHECK_OFFSET(UnitLWork, turret_angle, 108);
XRT_CHECK_OFFSET(UnitLWork, a_timer, 124);
XRT_CHECK_OFFSET(UnitLWork, mode, 148);
XRT_CHECK_OFFSET(UnitLWork, layer, 164);
XRT_CHECK_OFFSET(UnitLWork, hit_entry, 180);
XRT_CHECK_OFFSET(UnitLWork, sways, 184);
XRT_CHECK_OFFSET(UnitLWork, history, 760);
XRT_CHECK_SIZE(UnitLWork, UnitLWork::kSize);

namespace trail_gun_attacks {
// The common build's weapon routine of play mode kMode (0 to 2), the version
// of UnitLAttackMode<kMode> that those libraries run.
template <uint32_t kMode>
void TrailGunEnemyMotion(GuestContext& c, gp<ObjectRecord> object);
// The common build's side-gun shot (work area, template owner, x, y, bullet
// parameter, angle), the version of UnitLFire that those libraries run.
void TrailGunEnemyShotEntry(GuestContext& c, uint32_t work, gp<ObjectRecord> owner, int32_t x, int32_t y,
                            int32_t parameter, uint32_t angle);
}  // namespace trail_gun_attacks

}  // namespace orvane::module
