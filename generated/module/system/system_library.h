#pragma once
// The console system library routines that the module core calls (its
// event, thread, wait, handle, tick and physical-memory routines), as the
// module image's own copy of the library has them, over the kernel's
// services. Module code reaches them through their symbols.

#include <cstdint>

namespace orvane::module {

// Values of the library's interface.
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;       // wait time-out: none
inline constexpr uint32_t kWaitObject0 = 0;             // first object of a wait
inline constexpr uint32_t kCreateSuspended = 0x4;       // thread creation flag
inline constexpr uint32_t kPageReadWrite = 0x04;        // page protection
inline constexpr uint32_t kMaximumPhysicalAddress = 0xFFFFFFFF;
inline constexpr uint32_t kExceptionContinueExecution = 0xFFFFFFFF;  // filter result -1
inline constexpr uint32_t kExceptionExecuteHandler = 1;

}  // namespace orvane::module
