#pragma once
// What the type 1a-10 enemy's volley steps share: the enemy's shot point
// and gun points, the part animations they start, the part's hit entry,
// and the bullets they take from the pool themselves.
//
// Each step is a starter and a worker on the enemy's 30-record pool; the
// worker runs its emitters once a frame and ends its own task after its
// last volley.

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace group1a_volleys {

// A point in 16.16 pixels.
struct VolleyPoint {
  int32_t x, y;
};

inline VolleyPoint At(const Type1a10Point& p) { return {p.x.get(), p.y.get()}; }
inline VolleyPoint Offset(VolleyPoint p, int32_t dx, int32_t dy) {
  return {xrt::kit::AddWrap(p.x, dx), xrt::kit::AddWrap(p.y, dy)};
}

// The direction from `from` toward the enemy's target player.
inline int32_t AimFrom(GuestContext& c, gp<ObjectRecord> owner, VolleyPoint from) {
  return static_cast<int32_t>(SubTaskAim(c, owner, from.x, from.y));
}

// The enemy's shot point: 52 pixels below its centre.
inline VolleyPoint ShotPoint(gp<Type1a10Work> w) {
  constexpr int32_t kShotDrop = 0x340000;
  return {w->x.get(), xrt::kit::AddWrap(w->y.get(), kShotDrop)};
}

// Switches on the hit entry of the enemy's part, when it has one: the
// part can be hit while the step runs.
inline void ArmPartHitEntry(gp<Type1a10Work> w) {
  const gp<HitEntry> entry(w->part.entry.get());
  if (entry) entry->enabled = 1;
}

// Opens (C) or closes (D) the enemy's part record: a part animation on the
// 20-record pool, its handle not kept.
inline void StartPartAnimation(GuestContext& c, uint32_t manager, CodeSymbol animation) {
  c.Call(sym::StartTask20, manager, c.Address(animation), 0u);
}

inline bool NoFireSet(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }
inline uint32_t StageCounter(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get(); }

// The upper half of the seed after one more step, as the inline draws take
// it.
inline int32_t DrawInline(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// A bullet taken from the pool directly (the caller has checked the
// no-fire word and the height rule where it applies), with a template
// naming only its owner.
void TakePoolBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, VolleyPoint at, int32_t speed,
                    int32_t direction);

// The firing services with the argument orders the volleys use.
inline void Fire(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, VolleyPoint at, int32_t speed,
                 int32_t direction, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, speed, direction, a, b, extra);
}
inline void FireChecked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, VolleyPoint at, int32_t speed,
                        int32_t direction, int32_t extra) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, at.x, at.y, speed, direction, extra);
}

}  // namespace group1a_volleys
}  // namespace orvane::module
