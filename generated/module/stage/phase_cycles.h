#pragma once
// What the phase cycles of the composite owners share beside the phase
// task's frame (tasks/phase_task.h): cycle B's view of its owner's work
// area and the small counting steps of both cycles.

#include <cstdint>

#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/phase_task.h"

namespace orvane::module {

// A satellite of cycle B: held on one of the owner's two curves until it is
// released toward the owner's target.
struct CycleBSatellite {
  be<uint32_t> released;   // 0 = held in formation
  be<int32_t> delay;       // frames until the release
  be<uint32_t> direction;  // of flight, set on release
  be<int32_t> x, y;        // the held position
};
XRT_CHECK_SIZE(CycleBSatellite, 20);

inline constexpr uint32_t kCycleBSatellites = 18;
inline constexpr uint32_t kCycleBCurvePoints = 9;

// The fields of cycle B's owner's work area that the cycle reads and writes.
struct CycleBOwnerWork {
  uint8_t owner_owned_0[8];
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t owner_owned_24[2448];
  CycleBSatellite satellites[kCycleBSatellites];  // curve 1, then curve 2
  uint8_t owner_owned_2832[10572];
  be<int32_t> curve2_start_x, curve2_start_y;
  uint8_t owner_owned_13412[80];
  be<int32_t> curve2_end_x, curve2_end_y;
  uint8_t owner_owned_13500[2028];
  be<uint32_t> swing_angle;
  be<uint32_t> aim_angle;
  be<uint32_t> releasing;
};
XRT_CHECK_OFFSET(CycleBOwnerWork, satellites, 2472);
XRT_CHECK_OFFSET(CycleBOwnerWork, curve2_start_x, 13404);
XRT_CHECK_OFFSET(CycleBOwnerWork, curve2_end_x, 13492);
XRT_CHECK_OFFSET(CycleBOwnerWork, swing_angle, 15528);
XRT_CHECK_OFFSET(CycleBOwnerWork, releasing, 15536);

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
inline int32_t Pixels(int32_t whole) {
  return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
}

}  // namespace orvane::module
