/*
 * Checks how an object's init fills its work area and installs its routines, and how it backs out
 * when a resource is lacking. The first test runs one init over combinations of kind, mode and
 * option bits and compares the resulting words, then follows the hit entry to its box. The other
 * two take away the work area or the hit entry and expect the object to be enlisted with no draw
 * or release routine left on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "generated/module/tests/first_classes_fixture.h"

namespace orvane::module::class_a_test {
namespace {

constexpr uint32_t kEntry = 144, kHitPoints = 124;

using ClassATest = FirstClassesTest;

TEST_F(ClassATest, SetsUpByKindAndMode) {
  struct Case {
    uint32_t kind, mode, bits;
    int32_t depth;
    bool entry;
    uint32_t power;
    int32_t hit_points, word_68, word_84, word_72;
  };
  // Kind picks the depth and whether there is a hit entry, while mode picks the constants. Bits 4
  // in mode 0 give box power 5376 but leave the hit points at 512; bits 8 in mode 1 raise both to
  // 5376.
  const Case cases[] = {
      {0, 0, 4, 127, true, 5376, 512, 30, 4, 2},    // strong box (low bits 0)
      {0, 1, 1, 127, true, 512, 512, 128, 1, 2},    // weak box and weak mode-1 hit points
      {0, 1, 8, 127, true, 5376, 5376, 128, 1, 2},  // strong mode-1 hit points
      {1, 2, 0, 121, false, 0, 512, 30, 4, 2},     {2, 3, 0, 130, false, 0, 0, 0, 0, 0},  // mode 3 sets no constants
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 100 + k.mode * 10 + k.bits);
    FreeHeaps();
    // Kinds 0 and 1 must replace this depth with 127 and 121; kind 2 must leave the 130 as it is.
    Poke<int32_t>(object_ + 168, 130);
    SetMode(k.mode);
    Poke<uint32_t>(object_ + 32, 0x100000);
    Poke<uint32_t>(object_ + 36, 0x200000);
    Init(sym::UnitAInit, {k.bits, 0x16, k.kind, 0x18, 0x1C});
    EXPECT_EQ(Peek<int32_t>(object_ + 168), k.depth);
    EXPECT_EQ(WorkWord(0), k.bits);
    EXPECT_EQ(WorkWord(8), k.kind);
    EXPECT_EQ(WorkWord(12), 0x100000u);
    EXPECT_EQ(WorkWord(16), 0x200000u);
    EXPECT_EQ(WorkWord(52), 0x1Cu);
    EXPECT_EQ(WorkWord(56), 0x1Cu);
    EXPECT_EQ(WorkWord(60), 0x18u);
    EXPECT_EQ(WorkWord(156), 0x16u);
    EXPECT_EQ(WorkWord(128), object_);
    EXPECT_EQ(WorkWord(28), 1536u);
    EXPECT_EQ(WorkWord(148), 0x808080u);
    EXPECT_EQ(WorkWord(164), k.kind == 0 ? 1u : 0u);
    EXPECT_EQ(WorkWord(184), k.kind == 1 ? 128u : 0u);
    EXPECT_EQ(Peek<int32_t>(work_ + kHitPoints), k.hit_points);
    EXPECT_EQ(Peek<int32_t>(work_ + 68), k.word_68);
    EXPECT_EQ(Peek<int32_t>(work_ + 84), k.word_84);
    EXPECT_EQ(Peek<int32_t>(work_ + 72), k.word_72);
    EXPECT_EQ(Peek<int32_t>(work_ + 116), k.mode == 1 ? -12 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::UnitAUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::UnitADraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::UnitARelease));
    const uint32_t entry = Entry(kEntry);
    ASSERT_EQ(entry != 0, k.entry);
    // Without an entry its address is 0, so the box checks below would have nothing to read.
    if (!k.entry) continue;
    EXPECT_EQ(layers_.back(), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::UnitAHit));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    EXPECT_EQ(BoxWord(entry, 0, 0), 1);
    for (uint32_t side = 8; side <= 20; side += 4) EXPECT_EQ(BoxWord(entry, 0, side), 4);
    EXPECT_EQ(BoxWord(entry, 0, 24), static_cast<int32_t>(k.power));
    // The box refers to the position copied to work + 12, not to the object's own words at 32 and
    // 36.
    EXPECT_EQ(static_cast<uint32_t>(BoxWord(entry, 0, 36)), work_ + 12);
  }
}

// Every init of the four classes gives up without a work area: the object
// is enlisted at once and nothing is installed.
TEST_F(ClassATest, EveryInitEndsAtOnceWithoutAWorkArea) {
  for (CodeSymbol init : {sym::UnitAInit, sym::UnitBInit, sym::UnitCInit, sym::UnitDInit}) {
    SCOPED_TRACE(Addr(init));
    FreeHeaps();
    ClearCalls();
    // Marks the block map as taken so that the work area allocation fails.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    Call(init, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    EXPECT_TRUE(layers_.empty());
    EXPECT_TRUE(CallsOf(sym::StartListedObject).empty());
    // An unchanged seed shows that the init gave up before drawing a random number.
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  }
}

// Kind 0 without a hit entry gives up its set-up and is enlisted at once.
TEST_F(ClassATest, EndsAtOnceWithoutItsHitEntry) {
  // Kind 0 is used because it is the kind that needs an entry in the cases above.
  registry_full_ = true;
  Init(sym::UnitAInit, {0, 0, 0});
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Entry(kEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
}

}  // namespace
}  // namespace orvane::module::class_a_test
