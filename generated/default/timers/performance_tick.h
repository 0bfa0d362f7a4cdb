#pragma once
// The game's tick: the performance counter in the unit of the image's tick
// scale, cut to 16 bits.

#include "generated/default/image.h"

namespace orvane::main_image {

// The current tick's low 16 bits: the frequency is read first, then the
// counter.
uint16_t CurrentTick16(GuestContext& c);

}  // namespace orvane::main_image
