#pragma once
// The boss's later attack tasks on the owner's 30-record pool: the twin-muzzle
// fans and the paired aimed waves, the wing volleys, the tracking and
// sweeping turrets, the turning-aim and speed-ramp bursts and the top-edge
// spawns. Each is a starter, which fills the task's block and flips the
// owner's target player, and a worker run once a frame.
//
// The owner's words they use are those of the third composite group's owner
// (Attack3CArea): its position, the vertical shift of its twin guns, the
// manager of its part routines, the turret words and part slot 0, the
// turret's emitter point.
//
// Every routine returns 1, also on the frame on which it ends its task; a
// task without task memory ends at once, writes nothing and returns 0.

#include <cstdint>

#include "generated/module/composites/attack3c.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/enemy_shots.h"

namespace orvane::module {

// The player-state byte as these tasks' starters read it: outside the base
// library they always take the values of the set byte.
inline bool TurretWavePlayersSet(const GuestContext& c) {
  return Build().turret_wave_tasks == TurretWaveVersion::kCommon || PlayerStateSet(c);
}

// Fires `shot` as the library's version of the tasks does: in the base
// library through the checked firing services; in the others the task takes
// the bullet from the pool itself (FireShotWithoutPlayerState).
void FireTurretWaveShot(GuestContext& c, gp<ObjectRecord> owner, const TurretWaveShot& shot);

}  // namespace orvane::module
