#pragma once
// What the ground turret (ground_turret.cpp) and the turret crawler
// (turret_crawler.cpp) share: the pieces of their destruction and the kill
// attribution they hand to one of them. Their shots are FireUnitShot's
// (enemy_unit.h).

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// A delayed effect of `kind` at the spawn position, on the turret's scroll
// layer; none when the pool is full.
inline gp<DelayedEffectRecord> SpawnTurretPiece(GuestContext& c, uint32_t kind, int32_t depth, uint32_t layer) {
  const gp<DelayedEffectRecord> e(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
  if (e) e->anchor = static_cast<int32_t>(layer);
  return e;
}

// Hands the kill to the piece (nothing happens for none): the record's
// score link and attacker words and the killer the work area kept.
inline void HandTurretKill(GuestContext& c, gp<DelayedEffectRecord> piece, gp<ObjectRecord> object,
                           uint32_t killer_word, uint32_t killer) {
  LinkKill(c, piece, object->class_word.get(), killer_word, killer,
                   object->free_words[0].get(), object->free_words[1].get());
}

}  // namespace orvane::module
