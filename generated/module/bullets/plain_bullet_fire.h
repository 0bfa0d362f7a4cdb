#pragma once
// The bullet-firing family's plain member, in the form the library's member
// takes.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Fires a bullet of `kind` from `source` at (x, y) with `speed` toward
// `direction`, its speed limit, delay and interval in the template, and
// its layer in the pool entry's field (kept where it is not 0). The third
// character's member takes no layer and leaves the field 0; the others'
// take all ten. Every plain shot goes through here, so that no caller
// passes the other library's form.
inline void FirePlainBullet(GuestContext& c, uint32_t source, uint32_t kind, uint32_t x, uint32_t y, uint32_t speed,
                            uint32_t direction, uint32_t limit, uint32_t delay, uint32_t interval, uint32_t layer) {
  if (Build().ambrel_mode_routines == OwnRoutineVersion::kCarried) {
    c.Call(sym::FireEnemyBulletVariant1, source, kind, x, y, speed, direction, limit, delay, interval);
    return;
  }
  c.Call(sym::FireEnemyBulletVariant1, source, kind, x, y, speed, direction, limit, delay, interval, layer);
}

}  // namespace orvane::module
