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

// The third character's link of a hit object's kill effect to the attacker
// (a player record), by the attacker's mode, the hit's kind and its two
// values. Returns 1 once the credit words are written; 0, writing nothing,
// for a missing object or attacker or a hit that earns no credit.
uint32_t AmbrelSetObjectTarget(GuestContext& c, gp<DelayedEffectRecord> object, uint32_t type_flag,
                               uint32_t hit_kind, uint32_t attacker, uint32_t value_a, int32_t value_b);

}  // namespace orvane::module
