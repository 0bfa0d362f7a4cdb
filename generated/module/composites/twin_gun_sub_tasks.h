#pragma once
// The common build's sub-tasks of the type 1a-10 enemy's twin-gun
// sequencers: sequencer G's escalating volley, spot-cycle volley, twin-ring
// spin and crossing-fan spray, and sequencer H's twin-gun spray. They keep
// the base steps' symbols (the base library registers its own bodies
// there), never read the player-state byte and take their bullet requests
// from the pool themselves, checking only the no-fire word.

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

uint32_t EscalatingVolleyStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t EscalatingVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t SpotCycleVolleyStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t SpotCycleVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t TwinRingSpinStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t TwinRingSpinWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CrossingFanSprayStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CrossingFanSprayWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t TwinGunSprayStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t TwinGunSprayWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);

namespace twin_gun_shots {

// A fan request at a point: unless fire is held, state 2 with the inner
// count and spacing and the owner's template; the request, or 0.
inline gp<BulletRequest> Fan(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                             int32_t angle, int32_t count, int32_t spacing) {
  return InlinePoolShot(c, owner.address(), PoolShot{kind, at.x, at.y, speed, angle}, count, spacing);
}

// One bullet with the owner's template attached when a request comes; the
// caller has checked the no-fire word.
inline gp<BulletRequest> Single(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                                int32_t angle) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
  return AttachedPoolShot(c, PoolShot{kind, at.x, at.y, speed, angle}, t);
}

// The upper half of the seed after one step, as RandomInt draws it.
inline int32_t Draw(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }
inline int32_t RandomUpTo(GuestContext& c, uint32_t top) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, top));
}

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace twin_gun_shots
}  // namespace orvane::module
