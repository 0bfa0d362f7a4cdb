#pragma once
// The two-side player record's step that hands the current side's word A to
// a segment object: it takes the place of the segment job's peak-move
// tracker and runs at its symbol in the library of that record
// (segment_callbacks.cpp), which the segment job hands to the player walk.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

void PassSideWordAToObject(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t object);

}  // namespace orvane::module
