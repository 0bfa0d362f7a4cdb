#pragma once
// The game flow block's routines that the rest of the flow calls.

#include <cstdint>

#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace game_flow_block {

// The block the game flow keeps its state in.
GameBlock FlowBlock(const GuestContext& c);
// Cancels and clears every flow job but the record job.
void KillFlowJobs(GuestContext& c);
// Cancels and clears the players' jobs and the play jobs.
void KillPlayerJobs(GuestContext& c);
// Restores the block from its snapshot, keeping the jobs that run now.
void RestoreFlowSnapshot(GuestContext& c);
uint32_t IsSegmentJobAlive(GuestContext& c);

}  // namespace game_flow_block
}  // namespace orvane::module
