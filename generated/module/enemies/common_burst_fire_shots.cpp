// The burst-fire enemy's shots: single bullets or bursts five frames apart
// along its snapped facing, from a point 128 units ahead of its centre,
// with a pause between bursts that shortens as the intensity rises. One
// body for the three game modes; only the bullet's speed differs. The
// fourth character's libraries ask, instead of the height test, that the
// muzzle's centre lies inside the firing area.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/common_unit_volleys.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/heavy_light_turrets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_burst_fire_shots {

// The enemy keeps its words where the light turret keeps them.
using BurstFireWork = LightTurretWork;

constexpr int32_t kBurstFirePause = 72, kBurstFireNextShot = 4;
constexpr int32_t kBurstFireLowestShot = 0xA00000;
constexpr int32_t kBurstFireBullet = 15;
constexpr uint32_t kBurstFireHoldScene = 2;
constexpr int32_t kBurstFireRecoil = 32;

// The pause after a burst and while fire is held: a quarter of the
// intensity off 72 (0 or less from an intensity of 288 on).
int32_t BurstFirePause(const GuestContext& c) {
  return SubWrap(kBurstFirePause, static_cast<int32_t>((Word(c, sym::DifficultyLevel).get() >> 2) & 0x0FFFFFFF));
}

// Whether the unit may fire from its centre this frame.
bool BurstFireMayShoot(GuestContext& c, int32_t x, int32_t y) {
  if (Build().fixed_turret_attacks == FixedTurretAttackVersion::kAreaTests) {
    if (c.Call<uint32_t>(sym::IsInActiveArea, x, y) == 0) return false;
  } else if (y < kBurstFireLowestShot) {
    return false;
  }
  return c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) != 0;
}

void BurstFireShot(GuestContext& c, gp<ObjectRecord> object, int32_t speed) {
  BurstFireWork& w = *gp<BurstFireWork>(object->work_address);
  if (gp<HitEntry>(w.hit_target)->enabled == 0) return;
  if (Word(c, sym::SpawnVetoWord).get() == kBurstFireHoldScene || Word(c, sym::Unit29_132Word).get() != 0) {
    w.t.shot_countdown = BurstFirePause(c);
    return;
  }
  if (!UnitCountdownRunsOut(w.t.shot_countdown)) return;
  w.t.shot_countdown = kBurstFireNextShot;
  const int32_t x = w.t.head.x.get(), y = w.t.head.y.get();
  if (!BurstFireMayShoot(c, x, y)) return;

  // The facing snapped to the nearest of 32 directions.
  const uint32_t a = ((static_cast<int32_t>(w.t.turret_direction.get() + 8) >> 4) & 31) * 16;
  const int32_t muzzle_x = AddWrap(x, MulWrap(Sine(c, a), 128));
  const int32_t muzzle_y = AddWrap(y, MulWrap(Sine(c, a + 128), 128));
  w.recoil_length = kBurstFireRecoil;
  w.recoil_direction = a ^ 256;
  if (!PoolNoFire(c)) {
    TakeOwnedPoolShot(c, object.address(), {kBurstFireBullet, muzzle_x, muzzle_y, speed, static_cast<int32_t>(a)});
  }

  w.t.burst = 1;
  w.t.shots_left = SubWrap(w.t.shots_left.get(), 1);
  if (w.t.shots_left > 0) return;
  w.t.shots_left = 1;
  w.t.burst = 0;
  w.t.shot_countdown = BurstFirePause(c);
}

// The bullet speed of each routine.
constexpr int32_t kBurstFireSpeeds[] = {-16, -16, -4};

}  // namespace common_burst_fire_shots
}  // namespace

void BurstFireShotA(GuestContext& c, gp<ObjectRecord> object) {
  common_burst_fire_shots::BurstFireShot(c, object, common_burst_fire_shots::kBurstFireSpeeds[0]);
}
void BurstFireShotB(GuestContext& c, gp<ObjectRecord> object) {
  common_burst_fire_shots::BurstFireShot(c, object, common_burst_fire_shots::kBurstFireSpeeds[1]);
}
void BurstFireShotC(GuestContext& c, gp<ObjectRecord> object) {
  common_burst_fire_shots::BurstFireShot(c, object, common_burst_fire_shots::kBurstFireSpeeds[2]);
}

}  // namespace orvane::module
