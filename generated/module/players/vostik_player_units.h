#pragma once
// The fourth character's frame of its two per-player units, which those
// libraries run as the burst unit's frame.

#include "generated/module/module_image.h"

namespace orvane::module {

void StepPlayerUnits(GuestContext& c);

}  // namespace orvane::module
