#pragma once
// The common build's facing-burst motions of the two turret types, one a
// play mode: they stand in for the heavy and the light turret's attack
// routines in the same slot and run at their symbols. Likewise the facing
// shots of the two-stage gunner, one a play mode, and its plain kind-18 shot
// stand in for the gunner's own, and the single volleys of modes 0 and 1 for
// the gun unit 41C's attacks, and run at their symbols. The kind-17 volley,
// by the variant the hover gunship's init copies from the game mode, runs at
// the gunship's spread shot.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

void FacingBurstMotionMode0(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionMode1(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionMode2(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode0(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode1(GuestContext& c, gp<ObjectRecord> o);
void FacingBurstMotionBMode2(GuestContext& c, gp<ObjectRecord> o);
void FacingShotMotionMode0(GuestContext& c, gp<ObjectRecord> object);
void FacingShotMotionMode1(GuestContext& c, gp<ObjectRecord> object);
void FacingShotMotionMode2(GuestContext& c, gp<ObjectRecord> object);
void FacingShotMotionBMode0(GuestContext& c, gp<ObjectRecord> object);
void FacingShotMotionBMode1(GuestContext& c, gp<ObjectRecord> object);
void FireKind18Shot(GuestContext& c, uint32_t shooter, int32_t x, int32_t y, int32_t speed, uint32_t direction);
void FireKind17Volley(GuestContext& c, uint32_t work, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t speed,
                      uint32_t direction);

}  // namespace orvane::module
