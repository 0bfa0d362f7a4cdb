// The steps that the emitter and shooter bullet kinds share.

#include "generated/module/bullets/kind_steps.h"

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace kind_steps {

// A trail is drawn from this speed on, 24 more per step of the game mode.
constexpr int32_t kTrailSpeed = 42;
constexpr int32_t kTrailSpeedPerMode = 24;

void AdvanceTimer(gp<LiveBullet> b, int32_t (*next_frame)(int32_t, int32_t), int32_t cap) {
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer >= 0) return;
  b->timer = b->timer_reload;
  b->frame = static_cast<int8_t>(next_frame(b->frame, cap));
}

int32_t MaskedFrame(int32_t frame, int32_t) { return (frame + 1) & 3; }

// A negative frame counts up toward 0 without wrapping.
int32_t CappedFrame(int32_t frame, int32_t cap) {
  const int32_t next = static_cast<int8_t>(frame + 1);
  return next >= cap ? 0 : next;
}

}  // namespace kind_steps

void MoveKindBullet(gp<LiveBullet> b) {
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());
}

void AnimateMasked(gp<LiveBullet> b) { kind_steps::AdvanceTimer(b, &kind_steps::MaskedFrame, 0); }
void AnimateCapped(gp<LiveBullet> b, int32_t cap) { kind_steps::AdvanceTimer(b, &kind_steps::CappedFrame, cap); }

void DrawWithSpeedTrail(GuestContext& c, gp<LiveBullet> b) {
  c.Call(sym::DrawPoolEntrySprite, b.address());
  DrawSpeedTrail(c, b,
                 AddWrap(MulWrap(static_cast<int32_t>(Word(c, sym::BulletModeWord).get()),
                                 kind_steps::kTrailSpeedPerMode),
                         kind_steps::kTrailSpeed),
                 std::nullopt);
}

void DrawSpeedTrail(GuestContext& c, gp<LiveBullet> b, int32_t from_speed, std::optional<uint32_t> tint) {
  if (b->speed.get() < from_speed || b->trail_length <= 0) return;

  const int32_t count = static_cast<int32_t>(Word(c, sym::TrailFadeCount).get());
  const int32_t step = static_cast<int32_t>(Word(c, sym::TrailFadeStep).get());
  const int32_t fade_base = static_cast<int32_t>(Word(c, sym::TrailFadeBase).get());
  const uint32_t id = static_cast<uint32_t>(b->sprite.get() + b->frame);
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
    MirrorSprite(image, b->flags);
  }
}

bool FullEnemyFire(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

bool ReducedFireAllows(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get() % 3 == 0; }

namespace kind_steps {

// Requests one bullet with a template of the owner and, where given, a timed
// speed step; the request, or 0 (fire held, or the pool full).
uint32_t RequestBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed, uint32_t direction,
                       uint32_t owner, const TimedStep* step) {
  if (Word(c, sym::NoFireTimer).get() != 0) return 0;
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

}  // namespace kind_steps

void RequestTimedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, const TimedStep& step) {
  kind_steps::RequestBullet(c, kind, x, y, speed, direction, step.owner, &step);
}

void RequestOwnedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, uint32_t owner, int16_t layer_offset) {
  const gp<BulletRequest> request(kind_steps::RequestBullet(c, kind, x, y, speed, direction, owner, nullptr));
  if (request) request->layer_offset = layer_offset;
}

// A bullet without a hit entry has nothing to disable.
void DisableBulletCollisions(gp<LiveBullet> b) {
  if (const gp<HitEntry> entry(b->hit_entry.get()); entry) entry->enabled = 0;
}

}  // namespace orvane::module
