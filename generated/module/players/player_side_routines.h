#pragma once
// The two-side player record's routines that run at the base routines'
// symbols in the libraries of that record: the push of the current side's
// gauge by the segment's shift and the hand-over of the side's word A to a
// segment object, in the place of the segment job's player push and
// peak-move tracker (segment_callbacks.cpp), which the segment job hands to
// the player walk; the start of the continue wait (player_records.cpp), the
// player's reset at a segment's start and the count of a joined player
// (play_step.cpp, player_iterators.cpp), on the record's own layout.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

// The per-player words the publication of a joined player fills, in the
// module's data: a flag, the spendable value and the tally of each player.
// The game block holds a player record where the base layout keeps the
// flag and the tally, so these libraries' play step reads and clears them
// here.
struct PublishedPlayerWords {
  be<uint32_t> flag[2];
  be<int32_t> spendable[2];
  be<int32_t> tally[2];
};
XRT_CHECK_SIZE(PublishedPlayerWords, 24);

void ApplyObjectToSideGauge(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t object);
void PassSideWordAToObject(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t object);
void PresetEntryBytes(GuestContext& c, uint32_t record);
void PublishPlayerWords(GuestContext& c, uint32_t record, uint32_t object);
void ResetPlayerRecord(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t block_address);

}  // namespace orvane::module
