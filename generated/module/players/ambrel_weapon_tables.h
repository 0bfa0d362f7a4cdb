#pragma once
// The third character's forms of the weapon tables' frame and draws, which
// its libraries register at the scene groups' symbols in place of the base
// and common forms (`beam_pools`).

#include <cstdint>

#include "generated/module/module_image.h"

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

}  // namespace orvane::module
