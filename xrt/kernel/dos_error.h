#pragma once
// The system error code (the "last error" of the system library) that
// stands for a kernel status, as the console's RtlNtStatusToDosError gives
// it: ERROR_IO_PENDING (997) for a pending operation, ERROR_FILE_NOT_FOUND
// (2) for a missing name, and so on.

#include <cstdint>

namespace xrt::kernel {

inline constexpr uint32_t kErrorIoPending = 997;
inline constexpr uint32_t kErrorIoIncomplete = 996;
inline constexpr uint32_t kErrorInvalidParameter = 87;
// What a status without a system error of its own gives.
inline constexpr uint32_t kErrorMrMidNotFound = 317;

uint32_t NtStatusToDosError(uint32_t status);

}  // namespace xrt::kernel
