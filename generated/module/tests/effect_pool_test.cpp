// The effect pool: what a spawn writes, the load limit in each library, the
// update's start, fade-in and drift, the kind rows it runs and serves, and
// the word-26 setter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEffectBytes = 56, kEffectKinds = 25;
constexpr uint32_t kScribbleSeed = 0x1F2E3D4C;

class EffectPoolTest : public EffectPoolsTest {
 protected:
  explicit EffectPoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EffectPoolsTest(build) {
    FillKindTable(sym::PooledEffectKindTable, kEffectKinds);
    Call(sym::ResetManagerB, stage_);
  }
  uint32_t Record(uint32_t k) { return Addr(sym::EffectPoolRecords) + kEffectBytes * k; }
  uint32_t Spawn(uint32_t kind, uint32_t parameter = 0) {
    return Call<uint32_t>(sym::SpawnPooledEffect, kind, parameter);
  }
  // Fills a record's bytes from a seeded word, as a previous user may have
  // left them.
  void Scribble(uint32_t record) {
    // The seed is the same at each call, so a failure can be repeated. The bytes come from bits 16
    // to 23 because the low bits of such a generator repeat after a few steps.
    uint32_t seed = kScribbleSeed;
    for (uint32_t i = 0; i < kEffectBytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      Poke<uint8_t>(record + i, static_cast<uint8_t>(seed >> 16));
    }
  }
};

TEST_F(EffectPoolTest, ResetStoresTheStageBlockAndClearsEveryRecord) {
  // The last byte of record 127, so a clear that stops short of the end shows. The new stage
  // address differs from the constructor's for the same reason.
  Poke<uint8_t>(Record(127) + 55, 0xAB);
  Call(sym::ResetManagerB, stage_ + 64);
  EXPECT_EQ(WordAt(sym::EffectPoolStage), stage_ + 64);
  EXPECT_EQ(Peek<uint8_t>(Record(127) + 55), 0u);
  EXPECT_EQ(WordAt(sym::EffectPoolCount), 0u);
  EXPECT_EQ(WordAt(sym::EffectPoolRing, 127), Record(127));
}

TEST_F(EffectPoolTest, SpawnFillsItsFieldsAndKeepsTheKindsOwnBytes) {
  Scribble(Record(0));
  const std::vector<uint8_t> before = PeekBytes(Record(0), kEffectBytes);
  SetSpawnPosition(Px(-12), Px(300) + 5);
  // Both arguments are wider than their fields: the kind 0x1A7 is stored as the byte 0xA7 and the
  // parameter 0x12345 as the halfword 0x2345.
  ASSERT_EQ(Spawn(0x1A7, 0x12345), Record(0));

  // The expectation starts as the old bytes and only the written fields are replaced, so a stray
  // write anywhere else in the 56 bytes fails the comparison.
  std::vector<uint8_t> expected = before;
  const uint8_t head[] = {1, 0xA7};
  std::memcpy(expected.data(), head, 2);
  auto put32 = [&](uint32_t at, uint32_t v) {
    // Guest memory is big-endian, so the highest byte goes first whatever the host's order is.
    for (int i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  auto put16 = [&](uint32_t at, uint16_t v) {
    expected[at] = static_cast<uint8_t>(v >> 8);
    expected[at + 1] = static_cast<uint8_t>(v);
  };
  put32(4, static_cast<uint32_t>(Px(-12)));
  put32(8, static_cast<uint32_t>(Px(300) + 5));
  put16(12, 0x2345);
  put16(26, 0);
  put16(44, 0);
  put16(48, 0);
  EXPECT_EQ(PeekBytes(Record(0), kEffectBytes), expected);
  EXPECT_EQ(WordAt(sym::EffectPoolCount), 1u);
}

// The load limit, by library: the hold word is +316 of the game block in the
// first character's modules and +312 in the second's and third's; the
// fourth's have no limit.
struct LoadLimitRow {
  const BuildDescriptor* build;
  int32_t hold_offset;  // -1: no limit
};

class EffectLoadLimitTest : public EffectPoolTest, public ::testing::WithParamInterface<LoadLimitRow> {
 protected:
  EffectLoadLimitTest() : EffectPoolTest(*GetParam().build) {}
  void SetHold(uint32_t value) {
    // Libraries without a limit still get the word written, at +312, so their rows run through the
    // same steps as the others.
    const int32_t offset = GetParam().hold_offset < 0 ? 312 : GetParam().hold_offset;
    Poke<uint32_t>(Addr(sym::SceneContext) + static_cast<uint32_t>(offset), value);
  }
};

TEST_P(EffectLoadLimitTest, RefusesSpawnsFromALoadOf15WhileTheHoldWordIs0) {
  const bool limited = GetParam().hold_offset >= 0;
  struct Case {
    uint32_t hold, load;
    bool spawns;
  };
  // The load is compared as a signed number: 14 passes, 15 and 0x7FFFFFFF are refused, and
  // 0xFFFFFFFF passes because it is -1. A hold word of 1 lifts the limit, so a load of 15 passes
  // again.
  const Case cases[] = {
      {0, 15, !limited}, {0, 0x7FFFFFFF, !limited}, {0, 14, true}, {0, 0xFFFFFFFF, true}, {1, 15, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << k.hold << " load " << k.load);
    Call(sym::ResetManagerB, stage_);
    SetHold(k.hold);
    SetWord(sym::SpawnLoadWord, k.load);
    EXPECT_EQ(Spawn(3) != 0, k.spawns);
    EXPECT_EQ(WordAt(sym::EffectPoolCount), k.spawns ? 1u : 0u);
    EXPECT_EQ(WordAt(sym::EffectPoolTake), k.spawns ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, EffectLoadLimitTest,
                         ::testing::Values(LoadLimitRow{&kSelaRuzareraBuild, 316},
                                           LoadLimitRow{&kSelaNormalBuild, 316},
                                           LoadLimitRow{&kTamoRuzareraBuild, 312},
                                           LoadLimitRow{&kTamoNormalBuild, 312},
                                           LoadLimitRow{&kAmbrelRuzareraBuild, 312},
                                           LoadLimitRow{&kAmbrelNormalBuild, 312},
                                           LoadLimitRow{&kVostikRuzareraBuild, -1},
                                           LoadLimitRow{&kVostikNormalBuild, -1}),
                         [](const auto& info) { return std::string(info.param.build->library); });

TEST_F(EffectPoolTest, StartsARecordOnceAndFadesItInTo128) {
  const uint32_t e = Spawn(7);
  std::vector<uint16_t> levels;
  // The level rises by 8 per update and reaches 16 * 8 = 128 in the 16th. The 17th shows that it
  // stays there, and that the start routine isn't run again once the state is 2.
  for (int frame = 0; frame < 17; ++frame) {
    Call(sym::UpdatePooledEffects);
    levels.push_back(Peek<uint16_t>(e + 44));
  }
  EXPECT_EQ(started_, std::vector<uint32_t>{e});
  EXPECT_EQ(stepped_.size(), 17u);
  EXPECT_EQ(Peek<uint8_t>(e), 2u);
  EXPECT_EQ(levels, (std::vector<uint16_t>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120,
                                           128, 128}));
}

TEST_F(EffectPoolTest, RunsBothRoutinesInTheFirstUpdateAndFreesAfterOneFrame) {
  const uint32_t e = Spawn(2);
  frees_ = {e};
  // The start and the step run in the same update, in that order, so a record can be freed in its
  // first frame. It goes back to slot 0 and the give index moves to 1.
  Call(sym::UpdatePooledEffects);
  EXPECT_EQ(CalledAddresses(), (std::vector<uint32_t>{start_, step_}));
  EXPECT_EQ(Peek<uint8_t>(e), 0u);
  EXPECT_EQ(WordAt(sym::EffectPoolCount), 0u);
  EXPECT_EQ(WordAt(sym::EffectPoolRing, 0), e);
  EXPECT_EQ(WordAt(sym::EffectPoolGive), 1u);
}

TEST_F(EffectPoolTest, AStateOtherThanOneRunsWithoutItsStart) {
  const uint32_t e = Spawn(2);
  // Only state 1 leads to the start routine. 0xFE is neither that nor the usual 2, yet the step
  // still runs and the state is left as it is.
  Poke<uint8_t>(e, 0xFE);
  Call(sym::UpdatePooledEffects);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(stepped_, std::vector<uint32_t>{e});
  EXPECT_EQ(Peek<uint8_t>(e), 0xFEu);
}

// The drift: the selector word +88 picks one of the two horizontal drift
// words, which lie 4 bytes lower in the second to fourth characters' modules.
struct DriftRow {
  const BuildDescriptor* build;
  uint32_t selected, unselected;  // game block offsets
};

class EffectDriftTest : public EffectPoolTest, public ::testing::WithParamInterface<DriftRow> {
 protected:
  EffectDriftTest() : EffectPoolTest(*GetParam().build) {}
};

TEST_P(EffectDriftTest, DriftsXByTheSelectedWordAndLeavesY) {
  const DriftRow& row = GetParam();
  Poke<int32_t>(stage_ + row.selected, -Px(3));
  // With the selector at 0 this word is the one added, and with 1 the other is. Over the two
  // updates x moves by 5 and then by -3, 2 pixels in total.
  Poke<int32_t>(stage_ + row.unselected, Px(5));
  SetSpawnPosition(0x7FFFFFF0, Px(9));
  const uint32_t e = Spawn(0);
  Call(sym::UpdatePooledEffects);
  // x starts just below the signed maximum, so the sum has to wrap and not stop there. The
  // expectation adds as unsigned because signed overflow is undefined in C++.
  EXPECT_EQ(Peek<int32_t>(e + 4), static_cast<int32_t>(0x7FFFFFF0u + static_cast<uint32_t>(Px(5))));
  Poke<uint32_t>(stage_ + 88, 1);
  Call(sym::UpdatePooledEffects);
  EXPECT_EQ(Peek<int32_t>(e + 4), static_cast<int32_t>(0x7FFFFFF0u + static_cast<uint32_t>(Px(2))));
  EXPECT_EQ(Peek<int32_t>(e + 8), Px(9));
}

INSTANTIATE_TEST_SUITE_P(Builds, EffectDriftTest,
                         ::testing::Values(DriftRow{&kSelaRuzareraBuild, 212, 216},
                                           DriftRow{&kSelaNormalBuild, 212, 216},
                                           DriftRow{&kTamoRuzareraBuild, 208, 212},
                                           DriftRow{&kTamoNormalBuild, 208, 212},
                                           DriftRow{&kAmbrelRuzareraBuild, 208, 212},
                                           DriftRow{&kAmbrelNormalBuild, 208, 212},
                                           DriftRow{&kVostikRuzareraBuild, 208, 212},
                                           DriftRow{&kVostikNormalBuild, 208, 212}),
                         [](const auto& info) { return std::string(info.param.build->library); });

// Kinds past the table's last row are served row 24, by the update as by
// the getters; the getters use a negative kind as it stands.
TEST_F(EffectPoolTest, ServesKindsPastRow24FromRow24) {
  const uint32_t last_start = NewRoutine([](PPCContext& c, uint8_t*) { c.r3 = 1; });
  const uint32_t last_step = NewRoutine([](PPCContext& c, uint8_t*) { c.r3 = 1; });
  SetKindRow(sym::PooledEffectKindTable, 24, last_start, last_step);
  const uint32_t e = Spawn(200);
  Call(sym::UpdatePooledEffects);
  EXPECT_EQ(CalledAddresses(), (std::vector<uint32_t>{last_start, last_step}));
  // The limit to row 24 applies to the lookup alone; the record keeps the kind it was given.
  EXPECT_EQ(Peek<uint8_t>(e + 1), 200u);

  struct Case {
    int32_t kind;
    uint32_t row_address;
  };
  const uint32_t table = Addr(sym::PooledEffectKindTable);
  Poke<uint32_t>(table - 8, 0x11111111);
  Poke<uint32_t>(table - 4, 0x22222222);
  // A row is 8 bytes, the start routine first and the step routine at +4, so kind 5 is at +40 and
  // kind 24 at +192. Larger kinds stop at +192. Kind -1 isn't raised to 0 and reads the two words
  // poked just before the table.
  const Case cases[] = {{0, table}, {24, table + 192}, {25, table + 192}, {30, table + 192},
                        {0x7FFFFFFF, table + 192}, {5, table + 40}, {-1, table - 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    EXPECT_EQ(Call<uint32_t>(sym::GetEffectStartRoutine, k.kind), Peek<uint32_t>(k.row_address));
    EXPECT_EQ(Call<uint32_t>(sym::GetEffectStepRoutine, k.kind), Peek<uint32_t>(k.row_address + 4));
  }
}

TEST_F(EffectPoolTest, SetsWord26OfAGivenRecordAndReturnsItsArgument) {
  const uint32_t e = Spawn(1);
  ctx().r3 = e;
  // Only the low half of the value is stored, 0x1234 out of 0xABCD1234; the record's address comes
  // back unchanged.
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord26, e, 0xABCD1234u), e);
  EXPECT_EQ(Peek<uint16_t>(e + 26), 0x1234u);
  // A record of 0 is accepted: the routine returns 0, and the record set before keeps its 0x1234.
  EXPECT_EQ(Call<uint32_t>(sym::SetEffectWord26, 0u, 0x5555u), 0u);
  EXPECT_EQ(Peek<uint16_t>(e + 26), 0x1234u);
}

}  // namespace
}  // namespace orvane::module
