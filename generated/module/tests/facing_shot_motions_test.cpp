// The common build's facing-shot and facing-burst motions and their shot
// routines, on a recording bullet pool with doubled position tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;

struct Shot {
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t direction;
  bool operator==(const Shot&) const = default;
};

class FacingShotFixture : public DirectShotsTest<ModuleTest>,
                          public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FacingShotFixture()
      : DirectShotsTest<ModuleTest>(*GetParam()), object_(Alloc(2400)), work_(Alloc(256)), hit_(Alloc(64)) {
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(hit_ + 8, 1);
    SetWord(sym::NoFireWord, 0);
    SetWord(sym::TempoWord, 16);
    RegisterRoutine(ThisImage(), sym::IsInsidePlayArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = away_; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      c.r3 = draws_.empty() ? 0 : draws_[draw_++ % draws_.size()];
    });
    RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [](PPCContext&, uint8_t*) {});
  }
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
  void W(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t W(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  std::vector<Shot> Shots() const {
    std::vector<Shot> out;
    for (const PoolShot& s : pool_shots_) out.push_back({s.kind, s.x, s.y, s.first, s.second});
    return out;
  }
  void Frames(CodeSymbol routine, int n) {
    for (int i = 0; i < n; ++i) Call(routine, object_);
  }

  uint32_t object_, work_, hit_;
  uint32_t inside_ = 1, away_ = 1;
  std::vector<uint32_t> draws_;
  size_t draw_ = 0;
};

// --- The facing-shot type with bursts ---------------------------------------

class FacingShotBursts : public FacingShotFixture {
 protected:
  FacingShotBursts() {
    Poke<uint32_t>(work_ + 128, hit_);
    W(20, 40 * kPx);
    W(24, 90 * kPx);
  }
};

TEST_P(FacingShotBursts, ABurstIsAShotEverySixFramesThenATempoShortenedPause) {
  // The bursts' shots and the plain shot stand at the two-stage gunner's
  // shot routines, the single volleys of modes 0 and 1 at the gun unit 41C's
  // attacks and the kind-17 volley at the hover gunship's spread, which the
  // base library runs in their own forms.
  const RecompiledFunction shots[] = {
      &xrt::kit::Entry<&FacingShotMotionMode0, &ThisImage>,  &xrt::kit::Entry<&FacingShotMotionMode1, &ThisImage>,
      &xrt::kit::Entry<&FacingShotMotionMode2, &ThisImage>,  &xrt::kit::Entry<&FireKind18Shot, &ThisImage>,
      &xrt::kit::Entry<&FacingShotMotionBMode0, &ThisImage>, &xrt::kit::Entry<&FacingShotMotionBMode1, &ThisImage>,
      &xrt::kit::Entry<&FireKind17Volley, &ThisImage>};
  const CodeSymbol gunner[] = {sym::TwoStageGunner_AltMotionMode0, sym::TwoStageGunner_AltMotionMode1,
                               sym::TwoStageGunner_AltMotionMode2, sym::TwoStageGunner_FireSingle,
                               sym::Enemy41CAttackA,               sym::Enemy41CAttackB,
                               sym::HoverGunship_FireSpread};
  for (size_t k = 0; k < std::size(shots); ++k) {
    ASSERT_NE(ThisImage().RoutineOf(gunner[k]), nullptr) << k;
    EXPECT_EQ(ThisImage().RoutineOf(gunner[k]) == shots[k], Common()) << k;
  }
  // The facing bursts stand at the two turrets' attack routines, which the
  // base library runs in its own forms.
  const RecompiledFunction bursts[] = {
      &xrt::kit::Entry<&FacingBurstMotionMode0, &ThisImage>, &xrt::kit::Entry<&FacingBurstMotionMode1, &ThisImage>,
      &xrt::kit::Entry<&FacingBurstMotionMode2, &ThisImage>, &xrt::kit::Entry<&FacingBurstMotionBMode0, &ThisImage>,
      &xrt::kit::Entry<&FacingBurstMotionBMode1, &ThisImage>, &xrt::kit::Entry<&FacingBurstMotionBMode2, &ThisImage>};
  const CodeSymbol attacks[] = {sym::HeavyTurretEnemy_AttackMode0, sym::HeavyTurretEnemy_AttackMode1,
                                sym::HeavyTurretEnemy_AttackMode2, sym::LightTurretEnemy_AttackMode0,
                                sym::LightTurretEnemy_AttackMode1, sym::LightTurretEnemy_AttackMode2};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(ThisImage().RoutineOf(attacks[k]) == bursts[k], Common()) << k;
  if (!Common()) return;
  W(36, 37);
  W(64, 0);
  W(80, 1);
  W(84, 1);
  Frames(sym::FacingShotMotionMode0, 1);
  EXPECT_EQ(Shots(), (std::vector<Shot>{{18, 40 * kPx, 90 * kPx, 4, 37}}));
  EXPECT_EQ(pool_shots_[0].shooter, object_);
  EXPECT_EQ(pool_shots_[0].stray, 0u);
  EXPECT_EQ(W(64), 5);
  EXPECT_EQ(W(80), 0);
  Frames(sym::FacingShotMotionMode0, 5);
  EXPECT_EQ(pool_shots_.size(), 1u);
  Frames(sym::FacingShotMotionMode0, 1);
  EXPECT_EQ(pool_shots_.size(), 2u);
  // The second shot ends the burst: the count reloads and the pause is
  // 56 - 3 x 16 / 16.
  EXPECT_EQ(W(80), 1);
  EXPECT_EQ(W(64), 53);
}

TEST_P(FacingShotBursts, EachModeFiresItsShotsAlongTheSnappedFacing) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  struct Case {
    CodeSymbol routine;
    uint32_t facing;
    std::vector<Shot> plain;
    int fired_full;  // the full shot's direction, or -1
  };
  const int32_t x = 40 * kPx, y = 90 * kPx;
  const Case cases[] = {
      {sym::FacingShotMotionMode2, 503, {{18, x, y, -6, 496}}, 496},
      {sym::FacingShotMotionMode2, 504, {{18, x, y, -6, 0}}, 0},
      {sym::FacingShotMotionMode2, 23, {{18, x, y, -6, 16}}, 16},
      {sym::FacingShotMotionMode2, 24, {{18, x, y, -6, 32}}, 32},
      {sym::FacingShotMotionMode1, 495, {{18, x, y, -8, 480}}, -1},
      {sym::FacingShotMotionMode1, 496, {{18, x, y, -8, 0}}, -1},
      {sym::FacingShotMotionMode1, 47, {{18, x, y, -8, 32}}, -1},
      {sym::FacingShotMotionMode0, 505, {{18, x, y, 4, 505}}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.facing);
    pool_shots_.clear();
    const size_t full_before = CallsOf(sym::FireEnemyBullet).size();
    W(36, static_cast<int32_t>(k.facing));
    W(64, 0);
    W(80, 3);
    Frames(k.routine, 1);
    EXPECT_EQ(Shots(), k.plain);
    const auto full = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(full.size() - full_before, k.fired_full < 0 ? 0u : 1u);
    if (k.fired_full >= 0) {
      const auto& r = full.back().r;
      EXPECT_EQ((std::vector<uint64_t>{r[0], r[1], r[2], r[3], static_cast<uint64_t>(static_cast<int32_t>(r[4])),
                                       r[5], r[6], r[7]}),
                (std::vector<uint64_t>{object_, 17, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                       static_cast<uint64_t>(-8), static_cast<uint32_t>(k.fired_full), 2, 8}));
    }
  }
}

TEST_P(FacingShotBursts, HoldsStopsAndRefusedShotsKeepTheCountersRunning) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  struct Case {
    const char* name;
    DataSymbol word;
    uint32_t value;
    bool held;  // restarts the pause at once
  };
  for (const Case& k : {Case{"phase 2", sym::FireHoldPhaseWord, 2, true},
                        Case{"phase 1", sym::FireHoldPhaseWord, 1, false},
                        Case{"word B", sym::FireHoldWordB, 1, true},
                        Case{"word C is not read", sym::FireHoldWordC, 1, false}}) {
    SCOPED_TRACE(k.name);
    pool_shots_.clear();
    SetWord(k.word, k.value);
    W(64, 3);
    W(80, 2);
    W(84, 6);
    Frames(sym::FacingShotMotionMode1, 1);
    const std::vector<int32_t> expected = k.held ? std::vector<int32_t>{53, 6} : std::vector<int32_t>{2, 2};
    EXPECT_EQ((std::vector<int32_t>{W(64), W(80)}), expected);
    SetWord(k.word, 0);
  }
  // A refused position, the no-fire word and a full pool drop the shot only.
  struct Drop {
    const char* name;
    uint32_t inside, away, no_fire;
    int entries_left;
    size_t requests;
  };
  for (const Drop& d : {Drop{"outside", 0, 1, 0, 9, 0}, Drop{"near a player", 1, 0, 0, 9, 0},
                        Drop{"no fire", 1, 1, 1, 9, 0}, Drop{"pool full", 1, 1, 0, 0, 1}}) {
    SCOPED_TRACE(d.name);
    pool_shots_.clear();
    inside_ = d.inside;
    away_ = d.away;
    entries_left_ = d.entries_left;
    SetWord(sym::NoFireWord, d.no_fire);
    W(64, 0);
    W(80, 0);
    W(84, 4);
    Frames(sym::FacingShotMotionMode1, 1);
    EXPECT_EQ(pool_shots_.size(), d.requests);
    EXPECT_EQ((std::vector<int32_t>{W(64), W(80)}), (std::vector<int32_t>{53, 4}));
  }
  SetWord(sym::NoFireWord, 0);
  inside_ = away_ = 1;
  entries_left_ = 100;
  // A stop word or a dead hit entry: nothing moves.
  for (const bool stop : {true, false}) {
    W(88, stop ? 1 : 0);
    Poke<uint32_t>(hit_ + 8, stop ? 1 : 0);
    W(64, 0);
    Frames(sym::FacingShotMotionMode2, 1);
    EXPECT_EQ(W(64), 0);
  }
}

TEST_P(FacingShotBursts, ALargeTempoMakesThePauseNegative) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  SetWord(sym::TempoWord, 0x200);
  W(64, 0);
  W(80, 0);
  W(84, 0);
  Frames(sym::FacingShotMotionMode0, 1);
  EXPECT_EQ(W(64), 56 - 96);
  Frames(sym::FacingShotMotionMode0, 1);
  EXPECT_EQ(pool_shots_.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FacingShotBursts, ::testing::ValuesIn(AllBuilds()), BuildName);

// --- The facing-shot type with single volleys -------------------------------

class FacingShotVolleys : public FacingShotFixture {
 protected:
  FacingShotVolleys() {
    Poke<uint32_t>(work_ + 120, hit_);
    W(20, 40 * kPx);
    W(24, 0x700000);
  }
};

TEST_P(FacingShotVolleys, EachModeFiresItsVolleyAndReloadsItsCountdown) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  struct Case {
    CodeSymbol routine;
    uint32_t facing;
    std::vector<Shot> shots;
    int32_t reload;
  };
  const int32_t x = 40 * kPx, y = 0x700000;
  const Case cases[] = {
      {sym::FacingShotMotionBMode2, 495, {{17, x, y, -10, 480}, {15, x, y, -8, 480}}, 65},
      {sym::FacingShotMotionBMode2, 496, {{17, x, y, -10, 0}, {15, x, y, -8, 0}}, 65},
      {sym::FacingShotMotionBMode1, 80, {{15, x, y, -10, 96}}, 65},
      {sym::FacingShotMotionBMode0, 81, {{15, x, y, -2, 81}}, 68},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.facing);
    pool_shots_.clear();
    W(36, static_cast<int32_t>(k.facing));
    W(60, 1);
    Frames(k.routine, 1);
    EXPECT_TRUE(pool_shots_.empty());
    Frames(k.routine, 1);
    EXPECT_EQ(Shots(), k.shots);
    EXPECT_EQ(W(60), k.reload);
  }
}

TEST_P(FacingShotVolleys, HoldWordsReloadTheCountdownAndTheSlowModeHoldsOnThePhaseOnly) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  struct Case {
    CodeSymbol routine;
    DataSymbol word;
    uint32_t value;
    int32_t countdown;  // after the frame; -1: not held, fired
  };
  const Case cases[] = {
      {sym::FacingShotMotionBMode2, sym::FireHoldPhaseWord, 2, 65},
      {sym::FacingShotMotionBMode2, sym::FireHoldWordB, 1, 65},
      {sym::FacingShotMotionBMode1, sym::FireHoldWordC, 1, 65},
      {sym::FacingShotMotionBMode0, sym::FireHoldPhaseWord, 2, 68},
      {sym::FacingShotMotionBMode0, sym::FireHoldWordB, 1, -1},
      {sym::FacingShotMotionBMode0, sym::FireHoldWordC, 1, -1},
  };
  for (const Case& k : cases) {
    pool_shots_.clear();
    SetWord(k.word, k.value);
    W(60, 0);
    Frames(k.routine, 1);
    SetWord(k.word, 0);
    EXPECT_EQ(pool_shots_.empty(), k.countdown >= 0);
    if (k.countdown >= 0) {
      EXPECT_EQ(W(60), k.countdown);
    }
  }
  // The slow mode fires only from 0x700000 down, and never asks the play
  // area.
  pool_shots_.clear();
  inside_ = 0;
  W(24, 0x6FFFFF);
  W(60, 0);
  Frames(sym::FacingShotMotionBMode0, 1);
  EXPECT_TRUE(pool_shots_.empty());
  EXPECT_EQ(W(60), 68);
  W(24, 0x700000);
  W(60, 0);
  Frames(sym::FacingShotMotionBMode0, 1);
  EXPECT_EQ(pool_shots_.size(), 1u);
  EXPECT_TRUE(CallsOf(sym::IsInsidePlayArea).empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, FacingShotVolleys, ::testing::ValuesIn(AllBuilds()), BuildName);

// --- The shot routines ------------------------------------------------------

using FacingShotRoutines = FacingShotFixture;

TEST_P(FacingShotRoutines, TheKind18ShotIsAPlainShotOfItsArguments) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  Call(sym::FireKind18Shot, object_, 3 * kPx, 4 * kPx, -7, 300u);
  EXPECT_EQ(Shots(), (std::vector<Shot>{{18, 3 * kPx, 4 * kPx, -7, 300}}));
  EXPECT_EQ(pool_shots_[0].shooter, object_);
  SetWord(sym::NoFireWord, 1);
  Call(sym::FireKind18Shot, object_, 3 * kPx, 4 * kPx, -7, 300u);
  EXPECT_EQ(pool_shots_.size(), 1u);
}

TEST_P(FacingShotRoutines, TheKind17VolleyByVariantAndTheThirdCharactersPatternWord) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const int32_t x = 5 * kPx, y = 6 * kPx;
  const uint32_t shooter = Alloc(16);
  draws_ = {3, 8};
  struct Case {
    uint32_t variant, pattern, no_fire;
    std::vector<Shot> shots;
    size_t draws;
  };
  const std::vector<Shot> jittered{{17, x, y, -9, 0x70}, {17, x, y, -7, 0x70}, {17, x, y, -5, 0x70}};
  const std::vector<Shot> straight_only{{17, x, y, -9, 0x70}};
  const Case cases[] = {
      {0, 16, 0, {{17, x, y, -9, 0x6A}}, 0},
      {1, 0, 0, {{17, x, y, -9, 0x6A}}, 0},
      {2, 16, 0, jittered, 2},
      {2, 15, 0, ambrel ? straight_only : jittered, 2},
      {2, 16, 1, {}, 2},
      {3, 16, 0, {}, 0},
      {0xFFFFFFFF, 16, 0, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    pool_shots_.clear();
    draw_ = 0;
    const size_t draws_before = CallsOf(sym::RandomInt).size();
    W(100, static_cast<int32_t>(k.variant));
    W(12, static_cast<int32_t>(k.pattern));
    SetWord(sym::NoFireWord, k.no_fire);
    // Direction 0x6A: (0x6A + 8) AND 0x1F0 = 0x70; + 2 x 3 and + 2 x 8 stay
    // in the same step of 16.
    Call(sym::FireKind17Volley, work_, shooter, x, y, -9, 0x6Au);
    EXPECT_EQ(Shots(), k.shots);
    EXPECT_EQ(CallsOf(sym::RandomInt).size() - draws_before, k.draws);
    for (const PoolShot& s : pool_shots_) EXPECT_EQ(s.shooter, shooter);
  }
  // The draw moves the jittered shots up a step of 16 at most.
  pool_shots_.clear();
  SetWord(sym::NoFireWord, 0);
  W(100, 2);
  W(12, 16);
  draws_ = {8};
  draw_ = 0;
  Call(sym::FireKind17Volley, work_, shooter, x, y, 2, 0x1F8u);
  EXPECT_EQ(Shots(), (std::vector<Shot>{{17, x, y, 2, 0}, {17, x, y, 4, 0}, {17, x, y, 6, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, FacingShotRoutines, ::testing::ValuesIn(AllBuilds()), BuildName);

// --- The facing-burst types -------------------------------------------------

// The offsets of each type's own words.
struct BurstLayout {
  uint32_t hit, marker, reverse, flags;
};
constexpr BurstLayout kFirstType{100, 108, 112, 116};
constexpr BurstLayout kSecondType{104, 112, 116, 100};

class FacingBursts : public FacingShotFixture {
 protected:
  void Arm(const BurstLayout& l) {
    layout_ = l;
    Poke<uint32_t>(work_ + l.hit, hit_);
    W(12, 50 * kPx);
    W(16, 60 * kPx);
  }
  // A sine table with its own value at each index.
  void SeedSine() {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i * 16 - 4096, i);
  }
  int32_t MuzzleX(uint32_t q) { return 50 * kPx + 128 * static_cast<int32_t>(q * 16 - 4096); }
  int32_t MuzzleY(uint32_t q) { return 60 * kPx + 128 * static_cast<int32_t>(((q + 128) & 511) * 16 - 4096); }
  BurstLayout layout_{};
};

TEST_P(FacingBursts, EachRoutinesVolleyFromTheMuzzleAheadOfTheSnappedFacing) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  SeedSine();
  struct Case {
    CodeSymbol routine;
    const BurstLayout* layout;
    uint32_t facing;
    std::vector<std::pair<uint32_t, int32_t>> shots;  // kind, speed
    uint32_t q, direction, reverse;
    int32_t gap, volleys_after, pause;
  };
  const Case cases[] = {
      {sym::FacingBurstMotionMode2, &kFirstType, 503, {{17, -16}, {18, -14}}, 496, 496, 496 ^ 256, 3, 1, 64},
      {sym::FacingBurstMotionMode2, &kFirstType, 504, {{17, -16}, {18, -14}}, 0, 0, 256, 3, 1, 64},
      {sym::FacingBurstMotionMode1, &kFirstType, 40, {{18, -16}}, 48, 48, 48 ^ 256, 3, 1, 64},
      {sym::FacingBurstMotionMode0, &kFirstType, 37, {{18, 4}}, 32, 37, 293, 3, 1, 64},
      {sym::FacingBurstMotionBMode2, &kSecondType, 8, {{17, -16}, {15, -14}}, 16, 16, 272, 4, 1, 68},
      {sym::FacingBurstMotionBMode1, &kSecondType, 7, {{15, -16}}, 0, 0, 256, 4, 1, 68},
      {sym::FacingBurstMotionBMode0, &kSecondType, 300, {{15, -2}}, 304, 300, 44, 4, 1, 64},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.facing);
    pool_shots_.clear();
    Arm(*k.layout);
    W(28, static_cast<int32_t>(k.facing));
    W(56, 0);
    W(64, 2);
    W(40, 0);
    Frames(k.routine, 1);
    std::vector<Shot> expected;
    for (const auto& [kind, speed] : k.shots) expected.push_back({kind, MuzzleX(k.q), MuzzleY(k.q), speed, k.direction});
    EXPECT_EQ(Shots(), expected);
    EXPECT_EQ(W(k.layout->reverse), static_cast<int32_t>(k.reverse));
    EXPECT_EQ(W(k.layout->marker), 32);
    EXPECT_EQ((std::vector<int32_t>{W(56), W(64), W(40)}), (std::vector<int32_t>{k.gap, k.volleys_after, 1}));
    // The last volley of the burst: the pause, P - 16 / 4.
    W(56, 0);
    W(64, 1);
    Frames(k.routine, 1);
    EXPECT_EQ((std::vector<int32_t>{W(56), W(40)}), (std::vector<int32_t>{k.pause, 0}));
    EXPECT_EQ(W(64), k.layout == &kFirstType ? 2 : 1);
  }
}

TEST_P(FacingBursts, ABurstOfTheFirstTypeIsTwoVolleysFourFramesApart) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  Arm(kFirstType);
  W(56, 0);
  W(64, 2);
  std::vector<int> frames;
  for (int f = 0; f < 80; ++f) {
    const size_t before = pool_shots_.size();
    Frames(sym::FacingBurstMotionMode1, 1);
    if (pool_shots_.size() != before) frames.push_back(f);
  }
  // Pause 68 - 4 = 64: the next volley 65 frames after the burst's last.
  EXPECT_EQ(frames, (std::vector<int>{0, 4, 69, 73}));
}

TEST_P(FacingBursts, HoldsRefusalsAndTheFourthCharactersHoldWord) {
  if (!Common()) GTEST_SKIP() << "the base library has none";
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  struct Case {
    const char* name;
    CodeSymbol routine;
    const BurstLayout* layout;
    DataSymbol word;  // or the flag bit when `flag`
    uint32_t value;
    bool flag;
    bool held;
    int32_t pause;
  };
  const Case cases[] = {
      {"flag bit", sym::FacingBurstMotionMode1, &kFirstType, sym::FireHoldWordB, 0, true, true, 64},
      {"flag bit B", sym::FacingBurstMotionBMode2, &kSecondType, sym::FireHoldWordB, 0, true, true, 68},
      {"phase", sym::FacingBurstMotionBMode0, &kSecondType, sym::FireHoldPhaseWord, 2, false, true, 64},
      {"phase 1", sym::FacingBurstMotionBMode0, &kSecondType, sym::FireHoldPhaseWord, 1, false, false, 0},
      {"word B", sym::FacingBurstMotionMode2, &kFirstType, sym::FireHoldWordB, 1, false, true, 64},
      {"word D mode 2", sym::FacingBurstMotionMode2, &kFirstType, sym::FireHoldWordD, 1, false, !vostik, 64},
      {"word D mode 1 B", sym::FacingBurstMotionBMode1, &kSecondType, sym::FireHoldWordD, 1, false, !vostik, 68},
      {"word D mode 0", sym::FacingBurstMotionMode0, &kFirstType, sym::FireHoldWordD, 1, false, true, 64},
      {"word D mode 0 B", sym::FacingBurstMotionBMode0, &kSecondType, sym::FireHoldWordD, 1, false, true, 64},
      {"word C is not read", sym::FacingBurstMotionMode2, &kFirstType, sym::FireHoldWordC, 1, false, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    pool_shots_.clear();
    Arm(*k.layout);
    if (k.flag) {
      W(k.layout->flags, 0x400);
    } else {
      SetWord(k.word, k.value);
    }
    W(56, 0);
    W(64, 7);
    W(40, 1);
    Frames(k.routine, 1);
    W(k.layout->flags, 0);
    SetWord(k.word, 0);
    EXPECT_EQ(pool_shots_.empty(), k.held);
    // A hold leaves the volleys-left count and the burst word alone.
    if (k.held) {
      EXPECT_EQ((std::vector<int32_t>{W(56), W(64), W(40)}), (std::vector<int32_t>{k.pause, 7, 1}));
    }
  }
  // A refused position reloads the gap but counts no volley; a set no-fire
  // word or a full pool count it.
  struct Drop {
    const char* name;
    uint32_t inside, away, no_fire;
    int entries_left;
    int32_t volleys_left;
  };
  for (const Drop& d : {Drop{"outside", 0, 1, 0, 9, 5}, Drop{"near a player", 1, 0, 0, 9, 5},
                        Drop{"no fire", 1, 1, 1, 9, 4}, Drop{"pool full", 1, 1, 0, 0, 4}}) {
    SCOPED_TRACE(d.name);
    Arm(kFirstType);
    inside_ = d.inside;
    away_ = d.away;
    entries_left_ = d.entries_left;
    SetWord(sym::NoFireWord, d.no_fire);
    W(56, 0);
    W(64, 5);
    Frames(sym::FacingBurstMotionMode2, 1);
    EXPECT_EQ((std::vector<int32_t>{W(56), W(64)}), (std::vector<int32_t>{3, d.volleys_left}));
  }
  SetWord(sym::NoFireWord, 0);
  inside_ = away_ = 1;
  // A stop word or a dead hit entry: nothing moves.
  for (const bool stop : {true, false}) {
    Arm(kSecondType);
    W(68, stop ? 1 : 0);
    Poke<uint32_t>(hit_ + 8, stop ? 1 : 0);
    W(56, 0);
    Frames(sym::FacingBurstMotionBMode1, 1);
    EXPECT_EQ(W(56), 0);
  }
  Poke<uint32_t>(hit_ + 8, 1);
  W(68, 0);
  // A large tempo: the pause goes negative and runs out the next frame.
  SetWord(sym::TempoWord, 400);
  SetWord(sym::FireHoldWordB, 1);
  Frames(sym::FacingBurstMotionBMode1, 1);
  EXPECT_EQ(W(56), 72 - 100);
  SetWord(sym::FireHoldWordB, 0);
  pool_shots_.clear();
  Frames(sym::FacingBurstMotionBMode1, 1);
  EXPECT_EQ(pool_shots_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FacingBursts, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
