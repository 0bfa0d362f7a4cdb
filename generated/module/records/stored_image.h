#pragma once
// The stored image of the modules that keep no second copy of it: storing
// assembles the header and the body in a passing physical block and gives
// the block back at once, so nothing of it remains.

#include "generated/module/module_image.h"

namespace orvane::module {

// One store of the stored image; without a physical block nothing is
// copied.
void PassStoredImage(GuestContext& c);

}  // namespace orvane::module
