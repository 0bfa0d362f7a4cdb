#pragma once
// The kill score of the enemies that add it themselves instead of through
// the kill score routine, in the libraries where they do.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"

namespace orvane::module {

inline constexpr uint32_t kOwnScoreUnscoredFlag = 0x400;
inline constexpr uint32_t kOwnScoreTenthFlag = 0x20;

// Nothing for a hit flagged unscored, a tenth of the points for one flagged
// so, credited to the player the hit came from (none without one).
inline void AddOwnKillScore(GuestContext& c, gp<HitRecord> hit, uint32_t points) {
  const uint32_t flags = hit->flags;
  if ((flags & kOwnScoreUnscoredFlag) != 0) return;
  if ((flags & kOwnScoreTenthFlag) != 0) points /= 10;
  if (hit->source.get() != 0) c.Call<uint32_t>(sym::AddScore, hit->source.get(), points, 0u);
}

}  // namespace orvane::module
