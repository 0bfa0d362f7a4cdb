// The aim and approach speed of a point that closes in on a target: the
// heading toward the target and a speed that the module's distance speed
// table (the one part-layout library C seeks its arm's hand with) gives by
// the distance still to go, in whole pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

// The table's last entry serves every distance of 23 pixels or more.
constexpr int64_t kLastApproachSpeed = 23;

void AimAndApproachSpeed(GuestContext& c, int32_t target_x, int32_t target_y, int32_t x, int32_t y,
                         gp<be<int32_t>> speed, gp<be<uint32_t>> angle) {
  if (angle) *angle = c.Call<uint32_t>(sym::AngleStep, target_x, target_y, x, y);

  // The distance is taken in full width: a sum past the 32-bit range still
  // reads the table's last entry, never a word before the table.
  const int64_t dx = std::llabs(int64_t{target_x} - x);
  const int64_t dy = std::llabs(int64_t{target_y} - y);
  const int64_t d = dx < dy ? dy + dx / 2 : dx + dy / 2;
  const uint32_t k = static_cast<uint32_t>(std::min(d >> 16, kLastApproachSpeed));
  *speed = static_cast<int32_t>(Word(c, sym::DistanceSpeedTable, k).get());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AimAndApproachSpeed, AimAndApproachSpeed);

}  // namespace orvane::module
