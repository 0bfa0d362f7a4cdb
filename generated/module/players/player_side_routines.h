#pragma once
// The two-side player record's steps that the segment job hands to the
// player walk: the push of the current side's gauge by the segment's shift,
// and the hand-over of the side's word A to the segment object. They take
// the place of the segment job's player push and peak-move tracker and run
// at their symbols in the library of that record (segment_callbacks.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/player_record.h"

namespace orvane::module {

void ApplyObjectToSideGauge(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t object);
void PassSideWordAToObject(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t object);

}  // namespace orvane::module
