#pragma once
// The two forms of units J and L's hit routines: the base build's and the
// first character's normal module's. They break the unit up alike and differ
// only in unit J's blast effect value; the attacker's credit words
// (`HitSourceOf`), the kill score (`AwardKill`) and the wreck particles' link
// to the attacker (`LinkKill`) take the library's offsets and form.
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

enum class WreckHitForm : uint8_t { kBase, kCommon };

// The value of the blast effect unit J's kill without an attacker sets off
// (unit L's is the library's ordinary destruction effect, `end_effect_value`).
// Unit J's is not that effect. The third character's libraries spawn their
// kills' effects with 125 in place of 140, which read as a rule for every
// kill would give unit J 125 there too; unit J's own description has them
// take its hits with the base build's routine unchanged, blasting with 140,
// and that holds: only the first character's normal module's own form has
// 125.
constexpr uint32_t WreckBlastValue(WreckHitForm form) {
  return form == WreckHitForm::kBase ? 140 : 125;
}

}  // namespace orvane::module
