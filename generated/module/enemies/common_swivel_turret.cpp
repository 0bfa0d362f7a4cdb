// The swivel turret's (the cannon tank's) bursts as the common build fires
// them: between bursts a wait, in a burst a shot every interval from the
// muzzle 128 sine units out along the gun, while the pivot is low enough
// and the turret can be hit. Mode 0 fires shaped shots and never holds the
// gun still; modes 1 and 2 hold it while they fire, mode 2 with a shape
// drawn at each burst's start and a rising speed. Shots are taken from the
// pool unless the no-fire word is set; a held-back shot still counts.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/cannon_tank.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_swivel_turret {

constexpr int32_t kMuzzleReach = 128;
constexpr int32_t kBurstMark = 24;
constexpr int32_t kMode0Kind = 19, kBurstKind = 18;
constexpr int32_t kMode0Speed = -4, kMode1Speed = 4, kMode2FirstSpeed = -16;

void SwivelBurst(GuestContext& c, gp<ObjectRecord> object, uint32_t mode) {
  const SwivelTurretValues& v = Build().swivel_turret;
  CannonTankWork& w = *TankWorkOf(object);
  const gp<HitEntry> entry(w.hit_target);
  if (w.anchor_y < v.fire_lines[mode] || !entry || entry->enabled == 0) return;

  if (w.shots_left == 0) {
    w.burst_wait = SubWrap(w.burst_wait, 1);
    if (w.burst_wait > 0) return;
    w.burst_wait = w.burst_reload.get();
    w.shots_left = w.shots_per_burst.get();
    if (mode == 2) {
      w.pattern_base = v.mode2_shape;
      w.shot_speed = kMode2FirstSpeed;
      w.random_bit = c.Call<uint32_t>(sym::RandomInt, 1u);
    } else {
      w.burst_mark = kBurstMark;
    }
    return;
  }

  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown > 0) return;
  w.shot_countdown = w.shot_interval.get();
  const uint32_t angle = w.turret_direction;
  const int32_t x = AddWrap(w.anchor_x, MulWrap(Sine(c, angle), kMuzzleReach));
  const int32_t y = AddWrap(w.anchor_y, MulWrap(Sine(c, angle + 128), kMuzzleReach));
  const int32_t a = static_cast<int32_t>(angle);
  const bool fires = !PoolNoFire(c);
  if (mode == 0) {
    if (fires) {
      TakeOwnedPoolShot(c, object.address(), {kMode0Kind, x, y, kMode0Speed, a},
                        CarryWords(v.mode0_word_18, v.mode0_word_20));
    }
  } else if (mode == 1) {
    if (fires) TakeOwnedPoolShot(c, object.address(), {kBurstKind, x, y, kMode1Speed, a});
    w.burst_flag = 1;
  } else {
    const int32_t shape =
        v.mode2_shape_adds_bit ? AddWrap(w.pattern_base, static_cast<int32_t>(w.random_bit & 1)) : w.pattern_base.get();
    if (fires) {
      TakeOwnedPoolShot(c, object.address(), {kBurstKind, x, y, w.shot_speed, a}, CarryWords(shape, v.mode2_word_20));
    }
    w.burst_flag = 1;
    w.shot_speed = AddWrap(w.shot_speed, v.mode2_speed_step);
  }
  w.shots_left = SubWrap(w.shots_left, 1);
  if (w.shots_left <= 0) {
    w.shots_left = 0;
    w.burst_flag = 0;
  }
}

}  // namespace common_swivel_turret
}  // namespace

void SwivelTurretModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  common_swivel_turret::SwivelBurst(c, object, 0);
}
void SwivelTurretModeOneMotion(GuestContext& c, gp<ObjectRecord> object) {
  common_swivel_turret::SwivelBurst(c, object, 1);
}
void SwivelTurretModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  common_swivel_turret::SwivelBurst(c, object, 2);
}

}  // namespace orvane::module
