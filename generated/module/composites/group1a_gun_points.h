#pragma once
// What the type 1a-10 enemy's attack steps share: the points they fire from
// (its shot point and the gun points its draw task keeps up to date), the
// aim from such a point, the bullets they take from the pool themselves,
// the part animations they start and the part's hit entry they switch on.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// A point to fire from, 16.16: a gun point of the work area as it stands,
// or one worked out from it.
struct FiringPoint {
  int32_t x, y;
  FiringPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  FiringPoint(const Type1a10Point& p) : x(p.x.get()), y(p.y.get()) {}
};

inline FiringPoint ShiftedPoint(FiringPoint p, int32_t dx, int32_t dy) {
  return {xrt::kit::AddWrap(p.x, dx), xrt::kit::AddWrap(p.y, dy)};
}

// The enemy's own shot point: 52 pixels below its centre.
inline FiringPoint ShotPoint(const Type1a10Work& w) {
  constexpr int32_t kShotDrop = 0x340000;
  return {w.x.get(), xrt::kit::AddWrap(w.y.get(), kShotDrop)};
}

// The heading from `at` toward the owner's target player (256 with no
// player in play).
int32_t AimFromGunPoint(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at);

// One bullet of `kind` taken straight from the pool, with a template that
// names only its owner; the caller has applied whatever firing rule holds.
void TakePoolBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                    int32_t direction);
// The same under the usual rule: nothing while the no-fire word is set,
// nor, while the player-state byte is clear, from above the lowest firing
// line.
void FireGunPointPoolShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                          int32_t direction);

// Starts a part animation of the owner on its 20-record pool (opening or
// closing its part record); its handle isn't kept.
void StartPartAnimation(GuestContext& c, uint32_t manager, CodeSymbol starter);

// The enemy's linked part takes hits again while a step runs: its hit
// entry, when it has one, is switched on.
void ArmLinkedHitEntry(const Type1a10Work& w);

// The second sequencer's ring, arc and spot-fan steps as the common build
// carries them: the set player-state byte's values whatever the byte holds,
// every bullet taken from the pool by the step itself, held back only by
// the no-fire word.
inline bool CommonTwinGunRingSteps() { return Build().twin_gun_ring_steps == TwinGunRingStepVersion::kCommon; }
// One bullet from the pool under the common rule: nothing while the no-fire
// word is set, at any height otherwise.
void FireCommonPoolShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                        int32_t direction);

}  // namespace orvane::module
