/*
 * Flattens a set's ranges into a table that gives each flat index its type, heap and position,
 * then answers lookups from it. The constructor numbers views and samplers with separate counters,
 * and resolve adds the offset of the run the caller holds in that heap.
 */
#include "rhi/d3d12_descriptor_positions.h"

#include <algorithm>

namespace rhi {

D3D12DescriptorPositions::D3D12DescriptorPositions(const RenderDescriptorSetDesc& desc) {
  const uint32_t rangeCount = desc.descriptorRanges != nullptr ? desc.descriptorRangesCount : 0;
  for (uint32_t r = 0; r < rangeCount; r++) {
    const RenderDescriptorRange& range = desc.descriptorRanges[r];
    const bool boundless = desc.lastRangeIsBoundless && r + 1 == rangeCount;
    D3D12DescriptorHeap heap = D3D12DescriptorHeap::VIEW;
    uint32_t* counter = &viewCount_;
    if (range.immutableSampler != nullptr) {
      heap = D3D12DescriptorHeap::NONE;
      counter = nullptr;
    } else if (range.type == RenderDescriptorRangeType::SAMPLER) {
      heap = D3D12DescriptorHeap::SAMPLER;
      counter = &samplerCount_;
    }
    const uint32_t position = counter != nullptr ? *counter : 0;
    if (boundless) {
      entries_.push_back({range.type, heap, position});
      if (counter != nullptr) {
        *counter += desc.boundlessRangeSize;
      }
      continue;
    }
    for (uint32_t i = 0; i < range.count; i++) {
      // Immutable samplers take entries too, all at position 0, so the flat indices of later
      // ranges stay right.
      entries_.push_back({range.type, heap, position + (counter != nullptr ? i : 0)});
    }
    if (counter != nullptr) {
      *counter += range.count;
    }
  }
}

std::optional<D3D12DescriptorSlot> D3D12DescriptorPositions::resolve(uint32_t index, D3D12DescriptorRun views,
                                                                     D3D12DescriptorRun samplers) const {
  if (entries_.empty()) {
    return std::nullopt;
  }
  const uint32_t last = uint32_t(entries_.size() - 1);
  // An index past the table stays on the last entry and index - m carries the rest. With 3 view
  // entries, the last boundless at position 2, and a run at 100, index 7 gives 100 + 2 + 5 = 107.
  const uint32_t m = std::min(index, last);
  const Entry& entry = entries_[m];
  if (entry.heap == D3D12DescriptorHeap::NONE) {
    return std::nullopt;
  }
  const D3D12DescriptorRun& run = entry.heap == D3D12DescriptorHeap::VIEW ? views : samplers;
  if (run.count == 0) {
    return std::nullopt;
  }
  return D3D12DescriptorSlot{entry.type, entry.heap, run.offset + entry.position + (index - m)};
}

}  // namespace rhi
