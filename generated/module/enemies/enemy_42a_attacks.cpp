// The large swaying gunship's three attack routines, one per game mode: a
// volley machine firing from four muzzles at the targeted player and a run
// machine firing from the tips of two arms whose angles are drawn at each
// run's first shot. Mode 0 fires bullet fans from the arms; modes 1 and 2
// launch listed objects from them and start a volley with every run. A
// player-state byte of 0 thins the patterns (enemy_42a.h). The common
// build's forms (kCommon) fire as the base build does with the byte set,
// taking their bullets from the pool here, held back only by the no-fire
// word.
//
//   [shared]   aims, arm tips, the run's first shot
//   [mode 0]   AttackA
//   [modes 1 and 2]  AttackB, AttackC
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/enemy_42a.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace enemy_42a {
namespace {

// ---- [shared] ----------------------------------------------------------------

struct Enemy42AOffset {
  int32_t x, y;
};
// The muzzles M0 to M3 and the roots of the left and right arms.
constexpr Enemy42AOffset kMuzzles[4] = {
    {-32 * kUnit, 12 * kUnit}, {-56 * kUnit, 12 * kUnit}, {32 * kUnit, 12 * kUnit}, {56 * kUnit, 12 * kUnit}};
constexpr Enemy42AOffset kArmRoots[2] = {{-32 * kUnit, -12 * kUnit}, {32 * kUnit, -12 * kUnit}};
constexpr uint32_t kLeft = 0, kRight = 1;

bool PlayerStateSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

int32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y));
}
int32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, const Enemy42AWork& w, const Enemy42AOffset& at) {
  return AimFrom(c, object, AddWrap(w.head.x, at.x), AddWrap(w.head.y, at.y));
}

// The aims of the four muzzles, in order; a volley's first shot takes them
// as its firing angles.
struct Enemy42AAims {
  int32_t a[4];
};
Enemy42AAims AimMuzzles(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  Enemy42AAims aims{};
  for (uint32_t i = 0; i < 4; ++i) aims.a[i] = AimFrom(c, object, w, kMuzzles[i]);
  if (w.volley_shots_left == w.volley_size) {
    for (uint32_t i = 0; i < 4; ++i) w.muzzle_angles[i] = aims.a[i];
  }
  return aims;
}

// The tip of an arm: 4 x the arm length along its angle from the centre,
// then `spread` to its side and `rise` up.
Enemy42AOffset ArmTip(const GuestContext& c, const Enemy42AWork& w, uint32_t side, int32_t spread, int32_t rise) {
  const auto a = static_cast<uint32_t>((side == kRight ? w.right_arm_angle : w.left_arm_angle).get());
  const int32_t reach = MulWrap(4, w.arm_length);
  const int32_t x = AddWrap(w.head.x, MulWrap(reach, Sine(c, a)));
  const int32_t y = AddWrap(w.head.y, MulWrap(reach, Sine(c, a + 128)));
  return {side == kRight ? AddWrap(x, spread) : SubWrap(x, spread), SubWrap(y, rise)};
}

// A run's first shot draws the arm angles (left 368 to 398, right 112 to
// 142, even) and aims from the arm roots.
void StartRunShot(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  if (w.arm_shots_left != AddWrap(w.arm_shots_per_run, w.run_first_shift)) return;
  w.left_arm_angle = 368 + 2 * static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  w.right_arm_angle = 2 * (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)) + 56);
  w.left_root_aim = AimFrom(c, object, w, kArmRoots[kLeft]);
  w.right_root_aim = AimFrom(c, object, w, kArmRoots[kRight]);
  w.arm_length = 128;
}

void NewRun(Enemy42AWork& w) {
  w.run_delay = w.run_period.get();
  w.arm_shots_left = w.arm_shots_per_run.get();
  w.run_copy = w.run_copy_source.get();
  w.arm_shot_index = 0;
  w.run_first_shift = 0;
}

bool RunsOut(be<int32_t>& delay) {
  delay = SubWrap(delay, 1);
  return delay < 0;
}

// ---- [mode 0] ----------------------------------------------------------------

constexpr int32_t kHeldRunVolleyDelay = 24;
constexpr int32_t kFanSpeedStep = 8;
constexpr int32_t kTopVolleySpeed = 20;
constexpr int32_t kSlowShot = -10;
constexpr int32_t kArmSpread0 = 16 * kUnit, kArmRise0 = 8 * kUnit;
// The muzzle of each volley in turn: M0, M2, M1, M3.
constexpr uint32_t kVolleyMuzzles[4] = {0, 2, 1, 3};

// The common build's arm fan: state 2, its directions and spacing, three
// speed steps of -8.
void CommonFanShot(GuestContext& c, gp<BulletTemplate> t, const PoolShot& s, const Enemy42AWork& w) {
  const gp<BulletRequest> r = TakePoolRequest(c, s);
  if (r) {
    r->state = 2;
    r->fan_count = static_cast<uint16_t>(w.fan_directions.get());
    r->fan_spacing = 20;
    r->speed_steps = 3;
    r->speed_increment = -8;
  }
  c.Call(sym::CopyBulletTemplate, r.address(), t.address());
}

template <bool kCommon>
void AttackA(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42AWork& w = Enemy42AWorkOf(object);
  if (w.life_state != kEnemy42AAlive) return;

  if (w.presence_delay != 0) {
    const auto left = static_cast<int16_t>(w.presence_delay.get() - 1);
    w.presence_delay = left > 0 ? left : 0;
    if (left <= 0 && (!kCommon || Build().quad_gun_announces)) SetEnemy42APresence(c, 1);
  }
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());

  if (w.volley_shots_left != 0) {
    if (RunsOut(w.shot_delay)) {
      w.shot_delay = w.shot_period.get();
      AimMuzzles(c, object, w);
      const int32_t speed = kCommon || PlayerStateSet(c) ? w.volley_speed.get() : kSlowShot;
      const uint32_t m = kVolleyMuzzles[w.next_muzzle & 3];
      const int32_t mx = AddWrap(w.head.x, kMuzzles[m].x), my = AddWrap(w.head.y, kMuzzles[m].y);
      if (!kCommon) {
        c.Call(sym::FireEnemyBulletChecked, object, 40u, mx, my, speed, w.muzzle_angles[m].get(), 0u);
      } else if (!PoolNoFire(c)) {
        PlainPoolShot(c, {40, mx, my, speed, w.muzzle_angles[m].get()}, t);
      }
      w.volley_shots_left = SubWrap(w.volley_shots_left, 1);
      if (w.volley_shots_left <= 0) {
        w.next_muzzle = (w.next_muzzle + 1) & 3;
        const int32_t faster = AddWrap(w.volley_speed, 4);
        w.volley_speed = faster > kTopVolleySpeed ? kTopVolleySpeed : faster;
      }
    }
  } else if (w.arm_shots_left == 0 && w.seen != 0 && RunsOut(w.volley_delay)) {
    w.shot_delay = 0;
    w.volley_delay = w.volley_period.get();
    w.volley_shots_left = w.volley_size.get();
  }

  if (w.arm_shots_left == 0) {
    if (!RunsOut(w.run_delay)) return;
    NewRun(w);
    w.fan_speed = 0;
    w.fan_directions = 3;
    return;
  }
  // A run holds the volleys back.
  w.volley_delay = kHeldRunVolleyDelay;
  if (!RunsOut(w.arm_delay)) return;
  const bool p = kCommon || PlayerStateSet(c);
  w.arm_delay = p ? w.arm_period.get() : AddWrap(w.arm_period, 10);
  StartRunShot(c, object, w);

  const bool odd = (w.arm_shot_index & 1) != 0;
  const uint32_t side = odd ? kRight : kLeft;
  w.flare_running[side] = 1;
  const Enemy42AOffset tip = ArmTip(c, w, side, kArmSpread0, kArmRise0);
  const int32_t d = AimFrom(c, object, tip.x, tip.y);
  if (kCommon) {
    if (!PoolNoFire(c)) CommonFanShot(c, t, {19, tip.x, tip.y, w.fan_speed.get(), d}, w);
  } else if (p) {
    c.Call(sym::FireEnemyBulletVariant6, object, 19u, tip.x, tip.y, w.fan_speed.get(), d, w.fan_directions.get(), 20u,
           3u, static_cast<uint32_t>(-8), 0u);
  } else {
    const int32_t speed = odd ? kSlowShot : SubWrap(w.fan_speed, 15);
    c.Call(sym::FireEnemyBulletVariant6, object, 19u, tip.x, tip.y, speed, d, 2u, 40u, 1u, static_cast<uint32_t>(-8),
           0u);
  }
  w.fan_speed = AddWrap(w.fan_speed, kFanSpeedStep);
  w.arm_shot_index = AddWrap(w.arm_shot_index, 1);
  w.fan_directions = AddWrap(w.fan_directions, 1);
  w.arm_shots_left = SubWrap(w.arm_shots_left, 1);
}

// ---- [modes 1 and 2] ---------------------------------------------------------

constexpr uint32_t kLaunchedType = 58;
constexpr uint32_t kLaunchBlockSize = 44;
constexpr int32_t kArmSpread = 32 * kUnit, kArmRise = 12 * kUnit;
constexpr int32_t kArmSweep = 12;
constexpr int32_t kIdleAngles[4] = {128, 384, 384, 128};

// A muzzle's spread: speed, directions and the angle between them (no
// directions: the muzzle is silent).
struct Enemy42ASpread {
  int32_t speed;
  uint32_t directions, step;
};
using Enemy42AVolley = Enemy42ASpread[4];
constexpr Enemy42AVolley kModeOneVolley = {{-4, 4, 64}, {4, 5, 64}, {-4, 4, 64}, {4, 5, 64}};
constexpr Enemy42AVolley kModeTwoVolley = {{-4, 8, 28}, {4, 9, 28}, {-4, 8, 28}, {4, 9, 28}};
constexpr Enemy42AVolley kModeTwoThinVolley = {{0, 0, 0}, {-14, 7, 40}, {0, 0, 0}, {-14, 7, 40}};

// The rules of the two routines that change with the player-state byte.
struct Enemy42AArmRules {
  const Enemy42ASpread* volley;
  bool both_arms;
  int32_t launch_word;  // the launched object's word +16
  int32_t longest_run;
  int32_t volley_size;  // of every run's volley
};
constexpr Enemy42AArmRules kModeOneRules{kModeOneVolley, true, 4, 4, 7};
constexpr Enemy42AArmRules kModeTwoRules{kModeTwoVolley, true, 4, 4, 11};
constexpr Enemy42AArmRules kModeTwoThinRules{kModeTwoThinVolley, false, -12, 2, 6};

void LaunchFromArm(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w, uint32_t side, int32_t launch_word) {
  w.flare_running[side] = 1;
  const Enemy42AOffset tip = ArmTip(c, w, side, kArmSpread, kArmRise);
  const int32_t d = AimFrom(c, object, tip.x, tip.y);
  {
    StackFrame frame(c.ctx, c.base, kLaunchBlockSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kLaunchBlockSize / 4);
    block[3] = object.address();
    block[4] = static_cast<uint32_t>(launch_word);
    block[5] = static_cast<uint32_t>(side == kRight ? d - 128 : d + 128);
    block[6] = 1;
    c.Call<uint32_t>(sym::StartListedObject, kLaunchedType, tip.x, tip.y, block);
  }
  if (side == kRight) {
    w.right_arm_angle = AddWrap(w.right_arm_angle, kArmSweep);
  } else {
    w.left_arm_angle = SubWrap(w.left_arm_angle, kArmSweep);
  }
}

template <bool kModeTwo, bool kCommon>
const Enemy42AArmRules& ArmRules(const GuestContext& c) {
  if (!kModeTwo) return kModeOneRules;
  return kCommon || PlayerStateSet(c) ? kModeTwoRules : kModeTwoThinRules;
}

constexpr uint32_t kModeOneAccumulation = 600;

template <bool kModeTwo, bool kCommon>
void ArmAttack(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42AWork& w = Enemy42AWorkOf(object);
  if (w.life_state != kEnemy42AAlive) return;
  if (!kModeTwo) {
    be<uint32_t>& counter = Word(c, sym::ChainModeCounter);
    counter = counter.get() + kModeOneAccumulation;
  }

  if (w.volley_shots_left != 0) {
    if (RunsOut(w.shot_delay)) {
      w.shot_delay = w.shot_period.get();
      const Enemy42AAims aims = AimMuzzles(c, object, w);
      // Each firing angle follows its aim by one unit a shot.
      for (uint32_t i = 0; i < 4; ++i) {
        w.muzzle_angles[i] =
            static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, aims.a[i], w.muzzle_angles[i].get(), 1u));
      }
      const Enemy42ASpread* volley = ArmRules<kModeTwo, kCommon>(c).volley;
      if (kCommon) {
        // One look at the no-fire word for the four guns.
        if (!PoolNoFire(c)) {
          xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
          const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
          for (uint32_t i = 0; i < 4; ++i) {
            const Enemy42ASpread& s = volley[i];
            const gp<BulletRequest> r =
                TakePoolRequest(c, {static_cast<int32_t>(kLaunchedType), AddWrap(w.head.x, kMuzzles[i].x),
                                    AddWrap(w.head.y, kMuzzles[i].y), s.speed, w.muzzle_angles[i].get()});
            if (r) {
              r->state = 2;
              r->fan_count = static_cast<uint16_t>(s.directions);
              r->fan_spacing = static_cast<uint16_t>(s.step);
            }
            c.Call(sym::CopyBulletTemplate, r.address(), t.address());
          }
        }
      } else {
        for (uint32_t i = 0; i < 4; ++i) {
          const Enemy42ASpread& s = volley[i];
          if (s.directions == 0) continue;
          c.Call(sym::FireEnemyBullet, object, kLaunchedType, AddWrap(w.head.x, kMuzzles[i].x),
                 AddWrap(w.head.y, kMuzzles[i].y), s.speed, w.muzzle_angles[i].get(), s.directions, s.step, 0u);
        }
      }
      w.volley_shots_left = SubWrap(w.volley_shots_left, 1);
    }
  } else if (RunsOut(w.volley_delay)) {
    w.volley_delay = w.volley_period.get();
    for (uint32_t i = 0; i < 4; ++i) w.muzzle_angles[i] = kIdleAngles[i];
  }

  if (w.arm_shots_left == 0) {
    if (!RunsOut(w.run_delay)) return;
    NewRun(w);
    const int32_t volley = ArmRules<kModeTwo, kCommon>(c).volley_size;
    w.volley_size = volley;
    w.volley_shots_left = volley;
    return;
  }
  if (!RunsOut(w.arm_delay)) return;
  w.arm_delay = w.arm_period.get();
  StartRunShot(c, object, w);
  const Enemy42AArmRules& rules = ArmRules<kModeTwo, kCommon>(c);
  if (rules.both_arms) {
    LaunchFromArm(c, object, w, kRight, rules.launch_word);
    LaunchFromArm(c, object, w, kLeft, rules.launch_word);
  } else {
    LaunchFromArm(c, object, w, (w.arm_shot_index & 1) != 0 ? kRight : kLeft, rules.launch_word);
  }
  w.arm_shot_index = AddWrap(w.arm_shot_index, 1);
  w.arm_shots_left = SubWrap(w.arm_shots_left, 1);
  if (w.arm_shots_left <= 0) {
    const int32_t longer = AddWrap(w.arm_shots_per_run, 1);
    w.arm_shots_per_run = longer > rules.longest_run ? rules.longest_run : longer;
  }
}

void Enemy42AAttackA(GuestContext& c, gp<ObjectRecord> object) { AttackA<false>(c, object); }
void Enemy42AAttackB(GuestContext& c, gp<ObjectRecord> object) { ArmAttack<false, false>(c, object); }
void Enemy42AAttackC(GuestContext& c, gp<ObjectRecord> object) { ArmAttack<true, false>(c, object); }
void Enemy42AAttackACommon(GuestContext& c, gp<ObjectRecord> object) { AttackA<true>(c, object); }
void Enemy42AAttackBCommon(GuestContext& c, gp<ObjectRecord> object) { ArmAttack<false, true>(c, object); }
void Enemy42AAttackCCommon(GuestContext& c, gp<ObjectRecord> object) { ArmAttack<true, true>(c, object); }

}  // namespace

// The three attacks: the base build's, which read the player-state byte, or
// the common build's own forms, which never do.
ORVANE_ROUTINE_VERSIONS(sym::Enemy42AAttackA, &BuildDescriptor::quad_gun_attacks, &Enemy42AAttackA,
                        &Enemy42AAttackACommon);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42AAttackB, &BuildDescriptor::quad_gun_attacks, &Enemy42AAttackB,
                        &Enemy42AAttackBCommon);
ORVANE_ROUTINE_VERSIONS(sym::Enemy42AAttackC, &BuildDescriptor::quad_gun_attacks, &Enemy42AAttackC,
                        &Enemy42AAttackCCommon);

}  // namespace enemy_42a
}  // namespace orvane::module
