#pragma once
// What the two-bar attacker's routines share beyond its work area: the way
// from its record to the work area, its countdowns and its gun points.

#include <cstdint>

#include "generated/module/enemies/unit29_132_work.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

inline gp<Unit29_132Work> TwoBarWorkOf(gp<ObjectRecord> object) {
  return gp<Unit29_132Work>(object->work_address);
}

// A countdown that runs out when it goes below 0; the caller then reloads it.
inline bool TwoBarCountdownRunsOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// The gun points on either side and the centre gun, from the centre.
inline constexpr int32_t kTwoBarGunSideX = 32 * kUnit;
inline constexpr int32_t kTwoBarGunY = 16 * kUnit;
inline constexpr int32_t kTwoBarCentreGunY = -4 * kUnit;

}  // namespace orvane::module
