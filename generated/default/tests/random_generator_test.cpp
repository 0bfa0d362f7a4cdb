/*
 * Checks the game's random generator against the published algorithm: its seeding, raw draws,
 * bounded draws and fractions, then the shared instance and failed allocations. A key goes into
 * the frame clock's seed table, seeding turns it into a block of state words, and each draw
 * advances an index through that block. The expected numbers come from a separate seeding routine
 * whose result is loaded into the standard library's engine. The key has to be set before seeding,
 * since seeding is what reads it. Both generators must then be advanced in step, one published
 * draw for each game draw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "generated/default/math/random_generator.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/timers/frame_clock.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using TwisterState = std::array<uint32_t, kTwisterWords>;
using Key = std::vector<uint32_t>;

// The published seeding, written out independently of the game's code:
// init_genrand(19650218), then init_by_array.
TwisterState PublishedInitByArray(const Key& key) {
  // The key must hold at least one word, because key[0] is read before any length check.
  TwisterState mt{};
  mt[0] = 19650218u;
  for (uint32_t i = 1; i < kTwisterWords; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
  uint32_t i = 1, j = 0;
  const auto length = static_cast<uint32_t>(key.size());
  // The pass count is the larger of the two lengths, so each key word is used at least once and a
  // short key is repeated.
  for (uint32_t k = kTwisterWords > length ? kTwisterWords : length; k; --k) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + j;
    if (++i >= kTwisterWords) {
      // Word 0 takes the last word's value before the index restarts, because mixing word 1 reads
      // the word before it.
      mt[0] = mt[kTwisterWords - 1];
      i = 1;
    }
    if (++j >= length) j = 0;
  }
  // This pass goes on from the i the first one left. With a 624-word key, 623 steps bring i back
  // to 1 and the last one leaves it at 2.
  for (uint32_t k = kTwisterWords - 1; k; --k) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
    if (++i >= kTwisterWords) {
      mt[0] = mt[kTwisterWords - 1];
      i = 1;
    }
  }
  // Setting the top bit ensures that the state is not all zero, which would produce zeros for
  // ever.
  mt[0] = 0x80000000u;
  return mt;
}

// The standard library's MT19937 continuing from a full state, as the
// published generator does right after seeding.
std::mt19937 StandardFrom(const TwisterState& state) {
  std::stringstream text;
  for (uint32_t word : state) text << word << ' ';
  // The number after the words is read as the engine's position. At 624 all words count as used,
  // so the first draw regenerates the state.
  text << kTwisterWords;
  std::mt19937 engine;
  text >> engine;
  return engine;
}

// The engine is taken by value, so the caller's copy does not advance.
std::vector<uint32_t> Draws(std::mt19937 engine, uint32_t count) {
  std::vector<uint32_t> out(count);
  for (uint32_t& draw : out) draw = static_cast<uint32_t>(engine());
  return out;
}

// A draw is a state word passed through these shifts. Applying them to a word read from memory
// predicts the draw without running the generator.
uint32_t Temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  return y ^ (y >> 18);
}

// The key the frame clock gives with a start stamp read after a number of
// updates: entries complemented up to the cursor.
Key FrameClockKey(uint16_t stamp, uint32_t updates) {
  std::array<uint16_t, kSeedTableEntries> table{};
  table[0] = stamp;
  // An update flips all bits of one entry. Once n passes the end of the table it starts over, and
  // a second flip restores the entry.
  for (uint32_t n = 0; n < updates; ++n) table[n % kSeedTableEntries] ^= 0xFFFF;
  Key key(kTwisterWords);
  for (uint32_t j = 0; j < kTwisterWords; ++j) key[j] = uint32_t{table[2 * j]} << 16 | table[2 * j + 1];
  return key;
}

// The fixed seed makes each call return the same key, so a test can call it once for the game and
// once for the expected values.
Key ArbitraryKey() {
  std::mt19937 words(12345);
  Key key(kTwisterWords);
  for (uint32_t& word : key) word = static_cast<uint32_t>(words());
  return key;
}

class RandomGeneratorTest : public MainImageTest {
 protected:
  RandomGeneratorTest() {
    // The published algorithm mixes in one of these two words according to a low bit: zero for
    // even, the constant for odd. They have to be in memory before the first draw.
    Poke<uint32_t>(Addr(sym::MersenneTwister_TwistTable), 0);
    Poke<uint32_t>(Addr(sym::MersenneTwister_TwistTable) + 4, 0x9908B0DFu);
  }

  // A frame clock whose seed table holds the key.
  void SetKey(const Key& key) {
    const uint32_t clock = Alloc(sizeof(FrameClock));
    const uint32_t table = Alloc(kSeedTableEntries * 2);
    // One word covers two 16-bit entries, so the table needs at least twice kTwisterWords entries.
    for (uint32_t j = 0; j < kTwisterWords; ++j) Poke<uint32_t>(table + 4 * j, key[j]);
    Poke<uint32_t>(clock + offsetof(FrameClock, table), table);
    Poke<uint32_t>(Addr(sym::FrameClockPointer), clock);
    table_ = table;
  }
  uint32_t NewSeeded() {
    const uint32_t generator = HeapAlloc(sizeof(MersenneTwister));
    // Seeding returns the generator it was given, as a constructor does.
    EXPECT_EQ(Call<uint32_t>(sym::MersenneTwister_SeedByArray, generator), generator);
    return generator;
  }
  TwisterState State(uint32_t generator) {
    TwisterState out{};
    // The generator holds a pointer to its state words, not the words themselves.
    const uint32_t mt = Peek<uint32_t>(generator);
    for (uint32_t i = 0; i < kTwisterWords; ++i) out[i] = Peek<uint32_t>(mt + 4 * i);
    return out;
  }
  uint16_t Index(uint32_t generator) { return Peek<uint16_t>(generator + offsetof(MersenneTwister, index)); }
  uint32_t Next(uint32_t generator) { return Call<uint32_t>(sym::MersenneTwister_Next, generator); }
  std::vector<uint32_t> NextDraws(uint32_t generator, uint32_t count) {
    std::vector<uint32_t> out(count);
    for (uint32_t& draw : out) draw = Next(generator);
    return out;
  }

  uint32_t table_ = 0;
};

// Comparing the state first separates a seeding error from a drawing error.
TEST_F(RandomGeneratorTest, DrawsFollowThePublishedGeneratorForAnyKey) {
  struct Case {
    const char* name;
    Key key;
  };
  for (const Case& test : {Case{"stamp 0x1234 after 3 frames", FrameClockKey(0x1234, 3)},
                           Case{"after a full sweep", FrameClockKey(0xBEEF, kSeedTableEntries)},
                           Case{"arbitrary words", ArbitraryKey()}}) {
    SCOPED_TRACE(test.name);
    SetKey(test.key);
    const uint32_t generator = NewSeeded();
    const TwisterState seeded = PublishedInitByArray(test.key);
    EXPECT_EQ(State(generator), seeded);
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(generator)), 0x80000000u);
    EXPECT_EQ(Index(generator), 0);
    for (uint32_t j = 0; j < kTwisterWords; ++j) ASSERT_EQ(Peek<uint32_t>(table_ + 4 * j), test.key[j]) << "key read only";

    // Three full cycles of the state, so that every word is regenerated
    // from words regenerated in the same and in the previous cycle.
    EXPECT_EQ(NextDraws(generator, 3 * kTwisterWords), Draws(StandardFrom(seeded), 3 * kTwisterWords));
  }
}

TEST_F(RandomGeneratorTest, TheFrameClockKeyReadsTwoEntriesPerWord) {
  // Three updates turn entry 0 into 0x1234 ^ 0xFFFF = 0xEDCB and entries 1 and 2 from 0 into
  // 0xFFFF; entry 3 stays 0. The even entry is the high half of each word.
  const Key key = FrameClockKey(0x1234, 3);
  EXPECT_EQ(key[0], 0xEDCBFFFFu);
  EXPECT_EQ(key[1], 0xFFFF0000u);
}

TEST_F(RandomGeneratorTest, Draws624And625WrapTheIndex) {
  SetKey(ArbitraryKey());
  const uint32_t generator = NewSeeded();
  const uint32_t first = Next(generator);
  // The state is read after the draw, so word 0 is already the new one.
  EXPECT_EQ(first, Temper(State(generator)[0])) << "the regenerated word 0";
  // One draw plus 622 more makes 623, which leaves the index on the last word.
  NextDraws(generator, kTwisterWords - 2);
  EXPECT_EQ(Index(generator), kTwisterWords - 1);

  const uint32_t draw624 = Next(generator);
  EXPECT_EQ(draw624, Temper(State(generator)[kTwisterWords - 1]));
  EXPECT_EQ(Index(generator), 0);
  // Copied between the two draws, since draw 625 overwrites word 0.
  const TwisterState before = State(generator);
  const uint32_t draw625 = Next(generator);
  EXPECT_EQ(draw625, Temper(State(generator)[0]));
  EXPECT_NE(State(generator)[0], before[0]) << "word 0 regenerated again";
  EXPECT_EQ(Index(generator), 1);
}

TEST_F(RandomGeneratorTest, WithoutTheFrameClockTheFixedSeedStands) {
  struct Case {
    const char* name;
    bool clock;
  };
  for (const Case& test : {Case{"no frame clock", false}, Case{"no seed table", true}}) {
    SCOPED_TRACE(test.name);
    uint32_t clock = 0;
    if (test.clock) clock = Alloc(sizeof(FrameClock));
    Poke<uint32_t>(Addr(sym::FrameClockPointer), clock);
    const uint32_t generator = NewSeeded();
    // The expected engine is seeded directly with the fixed number, so neither the key mixing nor
    // the final change to word 0 may happen. 700 draws run past the end of the 624 words.
    EXPECT_EQ(NextDraws(generator, 700), Draws(std::mt19937(19650218u), 700));
  }
}

TEST_F(RandomGeneratorTest, DrawsBelowABound) {
  SetKey(ArbitraryKey());
  const uint32_t generator = NewSeeded();
  std::mt19937 published = StandardFrom(PublishedInitByArray(ArbitraryKey()));
  for (uint32_t bound : {1u, 0u, 7u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bound);
    // The top bit is dropped before the remainder is taken, so bounds above 0x7FFFFFFF return the
    // draw unchanged. A bound of 0 does too, instead of dividing by zero. The engine advances once
    // per bound, so each call must use exactly one draw.
    const auto r = static_cast<uint32_t>(published()) & 0x7FFFFFFFu;
    EXPECT_EQ(Call<uint32_t>(sym::MersenneTwister_NextBelow, generator, bound), bound ? r % bound : r);
  }
}

TEST_F(RandomGeneratorTest, FractionsScaleTheDrawAndReduceItByTheModulus) {
  struct Case {
    float scale;
    double modulus;
  };
  std::vector<std::pair<double, double>> fmod_arguments;
  // The replacement computes the real remainder and also keeps its arguments, which shows the
  // value before reduction.
  RegisterRoutine(ThisImage(), sym::fmod, [&](PPCContext& ctx, uint8_t*) {
    fmod_arguments.emplace_back(ctx.f1, ctx.f2);
    ctx.f1 = std::fmod(ctx.f1, ctx.f2);
  });
  SetKey(ArbitraryKey());
  const uint32_t generator = NewSeeded();
  std::mt19937 published = StandardFrom(PublishedInitByArray(ArbitraryKey()));
  for (const Case& test : {Case{0x1p-32f, 1.0}, Case{0.001f, 3.5}, Case{1.0f, 0.7}}) {
    SCOPED_TRACE(test.modulus);
    Poke<float>(Addr(sym::RandomFractionScale), test.scale);
    Poke<double>(Addr(sym::RandomFractionModulus), test.modulus);
    fmod_arguments.clear();
    // The draw is rounded to float before scaling, and the expected value has to round at the same
    // point. 0xFFFFFFFF becomes 2^32, which times 2^-32 is exactly 1, and the modulus of 1 brings
    // that to 0, so the fraction stays below 1.
    const float x = static_cast<float>(static_cast<double>(static_cast<uint32_t>(published())));
    const float p = x * test.scale;
    EXPECT_EQ(Call<float>(sym::MersenneTwister_NextFloat, generator), static_cast<float>(std::fmod(p, test.modulus)));
    EXPECT_THAT(fmod_arguments, ElementsAre(std::pair{double(p), test.modulus}));
  }
}

// Tests the shared generator apart from the real seeding, which is replaced by a routine that only
// allocates the state block.
class SharedRandomGeneratorTest : public RandomGeneratorTest {
 protected:
  SharedRandomGeneratorTest() {
    // The seeding as the generator's contract has it: a state block from
    // operator new[], the generator returned.
    RegisterRoutine(ThisImage(), sym::MersenneTwister_SeedByArray, [this](PPCContext& ctx, uint8_t*) {
      const auto generator = uint32_t(ctx.r3);
      GuestContext c = Guest();
      // The result is stored even when it is null; a null state pointer is how a failed allocation
      // shows.
      Poke<uint32_t>(generator, c.Call<uint32_t>(sym::operator_new__, kTwisterWords * 4));
      Poke<uint16_t>(generator + 4, 0);
      ctx.r3 = generator;
    });
  }
  uint32_t Shared() { return Peek<uint32_t>(Addr(sym::RandomGeneratorPointer)); }
  // Counts the seeding calls in the fixture's call log, which
  // AFailedAllocationIsRetriedOnTheNextCall clears before each case.
  uint32_t SeedingCalls() {
    uint32_t count = 0;
    for (const auto& call : calls()) count += call.address == Addr(sym::MersenneTwister_SeedByArray);
    return count;
  }
};

TEST_F(SharedRandomGeneratorTest, IsMadeOnceOnTheFirstCall) {
  const uint32_t generator = Call<uint32_t>(sym::GetRandomGenerator);
  ASSERT_NE(generator, 0u);
  EXPECT_TRUE(IsLiveBlock(generator));
  EXPECT_EQ(Shared(), generator);
  EXPECT_EQ(Call<uint32_t>(sym::GetRandomGenerator), generator);
  EXPECT_EQ(SeedingCalls(), 1u);
}

TEST_F(SharedRandomGeneratorTest, AFailedAllocationIsRetriedOnTheNextCall) {
  struct Case {
    const char* name;
    uint32_t failing;  // 1: the generator, 2: its state block
    uint32_t seedings;
  };
  // If the generator itself cannot be allocated, seeding is not reached. If its state block
  // cannot, seeding has run once and the generator must be freed again.
  for (const Case& test : {Case{"the generator", 1, 0}, Case{"its state block", 2, 1}}) {
    SCOPED_TRACE(test.name);
    // The case before leaves a finished generator here, which would be returned without any
    // allocation.
    Poke<uint32_t>(Addr(sym::RandomGeneratorPointer), 0);
    ClearCalls();
    uint32_t block = 0;
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      EXPECT_EQ(Call<uint32_t>(sym::GetRandomGenerator), 0u);
      // The allocation that fails must also be the last one tried.
      EXPECT_EQ(fail.allocations(), test.failing);
    }
    EXPECT_EQ(Shared(), 0u) << "left for the next call";
    EXPECT_EQ(SeedingCalls(), test.seedings);
    for (const auto& call : calls()) {
      // The failed call returns 0, so the logged first argument is the only record of the address
      // that has to be freed.
      if (call.address == Addr(sym::MersenneTwister_SeedByArray)) block = uint32_t(call.r[0]);
    }
    if (block) {
      EXPECT_FALSE(IsLiveBlock(block)) << "a generator without state is given back";
    }

    // The failing allocator has gone out of scope, so this call can succeed.
    const uint32_t generator = Call<uint32_t>(sym::GetRandomGenerator);
    EXPECT_NE(generator, 0u);
    EXPECT_EQ(Shared(), generator);
  }
}

// Covers both a null generator and one without a state block; a draw from either gives 0.
TEST_F(RandomGeneratorTest, AMissingGeneratorDrawsZero) {
  Poke<float>(Addr(sym::RandomFractionScale), 1.0f);
  Poke<double>(Addr(sym::RandomFractionModulus), 1.0);
  const uint32_t stateless = HeapAlloc(sizeof(MersenneTwister));
  for (uint32_t generator : {0u, stateless}) {
    SCOPED_TRACE(generator);
    EXPECT_EQ(Next(generator), 0u);
    // A bound of 0 hands back the draw itself, so this 0 is not the product of a remainder.
    EXPECT_EQ(Call<uint32_t>(sym::MersenneTwister_NextBelow, generator, 0u), 0u);
    EXPECT_EQ(Call<float>(sym::MersenneTwister_NextFloat, generator), 0.0f);
  }
}

TEST_F(RandomGeneratorTest, AFailedStateBlockLeavesTheGeneratorWithoutState) {
  SetKey(ArbitraryKey());
  const uint32_t generator = HeapAlloc(sizeof(MersenneTwister));
  // Garbage is planted so that the zeros expected below must have been written by the seeding.
  Poke<uint32_t>(generator, 0xDEAD0000);
  Poke<uint16_t>(generator + 4, 77);
  {
    // The generator was allocated before this point, so the first allocation to fail is the state
    // block.
    xrt::testkit::FailingAllocator fail(1);
    EXPECT_EQ(Call<uint32_t>(sym::MersenneTwister_SeedByArray, generator), generator);
  }
  EXPECT_EQ(Peek<uint32_t>(generator), 0u);
  EXPECT_EQ(Index(generator), 0);
}

}  // namespace
}  // namespace orvane::main_image
