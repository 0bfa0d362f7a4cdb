#pragma once
// The second layout's getter of word +28 of the player's high-score entry:
// it takes the place of the ranked-entry getter of the same word and runs
// at its symbol in the libraries of that layout (high_scores.cpp). Its test
// that neither player is busy runs at the type 1a-3 enemy's third-phase
// test (type_1a3_phases.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

uint32_t GetHighScoreEntryWord28(GuestContext& c, uint32_t record);
// 1 when neither player of the block at word +4 of the argument is busy.
uint32_t BothPlayersIdle(GuestContext& c, uint32_t holder_address);

}  // namespace orvane::module
