// The delayed effect pool's ring (reset order, refusal when full, release
// order, a spawn in the middle of a frame, a drifted count), the spawn's
// fill, the first velocity set, the field setters and the burst rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/delayed_effect_fixture.h"

namespace orvane::module {
namespace {

using namespace delayed_record;

class DelayedPoolTest : public DelayedEffectTest {
 protected:
  // Kind 0 starts and stays; kind 1 ends at its first step. Nothing draws.
  void KeepAndEndKinds() {
    SetKind(0, Returning(1), Returning(1));
    SetKind(1, Returning(1), Returning(0));
    SetDraw(0, Returning(0));
  }
  uint32_t Ring(uint32_t k) { return WordAt(sym::DelayedEffectRing, k); }
};

// ---- The ring --------------------------------------------------------------------

TEST_F(DelayedPoolTest, ResetPutsEveryRecordInTheRingInAddressOrder) {
  SetField(Record(5), kInUse, 1);
  SetField(Record(5), kFrameCount, 77);
  SetWord(sym::DelayedEffectTake, 9);
  SetWord(sym::DelayedEffectReturn, 4);
  SetWord(sym::DelayedEffectLive, 3);

  EXPECT_EQ(Call<uint32_t>(sym::ResetManagerC, stage_ + 8), stage_ + 8);
  EXPECT_EQ(WordAt(sym::DelayedEffectStageBlock), stage_ + 8);
  for (uint32_t k = 0; k < 128; ++k) EXPECT_EQ(Ring(k), Record(k)) << k;
  EXPECT_EQ(Live(), 0u);
  EXPECT_EQ(WordAt(sym::DelayedEffectTake), 0u);
  EXPECT_EQ(WordAt(sym::DelayedEffectReturn), 0u);
  EXPECT_EQ(Field(Record(5), kInUse), 0);
  EXPECT_EQ(Field(Record(5), kFrameCount), 77);  // only the in-use words are cleared
  EXPECT_EQ(Spawn(), Record(0));
  EXPECT_EQ(Spawn(), Record(1));
}

TEST_F(DelayedPoolTest, AFullPoolRefusesAndChangesNothing) {
  for (uint32_t k = 0; k < 127; ++k) ASSERT_EQ(Spawn(), Record(k));
  EXPECT_EQ(Spawn(), Record(127));
  EXPECT_EQ(Live(), 128u);
  EXPECT_EQ(WordAt(sym::DelayedEffectTake), 0u);

  SetField(Record(0), kInUse, 0);  // a record nobody freed stays out of the ring
  EXPECT_EQ(Spawn(7, 8), 0u);
  EXPECT_EQ(Live(), 128u);
  EXPECT_EQ(WordAt(sym::DelayedEffectTake), 0u);
  EXPECT_EQ(Field(Record(0), kKind), 0);
}

TEST_F(DelayedPoolTest, FreedRecordsComeBackInTheOrderTheyWereFreed) {
  KeepAndEndKinds();
  for (uint32_t k = 0; k < 128; ++k) ASSERT_NE(Spawn(), 0u);
  for (uint32_t k : {9u, 2u, 40u}) {
    SetField(Record(k), kKind, 1);
    Frame();
  }
  EXPECT_EQ(Live(), 125u);
  EXPECT_EQ(WordAt(sym::DelayedEffectReturn), 3u);
  EXPECT_EQ(Spawn(), Record(9));
  EXPECT_EQ(Spawn(), Record(2));
  EXPECT_EQ(Spawn(), Record(40));
  EXPECT_EQ(Spawn(), 0u);
}

// A record that a kind routine spawns during the frame waits for the next
// frame once the walk has visited as many records as it counted at its
// start; it is in the count at once.
TEST_F(DelayedPoolTest, ARecordSpawnedDuringTheFrameWaitsForTheNext) {
  int later_starts = 0;
  const uint32_t spawner = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    c.Call<uint32_t>(sym::SpawnDelayedEffect, 1u, 0u);
    ctx.r3 = 1;
  });
  SetKind(0, spawner, Returning(1));
  SetKind(1, Returning(1, &later_starts), Returning(0));
  SetDraw(0, Returning(0));
  Spawn(0);
  Spawn(0);

  Frame();  // both spawn a record; the walk has visited its two
  EXPECT_EQ(Live(), 4u);
  EXPECT_EQ(later_starts, 0);
  EXPECT_EQ(WordAt(sym::FrameTallies, 2), 2u);

  SetKind(0, Returning(1), Returning(1));
  Frame();  // the two new ones start and end
  EXPECT_EQ(later_starts, 2);
  EXPECT_EQ(Live(), 2u);
  EXPECT_EQ(Field(Record(2), kInUse), 0);
  EXPECT_EQ(Field(Record(3), kInUse), 0);
}

// A per-frame routine that clears its own in-use word and keeps the record
// leaves the count above the live records: the frame skips its draw and the
// walk ends at the last record instead of running past the array.
TEST_F(DelayedPoolTest, ADriftedCountStopsAtTheLastRecord) {
  int draws = 0, steps = 0;
  const uint32_t self_clear = NewRoutine([this, &steps](PPCContext& ctx, uint8_t*) {
    ++steps;
    Poke<uint32_t>(static_cast<uint32_t>(ctx.r3) + kInUse, 0);
    ctx.r3 = 1;
  });
  SetKind(0, Returning(1), self_clear);
  SetDraw(0, Returning(0, &draws));
  Spawn();
  // The word past the last record reads as live if the walk goes on.
  SetWord(sym::DelayedEffectRing, 1, 0);
  SetWord(sym::DelayedEffectLive, 5);

  Frame();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(Live(), 5u);
  Frame();
  EXPECT_EQ(steps, 1);
}

// ---- The spawn's fill ---------------------------------------------------------------

TEST_F(DelayedPoolTest, SpawnFillsTheRecordAndKeepsTheRest) {
  const uint32_t r = Record(0);
  for (uint32_t offset = 0; offset < kRecordSize; offset += 4) SetField(r, offset, 0xA5A5A5A5);
  const uint32_t spawn = Addr(sym::CreationWords);
  Poke<int32_t>(spawn, 0x120000);
  Poke<int32_t>(spawn + 8, -0x30000);

  ASSERT_EQ(Spawn(17, 300), r);
  struct Word {
    uint32_t offset;
    uint32_t value;
  };
  const std::vector<Word> expected = {
      {kInUse, 1},   {kStarted, 0},    {kKind, 17},        {kX, 0x120000},      {kY, 0xFFFD0000u},
      {kParameter, 300}, {kFlags, 1},  {kAlpha, 255},      {kAnchor, 0xFFFFFFFFu}};
  for (const Word& w : expected) EXPECT_EQ(static_cast<uint32_t>(Field(r, w.offset)), w.value) << w.offset;
  for (uint32_t offset : {36u, 40u, 44u, 48u, 52u, 56u, 60u, 64u, 68u, 72u, 92u, 96u, 104u, 112u, 116u,
                          124u, 128u, 148u, 156u, 160u, 164u, 168u, 172u, 180u, 184u}) {
    EXPECT_EQ(Field(r, offset), 0) << offset;
  }
  // The frame count, angle 1, the offsets, the timers of sets 2 and 3, the
  // burst parameter and the unused words keep the last use's values.
  for (uint32_t offset : {8u, 28u, 32u, 76u, 80u, 84u, 88u, 108u, 120u, 132u, 136u, 152u, 176u}) {
    EXPECT_EQ(static_cast<uint32_t>(Field(r, offset)), 0xA5A5A5A5u) << offset;
  }
  EXPECT_EQ(Live(), 1u);
  EXPECT_EQ(WordAt(sym::DelayedEffectTake), 1u);
}

// ---- The first velocity set and the setters ---------------------------------------------

struct VelocityCase {
  const char* name;
  int32_t speed;
  uint32_t angle;
  uint32_t sine_index, cosine_index;
};

class DelayedVelocityTest : public DelayedEffectTest, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(DelayedVelocityTest, SineGivesXAndCosineY) {
  const VelocityCase& row = GetParam();
  const uint32_t r = Spawn();
  EXPECT_EQ(Call<uint32_t>(sym::SetVelocityFromAngle, r, row.speed, row.angle), 1u);
  EXPECT_EQ(Field(r, kSpeed1), row.speed);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kAngle1)), row.angle);
  EXPECT_EQ(Field(r, kVx1), row.speed * SineAt(row.sine_index));
  EXPECT_EQ(Field(r, kVy1), row.speed * SineAt(row.cosine_index));
}

INSTANTIATE_TEST_SUITE_P(Angles, DelayedVelocityTest,
                         ::testing::Values(VelocityCase{"AlongY", 2, 0, 0, 128},
                                           VelocityCase{"PastATurn", 2, 640, 128, 256},
                                           VelocityCase{"Backwards", -3, 100, 100, 228},
                                           VelocityCase{"LastUnit", 5, 511, 511, 127}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetterCase {
  const char* name;
  CodeSymbol setter;
  uint32_t r4, r5;
  std::vector<std::pair<uint32_t, uint32_t>> words;  // offset, value
};

class DelayedSetterTest : public DelayedEffectTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(DelayedSetterTest, WritesItsFieldsAndAcceptsNoRecord) {
  const SetterCase& row = GetParam();
  const uint32_t r = Spawn();
  EXPECT_EQ(Call<uint32_t>(row.setter, r, row.r4, row.r5), 1u);
  for (const auto& [offset, value] : row.words) {
    EXPECT_EQ(static_cast<uint32_t>(Field(r, offset)), value) << offset;
  }

  const std::vector<uint8_t> before(HostOf(Record(0)), HostOf(Record(0)) + 128 * kRecordSize);
  EXPECT_EQ(Call<uint32_t>(row.setter, 0u, row.r4, row.r5), 0u);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(Record(0)), HostOf(Record(0)) + 128 * kRecordSize), before);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, DelayedSetterTest,
    ::testing::Values(
        SetterCase{"Flags", sym::SetDelayedEffectFlags, 0x12345, 0, {{kFlags, 0x2345}}},
        SetterCase{"Deceleration", sym::SetDelayedEffectDeceleration, 0x1FFFF, 0x1FE,
                   {{kChange1, 0xFFFFFFFFu}, {kTimer1, 0xFFFFFFFEu}, {kReload1, 0xFFFFFFFEu}}},
        SetterCase{"PositiveDeceleration", sym::SetDelayedEffectDeceleration, 0x30002, 0x107,
                   {{kChange1, 2}, {kTimer1, 7}, {kReload1, 7}}},
        SetterCase{"Colour", sym::SetDelayedEffectColour, 0x00FF8040, 0, {{kColour, 0x00FF8040}}},
        SetterCase{"Alpha", sym::SetDelayedEffectAlpha, 90, 0, {{kAlpha, 90}}},
        SetterCase{"Mirror", sym::SetDelayedEffectMirror, 3, 0, {{kMirror, 3}}},
        SetterCase{"Anchor", sym::SetDelayedEffectAnchor, 2, 0, {{kAnchor, 2}}},
        SetterCase{"Delay", sym::SetDelayedEffectDelay, 40, 0, {{kDelay, 40}}},
        SetterCase{"Velocity", sym::SetVelocityFromAngle, 1, 128, {{kSpeed1, 1}, {kAngle1, 128}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The burst rules ------------------------------------------------------------------------

struct TargetCase {
  const char* name;
  uint32_t rule, alternate, mode, period, counter;
  int32_t level;
  bool writes;
  uint32_t parameter, count;
  bool hands_object;
};

class DelayedTargetTest : public DelayedEffectTest, public ::testing::WithParamInterface<TargetCase> {
 protected:
  // A reference object whose +128 names a descriptor with the rule at +84.
  uint32_t Reference(uint32_t rule) {
    const uint32_t descriptor = Alloc(128);
    Poke<uint32_t>(descriptor + 84, rule);
    const uint32_t object = Alloc(256);
    Poke<uint32_t>(object + 128, descriptor);
    return object;
  }
};

TEST_P(DelayedTargetTest, FollowsTheRuleTable) {
  const TargetCase& row = GetParam();
  SetWord(sym::SidePhaseDivisor, row.period);
  const uint32_t r = Spawn();
  SetField(r, kBurstParameter, 0xEEEE);
  SetField(r, kBurstObject, 0xDDDD);
  const uint32_t object = Reference(row.rule);

  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, r, row.alternate, row.mode, object, row.counter, row.level),
            row.writes ? 1u : 0u);
  if (row.writes) {
    EXPECT_EQ(static_cast<uint32_t>(Field(r, kBurstParameter)), row.parameter);
    EXPECT_EQ(static_cast<uint32_t>(Field(r, kBurstCount)), row.count);
    EXPECT_EQ(static_cast<uint32_t>(Field(r, kBurstObject)), row.hands_object ? object : 0u);
  } else {
    EXPECT_EQ(Field(r, kBurstParameter), 0xEEEE);
    EXPECT_EQ(Field(r, kBurstCount), 0);
    EXPECT_EQ(Field(r, kBurstObject), 0xDDDD);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DelayedTargetTest,
    ::testing::Values(
        TargetCase{"Rule0OddPhase", 0, 0, 1, 8, 15, 0, true, 1, 1, false},
        TargetCase{"Rule0EvenPhase", 0, 0, 1, 8, 16, 0, true, 0, 1, false},
        TargetCase{"Rule2NoModeOddPhase", 2, 0, 0, 8, 8, 0, false, 0, 0, false},
        TargetCase{"Rule2NoModeEvenPhase", 2, 0, 0, 8, 16, 0, true, 1, 1, false},
        TargetCase{"NoPeriodIsEven", 0, 0, 0, 0, 15, 0, true, 1, 1, false},
        TargetCase{"LargeCounterUnsigned", 0, 0, 1, 0x40000000, 0xC0000000u, 0, true, 1, 1, false},
        TargetCase{"Rule1LevelZeroHandsObject", 1, 0, 1, 8, 0, 0, true, 0, 1, true},
        TargetCase{"Rule1LevelZeroAlternate", 1, 5, 1, 8, 0, 0, true, 1, 1, true},
        TargetCase{"Rule1Level39", 1, 0, 1, 8, 0, 39, true, 0, 1, false},
        TargetCase{"Rule1Level40", 1, 0, 1, 8, 0, 40, true, 1, 2, false},
        TargetCase{"Rule1NegativeLevel", 1, 0, 1, 8, 0, -5, true, 0, 1, false},
        TargetCase{"Rule1NoModeLevelZero", 1, 1, 0, 8, 0, 0, false, 0, 0, false},
        TargetCase{"Rule1NoModeLevel39", 1, 0, 0, 8, 0, 39, true, 0, 1, false},
        TargetCase{"Rule1NoModeLevel40", 1, 0, 0, 8, 0, 40, true, 1, 1, false},
        TargetCase{"Rule3", 3, 1, 1, 8, 15, 40, false, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedPoolTest, TheBurstRulesNeedARecordAndAReference) {
  const uint32_t r = Spawn();
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, r, 0u, 1u, 0u, 0u, 0), 0u);
  EXPECT_EQ(Field(r, kBurstCount), 0);
  const uint32_t descriptor = Alloc(128);
  const uint32_t object = Alloc(256);
  Poke<uint32_t>(object + 128, descriptor);
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectTarget, 0u, 0u, 1u, object, 0u, 0), 0u);
}

// ---- A row per library ------------------------------------------------------------------------

class DelayedPoolBuildTest : public DelayedEffectTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DelayedPoolBuildTest() : DelayedEffectTest(*GetParam()) {}
};

// The pool is the same everywhere; every library links its bursts' kills
// (the base build's rules, the fourth character's fixed step, the first and
// third characters' own links: the kill link's own tests tell them apart).
TEST_P(DelayedPoolBuildTest, PoolAndBurstRulesInEachLibrary) {
  for (uint32_t k = 0; k < 128; ++k) ASSERT_EQ(Spawn(), Record(k));
  EXPECT_EQ(Spawn(), 0u);
  for (CodeSymbol routine : {sym::SetObjectTarget, sym::ResetManagerC, sym::SpawnDelayedEffect,
                             sym::SetVelocityFromAngle, sym::SetDelayedEffectDelay, sym::DrawDelayedEffectA}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, DelayedPoolBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
