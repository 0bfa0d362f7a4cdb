/*
 * Checks an allocator that hands out runs of descriptors as offsets, without needing a device.
 * Runs are taken with allocate and returned with free under the same offset and count. The tests
 * then compare the remaining blocks, listed as offset and count in order of offset, and their
 * total.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "rhi/d3d12_descriptor_free_list.h"

namespace rhi {
namespace {

using Blocks = std::vector<std::pair<uint32_t, uint32_t>>;
constexpr uint32_t kNoSpace = D3D12DescriptorFreeList::kNoSpace;

TEST(D3D12DescriptorFreeList, TakesTheSmallestBlockThatFitsFromItsFront) {
  D3D12DescriptorFreeList list(1024);
  EXPECT_EQ(list.allocate(256), 0u);
  EXPECT_EQ(list.allocate(256), 256u);
  list.free(0, 256);
  EXPECT_EQ(list.allocate(100), 0u) << "the 256-block fits more tightly than the 512 at offset 512";
  // 100 of the 256 at offset 0 are gone, which leaves 156 starting at 100.
  EXPECT_EQ(list.freeBlocks(), (Blocks{{100, 156}, {512, 512}}));
  EXPECT_EQ(list.freeCount(), 1024u - 100u - 256u);
}

TEST(D3D12DescriptorFreeList, FreeingMergesWithBothNeighbours) {
  D3D12DescriptorFreeList list(30);
  ASSERT_EQ(list.allocate(10), 0u);
  ASSERT_EQ(list.allocate(10), 10u);
  ASSERT_EQ(list.allocate(10), 20u);
  list.free(0, 10);
  list.free(20, 10);
  EXPECT_EQ(list.freeBlocks(), (Blocks{{0, 10}, {20, 10}}));
  // The middle run touches free blocks on both sides, so three blocks become one and a request for
  // 30 would fit again.
  list.free(10, 10);
  EXPECT_EQ(list.freeBlocks(), (Blocks{{0, 30}}));
  EXPECT_EQ(list.freeCount(), 30u);
}

TEST(D3D12DescriptorFreeList, RefusesWhatDoesNotFitAndChangesNothing) {
  D3D12DescriptorFreeList list(40);
  for (uint32_t offset = 0; offset < 40; offset += 10) {
    ASSERT_EQ(list.allocate(10), offset);
  }
  list.free(0, 10);
  list.free(20, 10);
  EXPECT_EQ(list.allocate(30), kNoSpace) << "more than freeCount";
  EXPECT_EQ(list.allocate(15), kNoSpace) << "20 free, but in two blocks of 10";
  EXPECT_EQ(list.freeBlocks(), (Blocks{{0, 10}, {20, 10}}));
  EXPECT_EQ(list.freeCount(), 20u);
}

TEST(D3D12DescriptorFreeList, EqualBlocksAreTakenInTheOrderTheyWereEntered) {
  D3D12DescriptorFreeList list(50);
  for (uint32_t offset = 0; offset < 50; offset += 10) {
    ASSERT_EQ(list.allocate(10), offset);
  }
  list.free(30, 10);
  list.free(10, 10);
  EXPECT_EQ(list.allocate(5), 30u) << "the block at 30 was freed first";
  // The block at 30 has 5 left, so only the block at 10 can hold this.
  EXPECT_EQ(list.allocate(10), 10u);
}

TEST(D3D12DescriptorFreeList, AZeroCountNamesTheSmallestBlockAndTakesNothing) {
  D3D12DescriptorFreeList list(64);
  ASSERT_EQ(list.allocate(16), 0u);
  ASSERT_EQ(list.allocate(8), 16u);
  list.free(0, 16);
  // A zero request still looks for the smallest block, 16 at offset 0 against 40 at 24.
  EXPECT_EQ(list.allocate(0), 0u);
  EXPECT_EQ(list.freeBlocks(), (Blocks{{0, 16}, {24, 40}}));
  EXPECT_EQ(list.freeCount(), 56u);
}

TEST(D3D12DescriptorFreeList, AnEmptyHeapRefusesEveryAllocation) {
  D3D12DescriptorFreeList list(0);
  EXPECT_EQ(list.allocate(1), kNoSpace);
  // With no block to name, even a zero request is refused.
  EXPECT_EQ(list.allocate(0), kNoSpace);
  EXPECT_EQ(list.freeCount(), 0u);
  EXPECT_TRUE(list.freeBlocks().empty());
}

}  // namespace
}  // namespace rhi
