#pragma once
// Whether the player's options are still the game's defaults.

#include "generated/default/image.h"

namespace orvane::main_image {

// 1 when the head of the live options block equals the default options,
// else 0. Only the 16-byte head takes part.
uint32_t OptionsAtDefaults(GuestContext& c);

}  // namespace orvane::main_image
