/*
 * Routes each request to the kernel's physical memory imports or to the C runtime's heap by one
 * attribute bit. Nothing is recorded for a block, so XMemFree picks the side from the attributes
 * it is given.
 */
#include "xrt/guestlib/crt/xmem_allocation.h"

#include "xrt/guestlib/crt/allocation.h"

namespace xrt::crt {
namespace {

constexpr uint32_t kPhysicalMemory = 0x80000000;
constexpr uint32_t kPageReadWrite = 0x04;
constexpr uint32_t kDefaultPhysicalAlignment = 0x1000;
constexpr uint32_t kHighestPhysicalAddress = 0xFFFFFFFF;

uint32_t PhysicalAlignment(uint32_t attributes) {
  // Attributes 0x85000000 give shift 5, so 32 bytes; the four-bit mask limits the shift to 15, so
  // 32768 bytes.
  const uint32_t shift = (attributes >> 24) & 0x0F;
  return shift ? (1u << shift) : kDefaultPhysicalAlignment;
}

}  // namespace

kit::gp<void> XMemAlloc(kit::GuestContext& c, uint32_t size, uint32_t attributes) {
  if (!(attributes & kPhysicalMemory)) return Malloc(c, size);
  return kit::gp<void>(c.Import<uint32_t>("MmAllocatePhysicalMemoryEx", 0u, size, kPageReadWrite,
                                          0u, kHighestPhysicalAddress,
                                          PhysicalAlignment(attributes)));
}

void XMemFree(kit::GuestContext& c, kit::gp<void> block, uint32_t attributes) {
  if (!block) return;
  if (attributes & kPhysicalMemory) {
    c.Import("MmFreePhysicalMemory", 0u, block.address());
  } else {
    Free(c, block);
  }
}

}  // namespace xrt::crt
