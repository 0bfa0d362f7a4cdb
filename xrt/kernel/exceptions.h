#pragma once
// Guest exceptions and bug checks. Guest code raises a software exception
// to name a thread for a debugger (code 0x406D1388); that one names the
// kernel thread and returns to the raiser, as the guest's own filter asks.
// Recompiled code has no guest frames to unwind, so any other exception, and
// every bug check, is logged and stops the guest thread.

#include <cstdint>
#include <span>

namespace xrt::kernel {

inline constexpr uint32_t kThreadNameException = 0x406D1388;
// The first argument word of a thread-naming exception.
inline constexpr uint32_t kThreadNameInfoType = 0x1000;

// The guest EXCEPTION_RECORD: code +0, flags +4, chained record +8, address
// +12, argument count +16, up to 15 argument words from +20.
inline constexpr uint32_t kExceptionMaximumParameters = 15;

// Raises the exception whose record is at `record_address`.
void RaiseException(uint8_t* base, uint32_t record_address);

[[noreturn]] void BugCheck(uint32_t code, std::span<const uint32_t> parameters);

}  // namespace xrt::kernel
