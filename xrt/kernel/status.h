#pragma once
// Results of the kernel's objects and waits: the console's NTSTATUS values, so
// the guest-facing system services can hand them to guest code unchanged.
// Values below 0x40000000 are success codes; a wait returns the index of the
// object that satisfied it (0 for a single object or a wait for all).

#include <cstdint>

namespace xrt::kernel {

inline constexpr uint32_t kStatusSuccess = 0x00000000;
inline constexpr uint32_t kStatusUserApc = 0x000000C0;  // an alertable wait ran queued calls
inline constexpr uint32_t kStatusTimeout = 0x00000102;  // the wait's time ran out
inline constexpr uint32_t kStatusPending = 0x00000103;  // an asynchronous operation is running
inline constexpr uint32_t kStatusUnsuccessful = 0xC0000001;
inline constexpr uint32_t kStatusInvalidInfoClass = 0xC0000003;
inline constexpr uint32_t kStatusInfoLengthMismatch = 0xC0000004;
inline constexpr uint32_t kStatusInvalidHandle = 0xC0000008;
inline constexpr uint32_t kStatusInvalidParameter = 0xC000000D;
inline constexpr uint32_t kStatusNoMemory = 0xC0000017;
inline constexpr uint32_t kStatusObjectTypeMismatch = 0xC0000024;
inline constexpr uint32_t kStatusThreadIsTerminating = 0xC000004B;
inline constexpr uint32_t kStatusInsufficientResources = 0xC000009A;
inline constexpr uint32_t kStatusProcessIsTerminating = 0xC000010A;

// The most objects one wait takes, as on the console.
inline constexpr uint32_t kMaximumWaitObjects = 64;

}  // namespace xrt::kernel
