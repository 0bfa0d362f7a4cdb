#pragma once
// The kill score of a destroyed unit, in the form the library's award takes.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Credits `points` for the kill of `object` by the hit `hit`: the library's
// award takes the object, the hit and the points, or, where it keeps no
// chain, the hit and the points alone. Every kill goes through here, so that
// no caller passes the other library's form.
template <typename ObjectAddress, typename HitAddress>
uint32_t AwardKill(GuestContext& c, ObjectAddress object, HitAddress hit, uint32_t points) {
  if (Build().kill_score_from_report) return c.Call<uint32_t>(sym::AwardKillScore, hit, points);
  return c.Call<uint32_t>(sym::AwardKillScore, object, hit, points);
}

}  // namespace orvane::module
