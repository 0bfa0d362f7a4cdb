#pragma once
// What the slot units' shots reach of their work records.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/option_units.h"

namespace orvane::module {

// This library's accessors of the three work tables take the unit number
// where the base build's accessors of the option blocks take the owner's
// record; each runs at the base accessor's symbol, in the same place of the
// module's routine tables: the table A pair at GetType1OptionPosition, the
// table B pair, lock word and list word at GetType3OptionPosition,
// GetType3LockTarget and GetType3LockSlot, the table B stop at
// EndType3Hold, the table C start and clear at StartType0Hold and
// EndType0Hold. The out words get the slot's position pair.
void ReadWorkSlotPairA(GuestContext& c, uint32_t unit, uint32_t k, uint32_t out1, uint32_t out2);
void ReadWorkSlotPairB(GuestContext& c, uint32_t unit, uint32_t k, uint32_t out1, uint32_t out2);
uint32_t ReadWorkTableBWord(GuestContext& c, uint32_t unit);
uint32_t ReadWorkTableBListWord(GuestContext& c, uint32_t unit, uint32_t k);
void StopWorkTableB(GuestContext& c, uint32_t unit);
void StartWorkTableC(GuestContext& c, uint32_t unit);
void ClearWorkTableC(GuestContext& c, uint32_t unit);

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
