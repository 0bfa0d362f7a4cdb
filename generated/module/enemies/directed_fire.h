#pragma once
// The single shot the turret classes and the large swaying enemy fire
// through (directed_fire.cpp), and how the turrets snap their aim.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A bullet of `kind` at (x, y) with the speed word and angle, owned by
// `shooter`: none while the no-fire word is set, nor below 160 pixels while
// the player-state byte is clear.
void FireSimpleShot(GuestContext& c, gp<ObjectRecord> shooter, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                    uint32_t angle);

// How a turret's aim is snapped before it fires: (angle + round) & mask.
struct AimSnap {
  uint32_t round, mask;
};
inline constexpr AimSnap kAimKept = {0, 0xFFFFFFFF};
inline constexpr AimSnap kAim16Ways = {16, 0x1E0};  // halves rounding up; 512 wraps to 0
inline constexpr AimSnap kAim32Ways = {8, 0x1F0};
inline constexpr AimSnap kAim64Ways = {4, 0x1F8};
inline uint32_t SnapAim(uint32_t angle, AimSnap snap) { return (angle + snap.round) & snap.mask; }

}  // namespace orvane::module
