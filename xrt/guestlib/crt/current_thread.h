#pragma once
// GetCurrentThreadId, the system library's routine that answers the calling
// guest thread's id (the kernel's thread id, as the thread's own guest state
// holds it); 0 on a thread that runs no guest code. Map name:
// GetCurrentThreadId.

#include <cstdint>

#include "xrt/kit/routine.h"

namespace xrt::crt {

uint32_t GetCurrentThreadId(kit::GuestContext& c);

}  // namespace xrt::crt
