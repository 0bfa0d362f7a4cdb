#pragma once
// The first character's normal module's link of a kill effect (a record of
// the delayed effect ring) to the player who made the kill.

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

// Returns 1 once the link words are written; 0, writing nothing, for a
// missing effect or player.
uint32_t LinkKillEntry(GuestContext& c, gp<DelayedEffectRecord> record, uint32_t switch_word,
                       gp<SlotPlayerRecord> player);

}  // namespace orvane::module
