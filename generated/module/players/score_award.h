#pragma once
// The score award of a scoring hit, in the form the library's award takes,
// and the slot units' award: what their shots' hit handlers call in the
// first character's normal module.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// Credits a scoring hit: 10 x (level + 1) points to `owner` for the contact
// `report`, marked at `position` (the address of the hitter's x, y pair)
// with an effect where `show_effect` asks for one. The library's award takes
// all five, or, where it credits the points alone, the first three. Every
// scoring hit goes through here, so that no caller passes the other
// library's form.
template <typename ReportAddress>
void AwardHit(GuestContext& c, ReportAddress report, uint32_t owner, uint32_t level, uint32_t position,
              uint32_t show_effect) {
  if (Build().slot_unit_shots == SlotUnitShotsVersion::kBase) {
    c.Call(sym::AwardScoreWithEffect, report, owner, level);
    return;
  }
  c.Call(sym::AwardScoreWithEffect, report, owner, level, position, show_effect);
}

// Credits 10 x (level + 1) points to `owner` for the contact `report`
// names, and marks the award at the x, y pair at `position` with an effect
// (see the body for which).
void AwardScoreWithEffect(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t level, uint32_t position,
                          uint32_t show_effect);

// The third character's award: the points, then its counter C or its
// score effect by the player's mode; `flag` raises the counter's step and
// allows the effect.
void AmbrelAwardScoreWithEffect(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t units,
                                uint32_t position, uint32_t flag);
// Adds `amount` to the player record's counter C and holds it at the
// player's mode's top (9,999 in modes 0 and 1, 30,000 in mode 2); the new
// value.
uint32_t AddToCounterC(GuestContext& c, uint32_t record, uint32_t amount);

}  // namespace orvane::module
