#pragma once
// An enemy bullet in flight, as the bullet manager makes it from a request
// and its kind routines move, animate and draw it; and the direction table
// that gives a bullet its sprite row and flip code by its angle.

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct LiveBullet {
  uint8_t unknown_0[8];
  uint8_t state;           // 1 new, 2 running
  uint8_t kind;
  uint8_t flags;           // sprite flip code, ORed into the sprite header from bit 26
  int8_t frame;            // added to the base sprite
  be<uint16_t> sprite;     // base sprite id
  be<uint16_t> sprite_mode;
  be<int16_t> layer;
  uint8_t unknown_18[2];
  be<int32_t> x;           // 16.16
  be<int32_t> y;
  be<int32_t> vx;
  be<int32_t> vy;
  be<int16_t> speed;
  be<int16_t> requested_speed;
  int8_t timer;
  int8_t timer_reload;
  uint8_t unknown_42;
  int8_t trail_length;
  uint8_t unknown_44[2];
  uint8_t bounded;         // 1: freed once it leaves the screen
  uint8_t unknown_47[3];
  be<uint16_t> angle;
  // From the request's template.
  be<int32_t> speed_step;
  be<int32_t> step_counter;
  be<int32_t> step_reload;
  be<int32_t> speed_limit;
  be<int32_t> turn_interval;
  be<int32_t> level;       // fade level (fade-fire kind); turn countdown (turning kind)
  be<int32_t> phase;       // fade phase, 0 rising, 1 falling; turns left (turning kind)
  be<int32_t> low;         // lowest frame (fade-fire); layer offset (turning); kind fired (countdown)
  be<int32_t> fire_speed;  // speed argument of the bullet fired (countdown kind)
  uint8_t unknown_88[16];
  be<int32_t> fire_layer;  // layer argument of the bullet fired (countdown kind)
  be<int32_t> glow;        // fade level (countdown kind)
  be<int32_t> turn_step;
  uint8_t unknown_116[8];
  be<uint16_t> timed_motion;  // non-zero: the timed speed step runs
  be<uint16_t> template_word_4;
  be<uint32_t> owner;
  be<uint32_t> game_block;
  uint8_t unknown_136[4];
  be<uint32_t> hit_entry;  // the bullet's entry of the hit registry, or 0
  uint8_t unknown_144[12];
  be<uint32_t> word_156;   // while set, one library's delayed-turn kind draws no trail
  uint8_t unknown_160[28];
  be<uint32_t> word_188;
};
XRT_CHECK_OFFSET(LiveBullet, state, 8);
XRT_CHECK_OFFSET(LiveBullet, sprite, 12);
XRT_CHECK_OFFSET(LiveBullet, layer, 16);
XRT_CHECK_OFFSET(LiveBullet, x, 20);
XRT_CHECK_OFFSET(LiveBullet, vy, 32);
XRT_CHECK_OFFSET(LiveBullet, speed, 36);
XRT_CHECK_OFFSET(LiveBullet, timer, 40);
XRT_CHECK_OFFSET(LiveBullet, trail_length, 43);
XRT_CHECK_OFFSET(LiveBullet, bounded, 46);
XRT_CHECK_OFFSET(LiveBullet, angle, 50);
XRT_CHECK_OFFSET(LiveBullet, speed_step, 52);
XRT_CHECK_OFFSET(LiveBullet, speed_limit, 64);
XRT_CHECK_OFFSET(LiveBullet, level, 72);
XRT_CHECK_OFFSET(LiveBullet, low, 80);
XRT_CHECK_OFFSET(LiveBullet, fire_speed, 84);
XRT_CHECK_OFFSET(LiveBullet, fire_layer, 104);
XRT_CHECK_OFFSET(LiveBullet, glow, 108);
XRT_CHECK_OFFSET(LiveBullet, turn_step, 112);
XRT_CHECK_OFFSET(LiveBullet, timed_motion, 124);
XRT_CHECK_OFFSET(LiveBullet, owner, 128);
XRT_CHECK_OFFSET(LiveBullet, game_block, 132);
XRT_CHECK_OFFSET(LiveBullet, hit_entry, 140);
XRT_CHECK_OFFSET(LiveBullet, word_156, 156);
XRT_CHECK_OFFSET(LiveBullet, word_188, 188);
// The view ends with the last word a kind routine uses.
XRT_CHECK_SIZE(LiveBullet, 192);

// A bullet's entry of the direction table: 64 directions of 8 angle units,
// the nearest one taken.
struct BulletDirection {
  uint32_t sprite;  // the direction's sprite step
  uint8_t flags;
};
inline BulletDirection BulletDirectionOf(const GuestContext& c, uint32_t angle) {
  const uint32_t index = ((angle + 4) >> 3) & 63;
  const uint32_t entry = c.Address(sym::BulletDirectionTable) + 4 * index;
  return {gp<be<uint16_t>>(entry)->get(), static_cast<uint8_t>(gp<be<uint16_t>>(entry + 2)->get())};
}

// The bullet's velocity for its speed along its angle.
inline void AimBullet(const GuestContext& c, gp<LiveBullet> b) {
  const int32_t speed = b->speed.get();
  b->vx = MulWrap(speed, Sine(c, b->angle.get()));
  b->vy = MulWrap(speed, Sine(c, b->angle.get() + 128u));
}

}  // namespace orvane::module
