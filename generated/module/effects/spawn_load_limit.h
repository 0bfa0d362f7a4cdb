#pragma once
// While the game block's hold word is 0 and the module's load word has
// reached 15, the spawns of the effect pools are refused, so that a frame
// already heavy with work starts no more effects. A library without the
// limit never refuses for it.

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

inline bool SpawnLoadLimitHolds(const GuestContext& c) {
  constexpr int32_t kLoadLimit = 15;
  if (!Build().spawn_load_limit) return false;
  if (GameBlock(c.Address(sym::SceneContext)).sound_hold() != 0) return false;
  return static_cast<int32_t>(Word(c, sym::SpawnLoadWord).get()) >= kLoadLimit;
}

}  // namespace orvane::module
