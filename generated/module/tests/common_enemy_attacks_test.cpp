// The burst heading and timed heading enemies' attacks, the hatch turret's
// mode-0 and mode-2 motions, the broad-wing enemy's mode-0 attack and the
// trail-gun enemy's shot and motions as the common libraries carry them,
// run frame by frame on a pool of fire requests, a row per library. The
// player-state byte is clear throughout: the common build never reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/request_pool_fixture.h"

namespace orvane::module {
namespace {
namespace enemy_attacks_test {

constexpr uint32_t kObjectSize = 2336, kWorkAddress = 2304;
constexpr int32_t kPx = 0x10000;

bool FineAim(const BuildDescriptor* b) { return b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild; }

// The nearest of `ways` directions to `angle`, halves rounding up, 512 as 0.
uint32_t Nearest(uint32_t angle, uint32_t ways) {
  const uint32_t step = 512 / ways;
  return (angle + step / 2) / step * step % 512;
}

class HeadingAttackFixture : public WithRequestPool<ModuleTest>,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HeadingAttackFixture() : WithRequestPool<ModuleTest>(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer,
                    [](PPCContext& c, uint8_t*) { c.r3 = (static_cast<uint32_t>(c.r4) >> 16) + 100; });
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);  // its player-state byte (+144) stays 0
    object_ = Alloc(kObjectSize);
    work_ = Alloc(1352);
    Poke<uint32_t>(object_ + kWorkAddress, work_);
    entry_ = Alloc(64);
    Poke<uint32_t>(entry_ + 8, 1);
  }

  int32_t W(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetW(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }

  // Runs `routine` for `frames` frames; the requests made, frames from 1.
  std::vector<PoolRequest> Run(CodeSymbol routine, int frames) {
    std::vector<PoolRequest> all;
    for (int f = 1; f <= frames; ++f) {
      Call(routine, object_);
      for (const PoolRequest& r : Collect(f)) all.push_back(r);
    }
    return all;
  }
  static std::vector<int> Frames(const std::vector<PoolRequest>& all) {
    std::vector<int> out;
    for (const PoolRequest& r : all) {
      if (out.empty() || out.back() != r.frame) out.push_back(r.frame);
    }
    return out;
  }
  size_t TemplateCopies() { return CallsOf(sym::CopyBulletTemplate).size(); }

  uint32_t inside_ = 1, clear_ = 1;
  uint32_t game_block_ = 0, object_ = 0, work_ = 0, entry_ = 0;
};

// ---- burst heading enemy ----------------------------------------------------------

class BurstHeadingAttacks : public HeadingAttackFixture {
 protected:
  BurstHeadingAttacks() {
    SetW(12, 40 * kPx);
    SetW(16, 200 * kPx);
    SetW(60, 2);
    SetW(64, 2);
    SetW(108, static_cast<int32_t>(entry_));
  }
};

// Each mode's shots from the muzzle along the snapped aim: the third
// character's libraries snap to twice as many directions in modes 1 and 2.
TEST_P(BurstHeadingAttacks, FireTheModesShotsAlongTheSnappedAim) {
  const bool fine = FineAim(GetParam());
  struct Shot {
    uint32_t kind;
    int16_t speed;
  };
  struct Mode {
    CodeSymbol routine;
    uint32_t ways;  // 0: the aim as it stands
    std::vector<Shot> shots;
  };
  const Mode modes[] = {{sym::BurstHeadingEnemyModeZeroMotion, 0, {{18, 4}}},
                        {sym::BurstHeadingEnemyModeOneMotion, fine ? 32u : 16u, {{18, -8}}},
                        {sym::BurstHeadingEnemyModeTwoMotion, fine ? 64u : 32u, {{17, -8}, {18, -6}}}};
  for (const Mode& m : modes) {
    for (const uint32_t aim : {508u, 505u, 500u, 496u, 100u, 0u}) {
      SCOPED_TRACE(testing::Message() << "ways " << m.ways << " aim " << aim);
      SetW(28, static_cast<int32_t>(aim));
      SetW(52, 0);
      SetW(60, 2);
      const auto all = Run(m.routine, 1);
      ASSERT_EQ(all.size(), m.shots.size());
      for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].kind, m.shots[i].kind);
        EXPECT_EQ(all[i].v12, m.shots[i].speed);
        EXPECT_EQ(all[i].angle, m.ways == 0 ? aim : Nearest(aim, m.ways));
        EXPECT_EQ(all[i].x, 40 * kPx);
        EXPECT_EQ(all[i].y, 200 * kPx);
        EXPECT_EQ(all[i].owner, object_);
        EXPECT_EQ(all[i].state, 1);
      }
      EXPECT_EQ(W(52), 5);
    }
  }
}

// Three shot steps six frames apart, then the pause that the intensity
// word shortens; at 299 and above the next burst comes on the next frame.
TEST_P(BurstHeadingAttacks, BurstsPauseByTheIntensityWord) {
  struct Row {
    uint32_t intensity;
    std::vector<int> frames;
  };
  const Row rows[] = {{0, {1, 7, 13, 70, 76, 82}},    {288, {1, 7, 13, 16, 22, 28}},
                      {299, {1, 7, 13, 14, 20, 26}},  {320, {1, 7, 13, 14, 20, 26}},
                      {0xFFFFFFFF, {1, 7, 13, 14, 20, 26}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.intensity);
    SetWord(sym::DifficultyLevel, row.intensity);
    SetW(52, 0);
    SetW(60, 2);
    std::vector<int> frames = Frames(Run(sym::BurstHeadingEnemyModeZeroMotion, 85));
    frames.resize(row.frames.size());
    EXPECT_EQ(frames, row.frames);
  }
}

// Held fire, the area tests and a full pool: the steps still count.
TEST_P(BurstHeadingAttacks, StepsRunOnWithoutShots) {
  struct Row {
    const char* name;
    uint32_t no_fire, inside, clear, room;
  };
  const Row rows[] = {{"no-fire word", 1, 1, 1, 1000},
                      {"outside the area", 0, 0, 1, 1000},
                      {"near a player", 0, 1, 0, 1000},
                      {"pool full", 0, 1, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetWord(sym::NoFireTimer, row.no_fire);
    inside_ = row.inside;
    clear_ = row.clear;
    room_ = row.room;
    SetW(52, 0);
    SetW(60, 2);
    const size_t copies = TemplateCopies();
    EXPECT_TRUE(Run(sym::BurstHeadingEnemyModeTwoMotion, 13).empty());
    EXPECT_EQ(W(60), 2);  // three steps made: the burst ended and was reloaded
    EXPECT_EQ(W(52), 56);
    EXPECT_EQ(TemplateCopies() - copies, row.room == 0 ? 6u : 0u);
  }
}

// The scene state 2 and the hold-fire word re-arm the burst every frame; a
// switched-off hit entry or the defeat flag freeze it.
TEST_P(BurstHeadingAttacks, HoldsAndFreezes) {
  SetW(52, 0);
  SetW(60, 1);
  SetWord(sym::SpecialPhaseWord, 2);
  EXPECT_TRUE(Run(sym::BurstHeadingEnemyModeZeroMotion, 3).empty());
  EXPECT_EQ(W(52), 56);
  EXPECT_EQ(W(60), 2);
  SetWord(sym::SpecialPhaseWord, 0);
  SetWord(sym::ShotHoldWordB, 1);
  SetW(52, 3);
  EXPECT_TRUE(Run(sym::BurstHeadingEnemyModeZeroMotion, 1).empty());
  EXPECT_EQ(W(52), 56);
  SetWord(sym::ShotHoldWordB, 0);
  for (const bool defeated : {false, true}) {
    SetW(52, 0);
    SetW(60, 1);
    Poke<uint32_t>(entry_ + 8, defeated ? 1 : 0);
    SetW(68, defeated ? 1 : 0);
    EXPECT_TRUE(Run(sym::BurstHeadingEnemyModeZeroMotion, 4).empty());
    EXPECT_EQ(W(52), 0);
    EXPECT_EQ(W(60), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstHeadingAttacks, ::testing::ValuesIn(CommonBuilds()), BuildName);

// ---- timed heading enemy ----------------------------------------------------------

class TimedHeadingAttacks : public HeadingAttackFixture {
 protected:
  TimedHeadingAttacks() {
    SetW(12, 40 * kPx);
    SetW(16, 200 * kPx);
    SetW(108, static_cast<int32_t>(entry_));
  }
};

// One shot step per period: mode 0's longer period halves the intensity
// word; the third character's libraries fire mode 1 along the aim as it
// stands and only mode 2's first shot, snapped to 64 directions.
TEST_P(TimedHeadingAttacks, FireOncePerPeriod) {
  const bool fine = FineAim(GetParam());
  struct Shot {
    uint32_t kind;
    int16_t speed;
  };
  struct Mode {
    CodeSymbol routine;
    int32_t period;  // at intensity 64
    uint32_t ways;
    std::vector<Shot> shots;
  };
  const std::vector<Shot> pair = fine ? std::vector<Shot>{{17, -14}} : std::vector<Shot>{{17, -14}, {15, -12}};
  const Mode modes[] = {{sym::TimedHeadingEnemyModeZeroMotion, 136 - 32, 0, {{15, 4}}},
                        {sym::TimedHeadingEnemyModeOneMotion, 53 - 12, fine ? 0u : 16u, {{15, -10}}},
                        {sym::TimedHeadingEnemyModeTwoMotion, 53 - 12, fine ? 64u : 32u, pair}};
  SetWord(sym::DifficultyLevel, 64);
  for (const Mode& m : modes) {
    for (const uint32_t aim : {508u, 500u, 250u}) {
      SCOPED_TRACE(testing::Message() << "period " << m.period << " aim " << aim);
      SetW(28, static_cast<int32_t>(aim));
      SetW(52, 0);
      const auto all = Run(m.routine, 2 * m.period + 3);
      EXPECT_EQ(Frames(all), (std::vector<int>{1, m.period + 2, 2 * m.period + 3}));
      ASSERT_EQ(all.size(), 3 * m.shots.size());
      for (size_t i = 0; i < all.size(); ++i) {
        const Shot& s = m.shots[i % m.shots.size()];
        EXPECT_EQ(all[i].kind, s.kind);
        EXPECT_EQ(all[i].v12, s.speed);
        EXPECT_EQ(all[i].angle, m.ways == 0 ? aim : Nearest(aim, m.ways));
        EXPECT_EQ(all[i].owner, object_);
      }
    }
  }
}

// The period restarts before the area tests; held fire and a full pool
// lose the shots only; the scene state 2 holds the timer at the period.
TEST_P(TimedHeadingAttacks, PeriodRestartsWhateverTheShotsDo) {
  struct Row {
    const char* name;
    uint32_t no_fire, inside, clear, room;
  };
  const Row rows[] = {{"no-fire word", 1, 1, 1, 1000},
                      {"outside the area", 0, 0, 1, 1000},
                      {"near a player", 0, 1, 0, 1000},
                      {"pool full", 0, 1, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetWord(sym::NoFireTimer, row.no_fire);
    inside_ = row.inside;
    clear_ = row.clear;
    room_ = row.room;
    SetW(52, 0);
    const size_t copies = TemplateCopies();
    EXPECT_TRUE(Run(sym::TimedHeadingEnemyModeTwoMotion, 1).empty());
    EXPECT_EQ(W(52), 53);
    EXPECT_EQ(TemplateCopies() - copies, row.room == 0 ? (FineAim(GetParam()) ? 1u : 2u) : 0u);
  }
  SetWord(sym::NoFireTimer, 0);
  inside_ = clear_ = 1;
  room_ = 1000;
  SetWord(sym::SpecialPhaseWord, 2);
  SetW(52, 0);
  EXPECT_TRUE(Run(sym::TimedHeadingEnemyModeZeroMotion, 3).empty());
  EXPECT_EQ(W(52), 136);
  SetWord(sym::SpecialPhaseWord, 0);
  SetW(60, 1);
  SetW(52, 0);
  EXPECT_TRUE(Run(sym::TimedHeadingEnemyModeZeroMotion, 3).empty());
  EXPECT_EQ(W(52), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TimedHeadingAttacks, ::testing::ValuesIn(CommonBuilds()), BuildName);

// ---- hatch turret -----------------------------------------------------------------

constexpr uint32_t kHatchX = 4, kHatchY = 8, kOpenReload = 104, kOpening = 108, kState = 112, kShotsLeft = 116,
                   kParameter = 144;

class HatchTurretMotions : public HeadingAttackFixture {
 protected:
  HatchTurretMotions() {
    // As the init leaves the turret: state 2, shut, one opening step
    // every second frame.
    SetW(kHatchX, 100 * kPx);
    SetW(kHatchY, 200 * kPx);
    SetW(kOpenReload, 1);
    SetW(kState, 2);
  }
  bool SingleSideFans() const { return FineAim(GetParam()); }
  bool AnyHeight() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

struct FanRow {
  int frame;
  uint32_t kind;
  int32_t x, y;  // pixels
  int16_t parameter;
  uint16_t w18, w20, w22, w24, w26, w28;
};

std::vector<FanRow> Fans(const std::vector<PoolRequest>& all) {
  std::vector<FanRow> out;
  for (const PoolRequest& r : all) {
    EXPECT_EQ(r.state, 2);
    out.push_back({r.frame, r.kind, r.x / kPx, r.y / kPx, r.v12, r.w18, r.w20, r.w22, r.w24, r.w26, r.w28});
  }
  return out;
}

void ExpectFans(const std::vector<FanRow>& got, const std::vector<FanRow>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].frame, want[i].frame);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].parameter, want[i].parameter);
    EXPECT_EQ((std::vector<uint16_t>{got[i].w18, got[i].w20, got[i].w22, got[i].w24, got[i].w26, got[i].w28}),
              (std::vector<uint16_t>{want[i].w18, want[i].w20, want[i].w22, want[i].w24, want[i].w26, want[i].w28}));
  }
}

// Mode 0 from the init's state: the short close, seven opening steps, three
// centre fans 17 frames apart whose parameter rises by 2, 32 aiming frames,
// four pairs of side fans five frames apart, the long close with the centre
// shutting and reopening, and the next centre series.
TEST_P(HatchTurretMotions, ModeZeroRunsItsCycle) {
  const auto centre = [](int frame, int16_t p) { return FanRow{frame, 19, 100, 216, p, 5, 24, 1, 0, 1, 0}; };
  const auto side = [](int frame, int32_t x) { return FanRow{frame, 18, x, 216, 4, 5, 24, 1, 0, 1, 0}; };
  std::vector<FanRow> want = {centre(47, 7), centre(64, 9), centre(81, 11)};
  for (const int f : {115, 120, 125, 130}) {
    want.push_back(side(f, 84));
    want.push_back(side(f, 116));
  }
  for (const auto& [f, p] : {std::pair{218, 7}, {235, 9}, {252, 11}}) want.push_back(centre(f, static_cast<int16_t>(p)));
  const auto all = Run(sym::HatchTurretModeZeroMotion, 252);
  ExpectFans(Fans(all), want);
  // Each fan goes along its muzzle's aim (the aim double's x + 100).
  for (const PoolRequest& r : all) EXPECT_EQ(r.angle, (r.x >> 16) + 100);
  EXPECT_EQ(W(kState), 0);
}

// Mode 2's values, with the third character's single side fans and
// narrower centre fans.
TEST_P(HatchTurretMotions, ModeTwoFiresItsFans) {
  const bool single = SingleSideFans();
  const auto centre = [single](int frame, int16_t p) {
    return single ? FanRow{frame, 18, 100, 216, p, 5, 9, 1, 0, 3, 4} : FanRow{frame, 18, 100, 216, p, 7, 12, 1, 0, 3, 8};
  };
  const auto side = [single](int frame, int32_t x) {
    return single ? FanRow{frame, 18, x, 216, 2, 7, 16, 1, 0, 1, 0} : FanRow{frame, 18, x, 216, 2, 3, 32, 9, 16, 1, 0};
  };
  std::vector<FanRow> want = {centre(47, -8), centre(64, -4), centre(81, 0)};
  for (const int f : {115, 120, 125, 130, 135, 140}) {
    want.push_back(side(f, 84));
    want.push_back(side(f, 116));
  }
  for (int i = 0; i < 6; ++i) want.push_back(centre(228 + 17 * i, static_cast<int16_t>(-4 + 4 * i)));
  ExpectFans(Fans(Run(sym::HatchTurretModeTwoMotion, 313)), want);
  EXPECT_EQ(W(kState), 0);
  EXPECT_EQ(W(kParameter), 20);
}

// The height window: nothing at 320 pixels or below the table's lowest Y
// (the fourth character's turrets have no lowest Y); one unit inside acts.
TEST_P(HatchTurretMotions, ActOnlyInsideTheirHeightWindow) {
  struct Row {
    CodeSymbol routine;
    int32_t y;
    bool acts;
  };
  const Row rows[] = {{sym::HatchTurretModeZeroMotion, 0x1400000, false},
                      {sym::HatchTurretModeZeroMotion, 0x13FFFFF, true},
                      {sym::HatchTurretModeZeroMotion, 0xA00000, AnyHeight()},
                      {sym::HatchTurretModeZeroMotion, 0xA00001, true},
                      {sym::HatchTurretModeZeroMotion, 0x100000, AnyHeight()},
                      {sym::HatchTurretModeTwoMotion, 0x1400000, false},
                      {sym::HatchTurretModeTwoMotion, 0x900000, AnyHeight()},
                      {sym::HatchTurretModeTwoMotion, 0x900001, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    SetW(kHatchY, row.y);
    SetW(kState, 2);
    Run(row.routine, 1);
    EXPECT_EQ(W(kState), row.acts ? 4 : 2);
  }
}

// Held fire and a full pool lose the fans only; a state above 4 stops the
// attack for good.
TEST_P(HatchTurretMotions, CountsRunOnWithoutShots) {
  for (const bool pool_full : {false, true}) {
    SCOPED_TRACE(pool_full);
    SetW(kState, 2);
    SetW(kOpening, 0);
    SetW(140, 0);
    SetW(100, 0);
    SetWord(sym::NoFireTimer, pool_full ? 0 : 1);
    room_ = pool_full ? 0 : 1000;
    const size_t copies = TemplateCopies();
    EXPECT_TRUE(Run(sym::HatchTurretModeZeroMotion, 130).empty());
    EXPECT_EQ(W(kState), 3);
    EXPECT_EQ(W(kParameter), 13);
    EXPECT_EQ(TemplateCopies() - copies, pool_full ? 11u : 0u);
  }
  SetW(kState, 5);
  SetW(kShotsLeft, 2);
  Run(sym::HatchTurretModeTwoMotion, 20);
  EXPECT_EQ(W(kState), 5);
  EXPECT_EQ(W(kShotsLeft), 2);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HatchTurretMotions, ::testing::ValuesIn(CommonBuilds()), BuildName);

// ---- broad-wing enemy -------------------------------------------------------------

class BroadWingAttack : public HeadingAttackFixture {
 protected:
  BroadWingAttack() {
    // As the mode-0 init leaves it, 113 pixels down the field.
    SetW(4, 100 * kPx);
    SetW(8, 0x700001);
    for (const auto& [offset, value] :
         {std::pair{44u, 64}, {48u, 16}, {56u, 5}, {64u, 2}, {80u, 96}, {84u, 64}, {92u, 6}, {100u, 14}}) {
      SetW(offset, value);
    }
  }
};

// Bursts of two aimed kind-19 shots six frames apart (the shot interval
// holds between bursts); volleys of pairs
// seven frames apart whose spread closes by 2 a frame from 112 to 48.
TEST_P(BroadWingAttack, FiresBurstsAndClosingPairs) {
  const auto all = Run(sym::BroadWingEnemyModeZeroMotion, 140);
  std::vector<int> bursts, pairs;
  std::vector<int32_t> spreads;
  for (size_t i = 0; i < all.size(); ++i) {
    const PoolRequest& r = all[i];
    EXPECT_EQ(r.owner, object_);
    if (r.kind == 19) {
      bursts.push_back(r.frame);
      EXPECT_EQ(r.x, 100 * kPx);
      EXPECT_EQ(r.y, 0x700001 - 24 * kPx);
      EXPECT_EQ(r.v12, 4);
      EXPECT_EQ(r.angle, 200);
      continue;
    }
    ASSERT_EQ(r.kind, 18u);
    ASSERT_LT(i + 1, all.size());
    const PoolRequest& right = all[++i];
    pairs.push_back(r.frame);
    EXPECT_EQ(r.x, 52 * kPx);
    EXPECT_EQ(right.x, 148 * kPx);
    EXPECT_EQ(r.y, 0x700001 - 16 * kPx);
    EXPECT_EQ(r.v12, 4);
    spreads.push_back(static_cast<int32_t>(r.angle) - 152);
    EXPECT_EQ(static_cast<int32_t>(right.angle), 248 - spreads.back());
  }
  EXPECT_EQ(bursts, (std::vector<int>{66, 72, 95, 101, 124, 130}));
  EXPECT_EQ(pairs, (std::vector<int>{98, 105, 112, 119, 126, 133, 140}));
  EXPECT_EQ(spreads, (std::vector<int32_t>{110, 96, 82, 68, 54, 48, 48}));
  EXPECT_EQ(W(104), 152);
  EXPECT_EQ(W(108), 248);
}

// At 112 pixels nothing runs; held fire and a full pool lose the shots
// only; a spread below 48 is left alone.
TEST_P(BroadWingAttack, CountsRunOnWithoutShots) {
  SetW(8, 0x700000);
  EXPECT_TRUE(Run(sym::BroadWingEnemyModeZeroMotion, 100).empty());
  EXPECT_EQ(W(44), 64);
  EXPECT_EQ(W(80), 96);
  SetW(8, 0x700001);
  SetWord(sym::NoFireTimer, 1);
  EXPECT_TRUE(Run(sym::BroadWingEnemyModeZeroMotion, 98).empty());
  EXPECT_EQ(W(60), 1);
  EXPECT_EQ(W(96), 13);
  EXPECT_EQ(W(116), 110);
  SetWord(sym::NoFireTimer, 0);
  room_ = 0;
  const size_t copies = TemplateCopies();
  EXPECT_TRUE(Run(sym::BroadWingEnemyModeZeroMotion, 7).empty());
  EXPECT_EQ(TemplateCopies() - copies, 3u);  // a burst shot and a pair
  SetW(96, 5);
  SetW(116, 40);
  Run(sym::BroadWingEnemyModeZeroMotion, 3);
  EXPECT_EQ(W(116), 40);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BroadWingAttack, ::testing::ValuesIn(CommonBuilds()), BuildName);

// ---- trail-gun enemy --------------------------------------------------------------

class TrailGunAttack : public HeadingAttackFixture {
 protected:
  TrailGunAttack() {
    // The stream angle turns 4 units per call.
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& c, uint8_t*) { c.r3 = (c.r4 + 4) & 511; });
    SetW(4, 100 * kPx);
    SetW(8, 0xC00000);
  }
  // As the init leaves the unit in play mode `mode` at intensity 0.
  void InitFor(uint32_t mode) {
    const int32_t bursts = 1 + 2 * static_cast<int32_t>(mode);
    SetW(40, bursts);
    SetW(44, bursts);
    SetW(92, bursts + 1);
    SetW(96, bursts + 1);
    SetW(148, static_cast<int32_t>(mode));
    SetW(60, 0);
    SetW(72, 256);
    SetW(76, 256);
    SetW(36, 74);
    SetW(84, 16);
  }
  bool Unsplit() const { return FineAim(GetParam()); }
  bool Quick() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

// Mode 2: six bursts of two side fans, then a stream of fans widening by a
// way a shot that ends in a split pair (the third character's: unsplit,
// step 2; the fourth's: a shot every fifth frame).
TEST_P(TrailGunAttack, ModeTwoBurstsThenStreams) {
  InitFor(2);
  const auto all = Run(sym::TrailGunEnemyModeTwoMotion, 160);
  std::vector<FanRow> want;
  for (int f = 75; f <= 105; f += 6) {
    for (const int32_t x : {70, 130}) {
      want.push_back(Unsplit() ? FanRow{f, 25, x, 191, 4, 3, 24, 1, 0, 1, 0} : FanRow{f, 25, x, 191, 4, 5, 18, 1, 0, 1, 0});
    }
  }
  const int gap = Quick() ? 5 : 4;
  for (int i = 0; i < 7; ++i) {
    const int f = 122 + gap * i;
    const uint16_t ways = static_cast<uint16_t>(i + 1);
    if (Unsplit()) {
      want.push_back({f, 18, 100, 176, 4, ways, 2, 1, 0, 1, 0});
    } else if (i < 6) {
      want.push_back({f, 18, 100, 176, 4, ways, 8, 1, 0, 1, 0});
    } else {
      want.push_back({f, 18, 100, 176, 0, 2, 80, 1, 0, 1, 0});
      want.push_back({f, 18, 100, 176, 0, 2, 64, 1, 0, 1, 0});
    }
  }
  ExpectFans(Fans(all), want);
  EXPECT_EQ(W(60), 0);
  EXPECT_EQ(W(92), 6);
  EXPECT_EQ(W(36), 40 - (160 - (122 + 6 * gap)));  // the next burst phase counts down from 40
}

// Held fire or a full pool: the same phases on the same frames, no bullet.
TEST_P(TrailGunAttack, PhasesRunOnWithoutShots) {
  for (const bool pool_full : {false, true}) {
    SCOPED_TRACE(pool_full);
    InitFor(2);
    SetWord(sym::NoFireTimer, pool_full ? 0 : 1);
    room_ = pool_full ? 0 : 1000;
    const size_t copies = TemplateCopies();
    EXPECT_TRUE(Run(sym::TrailGunEnemyModeTwoMotion, 160).empty());
    const int gap = Quick() ? 5 : 4;
    EXPECT_EQ(W(60), 0);
    EXPECT_EQ(W(100), 8);  // seven stream shots counted
    EXPECT_EQ(W(36), 40 - (160 - (122 + 6 * gap)));
    EXPECT_EQ(TemplateCopies() - copies, pool_full ? 12u + 8u - (Unsplit() ? 1u : 0u) : 0u);
  }
}

// Mode 0: one burst of four plain shots (the side angles with 4 more and 4
// less, 8 in the fourth character's), a stream turned 4 units a shot, then
// the next burst after 32 frames (40 in the fourth character's).
TEST_P(TrailGunAttack, ModeZeroTurnsItsStream) {
  InitFor(0);
  SetW(72, 250);
  SetW(76, 260);
  const auto all = Run(sym::TrailGunEnemyModeZeroMotion, 160);
  const int32_t spread = Quick() ? 8 : 4;
  ASSERT_GE(all.size(), 7u);
  const int32_t burst_x[] = {70, 70, 130, 130};
  const int32_t burst_angle[] = {250, 250 + spread, 260, 260 - spread};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i].frame, 75);
    EXPECT_EQ(all[i].kind, 25u);
    EXPECT_EQ(all[i].x, burst_x[i] * kPx);
    EXPECT_EQ(all[i].y, 191 * kPx);  // the side guns sit a pixel above the centre
    EXPECT_EQ(all[i].v12, 8);
    EXPECT_EQ(all[i].angle, burst_angle[i]);
    EXPECT_EQ(all[i].state, 1);
  }
  const int gap = 5;  // reload 4 (4 less a 128th of the intensity in the fourth character's)
  for (int i = 0; i < 3; ++i) {
    const PoolRequest& r = all[4 + i];
    EXPECT_EQ(r.frame, 92 + gap * i);
    EXPECT_EQ(r.kind, 18u);
    EXPECT_EQ(r.v12, 10);
    EXPECT_EQ(r.angle, 200 + 4 * (i + 1));  // the aim from (100, Y-16), then turned
  }
  const int next_burst = 102 + (Quick() ? 41 : 33);
  ASSERT_GE(all.size(), 8u);
  EXPECT_EQ(all[7].frame, next_burst);
}

// Mode 1's last two stream shots are split pairs; at the lowest height a
// burst only re-arms; at intensity 320 the bursts come on consecutive frames.
TEST_P(TrailGunAttack, ModeOneSplitsItsLastTwoShotsAndHoldsLow) {
  InitFor(1);
  auto all = Run(sym::TrailGunEnemyModeOneMotion, 130);
  std::vector<FanRow> streams;
  for (const FanRow& r : Fans(std::vector<PoolRequest>(all.begin() + 8, all.end()))) streams.push_back(r);
  const int gap = Quick() ? 5 : 4;
  const std::vector<FanRow> want = {
      {110, 18, 100, 176, 6, 1, 2, 1, 0, 1, 0},           {110 + gap, 18, 100, 176, 6, 2, 2, 1, 0, 1, 0},
      {110 + 2 * gap, 18, 100, 176, 6, 3, 2, 1, 0, 1, 0}, {110 + 3 * gap, 18, 100, 176, 4, 2, 16, 1, 0, 1, 0},
      {110 + 3 * gap, 18, 100, 176, 4, 2, 8, 1, 0, 1, 0}, {110 + 4 * gap, 18, 100, 176, 4, 2, 16, 1, 0, 1, 0},
      {110 + 4 * gap, 18, 100, 176, 4, 2, 8, 1, 0, 1, 0}};
  streams.resize(std::min(streams.size(), want.size()));
  ExpectFans(streams, want);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(all[i].frame, 75 + 6 * (i / 2));
    EXPECT_EQ(all[i].kind, 25u);
    EXPECT_EQ(all[i].v12, 10);
    EXPECT_EQ(all[i].state, 1);
  }
  // At the lowest height.
  InitFor(1);
  SetW(8, Quick() ? 0x700000 : 0x880000);
  SetW(36, 0);
  EXPECT_TRUE(Run(sym::TrailGunEnemyModeOneMotion, 1).empty());
  EXPECT_EQ(W(56), 1);
  EXPECT_EQ(W(36), 5);
  EXPECT_EQ(W(40), 3);
  // Intensity 320.
  SetW(8, 0xC00000);
  SetWord(sym::DifficultyLevel, 320);
  SetW(36, 0);
  EXPECT_EQ(Frames(Run(sym::TrailGunEnemyModeOneMotion, 4)), (std::vector<int>{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, TrailGunAttack, ::testing::ValuesIn(CommonBuilds()), BuildName);

}  // namespace enemy_attacks_test
}  // namespace
}  // namespace orvane::module
