/*
 * Hands out page ranges of guest address space and records them with one number per page: 0 for a
 * free page, the page count on the first page of an allocation and kFollowingPage on the rest.
 * BaseHeap marks the pages first and then commits them through Memory. PhysicalHeap translates
 * between its own and physical addresses and takes its pages from physical_pages_, so views that
 * share that heap can't hand out the same page twice.
 */
#include <algorithm>

#include "xrt/guest/memory.h"

namespace xrt::memory {
namespace {

constexpr uint32_t kFollowingPage = ~0u;

// The 64-bit value keeps the addition from wrapping near the top of the 32-bit range. Rounding
// 0x1001 up to 0x1000 gives 0x2000.
uint32_t RoundUp(uint64_t value, uint32_t to) {
  return static_cast<uint32_t>((value + to - 1) / to * to);
}

}  // namespace

BaseHeap::BaseHeap(Memory& memory, uint32_t heap_base, uint32_t heap_size, uint32_t page_size,
                   uint32_t host_address_offset, bool physical)
    : memory_(memory),
      heap_base_(heap_base),
      heap_size_(heap_size),
      page_size_(page_size),
      host_address_offset_(host_address_offset),
      physical_(physical),
      pages_(heap_size / page_size, 0) {}

// Checks all the pages before it marks one, so a failure leaves the table unchanged. The caller
// holds mutex_ and has made sure that the range fits in the heap. Three pages at index 5 are
// stored as 3, ~0u, ~0u.
bool BaseHeap::Reserve(uint32_t first_page, uint32_t page_count) {
  for (uint32_t i = 0; i < page_count; ++i) {
    if (pages_[first_page + i] != 0) return false;
  }
  pages_[first_page] = page_count;
  std::fill(pages_.begin() + first_page + 1, pages_.begin() + first_page + page_count,
            kFollowingPage);
  return true;
}

bool BaseHeap::AllocRange(uint32_t low, uint32_t high, uint32_t size, uint32_t alignment,
                            bool top_down, uint32_t* out_address) {
  if (size == 0) return false;
  alignment = std::max(RoundUp(alignment ? alignment : 1, page_size_), page_size_);
  const uint32_t page_count = RoundUp(size, page_size_) / page_size_;
  const uint32_t align_pages = alignment / page_size_;
  const uint32_t first = (low - heap_base_) / page_size_;
  const uint32_t last = (high - heap_base_) / page_size_;  // exclusive
  if (page_count > last - first) return false;

  std::lock_guard lock(mutex_);
  auto fits = [&](uint32_t start) {
    for (uint32_t i = 0; i < page_count; ++i) {
      if (pages_[start + i] != 0) return false;
    }
    return true;
  };
  // Page indices are aligned relative to the heap base, which every heap
  // keeps aligned to the largest alignment its users ask for.
  if (top_down) {
    // The start is rounded down to the alignment: with last 64, three pages and an alignment of 16
    // pages, the first try is 61 / 16 * 16 = 48, which leaves pages 51 to 63 free.
    uint32_t start = (last - page_count) / align_pages * align_pages;
    for (;;) {
      if (start < first) return false;
      if (fits(start)) break;
      // start is unsigned, so without this test the subtraction would wrap to a huge index when
      // first is 0.
      if (start < align_pages) return false;
      start -= align_pages;
    }
    Reserve(start, page_count);
    *out_address = heap_base_ + start * page_size_;
    return true;
  }
  for (uint32_t start = RoundUp(first, align_pages); start + page_count <= last;
       start += align_pages) {
    if (fits(start)) {
      Reserve(start, page_count);
      *out_address = heap_base_ + start * page_size_;
      return true;
    }
  }
  return false;
}

bool BaseHeap::Alloc(uint32_t size, uint32_t alignment, uint32_t allocation_type, uint32_t protect,
                     bool top_down, uint32_t* out_address) {
  (void)protect;
  // A heap based at guest address 0 searches from kLowGuard upwards; AllocFixed doesn't apply this
  // limit.
  const uint32_t low = heap_base_ == 0 ? kLowGuard : heap_base_;
  uint32_t address = 0;
  if (!AllocRange(low, heap_base_ + heap_size_, size, alignment, top_down, &address)) {
    return false;
  }
  // The pages are already marked, so no other allocation can take them while Commit runs outside
  // the heap's mutex. On failure Release locks that mutex itself and frees them.
  if ((allocation_type & kAllocCommit) && !memory_.Commit(address, RoundUp(size, page_size_))) {
    Release(address);
    return false;
  }
  *out_address = address;
  return true;
}

bool BaseHeap::AllocFixed(uint32_t address, uint32_t size, uint32_t allocation_type,
                          uint32_t protect) {
  (void)protect;
  if (size == 0 || !Contains(address) || address % page_size_ != 0) return false;
  const uint32_t page_count = RoundUp(size, page_size_) / page_size_;
  const uint32_t first = (address - heap_base_) / page_size_;
  if (page_count > pages_.size() - first) return false;
  {
    std::lock_guard lock(mutex_);
    if (!Reserve(first, page_count)) return false;
  }
  if ((allocation_type & kAllocCommit) && !memory_.Commit(address, page_count * page_size_)) {
    Release(address);
    return false;
  }
  return true;
}

// Frees a whole allocation, and only by the address of its first page: a free page or a following
// page is refused. Only the page table changes; nothing is decommitted here.
bool BaseHeap::Release(uint32_t address, uint32_t* out_size) {
  if (!Contains(address) || (address - heap_base_) % page_size_ != 0) return false;
  std::lock_guard lock(mutex_);
  const uint32_t first = (address - heap_base_) / page_size_;
  const uint32_t page_count = pages_[first];
  if (page_count == 0 || page_count == kFollowingPage) return false;
  std::fill(pages_.begin() + first, pages_.begin() + first + page_count, 0u);
  if (out_size) *out_size = page_count * page_size_;
  return true;
}

uint32_t BaseHeap::AllocationSize(uint32_t address) const {
  if (!Contains(address) || (address - heap_base_) % page_size_ != 0) return 0;
  std::lock_guard lock(mutex_);
  const uint32_t count = pages_[(address - heap_base_) / page_size_];
  // An address inside an allocation but past its first page gives 0, just as a free page does.
  return count == kFollowingPage ? 0 : count * page_size_;
}

bool BaseHeap::IsPageInUse(uint32_t address) const {
  if (!Contains(address)) return false;
  std::lock_guard lock(mutex_);
  return pages_[(address - heap_base_) / page_size_] != 0;
}

PhysicalHeap::PhysicalHeap(Memory& memory, BaseHeap& physical_pages, uint32_t heap_base,
                           uint32_t heap_size, uint32_t page_size, uint32_t host_address_offset)
    : BaseHeap(memory, heap_base, heap_size, page_size, host_address_offset, true),
      physical_pages_(physical_pages) {}

bool PhysicalHeap::Alloc(uint32_t size, uint32_t alignment, uint32_t allocation_type,
                         uint32_t protect, bool top_down, uint32_t* out_address) {
  (void)allocation_type;
  (void)protect;
  // Physical page 0 stays unused so that no view hands out its first page
  // (the upper view's guest range starts one page into physical memory).
  const uint32_t low = std::max<uint32_t>(ToPhysical(heap_base()), page_size());
  const uint32_t high = ToPhysical(heap_base()) + (heap_size() - host_address_offset());
  uint32_t physical = 0;
  // physical_pages_ aligns to its own page size, so the alignment is raised to at least this
  // view's page size to make the result start on one of the view's pages.
  if (!physical_pages_.AllocRange(low, high, size, std::max(alignment, page_size()), top_down,
                                  &physical)) {
    return false;
  }
  *out_address = FromPhysical(physical);
  return true;
}

bool PhysicalHeap::AllocFixed(uint32_t address, uint32_t size, uint32_t allocation_type,
                              uint32_t protect) {
  if (!Contains(address)) return false;
  // Physical memory is always backed; only the pages are taken.
  (void)allocation_type;
  return physical_pages_.AllocFixed(ToPhysical(address), size, kAllocReserve, protect);
}

// The size reported through out_size counts whole pages of physical_pages_, which took the
// allocation, rather than pages of this view.
bool PhysicalHeap::Release(uint32_t address, uint32_t* out_size) {
  if (!Contains(address)) return false;
  return physical_pages_.Release(ToPhysical(address), out_size);
}

}  // namespace xrt::memory
