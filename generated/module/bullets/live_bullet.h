#pragma once
// An enemy bullet in flight, as the bullet manager makes it from a request,
// its kind routines move, animate and draw it and the dying step ends it;
// and the direction table that gives a bullet its sprite row and flip code
// by its angle.

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct LiveBullet {
  be<uint32_t> next;         // the active list, in creation order (0 at the tail)
  be<uint32_t> previous;     // 0 at the head
  uint8_t state;             // 0 free, 1 new, 2 running, 3 dying
  uint8_t kind;              // its routines' row of the bullet kind table
  uint8_t flags;             // sprite flip code, ORed into the sprite header from bit 26
  int8_t frame;              // added to the base sprite; the dying burst's frame (signed, as
                             // the record has it, also where a kind routine counts it down)
  be<uint16_t> sprite;       // base sprite id
  be<uint16_t> sprite_mode;  // the dying burst's base sprite (2719 unless a kind changes it)
  be<int16_t> layer;
  uint8_t unknown_18[2];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int32_t> vx;
  be<int32_t> vy;
  be<int16_t> speed;
  be<int16_t> requested_speed;  // the request's speed with the pool's bonuses
  int8_t timer;         // signed, as the record has it: a reload above 127 runs out at once
  int8_t timer_reload;
  int8_t effect_kind;  // spawned as the dying burst reaches frame 12; negative: none
  int8_t trail_length;
  uint8_t created;      // 1 from its creation on
  uint8_t number_mode;  // non-zero: it dies showing a number that counts up
  uint8_t bounded;      // 1: freed once it leaves the screen
  uint8_t unknown_47[3];
  be<uint16_t> angle;
  // From the request's template; a bullet dying with a number keeps the
  // number's words in the first five.
  union {
    be<int32_t> speed_step;
    be<int32_t> shown_number;
  };
  union {
    be<int32_t> step_counter;
    be<int32_t> number_hold;  // frames before the number fades
  };
  union {
    be<int32_t> step_reload;
    be<int32_t> number_flight;  // frames before the number's effect
  };
  union {
    be<int32_t> speed_limit;
    be<int32_t> number_fade;  // 256 opaque, 0 gone
  };
  union {
    be<int32_t> turn_interval;
    be<int32_t> number_target;  // the value the number counts up to
  };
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
  be<uint32_t> effect_argument;  // the player record the dying burst's effect is for, or 0
  be<uint32_t> hit_entry;        // the bullet's entry of the hit registry, or 0
  be<uint16_t> base_layer;       // 213, the layer its priority counts from
  be<uint16_t> priority;         // the request's priority argument
  uint8_t unknown_148[4];
  // The longer record's slow-down: frames of it left, and the speed in per
  // cent of the bullet's own (100 normally; the timed speed change applies it).
  be<int32_t> slow_countdown;
  be<uint32_t> word_156;  // set: the bullet is marked (highlighted, without afterimages, in one library)
  be<int32_t> speed_percent;
  uint8_t unknown_164[24];
  be<uint32_t> word_188;
  uint8_t unknown_192[20];
  uint8_t dying_mark;  // set as it starts dying, in the library with the longer record
  uint8_t unknown_213[3];
};
XRT_CHECK_OFFSET(LiveBullet, previous, 4);
XRT_CHECK_OFFSET(LiveBullet, state, 8);
XRT_CHECK_OFFSET(LiveBullet, sprite, 12);
XRT_CHECK_OFFSET(LiveBullet, layer, 16);
XRT_CHECK_OFFSET(LiveBullet, x, 20);
XRT_CHECK_OFFSET(LiveBullet, vy, 32);
XRT_CHECK_OFFSET(LiveBullet, speed, 36);
XRT_CHECK_OFFSET(LiveBullet, timer, 40);
XRT_CHECK_OFFSET(LiveBullet, effect_kind, 42);
XRT_CHECK_OFFSET(LiveBullet, trail_length, 43);
XRT_CHECK_OFFSET(LiveBullet, created, 44);
XRT_CHECK_OFFSET(LiveBullet, bounded, 46);
XRT_CHECK_OFFSET(LiveBullet, angle, 50);
XRT_CHECK_OFFSET(LiveBullet, speed_step, 52);
XRT_CHECK_OFFSET(LiveBullet, number_flight, 60);
XRT_CHECK_OFFSET(LiveBullet, speed_limit, 64);
XRT_CHECK_OFFSET(LiveBullet, number_target, 68);
XRT_CHECK_OFFSET(LiveBullet, level, 72);
XRT_CHECK_OFFSET(LiveBullet, low, 80);
XRT_CHECK_OFFSET(LiveBullet, fire_speed, 84);
XRT_CHECK_OFFSET(LiveBullet, fire_layer, 104);
XRT_CHECK_OFFSET(LiveBullet, glow, 108);
XRT_CHECK_OFFSET(LiveBullet, turn_step, 112);
XRT_CHECK_OFFSET(LiveBullet, timed_motion, 124);
XRT_CHECK_OFFSET(LiveBullet, owner, 128);
XRT_CHECK_OFFSET(LiveBullet, game_block, 132);
XRT_CHECK_OFFSET(LiveBullet, effect_argument, 136);
XRT_CHECK_OFFSET(LiveBullet, hit_entry, 140);
XRT_CHECK_OFFSET(LiveBullet, base_layer, 144);
XRT_CHECK_OFFSET(LiveBullet, priority, 146);
XRT_CHECK_OFFSET(LiveBullet, slow_countdown, 152);
XRT_CHECK_OFFSET(LiveBullet, word_156, 156);
XRT_CHECK_OFFSET(LiveBullet, speed_percent, 160);
XRT_CHECK_OFFSET(LiveBullet, word_188, 188);
XRT_CHECK_OFFSET(LiveBullet, dying_mark, 212);
// The longer record; the words from +148 on exist only there (the manager's
// records are BulletManager::RecordSize() apart).
XRT_CHECK_SIZE(LiveBullet, 216);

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
