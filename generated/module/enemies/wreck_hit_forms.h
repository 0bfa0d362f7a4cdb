#pragma once
// The two forms of units J and L's hit routines: the base build's and the
// first character's normal module's. They break the unit up alike and differ
// only in how a wreck particle is tied to the attacker and in unit J's blast
// effect value; the attacker's credit words (`HitSourceOf`) and the kill
// score's call (`AwardKill`) take the library's offsets and form.
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

enum class WreckHitForm : uint8_t { kBase, kCommon };

// The base build ties each particle with the object's class word, the
// attacker's kind and record and the wreck's two credit words; the first
// character's normal module with the attacker's kind and record alone.
inline void LinkWreckParticle(GuestContext& c, WreckHitForm form, uint32_t entry,
                              gp<ObjectRecord> object, uint32_t attacker_kind, uint32_t attacker) {
  if (form == WreckHitForm::kBase) {
    c.Call<uint32_t>(sym::SetObjectTarget, entry, object->class_word.get(), attacker_kind, attacker,
                     object->free_words[0].get(), object->free_words[1].get());
  } else {
    c.Call<uint32_t>(sym::SetObjectTarget, entry, attacker_kind, attacker);
  }
}

// The value of the blast effect unit J's kill without an attacker sets off
// (unit L's is the library's `unit_l_end_effect`).
constexpr uint32_t WreckBlastValue(WreckHitForm form) {
  return form == WreckHitForm::kBase ? 140 : 125;
}

}  // namespace orvane::module
