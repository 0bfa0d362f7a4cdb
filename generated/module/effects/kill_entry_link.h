#pragma once
// The link of a kill effect (a record of the delayed effect ring) to the
// player who made the kill, and the first character's normal module's link.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

// Links the kill effect `effect` to a kill: the killed object's class word,
// the killer's word and the killer, and the killed object's two free words.
// The library's link takes all six, or, where it links from the killer's
// word and the killer alone, those two after the effect. Every kill link
// goes through here, so that no caller passes the other library's form.
template <typename EffectAddress>
uint32_t LinkKill(GuestContext& c, EffectAddress effect, uint32_t class_word, uint32_t killer_word, uint32_t killer,
                  uint32_t word_b, uint32_t word_a) {
  if (Build().object_target == ObjectTargetVersion::kSwitchAndPlayer) {
    return c.Call<uint32_t>(sym::SetObjectTarget, effect, killer_word, killer);
  }
  return c.Call<uint32_t>(sym::SetObjectTarget, effect, class_word, killer_word, killer, word_b, word_a);
}

// Links the effect `effect` to the killer from the killer's word and the
// killer alone, through the three-word link that the libraries other than the
// base one have; the base library links every kill through LinkKill, so there
// this links nothing. Every three-word link goes through here.
template <typename EffectAddress>
uint32_t LinkKillByKillerWords(GuestContext& c, EffectAddress effect, uint32_t killer_word, uint32_t killer) {
  if (Build().part_burst_link != TargetLinkVersion::kTwoWords) return 0;
  return c.Call<uint32_t>(sym::SetObjectTargetTwoWords, effect, killer_word, killer);
}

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
