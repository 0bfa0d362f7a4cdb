#pragma once
// The player iterators that other routines of the player side call
// directly.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::player_iterators {

// Calls `routine` (a guest code address) with each player record of the
// game block at `block` whose in-play bit is set, player 0 first, and
// `argument`; 1 when it called it at all.
uint32_t RunCallbackSlotB(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument);
// The same for the records in play whose player job is alive (slot C), and
// of those for the ones not out of play (slot D).
uint32_t RunCallbackSlotC(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument);
uint32_t RunCallbackSlotD(GuestContext& c, uint32_t block, uint32_t routine, uint32_t argument);

}  // namespace orvane::module::player_iterators
