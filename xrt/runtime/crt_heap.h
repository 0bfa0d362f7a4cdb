#pragma once
// The guest C runtime's heap, for images whose description asks the runtime
// to set it up (PPCImageInfo::crt_heap).

#include <cstdint>

#include "xrt/guest/memory.h"

namespace xrt::kernel::crt {

// Takes `size_mb` megabytes of guest memory for the heap and makes it the
// active guest allocator. False, with a log line, for a size outside 1 to
// 1024 MB, when the guest space has no room, or when a heap is already set up.
bool InitHeap(int32_t size_mb, memory::Memory& memory);

// Gives the heap's memory back and leaves no allocator active; called before
// the memory goes. Does nothing when there is no heap.
void ShutdownHeap();

}  // namespace xrt::kernel::crt
