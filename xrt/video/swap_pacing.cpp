#include "xrt/video/swap_pacing.h"

#include <chrono>

#include "xrt/base/runtime_settings.h"
#include "xrt/video/swap_counter.h"

namespace xrt::kernel::xboxkrnl {
namespace {

// How long a wait goes without looking at the running flag.
constexpr std::chrono::microseconds kRunningCheckInterval{2000};

}  // namespace

uint64_t GuestSwapCount() { return video::SwapCount(); }

bool VblankPerSwap() { return cvar::vblank_per_swap(); }

bool WaitSwapForVblank(uint64_t& last_seen, const std::atomic<bool>& running) {
  while (running.load(std::memory_order_acquire)) {
    const uint64_t count = video::WaitForSwapAfter(last_seen, kRunningCheckInterval);
    if (count > last_seen) {
      last_seen = count;
      return true;
    }
  }
  return false;
}

}  // namespace xrt::kernel::xboxkrnl
