// Bullets that fire nothing and move in a way of their own:
//   bouncing      - rebounds from the screen edges a set number of times,
//                   then leaves the screen
//   drift         - a second, accelerating velocity along a drift direction
//                   added to its flight
//   delayed turn  - after a countdown changes speed and takes a new
//                   direction, at once or turning toward it, then
//                   accelerates to a limit
// None ends by itself: the bullet system removes them off screen.

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace moving_bullets {

// The rebound edges: 8 pixels from the left and top, 232 and 312 pixels
// (compared unsigned, so a position past the top or left edge counts too).
constexpr int32_t kNearEdge = 0x80000;
constexpr uint32_t kRightEdge = 0xE80000;
constexpr uint32_t kBottomEdge = 0x1380000;

constexpr uint32_t kTurnSprites = 3385;
constexpr uint32_t kTurnSpriteSteps = 3;
constexpr uint32_t kTurnStep = 4;

// Counts `countdown` down; true when it is now 0 or below (it is then
// reloaded).
bool RunsOut(be<int32_t>& countdown, int32_t reload) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() > 0) return false;
  countdown = reload;
  return true;
}

// The timed speed step the drift and delayed-turn bullets take while their
// step is non-zero: no limit, and the velocity follows.
void StepSpeed(const GuestContext& c, gp<LiveBullet> b) {
  if (b->speed_step.get() == 0) return;
  if (!RunsOut(b->step_counter, b->step_reload.get())) return;
  b->speed = static_cast<int16_t>(AddWrap(b->speed.get(), b->speed_step.get()));
  AimBullet(c, b);
}

// --- Bouncing -----------------------------------------------------------------

// The count of rebounds left is tested once, before both edges: a bullet
// with one left that meets a corner rebounds on both axes and ends at -1.
uint32_t BouncingBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  const int32_t x = b->x.get();
  const int32_t next_x = AddWrap(x, b->vx.get());
  const int32_t next_y = AddWrap(b->y.get(), b->vy.get());
  b->x = next_x;
  b->y = next_y;

  be<int32_t>& bounces = KindWordsOf(b)->word_76;
  if (bounces.get() > 0) {
    if (next_x <= kNearEdge || static_cast<uint32_t>(next_x) >= kRightEdge) {
      bounces = SubWrap(bounces.get(), 1);
      b->vx = SubWrap(0, b->vx.get());
      b->x = x;
    }
    if (next_y <= kNearEdge || static_cast<uint32_t>(next_y) >= kBottomEdge) {
      b->y = SubWrap(next_y, b->vy.get());
      b->vy = SubWrap(0, b->vy.get());
      bounces = SubWrap(bounces.get(), 1);
    }
  }

  AnimateMasked(b);
  // Drawn without its flags, in the bullet tint of the game mode. The first
  // character's normal module marks bullets and draws a marked bouncing
  // bullet highlighted like its other marked bullets, though this routine is
  // otherwise the same in every library.
  const gp<SpriteCommand> sprite = DrawSprite(c, static_cast<uint32_t>(b->sprite.get() + b->frame), b->x.get(),
                                              b->y.get(), static_cast<uint32_t>(b->layer.get()));
  if (sprite) sprite->colour = Word(c, sym::BulletTintColour).get();
  DrawHighlight(c, b, sprite);
  return 1;
}

// --- Drift --------------------------------------------------------------------

// The kind words as the drift bullet names them.
struct Drift {
  be<int32_t>& direction;
  be<int32_t>& speed;
  be<int32_t>& acceleration;  // 0: no drift
  be<int32_t>& limit;
  be<int32_t>& countdown;
  be<int32_t>& reload;
  be<int32_t>& vx;
  be<int32_t>& vy;
};
Drift DriftOf(gp<LiveBullet> b) {
  const gp<BulletKindWords> w = KindWordsOf(b);
  return {w->word_64, w->word_68, w->word_72, w->word_76, w->word_80, w->word_84, w->word_108, w->word_112};
}

// The drift's frame up to its drawing.
void StepDrift(GuestContext& c, gp<LiveBullet> b) {
  StepSpeed(c, b);
  MoveKindBullet(b);

  // Without an acceleration the drift velocity words are never read.
  const Drift d = DriftOf(b);
  if (d.acceleration.get() != 0) {
    if (RunsOut(d.countdown, d.reload.get())) {
      const int32_t speed = std::min(AddWrap(d.speed.get(), d.acceleration.get()), d.limit.get());
      d.speed = speed;
      const auto direction = static_cast<uint32_t>(d.direction.get());
      d.vx = MulWrap(speed, Sine(c, direction));
      d.vy = MulWrap(speed, Sine(c, direction + 128));
    }
    b->x = AddWrap(b->x.get(), d.vx.get());
    b->y = AddWrap(b->y.get(), d.vy.get());
  }

  AnimateMasked(b);
}

// Drawn undecorated.
uint32_t DriftBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  StepDrift(c, b);
  DrawSprite(c, static_cast<uint32_t>(b->sprite.get() + b->frame), b->x.get(), b->y.get(),
             static_cast<uint32_t>(b->layer.get()));
  return 1;
}

// The library that highlights its bullets draws the drift bullet through its
// pool's drawer, which adds a marked bullet's tint and overlay sprite (and
// the bullet's flip code, as for every bullet it draws). Taken for the pool's
// drifting entry, it would draw its own sprite undecorated and the overlay
// after it; that entry is the plain bullet's update (see its registration).
uint32_t PoolDrawnDriftBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  StepDrift(c, b);
  c.Call(sym::DrawPoolEntrySprite, b.address());
  return 1;
}

// --- Delayed turn -------------------------------------------------------------

// The kind words as the delayed-turn bullet names them.
struct Turn {
  be<int32_t>& countdown;     // until the turn
  be<int32_t>& speed_change;  // at the turn
  be<int32_t>& acceleration;  // after the turn; 0: none
  be<int32_t>& limit;
  be<int32_t>& accel_countdown;
  be<int32_t>& accel_reload;
  be<int32_t>& new_direction;
  be<int32_t>& turn_mode;     // 0: the new direction at once; else turning toward it
  be<int32_t>& target;
  be<int32_t>& phase;
};
Turn TurnOf(gp<LiveBullet> b) {
  const gp<BulletKindWords> w = KindWordsOf(b);
  return {w->word_64, w->word_68, w->word_72, w->word_76, w->word_80,
          w->word_84, w->word_88, w->word_92, w->word_108, w->word_112};
}
enum TurnPhase : int32_t { kWaiting = 0, kTurning = 1, kTurned = 2 };

// The sprite row and flags follow the bullet's direction.
void FollowDirection(const GuestContext& c, gp<LiveBullet> b) {
  const BulletDirection d = BulletDirectionOf(c, b->angle.get());
  b->sprite = KindSprite(kTurnSpriteSteps * d.sprite + kTurnSprites);
  b->flags = d.flags;
}

// The end of the wait: the target taken, and the new direction too in the
// turn mode that takes it at once; the speed changes either way.
void EndWait(const GuestContext& c, gp<LiveBullet> b, const Turn& t) {
  t.countdown = 0;
  t.phase = kTurning;
  t.target = t.new_direction.get();
  if (t.turn_mode.get() == 0) {
    b->angle = static_cast<uint16_t>(t.new_direction.get());
    FollowDirection(c, b);
  }
  b->speed = static_cast<int16_t>(AddWrap(b->speed.get(), t.speed_change.get()));
  AimBullet(c, b);
}

// One turning step toward the target; the turn is done when a step no
// longer changes the direction. The velocity keeps the old direction until
// the next acceleration step.
void TurnTowardTarget(GuestContext& c, gp<LiveBullet> b, const Turn& t) {
  const uint32_t before = b->angle.get();
  const uint32_t after = c.Call<uint32_t>(sym::TurnAngleToward, static_cast<uint32_t>(t.target.get()), before,
                                          kTurnStep);
  b->angle = static_cast<uint16_t>(after);
  if (b->angle.get() == before) t.phase = kTurned;
  FollowDirection(c, b);
}

uint32_t DelayedTurnBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  const Turn t = TurnOf(b);
  if (t.phase.get() == kWaiting) {
    StepSpeed(c, b);
    t.countdown = SubWrap(t.countdown.get(), 1);
    if (t.countdown.get() < 0) EndWait(c, b, t);
  } else {
    if (t.phase.get() == kTurning && t.turn_mode.get() != 0) TurnTowardTarget(c, b, t);
    if (t.acceleration.get() != 0) {
      if (RunsOut(t.accel_countdown, t.accel_reload.get())) {
        const auto speed = static_cast<int16_t>(AddWrap(b->speed.get(), t.acceleration.get()));
        b->speed = static_cast<int16_t>(std::min<int32_t>(speed, t.limit.get()));
        AimBullet(c, b);
      }
    }
  }

  MoveKindBullet(b);
  AnimateCapped(b, 3);
  DrawWithAfterimages(c, b);
  return 1;
}

}  // namespace moving_bullets

XRT_GUEST_ROUTINE(sym::BouncingBulletUpdate, moving_bullets::BouncingBulletUpdate);
ORVANE_ROUTINE_VERSIONS(sym::DriftBulletUpdate, &BuildDescriptor::drift_bullet_update,
                        &moving_bullets::DriftBulletUpdate, &moving_bullets::PoolDrawnDriftBulletUpdate);
XRT_GUEST_ROUTINE(sym::DelayedTurnBulletUpdate, moving_bullets::DelayedTurnBulletUpdate);

}  // namespace orvane::module
