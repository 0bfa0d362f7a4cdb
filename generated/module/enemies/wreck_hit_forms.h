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
constexpr uint32_t WreckBlastValue(WreckHitForm form) {
  return form == WreckHitForm::kBase ? 140 : 125;
}

}  // namespace orvane::module
