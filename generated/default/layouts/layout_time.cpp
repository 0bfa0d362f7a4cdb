// Putting a layout at a time: the time itself, never below the start, and
// the key time, never past the end frame; the next step then seeks its keys
// and reports no movement.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/static_blocks.h"

namespace orvane::main_image {

void SetLayoutTime(GuestContext& c, gp<AnimatedLayout> layout, float t) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  // A NaN starts at the beginning too.
  layout->time = t > zero ? t : zero;
  const float end = float(layout->end_frame.get());
  layout->key_time = end > layout->time.get() ? layout->time.get() : end;
  layout->time_set = 1;
  layout->seek_request = 1;
}

XRT_GUEST_ROUTINE(sym::SetLayoutTime, SetLayoutTime);

}  // namespace orvane::main_image
