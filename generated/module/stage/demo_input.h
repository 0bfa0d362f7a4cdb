#pragma once
// The players' pad words, from the pads or, while the game plays itself,
// from the demo recording.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Fills the held and pressed words of the player whose record is at
// `record`.
void ReadPlayerPad(GuestContext& c, uint32_t record, gp<be<uint32_t>> held, gp<be<uint32_t>> pressed);

}  // namespace orvane::module
