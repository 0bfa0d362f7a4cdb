// The second and fourth characters' controller event start: the work block
// it lays out and what it hands to its instance.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kId = 0x51;
// A 56-byte head followed by ten sparks of 40 bytes each: 56 + 10 * 40 = 456.
constexpr uint32_t kBlockBytes = 456;

class ControllerEventBlockTest : public ModuleTest {
 protected:
  // Tests declared directly on this class run under the default build; the parameterised class
  // below passes its own descriptor through here.
  explicit ControllerEventBlockTest(const BuildDescriptor& build = kTamoNormalBuild) : ModuleTest(build) {}
  uint32_t W(uint32_t offset) { return Peek<uint32_t>(Addr(sym::ControllerEventBlock) + offset); }
  uint32_t Spark(uint32_t k, uint32_t offset) { return W(56 + 40 * k + offset); }
  // The seed after n steps of the module's generator.
  static uint32_t SeedAfter(uint32_t seed, int n) {
    // The arithmetic is unsigned so that the product wraps modulo 2^32; a signed overflow would be
    // undefined.
    for (int i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }
};

TEST_F(ControllerEventBlockTest, TheBlockHoldsTheSwappedWordsTenSparksAndTheRunUp) {
  const ListedNodes nodes = ListEventNodes(kId, kId + 1);
  // The fill makes the zero checks below mean something: a word that reads 0 was written by the
  // set-up, not merely left clear.
  for (uint32_t i = 0; i < kBlockBytes; ++i) Poke<uint8_t>(Addr(sym::ControllerEventBlock) + i, 0xAB);
  SetWord(sym::RandomSeed, 12345);
  Call(sym::InitControllerEventBlock, kId, Words({0x1111, 0x2222}));

  EXPECT_EQ(W(0), 0x2222u);
  EXPECT_EQ(W(4), 0x1111u);
  EXPECT_EQ(W(8), 0u);
  EXPECT_EQ(W(16), 0u);
  EXPECT_EQ(W(20), 255u);
  EXPECT_EQ(W(24), 0u);
  EXPECT_EQ(W(36), 256u);
  EXPECT_EQ(W(40), 16u);
  EXPECT_EQ(W(44), 256u);
  // The value is -120 * 65536, read back as signed.
  EXPECT_EQ(static_cast<int32_t>(W(52)), -7864320);
  uint32_t seed = 12345;
  for (uint32_t k = 0; k < 10; ++k) {
    seed = SeedAfter(seed, 1);
    EXPECT_EQ(Spark(k, 0), 0u) << k;
    EXPECT_EQ(Spark(k, 4), 4 * k) << k;
    EXPECT_EQ(Spark(k, 8), 0u) << k;
    // Bits 16 to 18 of the stepped seed add 0 to 7, so the word lies between 8 and 15. From 12345
    // the first step gives 3554416254, whose upper half is 54236; 54236 & 7 is 4, so spark 0 holds
    // 12.
    EXPECT_EQ(Spark(k, 12), 8 + ((seed >> 16) & 7)) << k;
    EXPECT_EQ(Spark(k, 16), 0u) << k;
    EXPECT_EQ(Spark(k, 20), k % 2 == 0 ? 448u : 192u) << k;
    for (uint32_t offset = 24; offset < 40; offset += 4) EXPECT_EQ(Spark(k, offset), 0u) << k;
  }
  // Exactly ten steps of the seed.
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(12345, 10));

  const gp<EventNode> node(nodes.node);
  // The frame routine and the end routine are both given the block itself, not the two words
  // passed to the call.
  EXPECT_EQ(node->argument.get(), Addr(sym::ControllerEventBlock));
  EXPECT_EQ(node->end_argument.get(), Addr(sym::ControllerEventBlock));
  EXPECT_EQ(node->end_routine.get(), Addr(sym::EmptyRoutine));
  EXPECT_EQ(node->routine.get(), Addr(sym::ControllerEventFrame));
  const gp<EventNode> other(nodes.other);
  // This node is listed under kId + 1, so it must stay blank: the set-up matches on the id.
  EXPECT_EQ(other->routine.get(), 0u);
  EXPECT_EQ(other->argument.get(), 0u);
}

TEST_F(ControllerEventBlockTest, AnUnlistedInstanceStillGetsItsBlockLaidOut) {
  // Neither node carries kId, so the set-up has a block to fill but no instance to hand it to.
  const ListedNodes nodes = ListEventNodes(kId + 2, kId + 1);
  SetWord(sym::RandomSeed, 0);
  Call(sym::InitControllerEventBlock, kId, Words({5, 6}));
  EXPECT_EQ(W(0), 6u);
  EXPECT_EQ(static_cast<int32_t>(W(52)), -7864320);
  for (const uint32_t n : {nodes.node, nodes.other}) {
    const gp<EventNode> node(n);
    EXPECT_EQ(node->routine.get(), 0u);
    EXPECT_EQ(node->end_routine.get(), 0u);
    EXPECT_EQ(node->end_argument.get(), 0u);
    EXPECT_EQ(node->argument.get(), 0u);
  }
}

// The second and fourth characters' four libraries carry it.
class ControllerEventBlockLibraries : public ControllerEventBlockTest,
                                      public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ControllerEventBlockLibraries() : ControllerEventBlockTest(*GetParam()) {}
};

TEST_P(ControllerEventBlockLibraries, OnlyTheSecondAndFourthCharactersCarryIt) {
  const std::string library = GetParam()->library;
  // The library's name decides the expectation; a library that does not carry the routine yields a
  // null pointer for its symbol.
  const bool carried = library.find("tamo") != std::string::npos || library.find("vostik") != std::string::npos;
  EXPECT_EQ(ThisImage().RoutineOf(sym::InitControllerEventBlock) != nullptr, carried);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ControllerEventBlockLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
