// The first frames of the ring C kinds that the first character's normal
// module adds, against the generator's draws.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSeed = 0x13579BDF;

// A thrown kind's case, and where an entry keeps its base direction,
// display word and spread.
struct ThrownCase {
  CodeSymbol routine;
  uint8_t d3, d45;
  uint16_t d40;
  int32_t base;
  uint32_t range;
  int16_t spread;
};
struct ThrownLayout {
  uint32_t direction, display, spread;
};
constexpr ThrownLayout kCommonLayout{38, 40, 44};
constexpr ThrownLayout kThirdLayout{32, 34, 38};

class RingCStartTest : public ModuleTest {
 protected:
  explicit RingCStartTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build), entry_(Alloc(56)) {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 1000 + a, a);
    SetWord(sym::RandomSeed, kSeed);
  }
  // The upper half of the seed after `n` draws.
  static uint32_t Drawn(uint32_t n) { return SeedAfterSteps(kSeed, n) >> 16; }
  uint32_t Start(CodeSymbol routine) { return Call<uint32_t>(routine, entry_); }
  uint8_t Byte(uint32_t offset) { return Peek<uint8_t>(entry_ + offset); }
  uint16_t Half(uint32_t offset) { return Peek<uint16_t>(entry_ + offset); }
  // A thrown kind's start against the draws.
  void ExpectThrown(const ThrownLayout& at, const ThrownCase& k) {
    SCOPED_TRACE(k.spread);
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint8_t>(entry_, 0);
    Poke<uint16_t>(entry_ + at.direction, 500);
    Poke<int16_t>(entry_ + at.spread, k.spread);
    EXPECT_EQ(Start(k.routine), 1u);
    EXPECT_EQ(Byte(3), k.d3);
    EXPECT_EQ(Byte(4), k.d45);
    EXPECT_EQ(Byte(5), k.d45);
    EXPECT_EQ(Half(at.display), k.d40);
    const int32_t speed = k.base + static_cast<int32_t>(Drawn(1) % (k.range + 1));
    uint32_t r = 0;
    if (k.spread != 0) {
      const uint32_t divisor = static_cast<uint32_t>(static_cast<int32_t>(k.spread)) + 1;
      r = divisor == 0 ? Drawn(2) : Drawn(2) % divisor;
    }
    const uint32_t a = (500 + r - static_cast<uint32_t>(k.spread / 2)) & 511;
    if (k.spread == 8) {
      EXPECT_TRUE(((a - 496) & 511) <= 8);
    }
    if (k.spread == 0) {
      EXPECT_EQ(a, 500u);
    }
    EXPECT_EQ(Peek<int32_t>(entry_ + 24), speed * static_cast<int32_t>(1000 + ((a + 128) & 511)));
    EXPECT_EQ(Peek<int32_t>(entry_ + 20), speed * static_cast<int32_t>(1000 + a));
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(kSeed, k.spread == 0 ? 1 : 2));
  }

  uint32_t entry_;
};

TEST_F(RingCStartTest, TheRandomByteKindsSetTheirDisplayAndTwoDraws) {
  struct Case {
    CodeSymbol routine;
    uint8_t d3, d45;
    uint16_t d40;
    uint32_t mask47, mask46;
  } const cases[] = {
      {sym::RingCStartA, 47, 0, 0, 63, 63},
      {sym::RingCStartB, 47, 1, 0, 31, 15},
      {sym::RingCStartC, 1, 0, 255, 63, 63},
      {sym::RingCStartD, 1, 1, 255, 31, 15},
  };
  for (const Case& k : cases) {
    SetWord(sym::RandomSeed, kSeed);
    EXPECT_EQ(Start(k.routine), 1u);
    EXPECT_EQ(Byte(3), k.d3);
    EXPECT_EQ(Byte(4), k.d45);
    EXPECT_EQ(Byte(5), k.d45);
    EXPECT_EQ(Half(40), k.d40);
    EXPECT_EQ(Byte(47), Drawn(1) & k.mask47);
    EXPECT_EQ(Byte(46), Drawn(2) & k.mask46);
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfterSteps(kSeed, 2));
  }
}

TEST_F(RingCStartTest, TheAnimationKindPicksOneOfThreeRecordsAndMaySetItsFlag) {
  Poke<uint16_t>(entry_ + 42, 7);
  EXPECT_EQ(Start(sym::RingCStartE), 1u);
  EXPECT_EQ(Byte(3), 4);
  EXPECT_EQ(Byte(4), 6);
  EXPECT_EQ(Byte(5), 6);
  EXPECT_EQ(Half(40), 112);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), Addr(sym::RingCStartERecords) + 48 * (Drawn(1) % 3));
  EXPECT_EQ(Half(42), (Drawn(2) & 1) != 0 ? 1 : 7);  // an even draw leaves the flag
}

TEST_F(RingCStartTest, TheThrownKindsGoOutWithinTheirSpread) {
  const ThrownCase cases[] = {
      {sym::RingCStartF, 10, 1, 64, 16, 8, 8},
      {sym::RingCStartG, 20, 3, 128, 16, 8, 0},
      {sym::RingCStartH, 10, 1, 64, 48, 16, 8},
      {sym::RingCStartF, 10, 1, 64, 16, 8, -1},  // the divisor 0: the draw is taken whole
      {sym::RingCStartF, 10, 1, 64, 16, 8, -7},
  };
  for (const ThrownCase& k : cases) ExpectThrown(kCommonLayout, k);
}

// An entry that stays put draws nothing and gets no velocity.
TEST_F(RingCStartTest, AnEntryThatStaysPutGetsItsDisplayAlone) {
  Poke<uint8_t>(entry_, 4);
  Poke<int32_t>(entry_ + 20, 3);
  EXPECT_EQ(Start(sym::RingCStartF), 1u);
  EXPECT_EQ(Byte(3), 10);
  EXPECT_EQ(Peek<int32_t>(entry_ + 20), 3);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// The third character's two thrown kinds, on its layout.
class ThirdCharacterRingCStartTest : public RingCStartTest {
 protected:
  ThirdCharacterRingCStartTest() : RingCStartTest(kAmbrelNormalBuild) {}
};

TEST_F(ThirdCharacterRingCStartTest, ItsThrownKindsReadTheirOwnLayout) {
  const ThrownCase cases[] = {
      {sym::RingCStartF, 28, 2, 192, 16, 8, 8},
      {sym::RingCStartF, 28, 2, 192, 16, 8, 0},
      {sym::RingCStartH, 10, 1, 64, 48, 16, 8},
      {sym::RingCStartH, 10, 1, 64, 48, 16, -1},
  };
  for (const ThrownCase& k : cases) ExpectThrown(kThirdLayout, k);
  // The common layout's words are not this entry's.
  Poke<uint16_t>(entry_ + 40, 0x7777);
  Start(sym::RingCStartH);
  EXPECT_EQ(Half(40), 0x7777);
}

class RingCStartLibraryTest : public RingCStartTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RingCStartLibraryTest() : RingCStartTest(*GetParam()) {}
};

// The first character's normal module carries all eight, the third
// character's modules the F and H kinds, the others none.
TEST_P(RingCStartLibraryTest, TheLibrariesCarryTheirKinds) {
  const std::string library = GetParam()->library;
  const bool own = library == "orvane_sela_normal";
  const bool third = library.find("ambrel") != std::string::npos;
  for (const CodeSymbol s : {sym::RingCStartA, sym::RingCStartB, sym::RingCStartC, sym::RingCStartD,
                             sym::RingCStartE, sym::RingCStartG}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, own);
  }
  for (const CodeSymbol s : {sym::RingCStartF, sym::RingCStartH}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, own || third);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingCStartLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
