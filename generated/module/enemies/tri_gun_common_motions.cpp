// The tri-gun enemy's (Enemy41E's) three attack routines as the common
// build fires them: the side guns' aimed pairs and the centre gun's bursts
// at full strength whatever the player's state, every side pair and mode
// 0's centre shots taken from the bullet pool here and tested only against
// the no-fire word. Modes 1 and 2 run the two guns on cycles of their own;
// in mode 0 the side guns' restart also starts the centre burst.

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/enemy_41e.h"
#include "generated/module/enemies/enemy_unit.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace tri_gun_common_motions {

// Nothing fires, nor does any counter run, above this height (in the
// libraries that keep the test).
constexpr int32_t kTop = 112 * kUnit;
constexpr int32_t kGunSide = 18 * kUnit, kGunRise = 18 * kUnit, kCentreRise = 16 * kUnit;
constexpr int32_t kCentreKind = 18;

// The words an inline shot marks its request with (state 2 and +18, +20;
// +22 and +24 only where `four` is set).
struct Marks {
  uint16_t w18, w20;
  bool four;
  uint16_t w22, w24;
};

// One side gun's look per mode.
struct SideGun {
  uint32_t turn;
  int32_t kind;
  bool own_speed;  // the speed word +140 (mode 0), else 2
  Marks marks;
};

void InlineShot(GuestContext& c, gp<BulletTemplate> t, const PoolShot& s, const Marks& m) {
  const gp<BulletRequest> r = TakePoolRequest(c, s);
  if (r) {
    r->state = 2;
    r->fan_count = m.w18;
    r->fan_spacing = m.w20;
    if (m.four) {
      r->ways = m.w22;
      r->way_spacing = m.w24;
    }
  }
  c.Call(sym::CopyBulletTemplate, r.address(), t.address());
}

bool RunsOut(be<int32_t>& delay) {
  delay = SubWrap(delay, 1);
  return delay < 0;
}

uint32_t Turn(GuestContext& c, uint32_t target, uint32_t current, uint32_t step) {
  return c.Call<uint32_t>(sym::TurnAngleToward, target, current, step);
}

template <int Mode>
SideGun SideGunOf() {
  if constexpr (Mode == 0) return {4, 38, true, {1, 16, false, 0, 0}};
  if constexpr (Mode == 1) return {2, 25, false, {3, 40, false, 0, 0}};
  return {2, 25, false, {3, Build().tri_gun_common.mode2_side_20, true, 3, 40}};
}

template <int Mode>
void Motion(GuestContext& c, gp<ObjectRecord> object) {
  Enemy41EWork& w = *Enemy41EWorkOf(object);
  const TriGunCommonRules& rules = Build().tri_gun_common;
  const int32_t x = w.head.x, y = w.head.y;
  if (rules.height_gate && y < kTop) return;

  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());

  // The side guns.
  if (w.gun_shots_left != 0) {
    if (RunsOut(w.gun_delay)) {
      w.gun_delay = w.gun_period.get();
      const int32_t gy = SubWrap(y, kGunRise);
      const int32_t gx[2] = {SubWrap(x, kGunSide), AddWrap(x, kGunSide)};
      const uint32_t aims[2] = {c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gx[0], gy),
                                c.Call<uint32_t>(sym::AimAtTargetPlayer, object, gx[1], gy)};
      // A burst's first pair is aimed exactly; later ones lag behind.
      if (w.gun_shots_left == w.gun_shots_per_volley) {
        w.gun_angles[0] = aims[0];
        w.gun_angles[1] = aims[1];
      }
      const SideGun gun = SideGunOf<Mode>();
      w.gun_angles[0] = Turn(c, aims[0], w.gun_angles[0], gun.turn);
      w.gun_angles[1] = Turn(c, aims[1], w.gun_angles[1], gun.turn);
      // One look at the no-fire word: both shots of the pair or neither.
      if (!PoolNoFire(c)) {
        const int32_t speed = gun.own_speed ? w.gun_speed.get() : 2;
        for (int k = 0; k < 2; ++k) {
          InlineShot(c, t, {gun.kind, gx[k], gy, speed, static_cast<int32_t>(w.gun_angles[k].get())}, gun.marks);
        }
      }
      w.gun_shots_left = SubWrap(w.gun_shots_left, 1);
    }
  } else if (RunsOut(w.volley_delay)) {
    w.volley_delay = w.volley_period.get();
    w.gun_shots_left = w.gun_shots_per_volley.get();
    if constexpr (Mode == 0) {
      // Mode 0's centre burst follows the side guns' restart.
      w.spray_shot_delay = 36;
      w.spray_shots_left = w.spray_shots_per_burst.get();
      w.gun_speed = 4;
      w.spray_speed = 6;
      w.spray_ways = 5;
      w.spray_gauge = 64;
    }
  }

  // The centre gun.
  if (w.spray_shots_left != 0) {
    if (!RunsOut(w.spray_shot_delay)) return;
    w.spray_shot_delay = w.spray_shot_period.get();
    const int32_t cy = SubWrap(y, kCentreRise);
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, cy);
    if constexpr (Mode == 0) {
      w.spray_angle = aim;
      if (!PoolNoFire(c)) {
        InlineShot(c, t, {kCentreKind, x, cy, w.spray_speed, static_cast<int32_t>(aim)},
                   {static_cast<uint16_t>(w.spray_ways.get()), 4, false, 0, 0});
      }
      w.spray_speed = AddWrap(w.spray_speed, 2);
      w.spray_gauge = SubWrap(w.spray_gauge, 3);
    } else {
      if (w.spray_shots_left == w.spray_shots_per_burst) {
        w.spray_angle = aim;
        w.spray_speed = 9;
      }
      w.spray_angle = Turn(c, aim, w.spray_angle, 2);
      const uint16_t* words = Mode == 1 ? rules.mode1_centre : rules.mode2_centre;
      c.Call(sym::FireEnemyBullet, object, static_cast<uint32_t>(kCentreKind), x, cy, w.spray_speed.get(),
             w.spray_angle.get(), static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]), 0xFFFFFFFFu);
    }
    w.spray_shots_left = SubWrap(w.spray_shots_left, 1);
  } else if (RunsOut(w.spray_delay)) {
    w.spray_delay = w.spray_period.get();
    // Mode 0's countdown starts nothing: its bursts come with the side guns.
    if constexpr (Mode != 0) w.spray_shots_left = w.spray_shots_per_burst.get();
  }
}

}  // namespace tri_gun_common_motions
}  // namespace

void TriGunEnemyModeZeroMotion(GuestContext& c, gp<ObjectRecord> object) {
  tri_gun_common_motions::Motion<0>(c, object);
}
void TriGunEnemyModeOneMotion(GuestContext& c, gp<ObjectRecord> object) {
  tri_gun_common_motions::Motion<1>(c, object);
}
void TriGunEnemyModeTwoMotion(GuestContext& c, gp<ObjectRecord> object) {
  tri_gun_common_motions::Motion<2>(c, object);
}

}  // namespace orvane::module
