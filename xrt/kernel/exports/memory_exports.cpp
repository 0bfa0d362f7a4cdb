// Physical and virtual memory: allocations in the console's heaps, their
// release and the region queries, and the memory comparison of the runtime
// library.

#include <cstring>

#include "xrt/guest/memory.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"

namespace xrt::kernel::exports {
namespace {

// Allocation types.
constexpr uint32_t kMemCommit = 0x1000;
constexpr uint32_t kMemReserve = 0x2000;
constexpr uint32_t kMemDecommit = 0x4000;
constexpr uint32_t kMemRelease = 0x8000;
constexpr uint32_t kMemFree = 0x10000;
constexpr uint32_t kMemPrivate = 0x20000;
constexpr uint32_t kMemTopDown = 0x100000;
// Page sizes, in the allocation type of virtual memory and in the protection
// of physical memory.
constexpr uint32_t kMemLargePages = 0x20000000;  // 64 KB
constexpr uint32_t kMem16MbPages = 0x80000000;

constexpr uint32_t kPageReadWrite = 0x04;

// MEMORY_BASIC_INFORMATION: base +0, allocation base +4, allocation
// protection +8, region size +12, state +16, protection +20, type +24.
constexpr uint32_t kMemoryBasicInformationSize = 28;

uint32_t PageSizeOf(uint32_t flags) {
  if (flags & kMem16MbPages) return 0x1000000;
  if (flags & kMemLargePages) return 0x10000;
  return 0x1000;
}

memory::Memory& GuestMemory() { return Kernel().memory(); }

// The heaps take their own codes for reserving and committing.
uint32_t HeapAllocationType(uint32_t type) {
  return ((type & kMemReserve) ? memory::kAllocReserve : 0) |
         ((type & kMemCommit) ? memory::kAllocCommit : 0);
}

// The allocation that holds `address`: its first address and size; false
// when the address lies in no allocation of the heap.
bool FindAllocation(const memory::BaseHeap& heap, uint32_t address, uint32_t* out_base,
                    uint32_t* out_size) {
  const uint32_t page = heap.page_size();
  for (uint32_t start = address / page * page;; start -= page) {
    if (const uint32_t size = heap.AllocationSize(start)) {
      if (address - start >= size) return false;
      *out_base = start;
      *out_size = size;
      return true;
    }
    if (start < heap.heap_base() + page) return false;
  }
}

// MmAllocatePhysicalMemoryEx(flags, size, protection, lowest physical
// address, highest physical address, alignment) -> the guest address of
// zeroed physical memory in the view of the protection's page size, or 0.
void MmAllocatePhysicalMemoryEx(PPCContext& ctx, uint8_t* base) {
  const uint32_t size = Arg(ctx, base, 1);
  const uint32_t protect = Arg(ctx, base, 2);
  const uint32_t lowest = Arg(ctx, base, 3);
  const uint32_t highest = Arg(ctx, base, 4);
  const uint32_t alignment = Arg(ctx, base, 5);
  memory::Memory& memory = GuestMemory();
  auto* heap =
      static_cast<memory::PhysicalHeap*>(memory.LookupHeapByType(true, PageSizeOf(protect)));
  uint32_t address = 0;
  if (size == 0 || !heap ||
      !heap->Alloc(size, alignment, memory::kAllocReserve | memory::kAllocCommit,
                   memory::kProtectRead | memory::kProtectWrite, false, &address)) {
    return Return(ctx, 0);
  }
  const uint32_t physical = heap->ToPhysical(address);
  if (physical < lowest || physical > highest) {
    heap->Release(address);
    return Return(ctx, 0);
  }
  // Pages given back earlier still hold what was written to them.
  std::memset(memory.TranslateVirtual(address), 0, size);
  Return(ctx, address);
}

// MmFreePhysicalMemory(type, address)
void MmFreePhysicalMemory(PPCContext& ctx, uint8_t* base) {
  const uint32_t address = Arg(ctx, base, 1);
  memory::BaseHeap* heap = GuestMemory().LookupHeap(address);
  if (heap && heap->is_physical()) heap->Release(address);
}

// NtAllocateVirtualMemory(base address in/out, region size in/out,
// allocation type, protection, debug memory). With a base address the
// range is reserved there, or (commit only) committed inside a reservation
// that holds it; without one the heap of the page size picks the range.
// Committed memory reads zero.
void NtAllocateVirtualMemory(PPCContext& ctx, uint8_t* base) {
  const uint32_t base_address_ptr = Arg(ctx, base, 0);
  const uint32_t region_size_ptr = Arg(ctx, base, 1);
  const uint32_t type = Arg(ctx, base, 2);
  if (!base_address_ptr || !region_size_ptr || !(type & (kMemCommit | kMemReserve))) {
    return Return(ctx, kStatusInvalidParameter);
  }
  const uint32_t requested = LoadBE<uint32_t>(base, base_address_ptr);
  const uint32_t size = LoadBE<uint32_t>(base, region_size_ptr);
  const uint32_t page = PageSizeOf(type);
  if (size == 0) return Return(ctx, kStatusInvalidParameter);

  memory::Memory& memory = GuestMemory();
  memory::BaseHeap* heap =
      requested ? memory.LookupHeap(requested) : memory.LookupHeapByType(false, page);
  if (!heap || heap->is_physical()) return Return(ctx, kStatusInvalidParameter);
  const uint32_t heap_page = heap->page_size();
  uint32_t address = requested / heap_page * heap_page;
  const uint64_t end = (uint64_t{requested} + size + heap_page - 1) / heap_page * heap_page;
  const uint32_t rounded = requested ? static_cast<uint32_t>(end - address)
                                     : (size + heap_page - 1) / heap_page * heap_page;
  // The heaps keep no protection; guest memory is always readable and
  // writable.
  const uint32_t heap_protect = memory::kProtectRead | memory::kProtectWrite;

  if (!requested) {
    if (!heap->Alloc(rounded, heap_page, HeapAllocationType(type), heap_protect,
                     (type & kMemTopDown) != 0, &address)) {
      return Return(ctx, kStatusNoMemory);
    }
  } else if (type & kMemReserve) {
    if (!heap->AllocFixed(address, rounded, HeapAllocationType(type), heap_protect)) {
      return Return(ctx, kStatusNoMemory);
    }
  } else {
    uint32_t allocation = 0, allocation_size = 0;
    if (!FindAllocation(*heap, address, &allocation, &allocation_size) ||
        end > uint64_t{allocation} + allocation_size) {
      return Return(ctx, kStatusInvalidParameter);
    }
    if (!memory.Commit(address, rounded)) return Return(ctx, kStatusNoMemory);
  }
  if (type & kMemCommit) std::memset(memory.TranslateVirtual(address), 0, rounded);
  StoreBE<uint32_t>(base, base_address_ptr, address);
  StoreBE<uint32_t>(base, region_size_ptr, rounded);
  Return(ctx, kStatusSuccess);
}

// NtFreeVirtualMemory(base address in/out, region size in/out, free type,
// debug memory): a release gives the whole allocation back; a decommit
// leaves it reserved (its pages read zero when committed again).
void NtFreeVirtualMemory(PPCContext& ctx, uint8_t* base) {
  const uint32_t base_address_ptr = Arg(ctx, base, 0);
  const uint32_t region_size_ptr = Arg(ctx, base, 1);
  const uint32_t type = Arg(ctx, base, 2);
  if (!base_address_ptr || (type != kMemRelease && type != kMemDecommit)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  const uint32_t address = LoadBE<uint32_t>(base, base_address_ptr);
  memory::BaseHeap* heap = GuestMemory().LookupHeap(address);
  if (!heap || heap->is_physical()) return Return(ctx, kStatusInvalidParameter);
  uint32_t allocation = 0, size = 0;
  if (!FindAllocation(*heap, address, &allocation, &size)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  if (type == kMemRelease) {
    if (allocation != address || !heap->Release(address, &size)) {
      return Return(ctx, kStatusInvalidParameter);
    }
  } else if (region_size_ptr) {
    const uint32_t requested = LoadBE<uint32_t>(base, region_size_ptr);
    const uint32_t page = heap->page_size();
    size = requested ? (requested + page - 1) / page * page : allocation + size - address;
  }
  StoreBE<uint32_t>(base, base_address_ptr, address / heap->page_size() * heap->page_size());
  StoreIf<uint32_t>(base, region_size_ptr, size);
  Return(ctx, kStatusSuccess);
}

// NtQueryVirtualMemory(address, basic information out, debug memory): the
// allocation that holds the address (committed, read-write), or the free
// range from its page to the next allocation. Virtual memory only: the
// physical views keep their pages elsewhere.
void NtQueryVirtualMemory(PPCContext& ctx, uint8_t* base) {
  const uint32_t address = Arg(ctx, base, 0);
  const uint32_t out = Arg(ctx, base, 1);
  memory::BaseHeap* heap = GuestMemory().LookupHeap(address);
  if (!out || !heap || heap->is_physical()) return Return(ctx, kStatusInvalidParameter);
  const uint32_t page = heap->page_size();
  const uint32_t page_start = address / page * page;
  uint32_t allocation = 0, size = 0;
  uint32_t fields[7] = {};
  if (FindAllocation(*heap, address, &allocation, &size)) {
    const uint32_t region = allocation + size - page_start;
    const uint32_t values[7] = {page_start, allocation,     kPageReadWrite, region,
                                kMemCommit, kPageReadWrite, kMemPrivate};
    std::memcpy(fields, values, sizeof(fields));
  } else {
    const uint64_t heap_end = uint64_t{heap->heap_base()} + heap->heap_size();
    uint64_t next = uint64_t{page_start} + page;
    // No allocation that starts before a free page reaches past it, so the
    // free range ends where the next allocation starts.
    while (next < heap_end && heap->AllocationSize(static_cast<uint32_t>(next)) == 0) {
      next += page;
    }
    const uint32_t values[7] = {page_start, 0, 0, static_cast<uint32_t>(next - page_start),
                                kMemFree,   0, 0};
    std::memcpy(fields, values, sizeof(fields));
  }
  for (uint32_t i = 0; i < kMemoryBasicInformationSize / 4; ++i) {
    StoreBE<uint32_t>(base, out + i * 4, fields[i]);
  }
  Return(ctx, kStatusSuccess);
}

// RtlCompareMemoryUlong(source, length, pattern) -> how many bytes from the
// start, in whole 32-bit words, equal the pattern
void RtlCompareMemoryUlong(PPCContext& ctx, uint8_t* base) {
  const uint32_t source = Arg(ctx, base, 0);
  const uint32_t words = Arg(ctx, base, 1) / 4;
  const uint32_t pattern = Arg(ctx, base, 2);
  uint32_t matched = 0;
  while (matched < words && LoadBE<uint32_t>(base, source + matched * 4) == pattern) ++matched;
  Return(ctx, matched * 4);
}

const Export kMemoryExports[] = {
    {"MmAllocatePhysicalMemoryEx", &MmAllocatePhysicalMemoryEx},
    {"MmFreePhysicalMemory", &MmFreePhysicalMemory},
    {"NtAllocateVirtualMemory", &NtAllocateVirtualMemory},
    {"NtFreeVirtualMemory", &NtFreeVirtualMemory},
    {"NtQueryVirtualMemory", &NtQueryVirtualMemory},
    {"RtlCompareMemoryUlong", &RtlCompareMemoryUlong},
};

}  // namespace

void RegisterMemoryExports() { RegisterAll(kMemoryExports); }

}  // namespace xrt::kernel::exports
