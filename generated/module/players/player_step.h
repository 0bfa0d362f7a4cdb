#pragma once
// The per-frame step of a player record, which the play step runs for
// every player in play.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::player_step {

void StepPlayerRecord(GuestContext& c, uint32_t address);

}  // namespace orvane::module::player_step
