/*
 * Checks the guest address space: where addresses land in host memory, how values are
 * byte-swapped, and which pages the heaps hand out. Several guest ranges are views of the same
 * physical memory, so many tests write or allocate through one view and look through another.
 * Stores into the GPU window go to a handler instead of memory. Heap tests allocate before they
 * query or release, and use released pages again to show that they are free.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "xrt/guest/memory.h"
#include "xrt/guest/memory_access.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt {
namespace {

using MemoryTest = testkit::GuestTest;

TEST_F(MemoryTest, TranslatesOntoTheHostLayout) {
  struct Case {
    uint32_t address;
    uint64_t host_offset;
  };
  // Below 0xE0000000 the host offset equals the guest address; from there up it is this much
  // larger. The cases stand on both sides of that border.
  constexpr uint64_t kShift = memory::kUpperViewHostShift;
  const Case cases[] = {
      {0x00010000, 0x00010000},   {0x82000000, 0x82000000},          {0xA0000000, 0xA0000000},
      {0xDFFFFFFF, 0xDFFFFFFFull}, {0xE0000000, 0xE0000000ull + kShift}, {0xFFFFFFFF, 0xFFFFFFFFull + kShift},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memory().TranslateVirtual(c.address) - base(), static_cast<int64_t>(c.host_offset))
        << std::hex << c.address;
  }
}

TEST_F(MemoryTest, GpuRegisterStoresGoToTheHandlerNotToMemory) {
  struct Store {
    uint32_t address;
    uint64_t value;
    unsigned width;
  };
  std::vector<Store> seen;
  // The handler is given an untyped user pointer, through which the lambda, which captures
  // nothing, reaches the vector.
  memory().SetMmioStoreHandler(
      [](void* user, uint32_t address, uint64_t value, unsigned width) {
        static_cast<std::vector<Store>*>(user)->push_back({address, value, width});
      },
      &seen);
  StoreBE<uint32_t>(base(), 0x7FC80000, 0xCAFEF00D);
  // These are the last two bytes of the window, which runs from 0x7FC80000 to 0x7FCFFFFF.
  StoreBE<uint16_t>(base(), 0x7FCFFFFE, 0xBEEF);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].address, 0x7FC80000u);
  // The handler gets the value in host order, as the caller passed it, not byte-swapped.
  EXPECT_EQ(seen[0].value, 0xCAFEF00Du);
  EXPECT_EQ(seen[0].width, 4u);
  EXPECT_EQ(seen[1].address, 0x7FCFFFFEu);
  EXPECT_EQ(seen[1].value, 0xBEEFu);
  EXPECT_EQ(seen[1].width, 2u);
  // Either side of the window is memory, not a register.
  EXPECT_FALSE(memory::IsMmioAddress(0x7FC7FFFF));
  EXPECT_FALSE(memory::IsMmioAddress(0x7FD00000));
}

TEST_F(MemoryTest, PhysicalViewsShowTheSameBytes) {
  // Physical address p is guest 0xA0000000 + p, 0xC0000000 + p and
  // 0xE0000000 + p - 0x1000.
  struct Case {
    uint32_t write_at;
    uint32_t physical;
  };
  const Case cases[] = {{0xA0012340, 0x12340}, {0xC0012344, 0x12344}, {0xE0011348, 0x12348}};
  for (const Case& c : cases) {
    // Mixing the physical address into the value makes it differ per case, so a leftover from an
    // earlier case cannot pass.
    const uint32_t value = 0xA5000000u | c.physical;
    StoreBE<uint32_t>(base(), c.write_at, value);
    EXPECT_EQ(LoadBE<uint32_t>(base(), 0xA0000000u + c.physical), value);
    EXPECT_EQ(LoadBE<uint32_t>(base(), 0xC0000000u + c.physical), value);
    EXPECT_EQ(LoadBE<uint32_t>(base(), 0xE0000000u + c.physical - 0x1000), value);
    uint32_t raw;
    // Reads the bytes without a swap. They are big-endian in memory, so a little-endian host has
    // to swap them to get the value.
    std::memcpy(&raw, memory().TranslatePhysical(c.physical), 4);
    EXPECT_EQ(ByteSwap(raw), value);
  }
}

TEST_F(MemoryTest, TheUpperViewsLastPageWrapsToTheStartOfPhysicalMemory) {
  // By the upper view's rule this would be physical 0x20000010, just past the 512 MB of physical
  // memory, so it wraps to 0x10. The view's first address, 0xE0000000, is physical 0x1000.
  StoreBE<uint32_t>(base(), 0xFFFFF010u, 0x5A5A1234);
  StoreBE<uint32_t>(base(), 0xE0000000u, 0x12345A5A);
  EXPECT_EQ(LoadBE<uint32_t>(base(), 0xA0000010u), 0x5A5A1234u);
  EXPECT_EQ(LoadBE<uint32_t>(base(), 0xA0001000u), 0x12345A5Au);
  // 0xDFFFF010 shows physical 0x1FFFF010, which must still be zero after both stores.
  EXPECT_EQ(LoadBE<uint32_t>(base(), 0xDFFFF010u), 0u) << "the last page is not physical 0x1FFFF000";
}

TEST_F(MemoryTest, BigEndianRoundTrips) {
  const uint32_t at = Alloc(64);
  StoreBE<uint8_t>(base(), at, 0x12);
  StoreBE<uint16_t>(base(), at + 2, 0x1234);
  StoreBE<uint32_t>(base(), at + 4, 0x12345678);
  StoreBE<uint64_t>(base(), at + 8, 0x123456789ABCDEF0ull);
  StoreBE<float>(base(), at + 16, 1.5f);
  StoreBE<double>(base(), at + 24, -2.25);
  StoreBE<int32_t>(base(), at + 32, -2);
  // Covers only the first 20 bytes, up to the float 1.5 (0x3FC00000). The second byte is the
  // unwritten gap before the 16-bit value and relies on the block starting out zeroed. The double
  // and the signed value are checked by loading them back.
  const uint8_t expected[] = {0x12, 0x00, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56,
                              0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x3F, 0xC0, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(memory().TranslateVirtual(at), expected, sizeof(expected)), 0);
  EXPECT_EQ(LoadBE<uint16_t>(base(), at + 2), 0x1234);
  EXPECT_EQ(LoadBE<uint32_t>(base(), at + 4), 0x12345678u);
  EXPECT_EQ(LoadBE<uint64_t>(base(), at + 8), 0x123456789ABCDEF0ull);
  EXPECT_EQ(LoadBE<float>(base(), at + 16), 1.5f);
  EXPECT_EQ(LoadBE<double>(base(), at + 24), -2.25);
  EXPECT_EQ(LoadBE<int32_t>(base(), at + 32), -2);
}

TEST_F(MemoryTest, HeapsHandOutAlignedRangesAndTakeThemBack) {
  memory::BaseHeap* heap = memory().LookupHeapByType(false, 0x1000);
  ASSERT_NE(heap, nullptr);
  constexpr uint32_t kType = memory::kAllocReserve | memory::kAllocCommit;
  uint32_t low = 0, high = 0, aligned = 0;
  // 0x1800 bytes do not fill whole 4 KB pages, so the range is rounded up to 0x2000, the size
  // reported below.
  ASSERT_TRUE(heap->Alloc(0x1800, 0, kType, 3, false, &low));
  // The fifth argument is true here and false for the first range; this one must come out at the
  // higher address.
  ASSERT_TRUE(heap->Alloc(0x1000, 0, kType, 3, true, &high));
  ASSERT_TRUE(heap->Alloc(0x1000, 0x100000, kType, 3, false, &aligned));
  EXPECT_GE(low, memory::kLowGuard) << "the first 64 KB are never handed out";
  EXPECT_GT(high, low);
  EXPECT_EQ(aligned % 0x100000, 0u);
  EXPECT_EQ(heap->AllocationSize(low), 0x2000u);
  // The second page is only half needed by the 0x1800 bytes, but it belongs to the first range as
  // a whole.
  EXPECT_FALSE(heap->AllocFixed(low + 0x1000, 0x1000, kType, 3)) << "page already taken";
  uint32_t size = 0;
  EXPECT_TRUE(heap->Release(low, &size));
  EXPECT_EQ(size, 0x2000u);
  EXPECT_FALSE(heap->Release(low)) << "released twice";
  // Taking the same range at a fixed address succeeds only if the release freed both pages.
  EXPECT_TRUE(heap->AllocFixed(low, 0x2000, kType, 3));
}

TEST_F(MemoryTest, PhysicalViewsShareOnePageTable) {
  memory::BaseHeap* view64k = memory().LookupHeapByType(true, 0x10000);
  memory::BaseHeap* view4k = memory().LookupHeapByType(true, 0x1000);
  ASSERT_NE(view64k, nullptr);
  ASSERT_NE(view4k, nullptr);
  // Addresses in the upper view run one page behind the physical ones, and this offset makes up
  // for it.
  EXPECT_EQ(view4k->host_address_offset(), 0x1000u);
  uint32_t a = 0;
  ASSERT_TRUE(view64k->Alloc(0x4000000, 0x10000, 3, 3, true, &a));
  EXPECT_EQ(memory().LookupHeap(a), view64k);
  // The same physical pages, seen through the upper view, are taken.
  const uint32_t physical = a - 0xA0000000u;
  // If a were 0xB0000000, physical would be 0x10000000 and the same page in the upper view
  // 0xEFFFF000.
  EXPECT_FALSE(view4k->AllocFixed(0xE0000000u + physical - 0x1000, 0x1000, 3, 3));
  EXPECT_TRUE(view64k->Release(a));
  // Releasing through the 64 KB view frees the page for the 4 KB view too.
  EXPECT_TRUE(view4k->AllocFixed(0xE0000000u + physical - 0x1000, 0x1000, 3, 3));
}

TEST_F(MemoryTest, PageQueryTellsWhatBacksEachPage) {
  using memory::PageKind;
  constexpr uint32_t kType = memory::kAllocReserve | memory::kAllocCommit;
  // A single page with nothing allocated on either side, so the cases below can test the words
  // just before, inside and just after it.
  ASSERT_TRUE(memory().LookupHeap(0x0C7FE000)->AllocFixed(0x0C7FE000, 0x1000, kType, 3));
  struct Case {
    uint32_t address;
    PageKind kind;
  };
  // The guard covers the first 64 KB, up to the word at 0x0000FFFC. Addresses in the physical
  // views are reported as such although this test allocates nothing there.
  const Case cases[] = {
      {0x00000000, PageKind::kNullGuard},    {0x0000FFFC, PageKind::kNullGuard},
      {0x0C000000, PageKind::kUnmapped},     {0x0C7FDFFC, PageKind::kUnmapped},
      {0x0C7FE000, PageKind::kAllocated},    {0x0C7FEFFC, PageKind::kAllocated},
      {0x0C7FF000, PageKind::kUnmapped},     {0x7F000000, PageKind::kUnmapped},  // between the heaps
      {0x7FC80000, PageKind::kGpuWindow},    {0x7FCFFFFC, PageKind::kGpuWindow},
      {0x7FD00000, PageKind::kUnmapped},     {0xA0000000, PageKind::kPhysicalView},
      {0xC1234560, PageKind::kPhysicalView}, {0xFFFFFFFC, PageKind::kPhysicalView},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memory().QueryPage(c.address), c.kind) << std::hex << c.address;
  }
  // A page given back is no longer plain memory.
  ASSERT_TRUE(memory().LookupHeap(0x0C7FE000)->Release(0x0C7FE000));
  EXPECT_EQ(memory().QueryPage(0x0C7FE000), PageKind::kUnmapped);
}

TEST_F(MemoryTest, HostPointersMapBackToGuestAddresses) {
  for (uint32_t address : {0x00010000u, 0x82000000u, 0xA0001000u, 0xDFFFFFF0u, 0xE0000010u,
                           0xFFFFF000u}) {
    // The last two addresses lie in the shifted upper view, so the shift has to be taken off
    // again. 0xFFFFF000 must come back as itself, although its bytes are also visible at
    // 0xA0000000.
    EXPECT_EQ(memory().HostToGuestVirtual(memory().TranslateVirtual(address)), address)
        << std::hex << address;
  }
  EXPECT_EQ(memory().LookupHeap(0x7FC80000u), nullptr) << "the GPU window is no heap";
}

}  // namespace
}  // namespace xrt
