// Four pairs of bullet kinds, each an init and a per-frame update that the
// bullet manager reaches through the kind table:
//   plain      - flies straight, cycling four frames
//   fade-fire  - glows up, fires one bullet at full glow, then fades away
//   turning    - speeds up to its limit and turns a set number of times
//   countdown  - counts its frame down, fires at frame 15 and ends at 13

#include "generated/module/bullets/kind_steps.h"
#include "generated/module/bullets/live_bullet.h"
#include "generated/module/bullets/plain_bullet_fire.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace basic_bullet_kinds {

constexpr uint16_t kSpriteMode = 0xA9F;
constexpr int32_t kLaunchSteps = 64;  // a bullet starts this many steps along its angle
constexpr uint32_t kPlainSpriteBase = 2431;
constexpr uint32_t kTurningSpriteRow = 859;
constexpr uint16_t kGlowSprite = 372;
constexpr uint32_t kFlareSprite = 5260;
constexpr uint32_t kFadeColour = 0x00802020;
constexpr uint32_t kCountdownColour = 0x00804080;
constexpr int32_t kFullGlow = 255;
constexpr uint32_t kNormalBuildWord188 = 16;
constexpr uint32_t kFadeFireSpeed = static_cast<uint32_t>(-30);
constexpr uint32_t kCountdownSpeedLimit = static_cast<uint32_t>(-70);

// --- Shared steps ---------------------------------------------------------

void LaunchBullet(const GuestContext& c, gp<LiveBullet> b) {
  const uint32_t a = b->angle;
  b->x = AddWrap(b->x.get(), MulWrap(Sine(c, a), kLaunchSteps));
  b->y = AddWrap(b->y.get(), MulWrap(Sine(c, a + 128), kLaunchSteps));
  b->sprite_mode = kSpriteMode;
}

uint32_t TurningSprite(uint32_t step) { return static_cast<uint16_t>(4 * (step + kTurningSpriteRow)); }

void Move(gp<LiveBullet> b) {
  b->y = AddWrap(b->y.get(), b->vy.get());
  b->x = AddWrap(b->x.get(), b->vx.get());
}

// One step of the timed speed-up; true when the speed changed. `capped`
// holds the speed at the limit once it gets there.
bool StepSpeed(gp<LiveBullet> b, bool capped) {
  b->step_counter = SubWrap(b->step_counter.get(), 1);
  if (b->step_counter.get() > 0) return false;
  b->step_counter = b->step_reload.get();
  b->speed = static_cast<int16_t>(AddWrap(b->speed.get(), b->speed_step.get()));
  if (capped && b->speed.get() >= b->speed_limit.get()) b->speed = static_cast<int16_t>(b->speed_limit.get());
  return true;
}

gp<SpriteCommand> DrawBullet(GuestContext& c, gp<LiveBullet> b) {
  const uint32_t id = b->sprite.get() + b->frame;
  const gp<SpriteCommand> sprite = DrawSprite(c, id, b->x, b->y, b->layer.get());
  if (sprite) sprite->header = sprite->header.get() | static_cast<uint32_t>(b->flags) << kTopBitsShift;
  return sprite;
}

uint32_t Glow(int32_t level) { return static_cast<uint32_t>(level & 255) << kFadeShift; }

// --- Inits ----------------------------------------------------------------

uint32_t PlainBulletInit(GuestContext& c, gp<LiveBullet> b) {
  const BulletDirection d = BulletDirectionOf(c, b->angle);
  LaunchBullet(c, b);
  b->sprite = static_cast<uint16_t>(4 * d.sprite + kPlainSpriteBase);
  b->flags = d.flags;
  b->timer_reload = 1;
  if (Build().bullet_inits_mark_188) b->word_188 = kNormalBuildWord188;
  return 1;
}

uint32_t FadeFireBulletInit(GuestContext& c, gp<LiveBullet> b) {
  LaunchBullet(c, b);
  b->sprite = kGlowSprite;
  b->frame = 47;
  b->timer_reload = 0;
  b->level = 128;
  b->phase = 0;
  b->low = 10;
  return 1;
}

uint32_t TurningBulletInit(GuestContext& c, gp<LiveBullet> b) {
  const BulletDirection d = BulletDirectionOf(c, b->angle);
  LaunchBullet(c, b);
  b->sprite = static_cast<uint16_t>(TurningSprite(d.sprite));
  b->flags = d.flags;
  b->frame = 48;
  b->timer_reload = 1;
  b->level = 0;  // the turn countdown
  b->layer = static_cast<int16_t>(AddWrap(b->layer.get(), b->low.get()));
  if (Build().bullet_inits_mark_188) b->word_188 = kNormalBuildWord188;
  return 1;
}

uint32_t CountdownBulletInit(GuestContext& c, gp<LiveBullet> b) {
  const BulletDirection d = BulletDirectionOf(c, b->angle);
  LaunchBullet(c, b);
  b->sprite = kGlowSprite;
  b->flags = d.flags;
  b->frame = 48;
  b->timer_reload = 1;
  b->low = 17;  // the kind it fires
  b->fire_speed = static_cast<int32_t>(0u - Word(c, sym::EmitterShotSpeed).get());
  b->glow = 0;
  b->fire_layer = 1;
  b->layer = static_cast<int16_t>(b->layer.get() + 1);
  SetHitShapeEnabled(c, gp<HitEntry>(b->hit_entry), 0, 0);  // none without an entry
  return 1;
}

uint32_t CountdownBulletInitB(GuestContext& c, gp<LiveBullet> b) {
  CountdownBulletInit(c, b);
  b->fire_layer = -2;
  b->layer = static_cast<int16_t>(b->layer.get() - 3);
  return 1;
}

// --- Updates --------------------------------------------------------------

uint32_t PlainBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  Move(b);
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer < 0) {
    b->timer = b->timer_reload;
    b->frame = static_cast<int8_t>((b->frame + 1) & 3);
  }
  // The library that marks its bullets draws a marked plain bullet tinted
  // under its overlay sprite, as it does the turning bullet: both inits give
  // it the overlay's offset there.
  DrawHighlight(c, b, DrawBullet(c, b));
  return 1;
}

uint32_t FadeFireBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get() / 2);

  const uint32_t frame_word = Word(c, sym::StageFrameCounter);
  const int32_t layer = b->layer.get() + 3;
  FlagSprite(c, DrawSprite(c, b->sprite.get() + b->frame, b->x, b->y, layer),
             kAdditivePattern | Glow(b->level), kFadeColour);
  FlagSprite(c, DrawSprite(c, kFlareSprite + (frame_word & 31), b->x, b->y, layer),
             kAdditivePatternB | Glow(b->level));

  if (b->phase.get() != 0) {
    b->level = SubWrap(b->level.get(), 16);
    if (b->level.get() < 1) return 0;
  } else {
    b->level = AddWrap(b->level.get(), 2);
    if (b->level.get() >= kFullGlow) {
      b->level = kFullGlow;
      const uint32_t angle = b->angle;
      const uint32_t aim = angle < 97 || angle >= 416 ? 256 : 0;
      FireKindShot(c, b, 0x83u, static_cast<int32_t>(kFadeFireSpeed), aim, 2);
      b->low = 0;
      b->phase = 1;
      SetHitShapeEnabled(c, gp<HitEntry>(b->hit_entry), 0, 0);  // none without an entry
    }
  }

  // The frame falls by one every second frame, down to the lowest frame.
  if ((frame_word & 1) == 0) {
    b->frame = static_cast<int8_t>(b->frame - 1);
    if (b->frame <= b->low.get()) b->frame = static_cast<int8_t>(b->low.get());
  }
  return 1;
}

uint32_t TurningBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  bool aim = false;
  if (b->speed_limit.get() > b->speed.get()) aim = StepSpeed(b, true);

  be<int32_t>& turns_left = b->phase;
  be<int32_t>& countdown = b->level;
  if (turns_left.get() != 0) {
    turns_left = SubWrap(turns_left.get(), 1);
    countdown = SubWrap(countdown.get(), 1);
    if (countdown.get() < 0) {
      countdown = b->turn_interval.get();
      b->angle = static_cast<uint16_t>((b->angle.get() + static_cast<uint32_t>(b->turn_step.get())) & kAngleMask);
      const BulletDirection d = BulletDirectionOf(c, b->angle);
      b->sprite = static_cast<uint16_t>(TurningSprite(d.sprite));
      b->flags = d.flags;
      aim = true;
    }
  }
  if (aim) AimBullet(c, b);

  Move(b);
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer < 0) {
    b->timer = b->timer_reload;
    b->frame = static_cast<int8_t>(b->frame + 1);
    if (b->frame == 4) b->frame = 0;
  }
  // The library that marks its bullets draws a marked turning bullet tinted
  // under its overlay sprite.
  DrawHighlight(c, b, DrawBullet(c, b));
  return 1;
}

void FireFromCountdown(GuestContext& c, gp<LiveBullet> b) {
  const uint32_t aim = 256u + b->angle.get();
  const auto kind = static_cast<uint32_t>(b->low.get());
  const auto speed = static_cast<uint32_t>(b->fire_speed.get());
  const auto layer = static_cast<uint32_t>(b->fire_layer.get());
  if (Build().countdown_bullet_one_form || GameBlock::Current(c)->fire_anywhere != 0) {
    c.Call(sym::FireEnemyBulletVariant3, b->owner.get(), kind, b->x.get(), b->y.get(), speed, aim, 1u, 16u, 7u,
           layer);
  } else if (Word(c, sym::StageFrameCounter).get() % 5 == 0) {
    FirePlainBullet(c, b->owner.get(), kind, b->x.get(), b->y.get(), speed, aim, kCountdownSpeedLimit, 16, 7, layer);
  }
}

uint32_t CountdownBulletUpdate(GuestContext& c, gp<LiveBullet> b) {
  if (b->timed_motion.get() != 0 && StepSpeed(b, b->speed_limit.get() > 0)) AimBullet(c, b);

  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());
  b->timer = static_cast<int8_t>(b->timer - 1);

  // Once the timer has run out it stays out: the frame falls every update.
  if (b->timer < 0) {
    b->frame = static_cast<int8_t>(b->frame - 1);
    if (b->frame == 15) FireFromCountdown(c, b);
    if (b->frame == 13) return 0;
  }

  const int32_t glow = AddWrap(b->glow.get(), 4);
  b->glow = glow > kFullGlow ? kFullGlow : glow;
  FlagSprite(c, DrawSprite(c, b->sprite.get() + b->frame, b->x, b->y, b->layer.get()),
             kAdditivePattern | Glow(b->glow), kCountdownColour);
  return 1;
}

}  // namespace basic_bullet_kinds

XRT_GUEST_ROUTINE(sym::PlainBulletInit, basic_bullet_kinds::PlainBulletInit);
XRT_GUEST_ROUTINE(sym::FadeFireBulletInit, basic_bullet_kinds::FadeFireBulletInit);
XRT_GUEST_ROUTINE(sym::TurningBulletInit, basic_bullet_kinds::TurningBulletInit);
XRT_GUEST_ROUTINE(sym::CountdownBulletInit, basic_bullet_kinds::CountdownBulletInit);
XRT_GUEST_ROUTINE(sym::CountdownBulletInitB, basic_bullet_kinds::CountdownBulletInitB);
// The pool's drifting entry is the plain bullet's update, not the drift
// bullet's. The drifting entry draws its overlay itself, right after its own
// sprite, with no trail and no shot, as this update does (its init leaves the
// overlay's offset for it), and it stands first among the entry steps, where
// this update stands. Read by its name alone it would be the drift bullet,
// drawing the overlay inline; but the library that highlights draws its
// drift bullet through the pool's drawer, and that holds for the drift
// bullet (bullets/moving_bullets.cpp).
XRT_GUEST_ROUTINE(sym::PlainBulletUpdate, basic_bullet_kinds::PlainBulletUpdate);
XRT_GUEST_ROUTINE(sym::FadeFireBulletUpdate, basic_bullet_kinds::FadeFireBulletUpdate);
// The pool's rotating entry is the turning bullet's update: the delayed-turn
// bullet turns too, but draws through the pool's drawer and draws a trail,
// where the rotating entry draws its overlay itself and has no trail.
XRT_GUEST_ROUTINE(sym::TurningBulletUpdate, basic_bullet_kinds::TurningBulletUpdate);
XRT_GUEST_ROUTINE(sym::CountdownBulletUpdate, basic_bullet_kinds::CountdownBulletUpdate);

}  // namespace orvane::module
