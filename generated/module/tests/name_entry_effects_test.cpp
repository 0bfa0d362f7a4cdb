/*
 * Checks the slots that effect spawns fill in guest memory, and where the block and its records
 * lie in the different builds. A ring is an array of slots, free while their first word is zero,
 * with an index of the slot taken last. A spawn steps that index to a free slot and writes the
 * effect's state, place and value there. The tests peek at raw offsets with no frame run in
 * between, so they see a slot just as the spawn left it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "generated/module/screens/name_entry.h"
#include "generated/module/tests/name_entry_fixture.h"

namespace orvane::module {
namespace {

using Bytes = std::vector<uint8_t>;

// The three rings of a player: where their slots and index lie and a spawn
// of each.
struct Ring {
  const char* what;
  // The first slot and the index are given as offsets into a player's record, the slot size in
  // bytes.
  uint32_t first, slots, size, index;
  // A plain function pointer is enough because the lambdas below capture nothing; what they need
  // arrives through t.
  void (*spawn)(NameEntryTest& t, uint32_t i);
};
// Flying letters and bursts have separate spawns but share ten slots and one index, so either can
// fill the ring for the other. Listing the ring twice puts both spawns through the same test.
const Ring kRings[] = {
    {"small effects", entry::kSmallEffects, 8, 20, entry::kSmallIndex,
     [](NameEntryTest& t, uint32_t i) { t.Call(sym::SpawnSmallEffect, t.Block(), i, 5u, 1, 2); }},
    {"letter effects (flying)", entry::kLetterEffects, 10, 88, entry::kLetterIndex,
     [](NameEntryTest& t, uint32_t i) { t.Call(sym::SpawnLetterEffectA, t.Block(), i, 3u, 0, 0, 1u); }},
    {"letter effects (burst)", entry::kLetterEffects, 10, 88, entry::kLetterIndex,
     [](NameEntryTest& t, uint32_t i) { t.Call(sym::SpawnLetterEffectB, t.Block(), i, 3u, 1, 2); }},
    {"sparks", entry::kSparks, 20, 88, entry::kSparkIndex,
     [](NameEntryTest& t, uint32_t i) { t.Call(sym::SpawnSpark, t.Block(), i, 3u, 1u); }},
};

class NameEntryEffectsTest : public NameEntryTest {
 protected:
  explicit NameEntryEffectsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : NameEntryTest(build) {}
  // Copies the bytes, so a snapshot taken before a spawn can be compared with memory after it.
  Bytes Read(uint32_t address, uint32_t size) {
    const uint8_t* p = HostOf(address);
    return Bytes(p, p + size);
  }
  uint32_t Slot(uint32_t i, const Ring& r, uint32_t n) { return Field(i, r.first + r.size * n); }
};

TEST_F(NameEntryEffectsTest, EachRingFillsFromTheSlotAfterTheLastAndRefusesWhenFull) {
  for (const Ring& r : kRings) {
    SCOPED_TRACE(r.what);
    // The burst row reuses the ring that the flying row has just filled, so slots and index have
    // to be cleared for each row.
    std::memset(HostOf(Field(0, r.first)), 0, r.slots * r.size);
    Put<uint32_t>(0, r.index, 0);
    for (uint32_t n = 1; n <= r.slots; ++n) {
      r.spawn(*this, 0);
      // The index is stepped before it is used: from 0 the first spawn takes slot 1 and slot 0
      // comes last. With 8 slots the order is 1 to 7, then 0.
      const uint32_t taken = n % r.slots;
      EXPECT_EQ(Get<uint32_t>(0, r.index), taken);
      EXPECT_NE(Peek<uint32_t>(Slot(0, r, taken)), 0u) << n;
    }
    // Every slot busy: a whole turn of the index, nothing written.
    const Bytes slots = Read(Field(0, r.first), r.slots * r.size);
    r.spawn(*this, 0);
    EXPECT_EQ(Read(Field(0, r.first), r.slots * r.size), slots);
    EXPECT_EQ(Get<uint32_t>(0, r.index), 0u);

    // A busy slot after the index is passed over.
    std::memset(HostOf(Field(0, r.first)), 0, r.slots * r.size);
    Put<uint32_t>(0, r.index, 3);
    // A nonzero first word is enough to mark a slot busy. The index steps from 3 to 4, finds that
    // slot taken and settles on 5.
    Poke<uint32_t>(Slot(0, r, 4), 1);
    r.spawn(*this, 0);
    EXPECT_EQ(Get<uint32_t>(0, r.index), 5u);
    // The other player's ring is its own.
    EXPECT_EQ(Get<uint32_t>(1, r.index), 0u);
    EXPECT_EQ(Peek<uint32_t>(Slot(1, r, 1)), 0u);
  }
}

TEST_F(NameEntryEffectsTest, AFlyingLetterStartsAtItsCellOnThePanelWithItsTrail) {
  Put<uint32_t>(1, entry::kLetterIndex, 6);
  Call(sym::SpawnLetterEffectA, Block(), 1u, 23u, 5 * 18 * kPixel, 3 * 28 * kPixel, 2u);
  const uint32_t e = Field(1, entry::kLetterEffects + 88 * 7);
  // Cells are 18 by 28 pixels. Column 5 adds 90 to x, while row 3 is subtracted from y: 200 - 84
  // leaves 116 beyond the panel's own y.
  const int32_t x = 5 * 18 * kPixel + kPanelX[1] + 56 * kPixel, y = kPanelY[1] - 3 * 28 * kPixel + 200 * kPixel;
  EXPECT_EQ(Peek<uint32_t>(e), 1u);
  EXPECT_EQ(Peek<int32_t>(e + 4), x);
  EXPECT_EQ(Peek<int32_t>(e + 8), y);
  EXPECT_EQ(Peek<int32_t>(e + 12), 0);
  EXPECT_EQ(Peek<int32_t>(e + 16), 0);
  // The six trail points fill bytes 20 to 67, right before the 16-bit position at 68. They all
  // start on the letter; otherwise a reused slot would still hold the points of its previous
  // effect.
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(Peek<int32_t>(e + 20 + 8 * k), x) << k;
    EXPECT_EQ(Peek<int32_t>(e + 24 + 8 * k), y) << k;
  }
  EXPECT_EQ(Peek<uint16_t>(e + 68), 2);
  EXPECT_EQ(Peek<uint32_t>(e + 72), 0u);
  EXPECT_EQ(Peek<uint32_t>(e + 76), 23u);
}

TEST_F(NameEntryEffectsTest, ABurstAndASmallEffectTakeTheirPlaceAndValue) {
  Call(sym::SpawnLetterEffectB, Block(), 0u, 1676u, 7 * kPixel, -3 * kPixel);
  const uint32_t b = Field(0, entry::kLetterEffects + 88);
  // Bursts share their slots with flying letters, whose first word starts at 1, so the 100 tells
  // the two kinds apart.
  EXPECT_EQ(Peek<uint32_t>(b), 100u);
  // A burst's place is stored as given, without the panel offset that a flying letter gets.
  EXPECT_EQ(Peek<int32_t>(b + 4), 7 * kPixel);
  EXPECT_EQ(Peek<int32_t>(b + 8), -3 * kPixel);
  EXPECT_EQ(Peek<int32_t>(b + 12), 0);
  EXPECT_EQ(Peek<int32_t>(b + 16), 80);
  EXPECT_EQ(Peek<uint16_t>(b + 68), 0);
  EXPECT_EQ(Peek<uint32_t>(b + 72), 64u);
  EXPECT_EQ(Peek<uint32_t>(b + 76), 1676u);

  Call(sym::SpawnSmallEffect, Block(), 0u, 4242u, 9 * kPixel, 11 * kPixel);
  const uint32_t s = Field(0, entry::kSmallEffects + 20);
  EXPECT_EQ(Peek<uint32_t>(s), 1u);
  EXPECT_EQ(Peek<int32_t>(s + 4), 9 * kPixel);
  EXPECT_EQ(Peek<int32_t>(s + 8), 11 * kPixel);
  EXPECT_EQ(Peek<uint32_t>(s + 12), 63u);
  EXPECT_EQ(Peek<uint32_t>(s + 16), 4242u);
}

TEST_F(NameEntryEffectsTest, ASparkFliesAtTwoDrawsOfTheSeed) {
  std::mt19937 seeds(38);
  for (int n = 0; n < 16; ++n) {
    const uint32_t seed = seeds();
    SCOPED_TRACE(seed);
    SetWord(sym::RandomSeed, seed);
    // Two steps of a linear congruential generator in wrapping 32-bit arithmetic, of which the
    // upper halves are used. Seed 0 gives 12,345, upper half 0, so the angle is 384; the next step
    // gives 3,554,416,254, upper half 54,236, so the speed is 8 + 1 = 9.
    const uint32_t first = seed * 1103515245u + 12345u, second = first * 1103515245u + 12345u;
    const uint32_t angle = 384 + (first >> 16) % 255, speed = 8 + (second >> 16) % 5;
    const uint32_t position = static_cast<uint32_t>(n % 3);
    const uint32_t index = Get<uint32_t>(1, entry::kSparkIndex);
    Call(sym::SpawnSpark, Block(), 1u, 17u, position);
    const uint32_t e = Field(1, entry::kSparks + 88 * ((index + 1) % 20));

    ASSERT_GE(angle, 384u);
    ASSERT_LE(angle, 638u);
    // The seed is left at the second draw, so a spawn uses exactly two. A further draw would
    // change the random values that come after it.
    EXPECT_EQ(WordAt(sym::RandomSeed), second);
    EXPECT_EQ(Peek<uint32_t>(e), 1u);
    EXPECT_EQ(Peek<int32_t>(e + 4), kOriginX[1] + static_cast<int32_t>(position) * 18 * kPixel);
    EXPECT_EQ(Peek<int32_t>(e + 8), kOriginY[1]);
    EXPECT_EQ(Peek<uint32_t>(e + 72), 128u);
    EXPECT_EQ(Peek<uint32_t>(e + 76), 17u);
    // The angle is stored unmasked and can reach 638, so it has to be masked with 511 before it
    // indexes the sine table, as below.
    EXPECT_EQ(Peek<uint32_t>(e + 80), angle);
    EXPECT_EQ(Peek<uint32_t>(e + 84), speed);
    EXPECT_EQ(Peek<int32_t>(e + 12), static_cast<int32_t>(speed) * static_cast<int32_t>(WordAt(sym::SineTable512, angle & 511)));
    EXPECT_EQ(Peek<int32_t>(e + 16),
              static_cast<int32_t>(speed) * static_cast<int32_t>(WordAt(sym::SineTable512, (angle + 128) & 511)));
    // Frees the slot again, since the address computed above counts on the slot right after the
    // index being free.
    Poke<uint32_t>(e, 0);
  }
}

// Per library: where the block lies in the game block, and where player 1's
// record and its fields lie in the block.
struct LayoutRow {
  const BuildDescriptor* build;
  // A block is a 36-byte head, two records and a 28-byte tail: 36 + 2 * 2912 + 28 = 5888, or 5904
  // with records of 2920 bytes.
  uint32_t block, block_size, record_size;
};
// The record size has to be listed per build: the two Sela builds differ in it, while both Ambrel
// builds have 2920.
const LayoutRow kLayoutRows[] = {
    {&kSelaRuzareraBuild, 11952, 5888, 2912},   {&kSelaNormalBuild, 15224, 5904, 2920},
    {&kTamoRuzareraBuild, 11936, 5888, 2912},   {&kTamoNormalBuild, 11936, 5888, 2912},
    {&kAmbrelRuzareraBuild, 12512, 5904, 2920}, {&kAmbrelNormalBuild, 12512, 5904, 2920},
    {&kVostikRuzareraBuild, 11880, 5888, 2912}, {&kVostikNormalBuild, 11880, 5888, 2912},
};

class NameEntryLayoutTest : public NameEntryEffectsTest, public ::testing::WithParamInterface<LayoutRow> {
 protected:
  NameEntryLayoutTest() : NameEntryEffectsTest(*GetParam().build) {}
};

TEST_P(NameEntryLayoutTest, TheRecordsLieAtTheLibrarysPlaces) {
  const LayoutRow& row = GetParam();
  EXPECT_EQ(NameEntryBlock::Of(game_).address(), game_ + row.block);
  EXPECT_EQ(NameEntryBlock::Size(), row.block_size);
  EXPECT_EQ(NameEntryBlock(block_).tail().address(), block_ + row.block_size - 28);

  // Player 1's second small effect: the fields after the key lie 8 bytes
  // further on in the larger record.
  Call(sym::SpawnSmallEffect, Block(), 1u, 99u, 3, 4);
  const uint32_t record = block_ + 36 + row.record_size;
  const uint32_t fields = row.record_size == 2920 ? 8u : 0u;
  // The spawn steps the index from 0 to 1, so the slot used is the one 20 bytes past the first, at
  // 60 + 20 = 80, and its value lies at 80 + 16 = 96.
  EXPECT_EQ(Peek<uint32_t>(record + 2868 + fields), 1u);
  EXPECT_EQ(Peek<uint32_t>(record + 80 + fields), 1u);
  EXPECT_EQ(Peek<uint32_t>(record + 96 + fields), 99u);
  // The head and player 0's record must still be all zero. This relies on the fixture leaving the
  // block zeroed; a field poked during setup would make the comparison fail.
  EXPECT_EQ(Read(block_, 36 + row.record_size), Bytes(36 + row.record_size, 0));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, NameEntryLayoutTest, ::testing::ValuesIn(kLayoutRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
