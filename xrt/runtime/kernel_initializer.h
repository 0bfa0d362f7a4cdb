#pragma once
// The kernel initialiser that the application puts into RuntimeConfig.

#include <cstdint>

namespace xrt {
class Runtime;
}
namespace xrt::system {
class KernelState;
}

namespace xrt::kernel {

// Registers the system exports that guest code imports: the kernel's
// objects, threads, time and file services, and the image services. Returns
// 0.
uint32_t InitializeKernel(Runtime& runtime, system::KernelState& kernel_state);

}  // namespace xrt::kernel
