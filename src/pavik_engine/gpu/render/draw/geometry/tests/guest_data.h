#pragma once
// Zeroed guest memory above 0x1FFFFFFF (the 64 KB page heap), where the
// renderer reads a data address as virtual rather than physical.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "xrt/guest/memory.h"

namespace pavik::gpu::testing_support {

inline uint32_t AllocVirtualData(xrt::memory::Memory& memory, uint32_t size) {
  uint32_t address = 0;
  xrt::memory::BaseHeap* heap = memory.LookupHeapByType(false, 0x10000);
  if (!heap->Alloc(size, 16, xrt::memory::kAllocReserve | xrt::memory::kAllocCommit,
                   xrt::memory::kProtectRead | xrt::memory::kProtectWrite, false, &address)) {
    ADD_FAILURE() << "guest data memory exhausted";
    return 0;
  }
  EXPECT_GT(address, 0x1FFFFFFFu);
  std::memset(memory.TranslateVirtual(address), 0, size);
  return address;
}

}  // namespace pavik::gpu::testing_support
