#pragma once
// The demo input's routines that the stage's resets call.

#include "generated/module/module_image.h"

namespace orvane::module {

// Clears both players' demo input records: no recording plays.
void ClearDemoInput(GuestContext& c);

}  // namespace orvane::module
