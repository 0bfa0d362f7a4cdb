#pragma once
// The third character's player counters: the score-item tallies by mode
// word, the lowering of counters A and C, their reset and the restart
// set-up of a player record, which take the place of the other libraries'
// tally and respawn routines at the same symbols.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// A score item of `kind` (0 to 5) collected in mode 0, 1 or 2: 1, or 0 for
// a kind past 5 (nothing changes then).
uint32_t TallyScoreItemMode0(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b);
uint32_t TallyScoreItemMode1(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b);
uint32_t TallyScoreItemMode2(GuestContext& c, uint32_t record, uint32_t kind, uint32_t flag_a, uint32_t flag_b);
void LowerCounterA(GuestContext& c, uint32_t record);
void LowerCounterC(GuestContext& c, uint32_t record, int32_t amount);
void ResetPlayerCounters(GuestContext& c, uint32_t record);
void AmbrelRestartPlayerRecord(GuestContext& c, uint32_t record, uint32_t player_block);

}  // namespace orvane::module
