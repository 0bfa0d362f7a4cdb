// The large swaying gunship's frame: the wait of a unit that has left the
// view, the grace period, the hit flash and low-strength blink, the
// destruction states, its motion along the script's course with the scroll
// and the dying drift, the position history and the sway of its fourteen
// parts, the sight test, the aim and turret that follow the targeted player,
// and its animations (enemy_42a.h).
#include <cstdint>

#include "generated/module/enemies/enemy_42a.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace enemy_42a {
namespace {

constexpr int32_t kLeaveFrames = 16;
constexpr uint16_t kLeaveMark = 8;
constexpr uint32_t kExitLeaving = 2;
constexpr int32_t kDriftDecay = 4;
constexpr uint32_t kSwayStep = 8;
constexpr uint32_t kAimTurn = 4;
constexpr int32_t kTurretLeast = 216, kTurretMost = 296;
constexpr int32_t kTurretRise = 24 * kUnit;
constexpr int32_t kGroupFrames = 14, kFlareFrames = 38;

// How each sway record moves with its phase: dy by cosine, dx by sine
// (0: not at all).
struct Enemy42ASwayRule {
  int32_t dy, dx;
};
constexpr Enemy42ASwayRule kSwayRules[kEnemy42ASwayRecords] = {
    {24, 0}, {64, -16}, {64, 16}, {64, -16}, {64, 16}, {52, 0},   {52, 0},
    {52, 0}, {64, -16}, {64, 16}, {52, -13}, {52, 13}, {52, -13}, {52, 13},
};

// A countdown that acts when it drops below 0, then reloads.
bool CountDown(be<int32_t>& delay, const be<int32_t>& period) {
  delay = SubWrap(delay, 1);
  if (delay >= 0) return false;
  delay = period.get();
  return true;
}

// Moves (x, y) by `speed` along `heading`.
void Step(const GuestContext& c, Enemy42AWork& w, int32_t heading, int32_t speed) {
  const CourseStep step = StepAlong(c, heading, speed);
  w.head.x = AddWrap(w.head.x, step.x);
  w.head.y = AddWrap(w.head.y, step.y);
}

void Move(const GuestContext& c, Enemy42AWork& w) {
  const bool paused = ModulePaused(c);
  Step(c, w, w.heading, w.speed);
  if (!paused) w.head.x = AddWrap(w.head.x, Word(c, sym::LayerStepCopy, w.scroll_index).get());
  if (w.drift_speed != 0) {
    Step(c, w, w.drift_heading, w.drift_speed);
    const int32_t slower = SubWrap(w.drift_speed, kDriftDecay);
    w.drift_speed = slower > 0 ? slower : 0;
  }

  const int32_t d = paused ? 0 : GameBlock::Current(c).layer_step(w.scroll_index).get();
  for (uint32_t i = kEnemy42AHistory - 1; i > 0; --i) {
    w.history[i] = w.history[i - 1];
    w.history[i].x = AddWrap(w.history[i].x, d);
  }
  w.history[0].x = w.head.x.get();
  w.history[0].y = w.head.y.get();
}

void Sway(const GuestContext& c, Enemy42AWork& w) {
  for (Enemy42ASway& record : w.sway) {
    for (uint32_t j = 5; j > 0; --j) record.slots[j] = record.slots[j - 1];
  }
  for (uint32_t k = 0; k < kEnemy42ASwayRecords; ++k) {
    Enemy42ASwaySlot& now = w.sway[k].slots[0];
    const uint32_t p = (static_cast<uint32_t>(now.phase.get()) + kSwayStep) & kAngleMask;
    now.phase = static_cast<int32_t>(p);
    now.dy = AddWrap(now.dy, MulWrap(kSwayRules[k].dy, Sine(c, p + 128)));
    if (kSwayRules[k].dx != 0) now.dx = AddWrap(now.dx, MulWrap(kSwayRules[k].dx, Sine(c, p)));
  }
}

// The sight test of the living unit: once it has been in the view and
// leaves it, it stops attacking, drawing and taking hits, and waits to be
// removed.
void WatchTheView(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  if (InUnitVisibleArea(c, w.head.x, w.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    w.seen = 1;
    return;
  }
  if (w.seen == 0) return;
  SetEnemy42APresence(c, 0);
  w.life_state = kEnemy42AGone;
  if (const gp<HitEntry> entry{w.hit_entry}) entry->enabled = 0;
  object->second_update = 0;
  object->draw = 0;
  w.leave_mark = kLeaveMark;
  w.exit_word = kExitLeaving;
  w.exit_countdown = kLeaveFrames;
}

void Aim(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  const int32_t x = w.head.x, y = w.head.y;
  if (CountDown(w.aim_delay, w.aim_period)) {
    const uint32_t t = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
    w.aim_heading = static_cast<int32_t>(TurnAngle(t, static_cast<uint32_t>(w.aim_heading.get()), kAimTurn));
  }
  const auto t = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, SubWrap(y, kTurretRise)));
  const int32_t target = t > kTurretMost ? kTurretMost : t < kTurretLeast ? kTurretLeast : t;
  uint32_t turret = TurnAngle(static_cast<uint32_t>(target), static_cast<uint32_t>(w.turret_angle.get()), kAimTurn);
  if (turret > static_cast<uint32_t>(kTurretMost)) turret = kTurretMost;
  if (static_cast<int32_t>(turret) < kTurretLeast) turret = kTurretLeast;
  w.turret_angle = static_cast<int32_t>(turret);
}

void Animate(Enemy42AWork& w) {
  for (Enemy42AAnimGroup& group : w.groups) {
    if (!CountDown(group.delay, group.period)) continue;
    for (be<int32_t>& frame : group.frames) {
      const uint32_t next = static_cast<uint32_t>(frame.get()) + 1;
      frame = next >= static_cast<uint32_t>(kGroupFrames) ? 0 : static_cast<int32_t>(next);
    }
  }
  for (uint32_t side = 0; side < 2; ++side) {
    if (w.flare_running[side] != 1) continue;
    Enemy42AFlare& flare = w.flares[side];
    if (!CountDown(flare.delay, flare.period)) continue;
    const uint32_t next = static_cast<uint32_t>(flare.frame.get()) + 1;
    if (next >= static_cast<uint32_t>(kFlareFrames)) {
      flare.frame = 0;
      w.flare_running[side] = 0;
    } else {
      flare.frame = static_cast<int32_t>(next);
    }
  }
}

void Enemy42AUpdate(GuestContext& c, gp<ObjectRecord> object) {
  Enemy42AWork& w = Enemy42AWorkOf(object);
  if (w.exit_word == kExitLeaving) {
    w.exit_countdown = SubWrap(w.exit_countdown, 1);
    if (w.exit_countdown <= 0) c.Call(sym::EnlistObject, object);
    return;
  }
  if (w.grace != 0) {
    const int32_t left = SubWrap(w.grace, 1);
    w.grace = left > 0 ? left : 0;
  }

  // The grace period does not hold the flash back.
  const uint32_t hits = UnitHitFlash(gp<HitEntry>(w.hit_entry), w.tint, w.flash_count);
  if ((hits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.hit_points, w.full_hit_points)) {
    w.tint = kLowHealthColour;
  }

  if (w.life_state != kEnemy42AAlive && !StepEnemy42ADestruction(c, object, w)) return;

  Move(c, w);
  Sway(c, w);
  // A dying unit is never tested: its destruction always plays out.
  if (w.life_state == kEnemy42AAlive) WatchTheView(c, object, w);
  Aim(c, object, w);
  Animate(w);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42AUpdate, Enemy42AUpdate);

}  // namespace enemy_42a
}  // namespace orvane::module
