#pragma once
// The common build's firing motions of the sixteen-piece formation (the
// segment ring) and the zigzag shooter (the pivot dasher), and the fourth
// character's sideways motion. They take the places of the base module's
// routines in the same slots and run at those routines' symbols, which the
// objects' inits store.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void FormationSideShotMotion(GuestContext& c, uint32_t object);
// The fourth character's spread steps through its smaller pieces.
void FormationSpreadMotion(GuestContext& c, uint32_t object);
void FourthFormationSideShotMotion(GuestContext& c, uint32_t object);
void ZigzagShotMotion(GuestContext& c, uint32_t object);

}  // namespace orvane::module
