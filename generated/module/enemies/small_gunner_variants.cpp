// The eight small gunner types' updates: each runs the family's frame step,
// flies its course with the drift of its scroll layer, and then its own
// machine: how it turns, brakes and speeds up, aims its gun and fires.
//
// Index:
//   [terms]     aiming, turning, the muzzle and the firing waits
//   [moves]     braking, speeding up and the exit turn
//   [machines]  types A to H
//   [updates]   the shared skeleton and the routines
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/small_gunner.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGunTurn = 8, kEngagedTurn = 4;
constexpr int32_t kStopWait = 48;
constexpr int32_t kExitTurnStep = 32;
constexpr int32_t kGunReach = 120;
constexpr uint32_t kEngagedTemplate = 15;
constexpr int32_t kLowestHeldShotY = 160 * kUnit;

// ---- [terms] ----------------------------------------------------------------

struct Gunner {
  GuestContext& c;
  gp<ObjectRecord> object;
  gp<SmallGunnerWork> w;

  // The direction to the target player from where the unit is (256 with
  // none).
  int32_t Aim() const { return c.Call<int32_t>(sym::AimAtTargetPlayer, object, w->x.get(), w->y.get()); }
  int32_t Turn(int32_t v, int32_t target, uint32_t n) const {
    return c.Call<int32_t>(sym::TurnAngleToward, target, v, n);
  }
  // True while the player-state byte lets fewer shots through in a mode
  // above 0: every wait is then longer.
  bool Held() const { return PlayerStateHoldsFire(c) && w->mode_word != 0; }
  void Reload(int32_t n) const { w->fire_timer = Held() ? AddWrap(n, kGunnerHeldFireWait) : n; }
  // A wait that the intensity word shortens: base - ((k I) >> shift).
  void ReloadByLevel(int32_t base, uint32_t k, uint32_t shift) const {
    const uint32_t level = Word(c, sym::DifficultyLevel);
    Reload(SubWrap(base, static_cast<int32_t>(MulWrap(k, level) >> shift)));
  }
  // The unit fires only below the firing line of its stage.
  bool BelowFiringLine(int32_t y) const {
    return y > static_cast<int32_t>(Word(c, sym::SmallGunnerFiringLines, w->stage_index).get());
  }
  // A shot of value b along angle a from the gun's muzzle.
  void Shot(int32_t b, int32_t a) const {
    const uint32_t i = static_cast<uint32_t>(a / 16);
    const auto dx = static_cast<int32_t>(Word(c, sym::SmallGunnerMuzzleOffsets, 2 * i).get());
    const auto dy = static_cast<int32_t>(Word(c, sym::SmallGunnerMuzzleOffsets, 2 * i + 1).get());
    if (!BelowFiringLine(w->y)) return;
    // Through the symbol: the libraries of the common build fire the
    // family's shot there.
    c.Call(sym::SmallGunner_FireShot, w.address(), object.address(), AddWrap(w->x, dx), AddWrap(w->y, dy), b,
           static_cast<uint32_t>(a));
  }
  void AimedShot(int32_t b) const {
    const int32_t a = Aim();
    if (a >= 0 && Word(c, sym::NoFireTimer) == 0) Shot(b, a);
  }
  void TrackGun() const { w->gun_angle = Turn(w->gun_angle, Aim(), kGunTurn); }
};

// Counts `timer` down; true when it has dropped below 0.
bool RunsOut(be<int32_t>& timer) {
  timer = SubWrap(timer.get(), 1);
  return timer < 0;
}
// The same for the firing waits of A to D, which fire at 0 already.
bool ReachesZero(be<int32_t>& timer) {
  timer = SubWrap(timer.get(), 1);
  return timer <= 0;
}

// ---- [moves] ----------------------------------------------------------------

// One braking step every speedInterval + 1 frames; true on the frame the
// unit comes to a stop.
bool Brake(SmallGunnerWork& w) {
  if (!RunsOut(w.speed_timer)) return false;
  w.speed = SubWrap(w.speed.get(), 2);
  w.speed_timer = w.speed_interval.get();
  if (w.speed > 0) return false;
  w.speed = 0;
  return true;
}

void SpeedUp(SmallGunnerWork& w, int32_t limit, int32_t step) {
  if (w.speed >= limit) return;
  if (!RunsOut(w.speed_timer)) return;
  w.speed = AddWrap(w.speed.get(), step);
  w.speed_timer = w.speed_interval.get();
}

// The side of the exit turn: towards exitHeading, none when the unit
// already faces it.
void ChooseTurnSide(SmallGunnerWork& w) {
  if (w.exit_heading == w.heading) return;
  w.turn_step = w.exit_heading > w.heading ? kExitTurnStep : -kExitTurnStep;
}

// Turns by turnStep every turnInterval + 1 frames, the gun along the
// heading, until the unit faces exitHeading.
void ExitTurn(SmallGunnerWork& w) {
  if (w.state_flag != 0 || !RunsOut(w.turn_timer)) return;
  w.heading = static_cast<int32_t>(AddWrap(w.heading.get(), w.turn_step.get()) & kGunnerHeadingSnap);
  w.turn_timer = w.turn_interval.get();
  w.gun_angle = w.heading.get();
  if (w.heading == w.exit_heading) w.state_flag = 1;
}

// ---- [machines] -------------------------------------------------------------

// Homing turns once tracking is on, two-shot bursts (one in mode 0).
void MachineA(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (w.heading >= kGunnerMarkerHeading) w.state_flag = 1;
  if (w.turns_left != 0 && w.state_flag == 1 && RunsOut(w.turn_timer)) {
    w.turns_left = SubWrap(w.turns_left.get(), 1);
    w.turn_timer = w.turn_interval.get();
    w.heading = g.Turn(w.heading, g.Aim(), kGunTurn);
  }
  if (w.state_flag == 1) g.TrackGun();
  if (!ReachesZero(w.fire_timer)) return;

  // Between the shots of a burst the unit neither turns nor tracks.
  w.state_flag = 0;
  g.Reload(4);
  g.Shot(12, w.gun_angle);
  w.burst_count = SubWrap(w.burst_count.get(), 1);
  if (w.burst_count > 0) return;
  w.burst_count = w.mode_word == 0 ? 1 : 2;
  g.ReloadByLevel(38, 1, 3);
  w.state_flag = 1;
}

// Brakes with an aimed shot every 80 frames, fires a burst where it stops,
// then turns back and leaves.
void MachineB(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (w.phase == 0) {
    w.turns_left = SubWrap(w.turns_left.get(), 1);
    if (w.turns_left <= 0) {
      w.turns_left = w.aim_interval.get();
      g.AimedShot(6);
    }
    if (Brake(w)) {
      w.phase = 1;
      w.speed_timer = 0;
      w.speed_interval = 2;
      g.Reload(1);
      w.turn_timer = kStopWait;
      w.heading = static_cast<int32_t>(static_cast<uint32_t>(w.gun_angle.get()) & kGunnerHeadingSnap);
      ChooseTurnSide(w);
    }
    g.TrackGun();
    return;
  }
  if (w.burst_count != 0) {
    if (ReachesZero(w.fire_timer)) {
      w.burst_count = SubWrap(w.burst_count.get(), 1);
      w.fire_timer = w.burst_interval.get();
      g.Shot(6, w.gun_angle);
    }
    return;
  }
  SpeedUp(w, 56, 2);
  ExitTurn(w);
}

// Follows its script with single aimed shots, none in game mode 1.
void MachineC(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (w.mode_word != 1 && ReachesZero(w.fire_timer)) {
    g.ReloadByLevel(132, 7, 4);
    g.AimedShot(6);
  }
  g.TrackGun();
}

// Brakes, turns to its exit heading where it stops, waits and speeds away,
// firing aimed shots all along.
void MachineD(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (ReachesZero(w.fire_timer)) {
    g.ReloadByLevel(38, 1, 3);
    g.AimedShot(6);
  }
  if (w.phase == 0) {
    if (Brake(w)) {
      w.speed_timer = 0;
      w.phase = 1;
      w.speed_interval = 2;
      g.Reload(8);
      w.turn_timer = kStopWait;
      w.heading = w.exit_heading.get();
    }
  } else if (w.phase == 1) {
    if (w.turn_timer != 0) {
      w.turn_timer = SubWrap(w.turn_timer.get(), 1);
    } else if (w.speed != 64 && RunsOut(w.speed_timer)) {
      w.speed = AddWrap(w.speed.get(), 4);
      w.speed_timer = w.speed_interval.get();
    }
  }
  g.TrackGun();
}

// The approach E and F share: brakes with aimed shots and, at the stop,
// faces its gun, which ends the approach.
void Approach(const Gunner& g, int32_t stopped_interval, bool turns_back) {
  SmallGunnerWork& w = *g.w;
  if (w.speed != 0 && Brake(w)) {
    w.speed_interval = stopped_interval;
    w.turn_timer = kStopWait;
    w.heading = w.gun_angle.get();
    if (turns_back) ChooseTurnSide(w);
  }
  g.TrackGun();
  if (w.speed == 0) {
    w.phase = 1;
    return;
  }
  if (RunsOut(w.fire_timer)) {
    g.ReloadByLevel(38, 1, 3);
    g.AimedShot(12);
  }
}

// Brakes, then dashes off with ten homing turns.
void MachineE(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (w.phase == 0) {
    Approach(g, 2, false);
    return;
  }
  SpeedUp(w, 64, 2);
  if (w.turns_left != 0 && RunsOut(w.turn_timer)) {
    w.turns_left = SubWrap(w.turns_left.get(), 1);
    w.turn_timer = w.turn_interval.get();
    const int32_t a = g.Aim();
    w.heading = g.Turn(w.heading, a, kGunTurn);
    w.gun_angle = g.Turn(w.gun_angle, a, kGunTurn);
  }
}

// Brakes, then turns back to its exit heading as it speeds up.
void MachineF(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  if (w.phase == 0) {
    Approach(g, 3, true);
    return;
  }
  SpeedUp(w, 56, 2);
  ExitTurn(w);
}

// Unarmed until the script's marker engages it; then homing turns with
// aimed or spread shots from the gun's tip while turns are left.
void MachineG(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  w.gun_angle = w.heading.get();
  if (w.state_flag == 0 || w.turns_left == 0) return;
  if (RunsOut(w.turn_timer)) {
    w.turn_timer = w.turn_interval.get();
    w.heading = g.Turn(w.heading, g.Aim(), kEngagedTurn);
    w.turns_left = std::max(SubWrap(w.turns_left.get(), 1), 0);
  }
  if (!RunsOut(w.fire_timer)) return;
  g.ReloadByLevel(132, 3, 3);
  const int32_t a = g.Aim();
  if (a < 0 || Word(g.c, sym::NoFireTimer) != 0 || !g.BelowFiringLine(w.y)) return;
  const auto ua = static_cast<uint32_t>(a);
  const int32_t mx = AddWrap(w.x, MulWrap(Sine(g.c, ua), kGunReach));
  const int32_t my = AddWrap(w.y, MulWrap(Sine(g.c, ua + 128), kGunReach));
  const bool held = PlayerStateHoldsFire(g.c);
  if (w.mode_word == 0) {
    if (!held) {
      FireUnitShot(g.c, g.object, {kEngagedTemplate, mx, my, 8, ua});
    } else if (g.c.Call<uint32_t>(sym::RandomInt, 6u) == 0) {
      FireUnitShot(g.c, g.object, {kEngagedTemplate, mx, my, -15, ua});
    }
  } else if (!held) {
    FireUnitShot(g.c, g.object, {kEngagedTemplate, mx, my, 8, ua, true, 3, 24});
  } else if (my >= kLowestHeldShotY) {
    FireUnitShot(g.c, g.object, {kEngagedTemplate, mx, my, -15, ua});
  }
}

// Homing turns from the start, the gun along the heading, single shots.
void MachineH(const Gunner& g) {
  SmallGunnerWork& w = *g.w;
  w.gun_angle = w.heading.get();
  if (RunsOut(w.fire_timer)) {
    g.ReloadByLevel(38, 1, 3);
    g.AimedShot(12);
  }
  if (RunsOut(w.turn_timer) && w.turns_left != 0) {
    w.turns_left = SubWrap(w.turns_left.get(), 1);
    w.turn_timer = w.turn_interval.get();
    w.heading = g.Turn(w.heading, g.Aim(), kGunTurn);
  }
}

// ---- [updates] --------------------------------------------------------------

template <void (*kMachine)(const Gunner&)>
void SmallGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SmallGunnerWork> work = SmallGunnerWorkOf(object);
  if (SmallGunnerStep(c, object, work) == 0) return;

  SmallGunnerWork& w = *work;
  const auto a = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(Sine(c, a), w.speed.get()));
  w.y = AddWrap(w.y, MulWrap(Sine(c, a + 128), w.speed.get()));
  w.x = AddWrap(w.x, GameBlock::Current(c).layer_step(w.drift_layer).get());

  kMachine(Gunner{c, object, work});
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::SmallGunnerA_Update, &BuildDescriptor::common_batch_enemies, &SmallGunnerUpdate<MachineA>,
                        &Batch2EnemyEUpdate);
XRT_GUEST_ROUTINE(sym::SmallGunnerB_Update, SmallGunnerUpdate<MachineB>);
// Enemy G's frame routine; the fourth character's libraries have an update
// of their own in its place, which no description gives, so they register
// none here.
ORVANE_ROUTINE_VERSIONS(sym::SmallGunnerC_Update, &BuildDescriptor::batch2_g_own_update, &SmallGunnerUpdate<MachineC>,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SmallGunnerD_Update, &BuildDescriptor::common_batch_enemies, &SmallGunnerUpdate<MachineD>,
                        &Batch2EnemyHUpdate);
XRT_GUEST_ROUTINE(sym::SmallGunnerE_Update, SmallGunnerUpdate<MachineE>);
ORVANE_ROUTINE_VERSIONS(sym::SmallGunnerF_Update, &BuildDescriptor::common_batch_enemies, &SmallGunnerUpdate<MachineF>,
                        &Batch2EnemyJUpdate);
ORVANE_ROUTINE_VERSIONS(sym::SmallGunnerG_Update, &BuildDescriptor::common_batch_enemies, &SmallGunnerUpdate<MachineG>,
                        &Batch2EnemyKUpdate);
XRT_GUEST_ROUTINE(sym::SmallGunnerH_Update, SmallGunnerUpdate<MachineH>);

}  // namespace orvane::module
