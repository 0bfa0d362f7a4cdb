#pragma once
// XMemAlloc and XMemFree, the system library's allocator that takes the
// console's allocation attributes: bit 31 asks for physical memory (from
// the kernel's MmAllocatePhysicalMemoryEx, aligned as bits 24-27 say: 1 << n
// bytes, 4096 for 0), anything else comes from the C runtime's heap. Both
// kinds are zeroed. Map names: XMemAlloc, XMemFree.

#include <cstdint>

#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

// A block of `size` bytes, or 0.
kit::gp<void> XMemAlloc(kit::GuestContext& c, uint32_t size, uint32_t attributes);
// Frees a block XMemAlloc gave with the same attributes; 0 is a no-op.
void XMemFree(kit::GuestContext& c, kit::gp<void> block, uint32_t attributes);

}  // namespace xrt::crt
