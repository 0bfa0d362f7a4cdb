#pragma once
// Results of loading an image: the console's NTSTATUS values, so the runtime
// can hand them on unchanged. 0 is success; 0x40000000 and above is a failure.

#include <cstdint>

namespace xrt::loader {

inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusConflictingAddresses = 0xC0000018;
inline constexpr uint32_t kStatusInvalidImageFormat = 0xC000007B;
inline constexpr uint32_t kStatusImageChecksumMismatch = 0xC0000221;
inline constexpr uint32_t kStatusDllNotFound = 0xC0000135;
inline constexpr uint32_t kStatusEntryPointNotFound = 0xC0000139;
inline constexpr uint32_t kStatusBadCompressionBuffer = 0xC0000242;

}  // namespace xrt::loader
