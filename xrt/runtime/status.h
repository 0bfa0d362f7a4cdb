#pragma once
// Results of the runtime's operations: the console's NTSTATUS values, so they
// can reach guest code unchanged. 0 is success; from 0x40000000 on, a value
// is a failure.

#include <cstdint>

namespace xrt::runtime {

inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
inline constexpr uint32_t kStatusInvalidHandle = 0xC0000008;
inline constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusConflictingAddresses = 0xC0000018;
inline constexpr uint32_t kStatusObjectNameInvalid = 0xC0000033;
inline constexpr uint32_t kStatusObjectNameNotFound = 0xC0000034;
inline constexpr uint32_t kStatusProcedureNotFound = 0xC000007A;
inline constexpr uint32_t kStatusInvalidImageFormat = 0xC000007B;
inline constexpr uint32_t kStatusNotSupported = 0xC00000BB;
inline constexpr uint32_t kStatusFileCorrupt = 0xC0000102;
inline constexpr uint32_t kStatusDllNotFound = 0xC0000135;
inline constexpr uint32_t kStatusEntryPointNotFound = 0xC0000139;

inline constexpr bool Failed(uint32_t status) { return status >= 0x40000000; }

}  // namespace xrt::runtime
