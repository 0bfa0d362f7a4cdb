#pragma once
// The frame profiler: up to 64 timed marks that drawing code stamps during a
// frame, each with a label (a 32-bit colour).

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr uint32_t kProfilerMarks = 64;

struct FrameProfiler {
  be<uint32_t> vtable;
  uint8_t pad4[12];
  be<uint32_t> count;
  uint8_t pad20[4];
  be<double> elapsed[kProfilerMarks];
  be<uint32_t> label[kProfilerMarks];
  be<int64_t> frequency;
  be<int64_t> start;
};
XRT_CHECK_OFFSET(FrameProfiler, count, 16);
XRT_CHECK_OFFSET(FrameProfiler, elapsed, 24);
XRT_CHECK_OFFSET(FrameProfiler, label, 536);
XRT_CHECK_OFFSET(FrameProfiler, frequency, 792);
XRT_CHECK_OFFSET(FrameProfiler, start, 800);
XRT_CHECK_SIZE(FrameProfiler, 808);

void MarkFrame(GuestContext& c, gp<FrameProfiler> profiler, uint32_t label);
void FrameProfilerConstructor(GuestContext& c, gp<FrameProfiler> profiler);
void FrameProfilerDestructor(GuestContext& c, gp<FrameProfiler> profiler);

}  // namespace orvane::main_image
