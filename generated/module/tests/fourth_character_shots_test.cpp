// The fourth character's enemy shots: the group-3 gun worker's single
// aimed shots, the aimed shooter's interval and its two target checks, the
// five-way fan and its widening spread, and the aimed shot starter's block.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/common_attack_fixture.h"
#include "generated/module/tests/direct_shots_fixture.h"

namespace orvane::module {
namespace {

using common_attack_tests::CommonAttackTest;
using sub_task_tests::Aim;

// ---- the group-3 gun worker ---------------------------------------------------

class Group3SingleShotWorker : public CommonAttackTest {
 protected:
  Group3SingleShotWorker() : CommonAttackTest(kVostikNormalBuild) {
    Poke<uint32_t>(area_, 0xAB00);
    Poke<int32_t>(area_ + 8, kX);
    Poke<int32_t>(area_ + 12, kY);
  }
  // A burst of three volleys every 2 frames after a wait of 1.
  uint32_t Start() {
    return StartWorkerOn(sym::Group3AttackWorkerC, 52,
                         {{4, 0}, {8, 1}, {12, 0}, {16, 1}, {20, 0}, {24, 3}, {40, -6}, {44, 7}, {48, 9}});
  }
  static constexpr int32_t kX = 40 * kPx, kY = 150 * kPx;
};

TEST_F(Group3SingleShotWorker, BurstKeepsItsFirstAimAndEndsTheTask) {
  const uint32_t task = Start();
  // Frame 1 spends the wait and starts the burst; its volleys fire on
  // frames 2, 4 and 6, and the last ends the task.
  std::vector<uint32_t> results;
  for (int f = 1; f <= 6; ++f) {
    if (f == 4) Poke<int32_t>(area_ + 8, kX + 3 * kPx);  // a later aim differs
    results.push_back(Run(task));
  }
  EXPECT_EQ(results, (std::vector<uint32_t>(6, 1u)));
  EXPECT_EQ(VolleyFrames(), (std::vector<int>{2, 4, 6}));
  ASSERT_EQ(shots_.size(), 3u);
  const int32_t first_aim = Aim(kX, kY - 64 * kPx);
  EXPECT_NE(first_aim, Aim(kX + 3 * kPx, kY - 64 * kPx));
  for (const auto& s : shots_) {
    EXPECT_EQ(s.kind, 52);
    EXPECT_EQ(s.y, kY - 64 * kPx);
    EXPECT_EQ(s.speed, -6);
    EXPECT_EQ(s.angle, first_aim);
    EXPECT_EQ(s.template_owner, 0xAB00u);
    EXPECT_EQ(Peek<uint8_t>(s.entry), 2);
    EXPECT_EQ(Half(s.entry, 18), 7);
    EXPECT_EQ(Half(s.entry, 20), 9);
  }
  EXPECT_EQ(shots_[1].x, kX + 3 * kPx);
  // Every volley aims once, from 64 pixels above the unit.
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 3u);
  EXPECT_FALSE(Alive(task));
}

TEST_F(Group3SingleShotWorker, NoFireSkipsTheShotsButNotTheVolleys) {
  SetNoFire(true);
  const uint32_t task = Start();
  for (int f = 1; f <= 6; ++f) Run(task);
  EXPECT_TRUE(shots_.empty());
  EXPECT_FALSE(Alive(task));
}

TEST_F(Group3SingleShotWorker, FullPoolStillCopiesNothingAndGoesOn) {
  pool_left_ = 0;
  const uint32_t task = Start();
  for (int f = 1; f <= 2; ++f) Run(task);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].entry, 0u);
  EXPECT_EQ(BlockWord(task, 20), 2);
}

// ---- the aimed shot starter ---------------------------------------------------

TEST_F(Group3SingleShotWorker, AimedShotStarterWritesItsBlockAndStepsTheGeneratorOnce) {
  for (const int32_t p0 : {-5, 8}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    Poke<uint32_t>(object_ + 8, 0);
    SetSeed(kStarterSeed);
    const uint32_t task = Launch(sym::AimedShotStarter, {static_cast<uint32_t>(p0)});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(task) + offsetof(TaskRecord, routine)), Addr(sym::AimedShotTask));
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, 1));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);  // the owner's target is left alone
    const int32_t r = static_cast<int32_t>((SeedAfter(kStarterSeed, 1) >> 16) & 1);
    const std::vector<std::pair<uint32_t, int32_t>> words = {
        {4, 30}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, p0}, {28, 0}, {36, 256}, {40, 49}, {44, -16},
        {48, 0}, {56, 0}, {60, 0}, {64, r}};
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(task, offset), value) << offset << " " << p0;
  }
}

// ---- the aimed shooter and the five-way fan -------------------------------------

constexpr int32_t kUnit = 0x10000;

class FourthCharacterEnemyShots : public DirectShotsTest<ModuleTest> {
 protected:
  FourthCharacterEnemyShots() : DirectShotsTest<ModuleTest>(kVostikRuzareraBuild) {
    Poke<uint32_t>(object_ + 2304, work_);
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_ ? 1 : 0; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) {
      away_args_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4)});
      c.r3 = away_ ? 1 : 0;
    });
  }
  uint32_t object_ = Alloc(2400);
  uint32_t work_ = Alloc(512);
  bool inside_ = true, away_ = true;
  std::vector<std::vector<int32_t>> away_args_;
};

class AimedEnemyShotTest : public FourthCharacterEnemyShots {
 protected:
  AimedEnemyShotTest() {
    Poke<int32_t>(work_ + 20, kX);
    Poke<int32_t>(work_ + 24, kY);
    Poke<int32_t>(work_ + 36, 0x1FF);
    Poke<uint32_t>(work_ + 108, link_);
    Poke<uint32_t>(link_ + 8, 1);
  }
  void Step() { Call(sym::AimedEnemyShot, object_); }
  int32_t Countdown() { return Peek<int32_t>(work_ + 60); }
  static constexpr int32_t kX = 70 * kUnit, kY = 90 * kUnit;
  uint32_t link_ = Alloc(16);
};

TEST_F(AimedEnemyShotTest, FiresWhenTheCountdownRunsOutInsideAndAway) {
  SetWord(sym::DifficultyLevel, 20);  // v = 10: the interval is 126
  Poke<int32_t>(work_ + 60, 1);
  Step();
  EXPECT_EQ(Countdown(), 0);
  EXPECT_TRUE(pool_shots_.empty());
  Step();
  EXPECT_EQ(Countdown(), 126);
  ASSERT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(pool_shots_[0].kind, 15u);
  EXPECT_EQ(pool_shots_[0].x, kX);
  EXPECT_EQ(pool_shots_[0].y, kY);
  EXPECT_EQ(pool_shots_[0].first, 4);
  EXPECT_EQ(pool_shots_[0].second, 0x1FFu);
  EXPECT_EQ(pool_shots_[0].shooter, object_);
  EXPECT_EQ(pool_shots_[0].stray, 0u);
  // Both coordinates reach the players' distance check.
  ASSERT_EQ(away_args_.size(), 1u);
  EXPECT_EQ(away_args_[0], (std::vector<int32_t>{kX, kY}));
}

TEST_F(AimedEnemyShotTest, ChecksThatHoldTheShot) {
  struct Row {
    const char* name;
    uint32_t dying, linked, mode, no_fire;
    bool inside, away;
    int32_t countdown_after;
  };
  SetWord(sym::DifficultyLevel, 0);
  const Row rows[] = {
      {"dying", 1, 1, 0, 0, true, true, 0},         {"link gone", 0, 0, 0, 0, true, true, 0},
      {"mode 2 holds", 0, 1, 2, 0, true, true, 136}, {"outside", 0, 1, 0, 0, false, true, 136},
      {"near a player", 0, 1, 0, 0, true, false, 136}, {"fire held", 0, 1, 0, 30, true, true, 136},
  };
  for (const Row& r : rows) {
    Poke<int32_t>(work_ + 60, 0);
    Poke<uint32_t>(work_ + 68, r.dying);
    Poke<uint32_t>(link_ + 8, r.linked);
    FlowStatus().play_mode = r.mode;
    SetWord(sym::NoFireTimer, r.no_fire);
    inside_ = r.inside;
    away_ = r.away;
    Step();
    EXPECT_TRUE(pool_shots_.empty()) << r.name;
    EXPECT_EQ(Countdown(), r.countdown_after) << r.name;
  }
}

// A difficulty level above 272 makes the reload negative: a shot every frame.
// The halved level keeps only its low 28 bits, so a level with high bits
// set reloads as its low bits do.
TEST_F(AimedEnemyShotTest, NegativeIntervalFiresEveryFrame) {
  struct Row {
    uint32_t level;
    int32_t interval;
  };
  const Row rows[] = {{300, -14}, {0x60000000u + 300, -14}};  // v = 150: the interval is -14
  for (const Row& r : rows) {
    pool_shots_.clear();
    Poke<int32_t>(work_ + 60, 0);
    SetWord(sym::DifficultyLevel, r.level);
    for (int f = 0; f < 3; ++f) Step();
    EXPECT_EQ(pool_shots_.size(), 3u) << r.level;
    EXPECT_EQ(Countdown(), r.interval) << r.level;
  }
}

class FiveWayFanShotTest : public FourthCharacterEnemyShots {
 protected:
  FiveWayFanShotTest() {
    Poke<int32_t>(work_ + 8, 100 * kUnit);
    Poke<int32_t>(work_ + 12, 160 * kUnit);
    Poke<int32_t>(work_ + 100, 0);    // the wait runs out on the first frame
    Poke<int32_t>(work_ + 104, 5);
    Poke<int32_t>(work_ + 108, 0);
    Poke<int32_t>(work_ + 112, 0);    // a volley every frame
    Poke<int32_t>(work_ + 120, 2);
    Poke<int32_t>(work_ + 128, 100);
    Poke<int32_t>(work_ + 132, 10);
    Poke<int32_t>(work_ + 136, 10);
    Poke<int32_t>(work_ + 172, 99);
    Poke<int32_t>(work_ + 176, -20);
  }
  // The pod's creator stores the pair shooter's mode-1 routine for spawn
  // variant 1: in these libraries that is the five-way fan.
  void Step() { Call(sym::PairShooterFireMode1, object_); }
};

TEST_F(FiveWayFanShotTest, BurstOfFiveWayFansWithAWideningPair) {
  ASSERT_EQ(ThisImage().Address(sym::FiveWayFanShot), ThisImage().Address(sym::PairShooterFireMode1));
  Step();  // the wait runs out: two volleys, the speed reset
  EXPECT_TRUE(pool_shots_.empty());
  EXPECT_EQ(Peek<int32_t>(work_ + 116), 2);
  EXPECT_EQ(Peek<int32_t>(work_ + 172), -20);
  EXPECT_EQ(Peek<int32_t>(work_ + 100), 5);
  Step();
  Step();
  ASSERT_EQ(pool_shots_.size(), 10u);
  const int32_t spreads[] = {10, 42};
  for (int v = 0; v < 2; ++v) {
    const int32_t s = spreads[v];
    // The side pair at -16; the centre shot and the spread pair at the
    // stored speed.
    const std::vector<std::vector<int32_t>> expected = {
        {228, -16}, {static_cast<int32_t>(static_cast<uint16_t>(-28)), -16}, {100, -20}, {100 + s, -20}, {100 - s, -20}};
    for (int k = 0; k < 5; ++k) {
      const auto& shot = pool_shots_[5 * v + k];
      EXPECT_EQ(shot.kind, 40u);
      EXPECT_EQ(static_cast<int32_t>(shot.second), expected[k][0]) << v << " " << k;
      EXPECT_EQ(shot.first, expected[k][1]) << v << " " << k;
      EXPECT_EQ(shot.shooter, object_);
      EXPECT_EQ(EntryByte(shot, 0), k == 2 ? 2 : 0);
    }
    EXPECT_EQ(EntryHalf(pool_shots_[5 * v + 2], 18), 3);
    EXPECT_EQ(EntryHalf(pool_shots_[5 * v + 2], 20), 8);
  }
  // The burst is over: the spread is back at its reset value.
  EXPECT_EQ(Peek<int32_t>(work_ + 116), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + 132), 10);
}

TEST_F(FiveWayFanShotTest, AboveTheLineOrHeldTheVolleysStillCountAndWiden) {
  Poke<int32_t>(work_ + 120, 3);
  struct Row {
    const char* name;
    int32_t y;
    uint32_t no_fire;
  };
  const Row rows[] = {{"above the line", 160 * kUnit - 1, 0}, {"fire held", 200 * kUnit, 5}};
  for (const Row& r : rows) {
    Poke<int32_t>(work_ + 12, r.y);
    SetWord(sym::NoFireTimer, r.no_fire);
    Poke<int32_t>(work_ + 100, 0);
    Poke<int32_t>(work_ + 116, 0);
    Poke<int32_t>(work_ + 132, 10);
    Step();
    Step();
    Step();
    EXPECT_EQ(Peek<int32_t>(work_ + 116), 1) << r.name;
    EXPECT_EQ(Peek<int32_t>(work_ + 132), 74) << r.name;
    EXPECT_TRUE(pool_shots_.empty()) << r.name;
  }
}

}  // namespace
}  // namespace orvane::module
