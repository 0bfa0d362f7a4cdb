/*
 * Tests the guest library's allocation routines, both by name through their register entries and
 * by direct calls to New, Delete, Free and the heap itself. By-name calls put the argument in r3
 * and read the block's guest address back from it, with 0 meaning failure. Results are checked
 * against the heap's record of live blocks, guest memory and the log. Several tests ask for the
 * heap's full range in one block, so they count on starting with an empty heap. Tests that swap
 * the active allocator expect the heap to be active again afterwards.
 */
#include "xrt/guestlib/crt/allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crt_test.h"
#include "xrt/guest/guest_thread.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::crt {
namespace {

using testkit::FailingAllocator;

class AllocationTest : public CrtTest {
 protected:
  // Calls an allocation routine through its entry: r3 in, r3 out.
  uint32_t CallWith(std::string_view name, uint32_t argument) {
    ctx().r3 = argument;
    Call(name);
    return static_cast<uint32_t>(ctx().r3);
  }
};

struct Pairing {
  const char* allocate;
  const char* release;
};

class AllocationPairs : public AllocationTest, public ::testing::WithParamInterface<Pairing> {};

TEST_P(AllocationPairs, RoundTripGivesZeroedAlignedBlocksAndTakesThemBack) {
  const Pairing& p = GetParam();
  const uint32_t block = CallWith(p.allocate, 100);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(block % 16, 0u);
  ASSERT_TRUE(heap().BlockContaining(block));
  // The heap records the size asked for, 100, and not one rounded up to the 16-byte alignment.
  EXPECT_EQ(*heap().BlockContaining(block), (Block{block, 100}));
  EXPECT_EQ(Bytes(block, 100), std::string(100, '\0'));
  // A nonzero pattern over the whole block, so that zeros in the second round prove a fresh
  // clearing.
  Fill(block, 0xCD, 100);
  CallWith(p.release, block);
  EXPECT_FALSE(heap().BlockContaining(block));
  // The block is free again, and comes back zeroed.
  EXPECT_EQ(CallWith(p.allocate, 100), block);
  EXPECT_EQ(Bytes(block, 100), std::string(100, '\0'));
}

// The last pair crosses the families: a block from operator_new goes back through free, which
// works only if both use the same heap.
INSTANTIATE_TEST_SUITE_P(Routines, AllocationPairs,
                         ::testing::Values(Pairing{"operator_new", "operator_delete"},
                                           Pairing{"operator_new[]", "operator_delete[]"},
                                           Pairing{"malloc", "free"},
                                           Pairing{"operator_new", "free"}));

TEST_F(AllocationTest, ZeroSizeGivesDistinctBlocks) {
  const uint32_t a = CallWith("operator_new", 0);
  const uint32_t b = CallWith("malloc", 0);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

TEST_F(AllocationTest, HonoursLargerAlignments) {
  heap().Allocate(24, 16);  // leaves the next free byte off any large alignment
  for (uint32_t alignment : {32u, 256u, 4096u}) {
    const uint32_t block = heap().Allocate(40, alignment);
    EXPECT_NE(block, 0u);
    EXPECT_EQ(block % alignment, 0u) << alignment;
  }
  EXPECT_EQ(heap().Allocate(16, 48), 0u) << "not a power of two";
}

TEST_F(AllocationTest, ExhaustionGivesZeroUntilRoomIsFreed) {
  const uint32_t all = CallWith("operator_new", heap().range_size());
  ASSERT_NE(all, 0u);
  EXPECT_EQ(CallWith("operator_new", 1), 0u);
  // The largest 32-bit size: adding 15 to round it up to 16 would wrap to 14, yet the answer has
  // to be 0.
  EXPECT_EQ(CallWith("malloc", 0xFFFFFFFF), 0u);
  EXPECT_TRUE(log().Contains("the guest heap has no room"));
  CallWith("operator_delete", all);
  EXPECT_NE(CallWith("operator_new", 1), 0u);
}

TEST_F(AllocationTest, FreedNeighboursJoinIntoOneRange) {
  kit::GuestContext c = Guest();
  std::vector<gp<void>> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(New(c, heap().range_size() / 4));
  for (gp<void> block : blocks) ASSERT_TRUE(block);
  // Free in an order that joins on both sides.
  for (int i : {1, 3, 0, 2}) Delete(c, blocks[static_cast<size_t>(i)]);
  // Freeing 1 and 3 leaves two separate gaps, 0 then joins the gap after it, and 2 joins the gaps
  // on both sides. A block of the full size fits only if a single range is left, and it must start
  // at the base.
  EXPECT_EQ(New(c, heap().range_size()).address(), heap().range_base());
}

TEST_F(AllocationTest, NullAndForeignFreesAreHarmless) {
  kit::GuestContext c = Guest();
  Delete(c, gp<void>());
  Free(c, gp<void>());
  const gp<void> block = New(c, 32);
  Delete(c, block);
  Delete(c, block);  // double free
  Free(c, gp<void>(block.address() + 4));
  EXPECT_TRUE(log().Contains("not a live block"));
  // Had the second free been taken, the same range would be handed out twice.
  const gp<void> first = New(c, 32);
  const gp<void> second = New(c, 32);
  EXPECT_NE(first, second);
}

TEST_F(AllocationTest, WithoutAHeapAllocationFailsWithAClearMessage) {
  // No assertion returns early between the two swaps, so the heap is put back even when an
  // expectation fails.
  GuestAllocator* previous = SetActiveAllocator(nullptr);
  kit::GuestContext c = Guest();
  EXPECT_FALSE(New(c, 16));
  Free(c, gp<void>(0x40000000));
  SetActiveAllocator(previous);
  EXPECT_TRUE(log().Contains("operator new of 16 bytes called before the guest heap was set up"));
  EXPECT_TRUE(log().Contains("free of 40000000 called before the guest heap was set up"));
}

TEST_F(AllocationTest, BlockContainingFindsTheLiveBlockOfAnAddress) {
  const uint32_t a = heap().Allocate(20, 16);
  const uint32_t b = heap().Allocate(20, 16);
  ASSERT_TRUE(heap().BlockContaining(a + 19));
  EXPECT_EQ(heap().BlockContaining(a + 19)->address, a);
  EXPECT_EQ(heap().BlockContaining(b)->address, b);
  EXPECT_EQ(heap().BlockContaining(b)->size, 20u);
  heap().Free(b);
  EXPECT_FALSE(heap().BlockContaining(b));
  EXPECT_FALSE(heap().BlockContaining(heap().range_base() - 1));
}

struct FailureCase {
  std::string name;
  // Counted from 1: with 3, the third allocation is the first to fail.
  uint32_t nth;
  FailingAllocator::After after;
  std::vector<bool> succeeds;  // of the first five allocations
};

class FailingAllocatorTest : public AllocationTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingAllocatorTest, FailsTheNthAllocation) {
  const FailureCase& p = GetParam();
  kit::GuestContext c = Guest();
  {
    // Constructing it makes it the active allocator, and leaving the scope puts the heap back, as
    // the checks after the block expect.
    FailingAllocator failing(p.nth, p.after);
    EXPECT_EQ(ActiveAllocator(), &failing);
    std::vector<bool> succeeded;
    for (int i = 0; i < 5; ++i) succeeded.push_back(static_cast<bool>(New(c, 16)));
    EXPECT_EQ(succeeded, p.succeeds);
    // A refused request counts too, so the total is 5 in each case.
    EXPECT_EQ(failing.allocations(), 5u);
  }
  EXPECT_EQ(ActiveAllocator(), &heap());
  EXPECT_TRUE(New(c, 16));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingAllocatorTest,
                         ::testing::Values(FailureCase{"OnlyTheThird",
                                                       3,
                                                       FailingAllocator::After::kSucceed,
                                                       {true, true, false, true, true}},
                                           FailureCase{"TheThirdAndAfter",
                                                       3,
                                                       FailingAllocator::After::kFail,
                                                       {true, true, false, false, false}},
                                           FailureCase{"TheFirst",
                                                       1,
                                                       FailingAllocator::After::kSucceed,
                                                       {false, true, true, true, true}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AllocationTest, TwoGuestThreadsAllocateWithoutSharingBlocks) {
  constexpr int kBlocksPerThread = 2000;
  struct Taken {
    uint32_t address;
    uint32_t size;
    uint8_t mark;
  };
  std::vector<Taken> taken[2];
  std::vector<std::unique_ptr<runtime::GuestThread>> threads;
  for (int t = 0; t < 2; ++t) {
    // The body runs after this loop has ended, so t is captured by value; taken is captured by
    // reference and outlives the threads because it is declared first.
    threads.push_back(std::make_unique<runtime::GuestThread>(
        memory(),
        [this, t, &taken](runtime::ThreadState& state) -> uint64_t {
          kit::GuestContext c{state.context(), base(), RoutineImage()};
          for (int i = 0; i < kBlocksPerThread; ++i) {
            // Sizes run from 1 to 200 and differ between the threads: at i = 5 thread 0 asks for
            // 186 bytes and thread 1 for 197.
            const uint32_t size = 1 + static_cast<uint32_t>((i * 37 + t * 11) % 200);
            const gp<void> block = New(c, size);
            if (!block) return 1;
            // Thread 0 marks with 0 to 99 and thread 1 with 100 to 199, so a byte tells which
            // thread wrote it.
            const auto mark = static_cast<uint8_t>(t * 100 + i % 100);
            std::memset(block.get(), mark, size);
            taken[t].push_back({block.address(), size, mark});
            // Give some back, so that frees race with allocations too.
            if (i % 3 == 2) {
              // Gives back the entry before the newest: at i = 2, block 1 goes and blocks 0 and 2
              // stay. The address is read from the entry, so the erase has to come second.
              Delete(c, gp<void>(taken[t][taken[t].size() - 2].address));
              taken[t].erase(taken[t].end() - 2);
            }
          }
          return 0;
        },
        runtime::GuestThread::Options{.name = "allocating " + std::to_string(t)}));
  }
  for (auto& thread : threads) ASSERT_TRUE(thread->Start());
  for (auto& thread : threads) thread->Join();
  for (auto& thread : threads) EXPECT_EQ(thread->result(), 0u);

  std::vector<Taken> all = taken[0];
  all.insert(all.end(), taken[1].begin(), taken[1].end());
  std::sort(all.begin(), all.end(),
            [](const Taken& a, const Taken& b) { return a.address < b.address; });
  // Once sorted by address, comparing neighbours is enough; testing i + 1 avoids a wrapping size()
  // - 1 on an empty vector.
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    ASSERT_LE(all[i].address + all[i].size, all[i + 1].address) << "blocks overlap";
  }
  // A write from the other thread into a live block would show here, since the two use different
  // marks.
  for (const Taken& block : all) {
    ASSERT_EQ(Bytes(block.address, block.size),
              std::string(block.size, static_cast<char>(block.mark)));
  }
  kit::GuestContext c = Guest();
  for (const Taken& block : all) Delete(c, gp<void>(block.address));
  EXPECT_EQ(New(c, heap().range_size()).address(), heap().range_base())
      << "heap fully joined again";
}

}  // namespace
}  // namespace xrt::crt
