#pragma once
// The 72-byte template a bullet request carries: the bullet system copies it
// into the new bullet (its first words at +124 to +131, the rest from +52 on,
// 44 bytes further than in the template); and the pool's request that
// carries it.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct BulletTemplate {
  be<uint32_t> owner;  // the new bullet's owner object
  be<uint16_t> word_4;
  be<uint16_t> timed_motion;  // non-zero: the timed speed step runs
  be<int32_t> speed_step;     // added to the speed each time the countdown runs out
  be<int32_t> step_counter;   // first countdown
  be<int32_t> step_reload;    // countdown reload
  be<int32_t> speed_limit;    // 0 or below: no limit
  be<int32_t> kind_words[12];
};
XRT_CHECK_OFFSET(BulletTemplate, timed_motion, 6);
XRT_CHECK_OFFSET(BulletTemplate, speed_limit, 20);
XRT_CHECK_OFFSET(BulletTemplate, kind_words, 24);
XRT_CHECK_SIZE(BulletTemplate, 72);

// A request of the bullet pool, as the bullet system turns it into a bullet
// (or a pattern of them: ways of fans, each direction at a number of speeds)
// on its next frame.
struct BulletRequest {
  uint8_t state;  // 1 one bullet, 2 a fan
  uint8_t kind;
  uint8_t unknown_2[2];
  be<int32_t> x;
  be<int32_t> y;
  be<int16_t> speed;
  be<uint16_t> direction;
  be<int16_t> layer_offset;  // from the bullet layer (the bullets' priority argument)
  be<uint16_t> fan_count;    // bullets per way
  be<uint16_t> fan_spacing;  // angle between the bullets of a way
  be<uint16_t> ways;
  be<uint16_t> way_spacing;  // angle between the ways
  be<uint16_t> speed_steps;  // bullets at rising speeds for each direction
  be<int16_t> speed_increment;
  uint8_t unknown_30[2];
  be<uint32_t> has_template;
  BulletTemplate bullet_template;
};
XRT_CHECK_OFFSET(BulletRequest, layer_offset, 16);
XRT_CHECK_OFFSET(BulletRequest, ways, 22);
XRT_CHECK_OFFSET(BulletRequest, speed_increment, 28);
XRT_CHECK_OFFSET(BulletRequest, has_template, 32);
XRT_CHECK_OFFSET(BulletRequest, bullet_template, 36);
XRT_CHECK_SIZE(BulletRequest, 108);

}  // namespace orvane::module
