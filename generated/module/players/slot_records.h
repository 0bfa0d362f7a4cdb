#pragma once
// The routines of the player record with two slots (the first character's
// normal module) that stand in for the base build's routines of the same
// symbol: the landed entries run these where the library's descriptor names
// PlayerRecordVersion::kSlots.

#include <cstdint>

#include "generated/module/players/player_record.h"

namespace orvane::module::slot_records {

inline SlotPlayerRecord& RecordAt(uint32_t record) { return *gp<SlotPlayerRecord>(record); }
inline bool SlotRecords() { return Build().player_records == PlayerRecordVersion::kSlots; }

// The full set-up as a player enters play, the set-up for the next life at
// column `x` (the score stays), and the counters' reset.
void InitPlayerRecord(GuestContext& c, uint32_t record);
void RestartPlayerRecord(GuestContext& c, uint32_t record, int32_t x);
void ResetPlayerCounters(GuestContext& c, uint32_t record);
// One stock more in `slot` (at most 6), unless the game block's stock gate
// is set.
uint32_t AddSlotStock(GuestContext& c, uint32_t record, uint32_t slot);
// The slot choice byte; the slot the player's number names takes the value
// as its flag, the other slot 1 when the value is even, else 0 (the base
// record keeps the byte alone).
uint32_t SetSlotChoice(GuestContext& c, uint32_t record, uint32_t value);
// The current slot's position pair and second pair, which this record keeps
// where the base record keeps its position and own-move pairs: the current
// slot's accessors stand at the base accessors of those pairs (the out
// words get the pair).
uint32_t GetCurrentSlotPosition(GuestContext& c, uint32_t record, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y);
uint32_t SetCurrentSlotPosition(GuestContext& c, uint32_t record, int32_t x, int32_t y);
uint32_t GetCurrentSlotSecondPair(GuestContext& c, uint32_t record, gp<be<int32_t>> out_a, gp<be<int32_t>> out_b);
// A pick-up of `kind` (0 to 5): the gauge, then the counters.
uint32_t CountPickup(GuestContext& c, uint32_t record, uint32_t kind, uint32_t bonus_a, uint32_t bonus_b);
// The miss: the count, the scoring lock, the mark, the link's end and the
// no-fire time.
uint32_t StartPlayerMiss(GuestContext& c, uint32_t record);

// Whether `slot` names one of the record's two slots; a call with any
// other number is refused, and the game log says which routine refused it.
bool ValidSlot(uint32_t record, uint32_t slot, const char* routine);

// The level's value from the mode's table at `level`.
void SetPlayerLevelValue(GuestContext& c, uint32_t record, int32_t level);
// The level one lower (not below 0), with its value from the mode's table.
void LowerPlayerLevel(GuestContext& c, uint32_t record);
// The current slot's gauge grows by a pick-up of `kind`.
void GainSlotGauge(GuestContext& c, uint32_t record, uint32_t kind);

}  // namespace orvane::module::slot_records
