// One table over the ring pools, each in every library: the ring's order
// after a reset and after releases, refusal when full or under the load
// limit, a spawn during the update's walk, and a live count that has drifted
// from the records.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "generated/module/tests/effect_pools_fixture.h"

namespace orvane::module {
namespace {

struct PoolRow {
  const char* name;
  CodeSymbol reset, spawn, update;
  DataSymbol records, kind_table, take, count;
  uint32_t record_size, sela_normal_record_size;
  uint32_t base_capacity, sela_normal_capacity;
  bool load_limited;  // where the library has the load limit
};

const PoolRow kPools[] = {
    {"EffectPool", sym::ResetManagerB, sym::SpawnPooledEffect, sym::UpdatePooledEffects,
     sym::EffectPoolRecords, sym::PooledEffectKindTable, sym::EffectPoolTake, sym::EffectPoolCount, 56, 56, 128,
     128, true},
    {"SpriteEffectPool", sym::ResetManagerA, sym::SpawnSpriteEffect, sym::UpdateSpriteEffects,
     sym::SpriteEffectRecords, sym::SpriteEffectKindTable, sym::SpriteEffectTake, sym::SpriteEffectCount, 84, 84,
     128, 512, false},
    {"ParticlePool", sym::ResetManagerD, sym::SpawnParticle, sym::UpdateParticles, sym::ParticlePoolRecords,
     sym::ParticleKindTable, sym::ParticlePoolTake, sym::ParticlePoolCount, 52, 56, 64, 512, true},
};

using PoolCase = std::tuple<const PoolRow*, const BuildDescriptor*>;

class RingPoolTest : public EffectPoolsTest, public ::testing::WithParamInterface<PoolCase> {
 protected:
  RingPoolTest() : EffectPoolsTest(*std::get<1>(GetParam())), pool_(*std::get<0>(GetParam())) {
    FillKindTable(pool_.kind_table, 2);
    Call(pool_.reset, stage_);
  }
  // A library whose own spawn or update is not built has none of the pool's
  // walk to test.
  void SetUp() override {
    EffectPoolsTest::SetUp();
    if (ThisImage().RoutineOf(pool_.spawn) == nullptr || ThisImage().RoutineOf(pool_.update) == nullptr) {
      GTEST_SKIP() << "the library's own version is not built";
    }
  }
  bool SelaNormal() const { return std::get<1>(GetParam()) == &kSelaNormalBuild; }
  uint32_t Capacity() const {
    return SelaNormal() ? pool_.sela_normal_capacity : pool_.base_capacity;
  }
  uint32_t RecordSize() const { return SelaNormal() ? pool_.sela_normal_record_size : pool_.record_size; }
  uint32_t Record(uint32_t k) { return Addr(pool_.records) + RecordSize() * k; }
  uint32_t Spawn() { return Call<uint32_t>(pool_.spawn, 0u, 0u, 0u); }
  void Update() { Call(pool_.update); }
  uint32_t Count() { return WordAt(pool_.count); }

  const PoolRow& pool_;
};

TEST_P(RingPoolTest, HandsOutTheRecordsInOrderThenTheReleasedOnesInReleaseOrder) {
  EXPECT_EQ(Spawn(), Record(0));
  EXPECT_EQ(Spawn(), Record(1));
  for (uint32_t k = 2; k < Capacity(); ++k) ASSERT_EQ(Spawn(), Record(k));

  // Released in one walk in address order, in the next in the order named.
  frees_ = {Record(9), Record(4)};
  Update();
  frees_ = {Record(2)};
  Update();
  EXPECT_EQ(Count(), Capacity() - 3);
  EXPECT_EQ(Spawn(), Record(4));
  EXPECT_EQ(Spawn(), Record(9));
  EXPECT_EQ(Spawn(), Record(2));
}

TEST_P(RingPoolTest, RefusesASpawnWhenFullAndChangesNothing) {
  for (uint32_t k = 0; k < Capacity(); ++k) ASSERT_NE(Spawn(), 0u);
  const uint32_t take = WordAt(pool_.take);
  const std::vector<uint8_t> first = PeekBytes(Record(0), RecordSize());
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(Count(), Capacity());
  EXPECT_EQ(WordAt(pool_.take), take);
  EXPECT_EQ(PeekBytes(Record(0), RecordSize()), first);
}

// With the game block's hold word 0, a load of 15 holds back the spawns of
// a pool with the load limit, in a library that has it.
TEST_P(RingPoolTest, RefusesUnderTheLoadLimitWhereThePoolAndLibraryHaveIt) {
  const BuildDescriptor* build = std::get<1>(GetParam());
  const bool limited =
      pool_.load_limited && build != &kVostikRuzareraBuild && build != &kVostikNormalBuild;
  SetWord(sym::SpawnLoadWord, 15);
  EXPECT_EQ(Spawn() == 0, limited);
  EXPECT_EQ(Count(), limited ? 0u : 1u);
}

// A record that a step spawns ahead of the walk is started and run in the
// same walk; the walk still ends after the count it began with, so the last
// live record waits for the next frame.
TEST_P(RingPoolTest, RunsARecordSpawnedAheadOfTheWalkAndStopsAtTheStartingCount) {
  for (uint32_t k = 0; k < Capacity(); ++k) ASSERT_NE(Spawn(), 0u);
  frees_ = {Record(1)};
  Update();
  frees_.clear();
  started_.clear();
  stepped_.clear();

  uint32_t spawned = 0;
  on_step_ = [&](uint32_t record) {
    if (record == Record(0)) spawned = Spawn();
  };
  Update();
  EXPECT_EQ(spawned, Record(1));
  EXPECT_EQ(started_, std::vector<uint32_t>{Record(1)});
  ASSERT_EQ(stepped_.size(), Capacity() - 1);
  EXPECT_EQ(stepped_[1], Record(1));
  EXPECT_EQ(stepped_.back(), Record(Capacity() - 2));
  EXPECT_EQ(Count(), Capacity());
}

// A count above the live records never takes the walk past the last
// record: only the live records run, and nothing beyond the array is called.
TEST_P(RingPoolTest, EndsAWalkWithADriftedCountAtTheLastRecord) {
  for (int k = 0; k < 3; ++k) ASSERT_NE(Spawn(), 0u);
  SetWord(pool_.count, Capacity() - 1);
  Update();
  EXPECT_EQ(stepped_, (std::vector<uint32_t>{Record(0), Record(1), Record(2)}));
  for (uint32_t address : CalledAddresses()) {
    EXPECT_TRUE(address == start_ || address == step_) << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Pools, RingPoolTest,
                         ::testing::Combine(::testing::ValuesIn(std::vector<const PoolRow*>{&kPools[0], &kPools[1]}),
                                            ::testing::ValuesIn(AllBuilds())),
                         [](const ::testing::TestParamInfo<PoolCase>& info) {
                           return std::string(std::get<0>(info.param)->name) + "_" +
                                  std::get<1>(info.param)->library;
                         });

}  // namespace
}  // namespace orvane::module
