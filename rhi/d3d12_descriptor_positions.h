// Where the descriptors of a Direct3D 12 descriptor set live: each flat
// descriptor index of a RenderDescriptorSetDesc gets a position in the view
// heap or in the sampler heap, counted from the start of the set's run in
// that heap. Platform neutral; D3D12DescriptorSet adds the heaps.
//
// A range with immutable samplers has no descriptors of its own (its samplers
// are static samplers of the root signature), so it takes no heap positions
// and the set's runs line up with the root signature's descriptor tables.
// Counted among the view positions, as every range but a plain sampler range
// otherwise is, it would shift each later view range of the set one table
// offset away from where the root signature looks for it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rhi/rhi.h"

namespace rhi {

enum class D3D12DescriptorHeap : uint8_t { NONE, VIEW, SAMPLER };

// A run of descriptors handed to a set by a heap allocator; count 0 = none.
struct D3D12DescriptorRun {
  uint32_t offset = 0;
  uint32_t count = 0;
};

struct D3D12DescriptorSlot {
  RenderDescriptorRangeType type = RenderDescriptorRangeType::UNKNOWN;
  D3D12DescriptorHeap heap = D3D12DescriptorHeap::NONE;
  uint32_t heapIndex = 0;  // in the heap, run offset included
};

class D3D12DescriptorPositions {
 public:
  explicit D3D12DescriptorPositions(const RenderDescriptorSetDesc& desc);

  // The descriptors the set needs in each heap.
  uint32_t viewCount() const { return viewCount_; }
  uint32_t samplerCount() const { return samplerCount_; }

  // The slot of flat index `index`, or none when the index names a static
  // sampler or the set has no run in its heap. A run that could not be
  // allocated has count 0 and offset 0, and the set's owner has no way to
  // know it: its writes would otherwise land at the start of the heap, in
  // another set's descriptors. Indices past the bounded ranges run on
  // through a boundless last range; keeping an index inside the set is the
  // caller's part, and it is not checked.
  std::optional<D3D12DescriptorSlot> resolve(uint32_t index, D3D12DescriptorRun views,
                                             D3D12DescriptorRun samplers) const;

 private:
  struct Entry {
    RenderDescriptorRangeType type;
    D3D12DescriptorHeap heap;
    uint32_t position;  // inside the set's run of that heap
  };

  std::vector<Entry> entries_;  // one per bounded descriptor, one for a boundless range
  uint32_t viewCount_ = 0;
  uint32_t samplerCount_ = 0;
};

}  // namespace rhi
