// The chain-hook enemy's three attack routines, one per game mode. They run
// one skeleton of independent machines: in the first form the hook is held
// below the body while the two core guns fire; in the second form the body
// rises, the four gun mounts fire volleys, the twin cannons open and fire
// swaying pairs and the hook, pulled back to the body, fires as a third
// gun. The modes differ in their shots and in the waits the player-state
// byte lengthens.
//
// The common build's version takes the set byte's values whatever the byte
// holds and never reads it: its mode-0 and mode-1 shots come straight from
// the bullet pool with the no-fire word as their only check, its mode-2
// shots still go through FireEnemyBullet.
#include <cstdint>

#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/enemy_shots.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace chain_hook_attack {
namespace {

constexpr int32_t kHoldDepth = 128 * kUnit;   // the first form holds the hook this far below the body
constexpr int32_t kReturnDepth = 48 * kUnit;  // the second form pulls it back to here
constexpr int32_t kReturnReach = 16 * kUnit;  // near enough to start the hook gun
constexpr int32_t kRiseHeight = 128 * kUnit;
constexpr int32_t kCoreGunRise = 24 * kUnit;  // the core guns fire from above the core
constexpr int32_t kCannonSide = 58 * kUnit;
constexpr int32_t kCannonRise = 36 * kUnit;
constexpr int32_t kRiseShield = 256;
constexpr int32_t kRisenShield = 16;
constexpr int32_t kCannonOpenFrame = 15;
constexpr uint32_t kHookSpeedHeld = 8;
constexpr uint32_t kHookSpeedReturning = 16;
constexpr uint32_t kFirstFormCount = 1000000;
constexpr uint32_t kSecondFormCount = 100000;

class Attack {
 public:
  Attack(GuestContext& c, gp<ObjectRecord> object, uint32_t mode)
      : c_(c), object_(object), w_(*ChainHookWorkOf(object)), mode_(mode) {}
  void Run();

 private:
  static bool Common() { return Build().chain_hook_attacks == ChainHookAttackVersion::kCommon; }
  // The player-state byte, read afresh wherever a shot or wait tests it;
  // the common version never reads it and takes the set byte's values.
  bool P() const { return Common() || GameBlock::Current(c_)->fire_anywhere != 0; }
  void Fire(uint32_t kind, int32_t x, int32_t y, int32_t speed, uint32_t direction, uint32_t p1, uint32_t p2,
            int32_t extra) {
    if (Common() && mode_ != 2) {
      FireShotWithoutPlayerState(c_, object_,
                                 {static_cast<int32_t>(kind), x, y, speed, static_cast<int32_t>(direction), true,
                                  static_cast<int32_t>(p1), static_cast<int32_t>(p2), extra});
      return;
    }
    c_.Call(sym::FireEnemyBullet, object_, kind, x, y, speed, direction, p1, p2, extra);
  }
  void FireCore(uint32_t kind, int32_t speed, uint32_t direction, uint32_t p1, uint32_t p2, int32_t extra) {
    Fire(kind, w_.core_x, CoreGunY(), speed, direction, p1, p2, extra);
  }
  int32_t CoreGunY() const { return SubWrap(w_.core_y, kCoreGunRise); }
  static bool VostikVolleys() { return Common() && Build().chain_hook_vostik_volleys; }
  uint32_t AimFrom(int32_t x, int32_t y) { return c_.Call<uint32_t>(sym::AimAtTargetPlayer, object_, x, y); }
  uint32_t Turn(uint32_t target, uint32_t current) {
    return c_.Call<uint32_t>(sym::TurnAngleToward, target, current, 4u);
  }
  void HoldHook(int32_t depth, uint32_t speed) {
    w_.hook_speed_row = 0;
    w_.hook_speed = static_cast<int32_t>(speed);
    w_.hook_target_y = AddWrap(w_.anchor_y, depth);
    w_.hook_target_x = w_.anchor_x.get();
    w_.hook_mode = 0;
  }

  void FirstForm();
  void CoreGunA();
  void CoreGunB();
  void SecondForm();
  void Volley();
  void VolleyTick(int32_t ticks);
  void MountShot(uint32_t n, uint32_t kind, int32_t speed, uint32_t direction, uint32_t p1, uint32_t p2, int32_t extra,
                 bool pattern);
  void Cannons();
  void CannonPair(int32_t sway);
  void HookGun();

  GuestContext& c_;
  gp<ObjectRecord> object_;
  ChainHookEnemyWork& w_;
  uint32_t mode_;
};

// A timer lowered by one that acts once it falls below 0.
bool RunOut(be<int32_t>& timer) {
  timer = SubWrap(timer, 1);
  return timer < 0;
}
// A countdown lowered by one that stops at 0.
void CountDown(be<int32_t>& count) {
  const int32_t left = SubWrap(count, 1);
  count = left > 0 ? left : 0;
}

void Attack::Run() {
  if (w_.death_state != 0) return;
  if (w_.second_form == 0) {
    FirstForm();
  } else {
    SecondForm();
  }
}

void Attack::FirstForm() {
  HoldHook(kHoldDepth, kHookSpeedHeld);
  if (mode_ == 0) {
    be<uint32_t>& counter = Word(c_, sym::ChainModeCounter);
    counter = counter.get() + kFirstFormCount;
  }
  if (w_.first_form_step == 0) {
    if (w_.opening_wait != 0) {
      CountDown(w_.opening_wait);
      return;
    }
    w_.cover_state = kChainHookCoverOpening;
    w_.first_form_step = 1;
    return;
  }
  if (w_.first_form_step != 1) return;
  CoreGunA();
  CoreGunB();
}

void Attack::CoreGunA() {
  if (w_.gun_a_shots_left == 0) return;
  if (!RunOut(w_.gun_a_timer)) return;
  w_.gun_a_timer = AddWrap(w_.gun_a_interval, mode_ == 2 && !P() ? 15 : 0);
  switch (mode_) {
    case 0: {
      const uint32_t a = AimFrom(w_.core_x, CoreGunY());
      if (w_.gun_a_shots_left == w_.gun_a_burst_size) w_.gun_a_aim = a;
      w_.gun_a_aim = Turn(a, w_.gun_a_aim);
      const bool q = P();
      FireCore(25, q ? 4 : -6, w_.gun_a_aim, q ? 5 : 3, q ? 32 : 47, 0);
      break;
    }
    case 1:
      for (const int32_t speed : {-28, -24, -20}) FireCore(19, speed, w_.gun_b_aim, 9, 20, 0);
      break;
    default:
      if (!P()) {
        for (const int32_t speed : {-38, -34, -30}) FireCore(19, speed, w_.gun_b_aim, 4, 35, -3);
      } else {
        for (const int32_t speed : {-28, -24, -20}) FireCore(19, speed, w_.gun_b_aim, 9, 20, -3);
      }
      break;
  }
  if (mode_ != 0) w_.gun_a_shot_count = w_.gun_a_shot_count + 1;
  CountDown(w_.gun_a_shots_left);
}

void Attack::CoreGunB() {
  if (w_.gun_b_shots_left == 0) {
    if (!RunOut(w_.gun_b_rest_timer)) return;
    w_.gun_b_rest_timer = w_.gun_b_rest.get();
    if (mode_ != 0) {
      w_.gun_a_timer = 0;
      w_.gun_a_shot_count = 0;
      w_.gun_a_shots_left = w_.gun_a_burst_size.get();
    }
    w_.gun_b_shots_left = w_.gun_b_burst_size.get();
    w_.gun_b_aim = AimFrom(w_.core_x, CoreGunY());
    return;
  }
  if (!RunOut(w_.gun_b_timer)) return;
  w_.gun_b_timer = w_.gun_b_interval.get();
  const uint32_t a = AimFrom(w_.core_x, CoreGunY());
  const int32_t left = w_.gun_b_shots_left;
  if (left == w_.gun_b_burst_size) w_.gun_b_aim = a;
  switch (mode_) {
    case 0: {
      w_.gun_b_aim = Turn(a, w_.gun_b_aim);
      const uint32_t k = w_.gun_b_shot_count;
      const bool even = (k & 1) == 0;
      if (!P()) {
        FireCore(19, even ? -46 : -22, w_.gun_b_aim, even ? 4 : 5, 44, 0);
      } else {
        FireCore(19, even ? -36 : -12, w_.gun_b_aim, even ? 8 : 7, 24, 0);
      }
      w_.gun_b_shot_count = k + 1;
      break;
    }
    case 1:
      FireCore(19, 4, w_.gun_b_aim, 10, 20, 0);
      break;
    default:
      // The last shot of a burst is the heavy kind.
      if (P()) {
        FireCore(left == 1 ? 80 : 19, 4, w_.gun_b_aim, 10, 20, -3);
      } else if (left == 1) {
        FireCore(80, -20, w_.gun_b_aim, 10, 30, -3);
      } else {
        FireCore(19, -20, w_.gun_b_aim + 10, 10, 20, -3);
      }
      break;
  }
  w_.gun_b_shots_left = SubWrap(w_.gun_b_shots_left, 1);
  if (w_.gun_b_shots_left > 0) return;
  // In mode 0 gun A's burst follows each of gun B's.
  if (mode_ == 0) {
    w_.gun_a_timer = 16;
    w_.gun_a_shot_count = 0;
    w_.gun_a_shots_left = w_.gun_a_burst_size.get();
  }
  w_.gun_b_bursts_left = SubWrap(w_.gun_b_bursts_left, 1);
  if (w_.gun_b_bursts_left > 0) return;
  w_.gun_b_bursts_left = w_.gun_b_bursts_per_cycle.get();
  w_.gun_b_rest_timer = w_.gun_b_long_rest.get();
}

void Attack::SecondForm() {
  if (mode_ == 0) {
    be<uint32_t>& counter = Word(c_, sym::ChainModeCounter);
    counter = counter.get() + kSecondFormCount;
  }
  if (w_.second_form_step == 0) {
    w_.anchor_y = SubWrap(w_.anchor_y, kUnit);
    w_.rise_distance = AddWrap(w_.rise_distance, kUnit);
    w_.core_shield = kRiseShield;
    if (w_.rise_distance >= kRiseHeight) {
      w_.second_form_step = 1;
      w_.core_shield = kRisenShield;
    }
  } else if (w_.second_form_step == 1) {
    Volley();
  }

  if (w_.cannon_state == 0) {
    if (RunOut(w_.cannon_step_timer)) {
      w_.cannon_frame_b = AddWrap(w_.cannon_frame_b, 1);
      w_.cannon_frame_a = AddWrap(w_.cannon_frame_a, 1);
      w_.cannon_step_timer = w_.cannon_step_interval.get();
      if (w_.cannon_frame_a >= kCannonOpenFrame) {
        w_.cannon_state = 1;
        w_.cannon_frame_a = kCannonOpenFrame;
        w_.cannon_frame_b = kCannonOpenFrame;
      }
    }
  } else if (w_.cannon_state == 1 && w_.body_down == 0) {
    Cannons();
  }

  if (w_.hook_gun_state == 0) {
    if (w_.hook_gun_delay != 0) {
      CountDown(w_.hook_gun_delay);
      return;
    }
    HoldHook(kReturnDepth, kHookSpeedReturning);
    const int32_t y = AddWrap(w_.anchor_y, kReturnDepth);
    if (EstimatedDistance(w_.anchor_x, y, w_.hook_x, w_.hook_y) <= kReturnReach) w_.hook_gun_state = 1;
    return;
  }
  if (w_.hook_gun_state != 1) return;
  HoldHook(kReturnDepth, kHookSpeedHeld);
  HookGun();
}

void Attack::Volley() {
  if (w_.volley_ticks_left == 0) {
    if (!RunOut(w_.volley_rest_timer)) return;
    w_.volley_rest_timer = w_.volley_rest.get();
    w_.volley_ticks_left = w_.volley_length.get();
    if (mode_ == 0) {
      const int32_t longer = AddWrap(w_.volley_length, 1);
      w_.volley_length = longer < 4 ? longer : 4;
      w_.volley_word = 0;
    } else if (mode_ == 2) {
      w_.volley_speed = -4;
      w_.volley_aim_offset = 0;
      if (VostikVolleys()) w_.volley_aim_step = SubWrap(0, w_.volley_aim_step);
    }
    return;
  }
  if (!RunOut(w_.volley_tick_timer)) return;
  w_.volley_tick_timer = AddWrap(w_.volley_tick_interval, mode_ == 0 && !P() ? 10 : 0);
  VolleyTick(w_.volley_ticks_left);
  if (mode_ == 2) {
    // The volleys of a burst alternate between no offset and the step; in
    // the vostik modules' form the offset grows by the step through the
    // burst instead, and the step flips from one burst to the next.
    w_.volley_aim_offset = AddWrap(w_.volley_aim_offset, w_.volley_aim_step);
    if (!VostikVolleys()) w_.volley_aim_step = SubWrap(0, w_.volley_aim_step);
  }
  w_.volley_ticks_left = SubWrap(w_.volley_ticks_left, 1);
  if (w_.volley_ticks_left > 0) return;
  for (ChainHookMount& mount : w_.mount) mount.aim_lock = 0;
  if (mode_ == 2) {
    if (P()) w_.volley_length = AddWrap(w_.volley_length, 4);
    if (w_.volley_length >= 36) w_.volley_length = 36;
  }
}

// One shot from mount n, from the point its aim reaches out to; the mount
// then keeps its aim for the rest of the volley.
void Attack::MountShot(uint32_t n, uint32_t kind, int32_t speed, uint32_t direction, uint32_t p1, uint32_t p2,
                       int32_t extra, bool pattern) {
  ChainHookMount& mount = w_.mount[n];
  const uint32_t a = mount.aim & kAngleMask;
  const int32_t x = AddWrap(mount.x, static_cast<int32_t>(static_cast<uint32_t>(Sine(c_, a)) << 7));
  const int32_t y = AddWrap(mount.y, static_cast<int32_t>(static_cast<uint32_t>(Sine(c_, a + 128)) << 7));
  if (pattern) {
    Fire(kind, x, y, speed, direction, p1, p2, extra);
  } else if (Common()) {
    // The common version's mode-0 mount shot: a plain bullet as the pool
    // gives it, or in the vostik modules' form a moving one.
    const bool moving = VostikVolleys();
    FireShotWithoutPlayerState(c_, object_,
                               {static_cast<int32_t>(kind), x, y, speed, static_cast<int32_t>(direction), moving,
                                moving ? 3 : 0, moving ? 4 : 0, 0});
  } else {
    c_.Call(sym::FireEnemyBulletChecked, object_, kind, x, y, speed, direction, extra);
  }
  mount.aim_lock = 1;
}

void Attack::VolleyTick(int32_t ticks) {
  switch (mode_) {
    case 0:
      // Only mounts 2 and 3 fire, and the volley's last tick fires nothing.
      if (ticks == 1) return;
      for (const uint32_t n : {2u, 3u}) MountShot(n, 19, P() ? -4 : -14, w_.mount[n].aim, 0, 0, 0, false);
      break;
    case 1:
      for (uint32_t n = 0; n < kChainHookMounts; ++n) MountShot(n, 33, -4, w_.mount[n].aim, n < 2 ? 2 : 3, 40, 0, true);
      break;
    default:
      for (uint32_t n = 0; n < kChainHookMounts; ++n) {
        const uint32_t d = w_.mount[n].aim + static_cast<uint32_t>(w_.volley_aim_offset.get());
        if (!P()) {
          MountShot(n, 33, SubWrap(w_.volley_speed, 15), d, n < 2 ? 4 : 5, 52, -2, true);
        } else {
          MountShot(n, 33, w_.volley_speed, d, n < 2 ? 6 : 7, 32, -2, true);
        }
      }
      break;
  }
}

void Attack::Cannons() {
  w_.cannon_sway_phase = w_.cannon_sway_phase + (mode_ == 0 ? 4 : 2);
  const int32_t sway = static_cast<int32_t>(static_cast<uint32_t>(Sine(c_, w_.cannon_sway_phase)) << 4) >> 11;
  if (w_.cannon_shots_left == 0) {
    if (!RunOut(w_.cannon_rest_timer)) return;
    w_.cannon_rest_timer = w_.cannon_rest.get();
    w_.cannon_shots_left = w_.cannon_burst_size.get();
    return;
  }
  if (!RunOut(w_.cannon_timer)) return;
  w_.cannon_timer = w_.cannon_interval.get();
  CannonPair(sway);
  w_.cannon_shots_left = SubWrap(w_.cannon_shots_left, 1);
}

void Attack::CannonPair(int32_t sway) {
  const int32_t y = SubWrap(w_.anchor_y, kCannonRise);
  const int32_t left = SubWrap(w_.anchor_x, kCannonSide);
  const int32_t right = AddWrap(w_.anchor_x, kCannonSide);
  const uint32_t s = static_cast<uint32_t>(sway);
  switch (mode_) {
    case 0:
      if (P()) {
        Fire(46, left, y, -40, 272 + s, 3, 32, 0);
        Fire(46, right, y, -40, 240 - s, 3, 32, 0);
      } else {
        Fire(46, left, y, -50, 302 + s, 2, 52, 0);
        Fire(46, right, y, -50, 210 - s, 2, 52, 0);
      }
      break;
    case 1:
      Fire(53, left, y, -28, 272 + s, 4, 32, 0);
      Fire(53, right, y, -28, 240 - s, 4, 32, 0);
      break;
    default: {
      const bool p = P();
      Fire(53, left, y, -28, (p ? 272 : 347) + s, 9, 16, -1);
      Fire(53, right, y, -28, (p ? 240 : 165) - s, 9, 16, -1);
      break;
    }
  }
}

void Attack::HookGun() {
  if (w_.hook_gun_shots_left == 0) {
    if (!RunOut(w_.hook_gun_rest_timer)) return;
    if (mode_ == 0) w_.hook_gun_aim = w_.hook_gun_aim + 64;
    w_.hook_gun_rest_timer = w_.hook_gun_rest.get();
    w_.hook_gun_shots_left = w_.hook_gun_burst_size.get();
    return;
  }
  if (!RunOut(w_.hook_gun_timer)) return;
  w_.hook_gun_timer = AddWrap(w_.hook_gun_interval, mode_ == 0 && !P() ? 5 : 0);
  if (mode_ == 0) {
    const bool p = P();
    Fire(59, w_.hook_x, w_.hook_y, p ? -6 : -25, w_.hook_gun_aim, p ? 4 : 3, p ? 128 : 170, 0);
    w_.hook_gun_aim = w_.hook_gun_aim + (p ? 12 : 17);
  } else {
    const uint32_t a = AimFrom(w_.hook_x, w_.hook_y);
    const int32_t r = static_cast<int16_t>(c_.Call<uint32_t>(sym::RandomInt, 8u));
    const uint32_t d = a + static_cast<uint32_t>(r) - 4;
    if (mode_ == 1) {
      Fire(59, w_.hook_x, w_.hook_y, P() ? -8 : -18, d, 32, 16, 0);
    } else {
      Fire(59, w_.hook_x, w_.hook_y, P() ? -8 : -23, d, 64, 8, -3);
    }
  }
  w_.hook_gun_shots_left = SubWrap(w_.hook_gun_shots_left, 1);
}

}  // namespace
}  // namespace chain_hook_attack

void ChainHookAttackMode0(GuestContext& c, gp<ObjectRecord> object) { chain_hook_attack::Attack(c, object, 0).Run(); }
void ChainHookAttackMode1(GuestContext& c, gp<ObjectRecord> object) { chain_hook_attack::Attack(c, object, 1).Run(); }
void ChainHookAttackMode2(GuestContext& c, gp<ObjectRecord> object) { chain_hook_attack::Attack(c, object, 2).Run(); }

XRT_GUEST_ROUTINE(sym::ChainHookEnemy_AttackMode0, ChainHookAttackMode0);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_AttackMode1, ChainHookAttackMode1);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_AttackMode2, ChainHookAttackMode2);

}  // namespace orvane::module
