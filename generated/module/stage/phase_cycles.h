#pragma once
// What the phase cycles of the composite owners share beside the phase
// task's frame (tasks/phase_task.h): the points of cycle B's curves and the small counting steps of both cycles.

#include <cstdint>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/phase_task.h"

namespace orvane::module {

inline constexpr uint32_t kCycleBCurvePoints = 9;

// A countdown that runs out when it goes below 0: it then takes `reload`.
inline bool RunsOut(be<int32_t>& countdown, int32_t reload) {
  countdown = countdown.get() - 1;
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

// The module seed advanced once, as `RandomInt` advances it.
inline uint32_t AdvanceSeed(const GuestContext& c) {
  be<uint32_t>& seed = Word(c, sym::RandomSeed);
  seed = seed.get() * 1103515245u + 12345u;
  return seed.get();
}

// Whole pixels as a 16.16 position.
inline int32_t Pixels(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

}  // namespace orvane::module
