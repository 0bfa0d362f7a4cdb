#pragma once
// The growth of a ring formation: the rings whose work areas keep the same
// words (growth state, radius and its full size, mode, speed and its top,
// centre, speed countdown and its period) at offsets of their own share it.

#include <algorithm>
#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline constexpr int32_t kRingGrowStep = 8;

// While growing (state 0) the radius widens a step a frame up to its full
// size and, outside mode 2, the speed rises by 1 a frame up to its top; a
// full radius or a centre above the screen ends the growth. Grown (state 1)
// the radius stays full and the speed rises by 1 each time its countdown
// runs out. Other states change nothing.
template <typename Work>
void GrowRing(Work& w) {
  using xrt::kit::AddWrap;
  using xrt::kit::SubWrap;
  const int32_t radius = AddWrap(w.radius.get(), kRingGrowStep);
  switch (w.growth.get()) {
    case 0:
      w.radius = radius;
      if (radius > w.full_radius.get()) {
        w.radius = w.full_radius.get();
        w.growth = 1;
      }
      if (w.mode.get() != 2) w.speed = std::min(AddWrap(w.speed.get(), 1), w.top_speed.get());
      if (w.y.get() < 0) w.growth = 1;
      break;
    case 1:
      w.radius = std::min(radius, w.full_radius.get());
      w.speed_countdown = SubWrap(w.speed_countdown.get(), 1);
      if (w.speed_countdown.get() < 0) {
        w.speed = AddWrap(w.speed.get(), 1);
        w.speed_countdown = w.speed_period.get();
      }
      break;
    default:
      break;
  }
}

// Runs the growth step of the ring object `object` that its library keeps at
// the segment ring's growth symbol, where the fourth character's formation
// has a step of its own. Every library's takes the object (the fourth
// character's as its record, the others' as a word); every growth step of
// a ring's frame goes through here.
inline void StepRingGrowth(GuestContext& c, uint32_t object) { c.Call(sym::SegmentRingGrow, object); }

}  // namespace orvane::module
