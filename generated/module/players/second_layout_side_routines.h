#pragma once
// The second layout's getter of word +28 of the player's high-score entry:
// it takes the place of the ranked-entry getter of the same word and runs
// at its symbol in the libraries of that layout (high_scores.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

uint32_t GetHighScoreEntryWord28(GuestContext& c, uint32_t record);

}  // namespace orvane::module
