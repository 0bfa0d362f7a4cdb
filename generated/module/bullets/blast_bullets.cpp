// Bullets drawn as a glowing blast from one sprite strip, the frame counting
// down on the animation timer until it runs out and the bullet ends; on the
// way each fires:
//   reverse shot  - one bullet backward, at its end
//   twin side     - a pair to both sides on every timer step
//   side shot     - one accelerating bullet sideways, at frame 20
//   decelerating  - slows by one on every timer step and, once slow enough,
//                   bursts into one aimed fan; it ends when it stops
// The blasts ignore their base sprite and flags; an ending bullet is not
// drawn, its last shot requested before.

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/bullets/plain_bullet_fire.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace blast_bullets {

constexpr uint32_t kBlastSprites = 45166;
constexpr int32_t kReverseShotLayer = 213;
constexpr int32_t kTwinSideLayer = 219;
constexpr int32_t kSideShotLayer = 214;
constexpr int32_t kBurstLayer = 218;
constexpr int32_t kBrightGlow = 255;
constexpr int32_t kHalfGlow = 128;

constexpr uint32_t kReverseShotKind = 18;
constexpr uint32_t kTwinSideKind = 30;
constexpr uint32_t kBurstKind = 49;
constexpr uint32_t kDroppedShotKind = 32;
constexpr int32_t kSideShotFrame = 20;
constexpr uint32_t kSideShotDelay = 16;
constexpr int16_t kBurstSpeed = 8;   // the burst goes out at this speed or below
constexpr int8_t kHighestFrame = 31;

// Draws the blast at `id` and gives it the additive level `glow`.
void DrawBlast(GuestContext& c, gp<LiveBullet> b, uint32_t id, int32_t layer, int32_t glow) {
  FlagSprite(c, DrawSprite(c, id, b->x.get(), b->y.get(), static_cast<uint32_t>(layer)),
             kAdditivePattern | static_cast<uint32_t>(glow & 255) << kFadeShift);
}

// Counts the animation timer down; true when it has run out (it is then
// reloaded).
bool TimerRunsOut(gp<LiveBullet> b) {
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer >= 0) return false;
  b->timer = b->timer_reload;
  return true;
}

void FireChecked(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t direction,
                 int32_t layer_offset) {
  FireKindShot(c, b, kind, speed, direction, static_cast<int16_t>(layer_offset));
}

// --- Reverse shot -----------------------------------------------------------

uint32_t ReverseShotBlastUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  if (TimerRunsOut(b)) {
    b->frame = static_cast<int8_t>(b->frame - 1);
    if (b->frame <= 0) {
      FireChecked(c, b, kReverseShotKind, -36, Beside(b, 256), 1);
      return 0;
    }
  }

  // The strip holds a quarter more images than frames: frame f shows image
  // f + f / 4.
  const int32_t f = b->frame;
  DrawBlast(c, b, kBlastSprites + static_cast<uint32_t>(f + f / 4), kReverseShotLayer, kBrightGlow);
  return 1;
}

// --- Twin side ----------------------------------------------------------------

uint32_t TwinSideBlastUpdate(GuestContext& c, gp<LiveBullet> b) {
  if (TimerRunsOut(b)) {
    FireKindPair(c, b, kTwinSideKind, -24, Beside(b, 128), Beside(b, -128), -1);
    b->frame = static_cast<int8_t>(b->frame - 2);
    if (b->frame <= 0) return 0;
  }

  DrawBlast(c, b, kBlastSprites + static_cast<uint32_t>(b->frame), kTwinSideLayer, kBrightGlow);
  return 1;
}

// --- Side shot ----------------------------------------------------------------

// The sideways bullet, by the selector +56, the firing-mode byte and (for
// the first selector in reduced fire) +60: its kind, starting speed, speed
// limit and the interval of its speed steps, and the side it goes to when
// +52 is above 0 (the other side otherwise).
struct SideShot {
  uint32_t kind;
  int32_t speed, limit, interval;
  int32_t side, other_side;
};
constexpr SideShot kFullFireShot{61, 16, 40, 4, -128, 128};
constexpr SideShot kReducedFireShot{61, 16, 20, 4, -128, 128};
constexpr SideShot kReducedFireSlowShot{61, 4, 10, 3, -128, 128};
constexpr SideShot kSecondFullFireShot{35, 8, 32, 5, 128, -128};
constexpr SideShot kSecondReducedFireShot{35, 8, 12, 8, 160, -160};

const SideShot& SideShotOf(gp<LiveBullet> b, bool full_fire) {
  if (b->step_counter.get() != 0) return full_fire ? kSecondFullFireShot : kSecondReducedFireShot;
  if (full_fire) return kFullFireShot;
  return b->step_reload.get() != 0 ? kReducedFireSlowShot : kReducedFireShot;
}

// The speed given cancels the bias the bullet system adds, so the bullet
// starts at the shot's speed and gains 1 every interval frames up to its
// limit.
// Where the kinds fire in full the bullet is requested directly, its timed
// step in the template.
void FireSideShot(GuestContext& c, gp<LiveBullet> b) {
  const SideShot& shot = SideShotOf(b, KindFiresInFull(GameBlock(b->game_block.get())));
  const int32_t bias = static_cast<int32_t>(Word(c, sym::BulletSpeedBias).get());
  const uint32_t direction = Beside(b, b->speed_step.get() > 0 ? shot.side : shot.other_side);
  if (Build().kind_fire_in_full) {
    RequestTimedBullet(c, shot.kind, b->x.get(), b->y.get(), SubWrap(shot.speed, bias), direction,
                       {b->owner.get(), 1, static_cast<int32_t>(kSideShotDelay), shot.interval, shot.limit});
    return;
  }
  c.Call(sym::FireEnemyBulletVariant4, b->owner.get(), shot.kind, b->x.get(), b->y.get(),
         static_cast<uint32_t>(SubWrap(shot.speed, bias)), direction, static_cast<uint32_t>(shot.limit),
         kSideShotDelay, static_cast<uint32_t>(shot.interval), 0u);
}

uint32_t SideShotBlastUpdate(GuestContext& c, gp<LiveBullet> b) {
  if (TimerRunsOut(b)) {
    if (b->frame == kSideShotFrame) FireSideShot(c, b);
    b->frame = static_cast<int8_t>(b->frame - 1);
    if (b->frame <= 0) return 0;
  }

  DrawBlast(c, b, kBlastSprites + static_cast<uint32_t>(b->frame), kSideShotLayer, kHalfGlow);
  return 1;
}

// --- The third character's charging shot -------------------------------------

// The third character's side-shot blast charges on its own sprite strip and
// fires its sideways bullet through the plain firing member, which holds
// fire while the no-fire word is set: by +56 the kind, the speed (the pool
// adds its bonus back), the speed limit, delay and interval of its timed
// step, and the side for +52 at or below 0 and above 0.
struct ChargeShot {
  uint32_t kind;
  int32_t speed;
  uint32_t limit, delay, interval;
  int32_t side_low, side_high;
};
constexpr ChargeShot kFirstChargeShot{61, 16, 40, 16, 4, 128, -128};
constexpr ChargeShot kSecondChargeShot{35, 8, 32, 16, 5, -128, 128};
constexpr uint32_t kChargeSprites = 45373;

// The charge's frame counter (+11) and its delay (+40, reloaded from +41)
// are read two ways: as signed bytes, the way the bullet record of the other
// libraries and their kind routines have them, or as bytes without sign,
// the way this routine and the third character's bullet record have them.
// They part for values of 128 and more: signed, such a delay runs out at
// once and such a counter ends the bullet at once. The charge's own steps
// say how it reads its fields, so this routine reads them without sign.
bool ChargeDelayRunsOut(gp<LiveBullet> b) {
  const int32_t left = static_cast<uint8_t>(b->timer) - 1;
  b->timer = static_cast<int8_t>(left);
  if (left >= 0) return false;
  b->timer = b->timer_reload;
  return true;
}

uint32_t AmbrelChargeShotRoutine(GuestContext& c, gp<LiveBullet> b) {
  if (ChargeDelayRunsOut(b)) {
    if (b->frame == kSideShotFrame) {
      const ChargeShot& shot = b->step_counter.get() != 0 ? kSecondChargeShot : kFirstChargeShot;
      const int32_t bonus = static_cast<int32_t>(Word(c, sym::BulletSpeedBonus).get());
      const uint32_t direction = Beside(b, b->speed_step.get() > 0 ? shot.side_high : shot.side_low);
      FirePlainBullet(c, b->owner.get(), shot.kind, b->x.get(), b->y.get(),
                      static_cast<uint32_t>(SubWrap(shot.speed, bonus)), direction, shot.limit, shot.delay,
                      shot.interval, 0);
    }
    const int32_t frame = static_cast<uint8_t>(b->frame) - 1;
    b->frame = static_cast<int8_t>(frame);
    if (frame <= 0) return 0;
  }

  DrawBlast(c, b, kChargeSprites + static_cast<uint8_t>(b->frame), kSideShotLayer, kHalfGlow);
  return 1;
}

// --- Decelerating burst -------------------------------------------------------

// The kind words as the decelerating bullet names them.
struct Burst {
  be<int32_t>& turn;           // added to the direction word each time the countdown runs out
  be<int32_t>& fan_extra;      // one library's burst: bullets beyond 3 in its fan
  be<int32_t>& direction;      // turns on the countdown; the dropped bullets fly along it
  be<int32_t>& countdown;
  be<int32_t>& reload;
  be<int32_t>& done;           // 1 once the burst has gone out
};
Burst BurstOf(gp<LiveBullet> b) {
  const gp<BulletKindWords> w = KindWordsOf(b);
  return {b->speed_step, b->step_counter, w->word_64, w->word_68, w->word_72, w->word_80};
}

// Turns the direction word on its countdown, dropping a bullet along the
// word as it was in the library that drops them.
void TurnBurstDirection(GuestContext& c, gp<LiveBullet> b, const Burst& burst) {
  burst.countdown = SubWrap(burst.countdown.get(), 1);
  if (burst.countdown.get() >= 0) return;
  if (Build().decelerating_burst == DeceleratingBurstVersion::kDroppedShots) {
    RequestOwnedBullet(c, kDroppedShotKind, b->x.get(), b->y.get(), -24,
                       static_cast<uint32_t>(burst.direction.get()), b->owner.get(), -1);
  }
  burst.countdown = burst.reload.get();
  burst.direction = AddWrap(burst.direction.get(), burst.turn.get());
}

// The one aimed fan, in the form of the library in force.
void FireBurst(GuestContext& c, gp<LiveBullet> b, const Burst& burst) {
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtRandomPlayer, b.address(), b->x.get(), b->y.get());
  int32_t speed = -40;
  int32_t count = 3;
  int32_t spacing = 20;
  switch (Build().decelerating_burst) {
    case DeceleratingBurstVersion::kFanByMode:
      if (GameBlock(b->game_block.get())->fire_anywhere == 0) {
        count = 2;
        spacing = 2;
      }
      break;
    case DeceleratingBurstVersion::kFullFan:
      break;
    case DeceleratingBurstVersion::kDroppedShots:
      speed = -14;
      count = AddWrap(burst.fan_extra.get(), 3);
      spacing = -2;
      break;
  }
  c.Call(sym::FireEnemyBullet, b->owner.get(), kBurstKind, b->x.get(), b->y.get(), static_cast<uint32_t>(speed), aim,
         static_cast<uint32_t>(count), static_cast<uint32_t>(spacing), 1u);
  burst.done = 1;
}

uint32_t DeceleratingBurstBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const Burst burst = BurstOf(b);
  if (burst.done.get() == 0) TurnBurstDirection(c, b, burst);

  if (TimerRunsOut(b)) {
    b->speed = static_cast<int16_t>(b->speed.get() - 1);
    AimBullet(c, b);
    if (burst.done.get() == 0 && b->speed.get() <= kBurstSpeed) FireBurst(c, b, burst);
    // The frame shows the speed, 31 at most (a low byte above 127 counts as
    // negative and stays).
    const auto frame = static_cast<int8_t>(b->speed.get());
    b->frame = frame >= kHighestFrame ? kHighestFrame : frame;
    if (b->speed.get() <= 0) return 0;
  }

  DrawBlast(c, b, Build().burst_sprite_base + static_cast<uint32_t>(b->frame), kBurstLayer, kBrightGlow);
  return 1;
}

}  // namespace blast_bullets

ORVANE_ROUTINE_VERSIONS(sym::ReverseShotBlastUpdate, &BuildDescriptor::blast_bullets, &blast_bullets::ReverseShotBlastUpdate,
                        &blast_bullets::ReverseShotBlastUpdate, &blast_bullets::ReverseShotBlastUpdate);
ORVANE_ROUTINE_VERSIONS(sym::TwinSideBlastUpdate, &BuildDescriptor::blast_bullets, &blast_bullets::TwinSideBlastUpdate,
                        &blast_bullets::TwinSideBlastUpdate, &blast_bullets::TwinSideBlastUpdate);
// The third character's modules charge their side shot (AmbrelChargeShotRoutine).
ORVANE_ROUTINE_VERSIONS(sym::SideShotBlastUpdate, &BuildDescriptor::blast_bullets, &blast_bullets::SideShotBlastUpdate,
                        &blast_bullets::SideShotBlastUpdate, &blast_bullets::AmbrelChargeShotRoutine);
XRT_GUEST_ROUTINE(sym::DeceleratingBurstBulletUpdate, blast_bullets::DeceleratingBurstBulletUpdate);

}  // namespace orvane::module
