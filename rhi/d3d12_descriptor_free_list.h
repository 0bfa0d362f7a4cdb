// The free space of one Direct3D 12 descriptor heap: contiguous runs of
// descriptors handed out best-fit and merged again on release. Platform
// neutral, so the bookkeeping runs (and is tested) everywhere; the heap itself
// belongs to D3D12DescriptorHeapAllocator.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace rhi {

class D3D12DescriptorFreeList {
 public:
  static constexpr uint32_t kNoSpace = 0xFFFFFFFFu;

  // One free block over all `size` descriptors; a size of 0 has no free block.
  explicit D3D12DescriptorFreeList(uint32_t size);
  D3D12DescriptorFreeList(const D3D12DescriptorFreeList&) = delete;
  D3D12DescriptorFreeList& operator=(const D3D12DescriptorFreeList&) = delete;

  // The first index of `count` free descriptors, cut from the front of the
  // smallest free block that holds them (the earliest entered among equals),
  // or kNoSpace when no block is large enough.
  uint32_t allocate(uint32_t count);
  // Returns a run handed out by allocate, merging it with touching blocks.
  void free(uint32_t offset, uint32_t count);

  uint32_t size() const { return size_; }
  uint32_t freeCount() const;
  // The free blocks as (offset, size), in offset order.
  std::vector<std::pair<uint32_t, uint32_t>> freeBlocks() const;

 private:
  using BlocksBySize = std::multimap<uint32_t, uint32_t>;  // size -> offset
  struct Block {
    uint32_t size;
    BlocksBySize::iterator bySize;
  };
  using BlocksByOffset = std::map<uint32_t, Block>;

  void enterBlock(uint32_t offset, uint32_t size);
  void removeBlock(BlocksByOffset::iterator block);

  const uint32_t size_;
  uint32_t freeCount_ = 0;
  BlocksByOffset freeBlocksByOffset_;
  BlocksBySize freeBlocksBySize_;
  mutable std::mutex mutex_;
};

}  // namespace rhi
