/*
 * Checks how a descriptor index within a set becomes a position in the view or sampler heap. The
 * positions object is built from the set's ranges alone and reports how many descriptors each heap
 * must supply. Given the runs that were allocated, resolve adds the place within the heap's share
 * to the start of the run, or gives nothing. No device is needed.
 */
#include <gtest/gtest.h>

#include "rhi/d3d12_descriptor_positions.h"

namespace rhi {
namespace {

using Type = RenderDescriptorRangeType;

// The description keeps the pointer it is given, so the caller's array has to outlive it.
RenderDescriptorSetDesc SetOf(const RenderDescriptorRange* ranges, uint32_t count, bool boundless = false,
                              uint32_t boundlessSize = 0) {
  RenderDescriptorSetDesc desc;
  desc.descriptorRanges = ranges;
  desc.descriptorRangesCount = count;
  desc.lastRangeIsBoundless = boundless;
  desc.boundlessRangeSize = boundlessSize;
  return desc;
}

// Indices run through all ranges, while each heap counts only its own. Index 5 is the first
// texture; two constant buffers come before it in the view heap, so it lands at 100 + 2 = 102.
// Index 4 is the third sampler, at 40 + 2 = 42.
TEST(D3D12DescriptorPositions, RangesAreNumberedThroughTheirHeaps) {
  const RenderDescriptorRange ranges[] = {
      {Type::CONSTANT_BUFFER, 2, 0, nullptr}, {Type::SAMPLER, 3, 0, nullptr}, {Type::TEXTURE, 4, 1, nullptr}};
  const D3D12DescriptorPositions positions(SetOf(ranges, 3));
  EXPECT_EQ(positions.viewCount(), 6u);
  EXPECT_EQ(positions.samplerCount(), 3u);
  const D3D12DescriptorRun views{100, 6};
  const D3D12DescriptorRun samplers{40, 3};
  const struct {
    uint32_t index;
    Type type;
    D3D12DescriptorHeap heap;
    uint32_t heapIndex;
  } cases[] = {
      {0, Type::CONSTANT_BUFFER, D3D12DescriptorHeap::VIEW, 100},
      {1, Type::CONSTANT_BUFFER, D3D12DescriptorHeap::VIEW, 101},
      {2, Type::SAMPLER, D3D12DescriptorHeap::SAMPLER, 40},
      {4, Type::SAMPLER, D3D12DescriptorHeap::SAMPLER, 42},
      {5, Type::TEXTURE, D3D12DescriptorHeap::VIEW, 102},
      {8, Type::TEXTURE, D3D12DescriptorHeap::VIEW, 105},
  };
  for (const auto& c : cases) {
    const auto slot = positions.resolve(c.index, views, samplers);
    ASSERT_TRUE(slot.has_value()) << c.index;
    EXPECT_EQ(slot->type, c.type) << c.index;
    EXPECT_EQ(slot->heap, c.heap) << c.index;
    EXPECT_EQ(slot->heapIndex, c.heapIndex) << c.index;
  }
  // The run covers 100 to 105, so 106 belongs to someone else. Keeping the index within the set is
  // up to the caller.
  EXPECT_EQ(positions.resolve(9, views, samplers)->heapIndex, 106u) << "past the last range: not checked";
}

TEST(D3D12DescriptorPositions, ABoundlessRangeRunsOnThroughItsReservation) {
  const RenderDescriptorRange ranges[] = {{Type::TEXTURE, 8192, 0, nullptr}};
  const D3D12DescriptorPositions positions(SetOf(ranges, 1, true, 8192));
  EXPECT_EQ(positions.viewCount(), 8192u);
  const D3D12DescriptorRun views{512, 8192};
  const auto slot = positions.resolve(5000, views, {});
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->heapIndex, 512u + 5000u);
  EXPECT_EQ(positions.resolve(8192, views, {})->heapIndex, 512u + 8192u) << "past the reservation: not checked";

  // The boundless size replaces the range's own count, so the 8192 in the range does not matter
  // here.
  const D3D12DescriptorPositions empty(SetOf(ranges, 1, true, 0));
  EXPECT_EQ(empty.viewCount(), 0u) << "a boundless range of size 0 reserves nothing";
}

TEST(D3D12DescriptorPositions, ASetWithoutItsRunWritesNowhere) {
  const RenderDescriptorRange ranges[] = {{Type::TEXTURE, 4, 0, nullptr}, {Type::SAMPLER, 1, 0, nullptr}};
  const D3D12DescriptorPositions positions(SetOf(ranges, 2));
  for (uint32_t index = 0; index < 5; index++) {
    EXPECT_FALSE(positions.resolve(index, {}, {}).has_value()) << "a failed allocation is a run of count 0";
  }
}

// An immutable sampler keeps its index in the set but has no heap position: index 0 resolves to
// nothing, and index 1 is the first texture at the start of the run, 10.
TEST(D3D12DescriptorPositions, ImmutableSamplersTakeNoHeapPositions) {
  int samplerStandIn = 0;
  // The pointer leads to a plain int, so the test relies on the sampler not being read; that the
  // range has a sampler list is what counts.
  const auto* sampler = reinterpret_cast<const RenderSampler*>(&samplerStandIn);
  const RenderDescriptorRange ranges[] = {{Type::SAMPLER, 1, 0, &sampler}, {Type::TEXTURE, 2, 0, nullptr}};
  const D3D12DescriptorPositions positions(SetOf(ranges, 2));
  EXPECT_EQ(positions.viewCount(), 2u) << "the texture range starts the view table, as in the root signature";
  EXPECT_EQ(positions.samplerCount(), 0u);
  const D3D12DescriptorRun views{10, 2};
  EXPECT_FALSE(positions.resolve(0, views, {}).has_value());
  EXPECT_EQ(positions.resolve(1, views, {})->heapIndex, 10u);
}

}  // namespace
}  // namespace rhi
