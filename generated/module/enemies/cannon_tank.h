#pragma once
// The cannon tank's (the swivel turret's) work area, shared by its own
// routines and the common build's bursts.

#include <cstdint>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A tread's animation: its countdown and interval, then its frames (two for
// the left and right tread of a pair, one for the rear tread).
template <uint32_t N>
struct CannonTankTread {
  be<int32_t> countdown, interval;
  be<int32_t> frames[N];
};

struct CannonTankWork {
  UnitHead head;                   // the hull; the hit box follows it
  be<int32_t> anchor_x, anchor_y;  // the turret's, 14 pixels below the hull
  be<int32_t> speed;               // the script's, 0 while standing still
  be<int32_t> direction;           // the script's heading (512 added while standing still)
  be<uint32_t> turret_direction;
  be<int32_t> aim_countdown, aim_interval;
  be<uint32_t> burst_flag;  // set while modes 1 and 2 fire a burst: the turret holds still
  CannonTankTread<2> tread_a;
  CannonTankTread<2> tread_b;
  CannonTankTread<1> tread_c;
  be<uint32_t> cannon_direction;  // 214 to 298
  be<int32_t> burst_wait, burst_reload;
  be<int32_t> shot_countdown, shot_interval;
  be<int32_t> shots_left, shots_per_burst;
  be<int32_t> burst_mark;  // 24 at each burst start of the common build's modes 0 and 1
  uint8_t unused_120[4];
  be<int32_t> pattern_base;  // mode 2
  be<uint32_t> random_bit;   // mode 2
  be<int32_t> shot_speed;    // mode 2: the speed offset, faster with each shot
  uint8_t unused_136[8];
  be<int32_t> strength;
  uint8_t unused_148[4];
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<uint32_t> hit_target;
  be<uint32_t> part_link;  // never set: the release reads it
  uint8_t unused_180[8];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(CannonTankWork, anchor_x, 12);
XRT_CHECK_OFFSET(CannonTankWork, speed, 20);
XRT_CHECK_OFFSET(CannonTankWork, direction, 24);
XRT_CHECK_OFFSET(CannonTankWork, turret_direction, 28);
XRT_CHECK_OFFSET(CannonTankWork, burst_flag, 40);
XRT_CHECK_OFFSET(CannonTankWork, tread_a, 44);
XRT_CHECK_OFFSET(CannonTankWork, tread_b, 60);
XRT_CHECK_OFFSET(CannonTankWork, tread_c, 76);
XRT_CHECK_OFFSET(CannonTankWork, cannon_direction, 88);
XRT_CHECK_OFFSET(CannonTankWork, burst_wait, 92);
XRT_CHECK_OFFSET(CannonTankWork, shot_countdown, 100);
XRT_CHECK_OFFSET(CannonTankWork, shots_left, 108);
XRT_CHECK_OFFSET(CannonTankWork, burst_mark, 116);
XRT_CHECK_OFFSET(CannonTankWork, pattern_base, 124);
XRT_CHECK_OFFSET(CannonTankWork, shot_speed, 132);
XRT_CHECK_OFFSET(CannonTankWork, strength, 144);
XRT_CHECK_OFFSET(CannonTankWork, max_strength, 152);
XRT_CHECK_OFFSET(CannonTankWork, colour, 156);
XRT_CHECK_OFFSET(CannonTankWork, seen, 164);
XRT_CHECK_OFFSET(CannonTankWork, hit_target, 172);
XRT_CHECK_OFFSET(CannonTankWork, part_link, 176);
XRT_CHECK_OFFSET(CannonTankWork, killer_word, 188);
XRT_CHECK_SIZE(CannonTankWork, 196);

inline gp<CannonTankWork> TankWorkOf(gp<ObjectRecord> object) { return gp<CannonTankWork>(object->work_address); }

}  // namespace orvane::module
