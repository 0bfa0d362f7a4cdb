// The turning cruiser and the burst gunner: their inits by game mode and
// player-state byte, the script events, the updates with the sight rule,
// the firing band and the anchor's channel, the draws by heading sector and
// facing, the firing routines' bursts, the destruction with its spawns and
// seed steps, a row per library where the libraries differ, and the mends:
// a full heap or hit list, and a facing outside the gunner's five sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module::scripted_unit_tests::cruiser_gunner {
namespace {

// The turning cruiser's work area.
namespace tc {
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kDirection = 16, kAnimDelay = 20, kAnimPeriod = 24, kFrame = 28,
                   kWait = 32, kWaitPeriod = 36, kShotDelay = 40, kShotPeriod = 44, kLeft = 48, kBurst = 52,
                   kBurstHeading = 56, kSpread = 60, kShotSpeed = 64, kStrength = 68, kMax = 72, kColour = 76,
                   kHitCount = 80, kSeen = 84, kBand = 88, kLayer = 92, kEntry = 96, kKillerWord = 104, kKiller = 108;
}  // namespace tc

// The burst gunner's work area.
namespace bg {
constexpr uint32_t kX = 4, kY = 8, kAnchorX = 12, kAnchorY = 16, kSpeed = 20, kDirection = 24, kFacing = 28,
                   kAnimDelay = 44, kAnimPeriod = 48, kFrame = 52, kWait = 56, kWaitPeriod = 60, kShotDelay = 64,
                   kShotPeriod = 68, kLeft = 72, kBurst = 76, kAngle = 80, kStep = 84, kStrength = 92, kMax = 100,
                   kColour = 104, kHitCount = 108, kSeen = 112, kLayer = 116, kKind = 120, kEntry = 132,
                   kKillerWord = 140, kKiller = 144;
}  // namespace bg

// The scripted units' fixture with the firing routines' doubles recording
// every argument (the gunner's bullet call takes eleven), the spawner's
// class word and draw order base, and a course for the script's first
// step.
class UnitsTest : public ScriptedUnitTest {
 protected:
  explicit UnitsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    Poke<uint32_t>(object_ + kClassWord, 0x77);
    Poke<int32_t>(object_ + kOffset, 10);
    script_.speed = 3;
    script_.angle = 256;
    for (CodeSymbol fire : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant6}) {
      RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
        Fired shot{Addr(fire), {}};
        for (unsigned k = 0; k < 11; ++k) {
          shot.args[k] = static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, k));
        }
        fired_.push_back(shot);
      });
    }
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  }

  // Bullet arguments: shooter, kind, x, y, speed, angle, then the rest.
  struct Fired {
    uint32_t routine;
    uint32_t args[11];
  };

  uint32_t Start(CodeSymbol init, uint32_t mode = 0, uint8_t state = 1) {
    RunInit(init, mode, state);
    return work_;
  }
  void ClearLogs() {
    ScriptedUnitTest::ClearLogs();
    fired_.clear();
  }
  uint32_t Tally() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }

  std::vector<Fired> fired_;
};

// ============================================================================
// What both types share
// ============================================================================

// The two types' inits, hit routines and strength words.
struct UnitType {
  CodeSymbol init, on_hit;
  uint32_t strength;
};
const UnitType kUnitTypes[] = {{sym::TurningCruiserInit, sym::TurningCruiserOnHit, tc::kStrength},
                               {sym::BurstGunnerInit, sym::BurstGunnerOnHit, bg::kStrength}};

// Without room in the heap or a hit target the object leaves before its
// routines are set.
TEST_F(UnitsTest, InitWithoutWorkAreaOrTargetLeaves) {
  for (const UnitType& type : kUnitTypes) {
    SCOPED_TRACE(Addr(type.init));
    ExpectInitLeavesWithoutRoom([&] { Start(type.init); });
  }
}

// A hit that brings the strength to 0 destroys the unit; one on a unit at
// 0 or below changes nothing.
TEST_F(UnitsTest, HitTakesStrength) {
  const struct {
    int32_t strength, damage;
    uint32_t result;
    int32_t after;
  } rows[] = {{10, 9, 1, 1}, {10, 10, 0, 0}, {10, 25, 0, -15}, {0, 5, 1, 0}, {-3, 5, 1, -3}};
  for (const UnitType& type : kUnitTypes) {
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << Addr(type.init) << ": " << r.strength << "-" << r.damage);
      FreeHeaps();
      Start(type.init);
      ClearLogs();
      SetWorkWord(type.strength, U(r.strength));
      EXPECT_EQ(Call<uint32_t>(type.on_hit, Hit(r.damage), 0u, work_), r.result);
      EXPECT_EQ(SW(work_, type.strength), r.after);
      EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.result == 0 ? 0u : 1u);
    }
  }
}

// ============================================================================
// The turning cruiser
// ============================================================================

class CruiserTest : public UnitsTest {
 protected:
  explicit CruiserTest(const BuildDescriptor& build = kSelaRuzareraBuild) : UnitsTest(build) {}
  uint32_t Start(uint32_t mode = 0, uint8_t state = 1) {
    return UnitsTest::Start(sym::TurningCruiserInit, mode, state);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::TurningCruiserOnHit, hit, 0u, work_); }
  void Update() { Call(sym::TurningCruiserUpdate, object_); }
};

TEST_F(CruiserTest, InitSetsUpTheCruiser) {
  uint32_t seed = Seed();
  const uint32_t frame = InlineDraw(seed) % 6;
  const uint32_t wait = RandomDraw(seed, 15) + 16;
  Start(0);
  EXPECT_EQ(W(work_, 0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 0u);
  EXPECT_EQ(WorkWord(tc::kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(tc::kY), U(200 * kPx));
  // The script's first step set the course.
  EXPECT_EQ(WorkWord(tc::kSpeed), 3u);
  EXPECT_EQ(WorkWord(tc::kDirection), 256u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::TurningCruiserAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);

  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
  EXPECT_EQ(WorkWord(tc::kEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::TurningCruiserOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 18u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + 4);

  EXPECT_EQ(WorkWord(tc::kLayer), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 82u);
  EXPECT_EQ(WorkWord(tc::kAnimPeriod), 2u);
  EXPECT_EQ(WorkWord(tc::kFrame), frame);
  EXPECT_EQ(WorkWord(tc::kWait), wait);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::TurningCruiserUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::TurningCruiserDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::RemoveEntry96Twin1));
}

TEST_F(CruiserTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t pace;
    int32_t wait;  // mode 0: less the draw
    int32_t wait_period, shot_period, burst, shot_speed, strength;
    CodeSymbol routine;
  };
  const Row rows[] = {
      // 3 x 100 >> 4 = 18, 100 >> 3 = 12.
      {0, 1, 100, 16, 52 - 18, 4, 1, -6, 320, sym::TurningCruiserFireMode0},
      {1, 0, 100, 64 - 18, 36 - 12, 0, 1, 0, 320, sym::TurningCruiserFireMode1},
      {2, 1, 100, 64 - 18, 38 - 12, 0, 1, 0, 320, sym::TurningCruiserFireMode2},
      {2, 0, 100, 64, 16, 0, 1, 0, 320, sym::TurningCruiserFireMode2},
      // The shifts are logical: a pace with its top bit set.
      {1, 1, 0x80000000u, 64 - 0x08000000, 36 - 0x10000000, 0, 1, 0, 320, sym::TurningCruiserFireMode1},
      {3, 1, 100, 0, 0, 0, 0, 0, 0, sym::TurningCruiserInit},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state) << "/" << r.pace);
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, Addr(sym::TurningCruiserInit));
    SetWord(sym::DifficultyLevel, r.pace);
    uint32_t seed = Seed();
    InlineDraw(seed);
    const int32_t draw = r.mode == 0 ? static_cast<int32_t>(RandomDraw(seed, 15)) : 0;
    Start(r.mode, r.state);
    EXPECT_EQ(SW(work_, tc::kWait), r.wait + draw);
    EXPECT_EQ(SW(work_, tc::kWaitPeriod), r.wait_period);
    EXPECT_EQ(SW(work_, tc::kShotPeriod), r.shot_period);
    EXPECT_EQ(SW(work_, tc::kBurst), r.burst);
    EXPECT_EQ(SW(work_, tc::kShotSpeed), r.shot_speed);
    EXPECT_EQ(SW(work_, tc::kStrength), r.strength);
    EXPECT_EQ(SW(work_, tc::kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.routine));
    EXPECT_EQ(Seed(), seed);
  }
}

TEST_F(CruiserTest, AnimEventSetsTheCourseAndHittable) {
  Start(0);
  const struct {
    uint32_t event;
    int32_t speed, angle;
    uint32_t want_speed, hittable;
  } rows[] = {{5, 6, 511, 6, 0}, {0, 6, 512, 0, 0}, {4, 7, -1, 7, 1}, {3, 2, 20, 2, 1}};
  for (const auto& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::TurningCruiserAnimEvent, r.event, U(r.speed), U(r.angle), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(tc::kDirection), U(r.angle));
    EXPECT_EQ(WorkWord(tc::kSpeed), r.want_speed) << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable) << r.event;
  }
}

// Inside the visible area the cruiser has been seen; the first frame
// outside after that it leaves. The bounds are strict.
TEST_F(CruiserTest, UpdateLeavesOnlyAfterBeingSeen) {
  const struct {
    int32_t x, y;
    uint32_t seen;
    bool inside;
  } rows[] = {
      {100 * kPx, -16 * kPx + 1, 0, true}, {100 * kPx, -16 * kPx, 1, false},   {100 * kPx, 336 * kPx - 1, 1, true},
      {100 * kPx, 336 * kPx, 1, false},    {-56 * kPx + 1, 10 * kPx, 1, true}, {-56 * kPx, 10 * kPx, 1, false},
      {296 * kPx - 1, 10 * kPx, 1, true},  {296 * kPx, 10 * kPx, 1, false},    {296 * kPx, 10 * kPx, 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " seen " << r.seen);
    FreeHeaps();
    Start(0);
    ClearLogs();
    SetWorkWord(tc::kSpeed, 0);
    SetWorkWord(tc::kX, U(r.x));
    SetWorkWord(tc::kY, U(r.y));
    SetWorkWord(tc::kSeen, r.seen);
    SetWorkWord(tc::kFrame, 3);
    Update();
    const bool left = !r.inside && r.seen != 0;
    EXPECT_EQ(WorkWord(tc::kSeen), r.inside ? 1u : r.seen);
    EXPECT_EQ(Enlisted(), left ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), left ? 0u : 1u);
    // A cruiser that left does not animate.
    EXPECT_EQ(WorkWord(tc::kFrame), left ? 3u : 4u);
  }
  // The layer's horizontal offset moves the area.
  FreeHeaps();
  Start(0);
  SetGameWord(224 + 4 * 1, U(-10 * kPx));
  SetWorkWord(tc::kSpeed, 0);
  SetWorkWord(tc::kX, U(-46 * kPx));
  SetWorkWord(tc::kSeen, 1);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(CruiserTest, UpdateMovesAlongItsHeadingWithTheLayer) {
  Start(0);
  SetWorkWord(tc::kDirection, 512 + 128);  // the low 9 bits: along +x
  SetWorkWord(tc::kSpeed, 2);
  Update();
  EXPECT_EQ(SW(work_, tc::kX), 100 * kPx + 2 * GameSine(128));
  EXPECT_EQ(SW(work_, tc::kY), 200 * kPx);
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(scroll[0].r[0], 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + 4);
  EXPECT_EQ(scroll[0].r[2], work_ + 4);
  EXPECT_EQ(scroll[0].r[3], work_ + 8);
}

// Either coordinate inside its range enters the band; x is compared
// unsigned, so a negative x is outside.
TEST_F(CruiserTest, FiringBand) {
  const struct {
    int32_t x, y;
    uint32_t band;
  } rows[] = {
      {0, 330 * kPx, 1}, {240 * kPx, -2 * kPx, 1},  {240 * kPx + 1, 330 * kPx, 0}, {-1, 330 * kPx, 0},
      {-1, 0, 1},        {-30 * kPx, 320 * kPx, 1}, {-30 * kPx, 320 * kPx + 1, 0}, {250 * kPx, -1, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Start(0);
    SetWorkWord(tc::kSpeed, 0);
    SetWorkWord(tc::kX, U(r.x));
    SetWorkWord(tc::kY, U(r.y));
    Update();
    EXPECT_EQ(WorkWord(tc::kBand), r.band) << r.x << "," << r.y;
  }
}

TEST_F(CruiserTest, UpdateAnimatesAndTints) {
  Start(0);
  SetWorkWord(tc::kSpeed, 0);
  SetWorkWord(tc::kFrame, 7);
  SetWorkWord(tc::kAnimDelay, 0);
  Update();
  EXPECT_EQ(WorkWord(tc::kFrame), 0u);
  EXPECT_EQ(WorkWord(tc::kAnimDelay), 2u);

  // The first hit frame flashes: the count after the hit is tested.
  ExpectTints({0, tc::kStrength, tc::kMax, tc::kHitCount, tc::kColour, FlashCount::kAfter}, [&] { Update(); });
}

// The heading sector picks the sprite set; the sector is centred on its
// heading (the +8), and a heading word past 511 keeps its low bits.
TEST_F(CruiserTest, DrawByHeadingSector) {
  Start(0);
  for (uint32_t k = 0; k < 16; ++k) {
    Poke<uint32_t>(Addr(sym::TurningCruiserHeadingSets) + 4 * k, ((2 * k + 1) << 16) | (2 * k + 2));
  }
  SetGameWord(160, U(10 * kPx + 0x8000));  // whole pixels only
  SetGameWord(164, U(-20 * kPx - 0x8000));
  SetWorkWord(tc::kFrame, 5);
  const struct {
    int32_t heading;
    uint32_t sector;
  } rows[] = {{0, 0}, {7, 0}, {8, 1}, {487, 30}, {488, 31}, {503, 31}, {504, 0}, {512 + 40, 3}, {-8, 0}, {-9, 31}};
  for (const auto& r : rows) {
    SetWorkWord(tc::kDirection, U(r.heading));
    drawn_.clear();
    const uint32_t tally = Tally();
    Call(sym::TurningCruiserDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, 13019 + 8 * (r.sector + 1) + 5) << r.heading;
    EXPECT_EQ(drawn_[0].x, 90 * kPx);
    EXPECT_EQ(drawn_[0].y, 220 * kPx);
    EXPECT_EQ(drawn_[0].layer, 92u);
    EXPECT_EQ(Colour(drawn_[0]), kEntryColour);  // the tint is not drawn
    EXPECT_EQ(drawn_[1].id, 409u);
    EXPECT_EQ(drawn_[1].x, 90 * kPx);
    EXPECT_EQ(drawn_[1].y, 216 * kPx);
    EXPECT_EQ(drawn_[1].layer, 91u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02214000u);
    EXPECT_EQ(Colour(drawn_[1]), 0xFF1010u);
    EXPECT_EQ(Tally(), tally + 1);
  }
  // No glow entry: nothing flagged or counted.
  draw_fails_ = true;
  const uint32_t tally = Tally();
  Call(sym::TurningCruiserDraw, object_);
  EXPECT_EQ(Tally(), tally);
}

// ---- firing ----------------------------------------------------------------

class CruiserFireTest : public CruiserTest {
 protected:
  void Ready(uint32_t mode, uint8_t state) {
    Start(mode, state);
    SetWorkWord(tc::kBand, 1);
    SetWorkWord(tc::kDirection, 77);
    aim_ = 0x57;
    ClearLogs();
  }
  void Fire(CodeSymbol routine) { Call(routine, object_); }
};

// Mode 2: the burst starts when the wait runs out, and its shot comes the
// next frame: a fan toward the nearest of 16 directions.
TEST_F(CruiserFireTest, Mode2Bursts) {
  const struct {
    uint8_t state;
    int32_t y;
    uint32_t clear;
    int32_t start_speed;
    bool fires;
    uint32_t count, spacing;
  } rows[] = {
      {1, 112 * kPx, 1, -16, true, 5, 40}, {1, 112 * kPx - 1, 1, -16, false, 0, 0}, {1, 200 * kPx, 0, -16, false, 0, 0},
      {0, 192 * kPx, 1, -34, true, 1, 48}, {0, 192 * kPx - 1, 1, -34, false, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.state) << " y " << r.y);
    FreeHeaps();
    Ready(2, r.state);
    SetWorkWord(tc::kWait, 0);
    SetWorkWord(tc::kY, U(r.y));
    clear_ = r.clear;
    Fire(sym::TurningCruiserFireMode2);
    EXPECT_EQ(SW(work_, tc::kWait), SW(work_, tc::kWaitPeriod));
    EXPECT_EQ(WorkWord(tc::kLeft), 1u);
    EXPECT_EQ(SW(work_, tc::kShotSpeed), r.start_speed);
    EXPECT_TRUE(fired_.empty());

    Fire(sym::TurningCruiserFireMode2);
    EXPECT_EQ(WorkWord(tc::kLeft), 0u);
    EXPECT_EQ(WorkWord(tc::kBurstHeading), 77u);
    EXPECT_EQ(WorkWord(tc::kShotDelay), 0u);
    ASSERT_EQ(fired_.size(), r.fires ? 1u : 0u);
    const bool spreads = r.fires && r.state != 0;
    EXPECT_EQ(WorkWord(tc::kSpread), spreads ? 32u : 0u);
    EXPECT_EQ(SW(work_, tc::kShotSpeed), r.start_speed + (spreads ? 4 : 0));
    if (!r.fires) continue;
    const Fired& s = fired_[0];
    EXPECT_EQ(s.routine, Addr(sym::FireEnemyBullet));
    const uint32_t want[] = {object_, 48, 100 * kPx, U(r.y), U(r.start_speed), 0x60, r.count, r.spacing, 1};
    for (unsigned k = 0; k < 9; ++k) EXPECT_EQ(s.args[k], want[k]) << k;
  }
  // Outside the band nothing counts.
  FreeHeaps();
  Ready(2, 1);
  SetWorkWord(tc::kBand, 0);
  SetWorkWord(tc::kWait, 0);
  Fire(sym::TurningCruiserFireMode2);
  EXPECT_EQ(WorkWord(tc::kWait), 0u);
  EXPECT_EQ(WorkWord(tc::kLeft), 0u);
}

// Mode 1: one checked shot, none under the player-state rules, whose burst
// is spent all the same and whose next shot waits 5 frames more.
TEST_F(CruiserFireTest, Mode1Bursts) {
  for (uint8_t state : {1, 0}) {
    FreeHeaps();
    Ready(1, state);
    SetWorkWord(tc::kWait, 0);
    Fire(sym::TurningCruiserFireMode1);
    EXPECT_EQ(SW(work_, tc::kShotSpeed), -16);
    EXPECT_EQ(WorkWord(tc::kLeft), 1u);
    Fire(sym::TurningCruiserFireMode1);
    EXPECT_EQ(WorkWord(tc::kLeft), 0u);
    EXPECT_EQ(WorkWord(tc::kShotDelay), state ? 0u : 5u);
    EXPECT_EQ(WorkWord(tc::kSpread), 32u);
    EXPECT_EQ(SW(work_, tc::kShotSpeed), -12);
    ASSERT_EQ(fired_.size(), state ? 1u : 0u);
    if (state) {
      EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletChecked));
      const uint32_t want[] = {object_, 48, 100 * kPx, 200 * kPx, U(-16), 0x60, 2};
      for (unsigned k = 0; k < 7; ++k) EXPECT_EQ(fired_[0].args[k], want[k]) << k;
    }
  }
}

// Mode 0: bursts start on frames whose counter is a multiple of 16; under
// the player-state rules a shot passes one draw of 0 to 8.
TEST_F(CruiserFireTest, Mode0Bursts) {
  Ready(0, 1);
  SetWord(sym::StageFrameCounter, 17);
  Fire(sym::TurningCruiserFireMode0);
  EXPECT_EQ(WorkWord(tc::kLeft), 0u);
  SetWord(sym::StageFrameCounter, 32);
  SetWorkWord(tc::kWait, 5);
  Fire(sym::TurningCruiserFireMode0);
  EXPECT_EQ(WorkWord(tc::kLeft), 1u);
  EXPECT_EQ(WorkWord(tc::kWait), WorkWord(tc::kWaitPeriod));
  Fire(sym::TurningCruiserFireMode0);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletChecked));
  const uint32_t want[] = {object_, 53, 100 * kPx, 200 * kPx, U(-6), 0x57, 0};
  for (unsigned k = 0; k < 7; ++k) EXPECT_EQ(fired_[0].args[k], want[k]) << k;
  EXPECT_EQ(WorkWord(tc::kShotDelay), 4u);

  // Seeds whose draw is 0 and not 0.
  uint32_t zero = 1, other = 1;
  for (uint32_t s = 1; s < 200; ++s) {
    uint32_t t = s;
    (RandomDraw(t, 8) == 0 ? zero : other) = s;
  }
  const struct {
    uint32_t seed, area, clear;
    bool fires, draws;
  } rows[] = {
      {zero, 1, 1, true, true}, {other, 1, 1, false, true}, {zero, 0, 1, false, false}, {zero, 1, 0, false, false}};
  for (const auto& r : rows) {
    FreeHeaps();
    Ready(0, 0);
    SetWorkWord(tc::kLeft, 1);
    window_ = r.area;
    clear_ = r.clear;
    SetWord(sym::RandomSeed, r.seed);
    Fire(sym::TurningCruiserFireMode0);
    EXPECT_EQ(WorkWord(tc::kLeft), 0u);
    EXPECT_EQ(Seed(), r.draws ? NextSeed(r.seed) : r.seed);
    ASSERT_EQ(fired_.size(), r.fires ? 1u : 0u) << r.seed;
    if (r.fires) {
      EXPECT_EQ(fired_[0].args[4], U(-6 - 15));
    }
  }
}

// ---- hits --------------------------------------------------------------------

TEST_F(CruiserTest, DestructionThrowsItsPieces) {
  Start(0);
  Poke<int32_t>(object_ + kDepthB, 40);
  Poke<int32_t>(object_ + kOffsetB, 3);
  SetWorkWord(tc::kX, U(50 * kPx));
  SetWorkWord(tc::kY, U(60 * kPx));
  SetWorkWord(tc::kStrength, 5);
  ClearLogs();
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(5, attacker);
  uint32_t seed = Seed();
  const uint32_t v1 = InlineDraw(seed), v2 = InlineDraw(seed), v3 = InlineDraw(seed);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(tc::kKillerWord), 0x1000u + 20);
  EXPECT_EQ(WorkWord(tc::kKiller), attacker);
  ExpectKillWords(kSelaRuzareraBuild);

  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[1], 93u);
  const auto award = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(award.size(), 1u);
  EXPECT_EQ(award[0].r[1], hit);
  EXPECT_EQ(award[0].r[2], 760u);

  // Fragments at 40 + 3 + 2, the explosion and the effect on the base
  // order 82 + 10.
  const struct {
    CodeSymbol routine;
    uint32_t kind;
    int32_t depth;
  } order[] = {{sym::SpawnPooledEffect, 0, 44},  {sym::SpawnPooledEffect, 0, 44},  {sym::SpawnPooledEffect, 0, 44},
               {sym::SpawnPooledEffect, 0, 44},  {sym::SpawnDelayedEffect, 5, 45}, {sym::SpawnDelayedEffect, 1, 45},
               {sym::SpawnDelayedEffect, 4, 45}, {sym::SpawnLayerSprite, 1, 90},   {sym::SpawnEffect, 2, 91}};
  ASSERT_EQ(effect_spawns_.size(), std::size(order));
  for (size_t k = 0; k < effect_spawns_.size(); ++k) {
    EXPECT_EQ(effect_spawns_[k].routine, Addr(order[k].routine)) << k;
    EXPECT_EQ(effect_spawns_[k].kind, order[k].kind) << k;
    EXPECT_EQ(effect_spawns_[k].depth, order[k].depth) << k;
    EXPECT_EQ(effect_spawns_[k].x, 50 * kPx) << k;
    EXPECT_EQ(effect_spawns_[k].y, 60 * kPx) << k;
  }
  EXPECT_EQ(effect_spawns_[7].kind_word, 1u);
  EXPECT_EQ(effect_spawns_[7].number_word, 90u);
  EXPECT_EQ(effect_spawns_[8].kind_word, 2u);
  EXPECT_EQ(effect_spawns_[8].number_word, 91u);

  const struct {
    uint32_t record, flags, delay, alpha;
    int32_t speed;
    uint32_t angle;
  } pieces[] = {{effect_spawns_[4].record, 8, 0, 0, 4, v1 % 9 + 508},
                {effect_spawns_[5].record, 10, 2, 96, 12, (v2 >> 5) & 0x1F8},
                {effect_spawns_[6].record, 2, 4, 128, 24, (v3 >> 5) & 0x1F8}};
  for (const auto& p : pieces) {
    EXPECT_EQ(Peek<uint32_t>(p.record + 100), p.flags);
    EXPECT_EQ(Peek<uint32_t>(p.record + 112), p.delay);
    EXPECT_EQ(Peek<uint32_t>(p.record + 140), p.alpha);
    EXPECT_EQ(Peek<uint32_t>(p.record + 144), 1u);
    EXPECT_EQ(Peek<int32_t>(p.record + 104), p.speed);
    EXPECT_EQ(Peek<uint32_t>(p.record + 108), p.angle);
    EXPECT_EQ(Peek<int32_t>(p.record + 36), GameSine(p.angle) * p.speed);
    EXPECT_EQ(Peek<int32_t>(p.record + 40), GameSine(p.angle + 128) * p.speed);
  }
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].r[0], effect_spawns_[4].record);
  EXPECT_EQ(links[1].r[0], effect_spawns_[6].record);
  const uint64_t link_words[] = {0, 0x1000 + 20, attacker, 0x1000 + 164, 0x1000 + 176};
  for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(links[1].r[1 + k], link_words[k]) << k;
  EXPECT_EQ(Peek<uint8_t>(effect_spawns_[7].record + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[8].record + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// Full pools: nothing is written to a missing piece, the seed still moves
// once per fragment and the links are still asked for.
TEST_F(CruiserTest, DestructionWithFullPools) {
  Start(0);
  SetWorkWord(tc::kStrength, 1);
  ClearLogs();
  spawners_full_ = true;
  const uint32_t seed = Seed();
  EXPECT_EQ(OnHit(Hit(1)), 0u);
  EXPECT_EQ(Seed(), Steps(seed, 3));
  EXPECT_EQ(effect_spawns_.size(), 9u);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].r[0], 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// A kill that chains (mode 1 and a scorer's chain word) leaves no effect.
TEST_F(CruiserTest, ChainedKillLeavesNoEffect) {
  const struct {
    uint32_t mode;
    bool attacker, effect;
  } rows[] = {{1, true, false}, {1, false, true}, {0, true, true}, {2, true, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Start(r.mode);
    SetWorkWord(tc::kStrength, 1);
    ClearLogs();
    OnHit(Hit(1, r.attacker ? NumberedAttacker() : 0));
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.effect ? 1u : 0u) << r.mode << r.attacker;
  }
}

// ---- the other libraries -------------------------------------------------------

class CruiserBuildTest : public CruiserTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CruiserBuildTest() : CruiserTest(*GetParam()) {}
  bool Base() const { return IsBase(*GetParam()); }
};

TEST_P(CruiserBuildTest, LibraryRules) {
  // Every library fires through these routines (the common build's forms
  // outside the base library); only the base library has the player-state
  // rule of the mode-2 waits.
  for (CodeSymbol s : {sym::TurningCruiserFireMode0, sym::TurningCruiserFireMode1, sym::TurningCruiserFireMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  SetWord(sym::DifficultyLevel, 0);
  Start(2, 0);
  EXPECT_EQ(WorkWord(tc::kWaitPeriod), Base() ? 16u : 38u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(sym::TurningCruiserFireMode2));

  // The view position and the layers' offsets lie where the library keeps
  // them.
  const GameBlock game(game_block_);
  game.view_x() = 10 * kPx;
  game.view_y() = 20 * kPx;
  SetWorkWord(tc::kDirection, 0);
  SetWorkWord(tc::kFrame, 0);
  drawn_.clear();
  Call(sym::TurningCruiserDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, U(13019 + SpriteShift(*GetParam())));
  EXPECT_EQ(drawn_[0].x, 90 * kPx);
  EXPECT_EQ(drawn_[0].y, 180 * kPx);
  EXPECT_EQ(drawn_[1].id, 409u);

  game.layer_x_offset(1) = -10 * kPx;
  SetWorkWord(tc::kSpeed, 0);
  SetWorkWord(tc::kX, U(-50 * kPx));  // inside but for the offset
  SetWorkWord(tc::kSeen, 1);
  Update();
  EXPECT_EQ(Enlisted(), 1u);

  // The kill: the library's attacker words and link form; in the ambrel
  // libraries a mode-2 chain leaves no effect either.
  SetWorkWord(tc::kStrength, 1);
  ClearLogs();
  OnHit(Hit(1, NumberedAttacker()));
  ExpectKillWords(*GetParam());
  const bool two_words = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size(), two_words ? 2u : 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), two_words ? 0u : 2u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), IsAmbrel(*GetParam()) ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, CruiserBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ============================================================================
// The burst gunner
// ============================================================================

class GunnerTest : public UnitsTest {
 protected:
  explicit GunnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : UnitsTest(build) {}
  uint32_t Start(uint32_t mode = 0, uint8_t state = 1) { return UnitsTest::Start(sym::BurstGunnerInit, mode, state); }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::BurstGunnerOnHit, hit, 0u, work_); }
  void Update() { Call(sym::BurstGunnerUpdate, object_); }
  // The y offset of motion channel k.
  void SetChannelY(uint32_t k, int32_t y) { Poke<int32_t>(Addr(sym::MotionChannelTable) + 176 + 8 * k + 4, y); }
  uint32_t StepPair(uint32_t k) { return Addr(sym::MotionChannelTable) + 8 * k; }
};

TEST_F(GunnerTest, InitSetsUpTheGunner) {
  uint32_t seed = Seed();
  const uint32_t frame = InlineDraw(seed) % 6;
  script_.angle = 512 + 320;
  Start(0);
  EXPECT_EQ(W(work_, 0), object_);
  // The spawner's class word stays.
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 0x77u);
  EXPECT_EQ(WorkWord(bg::kEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::BurstGunnerOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 0u);
  const uint32_t reach[] = {32, 32, 24, 18};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), reach[k]) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + 4);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::BurstGunnerAnimEvent));
  // A heading word past 511 stops the gunner; its facing is the low bits.
  EXPECT_EQ(WorkWord(bg::kSpeed), 0u);
  EXPECT_EQ(WorkWord(bg::kFacing), 320u);
  EXPECT_EQ(WorkWord(bg::kAnimPeriod), 4u);
  EXPECT_EQ(WorkWord(bg::kFrame), frame);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::BurstGunnerUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::BurstGunnerDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy42CReleaseTwin));
}

// Layer 3 (index 2) draws deeper; kinds 9 and 10 start their position
// above the anchor by their channel's offset.
TEST_F(GunnerTest, InitLayerDepthAndChannel) {
  SetChannelY(9, 7 * kPx);
  SetChannelY(10, 11 * kPx);
  const struct {
    int32_t variant;
    uint32_t kind;
    uint32_t layer, depth;
    int32_t drop;
  } rows[] = {{0, 9, 0, 70, 7}, {2, 10, 1, 70, 11}, {3, 8, 2, 82, 0}, {4, 11, 3, 70, 0}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kVariant, r.variant);
    Poke<uint32_t>(object_ + kSide, r.kind);
    Start(0);
    EXPECT_EQ(WorkWord(bg::kLayer), r.layer) << r.variant;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.variant;
    EXPECT_EQ(WorkWord(bg::kKind), r.kind);
    EXPECT_EQ(SW(work_, bg::kAnchorY), 200 * kPx);
    EXPECT_EQ(SW(work_, bg::kY), (200 - r.drop) * kPx) << r.kind;
  }
}

TEST_F(GunnerTest, InitByGameModeAndPlayerState) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t wait, wait_period, shot_period, burst, strength;
    CodeSymbol routine;
  } rows[] = {
      {0, 0, 64, 32, 8, 2, 640, sym::BurstGunnerFireMode0}, {1, 0, 64, 32, 4, 4, 640, sym::BurstGunnerFireMode1},
      {2, 1, 64, 32, 4, 4, 640, sym::BurstGunnerFireMode2}, {2, 0, 64, 64, 16, 2, 640, sym::BurstGunnerFireMode2},
      {3, 1, 0, 0, 0, 0, 0, sym::BurstGunnerInit},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, Addr(sym::BurstGunnerInit));
    Start(r.mode, r.state);
    EXPECT_EQ(SW(work_, bg::kWait), r.wait);
    EXPECT_EQ(SW(work_, bg::kWaitPeriod), r.wait_period);
    EXPECT_EQ(SW(work_, bg::kShotPeriod), r.shot_period);
    EXPECT_EQ(SW(work_, bg::kBurst), r.burst);
    EXPECT_EQ(SW(work_, bg::kStrength), r.strength);
    EXPECT_EQ(SW(work_, bg::kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.routine));
  }
}

// The anchor moves and rides its layer; the position follows it, kinds 9
// and 10 lifted by their channel.
TEST_F(GunnerTest, UpdateMovesTheAnchor) {
  SetChannelY(10, 5 * kPx);
  Poke<uint32_t>(object_ + kSide, 10);
  Start(0);
  SetWorkWord(bg::kDirection, 0);  // along +y
  SetWorkWord(bg::kSpeed, 3);
  SetChannelY(10, 6 * kPx);
  Update();
  EXPECT_EQ(SW(work_, bg::kAnchorX), 100 * kPx);
  EXPECT_EQ(SW(work_, bg::kAnchorY), 200 * kPx + 3 * GameSine(128));
  EXPECT_EQ(SW(work_, bg::kX), 100 * kPx);
  EXPECT_EQ(SW(work_, bg::kY), 194 * kPx + 3 * GameSine(128));
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + 12);
  EXPECT_EQ(scroll[0].r[3], work_ + 16);
}

// The sight rule tests the position, not the anchor; the body animates only
// while the gunner moves.
TEST_F(GunnerTest, UpdateSightAndAnimation) {
  const struct {
    int32_t y;
    uint32_t seen;
    int32_t speed;
    uint32_t frame, delay;
    uint32_t want_frame;
    bool left;
  } rows[] = {
      {336 * kPx - 1, 1, 1, 5, 0, 0, false}, {336 * kPx, 1, 1, 5, 0, 5, true},  {-16 * kPx, 0, 1, 2, 0, 3, false},
      {100 * kPx, 0, 0, 2, 0, 2, false},     {100 * kPx, 0, 1, 2, 1, 2, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << " speed " << r.speed);
    FreeHeaps();
    Start(0);
    ClearLogs();
    SetWorkWord(bg::kDirection, 0);
    SetWorkWord(bg::kSpeed, U(r.speed));
    SetWorkWord(bg::kAnchorY, U(r.y - r.speed * GameSine(128)));
    SetWorkWord(bg::kSeen, r.seen);
    SetWorkWord(bg::kFrame, r.frame);
    SetWorkWord(bg::kAnimDelay, r.delay);
    Update();
    EXPECT_EQ(Enlisted(), r.left ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.left ? 0u : 1u);
    EXPECT_EQ(WorkWord(bg::kFrame), r.want_frame);
  }
}

TEST_F(GunnerTest, UpdateTints) {
  Start(0);
  SetWorkWord(bg::kSpeed, 0);
  // The first hit frame flashes: the count after the hit is tested.
  ExpectTints({0, bg::kStrength, bg::kMax, bg::kHitCount, bg::kColour, FlashCount::kAfter}, [&] { Update(); });
}

// Five facings have a sprite set; the mirrored ones take their x offsets
// off. Any other facing draws nothing, the glow included.
TEST_F(GunnerTest, DrawByFacing) {
  const uint32_t tables[] = {Addr(sym::BurstGunnerOffsetsUp), Addr(sym::BurstGunnerOffsetsDiagonal),
                             Addr(sym::BurstGunnerOffsetsSide)};
  for (uint32_t t = 0; t < 3; ++t) {
    for (uint32_t f = 0; f < 6; ++f) {
      Poke<int8_t>(tables[t] + 2 * f, static_cast<int8_t>(t + 1));
      Poke<int8_t>(tables[t] + 2 * f + 1, static_cast<int8_t>(-int(f)));
    }
  }
  Start(0);
  SetGameWord(160, U(10 * kPx));
  SetGameWord(164, U(20 * kPx));
  SetWorkWord(bg::kFrame, 3);
  SetWorkWord(bg::kColour, 0xC0C000);
  const struct {
    uint32_t facing, sprite;
    int32_t dx;
    bool mirrored;
    int32_t glow_x, glow_y;
  } rows[] = {{256, 12977, 1, false, 0, 0},
              {320, 12983, 2, false, 8, 8},
              {192, 12983, -2, true, -8, 8},
              {384, 12989, 3, false, 0, 0},
              {128, 12989, -3, true, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.facing);
    SetWorkWord(bg::kFacing, r.facing);
    drawn_.clear();
    const uint32_t tally = Tally();
    Call(sym::BurstGunnerDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, r.sprite + 3);
    EXPECT_EQ(drawn_[0].x, (90 + r.dx) * kPx);
    EXPECT_EQ(drawn_[0].y, (180 - 3) * kPx);
    EXPECT_EQ(drawn_[0].layer, 80u);
    EXPECT_EQ(Colour(drawn_[0]), 0xC0C000u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | (r.mirrored ? kMirrorBit : 0));
    EXPECT_EQ(drawn_[1].id, 417u);
    EXPECT_EQ(drawn_[1].x, (90 + r.dx + r.glow_x) * kPx);
    EXPECT_EQ(drawn_[1].y, (180 - 3 + r.glow_y) * kPx);
    EXPECT_EQ(drawn_[1].layer, 79u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x02214000u);
    EXPECT_EQ(Colour(drawn_[1]), 0xFF1010u);
    EXPECT_EQ(Tally(), tally + 1);
  }
  for (uint32_t facing : {0u, 129u, 448u}) {
    SetWorkWord(bg::kFacing, facing);
    drawn_.clear();
    const uint32_t tally = Tally();
    Call(sym::BurstGunnerDraw, object_);
    EXPECT_TRUE(drawn_.empty()) << facing;
    EXPECT_EQ(Tally(), tally);
  }
}

// ---- firing ----------------------------------------------------------------

// The bursts of the three modes: a burst starts when the wait runs out,
// each shot when the countdown does; the direction is the aim at the
// burst's first shot.
TEST_F(GunnerTest, BurstsByModeAndPlayerState) {
  struct Row {
    CodeSymbol routine;
    uint32_t mode;
    uint8_t state;
    uint32_t reload;
    // The fifth and seventh to eleventh words of the first and second shot.
    int32_t first[6], second[6];
  };
  const Row rows[] = {
      {sym::BurstGunnerFireMode2, 2, 1, 4, {-4, 5, 20, 4, -2, 0}, {-4, 4, 20, 4, -2, 0}},
      {sym::BurstGunnerFireMode2, 2, 0, 16, {-20, 3, 40, 2, -2, 0}, {-20, 2, 40, 2, -2, 0}},
      {sym::BurstGunnerFireMode1, 1, 1, 4, {-4, 4, 28, 2, -3, 0}, {-4, 3, 28, 2, -3, 0}},
      {sym::BurstGunnerFireMode1, 1, 0, 24, {-4, 4, 28, 2, -3, 0}, {-4, 3, 28, 2, -3, 0}},
      {sym::BurstGunnerFireMode0, 0, 1, 8, {-3, 4, 24, 3, -4, 0}, {-3, 5, 24, 3, -4, 0}},
      {sym::BurstGunnerFireMode0, 0, 0, 28, {-18, 1, 16, 1, -2, 0}, {-18, 2, 16, 1, -2, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    FreeHeaps();
    Start(r.mode, r.state);
    // Two shots of the burst: in modes 1 and 2 from a count of 3, so that the
    // seventh word takes the count's lowest bit before the step down.
    const uint32_t shots = r.mode == 0 ? 2 : 3;
    SetWorkWord(bg::kBurst, shots);
    SetWorkWord(bg::kWait, 0);
    SetWorkWord(bg::kY, U(200 * kPx));
    ClearLogs();
    Call(r.routine, object_);
    EXPECT_EQ(WorkWord(bg::kWait), WorkWord(bg::kWaitPeriod));
    EXPECT_EQ(WorkWord(bg::kLeft), shots);
    if (r.mode == 0) {
      EXPECT_EQ(WorkWord(bg::kStep), 4u);
    }
    EXPECT_TRUE(fired_.empty());

    aim_ = 0x40;
    Call(r.routine, object_);
    EXPECT_EQ(WorkWord(bg::kShotDelay), r.reload);
    EXPECT_EQ(WorkWord(bg::kAngle), 0x40u);
    aim_ = 0x90;
    SetWorkWord(bg::kShotDelay, 0);
    Call(r.routine, object_);
    ASSERT_EQ(fired_.size(), 2u);
    EXPECT_EQ(WorkWord(bg::kLeft), shots - 2);
    for (unsigned s = 0; s < 2; ++s) {
      const int32_t* words = s == 0 ? r.first : r.second;
      const uint32_t* a = fired_[s].args;
      EXPECT_EQ(fired_[s].routine, Addr(sym::FireEnemyBulletVariant6));
      EXPECT_EQ(a[0], object_);
      EXPECT_EQ(a[1], 61u);
      EXPECT_EQ(a[2], U(100 * kPx));
      EXPECT_EQ(a[3], U(200 * kPx));
      EXPECT_EQ(a[4], U(words[0])) << s;
      EXPECT_EQ(a[5], 0x40u) << s;
      for (unsigned k = 1; k < 6; ++k) EXPECT_EQ(a[5 + k], U(words[k])) << s << ":" << k;
    }
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 2u);
  }
}

// Above the line the countdown still reloads but the shot waits, its burst
// whole and its direction not yet taken; the spawn block word holds the
// wait.
TEST_F(GunnerTest, BurstWaitsBelowTheLineAndWhileBlocked) {
  const struct {
    uint32_t mode;
    int32_t y;
    bool fires;
  } rows[] = {{2, 160 * kPx, true},
              {2, 160 * kPx - 1, false},
              {1, 160 * kPx - 1, false},
              {0, 128 * kPx, true},
              {0, 128 * kPx - 1, false}};
  const CodeSymbol routines[] = {sym::BurstGunnerFireMode0, sym::BurstGunnerFireMode1, sym::BurstGunnerFireMode2};
  for (const auto& r : rows) {
    FreeHeaps();
    Start(r.mode, 1);
    ClearLogs();
    SetWorkWord(bg::kLeft, WorkWord(bg::kBurst));
    SetWorkWord(bg::kAngle, 0x123);
    SetWorkWord(bg::kY, U(r.y));
    Call(routines[r.mode], object_);
    EXPECT_EQ(WorkWord(bg::kShotDelay), WorkWord(bg::kShotPeriod));
    EXPECT_EQ(fired_.size(), r.fires ? 1u : 0u) << r.mode << " " << r.y;
    EXPECT_EQ(WorkWord(bg::kLeft), WorkWord(bg::kBurst) - (r.fires ? 1 : 0));
    EXPECT_EQ(WorkWord(bg::kAngle), r.fires ? 256u : 0x123u);
  }
  FreeHeaps();
  Start(2, 1);
  SetWorkWord(bg::kWait, 0);
  SetWord(sym::Unit29_132Word, 1);
  Call(sym::BurstGunnerFireMode2, object_);
  EXPECT_EQ(WorkWord(bg::kWait), 0u);
  EXPECT_EQ(WorkWord(bg::kLeft), 0u);
}

// ---- hits --------------------------------------------------------------------

TEST_F(GunnerTest, DestructionThrowsItsPieces) {
  Poke<uint32_t>(object_ + kSide, 9);
  Start(0);
  Poke<int32_t>(object_ + kDepthC, 30);
  Poke<int32_t>(object_ + kDepthC + 16, 2);
  SetWorkWord(bg::kX, U(50 * kPx));
  SetWorkWord(bg::kY, U(60 * kPx));
  SetWorkWord(bg::kStrength, 5);
  ClearLogs();
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(5, attacker);
  uint32_t seed = Seed();
  const uint32_t d1 = RandomDraw(seed, 8), d2 = RandomDraw(seed, 63), d3 = RandomDraw(seed, 63);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(bg::kKillerWord), 0x1000u + 20);
  EXPECT_EQ(WorkWord(bg::kKiller), attacker);
  ExpectKillWords(kSelaRuzareraBuild);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[1], 94u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 870u);

  // Fragments on the base order 70 + 10, the explosion on the second pair.
  const struct {
    CodeSymbol routine;
    uint32_t kind;
    int32_t depth, y;
  } order[] = {{sym::SpawnPooledEffect, 0, 81, 60},  {sym::SpawnDelayedEffect, 5, 82, 60},
               {sym::SpawnDelayedEffect, 5, 82, 60}, {sym::SpawnDelayedEffect, 1, 82, 68},
               {sym::SpawnLayerSprite, 1, 30, 60},   {sym::SpawnEffect, 3, 79, 60}};
  ASSERT_EQ(effect_spawns_.size(), std::size(order));
  for (size_t k = 0; k < effect_spawns_.size(); ++k) {
    EXPECT_EQ(effect_spawns_[k].routine, Addr(order[k].routine)) << k;
    EXPECT_EQ(effect_spawns_[k].kind, order[k].kind) << k;
    EXPECT_EQ(effect_spawns_[k].depth, order[k].depth) << k;
    EXPECT_EQ(effect_spawns_[k].x, 50 * kPx) << k;
    EXPECT_EQ(effect_spawns_[k].y, order[k].y * kPx) << k;
  }
  EXPECT_EQ(effect_spawns_[4].kind_word, 1u);
  EXPECT_EQ(effect_spawns_[4].number_word, 30u);
  EXPECT_EQ(effect_spawns_[5].kind_word, 3u);
  EXPECT_EQ(effect_spawns_[5].number_word, 79u);

  const auto launches = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(launches.size(), 3u);
  const uint64_t launch[3][3] = {{effect_spawns_[1].record, 4, d1 + 508},
                                 {effect_spawns_[2].record, 12, d2 * 8},
                                 {effect_spawns_[3].record, 16, d3 * 8}};
  for (unsigned k = 0; k < 3; ++k) {
    for (unsigned a = 0; a < 3; ++a) EXPECT_EQ(launches[k].r[a], launch[k][a]) << k << ":" << a;
  }
  const struct {
    uint32_t record, flags, delay, alpha;
  } pieces[] = {{effect_spawns_[1].record, 8, 0, 0},
                {effect_spawns_[2].record, 10, 2, 96},
                {effect_spawns_[3].record, 10, 3, 96}};
  for (const auto& p : pieces) {
    EXPECT_EQ(Peek<uint32_t>(p.record + 100), p.flags);
    EXPECT_EQ(Peek<uint32_t>(p.record + 112), p.delay);
    EXPECT_EQ(Peek<uint32_t>(p.record + 140), p.alpha);
    EXPECT_EQ(Peek<uint32_t>(p.record + 144), 1u);
  }
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].r[0], effect_spawns_[1].record);
  EXPECT_EQ(links[1].r[0], effect_spawns_[3].record);
  const uint64_t link_words[] = {0x77, 0x1000 + 20, attacker, 0x1000 + 164, 0x1000 + 176};
  for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(links[0].r[1 + k], link_words[k]) << k;
  // Kind 9 hands its channel's step pair to the explosion and the effect.
  EXPECT_EQ(Peek<uint8_t>(effect_spawns_[4].record + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[4].record + 36), StepPair(9));
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[5].record + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[5].record + 176), StepPair(9));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(GunnerTest, DeathPairBySpawnKind) {
  const struct { uint32_t kind, pair; } rows[] = {{9, 9}, {10, 10}, {8, 0}, {11, 0}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kSide, r.kind);
    Start(0);
    SetWorkWord(bg::kStrength, 1);
    ClearLogs();
    OnHit(Hit(1));
    ASSERT_EQ(effect_spawns_.size(), 6u);
    const uint32_t want = r.pair ? StepPair(r.pair) : 0;
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[4].record + 36), want) << r.kind;
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[5].record + 176), want) << r.kind;
  }
  // Full pools: the draws and launches go on without records.
  FreeHeaps();
  Start(0);
  SetWorkWord(bg::kStrength, 1);
  ClearLogs();
  spawners_full_ = true;
  const uint32_t seed = Seed();
  EXPECT_EQ(OnHit(Hit(1)), 0u);
  EXPECT_EQ(Seed(), Steps(seed, 3));
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 3u);
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- the other libraries -------------------------------------------------------

class GunnerBuildTest : public GunnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GunnerBuildTest() : GunnerTest(*GetParam()) {}
  bool Base() const { return IsBase(*GetParam()); }
};

TEST_P(GunnerBuildTest, LibraryRules) {
  // The three modes fire in every library (the common build's forms
  // outside the base library).
  for (CodeSymbol s : {sym::BurstGunnerFireMode0, sym::BurstGunnerFireMode1, sym::BurstGunnerFireMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  Poke<uint32_t>(object_ + kSide, 10);
  Start(2, 0);
  EXPECT_EQ(WorkWord(bg::kWaitPeriod), Base() ? 64u : 32u);
  EXPECT_EQ(WorkWord(bg::kShotPeriod), Base() ? 16u : 4u);
  EXPECT_EQ(WorkWord(bg::kBurst), Base() ? 2u : 4u);

  const int32_t shift = SpriteShift(*GetParam());
  const struct { uint32_t facing, sprite; } sets[] = {{256, 12977}, {192, 12983}, {128, 12989}};
  SetWorkWord(bg::kFrame, 0);
  for (const auto& s : sets) {
    SetWorkWord(bg::kFacing, s.facing);
    drawn_.clear();
    Call(sym::BurstGunnerDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, U(static_cast<int32_t>(s.sprite) + shift));
    EXPECT_EQ(drawn_[1].id, 417u);
  }

  // The kill: the library's attacker words, the effect's pair word, and in
  // the ambrel libraries no effect after a chain in mode 2.
  SetWorkWord(bg::kStrength, 1);
  ClearLogs();
  OnHit(Hit(1, NumberedAttacker()));
  ExpectKillWords(*GetParam());
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 2u);
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), IsAmbrel(*GetParam()) ? 0u : 1u);
  if (!effects.empty()) {
    const uint32_t pair = IsVostik(*GetParam()) ? 172 : GetParam() == &kSelaNormalBuild ? 188 : 176;
    EXPECT_EQ(Peek<uint32_t>(effects[0].record + pair), StepPair(10));
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, GunnerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::scripted_unit_tests::cruiser_gunner
