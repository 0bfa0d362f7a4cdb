#pragma once
// The first character's normal module's game flow on its own game block
// (flow/slot_game_block.h): the flow's state machine and its states 1, 3
// and 4, the flow's reset, the start of each side and its placement, the
// block's small accessors, the use of a slot's stock and the per-frame step
// of a player record with its slot switch and trails. The other libraries
// run the base forms at the same symbols (stage/game_flow.cpp,
// stage/play_step.cpp, players/player_step.cpp, players/player_records.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::slot_flow {

uint32_t RunGameFlow(GuestContext& c);
uint32_t RunGameFlowState1(GuestContext& c);
uint32_t RunGameFlowState3(GuestContext& c);
uint32_t RunGameFlowState4(GuestContext& c);
void ResetGameFlowState(GuestContext& c, int32_t side);

uint32_t TakeStartRequest(GuestContext& c, uint32_t block, uint32_t side);
void PlaceStartedPlayers(GuestContext& c);

uint32_t UsePlayerStock(GuestContext& c, uint32_t record, uint32_t a, uint32_t b);
void UpdatePlayerRecord(GuestContext& c, uint32_t record);

}  // namespace orvane::module::slot_flow
