#pragma once
// The segment job's frame, which a segment's fast-forward runs several times
// in one frame.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::segment_job {

// One frame of the running segment; `job` and `block` are the job's
// arguments (the segment reads its game block from the segment state).
void RunSegment(GuestContext& c, uint32_t job, uint32_t block);

}  // namespace orvane::module::segment_job
