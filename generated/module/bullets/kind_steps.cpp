// The steps that the bullet kinds share.

#include "generated/module/bullets/kind_steps.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace kind_steps {

// A trail is drawn from this speed on, 24 more per step of the game mode;
// the tinted trail from a fixed speed, each image in a dim blue.
constexpr int32_t kTrailSpeed = 42;
constexpr int32_t kTrailSpeedPerMode = 24;
constexpr int32_t kTintedTrailSpeed = 64;
constexpr uint32_t kTrailTint = 0x707080;

int32_t NextFrame(FrameCycle cycle, int32_t frame) {
  const int32_t next = frame + 1;
  switch (cycle.rule) {
    case CycleRule::kRemainder:
      return next % cycle.length;
    case CycleRule::kRestart:
      // A negative frame counts up toward 0 without restarting.
      return next >= cycle.length ? 0 : next;
    case CycleRule::kMask:
      return next & (cycle.length - 1);
  }
  return next;
}

int32_t ModeTrailSpeed(const GuestContext& c) {
  return AddWrap(MulWrap(static_cast<int32_t>(Word(c, sym::BulletModeWord).get()), kTrailSpeedPerMode), kTrailSpeed);
}

}  // namespace kind_steps

gp<BulletKindWords> BeginKind(GuestContext& c, gp<LiveBullet> b, const KindLook& look) {
  switch (look.start) {
    case KindStart::kNone:
      DisableBulletCollisions(b);
      break;
    case KindStart::kSprite:
      c.Call(sym::StartBulletSprite, b.address());
      break;
    case KindStart::kSpriteRaised:
      c.Call(sym::StartBulletSpriteRaised, b.address());
      break;
  }
  // The direction frame is what the start step left at +12.
  const uint32_t f = look.paired ? b->sprite.get() >> 1 : b->sprite.get();
  b->sprite = KindSprite(look.sprite_steps * f + look.sprite);
  b->timer_reload = look.reload;
  if (look.word_188 != 0 && Build().bullet_inits_mark_188) b->word_188 = look.word_188;
  return KindWordsOf(b);
}

void MoveKindBullet(gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());
}

bool CountdownFallsBelowZero(be<int32_t>& countdown, int32_t reload) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

void Animate(gp<LiveBullet> b, FrameCycle cycle) {
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer >= 0) return;
  b->timer = b->timer_reload;
  b->frame = static_cast<int8_t>(kind_steps::NextFrame(cycle, b->frame));
}

void AnimateMasked(gp<LiveBullet> b) { Animate(b, {CycleRule::kMask, 4}); }
void AnimateCapped(gp<LiveBullet> b, int32_t cap) { Animate(b, {CycleRule::kRestart, cap}); }

uint32_t SixFrameSprite(const GuestContext& c, gp<LiveBullet> b) {
  const uint32_t offset = gp<be<uint16_t>>(c.Address(sym::BulletFrameTable6) + 2 * b->frame)->get();
  return b->sprite.get() + offset;
}

uint32_t EightFrameSprite(const GuestContext& c, gp<LiveBullet> b) {
  const uint32_t offset = gp<be<uint32_t>>(c.Address(sym::BulletFrameTable8) + 4 * b->frame)->get();
  return b->sprite.get() + offset;
}

uint32_t DrawBulletSprite(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool mirrored) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, b->x.get(), b->y.get(), b->layer.get());
  if (mirrored) MirrorSprite(sprite, b->flags);
  return id;
}

uint32_t DrawSixFrames(GuestContext& c, gp<LiveBullet> b) {
  Animate(b, {CycleRule::kRestart, 6});
  return DrawBulletSprite(c, b, SixFrameSprite(c, b), true);
}

void DrawWithSpeedTrail(GuestContext& c, gp<LiveBullet> b) {
  c.Call(sym::DrawPoolEntrySprite, b.address());
  DrawSpeedTrail(c, b, b->sprite.get() + b->frame, kind_steps::ModeTrailSpeed(c), std::nullopt, true);
}

void DrawWithAfterimages(GuestContext& c, gp<LiveBullet> b) {
  c.Call(sym::DrawPoolEntrySprite, b.address());
  DrawAfterimages(c, b, b->sprite.get() + b->frame, true);
}

void DrawAfterimages(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool mirrored) {
  if (Build().bullet_trail == BulletTrail::kShared) {
    DrawSpeedTrail(c, b, id, kind_steps::ModeTrailSpeed(c), std::nullopt, mirrored);
  } else if (b->word_156.get() == 0) {
    DrawSpeedTrail(c, b, id, kind_steps::kTintedTrailSpeed, kind_steps::kTrailTint, mirrored);
  }
}

void DrawSpeedTrail(GuestContext& c, gp<LiveBullet> b, uint32_t id, int32_t from_speed, std::optional<uint32_t> tint,
                    bool mirrored) {
  if (b->speed.get() < from_speed || b->trail_length <= 0) return;

  const int32_t count = static_cast<int32_t>(Word(c, sym::TrailFadeCount).get());
  const int32_t step = static_cast<int32_t>(Word(c, sym::TrailFadeStep).get());
  const int32_t fade_base = static_cast<int32_t>(Word(c, sym::TrailFadeBase).get());
  // Nearest image first, each one frame's travel further back and one fade
  // step fainter.
  for (int32_t i = 1; i <= b->trail_length; ++i) {
    const gp<SpriteCommand> image = DrawSprite(c, id, SubWrap(b->x.get(), MulWrap(i, b->vx.get())),
                                               SubWrap(b->y.get(), MulWrap(i, b->vy.get())), b->layer.get());
    const int32_t level = AddWrap(MulWrap(SubWrap(count, i - 1), step), fade_base);
    const uint32_t mode = kAdditivePattern | static_cast<uint32_t>(level & 255) << kFadeShift;
    if (tint) {
      FlagSprite(c, image, mode, *tint);
    } else {
      FlagSprite(c, image, mode);
    }
    if (mirrored) MirrorSprite(image, b->flags);
  }
}

namespace kind_steps {
constexpr uint32_t kHighlightTint = 0x404080;
constexpr uint32_t kOverlaySprite = 372;
constexpr uint32_t kOverlayMode = kAdditivePattern | 0x80u << kFadeShift;
constexpr uint32_t kOverlayColour = 0x008000;
}  // namespace kind_steps

void DrawHighlightOverlay(GuestContext& c, gp<LiveBullet> b, gp<SpriteCommand> own) {
  if (b->word_156.get() == 0) return;
  if (own) own->colour = kind_steps::kHighlightTint;
  const uint32_t overlay = b->word_188.get() + kind_steps::kOverlaySprite;
  FlagSprite(c, DrawSprite(c, overlay, b->x.get(), b->y.get(), b->layer.get()), kind_steps::kOverlayMode,
             kind_steps::kOverlayColour);
}

void DrawHighlight(GuestContext& c, gp<LiveBullet> b, gp<SpriteCommand> own) {
  if (Build().bullet_highlight) DrawHighlightOverlay(c, b, own);
}

int32_t NegatedSpeedBias(const GuestContext& c) {
  return static_cast<int32_t>(0u - Word(c, sym::BulletSpeedBias).get());
}

bool FullEnemyFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

bool ReducedFireAllows(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get() % 3 == 0; }

namespace kind_steps {

// Requests one bullet with a template of the owner and, where given, a timed
// speed step, whether or not fire is held; the request, or 0 (the pool
// full).
uint32_t RequestBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed, uint32_t direction,
                       uint32_t owner, const TimedStep* step) {
  // The template is zeroed first, so the words it doesn't set carry no stale
  // stack contents into the bullet.
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner;
  if (step) {
    t->timed_motion = 1;
    t->speed_step = step->step;
    t->step_counter = step->first_countdown;
    t->step_reload = step->reload;
    t->speed_limit = step->limit;
  }
  const uint32_t request =
      c.Call<uint32_t>(sym::AllocBullet, kind & 0xFF, x, y, static_cast<int32_t>(static_cast<int16_t>(speed)),
                       direction & 0xFFFF);
  c.Call(sym::CopyBulletTemplate, request, t.address());
  return request;
}

// The owned request at `layer_offset`, whether or not fire is held.
void RequestOwnedBulletUnheld(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                              uint32_t direction, uint32_t owner, int16_t layer_offset) {
  const gp<BulletRequest> request(RequestBullet(c, kind, x, y, speed, direction, owner, nullptr));
  if (request) request->layer_offset = layer_offset;
}

void FireCheckedShot(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t direction,
                     int16_t marker) {
  c.Call(sym::FireEnemyBulletChecked, b->owner.get(), kind, b->x.get(), b->y.get(), static_cast<uint32_t>(speed),
         direction, static_cast<uint32_t>(static_cast<int32_t>(marker)));
}

}  // namespace kind_steps

void RequestTimedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, const TimedStep& step) {
  if (PoolNoFire(c)) return;
  kind_steps::RequestBullet(c, kind, x, y, speed, direction, step.owner, &step);
}

void RequestOwnedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, uint32_t owner, int16_t layer_offset) {
  if (PoolNoFire(c)) return;
  kind_steps::RequestOwnedBulletUnheld(c, kind, x, y, speed, direction, owner, layer_offset);
}

void FireKindShot(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t direction,
                  int16_t marker) {
  if (Build().kind_fire_in_full) {
    RequestOwnedBullet(c, kind, b->x.get(), b->y.get(), speed, direction, b->owner.get(), marker);
    return;
  }
  kind_steps::FireCheckedShot(c, b, kind, speed, direction, marker);
}

void FireKindPair(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t first,
                  uint32_t second, int16_t marker) {
  if (!Build().kind_fire_in_full) {
    kind_steps::FireCheckedShot(c, b, kind, speed, first, marker);
    kind_steps::FireCheckedShot(c, b, kind, speed, second, marker);
    return;
  }
  // The held-fire word is read once: the pair goes out, or neither shot.
  if (PoolNoFire(c)) return;
  for (const uint32_t direction : {first, second}) {
    kind_steps::RequestOwnedBulletUnheld(c, kind, b->x.get(), b->y.get(), speed, direction, b->owner.get(), marker);
  }
}

bool KindFiresInFull(GameBlock block) { return Build().kind_fire_in_full || block->fire_anywhere != 0; }

// A bullet without a hit entry has nothing to disable.
void DisableBulletCollisions(gp<LiveBullet> b) {
  if (const gp<HitEntry> entry(b->hit_entry.get()); entry) entry->enabled = 0;
}

// --- The kinds' shared routines ---------------------------------------------
//
// The timed speed change, the sprite drawers and the kind table's readers,
// reached through their symbols by the kinds and by guest code.

namespace kind_steps {

// With the timed motion on, the speed changes each time the countdown runs
// out (down to 0 or below), held at a positive limit; only then is the
// velocity turned to the new speed along the bullet's angle.
void AdvanceTimedMotion(GuestContext& c, gp<LiveBullet> b) {
  if (b->timed_motion.get() == 0) return;
  b->step_counter = SubWrap(b->step_counter.get(), 1);
  if (b->step_counter.get() > 0) return;

  b->step_counter = b->step_reload.get();
  const uint32_t speed = static_cast<uint16_t>(b->speed.get()) + static_cast<uint32_t>(b->speed_step.get());
  b->speed = static_cast<int16_t>(speed);
  // The limit holds from one side only: a speed below it is left alone.
  const int32_t limit = b->speed_limit.get();
  if (limit > 0 && b->speed.get() >= limit) b->speed = static_cast<int16_t>(limit);
  AimBullet(c, b);
}

// The longer record's timed motion: the same speed change, then the
// slow-down. While it lasts the speed percentage sinks by 15 a frame (to 15
// at the least) and the velocity is left as it was; after it the percentage
// climbs (or sinks) back toward 100 by 2 a frame, the velocity following it.
// The velocity is always one step faster than the percentage gives, so a
// bullet at speed 0 still drifts along its angle.
constexpr int32_t kSlowStep = 15;
constexpr int32_t kSlowestPercent = 15;
constexpr int32_t kRecoveryStep = 2;
constexpr int32_t kFullPercent = 100;

void AimAtPercent(GuestContext& c, gp<LiveBullet> b) {
  const int32_t speed = AddWrap(MulWrap(b->speed.get(), b->speed_percent.get()) / kFullPercent, 1);
  const uint32_t angle = b->angle.get() & kAngleMask;
  b->vy = MulWrap(Sine(c, angle + 128u), speed);
  b->vx = MulWrap(Sine(c, angle), speed);
}

void AdvanceSlowedTimedMotion(GuestContext& c, gp<LiveBullet> b) {
  if (b->timed_motion.get() == 0) return;
  b->step_counter = SubWrap(b->step_counter.get(), 1);
  if (b->step_counter.get() <= 0) {
    const uint32_t sum = static_cast<uint16_t>(b->speed.get()) + static_cast<uint32_t>(b->speed_step.get());
    const auto speed = static_cast<int16_t>(sum);
    b->step_counter = b->step_reload.get();
    b->speed = speed;
    const int32_t limit = b->speed_limit.get();
    if (limit > 0 && speed >= limit) b->speed = static_cast<int16_t>(limit);
    AimAtPercent(c, b);
  }

  if (b->slow_countdown.get() != 0) {
    b->speed_percent = std::max(SubWrap(b->speed_percent.get(), kSlowStep), kSlowestPercent);
    b->slow_countdown = std::max(SubWrap(b->slow_countdown.get(), 1), 0);
    return;
  }
  const int32_t percent = b->speed_percent.get();
  if (percent == kFullPercent) return;
  b->speed_percent = percent < kFullPercent ? std::min(percent + kRecoveryStep, kFullPercent)
                                            : std::max(percent - kRecoveryStep, kFullPercent);
  AimAtPercent(c, b);
}

void DrawPoolEntrySprite(GuestContext& c, gp<LiveBullet> b) {
  DrawBulletSprite(c, b, b->sprite.get() + b->frame, true);
}

// The common build's drawers add the overlay sprite of a bullet in the
// overlay mode.
void DrawCommonPoolEntrySprite(GuestContext& c, gp<LiveBullet> b) {
  DrawCommonPoolEntry(c, b, b->sprite.get() + static_cast<uint32_t>(static_cast<int32_t>(b->frame)), true);
}

void DrawPoolEntrySpriteWithFrame(GuestContext& c, gp<LiveBullet> b, uint32_t frame) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) {
    DrawCommonPoolEntry(c, b, b->sprite.get() + frame, true);
    return;
  }
  DrawBulletSprite(c, b, b->sprite.get() + frame, true);
}

uint32_t DrawPoolEntrySpriteNoFlags(GuestContext& c, gp<LiveBullet> b) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) {
    return DrawCommonPoolEntry(c, b, b->sprite.get() + static_cast<uint32_t>(static_cast<int32_t>(b->frame)), false);
  }
  return DrawSprite(c, b->sprite.get() + b->frame, b->x.get(), b->y.get(), b->layer.get()).address();
}

// The kind is not checked against the table: the callers hand the bullets'
// kind bytes.
uint32_t GetBulletKindStart(GuestContext& c, uint32_t kind) { return BulletKindOf(c, kind)->start.get(); }
uint32_t GetBulletKindUpdate(GuestContext& c, uint32_t kind) { return BulletKindOf(c, kind)->update.get(); }

}  // namespace kind_steps

ORVANE_ROUTINE_VERSIONS(sym::AdvanceTimedMotion, &BuildDescriptor::bullet_kind_steps, &kind_steps::AdvanceTimedMotion,
                        &kind_steps::AdvanceSlowedTimedMotion);
ORVANE_ROUTINE_VERSIONS(sym::DrawPoolEntrySprite, &BuildDescriptor::bullet_kind_steps, &kind_steps::DrawPoolEntrySprite,
                        &kind_steps::DrawCommonPoolEntrySprite);
XRT_GUEST_ROUTINE(sym::DrawPoolEntrySpriteWithFrame, kind_steps::DrawPoolEntrySpriteWithFrame);
XRT_GUEST_ROUTINE(sym::DrawPoolEntrySpriteNoFlags, kind_steps::DrawPoolEntrySpriteNoFlags);
XRT_GUEST_ROUTINE(sym::GetBulletKindStart, kind_steps::GetBulletKindStart);
XRT_GUEST_ROUTINE(sym::GetBulletKindUpdate, kind_steps::GetBulletKindUpdate);

}  // namespace orvane::module
