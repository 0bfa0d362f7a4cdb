#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHeaderBytes = 32, kBodyBytes = 630;

// Doubles of the physical blocks that note each request and keep a copy of
// every block given back; a live header and body of known bytes.
class AmbrelInfoSnapshotTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelInfoSnapshotTest() : ModuleTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      requests_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
      c.r3 = fail_alloc_ ? 0 : Alloc(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::FreePhysicalBlock, [this](PPCContext& c, uint8_t*) {
      std::vector<uint8_t> image;
      for (uint32_t i = 0; i < kHeaderBytes + kBodyBytes; ++i) {
        image.push_back(Peek<uint8_t>(static_cast<uint32_t>(c.r3) + i));
      }
      released_.push_back(image);
    });
    for (uint32_t i = 0; i < kHeaderBytes; ++i) Poke<uint8_t>(Addr(sym::StoredHeader) + i, Byte(i));
    for (uint32_t i = 0; i < kBodyBytes; ++i) Poke<uint8_t>(Addr(sym::StoredBody) + i, Byte(kHeaderBytes + i));
  }
  static uint8_t Byte(uint32_t i) { return static_cast<uint8_t>(i * 7 + 3); }
  static bool Ambrel() { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }

  struct Request {
    uint32_t size, alignment;
    bool operator==(const Request&) const = default;
  };
  bool fail_alloc_ = false;
  std::vector<Request> requests_;
  std::vector<std::vector<uint8_t>> released_;
};

// The snapshot takes a 662-byte block, fills it with the 32-byte header and
// the 630-byte body and gives it back; the live bytes stay as they were.
TEST_P(AmbrelInfoSnapshotTest, CopiesHeaderAndBodyIntoAPassingBlock) {
  if (!Ambrel()) {
    EXPECT_EQ(ThisImage().RoutineOf(sym::SnapshotInfoBlock), nullptr);
    return;
  }
  Call(sym::SnapshotInfoBlock);
  EXPECT_EQ(requests_, (std::vector<Request>{{kHeaderBytes + kBodyBytes, 256}}));
  ASSERT_EQ(released_.size(), 1u);
  for (uint32_t i = 0; i < kHeaderBytes + kBodyBytes; ++i) EXPECT_EQ(released_[0][i], Byte(i)) << i;
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader)), Byte(0));
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredBody) + kBodyBytes - 1), Byte(kHeaderBytes + kBodyBytes - 1));
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelInfoSnapshotTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Without a block nothing is copied and nothing is given back.
using AmbrelInfoSnapshotNoBlockTest = AmbrelInfoSnapshotTest;
TEST_P(AmbrelInfoSnapshotNoBlockTest, NoBlockNoCopy) {
  fail_alloc_ = true;
  Call(sym::SnapshotInfoBlock);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(released_.empty());
}

INSTANTIATE_TEST_SUITE_P(AmbrelLibraries, AmbrelInfoSnapshotNoBlockTest,
                         ::testing::Values(&kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);

}  // namespace
}  // namespace orvane::module
