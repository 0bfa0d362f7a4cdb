#pragma once
// The 72-byte template a bullet request carries: the bullet system copies it
// into the new bullet (its first words at +124 to +131, the rest from +52 on,
// 44 bytes further than in the template).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct BulletTemplate {
  be<uint32_t> owner;         // the new bullet's owner object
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

}  // namespace orvane::module
