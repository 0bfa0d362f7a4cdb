#pragma once
// What the guest locks share: the value that names the calling thread in a
// lock's owner word, and the pause of a spinning wait.

#include <cstdint>

namespace xrt::kernel {

// Non-zero and different for every live thread: the guest object of a
// thread that runs guest code (its r13 block, page-aligned), and an odd
// value of its own for a host thread without a guest state.
uint32_t CurrentLockOwner();

// Tells the processor that the thread spins on a lock.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace xrt::kernel
