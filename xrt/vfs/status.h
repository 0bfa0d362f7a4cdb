#pragma once
// Status codes of the virtual file system. They are the console's NTSTATUS
// values, so the guest-facing file services can hand them to guest code
// unchanged.

#include <cstdint>

namespace xrt::vfs {

constexpr uint32_t kStatusSuccess = 0x00000000;
constexpr uint32_t kStatusBufferOverflow = 0x80000005;
constexpr uint32_t kStatusNoMoreFiles = 0x80000006;
constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
constexpr uint32_t kStatusNoSuchFile = 0xC000000F;
constexpr uint32_t kStatusInvalidDeviceRequest = 0xC0000010;
constexpr uint32_t kStatusEndOfFile = 0xC0000011;
constexpr uint32_t kStatusAccessDenied = 0xC0000022;
constexpr uint32_t kStatusObjectNameInvalid = 0xC0000033;
constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
constexpr uint32_t kStatusObjectNameCollision = 0xC0000035;
constexpr uint32_t kStatusObjectPathNotFound = 0xC000003A;
constexpr uint32_t kStatusObjectPathSyntaxBad = 0xC000003B;
constexpr uint32_t kStatusDiskFull = 0xC000007F;
constexpr uint32_t kStatusFileIsADirectory = 0xC00000BA;
constexpr uint32_t kStatusDirectoryNotEmpty = 0xC0000101;
constexpr uint32_t kStatusNotADirectory = 0xC0000103;

// What an asynchronous request reports while it is still running: the
// platform's ERROR_IO_PENDING, the value guest code polls for in the first
// word of its overlapped block.
constexpr uint32_t kIoPending = 997;

// NTSTATUS values with the top bit set are errors or warnings.
constexpr bool IsSuccess(uint32_t status) { return status < 0x80000000u; }

}  // namespace xrt::vfs
