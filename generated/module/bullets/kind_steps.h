#pragma once
// What the bullet kinds share: their view of the kind words, the start of a
// kind (its start sprite and look), the steps of their updates (move,
// countdowns, animate, draw, afterimage trail), the direct request of one
// bullet with a template, the reduced-fire gate and the switch that takes a
// bullet out of the collisions.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/live_bullet.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"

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

// How a kind starts: the start sprite step it takes (none, or the one that
// leaves the bullet's direction frame at +12, drawing its flash on the
// bullet's layer or the one above), and its look built on that direction
// frame f: base sprite sprite_steps x f + sprite (f / 2 in place of f where
// two neighbouring direction frames share a base), its animation reload,
// and the word +188 it marks (0: none) in the library whose bullet drawing
// reads that word.
enum class KindStart : uint8_t { kNone, kSprite, kSpriteRaised };
struct KindLook {
  KindStart start;
  uint32_t sprite_steps;
  bool paired;
  uint32_t sprite;
  int8_t reload;
  uint32_t word_188;
};
// The start step, then the look; the kind words, for the kind's own further
// writes. A kind without the start step also leaves the collisions.
gp<BulletKindWords> BeginKind(GuestContext& c, gp<LiveBullet> b, const KindLook& look);

// Moves the bullet by its velocity.
void MoveKindBullet(gp<LiveBullet> b);
// Counts `countdown` down; true when it has fallen below 0 (it is then
// reloaded).
bool CountdownFallsBelowZero(be<int32_t>& countdown, int32_t reload);

// How a kind's animation picks the frame after f in a cycle of `length`
// frames: the signed remainder of f + 1, f + 1 restarting at 0 once it
// reaches the length, or f + 1 masked bitwise (a length of 4 or 8). They
// differ only for a frame outside the cycle.
enum class CycleRule : uint8_t { kRemainder, kRestart, kMask };
struct FrameCycle {
  CycleRule rule;
  int32_t length;
};
// Counts the animation timer down; when it runs out it is reloaded and the
// frame advances by the cycle.
void Animate(gp<LiveBullet> b, FrameCycle cycle);
void AnimateMasked(gp<LiveBullet> b);
void AnimateCapped(gp<LiveBullet> b, int32_t cap);

// The bullet's sprite id through a frame table: its base plus the table's
// offset for its frame (six 16-bit or eight 32-bit offsets).
uint32_t SixFrameSprite(const GuestContext& c, gp<LiveBullet> b);
uint32_t EightFrameSprite(const GuestContext& c, gp<LiveBullet> b);
// Draws sprite `id` at the bullet on its layer, mirrored or not by the
// bullet's flip code; the id.
uint32_t DrawBulletSprite(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool mirrored);
// The six-frame draw: the animation through the six-frame table, drawn
// mirrored; the id drawn.
uint32_t DrawSixFrames(GuestContext& c, gp<LiveBullet> b);

// Draws the bullet at its frame, then its speed trail: fading images one,
// two, ... frames' travel behind it, when it is fast enough for the mode.
void DrawWithSpeedTrail(GuestContext& c, gp<LiveBullet> b);
// The same by the library's afterimage rule (`DrawAfterimages`).
void DrawWithAfterimages(GuestContext& c, gp<LiveBullet> b);
// The afterimages of sprite `id` by the library's rule: the shared speed
// trail from the mode's speed, or the tinted one from a fixed speed, which
// the bullet's word +156 holds back; mirrored or not by the flip code.
void DrawAfterimages(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool mirrored);
// The speed trail alone, drawn from `from_speed` on; a tinted trail gives
// each image the colour word too.
void DrawSpeedTrail(GuestContext& c, gp<LiveBullet> b, uint32_t id, int32_t from_speed, std::optional<uint32_t> tint,
                    bool mirrored);

// After a bullet's own sprite `own` (0 when none was queued): a marked one
// (word +156 set) has its own sprite tinted and the overlay sprite (word
// +188 + 372) drawn over it.
void DrawHighlightOverlay(GuestContext& c, gp<LiveBullet> b, gp<SpriteCommand> own);
// The same, in the library that highlights marked bullets only.
void DrawHighlight(GuestContext& c, gp<LiveBullet> b, gp<SpriteCommand> own);

// Minus the speed bonus every new bullet gets: the speed that cancels it.
int32_t NegatedSpeedBias(const GuestContext& c);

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

// A kind's shot of `kind` from the bullet, `marker` written into the
// request: through the checked firing member (no shot while the firing-mode
// byte is clear and the bullet high on the screen), or, in the libraries
// whose kinds fire in full, requested directly with only the held-fire word
// to stop it.
void FireKindShot(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t direction,
                  int16_t marker);
// The same kind's two shots from the bullet along `first` and `second`: as
// two checked shots, or, where the kinds fire in full, as a pair that the
// held-fire word stops as a whole.
void FireKindPair(GuestContext& c, gp<LiveBullet> b, uint32_t kind, int32_t speed, uint32_t first,
                  uint32_t second, int16_t marker);
// Whether the kinds fire in full: the firing-mode byte of the game block
// `block` (the bullet's own, or the current one), or always.
bool KindFiresInFull(GameBlock block);

// Takes the bullet out of the collision pass (its hit entry disabled).
void DisableBulletCollisions(gp<LiveBullet> b);

namespace kind_steps {
// The bullet's sprite at its frame without its flip code; in the pool that
// highlights marked bullets, with the overlay of a marked one. The sprite
// entry, or 0.
uint32_t DrawPoolEntrySpriteNoFlags(GuestContext& c, gp<LiveBullet> b);
}  // namespace kind_steps

}  // namespace orvane::module
