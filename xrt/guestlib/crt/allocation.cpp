/*
 * Forwards the four allocation routines to the active allocator through two shared helpers, with
 * the routine's name passed along only for the log lines. The allocator is looked up at the time
 * of the call and not remembered per block, so the one that gave a block must still be active when
 * that block is freed.
 */
#include "xrt/guestlib/crt/allocation.h"

#include <string_view>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/guestlib/crt/common.h"

namespace xrt::crt {
namespace {

constexpr uint32_t kBlockAlignment = 16;

gp<void> Allocate(std::string_view routine, uint32_t size) {
  GuestAllocator* allocator = ActiveAllocator();
  if (!allocator) {
    XRT_LOG_ERROR(CrtLog(), "{} of {} bytes called before the guest heap was set up; returning 0",
                  routine, size);
    return gp<void>();
  }
  const uint32_t address = allocator->Allocate(size, kBlockAlignment);
  if (address == 0) {
    XRT_LOG_WARN(CrtLog(), "{} of {} bytes failed: the guest heap has no room", routine, size);
  }
  return gp<void>(address);
}

void Release(std::string_view routine, gp<void> block) {
  // Tested before the allocator, so freeing 0 ahead of the heap's setup logs no error.
  if (!block) return;
  GuestAllocator* allocator = ActiveAllocator();
  if (!allocator) {
    XRT_LOG_ERROR(CrtLog(), "{} of {:08X} called before the guest heap was set up; ignored",
                  routine, block.address());
    return;
  }
  allocator->Free(block.address());
}

}  // namespace

gp<void> New(GuestContext&, uint32_t size) { return Allocate("operator new", size); }
void Delete(GuestContext&, gp<void> block) { Release("operator delete", block); }
gp<void> Malloc(GuestContext&, uint32_t size) { return Allocate("malloc", size); }
void Free(GuestContext&, gp<void> block) { Release("free", block); }

}  // namespace xrt::crt
