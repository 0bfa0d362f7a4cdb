#pragma once
// What the type 1a-10 enemy's gun-point attack steps share: the points they
// fire from (the glow anchors its draw task keeps up to date), the bullets
// they take from the pool themselves, and the part animations they start.

#include <cstdint>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// A firing point, 16.16.
struct FiringPoint {
  int32_t x, y;
};

inline FiringPoint PointOf(const Type1a10Point& p) { return {p.x.get(), p.y.get()}; }
inline FiringPoint ShiftedPoint(const Type1a10Point& p, int32_t dx, int32_t dy) {
  return {xrt::kit::AddWrap(p.x.get(), dx), xrt::kit::AddWrap(p.y.get(), dy)};
}

// The heading from `at` toward the owner's target player (256 with no
// player in play).
uint32_t AimFromGunPoint(GuestContext& c, gp<ObjectRecord> owner, FiringPoint at);

// One bullet of `kind` taken straight from the pool: nothing while the
// no-fire word is set, nor, while the player-state byte is clear, from above
// the lowest firing line. The bullet gets a template that names only its
// owner.
void FireGunPointPoolShot(GuestContext& c, gp<ObjectRecord> owner, uint32_t kind, FiringPoint at, int32_t speed,
                          int32_t direction);

// Starts a part animation of the owner on its 20-record pool; its handle
// isn't kept.
void StartGunPointPartAnimation(GuestContext& c, uint32_t manager, CodeSymbol starter);

// The starters of the point-fan steps arm the owner's linked hit entry, when
// it has one.
void ArmLinkedHitEntry(gp<Type1a10Work> w);

}  // namespace orvane::module
