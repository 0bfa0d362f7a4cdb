// The twin-gun cannon's three attack routines, one per game mode, on one
// skeleton: in the first form the guns track the player and fire bursts
// while the cannon fires its own; in the second form the muzzles open, then
// fan pairs of spread shots out and back, and modes 1 and 2 launch pods.
// The modes differ in what each shot is, a few heights and delays, and the
// launcher. The player-state byte is read afresh at each test; where the
// library has no player-state rules every test reads as byte set.
//
// Index:
//   [modes]        what each mode fires
//   [first form]   gun tracking, gun bursts, cannon bursts
//   [second form]  opening, spread cycles, launcher
//   [routines]     the frame step

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/twin_gun_cannon.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [modes] ---------------------------------------------------------------

constexpr int32_t kCannonHighLine = 0xA00000, kCannonLowLine = 0xC00000;  // 160.0 and 192.0
constexpr int32_t kCannonPivotRise = 0x280000;                            // the cannon's pivot 40.0 above the body
constexpr int32_t kSpreadMuzzleDx = 0x100000, kSpreadMuzzleDy = 0x80000;
constexpr uint32_t kCannonGunKind = 61, kCannonSpreadKind = 59, kCannonAimedKind = 19, kCannonPodKind = 94;
constexpr uint32_t kSharedCounterTop = 9999, kSharedCounterStep = 1000;

bool CannonByteSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

gp<HitEntry> CannonAttackEntry(const TwinGunCannonWork& w) { return gp<HitEntry>(w.hit_entry); }

// A shot's point: `d` of 128 units from (x, y).
struct CannonShotPoint {
  int32_t x, y;
};
CannonShotPoint CannonMuzzle(const GuestContext& c, int32_t x, int32_t y, uint32_t d) {
  return {AddWrap(x, MulWrap(Sine(c, d), 128)), AddWrap(y, MulWrap(Sine(c, d + 128), 128))};
}

void CannonFire(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, CannonShotPoint p, int32_t speed, uint32_t d,
                uint32_t extra = 0) {
  FireUnitShot(c, object, {.kind = kind, .x = p.x, .y = p.y, .speed = speed, .angle = d, .extra = extra});
}
// A shot with its two pattern words; the speed-step shots (the spread
// pairs of mode 0) are made without the no-fire word's test.
void CannonFirePattern(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, CannonShotPoint p, int32_t speed,
                       uint32_t d, int32_t a, int32_t b, uint32_t extra = 0, bool speed_steps = false) {
  UnitShot shot{
      .kind = kind, .x = p.x, .y = p.y, .speed = speed, .angle = d, .extra = extra, .ignores_no_fire = speed_steps};
  if (speed_steps) {
    shot.steps = true;
    shot.step_a = static_cast<uint32_t>(a);
    shot.step_b = static_cast<uint32_t>(b);
  } else {
    shot.words = true;
    shot.word_a = static_cast<uint32_t>(a);
    shot.word_b = static_cast<uint32_t>(b);
  }
  FireUnitShot(c, object, shot);
}

uint32_t CannonAttackRoll(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
// R - 4 of a fresh draw R of 0..8.
int32_t CannonJitter(GuestContext& c) { return static_cast<int32_t>(CannonAttackRoll(c, 8)) - 4; }

// One gun's shot of a burst; the gun holds its direction from here to the
// burst's end, whether or not it is low enough to fire.
void FireCannonGun(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode, uint32_t g) {
  (g == 0 ? w.gun1_hold : w.gun2_hold) = 1;
  const uint32_t d = g == 0 ? w.gun1_direction : w.gun2_direction;
  const int32_t lowest = mode == 2 || (mode == 1 && g == 0) ? kCannonHighLine : kCannonLowLine;
  if (w.guns[g].y < lowest) return;
  const CannonShotPoint p = CannonMuzzle(c, w.guns[g].x, w.guns[g].y, d);
  const int32_t pv = w.gun_pattern_value;
  const uint32_t no_extra = static_cast<uint32_t>(-1);
  switch (mode) {
    case 0:
      CannonFire(c, object, kCannonGunKind, p, CannonByteSet(c) ? 4 : -20, d);
      break;
    case 1:
      CannonFirePattern(c, object, kCannonGunKind, p, 7, d, AddWrap(pv, 1), 36, no_extra);
      CannonFirePattern(c, object, kCannonGunKind, p, -5, d, pv, 36, no_extra);
      break;
    default:
      if (CannonByteSet(c)) {
        CannonFirePattern(c, object, kCannonGunKind, p, 0, d, AddWrap(pv, 1), 24, no_extra);
        CannonFirePattern(c, object, kCannonGunKind, p, -12, d, pv, 24, no_extra);
      } else {
        CannonFirePattern(c, object, kCannonGunKind, p, -15, d, AddWrap(pv, 1), 39, no_extra);
      }
      break;
  }
}

// The cannon's request of each mode, byte set and byte 0.
struct CannonRequest {
  uint32_t kind;
  int32_t speed[2], first[2], second[2];
};
constexpr CannonRequest kCannonRequests[3] = {
    {46, {-12, -22}, {7, 3}, {24, 54}},
    {40, {-12, -12}, {9, 9}, {20, 40}},
    {40, {-12, -32}, {19, 7}, {8, 33}},
};

// ---- [first form] ----------------------------------------------------------

void TrackCannonGuns(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  be<uint32_t>* directions[2] = {&w.gun1_direction, &w.gun2_direction};
  const uint32_t holds[2] = {w.gun1_hold, w.gun2_hold};
  for (uint32_t g = 0; g < 2; ++g) {
    if (holds[g] != 0) continue;
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.guns[g].x.get(), w.guns[g].y.get());
    *directions[g] = c.Call<uint32_t>(sym::TurnAngleToward, aim, directions[g]->get(), 4u) & 0xFFFF;
  }
}

void CannonGunVolley(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  constexpr int32_t kByte0Delay[3] = {10, 0, 30};
  if (w.gun_shots_left == 0) {
    w.gun_wait = SubWrap(w.gun_wait, 1);
    if (w.gun_wait < 0) {
      w.gun_shot_countdown = 0;
      w.gun_shots_left = w.gun_shots_per_burst.get();
      w.gun_wait = w.gun_wait_per_burst.get();
    }
    return;
  }
  w.gun_shot_countdown = SubWrap(w.gun_shot_countdown, 1);
  if (w.gun_shot_countdown >= 0) return;
  w.gun_shot_countdown = AddWrap(w.gun_shot_interval, CannonByteSet(c) ? 0 : kByte0Delay[mode]);

  if (mode == 2) {
    FireCannonGun(c, object, w, mode, 0);
    FireCannonGun(c, object, w, mode, 1);
  } else {
    FireCannonGun(c, object, w, mode, w.gun_burst_count & 1);
  }

  w.gun_shots_left = SubWrap(w.gun_shots_left, 1);
  if (w.gun_shots_left > 0) return;
  w.gun_burst_count = w.gun_burst_count + 1;
  w.gun_pattern_value = AddWrap(w.gun_pattern_value, 1);
  w.gun1_hold = 0;
  w.gun2_hold = 0;
  w.gun_bursts_left = SubWrap(w.gun_bursts_left, 1);
  if (w.gun_bursts_left <= 0) {
    w.gun_bursts_left = w.gun_bursts_per_volley.get();
    w.gun_pattern_value = w.gun_pattern_start.get();
    w.gun_wait = w.gun_wait_per_volley.get();
  }
}

void CannonBarrelVolley(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  if (w.cannon_shots_left == 0) {
    w.cannon_wait = SubWrap(w.cannon_wait, 1);
    if (w.cannon_wait < 0) {
      w.cannon_wait = w.cannon_wait_per_burst.get();
      w.cannon_shots_left = w.cannon_shots_per_burst.get();
    }
    return;
  }
  w.cannon_shot_countdown = SubWrap(w.cannon_shot_countdown, 1);
  if (w.cannon_shot_countdown >= 0) return;
  w.cannon_shot_countdown = AddWrap(w.cannon_shot_interval, CannonByteSet(c) ? 0 : mode == 2 ? 30 : 10);

  const int32_t pivot_y = SubWrap(w.head.y, kCannonPivotRise);
  if (pivot_y >= (mode == 0 ? kCannonLowLine : kCannonHighLine)) {
    const uint32_t d = w.cannon_direction;
    const CannonRequest& shot = kCannonRequests[mode];
    const int b = CannonByteSet(c) ? 0 : 1;
    CannonFirePattern(c, object, shot.kind, CannonMuzzle(c, w.head.x, pivot_y, d), shot.speed[b], d, shot.first[b],
                      shot.second[b]);
  }

  w.cannon_firing = 1;
  w.cannon_shots_left = SubWrap(w.cannon_shots_left, 1);
  w.cannon_shot_count = w.cannon_shot_count + 1;
  if (w.cannon_shots_left > 0) return;
  w.cannon_firing = 0;
  w.cannon_bursts_left = SubWrap(w.cannon_bursts_left, 1);
  if (w.cannon_bursts_left > 0) return;
  w.cannon_shot_count = 0;
  w.cannon_bursts_left = w.cannon_bursts_per_volley.get();
  w.cannon_wait = w.cannon_wait_per_volley.get();
  w.cannon_shots_per_burst = w.cannon_shots_per_burst_start.get();
}

void CannonFirstFormStep(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  switch (w.first_form_state.get()) {
    case 0:
      w.first_form_start = 256;
      w.first_form_state = 1;
      return;
    case 1:
      TrackCannonGuns(c, object, w);
      CannonGunVolley(c, object, w, mode);
      CannonBarrelVolley(c, object, w, mode);
      return;
    default:
      return;
  }
}

// ---- [second form] ---------------------------------------------------------

constexpr int32_t kCannonOpenFrame = 7;
constexpr int32_t kSpreadMuzzleOffset = 88;

// One muzzle's requests; `left` is the one at x - 16.0.
void FireSpreadCannonMuzzle(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode, bool left) {
  const int32_t mx = left ? SubWrap(w.head.x, kSpreadMuzzleDx) : AddWrap(w.head.x, kSpreadMuzzleDx);
  const int32_t my = AddWrap(w.head.y, kSpreadMuzzleDy);
  uint32_t m = w.spread_aim + static_cast<uint32_t>(left ? w.left_muzzle_offset : w.right_muzzle_offset);
  switch (mode) {
    case 0: {
      const bool set = CannonByteSet(c);
      const int32_t speed = set ? -10 : left ? -25 : -20;
      CannonFirePattern(c, object, kCannonSpreadKind, CannonMuzzle(c, mx, my, m), speed, m, 2, set ? -8 : -4, 0, true);
      return;
    }
    case 1: {
      m += static_cast<uint32_t>(2 * CannonJitter(c));
      const CannonShotPoint p = CannonMuzzle(c, mx, my, m);
      const int requests = CannonByteSet(c) ? 6 : 3;
      for (int k = 0; k < requests; ++k) CannonFire(c, object, kCannonSpreadKind, p, -4 - 6 * k, m + CannonJitter(c));
      return;
    }
    default: {
      if (left) m += static_cast<uint32_t>(CannonJitter(c));
      const CannonShotPoint p = CannonMuzzle(c, mx, my, m);
      for (int k = 0; k < 8; ++k) CannonFire(c, object, kCannonSpreadKind, p, -4 - 4 * k, m, 1);
      return;
    }
  }
}

// Mode 0's aimed shot at a cycle's end, and each cycle's pauses 2 frames
// shorter than the last, down to 0.
void FireCannonCycleEndShot(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w) {
  const int32_t y = SubWrap(w.head.y, kCannonPivotRise);
  const uint32_t a = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), y);
  if (y >= kCannonLowLine || Build().cannon_aimed_shot_anywhere) {
    const bool set = CannonByteSet(c);
    CannonFirePattern(c, object, kCannonAimedKind, {w.head.x, y}, set ? -12 : -22, a, set ? 5 : 3, set ? 28 : 84);
  }
  w.spread_pause_length = SubWrap(w.spread_pause_length, 2);
  if (w.spread_pause_length <= 0) w.spread_pause_length = 0;
}

void CannonSpreadAttack(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  if (w.spread_pairs_left == 0) {
    w.spread_pause = SubWrap(w.spread_pause, 1);
    if (w.spread_pause >= 0) return;
    w.spread_pause = w.spread_pause_length.get();
    w.spread_pairs_left = w.spread_pairs_per_step.get();
    if (mode != 0 || CannonByteSet(c)) w.spread_shot_countdown = 0;
    return;
  }
  w.spread_shot_countdown = SubWrap(w.spread_shot_countdown, 1);
  if (w.spread_shot_countdown >= 0) return;
  w.spread_shot_countdown = AddWrap(w.spread_shot_interval, mode == 0 && !CannonByteSet(c) ? 4 : 0);

  if (w.spread_steps_left == w.spread_steps_per_cycle) {
    w.spread_aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  }
  if (AddWrap(w.head.y, kSpreadMuzzleDy) >= (mode == 0 ? kCannonLowLine : kCannonHighLine)) {
    FireSpreadCannonMuzzle(c, object, w, mode, true);
    FireSpreadCannonMuzzle(c, object, w, mode, false);
  }

  w.spread_pairs_left = SubWrap(w.spread_pairs_left, 1);
  if (w.spread_pairs_left > 0) return;
  w.right_muzzle_offset = AddWrap(w.right_muzzle_offset, w.right_muzzle_step);
  w.left_muzzle_offset = AddWrap(w.left_muzzle_offset, w.left_muzzle_step);
  w.spread_steps_left = SubWrap(w.spread_steps_left, 1);
  if (w.spread_steps_left > 0) return;

  w.spread_pause = w.spread_pause_per_cycle.get();
  if (mode == 0) FireCannonCycleEndShot(c, object, w);
  // The later cycles step by their own amounts, not the init's.
  const int32_t step = mode == 0 ? 22 : 24;
  w.right_muzzle_offset = -kSpreadMuzzleOffset;
  w.left_muzzle_offset = kSpreadMuzzleOffset;
  w.right_muzzle_step = step;
  w.left_muzzle_step = -step;
  w.spread_steps_left = w.spread_steps_per_cycle.get();
}

// Pods of kind 94 from the cannon's muzzle: one along the cannon in mode 1,
// a fan of five in mode 2, each told its launcher, speed, direction and the
// parity of the launch.
void LaunchCannonPods(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  w.launcher_countdown = SubWrap(w.launcher_countdown, 1);
  if (w.launcher_countdown >= 0) return;
  w.launcher_countdown = w.launcher_interval.get();

  const int32_t pivot_y = SubWrap(w.head.y, kCannonPivotRise);
  if (pivot_y >= kCannonHighLine) {
    const uint32_t d = w.cannon_direction;
    const CannonShotPoint p = CannonMuzzle(c, w.head.x, pivot_y, d);
    constexpr int32_t kFan[] = {-96, -48, 0, 48, 96};
    const int32_t first = mode == 1 ? 2 : 0, last = mode == 1 ? 3 : 5;
    for (int32_t k = first; k < last; ++k) {
      WithParameterBlock(
          c, kSpawnParameterBytes,
          [&](gp<be<int32_t>> block) {
            block[3] = static_cast<int32_t>(object.address());
            block[4] = mode == 1 ? 12 : 20;
            block[5] = static_cast<int32_t>(d + static_cast<uint32_t>(kFan[k]));
            block[6] = static_cast<int32_t>(w.launch_count & 1);
          },
          [&](gp<be<int32_t>> block) {
            return c.Call<uint32_t>(sym::StartListedObject, kCannonPodKind, p.x, p.y, block);
          });
    }
  }
  w.launch_count = w.launch_count + 1;
}

void CannonSecondFormStep(GuestContext& c, gp<ObjectRecord> object, TwinGunCannonWork& w, uint32_t mode) {
  switch (w.second_form_state.get()) {
    case 0:
      w.second_form_state = 1;
      return;
    case 1:
      w.opening_countdown = SubWrap(w.opening_countdown, 1);
      if (w.opening_countdown >= 0) return;
      w.opening_frame_b = w.opening_frame_b + 1;
      w.opening_frame_a = w.opening_frame_a + 1;
      w.opening_countdown = w.opening_interval.get();
      if (static_cast<int32_t>(w.opening_frame_a.get()) >= kCannonOpenFrame) {
        w.opening_frame_a = kCannonOpenFrame;
        w.opening_frame_b = kCannonOpenFrame;
        w.second_form_state = 2;
      }
      return;
    case 2:
      CannonSpreadAttack(c, object, w, mode);
      if (mode != 0) LaunchCannonPods(c, object, w, mode);
      return;
    default:
      return;
  }
}

// ---- [routines] ------------------------------------------------------------

template <uint32_t kMode>
void TwinGunCannonAttack(GuestContext& c, gp<ObjectRecord> object) {
  TwinGunCannonWork& w = *CannonWorkOf(object);
  if (kMode == 0) {
    be<uint32_t>& a = Word(c, sym::ChainModeCounter);
    if (a <= kSharedCounterTop) {
      a = a + kSharedCounterStep;
      be<uint32_t>& b = Word(c, sym::ArrivalMarkerCounter);
      b = b + kSharedCounterStep;
    }
  }
  // Nothing fires and no timer runs while the entry is off; mode 0 also
  // winds the opening back.
  const gp<HitEntry> entry = CannonAttackEntry(w);
  if (!entry || entry->enabled == 0) {
    if (kMode == 0) {
      w.opening_frame_a = 0;
      w.opening_frame_b = 0;
      w.second_form_state = 0;
    }
    return;
  }
  if (w.form == 0) {
    CannonFirstFormStep(c, object, w, kMode);
  } else {
    CannonSecondFormStep(c, object, w, kMode);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_AttackMode0, TwinGunCannonAttack<0>);
XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_AttackMode1, TwinGunCannonAttack<1>);
XRT_GUEST_ROUTINE(sym::TwinGunCannonEnemy_AttackMode2, TwinGunCannonAttack<2>);

}  // namespace orvane::module
