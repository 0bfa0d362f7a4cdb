#pragma once
// What the drifting shooter pod and the shadowed drifters share: a straight
// flight along a heading that drifts with a scroll layer, and the play-area
// test that ends it.

#include <cstdint>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The scroll layer whose drift carries these objects.
inline constexpr uint32_t kDrifterLayer = 3;
// The spawn words (record +132, +136) of a drifter's speed and heading.
inline constexpr uint32_t kDrifterSpeedParameter = 3;
inline constexpr uint32_t kDrifterHeadingParameter = 4;

// The flight a spawned drifter starts with: its record, the spawn point,
// the drift layer, and the speed and heading of its spawn words.
template <typename Work>
void StartDrifterFlight(Work& w, gp<ObjectRecord> object) {
  w.owner = object.address();
  w.x = object->x.get();
  w.y = object->y.get();
  w.drift_layer = kDrifterLayer;
  w.speed = static_cast<int32_t>(SpawnParameter(object, kDrifterSpeedParameter).get());
  w.heading = SpawnParameter(object, kDrifterHeadingParameter).get();
}

// A play area as the drifters test it: inside while y + margin > 0,
// y - margin < 320.0, x + margin > left and x - margin < right (all
// strict).
struct DriftArea {
  int32_t margin;
  int32_t left;
  int32_t right;
};

inline bool InsideDriftArea(int32_t x, int32_t y, const DriftArea& area) {
  return AddWrap(y, area.margin) > 0 && SubWrap(y, area.margin) < 320 * kUnit &&
         AddWrap(x, area.margin) > area.left && SubWrap(x, area.margin) < area.right;
}

// One step along `heading` at `speed` (the products keep their low 32
// bits), then the drift of `layer` unless the module is paused.
inline void DriftAlongHeading(GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t heading,
                              int32_t speed, uint32_t layer) {
  const uint32_t d = heading & kAngleMask;
  x = AddWrap(x, MulWrap(Sine(c, d), speed));
  y = AddWrap(y, MulWrap(Sine(c, d + 128), speed));
  if (!ModulePaused(c)) x = AddWrap(x, GameBlock::Current(c).layer_step(layer).get());
}

}  // namespace orvane::module
