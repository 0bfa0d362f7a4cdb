// The twin-turret fortress's three attack routines, one per game mode
// (twin_turret_fortress.h). They share four phases: the hatch opens; the
// centre gun fires volleys at the player while both turrets fire fans and
// turn after every shot; the hatch closes as the arms unfold; the arm guns
// fire bursts until the unit dies or leaves. The modes differ in what the
// guns fire, whether the volley's aim turns, and which counters grow. The
// player-state byte is read afresh at each shot. The common build's mode-0
// and mode-1 forms follow them.
//
// Index:
//   [skeleton]  the hatch and the arms, the volley and burst counters
//   [volleys]   the centre gun by mode
//   [turrets]   the fans by mode
//   [bursts]    the arm guns by mode, and the end of a burst

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/twin_turret_fortress.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace twin_turret_fortress {
namespace {

enum AttackPhase : int32_t { kHatchOpening = 0, kVolleys = 1, kArmsUnfolding = 2, kBursts = 3 };

constexpr uint32_t kVolleyKind = 19, kFanKind = 33, kBurstKind = 25, kArmKind = 46;
constexpr int32_t kLastFrame = 15;

struct GunPoint {
  int32_t x, y;
};

// The guns: the centre gun and the two arm guns, from the body.
GunPoint CentreGun(const FortressWork& w) { return {w.head.x, SubWrap(w.head.y, 50 * kUnit)}; }
GunPoint LeftArm(const FortressWork& w) { return {SubWrap(w.head.x, 48 * kUnit), SubWrap(w.head.y, 40 * kUnit)}; }
GunPoint RightArm(const FortressWork& w) { return {AddWrap(w.head.x, 48 * kUnit), SubWrap(w.head.y, 40 * kUnit)}; }

// A countdown lowered by one that runs out below 0.
bool Expires(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown < 0;
}

// The player-state byte 0 (the guns fire softer while it is).
bool ByteClear(const GuestContext& c) { return PlayerStateHoldsFire(c); }

int32_t Aim(GuestContext& c, gp<ObjectRecord> object, GunPoint p) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, p.x, p.y));
}
int32_t Turn(GuestContext& c, int32_t target, int32_t current, int32_t step) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, current, step));
}

void Fire(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, GunPoint p, int32_t speed, int32_t direction,
          int32_t a, int32_t b, uint32_t extra) {
  c.Call(sym::FireEnemyBullet, object, kind, p.x, p.y, speed, direction, a, b, extra);
}
void FireAlt(GuestContext& c, gp<ObjectRecord> object, GunPoint p, int32_t speed, int32_t direction, int32_t a1,
             int32_t b1, int32_t a2, int32_t b2) {
  c.Call(sym::FireEnemyBulletAlt, object, kArmKind, p.x, p.y, speed, direction, a1, b1, a2, b2, 0u);
}

// ---- [volleys] --------------------------------------------------------------

void VolleyShot(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  const GunPoint gun = CentreGun(w);
  const int32_t a = Aim(c, object, gun);
  const bool first = w.volley_shots_left == w.volley_length;
  switch (mode) {
    case 0: {
      const int32_t s = ByteClear(c) ? SubWrap(w.volley_speed, 10) : w.volley_speed.get();
      Fire(c, object, kVolleyKind, gun, s, a, 2, 4, 0);
      c.Call(sym::FireEnemyBulletChecked, object, kVolleyKind, gun.x, gun.y, AddWrap(s, 4), a, 0u);
      return;
    }
    case 1:
      // The whole volley flies along the first shot's aim.
      if (first) w.volley_direction = a;
      Fire(c, object, kVolleyKind, gun, w.volley_speed, w.volley_direction, w.volley_pattern, 48, 0);
      break;
    default: {
      if (first) w.volley_direction = a;
      w.volley_direction = Turn(c, a, w.volley_direction, 1);
      const bool clear = ByteClear(c);
      const int32_t s = clear ? SubWrap(w.volley_speed, 10) : w.volley_speed.get();
      Fire(c, object, kVolleyKind, gun, s, w.volley_direction, w.volley_pattern, clear ? 63 : 48, 1);
      break;
    }
  }
  w.volley_speed = AddWrap(w.volley_speed, 4);
}

void VolleyStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (w.volley_shots_left == 0) {
    if (!Expires(w.volley_wait_countdown)) return;
    w.volley_speed = mode == 0 ? -16 : -8;
    w.volley_wait_countdown = w.volley_wait.get();
    w.volley_shots_left = w.volley_length.get();
    return;
  }
  if (!Expires(w.volley_shot_countdown)) return;
  w.volley_shot_countdown = AddWrap(w.volley_shot_interval, mode == 0 && ByteClear(c) ? 15 : 0);
  VolleyShot(c, object, w, mode);
  w.volley_shots_left = SubWrap(w.volley_shots_left, 1);
  if (w.volley_shots_left >= 1) return;
  if (mode != 0) w.volley_pattern = AddWrap(w.volley_pattern, mode == 1 ? 2 : 1);
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (w.volleys_left < 1) w.attack_phase = kArmsUnfolding;
}

// ---- [turrets] --------------------------------------------------------------

// A turret's fans: from the muzzle of the direction's 32-step frame (the one
// the draw shows), along the exact direction; the turret turns afterwards.
void TurretShot(GuestContext& c, gp<ObjectRecord> object, int mode, int32_t ax, int32_t ay, be<int32_t>& direction,
                be<int32_t>& recoil, be<int32_t>& recoil_direction) {
  const int32_t d = direction;
  const auto q = static_cast<uint32_t>(AddWrap(d, 8)) & 0x1F0;
  const GunPoint muzzle{AddWrap(ax, MulWrap(Sine(c, q), 128)), AddWrap(ay, MulWrap(Sine(c, q + 128), 128))};
  recoil_direction = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(d, 256)) & kAngleMask);
  recoil = 32;

  struct Fan {
    int32_t speed, a, b;
  };
  const bool clear = ByteClear(c);
  auto fire = [&](const Fan& f, int32_t at, uint32_t extra) {
    c.Call(sym::FireEnemyBulletVariant5, object, kFanKind, muzzle.x, muzzle.y, f.speed, at, f.a, f.b, extra);
  };
  if (mode == 2) {
    const Fan f = clear ? Fan{-13, 8, -1} : Fan{-8, 8, -2};
    fire(f, d, 2);
    fire(f, AddWrap(d, 256), 2);
    direction = AddWrap(d, 12);
    return;
  }
  fire(mode == 1 ? Fan{-8, 4, 4} : clear ? Fan{-20, 3, -2} : Fan{6, 4, -6}, d, 0);
  direction = AddWrap(d, 24);
}

void TurretStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (!Expires(w.turret_countdown)) return;
  w.turret_countdown = AddWrap(w.turret_interval, mode == 0 && ByteClear(c) ? 5 : 0);
  TurretShot(c, object, mode, w.turret2_x, w.turret2_y, w.turret2_direction, w.turret2_recoil,
             w.turret2_recoil_direction);
  TurretShot(c, object, mode, w.turret1_x, w.turret1_y, w.turret1_direction, w.turret1_recoil,
             w.turret1_recoil_direction);
}

// ---- [bursts] ---------------------------------------------------------------

void BurstShot(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  const GunPoint left = LeftArm(w), right = RightArm(w);
  const int32_t speed = w.burst_speed;
  switch (mode) {
    case 0:
      w.left_arm_direction = Turn(c, Aim(c, object, left), w.left_arm_direction, 4);
      w.right_arm_direction = Turn(c, Aim(c, object, right), w.right_arm_direction, 4);
      if (ByteClear(c)) {
        FireAlt(c, object, left, SubWrap(speed, 10), w.left_arm_direction, 1, 5, 5, 43);
        FireAlt(c, object, right, -15, w.right_arm_direction, 1, 5, 3, 58);
      } else {
        FireAlt(c, object, left, speed, w.left_arm_direction, 2, 5, 5, 28);
        FireAlt(c, object, right, speed, w.right_arm_direction, 2, 5, 5, 28);
      }
      return;
    case 1: {
      const int32_t p = ByteClear(c) ? AddWrap(w.burst_pattern_2, 30) : w.burst_pattern_2.get();
      Fire(c, object, kBurstKind, left, speed, w.left_arm_direction, w.burst_pattern_1, p, 1);
      Fire(c, object, kBurstKind, right, speed, w.right_arm_direction, w.burst_pattern_1, p, 1);
      return;
    }
    default: {
      // A stream of four bullets from the left arm and six from the right,
      // each 2 faster than the one before.
      const int32_t slow = ByteClear(c) ? 15 : 0;
      for (int32_t k = 0; k <= 6; k += 2) {
        Fire(c, object, kBurstKind, left, SubWrap(AddWrap(speed, k), slow), w.left_arm_direction, w.burst_pattern_1,
             w.burst_pattern_2, 1);
      }
      for (int32_t k = 0; k <= 10; k += 2) {
        Fire(c, object, kBurstKind, right, SubWrap(AddWrap(speed, k), slow), w.right_arm_direction, w.burst_pattern_1,
             w.burst_pattern_2, 1);
      }
      return;
    }
  }
}

// The end of a burst: mode 0 lengthens the next one (4 shots at most), the
// others close with a pair aimed afresh from each arm.
void EndBurst(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (mode == 0) {
    w.burst_length = std::min(AddWrap(w.burst_length, 1), 4);
    return;
  }
  const bool clear = ByteClear(c);
  const int32_t speed = mode == 1 ? -16 : clear ? -31 : -16;
  const int32_t a1 = mode == 1 ? 2 : clear ? 3 : 6;
  const int32_t b2 = mode == 1 ? (clear ? 62 : 32) : 48;
  for (const GunPoint arm : {LeftArm(w), RightArm(w)})
    FireAlt(c, object, arm, speed, Aim(c, object, arm), a1, 12, 5, b2);
}

void BurstStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (w.burst_shots_left == 0) {
    if (!Expires(w.burst_wait_countdown)) return;
    w.burst_speed = -12;
    w.burst_pattern_2 = 40;
    w.burst_pattern_1 = 7;
    w.burst_wait_countdown = w.burst_wait.get();
    w.burst_shots_left = w.burst_length.get();
    return;
  }
  if (!Expires(w.burst_shot_countdown)) return;
  w.burst_shot_countdown = AddWrap(w.burst_shot_interval, mode == 1 && ByteClear(c) ? 5 : 0);
  if (w.burst_shots_left == w.burst_length) {
    w.left_arm_direction = Aim(c, object, LeftArm(w));
    w.right_arm_direction = Aim(c, object, RightArm(w));
  }
  BurstShot(c, object, w, mode);
  w.burst_shots_left = SubWrap(w.burst_shots_left, 1);
  if (w.burst_shots_left < 1) EndBurst(c, object, w, mode);
}

// ---- [skeleton] -------------------------------------------------------------

// A frame counter stepped up to the last frame.
void Unfold(be<int32_t>& frame) { frame = std::min(AddWrap(frame, 1), kLastFrame); }

void ArmsStep(FortressWork& w) {
  if (Expires(w.hatch.countdown)) {
    w.hatch.frame = SubWrap(w.hatch.frame, 1);
    w.hatch.countdown = w.hatch.interval.get();
    if (w.hatch.frame < 1) w.hatch.frame = 0;
  }
  if (Expires(w.arms_a.countdown)) {
    Unfold(w.arms_a.left);
    w.arms_a.countdown = w.arms_a.interval.get();
    Unfold(w.arms_a.right);
  }
  // The phase ends on arm set B's right frame alone.
  if (Expires(w.arms_b.countdown)) {
    Unfold(w.arms_b.left);
    w.arms_b.countdown = w.arms_b.interval.get();
    w.arms_b.right = AddWrap(w.arms_b.right, 1);
    if (w.arms_b.right > kLastFrame - 1) {
      w.arms_b.right = kLastFrame;
      w.attack_phase = kBursts;
    }
  }
}

void HatchStep(FortressWork& w) {
  if (!Expires(w.hatch.countdown)) return;
  w.hatch.frame = AddWrap(w.hatch.frame, 1);
  w.hatch.countdown = w.hatch.interval.get();
  if (w.hatch.frame > kLastFrame - 1) {
    w.hatch.frame = kLastFrame;
    w.attack_phase = kVolleys;
  }
}

template <int kMode>
void FortressAttack(GuestContext& c, gp<ObjectRecord> object) {
  FortressWork& w = *FortressWorkOf(object);
  if (w.death_state != 0) return;
  switch (w.attack_phase.get()) {
    case kHatchOpening:
      HatchStep(w);
      break;
    case kVolleys:
      // The volley and turret counters run apart: the turrets keep firing
      // between volleys.
      VolleyStep(c, object, w, kMode);
      TurretStep(c, object, w, kMode);
      break;
    case kArmsUnfolding:
      ArmsStep(w);
      break;
    case kBursts:
      BurstStep(c, object, w, kMode);
      break;
    default:
      break;
  }
}

// ---- [common] ---------------------------------------------------------------

// The common build's mode-0 and mode-1 attacks (the spiral gunship's): the
// same four phases with the player-state byte never read. Their shots are
// taken from the pool: the turrets' fans always, the others unless the
// no-fire word is set. The fourth character's libraries fire a single
// shaped shot per mode-0 volley step, lighter arm guns in mode 0 and a
// mode-1 volley that follows the player.

bool CommonOwnShots() { return Build().fortress_attacks == FortressAttackVersion::kCommonOwnShots; }

// A pool shot with the words +18 to +24 (state 2) when the pool gave a
// request; the template goes to the request either way.
void WordShot(GuestContext& c, gp<ObjectRecord> object, int32_t kind, GunPoint p, int32_t speed, int32_t direction,
              std::initializer_list<int32_t> words) {
  TakeOwnedPoolShot(c, object.address(), {kind, p.x, p.y, speed, direction}, [words](gp<BulletRequest> r) {
    r->state = 2;
    be<uint16_t>* fields[] = {&r->fan_count, &r->fan_spacing, &r->ways, &r->way_spacing};
    size_t k = 0;
    for (const int32_t w : words) *fields[k++] = static_cast<uint16_t>(w);
  });
}

void CommonVolleyShot(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  const GunPoint gun = CentreGun(w);
  const int32_t a = Aim(c, object, gun);
  if (w.volley_shots_left == w.volley_length) w.volley_direction = a;
  const bool own = CommonOwnShots();
  if (mode == 0) {
    if (PoolNoFire(c)) return;
    if (own) {
      WordShot(c, object, kVolleyKind, gun, w.volley_speed, a, {w.volley_pattern, 8});
      return;
    }
    WordShot(c, object, kVolleyKind, gun, w.volley_speed, a, {2, 4});
    TakeOwnedPoolShot(c, object.address(), {kVolleyKind, gun.x, gun.y, AddWrap(w.volley_speed, 4), a});
    return;
  }
  if (own) w.volley_direction = Turn(c, a, w.volley_direction, 1);
  if (!PoolNoFire(c)) {
    WordShot(c, object, kVolleyKind, gun, w.volley_speed, w.volley_direction, {w.volley_pattern, own ? 32 : 48});
  }
  w.volley_speed = AddWrap(w.volley_speed, 4);
}

void CommonVolleyStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (w.volley_shots_left == 0) {
    if (!Expires(w.volley_wait_countdown)) return;
    w.volley_speed = mode == 0 ? -16 : -8;
    w.volley_wait_countdown = w.volley_wait.get();
    w.volley_shots_left = w.volley_length.get();
    return;
  }
  if (!Expires(w.volley_shot_countdown)) return;
  w.volley_shot_countdown = w.volley_shot_interval.get();
  CommonVolleyShot(c, object, w, mode);
  w.volley_shots_left = SubWrap(w.volley_shots_left, 1);
  if (w.volley_shots_left >= 1) return;
  if (mode == 1) w.volley_pattern = AddWrap(w.volley_pattern, 2);
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (w.volleys_left < 1) w.attack_phase = kArmsUnfolding;
}

// A turret's fan, inline: the template attached by hand, the no-fire word
// not asked.
void CommonTurretShot(GuestContext& c, gp<ObjectRecord> object, int mode, int32_t ax, int32_t ay,
                      be<int32_t>& direction, be<int32_t>& recoil, be<int32_t>& recoil_direction) {
  const int32_t d = direction;
  const auto q = static_cast<uint32_t>(AddWrap(d, 8)) & 0x1F0;
  const GunPoint muzzle{AddWrap(ax, MulWrap(Sine(c, q), 128)), AddWrap(ay, MulWrap(Sine(c, q + 128), 128))};
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
  const gp<BulletRequest> r =
      AttachedPoolShot(c, {static_cast<int32_t>(kFanKind), muzzle.x, muzzle.y, mode == 0 ? 6 : -8, d}, t);
  if (r) {
    r->state = 2;
    r->speed_steps = 4;
    r->speed_increment = static_cast<int16_t>(mode == 0 ? -6 : 4);
  }
  recoil_direction = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(d, 256)) & kAngleMask);
  recoil = 32;
  direction = AddWrap(d, 24);
}

void CommonTurretStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (!Expires(w.turret_countdown)) return;
  w.turret_countdown = w.turret_interval.get();
  CommonTurretShot(c, object, mode, w.turret2_x, w.turret2_y, w.turret2_direction, w.turret2_recoil,
                   w.turret2_recoil_direction);
  CommonTurretShot(c, object, mode, w.turret1_x, w.turret1_y, w.turret1_direction, w.turret1_recoil,
                   w.turret1_recoil_direction);
}

void CommonBurstShot(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  const GunPoint left = LeftArm(w), right = RightArm(w);
  if (mode == 1) {
    // The angles of the burst's first shot hold for the whole burst.
    Fire(c, object, kBurstKind, left, w.burst_speed, w.left_arm_direction, w.burst_pattern_1, w.burst_pattern_2, 1);
    Fire(c, object, kBurstKind, right, w.burst_speed, w.right_arm_direction, w.burst_pattern_1, w.burst_pattern_2,
         1);
    return;
  }
  w.left_arm_direction = Turn(c, Aim(c, object, left), w.left_arm_direction, 4);
  w.right_arm_direction = Turn(c, Aim(c, object, right), w.right_arm_direction, 4);
  if (PoolNoFire(c)) return;
  const bool own = CommonOwnShots();
  const int32_t speed = own ? -12 : w.burst_speed.get();
  const std::pair<GunPoint, int32_t> guns[] = {{left, w.left_arm_direction}, {right, w.right_arm_direction}};
  for (const auto& [arm, direction] : guns) {
    if (own) {
      WordShot(c, object, kArmKind, arm, speed, direction, {4, 40, 2, 12});
    } else {
      WordShot(c, object, kArmKind, arm, speed, direction, {5, 28, 2, 5});
    }
  }
}

void CommonEndBurst(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (mode == 0) {
    w.burst_length = std::min(AddWrap(w.burst_length, 1), 4);
    return;
  }
  for (const GunPoint arm : {LeftArm(w), RightArm(w)}) {
    const int32_t b = Aim(c, object, arm);
    if (!PoolNoFire(c)) WordShot(c, object, kArmKind, arm, -16, b, {5, 32, 2, 12});
  }
}

void CommonBurstStep(GuestContext& c, gp<ObjectRecord> object, FortressWork& w, int mode) {
  if (w.burst_shots_left == 0) {
    if (!Expires(w.burst_wait_countdown)) return;
    if (!(mode == 0 && CommonOwnShots())) w.burst_speed = -12;
    w.burst_pattern_2 = 40;
    w.burst_pattern_1 = 7;
    w.burst_wait_countdown = w.burst_wait.get();
    w.burst_shots_left = w.burst_length.get();
    return;
  }
  if (!Expires(w.burst_shot_countdown)) return;
  w.burst_shot_countdown = w.burst_shot_interval.get();
  if (w.burst_shots_left == w.burst_length) {
    w.left_arm_direction = Aim(c, object, LeftArm(w));
    w.right_arm_direction = Aim(c, object, RightArm(w));
  }
  CommonBurstShot(c, object, w, mode);
  w.burst_shots_left = SubWrap(w.burst_shots_left, 1);
  if (w.burst_shots_left < 1) CommonEndBurst(c, object, w, mode);
}

template <int kMode>
void CommonFortressAttack(GuestContext& c, gp<ObjectRecord> object) {
  FortressWork& w = *FortressWorkOf(object);
  if (w.death_state != 0) return;
  switch (w.attack_phase.get()) {
    case kHatchOpening:
      HatchStep(w);
      break;
    case kVolleys:
      CommonVolleyStep(c, object, w, kMode);
      CommonTurretStep(c, object, w, kMode);
      break;
    case kArmsUnfolding:
      ArmsStep(w);
      break;
    case kBursts:
      CommonBurstStep(c, object, w, kMode);
      break;
    default:
      break;
  }
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::TwinTurretFortressEnemy_AttackMode0, &BuildDescriptor::fortress_attacks,
                        &FortressAttack<0>, &CommonFortressAttack<0>, &CommonFortressAttack<0>);
ORVANE_ROUTINE_VERSIONS(sym::TwinTurretFortressEnemy_AttackMode1, &BuildDescriptor::fortress_attacks,
                        &FortressAttack<1>, &CommonFortressAttack<1>, &CommonFortressAttack<1>);
// The common build has forms of its own for modes 0 and 1 only; its mode-2
// routine is the copy of this one (without the player-state rules it reads
// every test as byte set).
XRT_GUEST_ROUTINE(sym::TwinTurretFortressEnemy_AttackMode2, FortressAttack<2>);

}  // namespace twin_turret_fortress
}  // namespace orvane::module
