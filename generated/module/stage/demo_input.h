#pragma once
// The demo input's routines: the players' pad words, from the pads or,
// while the game plays itself, from the demo recording, and the reset the
// stage's resets call.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Clears both players' demo input records: no recording plays.
void ClearDemoInput(GuestContext& c);

// Fills the held and pressed words of the player whose record is at
// `record`.
void ReadPlayerPad(GuestContext& c, uint32_t record, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed);

}  // namespace orvane::module
