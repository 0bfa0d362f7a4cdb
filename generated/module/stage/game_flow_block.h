#pragma once
// The game flow's block and the flow routines the mode machine and the play
// step run directly.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module::game_flow_block {

// The block the game flow keeps its state in.
GameBlock FlowBlock(const GuestContext& c);
// Cancels the flow's jobs (all but the record job) and clears their slots.
void KillFlowJobs(GuestContext& c);
uint32_t IsSegmentJobAlive(GuestContext& c);

}  // namespace orvane::module::game_flow_block
