#pragma once
// The cue slots' set-up at the worker's start and their shut-down when it
// stops.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void InitModuleSound(GuestContext& c);
void ShutdownCueSlots(GuestContext& c);

}  // namespace orvane::module
