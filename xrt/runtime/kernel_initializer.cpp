#include "xrt/runtime/kernel_initializer.h"

#include "xrt/kernel/exports.h"
#include "xrt/runtime/image_exports.h"
#include "xrt/runtime/status.h"

namespace xrt::kernel {

uint32_t InitializeKernel(Runtime&, system::KernelState&) {
  RegisterKernelExports();
  system::RegisterModuleExports();
  return runtime::kStatusSuccess;
}

}  // namespace xrt::kernel
