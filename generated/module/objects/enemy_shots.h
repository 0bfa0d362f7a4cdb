#pragma once
// An enemy shot as the units and tasks describe it, fired either through the
// firing services (which read the player-state byte) or, in the libraries
// whose units never read that byte, straight from the bullet pool with the
// no-fire word as its only check.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// One shot of the turret side shots and the bursts. `moving` shots carry
// the two words of a moving bullet (+18 and +20); `extra` (when non-zero)
// goes to the bullet's word +16.
struct TurretWaveShot {
  int32_t kind;
  int32_t x, y;
  int32_t speed;
  int32_t direction;
  bool moving;
  int32_t word_18, word_20;
  int32_t extra;
  // A moving shot with a second pair of words (+22 and +24) as well, as the
  // alternative firing service gives it.
  bool second_pair = false;
  int32_t word_22 = 0, word_24 = 0;
  // A moving shot with the words +26 and +28 as well, which the pool hands
  // on to the bullet as they stand.
  bool third_pair = false;
  int32_t word_26 = 0, word_28 = 0;
};

// The shot through the firing services: FireEnemyBullet for a moving shot
// (FireEnemyBulletAlt for one with the second pair), FireEnemyBulletChecked
// for one that isn't.
void FireCheckedTurretWaveShot(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& shot);

// The same shot taken from the pool directly, with the words the firing
// services would give it under a set player-state byte: the no-fire word is
// its only check. The libraries that never read the byte fire so.
void FireShotWithoutPlayerState(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& shot);

}  // namespace orvane::module
