/*
 * Checks that XMemAlloc and XMemFree pick the same allocator for the same attributes. The fixture
 * puts recording fakes in place of the two kernel imports, so a physical request shows in their
 * lists, while a heap request leaves the lists empty and shows in heap(). Each case allocates,
 * checks the block, then frees it.
 */
#include "xrt/guestlib/crt/xmem_allocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt_test.h"

namespace xrt::crt {
namespace {

// The fake returns this for every request, so getting it back shows that XMemAlloc passed the
// kernel's result on.
constexpr uint32_t kPhysicalBlock = 0xA0010000;

// XMemAlloc and XMemFree by their attributes: physical requests go to the
// kernel's physical allocator with the alignment the attributes ask for,
// the others to the C runtime's heap.
struct XMemCase {
  const char* name;
  uint32_t attributes;
  bool physical;
  uint32_t alignment;  // what the physical allocator is asked for
};

class XMemAllocationTest : public CrtTest, public ::testing::WithParamInterface<XMemCase> {
 protected:
  XMemAllocationTest() {
    // The fake takes the size from r4 and the alignment from r8, keeping the low 32 bits of each.
    FakeImport("MmAllocatePhysicalMemoryEx", [this](PPCContext& ctx, uint8_t*) {
      allocations_.push_back({static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r8)});
      ctx.r3 = kPhysicalBlock;
    });
    FakeImport("MmFreePhysicalMemory", [this](PPCContext& ctx, uint8_t*) {
      frees_.push_back(static_cast<uint32_t>(ctx.r4));
    });
  }
  struct Allocation {
    uint32_t size, alignment;
  };
  std::vector<Allocation> allocations_;
  std::vector<uint32_t> frees_;
};

TEST_P(XMemAllocationTest, TakesMemoryWhereTheAttributesSay) {
  const XMemCase& c = GetParam();
  ctx().r3 = 100;
  ctx().r4 = c.attributes;
  Call("XMemAlloc");
  const uint32_t block = static_cast<uint32_t>(ctx().r3);
  // Stops the test here, so a failed allocation is never passed to XMemFree.
  ASSERT_NE(block, 0u);
  if (c.physical) {
    EXPECT_EQ(block, kPhysicalBlock);
    // Must be an ASSERT: the next lines index element 0.
    ASSERT_EQ(allocations_.size(), 1u);
    // 100 is a multiple of neither 16 nor 0x1000, so this also shows that the size isn't rounded
    // up.
    EXPECT_EQ(allocations_[0].size, 100u);
    EXPECT_EQ(allocations_[0].alignment, c.alignment);
  } else {
    EXPECT_TRUE(allocations_.empty());
    EXPECT_TRUE(heap().BlockContaining(block).has_value());
  }
  // Both registers are loaded again, since the first call put its result in r3 and may have
  // changed r4.
  ctx().r3 = block;
  ctx().r4 = c.attributes;
  Call("XMemFree");
  if (c.physical) {
    EXPECT_EQ(frees_, std::vector<uint32_t>{kPhysicalBlock});
  } else {
    EXPECT_TRUE(frees_.empty());
    EXPECT_FALSE(heap().BlockContaining(block).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Attributes, XMemAllocationTest,
                         ::testing::Values(XMemCase{"sound_data", 0xA0000000, true, 0x1000},
                                           XMemCase{"physical_16", 0xB4000000, true, 16},
                                           XMemCase{"heap_object", 0x24800000, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrtTest, XMemFreeOfNullDoesNothing) {
  ctx().r3 = 0;
  ctx().r4 = 0xA0000000;
  Call("XMemFree");
  EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace xrt::crt
