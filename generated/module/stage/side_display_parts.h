#pragma once
// The steps that the side display and the first character's normal module's
// character display share, and that module's display itself (its entry is
// registered with the side display's versions).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/player_ship.h"

namespace orvane::module {

// Ship types (size classes) from 2 on use the 64-frame anchor set.
inline constexpr int8_t kLargeSideStyle = 2;

// The anchor (aura) animation: the countdown lowered by 1; once below 0 it
// is reloaded (from its period in the small style, with 0 in the large one)
// and the frame advances, 63 wrapping to 0.
void StepAnchorFrame(gp<PlayerShip> r);

// The mirrored pair of ornaments beside the main sprite, at `layer`.
void DrawSidePair(GuestContext& c, gp<PlayerShip> r, uint32_t layer);

// The first character's normal module's character display (its own version
// of the side display).
void DrawPlayerCharacter(GuestContext& c, uint32_t serial, gp<PlayerShip> r);

}  // namespace orvane::module
