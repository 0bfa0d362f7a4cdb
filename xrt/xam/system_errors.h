#pragma once
// The system error codes that the system's calls return, as their result or
// in the record of an asynchronous call.

#include <cstdint>

#include "xrt/kernel/dos_error.h"

namespace xrt::system::xam {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteFault = 29;
using kernel::kErrorInvalidParameter;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorAlreadyExists = 183;
using kernel::kErrorIoIncomplete;
using kernel::kErrorIoPending;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;
inline constexpr uint32_t kErrorCancelled = 1223;
inline constexpr uint32_t kErrorNotLoggedOn = 1245;
inline constexpr uint32_t kErrorFileCorrupt = 1392;
inline constexpr uint32_t kErrorFunctionFailed = 1627;

}  // namespace xrt::system::xam
