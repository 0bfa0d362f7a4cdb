/*
 * Tests the record heap, the reservation of guest physical blocks and the table of record kinds by
 * address. The heap's state outlives a test's guest memory, so the fixture drops it first and each
 * test that needs a heap calls Init itself. Failures are checked by the returned value and by the
 * log text.
 */
#include "src/pavik_engine/gpu/guest/guest_records.h"

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu::records {
namespace {

class GuestRecordsTest : public xrt::testkit::GuestTest {
 protected:
  // Each test has a guest memory of its own; the heap of an earlier test
  // lived in that test's memory.
  GuestRecordsTest() { ForgetHeap(); }
};

TEST_F(GuestRecordsTest, AllocationBeforeInitFailsWithAMessage) {
  // A size of 0 is valid once Init has run, as the next test shows, so the null here comes from
  // the missing heap.
  EXPECT_EQ(AllocRaw(0), nullptr);
  EXPECT_TRUE(log().Contains("Record heap used before Init"));
  Free(nullptr);
}

TEST_F(GuestRecordsTest, InitReservesOnceAndBlocksLieInGuestPhysicalMemory) {
  ASSERT_TRUE(Init());
  void* block = AllocRaw(0);
  ASSERT_NE(block, nullptr);
  const uint32_t address = HostToGuest(block);
  EXPECT_TRUE(memory().LookupHeap(address)->is_physical());
  EXPECT_EQ(GuestToHost(address), block);
  // The first block lies within the arena's first 64 KiB, so rounding down to 64 KiB gives the
  // arena's start.
  const uint32_t arena = address & ~0xFFFFu;
  ASSERT_TRUE(Init());
  // The second Init reserved nothing: the next block lies right below the
  // arena.
  EXPECT_EQ(AllocPhysicalBlock(0x10000), arena - 0x10000);
  Free(block);
}

TEST_F(GuestRecordsTest, ExhaustionIsReportedOnce) {
  ASSERT_TRUE(Init());
  std::vector<void*> blocks;
  while (void* block = AllocRaw(0x100000)) blocks.push_back(block);
  EXPECT_GT(blocks.size(), 50u);
  EXPECT_TRUE(log().Contains("Record heap exhausted (1048576 bytes requested)"));
  // Cleared so that a further message from the two failing requests below would show; the second
  // asks for another size, 1 TiB.
  log().Clear();
  EXPECT_EQ(AllocRaw(0x100000), nullptr);
  EXPECT_EQ(AllocRaw(uint64_t{1} << 40), nullptr);
  EXPECT_TRUE(log().lines().empty());
  for (void* block : blocks) Free(block);
  // Having reported exhaustion must not stop the heap from serving again once there is room.
  EXPECT_NE(AllocRaw(0x100000), nullptr);
}

TEST_F(GuestRecordsTest, PhysicalBlocksComeFromTheTop) {
  const uint32_t first = AllocPhysicalBlock(0x20000);
  const uint32_t second = AllocPhysicalBlock(0x20000);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(first % 0x10000, 0u);
  EXPECT_LT(second, first);
  // 0xF0000000 is 4026531840 bytes, far more than the guest's physical memory; failure is address
  // 0.
  EXPECT_EQ(AllocPhysicalBlock(0xF0000000), 0u);
  EXPECT_TRUE(log().Contains("Reserving 4026531840 bytes of guest physical memory failed"));
}

// Unlike heap exhaustion, a failed reservation is logged each time, even when the same request is
// repeated.
TEST_F(GuestRecordsTest, EveryPhysicalFailureIsWritten) {
  for (int i = 0; i < 40; ++i) EXPECT_EQ(AllocPhysicalBlock(0xF0000000), 0u);
  size_t lines = 0;
  for (const auto& line : log().lines()) {
    lines += line.text.find("bytes of guest physical memory failed") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lines, 40u);
}

TEST_F(GuestRecordsTest, KindsByAddress) {
  RecordKind kind = RecordKind::kSurface;
  EXPECT_FALSE(FindKind(0, kind));
  Register(0xA0001000, RecordKind::kPixelShader);
  // A second registration at the same address replaces the first.
  Register(0xA0001000, RecordKind::kVertexDeclaration);
  ASSERT_TRUE(FindKind(0xA0001000, kind));
  EXPECT_EQ(kind, RecordKind::kVertexDeclaration);
  // Removing an address that was not registered must do no harm.
  Unregister(0xA0002000);
  Unregister(0xA0001000);
  // Set to a kind not registered in this test, so a failed lookup that still wrote the old kind
  // would be noticed.
  kind = RecordKind::kSurface;
  EXPECT_FALSE(FindKind(0xA0001000, kind));
  EXPECT_EQ(kind, RecordKind::kSurface);
}

// The heap is made once and never torn down: a later Init keeps it, and the
// kinds of its records, whatever its arena's bytes hold by then.
TEST_F(GuestRecordsTest, ALaterInitKeepsTheHeapAndItsRecordsKinds) {
  ASSERT_TRUE(Init());
  void* block = AllocRaw(64);
  ASSERT_NE(block, nullptr);
  const uint32_t address = HostToGuest(block);
  Register(address, RecordKind::kVertexDeclaration);
  // Wipes the arena's first 64 bytes: an Init that judged by the arena's contents would take the
  // heap for missing and build a new one.
  std::memset(GuestToHost(address & ~0xFFFFu), 0, 64);
  ASSERT_TRUE(Init());
  RecordKind kind = RecordKind::kSurface;
  ASSERT_TRUE(FindKind(address, kind));
  EXPECT_EQ(kind, RecordKind::kVertexDeclaration);
}

}  // namespace
}  // namespace pavik::gpu::records
