/*
 * Divides the performance counter by the number of counts in one tick and keeps the low 16 bits;
 * at 50,000,000 counts a second and a scale of 0.001, for example, a tick is 50,000 counts.
 */
#include "generated/default/timers/performance_tick.h"

#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

uint16_t CurrentTick16(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, 2 * sizeof(int64_t));
  const gp<be<int64_t>> frequency = frame.Alloc<be<int64_t>>();
  const gp<be<int64_t>> counter = frame.Alloc<be<int64_t>>();
  c.Import("QueryPerformanceFrequency", frequency);
  const double per_tick = static_cast<double>(frequency->get()) * c.Data<be<double>>(sym::TickScale)->get();
  c.Import("QueryPerformanceCounter", counter);
  // A count past the 64-bit range saturates, as the console's conversion does.
  const int64_t ticks = TruncateSaturate64(static_cast<double>(counter->get()) / per_tick);
  // The tick wraps: 65,537 comes out as 1, so only differences modulo 65,536 mean anything.
  return static_cast<uint16_t>(ticks);
}

namespace {

void QueryTick16(GuestContext& c, gp<be<uint16_t>> out) { *out = CurrentTick16(c); }

}  // namespace

XRT_GUEST_ROUTINE(sym::QueryTick16, QueryTick16);

}  // namespace orvane::main_image
