#pragma once
// What the emitter and shooter bullet kinds share: their view of the kind
// words, the steps of their updates (move, animate, draw, speed trail), the
// direct request of one bullet with a template, the reduced-fire gate and
// the switch that takes a bullet out of the collisions.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/live_bullet.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// A bullet's kind words from +64 on, as the emitter and shooter kinds use
// them: each kind gives them a meaning of its own (their inits set them,
// partly over what the bullet's template brought).
struct BulletKindWords {
  be<int32_t> word_64;
  be<int32_t> word_68;
  be<int32_t> word_72;
  be<int32_t> word_76;
  be<int32_t> word_80;
  be<int32_t> word_84;
  be<int32_t> word_88;
  be<int32_t> word_92;
  be<int32_t> word_96;
  be<int32_t> word_100;
  be<int32_t> word_104;
  be<int32_t> word_108;
  be<int32_t> word_112;
};
XRT_CHECK_SIZE(BulletKindWords, 52);
inline constexpr uint32_t kBulletKindWords = 64;  // where they start in the bullet
static_assert(kBulletKindWords == offsetof(LiveBullet, speed_limit));

inline gp<BulletKindWords> KindWordsOf(gp<LiveBullet> b) {
  return gp<BulletKindWords>(b.address() + kBulletKindWords);
}

// A fixed base sprite id of these kinds in the library in force.
inline uint16_t KindSprite(uint32_t base_id) {
  return static_cast<uint16_t>(base_id + static_cast<uint32_t>(Build().bullet_kind_sprite_shift));
}

// The direction `offset` angle units off the bullet's flight, as the
// firing routines take it (16 bits).
inline uint32_t Beside(gp<LiveBullet> b, int32_t offset) {
  return (b->angle.get() + static_cast<uint32_t>(offset)) & 0xFFFF;
}

// Moves the bullet by its velocity.
void MoveKindBullet(gp<LiveBullet> b);
// Counts the animation timer down; when it runs out it is reloaded and the
// frame advances, masked to four frames or capped (0 once it reaches `cap`).
void AnimateMasked(gp<LiveBullet> b);
void AnimateCapped(gp<LiveBullet> b, int32_t cap);
// Draws the bullet at its frame, then its speed trail: fading images one,
// two, ... frames' travel behind it, when it is fast enough for the mode.
void DrawWithSpeedTrail(GuestContext& c, gp<LiveBullet> b);
// The speed trail alone, drawn from `from_speed` on; a tinted trail gives
// each image the colour word too.
void DrawSpeedTrail(GuestContext& c, gp<LiveBullet> b, int32_t from_speed, std::optional<uint32_t> tint);

// Whether enemies fire in full (the game block's firing-mode byte set).
bool FullEnemyFire(const GuestContext& c);
// The reduced-fire gate: with reduced fire a shot goes out only on every
// third frame.
bool ReducedFireAllows(const GuestContext& c);

// What a directly requested bullet carries in its template.
struct TimedStep {
  uint32_t owner;
  int32_t step, first_countdown, reload, limit;
};
// Requests one bullet from the pool with a template of a timed speed step;
// nothing while enemy fire is held, and nothing when the pool is full.
void RequestTimedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, const TimedStep& step);
// Requests one bullet from the pool with a template of which only the owner
// is set (no timed step), at `layer_offset` from the bullet layer; nothing
// while enemy fire is held, and nothing when the pool is full.
void RequestOwnedBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t direction, uint32_t owner, int16_t layer_offset);

// Takes the bullet out of the collision pass (its hit entry disabled).
void DisableBulletCollisions(gp<LiveBullet> b);

}  // namespace orvane::module
