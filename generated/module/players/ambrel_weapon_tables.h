#pragma once
// The third character's forms of the weapon tables' frame, draws, hits and
// table-D sprite, which its libraries register at the scene groups' symbols
// in place of the base and common forms (`beam_pools`,
// `ambrel_unit_variants`).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/stage/scene_groups.h"

namespace orvane::module {

// One frame of the eight table-A chains: the common walk, with the chains'
// direction taken from the owner's record or turned by the owner's input.
void AmbrelUpdateWeaponTableA(GuestContext& c);
// Draws the table-A chains of group 0 or 1, alternately by player in the
// reduced display.
void AmbrelDrawWeaponGroupA(GuestContext& c, uint32_t group);
// Draws the table-B chains of group 0 or 1, alternately by player in the
// reduced display.
void AmbrelDrawWeaponGroupB(GuestContext& c, uint32_t group);
// Draws a table-D entry's sprite, on alternate frames by player in the
// reduced display.
void AmbrelDrawWeaponSpriteD(GuestContext& c, gp<SceneGroup4Element> entry);
// A table-A chain's hit: the highest chain point in the target's box cuts
// the chain and scores, near within 16 pixels; a cut above the line 320.0,
// or any cut while the owner continues, locks one of an active owner's
// slots onto the target. 1 when scored.
uint32_t AmbrelHitWeaponEntryA(GuestContext& c, uint32_t target, gp<HitShapeParams> hit, gp<SceneGroup1Element> entry);
// A table-D entry's hit: the entry's end moves up to the target box's top
// and scores, near within 60 pixels of the owner, and both of the owner's
// lock slots are held on the target. 1 when scored.
uint32_t AmbrelHitWeaponEntryD(GuestContext& c, uint32_t target, gp<HitShapeParams> hit, gp<SceneGroup4Element> entry);

}  // namespace orvane::module
