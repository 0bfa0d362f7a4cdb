#pragma once
// The group-4 composite enemy's attack tasks as the common build carries
// them. They never look at the player-state byte: they always take the
// values the base build takes with it set, and they take their bullets
// from the pool themselves, held back only by the no-fire word. The body
// points they fire from are the enemy's published gun points (its work
// area's tail, 4 bytes further in the first character's normal module).
//
// The base build's files register these bodies beside their own at the
// same symbols; the descriptor's `g4_attacks` picks the library's one.

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The five attack workers: the main gun's burst, the spinning stream and
// aimed pairs, the turning stream and spray, the aimed ramp, the swinging
// stream.
uint32_t CommonGunBurstAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonSpinStreamPairAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonTurningStreamAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonAimedRampAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonSwingStreamAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
// Attack A2, B2, C2: the two-gun sweeps and bursts.
uint32_t CommonSweepBurstAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonSweepBurstAttackB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonSweepBurstAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
// Attack A3: the rotating spreads and aimed fans, which never end by
// themselves.
uint32_t StartCommonAlternatingSpreads(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonAlternatingSpreadAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
// Attack C1: the spreads and volleys, which never end by themselves.
uint32_t CommonSpreadVolleyAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
// Attack A3, B3, C3: the mirrored pairs.
uint32_t CommonOrbitPairAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonMirrorPairAttackB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);
uint32_t CommonMirrorPairAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle);

// Whether the library carries the common attack tasks.
inline bool CommonG4Attacks() { return Build().g4_attacks != G4AttackVersion::kBase; }

// A pool shot of the attack tasks: nothing while fire is held; else a
// request with the owner's template, `mark` applied when one was taken.
// The request's address, or 0.
template <typename Mark>
uint32_t G4PoolShot(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot, Mark&& mark) {
  if (PoolNoFire(c)) return 0;
  return TakeOwnedPoolShot(c, owner.address(), shot, mark);
}
inline uint32_t G4PoolShot(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot) {
  return G4PoolShot(c, owner, shot, [](gp<BulletRequest>) {});
}

}  // namespace orvane::module
