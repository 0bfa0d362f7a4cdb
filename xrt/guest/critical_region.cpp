#include "xrt/guest/critical_region.h"

#include "xrt/guest/ppc_context.h"

namespace xrt::runtime {
namespace {

thread_local int t_region_depth = 0;

}  // namespace

std::recursive_mutex& GlobalCriticalRegion() {
  static std::recursive_mutex region;
  return region;
}

int GlobalCriticalRegionDepth() { return t_region_depth; }

}  // namespace xrt::runtime

void WriteMsr(PPCContext& ctx, uint32_t value) {
  using namespace xrt::runtime;
  ctx.msr = value;
  if (!(value & kMsrInterruptEnable)) {
    GlobalCriticalRegion().lock();
    ++t_region_depth;
  } else if (t_region_depth > 0) {
    // A thread that enables interrupts without having disabled them holds
    // nothing to give back.
    --t_region_depth;
    GlobalCriticalRegion().unlock();
  }
}
