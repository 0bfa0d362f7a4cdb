#pragma once
// The two forms of the broad-wing and trail-gun enemies' hit callbacks: the
// base build's and the first character's normal module's. They break the
// unit up alike and differ only in how a wreck particle is tied to the
// attacker and in the blast effect's value; the kill score takes the
// library's form of its call (`AwardUnitKillScore`).
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The base build ties each particle with the object's class word, the
// attacker's kind and record and the wreck's two credit words; the first
// character's normal module with the attacker's kind and record alone.
inline void LinkWreckParticle(GuestContext& c, WingAndTrailGunHitVersion form, uint32_t entry,
                              gp<ObjectRecord> object, uint32_t attacker_kind, uint32_t attacker) {
  if (form == WingAndTrailGunHitVersion::kBase) {
    c.Call<uint32_t>(sym::SetObjectTarget, entry, object->class_word.get(), attacker_kind, attacker,
                     object->free_words[0].get(), object->free_words[1].get());
  } else {
    c.Call<uint32_t>(sym::SetObjectTarget, entry, attacker_kind, attacker);
  }
}

// The value of the blast effect a kill without an attacker sets off.
constexpr uint32_t WreckBlastValue(WingAndTrailGunHitVersion form) {
  return form == WingAndTrailGunHitVersion::kBase ? 140 : 125;
}

}  // namespace orvane::module
