#pragma once
// What the ground turret (ground_turret.cpp) and the turret crawler
// (turret_crawler.cpp) share: the aimed bullet they fire by the library's
// rules.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/directed_fire.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A bullet of `kind` at (x, y) with the speed word and angle, owned by
// `shooter`. Where the library applies the player-state rules it goes
// through the checked firing routine; the other libraries make it directly,
// held back only by the no-fire word.
inline void FireTurretBullet(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y,
                             int32_t speed, uint32_t angle) {
  if (Build().player_state_fire_rules) {
    c.Call(sym::FireEnemyBulletChecked, shooter, kind, x, y, speed, angle, 0u);
  } else {
    FireSimpleShot(c, shooter, kind, x, y, speed, angle);
  }
}

}  // namespace orvane::module
