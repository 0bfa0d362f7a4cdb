#pragma once
// The kill step the gun carrier Enemy41C and the side turret Enemy41D
// share: the test of a kill that goes through the killer's chain.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A kill by a player whose chain word is set counts for the chain in the
// chain mode: game mode 1, or any mode above 0 where the library chains in
// every mode.
inline bool IsChainKill(const GuestContext& c, uint32_t attacker_tag) {
  return IsChainMode(GameBlock::Current(c)->mode) && attacker_tag != 0;
}

}  // namespace orvane::module
