#pragma once
// The common build's own attack routines of the spread gunner, the swivel
// turret and the burst-fire enemy: they never read the player-state byte,
// fire as the base build does with it set, and take their bullets from the
// pool themselves, held back by the no-fire word alone. The base build's
// files register them beside their own versions through the routine
// version rows.

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The burst-fire enemy's three slot +72 routines (one body, its bullet
// speed per routine): A in game mode 2, B in mode 0, C in mode 1.
void BurstFireShotA(GuestContext& c, gp<ObjectRecord> object);
void BurstFireShotB(GuestContext& c, gp<ObjectRecord> object);
void BurstFireShotC(GuestContext& c, gp<ObjectRecord> object);

// The spread gunner's volleys: mode 2's widening pairs in the library's
// form, mode 1's side pair and centre shot, and the fourth character's
// five-shot form of mode 1 (its five-way fan).
void SpreadGunnerModeTwoMotion(GuestContext& c, gp<ObjectRecord> object);
void SpreadGunnerModeOneMotion(GuestContext& c, gp<ObjectRecord> object);
void FiveWayFanShot(GuestContext& c, gp<ObjectRecord> object);

// The swivel turret's bursts of game modes 0, 1 and 2.
void SwivelTurretModeZeroMotion(GuestContext& c, gp<ObjectRecord> object);
void SwivelTurretModeOneMotion(GuestContext& c, gp<ObjectRecord> object);
void SwivelTurretModeTwoMotion(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
