/*
 * Publishes the active allocator and implements the default one, which carves blocks out of a
 * single guest range. Free ranges are indexed twice, by address for joining neighbours and by size
 * for finding the best fit, and both indexes must change together through AddFree and RemoveFree.
 * Allocate moves bytes from the free indexes to used_ and Free moves them back, under one mutex,
 * so free ranges and live blocks together cover the whole range without overlapping.
 */
#include "xrt/guestlib/crt/allocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/common.h"

namespace xrt::crt {
namespace {

// Swapped with release and read with acquire order, so a thread that sees the pointer also sees
// the allocator fully built.
std::atomic<GuestAllocator*> g_active_allocator{nullptr};

// Every block starts on and spans whole 16-byte granules.
constexpr uint32_t kGranule = 16;
constexpr uint32_t kRangePage = 0x10000;

// Works in 64 bits because rounding a size or address near 4 GB would wrap in 32. For example, 24
// rounded to 16 gives 32.
uint64_t RoundUp(uint64_t value, uint64_t to) { return (value + to - 1) / to * to; }

}  // namespace

GuestAllocator* ActiveAllocator() { return g_active_allocator.load(std::memory_order_acquire); }

GuestAllocator* SetActiveAllocator(GuestAllocator* allocator) {
  return g_active_allocator.exchange(allocator, std::memory_order_acq_rel);
}

std::unique_ptr<HeapAllocator> HeapAllocator::Create(memory::Memory& memory, uint32_t size) {
  memory::BaseHeap* heap = memory.LookupHeapByType(false, kRangePage);
  uint32_t address = 0;
  if (size == 0 || !heap ||
      !heap->Alloc(size, kRangePage, memory::kAllocReserve | memory::kAllocCommit,
                   memory::kProtectRead | memory::kProtectWrite, false, &address)) {
    XRT_LOG_ERROR(CrtLog(), "No room in guest memory for a guest heap of {} bytes", size);
    return nullptr;
  }
  // The size is read back from the heap so that bytes gained by rounding up to whole pages are
  // usable too.
  return std::unique_ptr<HeapAllocator>(
      new HeapAllocator(memory, address, heap->AllocationSize(address)));
}

HeapAllocator::HeapAllocator(memory::Memory& memory, uint32_t range_base, uint32_t range_size)
    : memory_(memory), range_base_(range_base), range_size_(range_size) {
  AddFree(range_base_, range_size_);
}

HeapAllocator::~HeapAllocator() {
  if (memory::BaseHeap* heap = memory_.LookupHeap(range_base_)) heap->Release(range_base_);
}

void HeapAllocator::AddFree(uint32_t address, uint32_t size) {
  free_by_address_.emplace(address, size);
  free_by_size_.emplace(size, address);
}

void HeapAllocator::RemoveFree(std::map<uint32_t, uint32_t>::iterator range) {
  // Must come first: the pair is built from the map entry that the next line destroys.
  free_by_size_.erase({range->second, range->first});
  free_by_address_.erase(range);
}

uint32_t HeapAllocator::Allocate(uint32_t size, uint32_t alignment) {
  alignment = std::max(alignment, kGranule);
  if ((alignment & (alignment - 1)) != 0) {
    XRT_LOG_ERROR(CrtLog(), "Guest heap: alignment {} is not a power of two", alignment);
    return 0;
  }
  const uint64_t span = RoundUp(std::max<uint64_t>(size, 1), kGranule);
  // Also guarantees that span fits the 32-bit casts below.
  if (span > range_size_) return 0;
  uint32_t start = 0;
  {
    // Covers the bookkeeping only. The clearing after it needs no lock, since the block is already
    // in used_ and no other call can be given it.
    std::lock_guard lock(mutex_);
    // The smallest free range that holds the block once it is aligned.
    for (auto it = free_by_size_.lower_bound({static_cast<uint32_t>(span), 0});
         it != free_by_size_.end(); ++it) {
      // Copied out because RemoveFree erases the entry `it` stands on, which is also why the loop
      // must break after a fit.
      const uint32_t free_size = it->first;
      const uint32_t free_address = it->second;
      const uint64_t free_end = uint64_t{free_address} + free_size;
      const uint64_t aligned = RoundUp(free_address, alignment);
      if (aligned + span > free_end) continue;
      RemoveFree(free_by_address_.find(free_address));
      // What the block leaves over on either side stays free. For a free range of 0x60 bytes at
      // 0x1010, a span of 0x20 aligned to 0x40 starts at 0x1040, leaving 0x30 bytes at 0x1010 and
      // 0x10 at 0x1060.
      if (aligned > free_address) {
        AddFree(free_address, static_cast<uint32_t>(aligned - free_address));
      }
      if (aligned + span < free_end) {
        AddFree(static_cast<uint32_t>(aligned + span),
                static_cast<uint32_t>(free_end - aligned - span));
      }
      start = static_cast<uint32_t>(aligned);
      used_.emplace(start, Used{size, static_cast<uint32_t>(span)});
      break;
    }
  }
  // Blocks come zeroed, so that nothing a block held before leaks into a new
  // owner and runs are reproducible.
  if (start != 0) std::memset(memory_.TranslateVirtual(start), 0, span);
  return start;
}

void HeapAllocator::Free(uint32_t address) {
  {
    std::lock_guard lock(mutex_);
    auto block = used_.find(address);
    if (block != used_.end()) {
      uint32_t start = address;
      uint32_t size = block->second.span;
      used_.erase(block);
      // Join the free neighbours on both sides.
      auto next = free_by_address_.find(start + size);
      if (next != free_by_address_.end()) {
        size += next->second;
        RemoveFree(next);
      }
      auto previous = free_by_address_.lower_bound(start);
      // The entry before the lower bound is the nearest free range below the block, and it joins
      // only when it ends exactly at start. Freeing 0x20 bytes at 0x1020 between free ranges
      // 0x1000 to 0x1020 and 0x1040 to 0x1080 leaves one range of 0x80 at 0x1000.
      if (previous != free_by_address_.begin()) {
        --previous;
        if (previous->first + previous->second == start) {
          start = previous->first;
          size += previous->second;
          RemoveFree(previous);
        }
      }
      AddFree(start, size);
      return;
    }
  }
  // A double free or a pointer that never came from this heap: releasing
  // anything would corrupt live blocks.
  XRT_LOG_ERROR(CrtLog(), "Guest heap: free of {:08X}, which is not a live block; ignored",
                address);
}

std::optional<Block> HeapAllocator::BlockContaining(uint32_t address) const {
  std::lock_guard lock(mutex_);
  // upper_bound finds the first block past the address, so the one before it is the only
  // candidate.
  auto block = used_.upper_bound(address);
  if (block == used_.begin()) return std::nullopt;
  --block;
  // Measured against the span, so padding counts as the block's: 20 bytes asked for at 0x1000 also
  // own 0x101F, but not 0x1020.
  if (address - block->first >= block->second.span) return std::nullopt;
  return Block{block->first, block->second.size};
}

}  // namespace xrt::crt
