// The third character's info block: its reset and text refill (the arrays
// a byte later, byte +8 at 31, the first latch set, the stage parameters
// copied and started), and its two one-way latches, the second of which
// snapshots the block on its first setting only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class AmbrelInfoBlockTest : public ModuleTest {
 protected:
  AmbrelInfoBlockTest() : ModuleTest(kAmbrelNormalBuild) {
    for (const CodeSymbol s : {sym::CopyStageParams, sym::StartStageParams, sym::SnapshotInfoBlock}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext&, uint8_t*) { order_.push_back(Addr(s)); });
    }
    RegisterRoutine(ThisImage(), sym::FreePhysicalBlock, [this](PPCContext& ctx, uint8_t*) {
      order_.push_back(Addr(sym::FreePhysicalBlock));
      freed_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    Poke<uint32_t>(Addr(sym::RecordHeadSignature), 0x41424344);
    for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultFlags) + i, 0x10 + i);
    for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultValues) + i, 0x20 + i);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint8_t>(Addr(sym::RecordHead) + i, 0xEE);
  }
  uint8_t Byte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::RecordHead) + offset); }
  std::vector<uint32_t> order_, freed_;
};

TEST_F(AmbrelInfoBlockTest, TheResetClearsTheSecondLatchAndSetsTheFirst) {
  Call(sym::ResetRecordHead);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead)), 0x41424344u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead) + 4), 32u);
  EXPECT_EQ(Byte(8), 31);
  for (uint32_t i = 9; i < 12; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(Byte(12), 1);  // latch A
  EXPECT_EQ(Byte(13), 0);  // latch B
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Byte(14 + i), 0x10 + i) << i;
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Byte(21 + i), 0x20 + i) << i;
  for (uint32_t i = 29; i < 32; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::CopyStageParams), Addr(sym::StartStageParams)}));
}

TEST_F(AmbrelInfoBlockTest, TheTextRefillSetsTheBytesAndCopiesTheStageParameters) {
  Call(sym::ResetRecordHeadArrays);
  EXPECT_EQ(Byte(8), 31);
  for (uint32_t i = 9; i < 12; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(Byte(12), 1);
  EXPECT_EQ(Byte(13), 0xEE);  // latch B untouched
  EXPECT_EQ(Byte(14), 0x10);
  EXPECT_EQ(Byte(28), 0x27);
  EXPECT_EQ(Byte(4), 0xEE);  // the size word untouched
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::CopyStageParams)}));
}

TEST_F(AmbrelInfoBlockTest, TheLatchesGoFrom0To1OnceAndOnlyTheSecondSnapshots) {
  Call(sym::ResetRecordHead);
  order_.clear();
  Poke<uint8_t>(Addr(sym::RecordHead) + 12, 0);
  Call(sym::SetInfoLatchA);
  Call(sym::SetInfoLatchA);
  EXPECT_EQ(Byte(12), 1);
  EXPECT_TRUE(order_.empty());
  Call(sym::SetInfoLatchB);
  Call(sym::SetInfoLatchB);
  EXPECT_EQ(Byte(13), 1);
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::SnapshotInfoBlock)}));
}

// The start display's end: each requested latch is set (the second one
// snapshotting the block only when it was clear), copied into the mode
// block (+56, +64), and the record freed.
TEST_F(AmbrelInfoBlockTest, CommittingTheStartDisplaysRequests) {
  struct Case {
    uint16_t request_a, request_b;
    uint8_t latch_b_before;
    uint32_t mode_a, mode_b;
    bool snapshot;
  };
  const uint32_t game_block = Alloc(4096) + 2048;
  SetWord(sym::GameBlockPointer, game_block);
  const uint32_t mode_block = game_block - 160;
  for (const Case& k : {Case{1, 1, 0, 1, 1, true}, Case{1, 1, 1, 1, 1, false}, Case{0, 1, 0, 7, 1, true},
                        Case{1, 0, 0, 1, 7, false}, Case{0, 0, 0, 7, 7, false}}) {
    Call(sym::ResetRecordHead);
    Poke<uint8_t>(Addr(sym::RecordHead) + 12, 0);
    Poke<uint8_t>(Addr(sym::RecordHead) + 13, k.latch_b_before);
    Poke<uint32_t>(mode_block + 56, 7);
    Poke<uint32_t>(mode_block + 64, 7);
    order_.clear();
    const uint32_t record = Alloc(64);
    Poke<uint16_t>(record + 50, k.request_a);
    Poke<uint16_t>(record + 54, k.request_b);
    Call(sym::AmbrelCommitStartLatches, 0x1234u, record);
    const std::string at = std::to_string(k.request_a) + "/" + std::to_string(k.request_b) + "/" +
                           std::to_string(k.latch_b_before);
    EXPECT_EQ(Peek<uint32_t>(mode_block + 56), k.mode_a) << at;
    EXPECT_EQ(Peek<uint32_t>(mode_block + 64), k.mode_b) << at;
    EXPECT_EQ(Byte(12), k.request_a != 0 ? 1 : 0) << at;
    std::vector<uint32_t> expected;
    if (k.snapshot) expected.push_back(Addr(sym::SnapshotInfoBlock));
    expected.push_back(Addr(sym::FreePhysicalBlock));
    EXPECT_EQ(order_, expected) << at;
    ASSERT_FALSE(freed_.empty());
    EXPECT_EQ(freed_.back(), record) << at;
  }
}

// Only the third character's libraries have the latch setters.
class AmbrelInfoBlockLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelInfoBlockLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(AmbrelInfoBlockLibraries, OnlyTheThirdCharactersLibrariesHaveTheLatchSetters) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (const CodeSymbol s : {sym::SetInfoLatchA, sym::SetInfoLatchB, sym::AmbrelCommitStartLatches}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelInfoBlockLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
