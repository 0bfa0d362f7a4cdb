/*
 * Builds the guest address space and answers questions about its addresses. Initialize() maps the
 * space through the host-specific MapGuestSpace(), then fills the heap list from a fixed table,
 * where the physical heaps share one page table. LookupHeap() scans that list, and QueryPage()
 * builds on it to classify a page. One instance at a time is active, published as a pointer and a
 * host base.
 */
#include "xrt/guest/memory.h"

#include <atomic>

#include "xrt/base/logging.h"

namespace xrt::memory {
namespace {

std::atomic<Memory*> g_active_memory{nullptr};

struct HeapLayout {
  uint32_t base;
  uint32_t size;
  uint32_t page_size;
  bool physical;
};

// The console's heaps, lowest address first.
constexpr HeapLayout kHeaps[] = {
    {0x00000000, 0x40000000, 0x1000, false},     // virtual, 4 KB pages
    {0x40000000, 0x3F000000, 0x10000, false},    // virtual, 64 KB pages
    {0x80000000, 0x10000000, 0x10000, false},    // images, 64 KB pages
    {0x90000000, 0x10000000, 0x1000, false},     // images, 4 KB pages
    {0xA0000000, 0x20000000, 0x10000, true},     // physical, 64 KB pages
    {0xC0000000, 0x20000000, 0x1000000, true},   // physical, 16 MB pages
    {0xE0000000, 0x20000000, 0x1000, true},      // physical, 4 KB pages
};

}  // namespace

uint8_t* g_active_membase = nullptr;

Memory* ActiveMemory() { return g_active_memory.load(std::memory_order_acquire); }
// Copies the host base as it is now, so Initialize() must have succeeded first. The base is
// written before the release store, so a thread that gets the new pointer from ActiveMemory() also
// sees its base.
void SetActiveMemory(Memory* memory) {
  g_active_membase = memory ? memory->virtual_membase() : nullptr;
  g_active_memory.store(memory, std::memory_order_release);
}

Memory::Memory() = default;

Memory::~Memory() {
  if (ActiveMemory() == this) SetActiveMemory(nullptr);
  // The physical heaps hold a reference to the shared page table, so they go before it.
  heaps_.clear();
  physical_pages_.reset();
  UnmapGuestSpace();
}

bool Memory::Initialize() {
  if (virtual_membase_) return true;
  if (!MapGuestSpace()) {
    XRT_LOG_CRITICAL(GetLoggerRaw("core"), "Unable to reserve the 4 GB guest address space");
    return false;
  }
  physical_membase_ = virtual_membase_ + 0xA0000000u;
  physical_pages_ = std::make_unique<BaseHeap>(*this, 0, kPhysicalSize, 0x1000, 0, true);
  for (const HeapLayout& layout : kHeaps) {
    if (layout.physical) {
      // Guest 0xE0000000 is physical 0x1000, so this view's heap adds one page; the other two
      // start at physical 0.
      const uint32_t offset = layout.base == kUpperPhysicalView ? kUpperPhysicalHostOffset : 0;
      heaps_.push_back(std::make_unique<PhysicalHeap>(*this, *physical_pages_, layout.base,
                                                      layout.size, layout.page_size, offset));
    } else {
      heaps_.push_back(std::make_unique<BaseHeap>(*this, layout.base, layout.size,
                                                  layout.page_size, 0, false));
    }
  }
  return true;
}

uint32_t Memory::HostToGuestVirtual(const void* host) const {
  const uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(host) - virtual_membase_);
  // With a host shift of 0x1000, offset 0xE0001000 gives guest 0xE0000000; with no shift the
  // subtraction changes nothing.
  if (offset >= uint64_t{kUpperPhysicalView} + kUpperViewHostShift) {
    return static_cast<uint32_t>(offset - kUpperViewHostShift);
  }
  return static_cast<uint32_t>(offset);
}

BaseHeap* Memory::LookupHeap(uint32_t address) {
  for (auto& heap : heaps_) {
    if (heap->Contains(address)) return heap.get();
  }
  return nullptr;
}

// The guard and window tests come before the heap lookup: the guard lies inside the first heap,
// and the window lies in a gap that no heap covers, so it would come out as unmapped.
PageKind Memory::QueryPage(uint32_t address) {
  if (address < kLowGuard) return PageKind::kNullGuard;
  if (IsMmioAddress(address)) return PageKind::kGpuWindow;
  const BaseHeap* heap = LookupHeap(address);
  if (!heap) return PageKind::kUnmapped;
  if (heap->is_physical()) return PageKind::kPhysicalView;
  return heap->IsPageInUse(address) && IsCommitted(address) ? PageKind::kAllocated : PageKind::kUnmapped;
}

// The lowest match wins: non-physical 4 KB pages give the heap at 0, not the one at 0x90000000.
BaseHeap* Memory::LookupHeapByType(bool physical, uint32_t page_size) {
  for (auto& heap : heaps_) {
    if (heap->is_physical() == physical && heap->page_size() == page_size) return heap.get();
  }
  return nullptr;
}

void Memory::SetMmioStoreHandler(MmioStoreHandler handler, void* user) {
  mmio_handler_ = handler;
  mmio_user_ = user;
}

void Memory::StoreMmio(uint32_t address, uint64_t value, unsigned width) const {
  if (mmio_handler_) {
    mmio_handler_(mmio_user_, address, value, width);
  } else {
    XRT_LOG_WARN(GetLoggerRaw("cpu"), "Store of {:X} to GPU register {:08X} with no handler", value,
                 address);
  }
}

}  // namespace xrt::memory
