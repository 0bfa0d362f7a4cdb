#pragma once
// The stored image of the modules that keep no second copy of it: storing
// assembles the header and the body in a passing physical block and gives
// the block back at once, so nothing of it remains.

#include "generated/module/module_image.h"

namespace orvane::module {

// One store of the stored image; without a physical block nothing is
// copied.
void PassStoredImage(GuestContext& c);

// The check of the stored image, which these modules run in the place of
// the save image's check (page_sequence.cpp): the same work block and the
// same answers.
uint32_t RunStoredDataCheck(GuestContext& c, uint32_t record);

}  // namespace orvane::module
