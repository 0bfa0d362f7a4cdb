#pragma once
// The segment routines that the game flow, the play step and the attract
// flow call directly.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::stage_segments {

// Picks the entry of the segment meter for the game block's segment and
// course, and loads the meter from it.
void SelectSegmentEntry(GuestContext& c, uint32_t block_address);
// Starts the transition job once the segment's end job has ended.
void BeginSegmentTransition(GuestContext& c);
// One frame of the segment meter.
void StepSegmentMeter(GuestContext& c);

}  // namespace orvane::module::stage_segments
