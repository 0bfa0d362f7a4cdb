/*
 * Hands out and takes back runs of indices by keeping each free block in two maps that change
 * together: one by size, to find the tightest fit, and one by offset, to find neighbours to merge.
 * The offset entry holds an iterator to its size entry, so a block leaves both maps without a
 * search among equal sizes. The private helpers take no lock; allocate and free hold the mutex
 * around them.
 */
#include "rhi/d3d12_descriptor_free_list.h"

namespace rhi {

D3D12DescriptorFreeList::D3D12DescriptorFreeList(uint32_t size) : size_(size) {
  if (size > 0) {
    enterBlock(0, size);
    freeCount_ = size;
  }
}

void D3D12DescriptorFreeList::enterBlock(uint32_t offset, uint32_t size) {
  // A multimap inserts after the entries of equal size, so equal blocks are
  // taken in the order they were entered.
  const auto bySize = freeBlocksBySize_.emplace(size, offset);
  freeBlocksByOffset_.emplace(offset, Block{size, bySize});
}

void D3D12DescriptorFreeList::removeBlock(BlocksByOffset::iterator block) {
  freeBlocksBySize_.erase(block->second.bySize);
  freeBlocksByOffset_.erase(block);
}

uint32_t D3D12DescriptorFreeList::allocate(uint32_t count) {
  std::lock_guard lock(mutex_);
  if (freeCount_ < count) {
    return kNoSpace;
  }
  // Enough descriptors in total may still be too scattered: with free blocks of 2 and 3, a request
  // for 4 ends here.
  const auto fit = freeBlocksBySize_.lower_bound(count);
  if (fit == freeBlocksBySize_.end()) {
    return kNoSpace;
  }
  const uint32_t offset = fit->second;
  const uint32_t blockSize = fit->first;
  removeBlock(freeBlocksByOffset_.find(offset));
  if (blockSize > count) {
    enterBlock(offset + count, blockSize - count);
  }
  freeCount_ -= count;
  return offset;
}

void D3D12DescriptorFreeList::free(uint32_t offset, uint32_t count) {
  std::lock_guard lock(mutex_);
  freeCount_ += count;
  uint32_t runOffset = offset;
  uint32_t runSize = count;
  // With (0, 4) and (6, 2) free, freeing (4, 2) first joins the block below into (0, 6), then the
  // one at 6 into (0, 8). Erasing the preceding map entry leaves the following iterator valid.
  const auto following = freeBlocksByOffset_.upper_bound(offset);
  if (following != freeBlocksByOffset_.begin()) {
    const auto preceding = std::prev(following);
    if (preceding->first + preceding->second.size == offset) {
      runOffset = preceding->first;
      runSize += preceding->second.size;
      removeBlock(preceding);
    }
  }
  if (following != freeBlocksByOffset_.end() && following->first == runOffset + runSize) {
    runSize += following->second.size;
    removeBlock(following);
  }
  enterBlock(runOffset, runSize);
}

uint32_t D3D12DescriptorFreeList::freeCount() const {
  std::lock_guard lock(mutex_);
  return freeCount_;
}

std::vector<std::pair<uint32_t, uint32_t>> D3D12DescriptorFreeList::freeBlocks() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  blocks.reserve(freeBlocksByOffset_.size());
  for (const auto& [offset, block] : freeBlocksByOffset_) {
    blocks.emplace_back(offset, block.size);
  }
  return blocks;
}

}  // namespace rhi
