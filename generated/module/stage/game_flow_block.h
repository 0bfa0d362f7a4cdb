#pragma once
// The game flow's job kills and snapshot restore that the segment
// transition runs itself.

#include "generated/module/module_image.h"

namespace orvane::module::game_flow_block {

void KillPlayerJobs(GuestContext& c);
void RestoreFlowSnapshot(GuestContext& c);

}  // namespace orvane::module::game_flow_block
