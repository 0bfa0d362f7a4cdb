// The six-legged walker's three attacks, one per game mode, on one plan:
// bursts from two guns beside the body while it walks, aimed fans once it
// has stopped, one frame that starts the stepping parts opening, and then
// sweeping volleys (with launches of type-57 objects in modes 1 and 2).
//
// The base library fires through the firing family, which applies the
// player-state rules; the others make each bullet straight from the pool,
// held back only by the no-fire word, and never read the player-state byte.

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_41b.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace walker_attacks {

constexpr uint32_t kWalkerAttackStates = 3;
constexpr int32_t kBurstGunSide = 0xC0000, kBurstGunRise = -0x200000, kFanGunRise = -0x100000;
constexpr int32_t kVolleyGunSide = 0x180000, kCentreGunDrop = 0x200000, kLowGunDrop = 0x340000;
constexpr uint32_t kLaunchKind = 57;

struct WalkerGun {
  int32_t x, y;
};

// The walker's firing in a frame: the object, its work area and whether the
// player-state byte counts as set (always where the library doesn't read it).
struct WalkerFire {
  GuestContext& c;
  gp<ObjectRecord> object;
  WalkerWork& w;
  bool set;
  // The library never reads the player-state byte and makes its bullets
  // straight from the pool.
  bool common = !Build().player_state_fire_rules;

  int32_t body_y() const { return AddWrap(w.y.get(), w.y_offset.get()); }
  WalkerGun gun(int32_t dx, int32_t dy) const { return {AddWrap(w.x.get(), dx), AddWrap(body_y(), dy)}; }

  int32_t Aim(WalkerGun from) const {
    return static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, from.x, from.y));
  }

  void Shot(uint32_t kind, WalkerGun at, int32_t speed, int32_t direction) const {
    FireUnitShot(c, object, {kind, at.x, at.y, speed, static_cast<uint32_t>(direction)});
  }

  void Fan(uint32_t kind, WalkerGun at, int32_t speed, int32_t direction, int32_t directions, int32_t step,
           bool checks_no_fire = true) const {
    FireUnitShot(c, object,
                 {kind, at.x, at.y, speed, static_cast<uint32_t>(direction), true, static_cast<uint32_t>(directions),
                  static_cast<uint32_t>(step), 0, !checks_no_fire});
  }

  // Bullets at rising speeds in each direction; the common build's go even
  // while fire is held.
  void Stream(uint32_t kind, WalkerGun at, int32_t speed, int32_t direction, int32_t per_direction) const {
    if (common) {
      MakeUnitBullet(c, object,
                     {.kind = kind, .x = at.x, .y = at.y, .speed = speed, .angle = static_cast<uint32_t>(direction),
                      .ignores_no_fire = true, .steps = true, .step_a = static_cast<uint32_t>(per_direction),
                      .step_b = static_cast<uint32_t>(-2)});
      return;
    }
    c.Call(sym::FireEnemyBulletVariant5, object, kind, at.x, at.y, speed, direction, per_direction, -2, 0u);
  }

  // Fans of three bullets in fan_count + 7 ways `step` apart.
  void Groups(WalkerGun at, int32_t speed, int32_t direction, int32_t step) const {
    if (common) {
      if (PoolNoFire(c)) return;
      const int32_t ways = AddWrap(w.fan_count.get(), 7);
      TakeOwnedPoolShot(c, object.address(), {18, at.x, at.y, speed, direction}, [&](gp<BulletRequest> r) {
        CarryWords(3, 2)(r);
        r->ways = static_cast<uint16_t>(ways);
        r->way_spacing = static_cast<uint16_t>(step);
      });
      return;
    }
    c.Call(sym::FireEnemyBulletAlt, object, 18u, at.x, at.y, speed, direction, AddWrap(w.fan_count.get(), 7), step, 3u,
           2u, 0u);
  }
};

// Counts a countdown down; when it runs out it is reloaded and true.
bool WalkerCountdown(be<int32_t>& countdown, int32_t period) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown >= 0) return false;
  countdown = period;
  return true;
}

// ---- state 0: bursts --------------------------------------------------------

void WalkerBurstShot(const WalkerFire& f, uint32_t mode) {
  WalkerWork& w = f.w;
  const uint32_t side = static_cast<uint32_t>(w.side_counter.get()) & 1;
  const WalkerGun side_1 = f.gun(-kBurstGunSide, kBurstGunRise), side_0 = f.gun(kBurstGunSide, kBurstGunRise);
  const WalkerGun gun = side == 0 ? side_0 : side_1;
  be<int32_t>& aim = w.aims[side == 0 ? 1 : 0];
  const bool first = w.burst_counter == w.burst_size;
  if (mode == 1) {
    if (first) aim = f.Aim(gun);
    if (f.set) f.Shot(18, gun, 4, aim);
  } else if (!f.set) {
    if (first) {
      w.aims[0] = f.Aim(side_1);
      w.aims[1] = f.Aim(side_0);
    }
    f.Stream(19, gun, -16, aim, 2);
  } else {
    if (first) aim = f.Aim(gun);
    f.Stream(19, gun, 4, aim, 3);
  }
}

void WalkerBursts(const WalkerFire& f, uint32_t mode) {
  WalkerWork& w = f.w;
  if (w.burst_counter == 0) {
    if (WalkerCountdown(w.wait_countdown, w.wait_period)) w.burst_counter = w.burst_size.get();
    return;
  }
  if (!WalkerCountdown(w.shot_countdown, w.shot_period)) return;
  if (mode != 0) {
    WalkerBurstShot(f, mode);
    w.side_counter = AddWrap(w.side_counter.get(), 1);
  }
  w.burst_counter = SubWrap(w.burst_counter.get(), 1);
  // A burst that ends while the walker stands is followed by the fans.
  if (w.burst_counter <= 0 && w.speed == 0) {
    w.attack_state = 1;
    if (mode == 0) w.fan_speed = 0;
  }
}

// ---- state 1: aimed fans -----------------------------------------------------

void WalkerFans(const WalkerFire& f, uint32_t mode) {
  WalkerWork& w = f.w;
  if (!WalkerCountdown(w.fan_countdown, w.fan_period)) return;
  if (mode == 0 && !f.set) w.fan_countdown = AddWrap(w.fan_countdown.get(), 20);
  const bool right = (w.fan_count.get() & 1) != 0;
  const WalkerGun gun = f.gun(right ? kBurstGunSide : -kBurstGunSide, kFanGunRise);
  const int32_t d = f.Aim(gun);
  const bool checks = !Build().walker.fans_ignore_no_fire;
  const int32_t count = w.fan_count.get();
  switch (mode) {
    case 0:
      if (f.set) {
        f.Fan(19, gun, w.fan_speed, d, AddWrap(count, 7), 16, checks);
      } else {
        f.Fan(19, gun, SubWrap(w.fan_speed.get(), 15), d, AddWrap(count, 2), 36, checks);
      }
      break;
    case 1:
      f.Fan(18, gun, -10, d, AddWrap(count, 7), 16, checks);
      break;
    default:
      if (f.set) {
        for (const int32_t speed : {-6, -14, -22}) f.Groups(gun, speed, d, 16);
      } else {
        for (const int32_t speed : {-16, -20}) f.Groups(gun, speed, d, 32);
      }
      break;
  }
  w.fan_count = AddWrap(count, 1);
  if (mode == 0) w.fan_speed = AddWrap(w.fan_speed.get(), 8);
  w.fans = SubWrap(w.fans.get(), 1);
  if (w.fans <= 0) {
    w.attack_state = 2;
    if (!(f.common && mode == 2) || Build().walker_mode_2_start_word) Word(f.c, sym::VolleyStartWord) = 1;
  }
}

// ---- state 2: the stepping parts start ---------------------------------------

constexpr int32_t kGaugeStarts[kWalkerGauges] = {0, 1, 6, 7};

void StartWalkerVolleys(const WalkerFire& f, uint32_t mode) {
  WalkerWork& w = f.w;
  w.attack_state = 3;
  w.volley_countdown = 24;
  for (uint32_t g = 0; g < kWalkerGauges; ++g) {
    w.gauge_states[g] = 1;
    w.gauges[g].countdown = kGaugeStarts[g];
  }
  if (mode == 0) {
    w.volley_spread = 16;
    w.volley_aim = 256;
  } else {
    f.Aim(f.gun(0, kCentreGunDrop));  // only to choose the target anew
    if (f.common && mode == 2) {
      w.volley_spread = 16;
      w.volley_aim = 256;
    }
  }
}

// ---- state 3: volleys ---------------------------------------------------------

void WalkerVolleysMode0(const WalkerFire& f) {
  WalkerWork& w = f.w;
  const WalkerGun centre = f.gun(0, kCentreGunDrop);
  const WalkerGun left = f.gun(-kVolleyGunSide, kCentreGunDrop), right = f.gun(kVolleyGunSide, kCentreGunDrop);
  if (w.volley_shots_left != 0) {
    if (WalkerCountdown(w.volley_shot_countdown, w.volley_shot_period)) {
      const int32_t d = f.Aim(centre);
      w.volley_aim = static_cast<int32_t>(f.c.Call<uint32_t>(sym::TurnAngleToward, d, w.volley_aim.get(), 1u));
      const int32_t spread = w.volley_side < 0 ? SubWrap(0, w.volley_spread.get()) : w.volley_spread.get();
      const int32_t v = AddWrap(w.volley_aim.get(), spread);
      w.right_sweep = AddWrap(w.right_sweep.get(), 3);
      w.left_sweep = SubWrap(w.left_sweep.get(), 3);
      const int32_t speed = f.set ? -4 : -14;
      if (w.volley_side > 0) {
        f.Shot(18, left, speed, AddWrap(AddWrap(v, w.right_sweep.get()), 64));
      } else {
        f.Shot(18, right, speed, SubWrap(AddWrap(v, w.left_sweep.get()), 64));
      }
      w.volley_shots_left = SubWrap(w.volley_shots_left.get(), 1);
      if (w.volley_shots_left < 1) w.volley_side = SubWrap(0, w.volley_side.get());
    }
  } else if (w.second_armed == 0) {
    // Once the second weapon is armed no new volley starts.
    if (WalkerCountdown(w.volley_countdown, w.volley_period)) {
      w.left_sweep = 104;
      w.right_sweep = -104;
      w.volley_shots_left = w.volley_size.get();
    }
  }

  if (w.second_armed != 0) {
    if (WalkerCountdown(w.second_countdown, w.second_period) && w.y >= 0x800000) {
      const int32_t d = f.Aim(centre);
      w.second_armed = w.arm_value.get();
      if (w.arm_value != 0) w.second_aim = d;
      const int32_t speed = f.set ? 6 : -4, n = f.set ? 4 : 1;
      f.Fan(37, left, speed, AddWrap(w.second_aim.get(), w.second_spread.get()), n, 2);
      f.Fan(37, right, speed, SubWrap(w.second_aim.get(), w.second_spread.get()), n, 2);
      w.second_spread = SubWrap(w.second_spread.get(), 20);
    }
  } else if (WalkerCountdown(w.second_delay_countdown, w.second_delay_period)) {
    w.second_armed = w.arm_value.get();
  }
}

// Launches the pair of type-57 objects of a volley shot, one from each
// volley gun, with the sweeps as their headings.
void LaunchWalkerPair(const WalkerFire& f, WalkerGun left, WalkerGun right) {
  StackFrame frame(f.c.ctx, f.c.base, sizeof(ObjectRecord::parameters));
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(sizeof(ObjectRecord::parameters) / 4);
  block[3] = f.object.address();
  block[4] = 96;
  block[5] = static_cast<uint32_t>(AddWrap(f.w.left_sweep.get(), 256));
  block[6] = 1;
  f.c.Call<uint32_t>(sym::StartListedObject, kLaunchKind, left.x, left.y, block.address());
  block[5] = static_cast<uint32_t>(AddWrap(f.w.right_sweep.get(), 256));
  block[6] = static_cast<uint32_t>(-1);
  f.c.Call<uint32_t>(sym::StartListedObject, kLaunchKind, right.x, right.y, block.address());
}

// A volley of the common build's mode-2 sweep: the launched pair, the twin
// shots (their template is the launch block itself, owner at +0) and, at
// the first volley of a sweep, the aimed spread from under the body. After
// the sweep's last volley the side flips and the spread word narrows by 8.
void CommonSweepVolley(const WalkerFire& f, WalkerGun left, WalkerGun right, WalkerGun low) {
  WalkerWork& w = f.w;
  {
    // The block sits at the bottom of a zeroed template-sized frame.
    StackFrame frame(f.c.ctx, f.c.base, sizeof(BulletTemplate));
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(sizeof(BulletTemplate) / 4);
    block[3] = f.object.address();
    block[4] = 96;
    block[5] = static_cast<uint32_t>(AddWrap(w.left_sweep.get(), 256));
    block[6] = 1;
    f.c.Call<uint32_t>(sym::StartListedObject, kLaunchKind, left.x, left.y, block.address());
    block[5] = static_cast<uint32_t>(AddWrap(w.right_sweep.get(), 256));
    block[6] = static_cast<uint32_t>(-1);
    f.c.Call<uint32_t>(sym::StartListedObject, kLaunchKind, right.x, right.y, block.address());

    const int32_t right_before = w.right_sweep;
    w.left_sweep = SubWrap(w.left_sweep.get(), 13);
    w.right_sweep = AddWrap(w.right_sweep.get(), 13);
    block[0] = f.object.address();
    gp<be<uint16_t>>(block.address() + 6)[0] = 0;
    const auto twin = [&](WalkerGun at, int32_t angle) {
      const gp<BulletRequest> r = TakePoolRequest(f.c, {18, at.x, at.y, -6, angle});
      if (r) {
        r->state = 2;
        r->speed_steps = 3;
        r->speed_increment = -2;
      }
      f.c.Call(sym::CopyBulletTemplate, r.address(), block.address());
    };
    twin(left, AddWrap(right_before, 327));
    twin(right, AddWrap(w.left_sweep.get(), 198));
  }

  if (w.volley_shots_left == w.volley_size && low.y >= 0x400000) {
    const int32_t d = f.Aim(low);
    const uint32_t kind = Build().walker_mode_2_spread_kind;
    struct LowFan {
      int32_t speed, n;
    };
    for (const LowFan& r : {LowFan{-12, 32}, LowFan{-16, 31}, LowFan{-20, 32}, LowFan{-24, 31}}) {
      MakeUnitBullet(f.c, f.object,
                     {kind, low.x, low.y, r.speed, static_cast<uint32_t>(d), true, static_cast<uint32_t>(r.n), 16,
                      kind == 17 ? 1u : 0u});
    }
  }
  w.volley_shots_left = SubWrap(w.volley_shots_left.get(), 1);
  if (w.volley_shots_left == 0) {
    w.volley_side = SubWrap(0, w.volley_side.get());
    w.volley_spread = w.volley_spread > 8 ? SubWrap(w.volley_spread.get(), 8) : 0;
  }
}

void WalkerVolleysMode12(const WalkerFire& f, uint32_t mode) {
  WalkerWork& w = f.w;
  const WalkerGun centre = f.gun(0, kCentreGunDrop), low = f.gun(0, kLowGunDrop);
  const WalkerGun left = f.gun(-kVolleyGunSide, kCentreGunDrop), right = f.gun(kVolleyGunSide, kCentreGunDrop);
  if (w.volley_shots_left == 0) {
    if (WalkerCountdown(w.volley_countdown, w.volley_period)) {
      w.left_sweep = 84;
      w.right_sweep = -84;
      w.volley_shots_left = w.volley_size.get();
      const int32_t d = f.Aim(centre);
      // The common build's gun turns toward the player by 2 each sweep. Its
      // angle is kept in the work area's 32-bit aim word, as its low 16 bits.
      if (f.common && mode == 2) {
        w.volley_aim = static_cast<int32_t>(f.c.Call<uint32_t>(sym::TurnAngleToward, d, w.volley_aim.get(), 2u) & 0xFFFF);
      }
    }
    return;
  }
  if (!WalkerCountdown(w.volley_shot_countdown, w.volley_shot_period)) return;

  if (f.common && mode == 2) {
    CommonSweepVolley(f, left, right, low);
    return;
  }
  LaunchWalkerPair(f, left, right);
  w.left_sweep = SubWrap(w.left_sweep.get(), 13);
  w.right_sweep = AddWrap(w.right_sweep.get(), 13);
  if (mode == 1) {
    const int32_t a = f.set ? Build().walker.mode_1_volley_turn : 344, b = f.set ? 198 : 168;
    f.Shot(18, left, -10, AddWrap(w.right_sweep.get(), a));
    f.Shot(18, right, -10, AddWrap(w.left_sweep.get(), b));
  } else {
    const int32_t speed = f.set ? -6 : -16, a = f.set ? 327 : 337, b = f.set ? 198 : 188;
    f.Stream(18, left, speed, AddWrap(w.right_sweep.get(), a), 3);
    f.Stream(18, right, speed, AddWrap(w.left_sweep.get(), b), 3);
  }

  // The first shot of a volley also fans from under the body, once that is
  // low enough on the screen.
  if (w.volley_shots_left == w.volley_size && low.y >= 0x400000) {
    const int32_t d = f.Aim(low);
    if (mode == 1) {
      f.Fan(19, low, -12, AddWrap(d, 8), 32, 16);
    } else if (!f.set) {
      for (const int32_t speed : {-30, -36}) f.Fan(18, low, speed, d, 16, 32);
    } else {
      struct LowFan {
        int32_t speed, n;
      };
      for (const LowFan& r : {LowFan{-12, 32}, LowFan{-16, 31}, LowFan{-20, 32}, LowFan{-24, 31}}) {
        f.Fan(18, low, r.speed, d, r.n, 16);
      }
    }
  }
  w.volley_shots_left = SubWrap(w.volley_shots_left.get(), 1);
}

template <uint32_t Mode>
void Enemy41BAttack(GuestContext& c, gp<ObjectRecord> object) {
  WalkerWork& w = *WalkerOf(object);
  if (w.death_phase != 0 || w.attack_state > kWalkerAttackStates) return;
  const WalkerFire f{c, object, w, !PlayerStateHoldsFire(c)};
  switch (w.attack_state.get()) {
    case 0:
      WalkerBursts(f, Mode);
      return;
    case 1:
      WalkerFans(f, Mode);
      return;
    case 2:
      StartWalkerVolleys(f, Mode);
      return;
    default:
      if (Mode == 0) {
        WalkerVolleysMode0(f);
      } else {
        WalkerVolleysMode12(f, Mode);
      }
      return;
  }
}

}  // namespace walker_attacks

XRT_GUEST_ROUTINE(sym::Enemy41BAttackA, walker_attacks::Enemy41BAttack<0>);
XRT_GUEST_ROUTINE(sym::Enemy41BAttackB, walker_attacks::Enemy41BAttack<1>);
XRT_GUEST_ROUTINE(sym::Enemy41BAttackC, walker_attacks::Enemy41BAttack<2>);

}  // namespace orvane::module
