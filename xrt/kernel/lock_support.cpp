/*
 * Names the calling thread by its guest block's address, or by a number of its own when it has
 * none.
 */
#include "xrt/kernel/lock_support.h"

#include <atomic>

#include "xrt/guest/thread_state.h"

namespace xrt::kernel {

uint32_t CurrentLockOwner() {
  const runtime::ThreadState* state = runtime::ThreadState::Get();
  if (state && state->tls_address() != 0) return state->tls_address();
  static std::atomic<uint32_t> next_host_owner{1};
  // Drawn once per thread; steps of 2 from 1 stay odd, so no page-aligned address equals one.
  thread_local const uint32_t host_owner = next_host_owner.fetch_add(2, std::memory_order_relaxed);
  return host_owner;
}

}  // namespace xrt::kernel
