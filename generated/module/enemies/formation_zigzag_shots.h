#pragma once
// The common build's firing motions of the sixteen-piece formation (the
// segment ring) and the zigzag shooter (the pivot dasher), and the fourth
// character's sideways motion and piece hit. They take the places of the
// base module's routines in the same slots and run at those routines'
// symbols, which the objects' inits store.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void FormationSideShotMotion(GuestContext& c, uint32_t object);
// The fourth character's spread steps through its smaller pieces.
void FormationSpreadMotion(GuestContext& c, uint32_t object);
void FourthFormationSideShotMotion(GuestContext& c, uint32_t object);
// The hit of one piece: its handler record names the piece; a piece out of
// hit points bursts alone, and the other fifteen stay. Result 1.
uint32_t FormationPieceHit(GuestContext& c, uint32_t shot_address, uint32_t handler, uint32_t object);
void ZigzagShotMotion(GuestContext& c, uint32_t object);

}  // namespace orvane::module
