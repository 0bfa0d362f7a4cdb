#pragma once
// How far a side drifts with the stage in a frame: the step of the scroll
// layer the segment job names, while the side's ship stands still.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// `game` is the block of the play, `side_block` the game block the side's
// record names; `moving` when the ship moves by itself.
inline int32_t SideDrift(const GameBlock& game, uint32_t side_block, bool moving) {
  if (moving) return 0;
  return GameBlock(side_block).layer_step(game.segment_job_word());
}
// `status` is the side's player record.
inline int32_t SideDrift(const GameBlock& game, const PlayerBlock& status) {
  return SideDrift(game, status.game_block(), status.own_move_x() != 0 || status.own_move_y() != 0);
}

}  // namespace orvane::module
