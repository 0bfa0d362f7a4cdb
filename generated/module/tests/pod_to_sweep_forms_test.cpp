// The common build's forms of the hopping gunner's init, the hatch
// gunship's three attacks, the turret crawler's shot and two attacks, the
// hatch enemy's mode-2 attack and the walker's mode-2 attack: frames run on
// synthetic work areas against a recording bullet pool, with the shots
// each frame takes (kind, position, speed, angle and the request's words as
// the template copy finds them), blocked fire, a full pool and a row per
// library where the libraries differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kIntensity = 32;

// A shot as the pool saw it: what AllocBullet was asked for and, once the
// template was copied, the request's state byte and 16-bit words +16 to +28
// and the template's owner. `copied` is false for a shot whose copy came
// with no request (a full pool).
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  int32_t state = 0, w16 = 0, w18 = 0, w20 = 0, w22 = 0, w24 = 0, w26 = 0, w28 = 0;
  uint32_t owner = 0;
  bool copied = false;
};

// A listed object's start: kind, position and the block's words +12 to +24.
struct Listed {
  uint32_t kind;
  int32_t x, y;
  uint32_t w12, w16, w20, w24;
};

class PodToSweepTest : public EnemyTest {
 protected:
  explicit PodToSweepTest(const BuildDescriptor& build) : EnemyTest(build) {
    target_ = Alloc(64);
    Poke<uint32_t>(target_ + 8, 1);
    SetWord(sym::DifficultyLevel, kIntensity);
    SetWord(sym::NoFireTimer, 0);
    SetMode(2, false);  // the common build never reads the byte
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      shots_.push_back({frame_, static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                        static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7)});
      if (pool_full_) {
        c.r3 = 0;
        return;
      }
      const uint32_t entry = Alloc(108);
      Poke<uint8_t>(entry, 1);
      last_entry_ = entry;
      c.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const uint32_t entry = static_cast<uint32_t>(c.r3), t = static_cast<uint32_t>(c.r4);
      templates_.push_back(t ? std::vector<uint32_t>{Peek<uint32_t>(t), Peek<uint32_t>(t + 4), Peek<uint32_t>(t + 12),
                                                     Peek<uint32_t>(t + 16), Peek<uint32_t>(t + 20),
                                                     Peek<uint32_t>(t + 24), Peek<uint32_t>(t + 44)}
                             : std::vector<uint32_t>{});
      if (entry == 0 || shots_.empty()) return;
      Shot& s = shots_.back();
      s.copied = true;
      s.state = Peek<uint8_t>(entry);
      s.w16 = Peek<int16_t>(entry + 16);
      s.w18 = Peek<int16_t>(entry + 18);
      s.w20 = Peek<int16_t>(entry + 20);
      s.w22 = Peek<int16_t>(entry + 22);
      s.w24 = Peek<int16_t>(entry + 24);
      s.w26 = Peek<int16_t>(entry + 26);
      s.w28 = Peek<int16_t>(entry + 28);
      s.owner = Peek<uint32_t>(t);
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    // The turn answers the target angle plus the step, so the test sees both.
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& c, uint8_t*) {
      c.r3 = static_cast<uint32_t>(c.r3 + 1000 * c.r5 + c.r4);
    });
    RegisterRoutine(ThisImage(), sym::RandomInt, [this](PPCContext& c, uint8_t*) {
      ++draws_;
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      const uint32_t b = static_cast<uint32_t>(c.r6);
      listed_.push_back({static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                         Peek<uint32_t>(b + 12), Peek<uint32_t>(b + 16), Peek<uint32_t>(b + 20),
                         Peek<uint32_t>(b + 24)});
      c.r3 = 0;
    });
  }

  // Runs `routine` on the fixture's object for `frames` frames.
  void Run(CodeSymbol routine, int frames) {
    for (int i = 0; i < frames; ++i) {
      ++frame_;
      Call(routine, object_);
    }
  }
  std::vector<int32_t> Speeds() const {
    std::vector<int32_t> v;
    for (const Shot& s : shots_) v.push_back(s.speed);
    return v;
  }

  uint32_t target_ = 0;
  uint32_t aim_ = 100, inside_ = 1;
  bool pool_full_ = false;
  uint32_t last_entry_ = 0;
  int frame_ = 0, draws_ = 0;
  std::vector<Shot> shots_;
  std::vector<std::vector<uint32_t>> templates_;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> aims_;
  std::vector<Listed> listed_;
};

class PodToSweepLibraryTest : public PodToSweepTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PodToSweepLibraryTest() : PodToSweepTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool Vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
};

using PodToSweepLibrary = PodToSweepLibraryTest;

class CommonFormTest : public PodToSweepTest {
 protected:
  CommonFormTest() : PodToSweepTest(kSelaNormalBuild) {}
};

// ---- the hopping gunner's init ------------------------------------------------

class HoppingGunnerCommonInit : public PodToSweepLibraryTest {
 protected:
  HoppingGunnerCommonInit() {
    UseHitEntryDouble();
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::EnlistObject);
  }
};

TEST_P(HoppingGunnerCommonInit, ShotsPerHopByModeWithTheByteClear) {
  if (Base()) GTEST_SKIP() << "the base build's init reads the player-state byte";
  struct Row {
    uint32_t mode;
    int32_t shots;
    CodeSymbol attack;
  };
  const int32_t v = Vostik() ? 8 : 0;
  for (const Row& r : {Row{0, v ? v : 3, sym::HoppingGunner_AltMotionMode0},
                       Row{1, v ? v : 6, sym::HoppingGunner_AltMotionMode1},
                       Row{2, v ? v : 8, sym::HoppingGunner_AltMotionMode2}}) {
    SCOPED_TRACE(r.mode);
    SetMode(r.mode, false);
    InitFresh(sym::HoppingGunner_Init);
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(W(76), r.shots);  // shots per hop
    EXPECT_EQ(W(80), 0);        // no slower shots
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.attack));
  }
}

TEST_P(HoppingGunnerCommonInit, WithoutRoomOrHitEntryTheObjectLeaves) {
  if (Base()) GTEST_SKIP();
  SetMode(1, false);
  ExpectInitLeavesAtOnce(
      [&] {
        Poke<uint32_t>(object_ + 72, 0x2222);
        Call(sym::HoppingGunner_Init, object_);
      },
      [&](bool) { EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0x2222u); });
}

INSTANTIATE_TEST_SUITE_P(Libraries, HoppingGunnerCommonInit, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the hatch gunship's attacks ---------------------------------------------

// Work words of the hatch gunship in the common build's work area (the base
// library's keeps other words at most of these offsets; its attacks leave
// state 3 alone whatever they hold).
enum HatchWord : uint32_t {
  kHx = 4, kHy = 8, kHKind = 12, kHFacing = 20, kHState = 24, kHStepTimer = 44, kHStepReload = 48, kHStep = 52,
  kHFire = 56, kHWaitReload = 60, kHLeft = 64, kHLength = 68, kHAimA = 72, kHAimB = 76,
  kHSingleCountdown = 80, kHSinglesLeft = 88, kHSinglesPerRound = 92, kHSingleCount = 96, kHAdjust = 100,
  kHTarget = 136,
};

class HatchGunshipCommonAttack : public PodToSweepLibraryTest {
 protected:
  // An open hatch at (120, y) pixels, its first shot due, bursts of `burst`.
  void OpenHatch(int32_t y, int32_t burst, int32_t adjust) {
    SetW(0, static_cast<int32_t>(object_));
    SetW(kHx, 120 * kPx);
    SetW(kHy, y);
    SetW(kHKind, 80);
    SetW(kHState, 2);
    SetW(kHStep, 7);
    SetW(kHFire, 0);
    SetW(kHLeft, burst);
    SetW(kHLength, burst);
    SetW(kHAdjust, adjust);
    SetW(kHTarget, static_cast<int32_t>(target_));
  }
};

const CodeSymbol kHatchAttacks[] = {sym::HatchGunship_AltMotionMode0, sym::HatchGunship_AltMotionMode1,
                                    sym::HatchGunship_AltMotionMode2};

TEST_P(HatchGunshipCommonAttack, BurstsPauseAndWordsByMode) {
  if (Base()) GTEST_SKIP() << "the base build's attacks follow the player-state byte";
  struct Row {
    uint32_t mode;
    int32_t burst, adjust;
    std::vector<int32_t> speeds;  // of the pairs
    int32_t state, w18, w20;
    int32_t pause;
  };
  const int32_t p0 = (Vostik() ? 88 : 120) - 10, p1 = (Vostik() ? 72 : 104) - 8;
  for (const Row& r : {Row{0, 2, 0, {0, 0, 0, 0}, 1, 0, 0, p0}, Row{1, 2, -8, {-8, -8, -8, -8}, 2, 3, 26, p1},
                       Row{2, 7, -8, {-8, -8, -6, -6, -4, -4, -2, -2, 0, 0, 2, 2, 4, 4}, 2, 3, 32, 56 - 6}}) {
    SCOPED_TRACE(r.mode);
    shots_.clear();
    OpenHatch(200 * kPx, r.burst, r.adjust);
    // A shot every five frames from the first frame on.
    Run(kHatchAttacks[r.mode], 5 * (r.burst - 1) + 1);
    EXPECT_EQ(Speeds(), r.speeds);
    ASSERT_EQ(shots_.size(), r.speeds.size());
    const Shot& first = shots_[0];
    EXPECT_EQ(first.kind, 61);
    EXPECT_EQ(first.x, 122 * kPx);  // gun 1 of a unit facing right
    EXPECT_EQ(first.y, 216 * kPx);
    EXPECT_EQ(shots_[1].x, 108 * kPx);
    EXPECT_EQ(first.angle, 100);
    EXPECT_EQ(first.state, r.state);
    EXPECT_EQ(first.w18, r.w18);
    EXPECT_EQ(first.w20, r.w20);
    EXPECT_EQ(first.owner, object_);
    EXPECT_EQ(W(kHFire), r.pause);
    EXPECT_EQ(W(kHLeft), r.burst);
  }
}

// Mode 1's pause after a burst takes the intensity shifted without sign and
// keeps the low 28 bits of it.
TEST_P(HatchGunshipCommonAttack, ModeOnePauseMasksTheQuarteredIntensity) {
  if (Base()) GTEST_SKIP();
  const int32_t first = Vostik() ? 72 : 104;
  for (const auto& [intensity, quarter] :
       {std::pair{32u, 8}, std::pair{0x40000020u, 8}, std::pair{0xFFFFFFFFu, 0x0FFFFFFF}}) {
    SCOPED_TRACE(intensity);
    SetWord(sym::DifficultyLevel, intensity);
    OpenHatch(200 * kPx, 1, -8);
    Run(sym::HatchGunship_AltMotionMode1, 1);
    EXPECT_EQ(W(kHFire), first - quarter);
  }
}

// Mode 1 turns its aims on the later shots of a burst and keeps the low 16
// bits of each turned angle.
TEST_P(HatchGunshipCommonAttack, ModeOneKeepsTheLow16BitsOfItsTurnedAims) {
  if (Base()) GTEST_SKIP();
  OpenHatch(200 * kPx, 2, -8);
  SetW(kHLeft, 1);
  SetW(kHAimA, 70000);
  SetW(kHAimB, 5);
  Run(sym::HatchGunship_AltMotionMode1, 1);
  // The double answers the aim (100) plus 1000 times the step (2) plus the
  // current angle.
  EXPECT_EQ(W(kHAimA), (100 + 2000 + 70000) & 0xFFFF);
  EXPECT_EQ(W(kHAimB), 100 + 2000 + 5);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].angle, (100 + 2000 + 70000) & 0xFFFF);
}

TEST_P(HatchGunshipCommonAttack, HeightLineByLibrary) {
  if (Base()) GTEST_SKIP();
  // 120 pixels: above the line of each mode, below the fourth character's.
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    shots_.clear();
    OpenHatch(0x780000, 2, 0);
    Run(kHatchAttacks[mode], 1);
    EXPECT_EQ(shots_.size(), Vostik() ? 2u : 0u);
    EXPECT_EQ(W(kHState), Vostik() || mode == 0 ? 2 : 4);
  }
}

// The closed hatch's wait hands its reload word on to the shot timer, and
// the hatch then opens a step each time its step timer runs out, reloaded
// from its own word; the aim of gun 2 is its own word beside gun 1's.
TEST_P(HatchGunshipCommonAttack, TheHatchCycleRunsOnTheCommonWords) {
  if (Base()) GTEST_SKIP();
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    shots_.clear();
    OpenHatch(200 * kPx, 2, 0);
    SetW(kHState, 0);
    SetW(kHStep, 0);
    SetW(kHFire, 0);
    SetW(kHWaitReload, 5);
    SetW(kHStepTimer, 0);
    SetW(kHStepReload, 1);
    Run(kHatchAttacks[mode], 1);
    EXPECT_EQ(W(kHState), 1);
    EXPECT_EQ(W(kHFire), 5);
    // Seven steps two frames apart: the first on the first opening frame.
    Run(kHatchAttacks[mode], 13);
    EXPECT_EQ(W(kHStep), 7);
    EXPECT_EQ(W(kHState), 2);
    EXPECT_EQ(W(kHStepTimer), 1);
    // Six frames on the shot timer runs out: the pair, aimed from each gun.
    aim_ = 100;
    Run(kHatchAttacks[mode], 5);
    EXPECT_TRUE(shots_.empty());
    aim_ = 300;
    Run(kHatchAttacks[mode], 1);
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_EQ(W(kHAimA), 300);
    EXPECT_EQ(W(kHAimB), 300);
    EXPECT_EQ(W(kHLeft), 1);
    EXPECT_EQ(W(kHLength), 2);
  }
}

TEST_P(HatchGunshipCommonAttack, NoFireAndFullPoolKeepTheBurstGoing) {
  if (Base()) GTEST_SKIP();
  OpenHatch(200 * kPx, 2, 0);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::HatchGunship_AltMotionMode2, 1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(kHLeft), 1);
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  Run(sym::HatchGunship_AltMotionMode2, 5);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_FALSE(shots_[0].copied);
  EXPECT_EQ(W(kHLeft), 2);
  EXPECT_EQ(W(kHFire), 50);
}

TEST_P(HatchGunshipCommonAttack, SingleShotsAlternateMuzzlesThenClose) {
  for (uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    shots_.clear();
    frame_ = 0;
    OpenHatch(200 * kPx, 2, -8);
    SetW(kHState, 3);
    SetW(kHAimA, 77);
    SetW(kHSingleCountdown, 0);
    SetW(kHSinglesLeft, 2);
    SetW(kHSinglesPerRound, 2);
    SetW(kHSingleCount, 4);
    Run(kHatchAttacks[mode], 10);
    if (Base()) {
      // The base build's attacks leave state 3 alone.
      EXPECT_TRUE(shots_.empty());
      EXPECT_EQ(W(kHState), 3);
      continue;
    }
    ASSERT_EQ(shots_.size(), 2u);
    const int32_t w20 = mode == 1 ? (Vostik() ? 28 : 32) : 28;
    const int32_t speed = mode == 0 ? -2 : 6;
    EXPECT_EQ(shots_[0].frame, 1);
    EXPECT_EQ(shots_[1].frame, 10);
    EXPECT_EQ(shots_[0].x, 120 * kPx);
    EXPECT_EQ(shots_[0].y, 208 * kPx);
    EXPECT_EQ(shots_[1].x, 132 * kPx);
    EXPECT_EQ(shots_[1].y, 216 * kPx);
    for (const Shot& s : shots_) {
      EXPECT_EQ(s.kind, 18);
      EXPECT_EQ(s.speed, speed);
      EXPECT_EQ(s.angle, 77);
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.w18, 4);
      EXPECT_EQ(s.w20, w20);
    }
    EXPECT_EQ(W(kHState), 4);
    EXPECT_EQ(W(kHSinglesLeft), 2);
    EXPECT_EQ(W(kHSingleCountdown), 0);
    EXPECT_EQ(W(kHSingleCount), 6);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, HatchGunshipCommonAttack, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the turret crawler's attacks --------------------------------------------

enum CrawlerWord : uint32_t { kCGunX = 20, kCGunY = 24, kCAngle = 36, kCDelay = 60, kCLost = 68, kCTarget = 108 };

class TurretCrawlerCommonAttack : public PodToSweepLibraryTest {
 protected:
  void Place(int32_t y, uint32_t angle) {
    SetW(kCGunX, 100 * kPx);
    SetW(kCGunY, y);
    SetW(kCAngle, static_cast<int32_t>(angle));
    SetW(kCDelay, 0);
    SetW(kCLost, 0);
    SetW(kCTarget, static_cast<int32_t>(target_));
  }
};

TEST_P(TurretCrawlerCommonAttack, PairsAndSingleShotsWithoutDraws) {
  if (Base()) GTEST_SKIP();
  // Mode 2: the pair along the aim snapped to 32 directions (505 gives 0).
  Place(50 * kPx, 505);
  Run(sym::TurretCrawler_AltMotionMode2, 1);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].kind, 15);
  EXPECT_EQ(shots_[0].speed, -10);
  EXPECT_EQ(shots_[1].speed, -8);
  EXPECT_EQ(shots_[0].angle, 0);
  EXPECT_EQ(shots_[1].owner, object_);
  EXPECT_EQ(W(kCDelay), 53 - 6);
  // Mode 1: one shot snapped to 16 directions, only from 128 pixels down
  // (96 in the fourth character's libraries).
  struct Row {
    int32_t y;
    bool fires;
  };
  for (const Row& r : {Row{0x800000, true}, Row{0x600000, Vostik()}, Row{0x5FFFFF, false}}) {
    SCOPED_TRACE(r.y);
    shots_.clear();
    Place(r.y, 200);
    Run(sym::TurretCrawler_AltMotionMode1, 1);
    ASSERT_EQ(shots_.size(), r.fires ? 1u : 0u);
    if (r.fires) {
      EXPECT_EQ(shots_[0].speed, -10);
      EXPECT_EQ(shots_[0].angle, 192);
    }
    EXPECT_EQ(W(kCDelay), 47);
  }
  EXPECT_EQ(draws_, 0);
}

TEST_P(TurretCrawlerCommonAttack, HoldsAndBlockedFire) {
  if (Base()) GTEST_SKIP();
  // The hold word B holds mode 2 only; the no-fire word blocks the shots
  // but the timer restarts.
  SetWord(sym::ShotHoldWordB, 1);
  Place(0x800000, 0);
  SetW(kCDelay, 5);
  Run(sym::TurretCrawler_AltMotionMode2, 1);
  EXPECT_EQ(W(kCDelay), 47);
  Place(0x800000, 0);
  Run(sym::TurretCrawler_AltMotionMode1, 1);
  EXPECT_EQ(shots_.size(), 1u);
  SetWord(sym::ShotHoldWordB, 0);
  SetWord(sym::NoFireTimer, 1);
  shots_.clear();
  Place(0x800000, 0);
  Run(sym::TurretCrawler_AltMotionMode2, 1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(kCDelay), 47);
  // Outside the firing area mode 2 waits a whole period.
  SetWord(sym::NoFireTimer, 0);
  inside_ = 0;
  Place(0x800000, 0);
  Run(sym::TurretCrawler_AltMotionMode2, 1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(kCDelay), 47);
}

TEST_F(CommonFormTest, CrawlerShotRoutineFiresAnywhereUnlessBlocked) {
  Call(sym::TurretCrawler_FireShot, object_, 10 * kPx, 0, static_cast<uint32_t>(-12), 300u);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].kind, 15);
  EXPECT_EQ(shots_[0].speed, -12);
  EXPECT_EQ(shots_[0].angle, 300);
  EXPECT_EQ(shots_[0].owner, object_);
  SetWord(sym::NoFireTimer, 1);
  Call(sym::TurretCrawler_FireShot, object_, 10 * kPx, 0, 0u, 0u);
  EXPECT_EQ(shots_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TurretCrawlerCommonAttack, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the hatch enemy's mode-2 attack -----------------------------------------

class TwinFanCommonAttack : public PodToSweepLibraryTest {
 protected:
  TwinFanCommonAttack() {
    state_ = work_ + 20 + 2 * (Build().long_hit_messages ? 36 : 32);
    Poke<uint32_t>(work_ + 4, 100 * kPx);
    Poke<uint32_t>(work_ + 8, 80 * kPx);
  }
  // The words after the two hit copies, by their offset in the 32-byte
  // layout.
  int32_t S(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(state_ + offset - 84)); }
  void SetS(uint32_t offset, int32_t value) { Poke<uint32_t>(state_ + offset - 84, static_cast<uint32_t>(value)); }
  uint32_t state_ = 0;
};

// The twin fans are the common libraries' version of the one mode-2 attack
// the set-up stores.
TEST_P(TwinFanCommonAttack, EachLibraryRegistersTheAttackItsSetUpStores) {
  EXPECT_NE(ThisImage().RoutineOf(sym::Enemy41AAttackC), nullptr);
}

TEST_P(TwinFanCommonAttack, TwinTenBulletFans) {
  if (Base()) GTEST_SKIP();
  SetS(184, 0);  // the pause runs out on the first frame
  SetS(188, 8);
  SetS(196, 2);
  SetS(204, 6);
  SetS(104, 4);
  Run(sym::Enemy41AAttackCCommon, 1);
  EXPECT_EQ(S(200), 6);
  EXPECT_EQ(S(224), -9);
  Run(sym::Enemy41AAttackCCommon, 4);  // fans on frames 2 and 5
  ASSERT_EQ(shots_.size(), 40u);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(shots_[i].x, 52 * kPx);
    EXPECT_EQ(shots_[i].y, 64 * kPx);
    EXPECT_EQ(shots_[i].angle, 160 + 28 * i);
    EXPECT_EQ(shots_[10 + i].x, 148 * kPx);
    EXPECT_EQ(shots_[10 + i].angle, 352 - 28 * i);
    EXPECT_EQ(shots_[20 + i].angle, 159 + 28 * i);
    EXPECT_EQ(shots_[30 + i].angle, 353 - 28 * i);
  }
  EXPECT_EQ(shots_[0].kind, 25);
  EXPECT_EQ(shots_[0].speed, -9);
  EXPECT_EQ(shots_[20].speed, -8);
  EXPECT_EQ(shots_[0].state, 1);  // plain shots
  EXPECT_EQ(shots_[0].owner, object_);
  // Blocked fire takes no bullet; the fans still count on.
  SetWord(sym::NoFireTimer, 1);
  shots_.clear();
  Run(sym::Enemy41AAttackCCommon, 3);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(S(200), 3);
  EXPECT_EQ(S(220), -3);
}

TEST_P(TwinFanCommonAttack, OpenHatchSwingsAndLaunches) {
  if (Base()) GTEST_SKIP();
  // The burst's last fan with the latch set and the unit at rest opens the
  // hatch and starts the launcher.
  SetS(200, 1);
  SetS(192, 0);
  SetS(108, 1);
  SetS(104, 8);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy41AAttackCCommon, 1);
  EXPECT_EQ(S(84), 1);
  EXPECT_EQ(S(304), 1);
  ASSERT_EQ(listed_.size(), 1u);
  EXPECT_EQ(listed_[0].kind, 98u);
  EXPECT_EQ(listed_[0].y, 64 * kPx);
  EXPECT_EQ(listed_[0].w12, 96u);
  EXPECT_EQ(listed_[0].w16, 256u + 96);
  EXPECT_EQ(listed_[0].w20, 3u);
  // Fifteen opening steps, a frame each; the swing words then start.
  Run(sym::Enemy41AAttackCCommon, 15);
  EXPECT_EQ(S(84), 2);
  EXPECT_EQ(S(108), 0);
  EXPECT_EQ(S(244), 8);
  EXPECT_EQ(S(252), 8);
  EXPECT_EQ(S(260), 2);
  EXPECT_EQ(S(272), 1);  // the drawn frame index
  EXPECT_EQ(draws_, 1);
  // After the pause two swing steps nine frames apart, then the angle turns.
  Run(sym::Enemy41AAttackCCommon, 2);
  EXPECT_EQ(S(272), 2);
  Run(sym::Enemy41AAttackCCommon, 9);
  EXPECT_EQ(S(272), 3);
  EXPECT_EQ(S(264), 16);
  // Every fourth frame a launch, its sweep stepping back toward 256.
  EXPECT_EQ(listed_.size(), 7u);
  EXPECT_EQ(listed_[2].w16, 256u + 95);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TwinFanCommonAttack, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the walker's mode-2 attack ------------------------------------------------

enum WalkerWord : uint32_t {
  kWx = 4, kWy = 8, kWState = 40, kWShotCountdown = 52, kWBurst = 60, kWBurstSize = 64, kWSide = 68,
  kWAims = 72, kWFanCountdown = 80, kWFans = 88, kWFanCount = 96, kWVolleyCountdown = 104,
  kWVolleyShotCountdown = 112, kWShotsLeft = 120, kWVolleySize = 124, kWVolleySide = 164, kWGun = 168,
  kWSpread = 176, kWLeftSweep = 180, kWRightSweep = 184,
};

class WalkerCommonAttack : public PodToSweepLibraryTest {
 protected:
  WalkerCommonAttack() {
    SetW(kWx, 100 * kPx);
    SetW(kWy, 100 * kPx);
    SetWord(sym::VolleyStartWord, 0);
  }
};

TEST_P(WalkerCommonAttack, MuzzleShotsIgnoreTheNoFireWord) {
  if (Base()) GTEST_SKIP();
  SetWord(sym::NoFireTimer, 1);
  SetW(kWState, 0);
  SetW(kWBurst, 2);
  SetW(kWBurstSize, 2);
  SetW(kWShotCountdown, 0);
  SetW(kWSide, 0);
  Run(sym::Enemy41BAttackC, 1);
  ASSERT_EQ(shots_.size(), 1u);
  const Shot& s = shots_[0];
  EXPECT_EQ(s.kind, 19);
  EXPECT_EQ(s.x, 100 * kPx + 0xC0000);
  EXPECT_EQ(s.y, 100 * kPx - 0x200000);
  EXPECT_EQ(s.speed, 4);
  EXPECT_EQ(s.angle, 100);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.w26, 3);
  EXPECT_EQ(s.w28, -2);
  EXPECT_EQ(W(kWAims + 4), 100);  // the right muzzle's aim
  EXPECT_EQ(W(kWAims), 0);
}

TEST_P(WalkerCommonAttack, AimedTriplesThenTheStartWord) {
  if (Base()) GTEST_SKIP();
  SetW(kWState, 1);
  SetW(kWFanCountdown, 0);
  SetW(kWFans, 1);
  SetW(kWFanCount, 0);
  Run(sym::Enemy41BAttackC, 1);
  ASSERT_EQ(shots_.size(), 3u);
  const int32_t speeds[] = {-6, -14, -22};
  for (int i = 0; i < 3; ++i) {
    const Shot& s = shots_[i];
    EXPECT_EQ(s.kind, 18);
    EXPECT_EQ(s.x, 100 * kPx - 0xC0000);
    EXPECT_EQ(s.y, 100 * kPx - 0x100000);
    EXPECT_EQ(s.speed, speeds[i]);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.w18, 3);
    EXPECT_EQ(s.w20, 2);
    EXPECT_EQ(s.w22, 7);
    EXPECT_EQ(s.w24, 16);
  }
  EXPECT_EQ(W(kWState), 2);
  EXPECT_EQ(WordAt(sym::VolleyStartWord), Ambrel() ? 0u : 1u);
  // The set-up frame: the sweep pause, the spread word and the gun angle.
  Run(sym::Enemy41BAttackC, 1);
  EXPECT_EQ(W(kWState), 3);
  EXPECT_EQ(W(kWVolleyCountdown), 24);
  EXPECT_EQ(W(kWSpread), 16);
  EXPECT_EQ(W(kWGun), 256);
  // Blocked fire holds the triples back.
  SetWord(sym::NoFireTimer, 1);
  shots_.clear();
  SetW(kWState, 1);
  SetW(kWFanCountdown, 0);
  SetW(kWFans, 2);
  Run(sym::Enemy41BAttackC, 1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(W(kWFans), 1);
}

TEST_P(WalkerCommonAttack, SweepVolleys) {
  if (Base()) GTEST_SKIP();
  SetW(kWState, 3);
  SetW(kWShotsLeft, 0);
  SetW(kWVolleyCountdown, 0);
  SetW(kWVolleySize, 2);
  SetW(kWVolleyShotCountdown, 0);
  SetW(kWGun, 256);
  SetW(kWSpread, 16);
  SetW(kWVolleySide, 1);
  // The sweep starts and the gun turns toward the player by 2.
  Run(sym::Enemy41BAttackC, 1);
  EXPECT_EQ(W(kWLeftSweep), 84);
  EXPECT_EQ(W(kWRightSweep), -84);
  EXPECT_EQ(W(kWShotsLeft), 2);
  EXPECT_EQ(W(kWGun), (100 + 2000 + 256) & 0xFFFF);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::Enemy41BAttackC, 1);
  ASSERT_EQ(listed_.size(), 2u);
  EXPECT_EQ(listed_[0].kind, 57u);
  EXPECT_EQ(listed_[0].x, 100 * kPx - 0x180000);
  EXPECT_EQ(listed_[0].y, 100 * kPx + 0x200000);
  EXPECT_EQ(listed_[0].w12, object_);
  EXPECT_EQ(listed_[0].w16, 96u);
  EXPECT_EQ(listed_[0].w20, 84u + 256);
  EXPECT_EQ(listed_[1].w20, static_cast<uint32_t>(-84 + 256));
  EXPECT_EQ(listed_[1].w24, 0xFFFFFFFFu);
  // The twin shots go even with fire blocked; the spread does not.
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].x, 100 * kPx - 0x180000);
  EXPECT_EQ(shots_[0].angle, -84 + 327);
  EXPECT_EQ(shots_[1].x, 100 * kPx + 0x180000);
  EXPECT_EQ(shots_[1].angle, 84 - 13 + 198);
  for (const Shot& s : shots_) {
    EXPECT_EQ(s.kind, 18);
    EXPECT_EQ(s.speed, -6);
    EXPECT_EQ(s.w26, 3);
    EXPECT_EQ(s.w28, -2);
  }
  // Their template is the launch block with the owner at +0.
  ASSERT_EQ(templates_.size(), 2u);
  EXPECT_EQ(templates_[0], (std::vector<uint32_t>{object_, 0, object_, 96, static_cast<uint32_t>(-84 + 256),
                                                  0xFFFFFFFF, 0}));
  // The second volley ends the sweep: the side flips, the spread narrows.
  SetWord(sym::NoFireTimer, 0);
  shots_.clear();
  SetW(kWVolleyShotCountdown, 0);
  SetW(kWShotsLeft, 2);  // the first volley again, fire open: the spread
  Run(sym::Enemy41BAttackC, 1);
  ASSERT_EQ(shots_.size(), 6u);
  const int32_t speeds[] = {-12, -16, -20, -24}, ways[] = {32, 31, 32, 31};
  for (int i = 0; i < 4; ++i) {
    const Shot& s = shots_[2 + i];
    EXPECT_EQ(s.kind, Ambrel() ? 17 : 18);
    EXPECT_EQ(s.x, 100 * kPx);
    EXPECT_EQ(s.y, 100 * kPx + 0x340000);
    EXPECT_EQ(s.speed, speeds[i]);
    EXPECT_EQ(s.w16, Ambrel() ? 1 : 0);
    EXPECT_EQ(s.w18, ways[i]);
    EXPECT_EQ(s.w20, 16);
  }
  SetW(kWVolleyShotCountdown, 0);
  Run(sym::Enemy41BAttackC, 1);
  EXPECT_EQ(W(kWShotsLeft), 0);
  EXPECT_EQ(W(kWVolleySide), -1);
  EXPECT_EQ(W(kWSpread), 8);
}

TEST_P(WalkerCommonAttack, NoSpreadHighUpAndFullPool) {
  if (Base()) GTEST_SKIP();
  SetW(kWy, 0x0C0000 - 1);
  SetW(kWState, 3);
  SetW(kWShotsLeft, 2);
  SetW(kWVolleySize, 2);
  SetW(kWVolleyShotCountdown, 0);
  pool_full_ = true;
  Run(sym::Enemy41BAttackC, 1);
  EXPECT_EQ(shots_.size(), 2u);  // the twin shots only, no request
  EXPECT_FALSE(shots_[0].copied);
  EXPECT_EQ(listed_.size(), 2u);
  EXPECT_EQ(W(kWShotsLeft), 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, WalkerCommonAttack, testing::ValuesIn(AllBuilds()), BuildName);

// ---- the two-phase enemy's mode-2 motion ---------------------------------------

enum TwoPhaseWord : uint32_t {
  kTx = 4, kTy = 8, kTSecondPhase = 80, kTState = 116, kTVolleyDelay = 168, kTVolleyPeriod = 172,
  kTVolleysLeft = 176, kTVolleyAngle = 188, kTAngleStep = 192, kTShotSpeed = 196,
};

TEST_P(PodToSweepLibrary, TwoPhaseChildSpawnsFireEvenWhileFireIsHeld) {
  if (Base()) GTEST_SKIP() << "the base build fires through its firing family";
  SetW(kTx, 100 * kPx);
  SetW(kTy, 100 * kPx);
  SetW(kTState, 0);
  SetW(kTVolleysLeft, 2);
  SetW(kTVolleyDelay, 0);
  SetW(kTVolleyPeriod, 4);
  SetW(kTVolleyAngle, 320);
  SetW(kTAngleStep, -20);
  SetW(kTShotSpeed, 0);
  SetWord(sym::NoFireTimer, 1);
  Run(sym::WanderingTwinGun_AltMotionMode2, 1);
  ASSERT_EQ(listed_.size(), 1u);
  EXPECT_EQ(listed_[0].x, 100 * kPx);
  EXPECT_EQ(listed_[0].y, 84 * kPx);
  EXPECT_EQ(listed_[0].w12, 320u);
  EXPECT_EQ(listed_[0].w16, object_);
  EXPECT_EQ(W(kTVolleyAngle), 300);
  EXPECT_EQ(W(kTVolleysLeft), 1);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].kind, 61);
  EXPECT_EQ(shots_[0].y, 84 * kPx);
  EXPECT_EQ(shots_[0].speed, -1);
  EXPECT_EQ(shots_[0].angle, 100);
  // The template goes in by hand: the flag at +32 and the owner at +36.
  EXPECT_EQ(Peek<uint8_t>(last_entry_), 2u);
  EXPECT_EQ(Peek<int16_t>(last_entry_ + 26), 4);
  EXPECT_EQ(Peek<int16_t>(last_entry_ + 28), -3);
  EXPECT_EQ(Peek<uint32_t>(last_entry_ + 32), 1u);
  EXPECT_EQ(Peek<uint32_t>(last_entry_ + 36), object_);
  EXPECT_TRUE(templates_.empty());
  // The second phase spawns no more; a full pool writes nothing.
  SetW(kTSecondPhase, 1);
  Run(sym::WanderingTwinGun_AltMotionMode2, 5);
  EXPECT_EQ(listed_.size(), 1u);
  SetW(kTSecondPhase, 0);
  pool_full_ = true;
  Run(sym::WanderingTwinGun_AltMotionMode2, 5);
  EXPECT_EQ(shots_.size(), 2u);
  EXPECT_EQ(W(kTVolleysLeft), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PodToSweepLibrary, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
