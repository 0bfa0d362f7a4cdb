#include "generated/default/graphics/frame_profiler.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_list.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

void MarkFrame(GuestContext& c, gp<FrameProfiler> profiler, uint32_t label) {
  // Render-target drawing passes 0 when there is no profiler: the mark is dropped.
  if (!profiler) return;
  const uint32_t n = profiler->count;
  if (n >= kProfilerMarks) return;
  int64_t now = 0;
  {
    StackFrame frame(c.ctx, c.base, sizeof(int64_t));
    const gp<be<int64_t>> counter = frame.Alloc<be<int64_t>>();
    c.Import("QueryPerformanceCounter", counter);
    now = counter->get();
  }
  profiler->label[n] = label;
  // Nothing sets the start word: whatever the allocation left there, the
  // difference wraps as the guest's subtraction does.
  const int64_t since = static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(profiler->start.get()));
  profiler->elapsed[n] = static_cast<double>(since) / static_cast<double>(profiler->frequency.get());
  profiler->count = n + 1;
}

void FrameProfilerConstructor(GuestContext& c, gp<FrameProfiler> profiler) {
  profiler->vtable = c.Address(sym::FrameProfiler_vtable);
}

void FrameProfilerDestructor(GuestContext& c, gp<FrameProfiler> profiler) {
  profiler->vtable = c.Address(sym::FrameProfiler_vtable);
  MarkFrame(c, profiler, 0);
}

XRT_GUEST_ROUTINE(sym::FrameProfiler_Mark, MarkFrame);
XRT_GUEST_ROUTINE(sym::FrameProfiler_FrameProfiler, FrameProfilerConstructor);
XRT_GUEST_ROUTINE(sym::FrameProfiler_Destructor, FrameProfilerDestructor);
XRT_GUEST_ROUTINE(sym::FrameProfiler_DeletingDestructor, DeleteWithBody<FrameProfilerDestructor>);

}  // namespace orvane::main_image
