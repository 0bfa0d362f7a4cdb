#pragma once
// The composite unit 3A's attack workers as the common build carries them:
// the bullets they make themselves. Each is a two-parameter bullet from the
// pool (`bullets/pool_shots.h`), held back by the no-fire word alone
// (`PoolNoFire`).
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"

namespace orvane::module {

// One two-parameter bullet, its template naming `owner`: the pool's owned
// shot with the words +18 and +20. A full pool drops the bullet.
inline void Unit3ABullet(GuestContext& c, uint32_t owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
                         int32_t angle, uint16_t p18, uint16_t p20) {
  TakeOwnedPoolShot(c, owner, PoolShot{kind, x, y, speed, angle}, CarryWords(p18, p20));
}

// The common build's copy of family 3B2's drop starter: the 104-byte block
// of the listed-object worker, the set byte's words whatever the byte
// holds; it flips the owner's target player and installs that worker.
uint32_t CompositeUnit3AListedObjectStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                            gp<be<int32_t>> parameters);

// The common build's workers of the unit's attack families. Each runs at
// the symbol of the base build's worker of the same place, the one the
// base starter installs and the common starter installs too, and fires the
// pattern the base worker fires while the player-state byte is set.
uint32_t CompositeUnit3ATwinStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t);
uint32_t CompositeUnit3AAlternatingStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, uint32_t);
uint32_t CompositeUnit3AAlternatingStreamWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                 uint32_t handle, uint32_t);
uint32_t CompositeUnit3ARandomSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t);
uint32_t CompositeUnit3ARandomSpreadBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, uint32_t);
uint32_t CompositeUnit3AFixedAimPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t);
uint32_t CompositeUnit3AStoppableAimedWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                             uint32_t);
uint32_t CompositeUnit3ASweepFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       uint32_t);
uint32_t CompositeUnit3ASweepFanWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t);
uint32_t CompositeUnit3ASweepFanWorkerC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t);
uint32_t CompositeUnit3APartOrbitWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t);
uint32_t CompositeUnit3APartOrbitWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t);
uint32_t CompositeUnit3APartTwoStageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           uint32_t);
uint32_t CompositeUnit3APartSpreadWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t);
uint32_t CompositeUnit3AObjectFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t);

}  // namespace orvane::module
