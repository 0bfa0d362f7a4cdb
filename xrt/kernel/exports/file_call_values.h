#pragma once
// The argument and result values of the system library's file calls
// (CreateFile, GetFileSize ...), as the game's code passes them and the
// exports read them.

#include <cstdint>

namespace xrt::kernel::exports {

// Access rights.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
// Sharing.
inline constexpr uint32_t kFileShareRead = 1;
// Dispositions.
inline constexpr uint32_t kOpenExisting = 3;
// Attributes and flags.
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kFileFlagOverlapped = 0x40000000;
// What CreateFile gives when it opens nothing, and GetFileSize when it
// can't size an open file.
inline constexpr uint32_t kInvalidHandleValue = 0xFFFFFFFF;
inline constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;

}  // namespace xrt::kernel::exports
