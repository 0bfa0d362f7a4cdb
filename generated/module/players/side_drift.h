#pragma once
// How far a side drifts with the stage in a frame: the step of the scroll
// layer the segment job names, while the side's ship stands still.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// `game` is the block of the play; `move_x`, `move_y` the side's own
// movement and `status_game_block` the game block its player record names.
inline int32_t SideDrift(const GameBlock& game, int32_t move_x, int32_t move_y, uint32_t status_game_block) {
  if (move_x != 0 || move_y != 0) return 0;
  return GameBlock(status_game_block).layer_step(game.segment_job_word());
}

// `status` is the side's player record.
inline int32_t SideDrift(const GameBlock& game, const PlayerBlock& status) {
  return SideDrift(game, status.own_move_x(), status.own_move_y(), status.game_block());
}

}  // namespace orvane::module
