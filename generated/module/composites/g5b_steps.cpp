// Composite enemy G5B's attack steps: the firing calls every step shares.
#include "generated/module/composites/g5b_steps.h"

#include "generated/module/math/random_angles.h"

namespace orvane::module {

void FireG5B(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
             int32_t b, int32_t word_c, int32_t d) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, a, direction, b, word_c, d);
}

void FireG5BAlt(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                int32_t g, int32_t h, int32_t b, int32_t word_c, int32_t d) {
  c.Call(sym::FireEnemyBulletAlt, owner.address(), kind, at.x, at.y, a, direction, g, h, b, word_c, d);
}

void FireG5BVariant5(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                     int32_t e, int32_t f, int32_t d) {
  c.Call(sym::FireEnemyBulletVariant5, owner.address(), kind, at.x, at.y, a, direction, e, f, d);
}

uint32_t G5BRandomValue(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

}  // namespace orvane::module
