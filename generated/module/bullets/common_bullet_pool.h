#pragma once
// The first character's normal style keeps its enemy bullets in the same
// pool as the other styles, with longer records: a hit can slow a bullet
// down for a few frames or put it into the overlay mode (a tinted bullet
// with a second sprite on top that sheds effects, brakes, turns back and
// speeds up again), and the pool counts its running and overlay bullets each
// frame. These are that style's versions of the pool's routines; the base
// routines hand over to them where the build's `bullet_pool` says so.

#include <cstdint>

#include "generated/module/bullets/bullet_manager.h"

namespace orvane::module {

// The words of the longer record that only this style has.
struct CommonBulletWords {
  be<int32_t> slow_frames;        // +152: frames of slow-down left
  be<int32_t> overlay;            // +156: non-zero: the overlay mode
  be<int32_t> speed_percent;      // +160: 100 = nominal speed
  be<int16_t> effect_count;       // +164: frames to the next shed effect
  be<int16_t> effect_period;      // +166
  be<int16_t> turn_count;         // +168: frames to the next braking step
  be<int16_t> turn_period;        // +170
  be<int32_t> effect_kind;        // +172
  be<int32_t> cycle_count;        // +176: effects shed since the last kind-5 one
  be<int32_t> cycle_length;       // +180
  be<int32_t> cycle_on;           // +184: non-zero: kinds 4 and 5 alternate
  be<int32_t> overlay_sprite;     // +188: the overlay sprite is this + 372
  be<int32_t> hits;               // +192: hits taken, at most 100
  be<int32_t> splinter_cooldown;  // +196: hits before the next splinter
  be<int32_t> hit_timer;          // +200: non-zero after the first hit, counts down
  uint8_t unknown_204[8];
  uint8_t spawn_frame;  // +212: the burst frame whose effect spawns
  uint8_t unknown_213[3];
};
XRT_CHECK_SIZE(CommonBulletWords, 216 - 152);

inline CommonBulletWords& CommonWords(gp<LiveBullet> b) { return *gp<CommonBulletWords>(b.address() + 152).get(); }

// The style's routines, each the body that its base routine runs in the
// style's build.
void ResetCommonBulletPool(GuestContext& c, uint32_t owner);
void SetCommonRequestWord(GuestContext& c, uint32_t value, uint32_t tag, uint32_t force);
uint32_t EmitCommonBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                          uint32_t bullet_template, uint16_t attribute);
uint32_t CommonBulletMessage(GuestContext& c, uint32_t message, gp<LiveBullet> b);
void StepCommonBulletPool(GuestContext& c);
uint32_t StepCommonCancelledBullet(GuestContext& c, gp<LiveBullet> b);
uint32_t DrawCommonPoolEntry(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool flagged);
// The item mode's proximity callbacks, which measure from the source's
// current element: the closest approach, the level rating and the level
// that the rating raises for every player.
void TrackBulletClosestApproach(GuestContext& c, uint32_t source, gp<LiveBullet> b);
void RateBulletProximity(GuestContext& c, uint32_t source, gp<LiveBullet> b);

// The overlay mode's effect period for a mode, a target variant and a hit
// count, and the splinter cooldown limit of a mode.
int32_t OverlayEffectPeriod(uint32_t mode, uint32_t selector, int32_t hits);
int32_t SplinterCooldown(uint32_t mode, int32_t hits);

}  // namespace orvane::module
