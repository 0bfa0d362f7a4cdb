/*
 * Checks the module's work block heap, a pool of 64-byte blocks with one map byte per block, by
 * running its routines against guest memory. Each allocation marks a run of map bytes and fills a
 * five-word descriptor inside the owning object; freeing goes back from that descriptor to the
 * map. The tests set up or read both sides directly, so the map layout and the descriptor's word
 * order are part of what they pin down.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "generated/module/objects/work_block_heap.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class WorkBlockHeapTest : public ModuleTest {
 protected:
  // The object must reach past its descriptor: five words starting at byte 2304 end at 2324,
  // inside the 2336 allocated.
  WorkBlockHeapTest() : object_(Alloc(2336)) {}

  uint8_t* Map() { return HostOf(Addr(sym::WorkBlockMap)); }
  // Words in order: guest address of the first block, its index, the block count, the requested
  // size in bytes, and the caller's tag.
  uint32_t Descriptor(uint32_t word) { return Peek<uint32_t>(object_ + 2304 + 4 * word); }
  // This overload would hide the fixture's one-argument Alloc, which the constructor needs for
  // guest memory, hence the using declaration after it. The result is 1 on success and 0 when no
  // run fits.
  uint32_t Alloc(uint32_t object, uint32_t size) {
    return Call<uint32_t>(sym::AllocWorkBlocks, object, size, 0x88123450u);
  }
  using ModuleTest::Alloc;

  uint32_t object_;
};

TEST_F(WorkBlockHeapTest, TakesOneBlockMoreThanTheWholeBlocksOfTheSize) {
  struct Case {
    uint32_t size;
    uint32_t result;
    uint32_t count;
  };
  // The count is size / 64 + 1, so an exact multiple still takes an extra block: 64 gives 2.
  // 95'999 gives 1499 + 1 = 1500, the whole map; 96'000 would need 1501 and fails. The largest
  // size must fail too, not wrap round to a small count.
  const Case cases[] = {{0, 1, 1},      {63, 1, 1},    {64, 1, 2},
                        {95'999, 1, 1500}, {96'000, 0, 0}, {0xFFFFFFFF, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Blocks stay taken between cases, so without this the 1500-block case could not find its run.
    std::memset(Map(), 0, kWorkBlockCount);
    // Clears the count left by the previous case; otherwise a refused request could show the 1500
    // of the case before it.
    Poke<uint32_t>(object_ + 2304 + 8, 0);
    EXPECT_EQ(Alloc(object_, c.size), c.result);
    EXPECT_EQ(Descriptor(2), c.count);
    // Summing the bytes counts blocks only because a taken block is marked with exactly 1.
    size_t used = 0;
    for (uint32_t i = 0; i < kWorkBlockCount; ++i) used += Map()[i];
    EXPECT_EQ(used, c.count);
  }
}

TEST_F(WorkBlockHeapTest, TakesTheFirstRunLongEnough) {
  // Leaves blocks 2 to 4 free between taken ones. 128 bytes need 128 / 64 + 1 = 3 blocks, which
  // fit that gap exactly, so the run starts at 2.
  Map()[0] = Map()[1] = Map()[5] = 1;
  ASSERT_EQ(Alloc(object_, 128), 1u);
  EXPECT_EQ(Descriptor(1), 2u);
  EXPECT_EQ(Descriptor(0), Addr(sym::WorkBlockHeap) + 2 * 64);
  EXPECT_EQ(Descriptor(3), 128u);
  EXPECT_EQ(Descriptor(4), 0x88123450u);
  const uint32_t other = Alloc(2336);
  // 192 bytes need 4 blocks. Blocks 0 to 5 are now all taken, so the first run long enough starts
  // at 6.
  ASSERT_EQ(Alloc(other, 192), 1u);
  EXPECT_EQ(Peek<uint32_t>(other + 2304 + 4), 6u);
  EXPECT_EQ(Call<uint32_t>(sym::GetWorkArea, other), Addr(sym::WorkBlockHeap) + 6 * 64);
}

TEST_F(WorkBlockHeapTest, FreeingKeepsTheDescriptorsOtherWords) {
  // 200 / 64 + 1 = 4 blocks, taken from the start of the map, which is why bytes 0 to 3 are
  // checked after the free.
  ASSERT_EQ(Call<uint32_t>(sym::AllocWorkBlocksUntagged, object_, 200u), 1u);
  EXPECT_EQ(Descriptor(4), kUntaggedWorkBlocks);
  EXPECT_EQ(Call<uint32_t>(sym::IsWorkSizeZero, object_), 0u);
  GuestContext c = Guest();
  FreeWorkBlocks(c, object_);
  // Only the count drops to zero; the size word still reads 200, so a nonzero size does not show
  // that blocks are held.
  EXPECT_EQ(Descriptor(2), 0u);
  EXPECT_EQ(Descriptor(3), 200u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Map()[i], 0u);

  // A descriptor that names blocks past the map frees only what the map has.
  Poke<uint32_t>(object_ + 2304 + 4, 1498);
  // Blocks 1498 to 1507 are named, but the map ends at 1499, so the free has to stop after two
  // bytes and still zero the count.
  Poke<uint32_t>(object_ + 2304 + 8, 10);
  Map()[1498] = Map()[1499] = 1;
  FreeWorkBlocks(c, object_);
  EXPECT_EQ(Map()[1499], 0u);
  EXPECT_EQ(Descriptor(2), 0u);
}

}  // namespace
}  // namespace orvane::module
