/*
 * Exercises the kernel's memory exports through guest calls: reserving, committing, querying and
 * freeing virtual memory, comparing words, looking up image header fields and reading a setting.
 * The virtual memory tests share one pair of in/out words, which each call fills with the request
 * and reads back as the range the kernel settled on. The other tests lay out their input in guest
 * memory and check the result in r3 or the out words.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

constexpr uint32_t kMemCommit = 0x1000;
constexpr uint32_t kMemReserve = 0x2000;
constexpr uint32_t kMemDecommit = 0x4000;
constexpr uint32_t kMemRelease = 0x8000;
constexpr uint32_t kMemFree = 0x10000;
constexpr uint32_t kMemLargePages = 0x20000000;
constexpr uint32_t kReadWrite = 4;

// The calls' in/out words are taken before any region, so that a released
// region is not handed to the test's own scratch memory.
class VirtualMemoryTest : public KernelTest {
 protected:
  // The 28 bytes of info_ are the seven words Query reads back.
  VirtualMemoryTest() : address_ptr_(Alloc(4)), size_ptr_(Alloc(4)), info_(Alloc(28)) {}

  struct Region {
    uint32_t status;
    uint32_t address;
    uint32_t size;
  };
  Region Allocate(uint32_t address, uint32_t size, uint32_t type) {
    return Run("NtAllocateVirtualMemory", address, size, type, kReadWrite);
  }
  Region Free(uint32_t address, uint32_t size, uint32_t type) {
    return Run("NtFreeVirtualMemory", address, size, type, 0);
  }
  // base, allocation base, allocation protection, size, state, protection, type
  std::vector<uint32_t> Query(uint32_t address) {
    EXPECT_EQ(Call("NtQueryVirtualMemory", {address, info_, 0}), kStatusSuccess);
    std::vector<uint32_t> fields;
    for (uint32_t i = 0; i < 7; ++i) fields.push_back(Peek<uint32_t>(info_ + i * 4));
    return fields;
  }

 private:
  // Both exports take the addresses of the two words and overwrite them, so the words are set anew
  // for each call. The returned Region holds the kernel's rounded values, not the request.
  Region Run(std::string_view name, uint32_t address, uint32_t size, uint32_t type,
             uint32_t fourth) {
    Poke<uint32_t>(address_ptr_, address);
    Poke<uint32_t>(size_ptr_, size);
    const uint32_t status = Call(name, {address_ptr_, size_ptr_, type, fourth, 0});
    return {status, Peek<uint32_t>(address_ptr_), Peek<uint32_t>(size_ptr_)};
  }

  uint32_t address_ptr_;
  uint32_t size_ptr_;
  uint32_t info_;
};

TEST_F(VirtualMemoryTest, ReserveCommitQueryRelease) {
  const Region region = Allocate(0, 0x3000, kMemReserve);
  ASSERT_EQ(region.status, kStatusSuccess);
  EXPECT_EQ(region.size, 0x3000u);
  EXPECT_LT(region.address, 0x40000000u);
  EXPECT_EQ(region.address % 0x1000, 0u);

  // Committing inside the reservation; outside it is refused.
  const Region committed = Allocate(region.address + 0x1800, 0x10, kMemCommit);
  ASSERT_EQ(committed.status, kStatusSuccess);
  // Both ends widen to page edges: 0x1800 to 0x1810 lies within the page at 0x1000, so base 0x1000
  // and size 0x1000 come back.
  EXPECT_EQ(committed.address, region.address + 0x1000);
  EXPECT_EQ(committed.size, 0x1000u);
  // This range ends at 0x3800, past the reservation's end at 0x3000, so it fails even though its
  // start lies inside.
  EXPECT_EQ(Allocate(region.address + 0x2800, 0x1000, kMemCommit).status, kStatusInvalidParameter);
  Poke<uint32_t>(region.address + 0x1000, 7);

  // The queried address rounds down to its page, 0x1234 to 0x1000, and the size runs from there to
  // the end of the allocation: 0x3000 - 0x1000 = 0x2000. The allocation base stays the start of
  // the whole region.
  const std::vector<uint32_t> inside = Query(region.address + 0x1234);
  EXPECT_EQ(inside[0], region.address + 0x1000);
  EXPECT_EQ(inside[1], region.address);
  EXPECT_EQ(inside[3], 0x2000u);
  EXPECT_EQ(inside[4], kMemCommit);

  // Only the allocation's own start releases it.
  EXPECT_EQ(Free(region.address + 0x1000, 0, kMemRelease).status, kStatusInvalidParameter);
  // A release passes size 0 and gets the full 0x3000 back. Afterwards the range queries as free,
  // and a second release finds no allocation to match.
  const Region released = Free(region.address, 0, kMemRelease);
  EXPECT_EQ(released.status, kStatusSuccess);
  EXPECT_EQ(released.size, 0x3000u);
  EXPECT_EQ(Query(region.address)[4], kMemFree);
  EXPECT_EQ(Free(region.address, 0, kMemRelease).status, kStatusInvalidParameter);
}

TEST_F(VirtualMemoryTest, CommittedMemoryReadsZeroWhenTakenAgain) {
  const Region first = Allocate(0x30000000, 0x2000, kMemReserve | kMemCommit);
  ASSERT_EQ(first.status, kStatusSuccess);
  EXPECT_EQ(first.address, 0x30000000u);
  // Dirties the last word of the two pages (0x2000 - 4 = 0x1FFC), so clearing only the first page
  // would not pass.
  Poke<uint32_t>(first.address + 0x1FFC, 0xFFFFFFFF);
  ASSERT_EQ(Free(first.address, 0, kMemRelease).status, kStatusSuccess);
  // Asks for the same address again; at another address a zero would say nothing about the dirtied
  // page.
  const Region again = Allocate(first.address, 0x2000, kMemReserve | kMemCommit);
  ASSERT_EQ(again.status, kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(again.address + 0x1FFC), 0u);
  // Unlike the releases here, a decommit names a size and may cover part of an allocation. The
  // reservation outlives it, which is why reserving the second page again must fail below.
  EXPECT_EQ(Free(again.address, 0x1000, kMemDecommit).status, kStatusSuccess);
  EXPECT_EQ(Query(again.address)[4], kMemCommit);  // still reserved
  // A range already taken can't be reserved again.
  EXPECT_EQ(Allocate(again.address + 0x1000, 0x1000, kMemReserve).status, kStatusNoMemory);
}

TEST_F(VirtualMemoryTest, LargePagesComeFromTheSixtyFourKilobyteHeap) {
  // Address 0 leaves the choice of place to the kernel. The large page flag moves the result to
  // 0x40000000 or above and rounds the 0x100 bytes up to one 64 KB page, 0x10000.
  const Region region = Allocate(0, 0x100, kMemReserve | kMemCommit | kMemLargePages);
  ASSERT_EQ(region.status, kStatusSuccess);
  EXPECT_GE(region.address, 0x40000000u);
  EXPECT_LT(region.address, 0x7F000000u);
  EXPECT_EQ(region.size, 0x10000u);
}

TEST_F(VirtualMemoryTest, FreeRangeReachesTheNextAllocation) {
  const Region a = Allocate(0x30000000, 0x1000, kMemReserve);
  const Region b = Allocate(0x30005000, 0x1000, kMemReserve);
  ASSERT_EQ(a.status, kStatusSuccess);
  ASSERT_EQ(b.status, kStatusSuccess);
  // The gap runs from 0x30001000 to 0x30005000, but the answer starts at the queried page, not at
  // the start of the gap: 0x30005000 - 0x30002000 = 0x3000.
  const std::vector<uint32_t> gap = Query(0x30002345);
  EXPECT_EQ(gap[0], 0x30002000u);
  EXPECT_EQ(gap[3], 0x3000u);
  EXPECT_EQ(gap[4], kMemFree);
}

TEST_F(VirtualMemoryTest, RefusesBadRequests) {
  // In turn: a size of zero, a type that neither reserves nor commits, an address outside the
  // virtual ranges, and null for both in/out pointers. The last goes through Call directly, since
  // Allocate always passes valid pointers.
  EXPECT_EQ(Allocate(0, 0, kMemReserve).status, kStatusInvalidParameter);
  EXPECT_EQ(Allocate(0, 0x1000, 0).status, kStatusInvalidParameter);
  EXPECT_EQ(Allocate(0xA0000000, 0x1000, kMemReserve).status, kStatusInvalidParameter);
  EXPECT_EQ(Call("NtAllocateVirtualMemory", {0, 0, kMemReserve, kReadWrite, 0}),
            kStatusInvalidParameter);
}

struct CompareCase {
  const char* name;
  // Stored one after another from the start of the source buffer; the test allocates 64 bytes, so
  // a case can hold at most 16 words.
  std::vector<uint32_t> words;
  uint32_t length;
  // Bytes, counted in whole words up to the first mismatch. With length 12 and a differing second
  // word the result is 4, although the third word matches; with length 7 only one whole word fits,
  // so it is 4 again. The "none" case holds the pattern with its bytes reversed, which catches a
  // comparison in the wrong byte order.
  uint32_t matched;
};

class CompareMemoryUlongTest : public KernelTest,
                               public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareMemoryUlongTest, CountsMatchingBytesInWholeWords) {
  const CompareCase& c = GetParam();
  const uint32_t source = Alloc(64);
  for (size_t i = 0; i < c.words.size(); ++i) {
    Poke<uint32_t>(source + static_cast<uint32_t>(i) * 4, c.words[i]);
  }
  EXPECT_EQ(Call("RtlCompareMemoryUlong", {source, c.length, 0x12345678}), c.matched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareMemoryUlongTest,
    ::testing::Values(CompareCase{"all", {0x12345678, 0x12345678}, 8, 8},
                      CompareCase{
                          "stops_at_first_difference", {0x12345678, 0x12345679, 0x12345678}, 12, 4},
                      CompareCase{"partial_word_ignored", {0x12345678, 0x12345678}, 7, 4},
                      CompareCase{"none", {0x78563412}, 4, 0}, CompareCase{"empty", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An image header copy: header size +8, two optional headers: one kept in
// the directory (key low byte 0) and one with data at offset 0x40.
class HeaderFieldTest : public KernelTest {
 protected:
  // The count at 0x14 is followed from 0x18 by 8-byte entries, a key and then its value. For key
  // 0x00020200 the lookup gives the stored 0x40000 itself; for 0x00020104 it gives header_ + 0x40.
  HeaderFieldTest() : header_(Alloc(0x80)) {
    Poke<uint32_t>(header_ + 8, 0x80);
    Poke<uint32_t>(header_ + 0x14, 2);
    Poke<uint32_t>(header_ + 0x18, 0x00020200);  // default stack size
    Poke<uint32_t>(header_ + 0x1C, 0x40000);
    Poke<uint32_t>(header_ + 0x20, 0x00020104);  // TLS information
    Poke<uint32_t>(header_ + 0x24, 0x40);
  }
  uint32_t header_;
};

TEST_F(HeaderFieldTest, GivesValuesAndDataAddresses) {
  EXPECT_EQ(Call("RtlImageXexHeaderField", {header_, 0x00020200}), 0x40000u);
  EXPECT_EQ(Call("RtlImageXexHeaderField", {header_, 0x00020104}), header_ + 0x40);
  // A key that is not in the directory and a null header both give 0.
  EXPECT_EQ(Call("RtlImageXexHeaderField", {header_, 0x00010100}), 0u);
  EXPECT_EQ(Call("RtlImageXexHeaderField", {0, 0x00020200}), 0u);
}

TEST_F(HeaderFieldTest, CountPastTheHeaderIsNotRead) {
  // The first entry ends at 0x18 + 8 = 0x20, exactly the header size now set. The count still says
  // 2, so the second lookup gives 0 only if the size limits the walk.
  Poke<uint32_t>(header_ + 8, 0x20);  // room for one entry only
  EXPECT_EQ(Call("RtlImageXexHeaderField", {header_, 0x00020200}), 0x40000u);
  EXPECT_EQ(Call("RtlImageXexHeaderField", {header_, 0x00020104}), 0u);
}

using ConfigSettingTest = KernelTest;

TEST_F(ConfigSettingTest, LanguageAndUnknownSettings) {
  const uint32_t buffer = Alloc(8);
  const uint32_t required = Alloc(4);
  EXPECT_EQ(Call("ExGetXConfigSetting", {3, 9, buffer, 4, required}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(buffer), 1u);
  EXPECT_EQ(Peek<uint16_t>(required), 4u);
  // The setting takes 4 bytes, as the required size above shows, so a 2-byte buffer gets the
  // buffer-too-small status.
  EXPECT_EQ(Call("ExGetXConfigSetting", {3, 9, buffer, 2, required}), 0xC0000023u);
  EXPECT_EQ(Call("ExGetXConfigSetting", {3, 0x7777, buffer, 4, required}), kStatusInvalidParameter);
}

}  // namespace
}  // namespace xrt::kernel::testing
