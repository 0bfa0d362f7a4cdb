/*
 * Turns a status into an error code and keeps no state: a status that wraps an error code is
 * unpacked, and any other is looked up in a constant table by binary search. Several statuses
 * share one error, so the mapping can't be run backwards.
 */
#include "xrt/kernel/dos_error.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "xrt/kernel/status.h"
#include "xrt/vfs/status.h"

namespace xrt::kernel {
namespace {

// Sorted by status.
constexpr std::pair<uint32_t, uint32_t> kErrors[] = {
    {kStatusSuccess, 0},
    {kStatusPending, kErrorIoPending},
    {vfs::kStatusBufferOverflow, 234},  // ERROR_MORE_DATA
    {vfs::kStatusNoMoreFiles, 18},      // ERROR_NO_MORE_FILES
    {kStatusUnsuccessful, 31},          // ERROR_GEN_FAILURE
    {kStatusInvalidInfoClass, 87},      // ERROR_INVALID_PARAMETER
    {kStatusInfoLengthMismatch, 24},    // ERROR_BAD_LENGTH
    {kStatusInvalidHandle, 6},          // ERROR_INVALID_HANDLE
    {kStatusInvalidParameter, 87},
    {vfs::kStatusNoSuchFile, 2},            // ERROR_FILE_NOT_FOUND
    {vfs::kStatusInvalidDeviceRequest, 1},  // ERROR_INVALID_FUNCTION
    {vfs::kStatusEndOfFile, 38},            // ERROR_HANDLE_EOF
    {kStatusNoMemory, 8},                   // ERROR_NOT_ENOUGH_MEMORY
    {vfs::kStatusAccessDenied, 5},          // ERROR_ACCESS_DENIED
    {kStatusObjectTypeMismatch, 6},
    {vfs::kStatusObjectNameInvalid, 123},  // ERROR_INVALID_NAME
    {vfs::kStatusObjectNameNotFound, 2},
    {vfs::kStatusObjectNameCollision, 183},  // ERROR_ALREADY_EXISTS
    {vfs::kStatusObjectPathNotFound, 3},     // ERROR_PATH_NOT_FOUND
    {vfs::kStatusObjectPathSyntaxBad, 161},  // ERROR_BAD_PATHNAME
    {vfs::kStatusDiskFull, 112},             // ERROR_DISK_FULL
    {kStatusInsufficientResources, 1450},    // ERROR_NO_SYSTEM_RESOURCES
    {vfs::kStatusFileIsADirectory, 5},
    {vfs::kStatusDirectoryNotEmpty, 145},  // ERROR_DIR_NOT_EMPTY
    {vfs::kStatusNotADirectory, 267},      // ERROR_DIRECTORY
};

// Statuses that carry a system error code in their low half.
constexpr uint32_t kWin32FacilityMask = 0xFFFF0000;
constexpr uint32_t kWin32ErrorStatus = 0xC0070000;

}  // namespace

uint32_t NtStatusToDosError(uint32_t status) {
  // The binary search needs this order. The check runs at compile time, so a row added out of
  // place stops the build.
  static_assert(std::is_sorted(std::begin(kErrors), std::end(kErrors)));
  // 0xC0070005 gives 5 here, without a look at the table.
  if ((status & kWin32FacilityMask) == kWin32ErrorStatus) return status & 0xFFFF;
  // Pairs compare by status first, and 0 is the lowest error, so this finds the status's own row
  // whatever its error, or else the next higher status.
  const auto* it = std::lower_bound(std::begin(kErrors), std::end(kErrors), std::pair{status, 0u});
  // The end is tested first, since a status above the last row has no row to read.
  return it != std::end(kErrors) && it->first == status ? it->second : kErrorMrMidNotFound;
}

}  // namespace xrt::kernel
