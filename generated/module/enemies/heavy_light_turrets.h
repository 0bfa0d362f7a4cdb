#pragma once
// The heavy and the light turret: a body that travels the script's course
// with its scroll layer and carries a turret that turns toward the target
// player and fires bursts from a muzzle ahead of it, recoiling with each
// shot. One hit box and two strengths: the first lost takes the turret, the
// second the whole unit. Their work areas hold the same words, but for the
// five from +100 on, which the light turret keeps in another order.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The words both turrets keep at one place (+0 to +99).
struct TurretUnitHead {
  UnitHead head;                   // owner, and the body's x, y (16.16)
  be<int32_t> anchor_x, anchor_y;  // the turret's pivot, 16.16
  be<int32_t> speed;               // the script's speed, 0 while it stops
  be<int32_t> direction;           // the script's course, low 9 bits used
  be<uint32_t> turret_direction;   // 0 to 511
  be<int32_t> aim_countdown, aim_interval;
  be<uint32_t> burst;                                        // 1 from a burst's first shot to its last
  be<int32_t> tread_countdown, tread_interval, tread_frame;  // frame 0 to 5
  be<int32_t> shot_countdown;
  uint8_t unused_60[4];
  be<int32_t> shots_left;
  be<uint32_t> turret_lost;
  be<int32_t> strength;
  be<int32_t> second_strength;  // what the turret's loss refills the strength with
  be<int32_t> max_strength;     // the low-strength blink's reference
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
};
XRT_CHECK_OFFSET(TurretUnitHead, anchor_x, 12);
XRT_CHECK_OFFSET(TurretUnitHead, turret_direction, 28);
XRT_CHECK_OFFSET(TurretUnitHead, burst, 40);
XRT_CHECK_OFFSET(TurretUnitHead, shot_countdown, 56);
XRT_CHECK_OFFSET(TurretUnitHead, shots_left, 64);
XRT_CHECK_OFFSET(TurretUnitHead, strength, 72);
XRT_CHECK_OFFSET(TurretUnitHead, colour, 84);
XRT_CHECK_OFFSET(TurretUnitHead, layer, 96);
XRT_CHECK_SIZE(TurretUnitHead, 100);

struct HeavyTurretWork {
  static constexpr uint32_t kSize = 128;

  TurretUnitHead t;
  be<uint32_t> hit_target;  // a HitEntry
  be<uint32_t> link_key;    // the part record the turret's loss attached, 0 before
  be<int32_t> recoil_length;
  be<uint32_t> recoil_direction;
  be<uint32_t> contact_flags;  // the box's contact flags of the frame
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(HeavyTurretWork, hit_target, 100);
XRT_CHECK_OFFSET(HeavyTurretWork, contact_flags, 116);
XRT_CHECK_OFFSET(HeavyTurretWork, killer, 124);
XRT_CHECK_SIZE(HeavyTurretWork, HeavyTurretWork::kSize);

struct LightTurretWork {
  static constexpr uint32_t kSize = 128;

  TurretUnitHead t;
  be<uint32_t> contact_flags;
  be<uint32_t> hit_target;
  be<uint32_t> link_key;
  be<int32_t> recoil_length;
  be<uint32_t> recoil_direction;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(LightTurretWork, contact_flags, 100);
XRT_CHECK_OFFSET(LightTurretWork, hit_target, 104);
XRT_CHECK_OFFSET(LightTurretWork, recoil_direction, 116);
XRT_CHECK_OFFSET(LightTurretWork, killer, 124);
XRT_CHECK_SIZE(LightTurretWork, LightTurretWork::kSize);

}  // namespace orvane::module
