// The snap turret's and the ring-burst enemy's common-build routines: the
// turret's shots by game mode with the snap of its aim, its pause by the
// intensity word, its hold words and its field and distance tests; the
// ring-burst enemy's kill with its death bursts by game mode, its hit
// points, its attacker words, effect and sound; the no-fire word, a full
// pool, and a row per library.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/common_batch4_5_fixture.h"

namespace orvane::module::snap_turret_ring_burst_common_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// ---- snap turret -------------------------------------------------------------

// Work area words.
constexpr uint32_t kMuzzleX = 20, kMuzzleY = 24, kAim = 36, kShotTimer = 60, kShotsLeft = 68, kDamaged = 76;

class SnapTurretCommonForms : public CommonBatch45Test {
 protected:
  explicit SnapTurretCommonForms(const BuildDescriptor& build = kSelaNormalBuild) : CommonBatch45Test(build) {
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = in_area_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = away_; });
    SetMode(0, false);
    SetWorkInt(kMuzzleX, 80 * kPx);
    SetWorkInt(kMuzzleY, 90 * kPx);
  }
  uint32_t in_area_ = 1, away_ = 1;
};

// Each mode's shot decision: the pair of mode 2 and the single shot of
// mode 1 along the aim snapped to 16 directions, mode 0's along the aim.
TEST_F(SnapTurretCommonForms, FiresEachModesShotsAlongTheSnappedAim) {
  struct Row {
    CodeSymbol routine;
    uint32_t aim;
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    uint32_t angle;
  };
  const Row rows[] = {
      {sym::Enemy41FAttackC, 508, {17, 18}, {0, 2}, 0},   {sym::Enemy41FAttackC, 505, {17, 18}, {0, 2}, 0},
      {sym::Enemy41FAttackC, 500, {17, 18}, {0, 2}, 0},   {sym::Enemy41FAttackC, 496, {17, 18}, {0, 2}, 0},
      {sym::Enemy41FAttackC, 495, {17, 18}, {0, 2}, 480}, {sym::Enemy41FAttackB, 47, {18}, {0}, 32},
      {sym::Enemy41FAttackB, 48, {18}, {0}, 64},          {sym::Enemy41FAttackA, 47, {18}, {4}, 47},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.aim);
    taken_.clear();
    SetWorkWord(kAim, row.aim);
    SetWorkInt(kShotTimer, 0);
    Run(row.routine, 1);
    ASSERT_EQ(taken_.size(), row.kinds.size());
    for (size_t k = 0; k < taken_.size(); ++k) {
      const Taken& t = taken_[k];
      EXPECT_EQ(t.kind, row.kinds[k]);
      EXPECT_EQ(t.x, 80 * kPx);
      EXPECT_EQ(t.y, 90 * kPx);
      EXPECT_EQ(t.parameter, row.speeds[k]);
      EXPECT_EQ(t.angle, row.angle);
      EXPECT_EQ(State(t), 0);  // the request keeps what the pool gave it
      EXPECT_EQ(t.copied, t.entry + 1);
      EXPECT_EQ(t.owner, object_);
      EXPECT_EQ(t.stray, 0u);
    }
  }
}

// The pause after a shot decision shrinks with the intensity word, to none
// from 299 on; the player-state byte adds nothing.
TEST_F(SnapTurretCommonForms, PausesByTheIntensityWord) {
  struct Row {
    uint32_t intensity;
    std::vector<uint32_t> frames;
  };
  const Row rows[] = {
      {0, {1, 58}}, {288, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.intensity);
    taken_.clear();
    frame_ = 0;
    SetWord(sym::DifficultyLevel, row.intensity);
    SetWorkInt(kShotTimer, 0);
    Run(sym::Enemy41FAttackB, 60);
    EXPECT_EQ(Frames(), row.frames);
  }
  for (uint32_t intensity : {299u, 320u}) {
    taken_.clear();
    SetWord(sym::DifficultyLevel, intensity);
    Run(sym::Enemy41FAttackB, 10);
    EXPECT_EQ(taken_.size(), 10u) << intensity;
    EXPECT_LE(WorkInt(kShotTimer), 0);
  }
}

// The hold words: a scene state of 2 holds every mode, the two hold-fire
// words only modes 1 and 2; a hold resets the volley. A decision whose
// field or distance test fails takes no bullet but counts. The damaged
// turret never fires.
TEST_F(SnapTurretCommonForms, HoldsItsFire) {
  struct Row {
    CodeSymbol routine;
    DataSymbol word;
    uint32_t value;
    bool holds;
  };
  const Row rows[] = {
      {sym::Enemy41FAttackA, sym::SpawnVetoWord, 2, true},      {sym::Enemy41FAttackA, sym::SpawnVetoWord, 1, false},
      {sym::Enemy41FAttackA, sym::Unit29_132Word, 1, false},    {sym::Enemy41FAttackA, sym::AnimatorDoneWord, 1, false},
      {sym::Enemy41FAttackB, sym::Unit29_132Word, 1, true},     {sym::Enemy41FAttackC, sym::AnimatorDoneWord, 1, true},
      {sym::Enemy41FAttackC, sym::SpawnVetoWord, 2, true},
  };
  for (const Row& row : rows) {
    taken_.clear();
    SetWord(row.word, row.value);
    SetWorkInt(kShotTimer, 0);
    Run(row.routine, 1);
    EXPECT_EQ(taken_.empty(), row.holds) << row.value;
    if (row.holds) {
      EXPECT_EQ(WorkInt(kShotTimer), 56);
    }
    SetWord(row.word, 0);
  }

  for (auto [area, away] : {std::pair{0u, 1u}, std::pair{1u, 0u}}) {
    taken_.clear();
    in_area_ = area;
    away_ = away;
    SetWorkInt(kShotTimer, 0);
    Run(sym::Enemy41FAttackA, 1);
    EXPECT_TRUE(taken_.empty());
    EXPECT_EQ(WorkInt(kShotTimer), 56);  // the volley reset followed
    EXPECT_EQ(WorkInt(kShotsLeft), 0);
  }
  in_area_ = away_ = 1;

  SetWorkWord(kDamaged, 1);
  SetWorkInt(kShotTimer, 0);
  Run(sym::Enemy41FAttackC, 5);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(WorkInt(kShotTimer), 0);
}

// With the no-fire word set no bullet is taken but the counters run; a full
// pool leaves the template call with 0.
TEST_F(SnapTurretCommonForms, HoldsBulletsButNotTheCycle) {
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy41FAttackC, 1);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(WorkInt(kShotTimer), 56);

  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  SetWorkInt(kShotTimer, 0);
  Run(sym::Enemy41FAttackC, 1);
  ASSERT_EQ(taken_.size(), 2u);
  for (const Taken& t : taken_) EXPECT_EQ(t.copied, 1u);
}

class SnapTurretCommonFormsByLibrary : public SnapTurretCommonForms,
                                       public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SnapTurretCommonFormsByLibrary() : SnapTurretCommonForms(*GetParam()) {}
};

// Only the base library's turret, with the player-state byte 0, skips a shot
// high on the field and waits 69 frames after a decision; the others fire
// it and wait 5.
TEST_P(SnapTurretCommonFormsByLibrary, FiresHighOnTheFieldInTheCommonLibraries) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  SetWorkInt(kMuzzleY, 0x9FFFFF);
  SetWorkInt(kShotsLeft, 1);
  Run(sym::Enemy41FAttackB, 1);
  EXPECT_EQ(taken_.empty(), base);
  EXPECT_EQ(WorkInt(kShotTimer), base ? 69 : 5);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SnapTurretCommonFormsByLibrary, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- ring-burst enemy --------------------------------------------------------

// Work area words.
constexpr uint32_t kOwner = 4, kX = 8, kY = 12, kHitPoints = 128, kHitEntry = 152, kAttackerTag = 224,
                   kAttacker = 228, kGrace = 232, kMode = 236;
// Object and attacker record words.
constexpr uint32_t kKillWordB = 2328, kKillWordC = 2332;

class RingBurstCommonHit : public CommonBatch45Test {
 protected:
  explicit RingBurstCommonHit(const BuildDescriptor& build = kSelaNormalBuild) : CommonBatch45Test(build) {
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnEffect});
    Log(sym::AwardKillScore, 3);
    Log(sym::PushSoundCommandB, 4);
    Log(sym::EnlistObject, 1);
    Log(sym::SetObjectTarget, 6);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::IsAwayFromPlayersBy, 3, [this] { return away_; });
    SetMode(0, false);
    SetWorkWord(kOwner, object_);
    SetWorkInt(kX, 100 * kPx);
    SetWorkInt(kY, 0x600000);
    SetWorkInt(kHitPoints, 256);
    SetWorkWord(kHitEntry, Alloc(64));
    attacker_ = Alloc(256);
    for (uint32_t k = 0; k < 64; ++k) Poke<uint32_t>(attacker_ + 4 * k, 0x100 + 4 * k);
  }
  uint32_t Hit(int32_t damage, uint32_t attacker) {
    const uint32_t hit = Alloc(16);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  int32_t Sine(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41GHitRoutine, hit, 0u, work_); }

  uint32_t attacker_ = 0, away_ = 1;
};

// The death bursts by game mode: 16 steps of two aimed bullets in mode 1,
// 32 steps of four (two aimed, two thrown back, angles up to 752 as they
// stand) in mode 2, none in mode 0.
TEST_F(RingBurstCommonHit, ReleasesEachModesDeathBurst) {
  struct Bullet {
    uint32_t kind;
    int32_t radius, turn, speed;
    bool aimed;
    uint16_t tag;
  };
  struct Row {
    uint32_t mode;
    int32_t step;
    std::vector<Bullet> bullets;
  };
  const Row rows[] = {
      {0, 32, {}},
      {1, 32, {{45, 192, 0, -16, true, 0xFFFF}, {20, 384, 32, -10, true, 0xFFFE}}},
      {2,
       16,
       {{45, 192, 0, -16, true, 0xFFFF},
        {45, 384, 0, -27, false, 0},
        {20, 576, 16, -6, true, 0xFFFE},
        {21, 768, 16, -9, false, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    taken_.clear();
    aims_.clear();
    SetWorkWord(kMode, row.mode);
    SetWorkInt(kHitPoints, 256);
    ASSERT_EQ(OnHit(Hit(256, 0)), 0u);
    ASSERT_EQ(taken_.size(), row.bullets.size() * (512 / row.step));
    size_t i = 0, aimed = 0;
    for (int32_t a = 0; a < 512; a += row.step) {
      for (const Bullet& b : row.bullets) {
        const Taken& t = taken_[i++];
        const uint32_t angle = static_cast<uint32_t>(a + b.turn);
        EXPECT_EQ(t.kind, b.kind);
        EXPECT_EQ(t.x, 100 * kPx + b.radius * Sine(angle));
        EXPECT_EQ(t.y, 0x600000 + b.radius * Sine(angle + 128));
        EXPECT_EQ(t.parameter, b.speed);
        EXPECT_EQ(t.angle, b.aimed ? aim_ : angle + 256);
        EXPECT_EQ(Half(t, 16), b.tag);
        EXPECT_EQ(t.owner, object_);
        EXPECT_EQ(t.stray, 0u);
        aimed += b.aimed ? 1 : 0;
      }
    }
    EXPECT_EQ(aims_.size(), aimed);
    // The last thrown-back angle, b + 256 with b = 496 + 16, is passed unreduced.
    if (!taken_.empty()) {
      EXPECT_EQ(taken_.back().angle, row.mode == 2 ? 768u : aim_);
    }
  }
}

// Hits: ignored during the spawn protection; damage leaving exactly 0 hit
// points destroys; later hits change nothing.
TEST_F(RingBurstCommonHit, DiesWhenItsHitPointsReachZero) {
  SetWorkInt(kGrace, 3);
  EXPECT_EQ(OnHit(Hit(300, 0)), 1u);
  EXPECT_EQ(WorkInt(kHitPoints), 256);
  SetWorkInt(kGrace, 0);
  EXPECT_EQ(OnHit(Hit(255, 0)), 1u);
  EXPECT_EQ(WorkInt(kHitPoints), 1);
  EXPECT_EQ(Count(sym::EnlistObject), 0u);
  EXPECT_EQ(OnHit(Hit(1, 0)), 0u);
  EXPECT_EQ(Count(sym::EnlistObject), 1u);
  EXPECT_EQ(OnHit(Hit(1, 0)), 1u);
  EXPECT_EQ(Count(sym::EnlistObject), 1u);
}

// No burst below the line or near a player, and none under the no-fire
// word (whose aims are still taken); a full pool writes no tags.
TEST_F(RingBurstCommonHit, KeepsItsBurstBackWhereItMust) {
  SetWorkWord(kMode, 1);
  struct Row {
    int32_t y;
    uint32_t away, no_fire;
    size_t bullets, aims;
  };
  const Row rows[] = {{0x5FFFFF, 1, 0, 0, 0}, {0x600000, 0, 0, 0, 0}, {0x600000, 1, 1, 0, 32}};
  for (const Row& row : rows) {
    taken_.clear();
    aims_.clear();
    log_.clear();
    SetWorkInt(kY, row.y);
    SetWorkInt(kHitPoints, 1);
    away_ = row.away;
    SetWord(sym::NoFireTimer, row.no_fire);
    EXPECT_EQ(OnHit(Hit(1, 0)), 0u);
    EXPECT_EQ(taken_.size(), row.bullets);
    EXPECT_EQ(aims_.size(), row.aims);
    EXPECT_EQ(Count(sym::AwardKillScore), 1u);
    EXPECT_EQ(Count(sym::PushSoundCommandB), 1u);
    EXPECT_EQ(Count(sym::EnlistObject), 1u);
  }
  SetWord(sym::NoFireTimer, 0);
  SetWorkInt(kY, 0x600000);
  away_ = 1;
  pool_full_ = true;
  taken_.clear();
  SetWorkInt(kHitPoints, 1);
  OnHit(Hit(1, 0));
  ASSERT_EQ(taken_.size(), 32u);
  for (const Taken& t : taken_) EXPECT_EQ(t.copied, 1u);
}

class RingBurstCommonHitByLibrary : public RingBurstCommonHit,
                                    public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RingBurstCommonHitByLibrary() : RingBurstCommonHit(*GetParam()) {}
};

// Each library's kill: the attacker's words it keeps, how it scores, the
// effect without an attacker and the sound. Only the base build's kill
// keeps no attacker and sounds its lower note.
TEST_P(RingBurstCommonHitByLibrary, ScoresAndSoundsByItsLibrary) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t word_b, word_c;
    bool short_score, keeps_attacker;
    uint32_t effect, sound;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 164, 176, false, false, 140, 30},
      {&kSelaNormalBuild, 168, 184, true, true, 125, 40},
      {&kTamoRuzareraBuild, 164, 176, false, true, 140, 40},
      {&kTamoNormalBuild, 164, 176, false, true, 140, 40},
      {&kAmbrelRuzareraBuild, 184, 196, false, true, 125, 40},
      {&kAmbrelNormalBuild, 184, 196, false, true, 125, 40},
      {&kVostikRuzareraBuild, 164, 176, false, true, 140, 40},
      {&kVostikNormalBuild, 164, 176, false, true, 140, 40},
  };
  const Row& row = LibraryRow(rows, GetParam());
  Poke<uint8_t>(game_block_ + 144, 1);
  const uint32_t with_attacker = Hit(256, attacker_);
  EXPECT_EQ(OnHit(with_attacker), 0u);
  EXPECT_EQ(WorkWord(kAttackerTag), 0x100u + 20);
  EXPECT_EQ(WorkWord(kAttacker), row.keeps_attacker ? attacker_ : 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kKillWordB), 0x100u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + kKillWordC), 0x100u + row.word_c);
  EXPECT_TRUE(SpawnsOf(sym::SpawnEffect).empty());
  const auto scores = Logged(sym::AwardKillScore);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0], row.short_score ? (std::vector<uint32_t>{with_attacker, 370, scores[0][2]})
                                       : (std::vector<uint32_t>{object_, with_attacker, 370}));
  EXPECT_EQ(Logged(sym::PushSoundCommandB)[0], (std::vector<uint32_t>{5, 90, row.sound, 32}));

  SetWorkInt(kHitPoints, 1);
  OnHit(Hit(1, 0));
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 0u);
  EXPECT_EQ(effects[0].depth, static_cast<int32_t>(row.effect));
  EXPECT_EQ(effects[0].x, 100 * kPx);
  EXPECT_EQ(effects[0].y, 0x600000);
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingBurstCommonHitByLibrary, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::snap_turret_ring_burst_common_tests
