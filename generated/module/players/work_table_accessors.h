#pragma once
// What the slot units' shots reach of their work records.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/option_units.h"

namespace orvane::module {

// The point at t (0 to 128, not clamped) of the curve entry's cubic, in
// whole pixels, into the two words at `out`; gives 1.
uint32_t EvaluateCurve(GuestContext& c, uint32_t t, uint32_t out, gp<OptionPath> curve);

// This library's clearing of a player unit's option slots at the unit
// record (unit number in byte +1): the reset of its three work tables, in
// the order C, A, B. It stands at the ship's slot clearing.
void ResetPlayerWorkTables(GuestContext& c, uint32_t unit_record);

// Resets the three work tables, in the order C, A, B, of the player unit
// `unit` of the player record `record` through the library's resets. They
// take a block of reset arguments: the record at +0, which the base form
// reads, and the unit number at +12, which this library's resets read. Every
// reset from outside this unit's file goes through here.
void ResetUnitWorkTables(GuestContext& c, uint32_t record, uint32_t unit);

}  // namespace orvane::module
