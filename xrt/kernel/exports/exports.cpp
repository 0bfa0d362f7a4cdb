/*
 * Registers the export groups and gives them the kernel state. Kernel() looks the state up at each
 * call and keeps no copy, so one set up after registration is found too.
 */
#include "xrt/kernel/exports.h"

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"
#include "xrt/kernel/exports/export_support.h"

namespace xrt::kernel {
namespace exports {

// Throws when there is no state, so callers use the result unchecked.
system::KernelState& Kernel() {
  if (system::KernelState* kernel = system::kernel_state()) return *kernel;
  XRT_LOG_CRITICAL(GetLoggerRaw("kernel"),
                   "Guest code called a kernel export before the kernel was set up; stopping the "
                   "guest thread");
  throw runtime::GuestThreadStop{0};
}

}  // namespace exports

// A name in two groups goes to the later one, since registering replaces.
void RegisterKernelExports() {
  exports::RegisterObjectExports();
  exports::RegisterThreadExports();
  exports::RegisterLockExports();
  exports::RegisterTimeExports();
  exports::RegisterFileExports();
  exports::RegisterSystemLibraryExports();
  exports::RegisterMemoryExports();
  exports::RegisterRuntimeLibraryExports();
  exports::RegisterTitleExports();
  exports::RegisterDisplayExports();
  exports::RegisterWin32FileExports();
  exports::RegisterTextExports();
}

}  // namespace xrt::kernel
