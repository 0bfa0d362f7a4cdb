#pragma once
// What the file services take and fill in, which the system library's file
// calls pass them too: create options, information classes and directory
// entries.

#include <cstdint>

namespace xrt::kernel::exports {

// Create options.
inline constexpr uint32_t kFileDirectoryFile = 0x01;
inline constexpr uint32_t kFileSynchronousIoAlert = 0x10;
inline constexpr uint32_t kFileSynchronousIoNonalert = 0x20;
inline constexpr uint32_t kFileNonDirectoryFile = 0x40;

// Information classes.
inline constexpr uint32_t kFileBasicInformation = 4;
inline constexpr uint32_t kFileStandardInformation = 5;
inline constexpr uint32_t kFileDispositionInformation = 13;
inline constexpr uint32_t kFilePositionInformation = 14;
inline constexpr uint32_t kFileEndOfFileInformation = 20;
inline constexpr uint32_t kFileNetworkOpenInformation = 34;

// A directory entry: the fixed part, then the name's bytes; entries start
// on 8-byte boundaries.
inline constexpr uint32_t kDirectoryEntryHeaderSize = 64;

}  // namespace xrt::kernel::exports
