#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Where a library keeps the chain and the bonus, and how it runs them.
struct ChainRow {
  const BuildDescriptor* build;
  uint32_t game_block, counter, level, bonus;
  bool every_mode;
  bool award_only;  // the bonus award takes the award record and the points alone
  bool late_bonus;  // the second bonus value from stage 4 on
};
const ChainRow kChainRows[] = {
    {&kSelaRuzareraBuild, 128, 176, 184, 160, false, false, true},
    {&kSelaNormalBuild, 132, 176, 184, 164, false, true, true},
    {&kTamoRuzareraBuild, 128, 176, 184, 160, false, false, true},
    {&kTamoNormalBuild, 128, 176, 184, 160, false, false, true},
    {&kAmbrelRuzareraBuild, 148, 196, 204, 180, true, false, true},
    {&kAmbrelNormalBuild, 148, 196, 204, 180, true, false, true},
    {&kVostikRuzareraBuild, 128, 176, 184, 160, false, false, false},
    {&kVostikNormalBuild, 128, 176, 184, 160, false, false, false},
};

class KillScoreTest : public ModuleTest, public ::testing::WithParamInterface<ChainRow> {
 protected:
  KillScoreTest() : ModuleTest(*GetParam().build) {
    game_block_ = Alloc(1024);
    SetWord(sym::GameBlockPointer, game_block_);
    player_ = Alloc(512);
    Poke<uint32_t>(player_ + GetParam().game_block, game_block_);
    // The source's word +8 names another player block, whose bonus no award
    // may take.
    decoy_ = Alloc(512);
    Poke<uint32_t>(decoy_ + GetParam().game_block, game_block_);
    Poke<int32_t>(decoy_ + GetParam().bonus, 9);
    Poke<int32_t>(decoy_ + GetParam().bonus + 4, 9);
    source_ = Alloc(32);
    Poke<uint32_t>(source_ + 8, decoy_);
    award_ = Words({0, 0, player_});
    RegisterRoutine(ThisImage(), sym::AddScore);
  }
  void Set(uint32_t mode, uint32_t stage, uint32_t hold, uint32_t enemy, int32_t counter) {
    Poke<uint32_t>(game_block_ + 84, mode);
    Poke<uint32_t>(game_block_ + 88, stage);
    Poke<uint32_t>(player_ + 20, hold);
    Poke<uint32_t>(source_ + 12, enemy);
    Poke<int32_t>(player_ + GetParam().counter, counter);
    Poke<int32_t>(player_ + GetParam().level, 0);
  }
  int32_t Counter() { return Peek<int32_t>(player_ + GetParam().counter); }
  int32_t Level() { return Peek<int32_t>(player_ + GetParam().level); }
  uint32_t Award(CodeSymbol routine, uint32_t points) {
    return Call<uint32_t>(routine, source_, award_, points);
  }
  // The bonus award in the library's form.
  uint32_t AwardWithBonus(uint32_t points) {
    if (GetParam().award_only) return Call<uint32_t>(sym::AwardKillScoreWithBonus, award_, points);
    return Award(sym::AwardKillScoreWithBonus, points);
  }
  uint64_t PointsAdded() { return calls().back().r[1]; }

  uint32_t game_block_ = 0, player_ = 0, decoy_ = 0, source_ = 0, award_ = 0;
};

TEST_P(KillScoreTest, StepsTheChainCounter) {
  // The library whose award takes the award record alone has no chain (its
  // own tests are with the module core's).
  if (GetParam().build->kill_score_from_report) GTEST_SKIP();
  struct Case {
    uint32_t stage, hold, enemy;
    int32_t counter;
    int32_t level, next;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 6},                          // inc 2 + 4
      {1, 0, 0, 5, 1, 9},                          // 5 + 1 + 3
      {0, 0, 1, 0, 6, 14},                         // 2 + 12
      {4, 0, 1, 20, 3, 30},                        // 20 + 0 + 10
      {3, 0, 1, 40, 3, 48},                        // 50 capped; level 3
      {0, 1, 0, 48, 6, 48},                        // held: no increase
      {0, 1, 0, 10, 3, 10}, {0, 1, 1, 60, 6, 48},
      // Above stage 4 the increment is 0x7FFFFFFF: the sums wrap negative.
      {5, 0, 0, 0, 1, INT32_MIN + 3}, {5, 0, 1, 20, 3, INT32_MIN + 29},
  };
  for (const Case& k : cases) {
    Set(1, k.stage, k.hold, k.enemy, k.counter);
    EXPECT_EQ(Award(sym::AwardKillScore, 100), 1u);
    EXPECT_EQ(Level(), k.level) << k.stage << "/" << k.counter;
    EXPECT_EQ(Counter(), k.next) << k.stage << "/" << k.counter;
  }
}

TEST_P(KillScoreTest, TheChainRunsInItsLibrarysModes) {
  // The library whose award takes the award record alone has no chain (its
  // own tests are with the module core's).
  if (GetParam().build->kill_score_from_report) GTEST_SKIP();
  Set(2, 0, 0, 0, 0);
  Award(sym::AwardKillScore, 10);
  EXPECT_EQ(Counter(), GetParam().every_mode ? 6 : 0);
}

TEST_P(KillScoreTest, AwardFlagsStopOrDivideThePoints) {
  // The library whose award takes the award record alone has no chain (its
  // own tests are with the module core's).
  if (GetParam().build->kill_score_from_report) GTEST_SKIP();
  Set(1, 0, 0, 0, 0);
  Poke<uint32_t>(award_, 0x420);
  EXPECT_EQ(Award(sym::AwardKillScore, 95), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::AddScore)), 0u);
  EXPECT_EQ(Counter(), 0);
  Poke<uint32_t>(award_, 0x20);
  EXPECT_EQ(Award(sym::AwardKillScore, 95), 1u);
  EXPECT_EQ(PointsAdded(), 9u);
  EXPECT_EQ(calls().back().r[0], player_);
}

TEST_P(KillScoreTest, AddsTheBonusOutsideTheChainMode) {
  const uint32_t bonus = GetParam().bonus;
  Poke<int32_t>(player_ + bonus, 3);
  Poke<int32_t>(player_ + bonus + 4, 7);
  Set(2, 4, 0, 0, 0);
  EXPECT_EQ(AwardWithBonus(5), 1u);
  EXPECT_EQ(PointsAdded(), GetParam().late_bonus ? 705u : 305u);
  EXPECT_EQ(calls().back().r[0], player_);
  Set(2, 3, 0, 0, 0);
  AwardWithBonus(5);
  EXPECT_EQ(PointsAdded(), 305u);
  Set(1, 3, 0, 0, 0);
  AwardWithBonus(5);
  EXPECT_EQ(PointsAdded(), 5u);
  // The award's flags hold in every form.
  Set(2, 3, 0, 0, 0);
  Poke<uint32_t>(award_, 0x20);
  AwardWithBonus(5);
  EXPECT_EQ(PointsAdded(), 30u);
  Poke<uint32_t>(award_, 0x400);
  const size_t added = CallsTo(Addr(sym::AddScore));
  EXPECT_EQ(AwardWithBonus(5), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::AddScore)), added);
  Poke<uint32_t>(award_, 0);
  // Without a player block there is no bonus.
  Poke<uint32_t>(award_ + 8, 0);
  AwardWithBonus(5);
  EXPECT_EQ(PointsAdded(), 5u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, KillScoreTest, ::testing::ValuesIn(kChainRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
