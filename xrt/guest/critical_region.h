#pragma once
// The runtime's global critical region: the one recursive lock that guest
// interrupt-disable sections take, and that the runtime holds while it raises
// a guest interrupt.

#include <mutex>

namespace xrt::runtime {

std::recursive_mutex& GlobalCriticalRegion();

// How deeply the calling thread holds the region through the machine-state word.
int GlobalCriticalRegionDepth();

}  // namespace xrt::runtime
