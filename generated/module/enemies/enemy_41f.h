#pragma once
// Enemy41F: a walker that follows its command script along its layer, turns
// its gun toward the targeted player and fires volleys by the game mode.
// Its first stock of strength takes the gun (a smoke overlay follows the
// body from then on), the second destroys it. The work area below is shared
// by its movement and drawing (enemy_41f.cpp) and its attacks and hits
// (enemy_41f_attacks.cpp).

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Enemy41FWork {
  UnitHead head;  // the owner and the displayed position (PosX, PosY)
  be<int32_t> base_x, base_y;
  be<int32_t> gun_x, gun_y;
  be<int32_t> speed;
  be<int32_t> direction;  // the heading from the script; its low 9 bits steer
  be<int32_t> aim_angle;
  be<int32_t> turn_timer, turn_period;
  be<int32_t> anim_timer, anim_period;
  be<int32_t> anim_frame;  // 0 to 5
  be<int32_t> shot_timer;
  uint8_t unused_64[4];
  be<int32_t> burst_count, burst_reload;
  be<uint32_t> broken;   // 1 once the gun is shot off
  be<int32_t> strength;  // the hit points
  be<int32_t> max_strength;
  be<int32_t> break_strength;  // the hit points the gun was lost with
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> entered;
  be<int32_t> layer;
  be<int32_t> side;
  be<uint32_t> hit_target;
  be<uint32_t> smoke_serial;  // 0 for none
  be<uint32_t> killer_word;   // the scoring player's chain word at the final hit
  be<uint32_t> killer;        // the scoring player, 0 for none
};
XRT_CHECK_OFFSET(Enemy41FWork, base_x, 12);
XRT_CHECK_OFFSET(Enemy41FWork, gun_x, 20);
XRT_CHECK_OFFSET(Enemy41FWork, speed, 28);
XRT_CHECK_OFFSET(Enemy41FWork, aim_angle, 36);
XRT_CHECK_OFFSET(Enemy41FWork, anim_timer, 48);
XRT_CHECK_OFFSET(Enemy41FWork, shot_timer, 60);
XRT_CHECK_OFFSET(Enemy41FWork, burst_count, 68);
XRT_CHECK_OFFSET(Enemy41FWork, broken, 76);
XRT_CHECK_OFFSET(Enemy41FWork, break_strength, 88);
XRT_CHECK_OFFSET(Enemy41FWork, entered, 100);
XRT_CHECK_OFFSET(Enemy41FWork, hit_target, 112);
XRT_CHECK_OFFSET(Enemy41FWork, killer, 124);
XRT_CHECK_SIZE(Enemy41FWork, 128);

inline gp<Enemy41FWork> Enemy41FWorkOf(gp<ObjectRecord> object) { return gp<Enemy41FWork>(object->work_address); }

// The sides a unit enters by: each rides a motion channel of the scenery
// sequence (side 2 left of it, 3 right of it, 4 above it).
inline constexpr int32_t kEnemy41FSideLeft = 2, kEnemy41FSideRight = 3, kEnemy41FSideTop = 4;
inline bool Enemy41FHasSide(int32_t side) { return side >= kEnemy41FSideLeft && side <= kEnemy41FSideTop; }
// The step pair of the side's channel, which the unit's wreck follows.
inline uint32_t Enemy41FSideStep(const GuestContext& c, int32_t side) {
  return c.Address(sym::MotionChannelTable) + offsetof(MotionChannelTable, step) +
         static_cast<uint32_t>(side) * 2 * sizeof(be<int32_t>);
}

}  // namespace orvane::module
