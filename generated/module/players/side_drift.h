#pragma once
// How far a side drifts with the stage in a frame: the step of the scroll
// layer the segment job names, while the side's ship stands still.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {

// `game` is the block of the play, `status` the side's player record.
inline int32_t SideDrift(const GameBlock& game, const PlayerBlock& status) {
  if (status.own_move_x() != 0 || status.own_move_y() != 0) return 0;
  return GameBlock(status.game_block()).layer_step(game.segment_job_word());
}

}  // namespace orvane::module
