// The large mirrored enemy 41E's three attack routines, one per game mode:
// volleys from two side guns that turn toward the player, and sprays of
// fans from the centre. Mode 0's sprays start with its volleys; modes 1 and
// 2 time them apart and follow the player along a burst. The other
// libraries fire the common build's forms (tri_gun_common_motions.cpp).

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/enemy_41e.h"
#include "generated/module/enemies/enemy_unit.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Nothing fires, nor does any counter run, above this height.
constexpr int32_t kEnemy41EAttackTop = 112 * kUnit;
constexpr int32_t kEnemy41EGunSide = 18 * kUnit, kEnemy41EGunRise = 18 * kUnit;
constexpr int32_t kEnemy41ESprayRise = 16 * kUnit;
constexpr uint32_t kEnemy41EGunKindA = 38, kEnemy41EGunKind = 25, kEnemy41ESprayKind = 18;

// A countdown's step: true when it ran out (went below 0).
bool Enemy41ERunsOut(be<int32_t>& delay) {
  delay = SubWrap(delay, 1);
  return delay < 0;
}

uint32_t Enemy41ETurn(GuestContext& c, uint32_t target, uint32_t current, uint32_t step) {
  return c.Call<uint32_t>(sym::TurnAngleToward, target, current, step);
}

// One shot of a side gun.
template <int Mode>
void Enemy41EGunShot(GuestContext& c, gp<ObjectRecord> object, const Enemy41EWork& w, int32_t x, int32_t y,
                     uint32_t angle, bool held) {
  if constexpr (Mode == 0) {
    const int32_t speed = held ? SubWrap(w.gun_speed, 15) : w.gun_speed.get();
    c.Call(sym::FireEnemyBullet, object, kEnemy41EGunKindA, x, y, speed, angle, 1u, 16u, 0u);
  } else if constexpr (Mode == 1) {
    c.Call(sym::FireEnemyBullet, object, kEnemy41EGunKind, x, y, 2, angle, 3u, 40u, 0u);
  } else if (!held) {
    c.Call(sym::FireEnemyBulletAlt, object, kEnemy41EGunKind, x, y, 2, angle, 3u, 40u, 3u, 8u, 0u);
  } else {
    c.Call(sym::FireEnemyBulletAlt, object, kEnemy41EGunKind, x, y, -20, angle, 3u, 56u, 3u, 1u, 0u);
  }
}

// One fan of the spray.
template <int Mode>
void Enemy41ESprayShot(GuestContext& c, gp<ObjectRecord> object, const Enemy41EWork& w, int32_t x, int32_t y,
                       bool held) {
  struct Fan {
    int32_t speed;
    uint32_t ways, step, word;
  };
  Fan fan{};
  if constexpr (Mode == 0) {
    fan = held ? Fan{SubWrap(w.spray_speed, 15), static_cast<uint32_t>(SubWrap(w.spray_ways, 2)), 2, 0}
               : Fan{w.spray_speed, static_cast<uint32_t>(w.spray_ways.get()), 4, 0};
  } else if constexpr (Mode == 1) {
    fan = Fan{w.spray_speed, 7, 22, 0xFFFFFFFF};
  } else {
    fan = held ? Fan{-20, 5, 32, 0xFFFFFFFF} : Fan{w.spray_speed, 11, 16, 0xFFFFFFFF};
  }
  c.Call(sym::FireEnemyBullet, object, kEnemy41ESprayKind, x, y, fan.speed, w.spray_angle.get(), fan.ways, fan.step,
         fan.word);
}

template <int Mode>
void Enemy41EMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41EWork> work = Enemy41EWorkOf(object);
  Enemy41EWork& w = *work;
  const int32_t x = w.head.x, y = w.head.y;
  if (y < kEnemy41EAttackTop) return;
  const bool held = PlayerStateHoldsFire(c);

  // The volley of the two side guns.
  if (w.gun_shots_left == 0) {
    if (Enemy41ERunsOut(w.volley_delay)) {
      w.volley_delay = w.volley_period.get();
      w.gun_shots_left = w.gun_shots_per_volley.get();
      if constexpr (Mode == 0) {
        // Mode 0's spray burst starts with the volley.
        w.gun_speed = 4;
        w.spray_shot_delay = 36;
        w.spray_shots_left = w.spray_shots_per_burst.get();
        w.spray_speed = 6;
        w.spray_ways = 5;
        w.spray_gauge = 64;
      }
    }
  } else if (Enemy41ERunsOut(w.gun_delay)) {
    w.gun_delay = Mode == 0 && held ? AddWrap(w.gun_period, 10) : w.gun_period.get();
    const int32_t gy = SubWrap(y, kEnemy41EGunRise);
    const int32_t gx[2] = {SubWrap(x, kEnemy41EGunSide), AddWrap(x, kEnemy41EGunSide)};
    const uint32_t aims[2] = {c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gx[0], gy),
                              c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gx[1], gy)};
    // The first pair of a volley is aimed exactly; later ones lag.
    if (w.gun_shots_left == w.gun_shots_per_volley) {
      w.gun_angles[0] = aims[0];
      w.gun_angles[1] = aims[1];
    }
    constexpr uint32_t kGunTurn = Mode == 0 ? 4 : 2;
    w.gun_angles[0] = Enemy41ETurn(c, aims[0], w.gun_angles[0], kGunTurn);
    w.gun_angles[1] = Enemy41ETurn(c, aims[1], w.gun_angles[1], kGunTurn);
    Enemy41EGunShot<Mode>(c, object, w, gx[0], gy, w.gun_angles[0], held);
    Enemy41EGunShot<Mode>(c, object, w, gx[1], gy, w.gun_angles[1], held);
    w.gun_shots_left = SubWrap(w.gun_shots_left, 1);
  }

  // The spray from the centre.
  if (w.spray_shots_left != 0) {
    if (Enemy41ERunsOut(w.spray_shot_delay)) {
      w.spray_shot_delay = w.spray_shot_period.get();
      const int32_t sy = SubWrap(y, kEnemy41ESprayRise);
      const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, sy);
      if constexpr (Mode == 0) {
        w.spray_angle = aim;
      } else {
        // The burst's first fan snaps to the aim; the rest follow it.
        if (w.spray_shots_left == w.spray_shots_per_burst) {
          w.spray_angle = aim;
          w.spray_speed = Mode == 2 && held ? -8 : 9;
        }
        w.spray_angle = Enemy41ETurn(c, aim, w.spray_angle, 2);
      }
      Enemy41ESprayShot<Mode>(c, object, w, x, sy, held);
      if constexpr (Mode == 0) {
        w.spray_speed = AddWrap(w.spray_speed, 2);
        w.spray_gauge = SubWrap(w.spray_gauge, 3);
      }
      w.spray_shots_left = SubWrap(w.spray_shots_left, 1);
    }
  } else if (Enemy41ERunsOut(w.spray_delay)) {
    w.spray_delay = w.spray_period.get();
    // Mode 0's countdown starts nothing: its bursts come with the volleys.
    if constexpr (Mode != 0) w.spray_shots_left = w.spray_shots_per_burst.get();
  }
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::Enemy41EMotionA, &BuildDescriptor::enemy41e_attacks, &Enemy41EMotion<0>,
                        &TriGunEnemyModeZeroMotion);
ORVANE_ROUTINE_VERSIONS(sym::Enemy41EMotionB, &BuildDescriptor::enemy41e_attacks, &Enemy41EMotion<1>,
                        &TriGunEnemyModeOneMotion);
ORVANE_ROUTINE_VERSIONS(sym::Enemy41EMotionC, &BuildDescriptor::enemy41e_attacks, &Enemy41EMotion<2>,
                        &TriGunEnemyModeTwoMotion);

}  // namespace orvane::module
