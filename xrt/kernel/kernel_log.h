#pragma once
// The kernel's log category.

#include "xrt/base/logging.h"

namespace xrt::kernel {

inline spdlog::logger* KernelLog() {
  static spdlog::logger* const logger = GetLoggerRaw("kernel");
  return logger;
}

}  // namespace xrt::kernel
