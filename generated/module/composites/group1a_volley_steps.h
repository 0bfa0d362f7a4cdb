#pragma once
// What the type 1a-10 enemy's flank, salvo and aimed-pattern steps share
// beside its gun points: the module words they test, the inline draws and
// the firing services in the argument orders they use.
//
// Each step is a starter and a worker on the enemy's 30-record pool; the
// worker runs its emitters once a frame and ends its own task after its
// last volley.

#include <cstdint>

#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace group1a_volleys {

inline bool NoFireSet(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }
inline uint32_t StageCounter(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get(); }

// The upper half of the seed after one more step, as the inline draws take
// it.
inline int32_t DrawInline(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// The firing services with the argument orders the volleys use.
inline void Fire(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                 int32_t direction, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, speed, direction, a, b, extra);
}
inline void FireChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, FiringPoint at, int32_t speed,
                        int32_t direction, int32_t extra) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, at.x, at.y, speed, direction, extra);
}

}  // namespace group1a_volleys
}  // namespace orvane::module
