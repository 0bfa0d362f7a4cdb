#pragma once
// The calling thread's last error: the system error code that the system
// library's calls leave for GetLastError when they fail.

#include <cstdint>

namespace xrt::kernel::exports {

void SetLastError(uint32_t error);
uint32_t LastError();

// A BOOL result from a kernel status: 1, or 0 with the status's system error
// as the last error.
uint32_t BoolResult(uint32_t status);

}  // namespace xrt::kernel::exports
