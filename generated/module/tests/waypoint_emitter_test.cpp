// The waypoint gunship and the burst emitter: the gunship's init by
// variant, game mode and player-state byte, its script event, the update's
// flash, drift, sight bounds, legs and frames, the draw, the three attack
// routines' timelines and shots, and the destruction with its seed steps;
// the emitter's init, bursts and removal; a row per library where the
// libraries differ, and the mends: a full heap or hit list and the start
// block's unset words.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/enemy_42de_fixture.h"

namespace orvane::module::waypoint_emitter_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76, kScriptWord = 80,
                   kRelease = 84, kRunning = 96, kLayerNumber = 100, kLaunchSpeed = 132, kLaunchDirection = 136,
                   kVariant = 164, kDepth = 168, kDepthBase = 184, kLastHitB = 2328, kLastHitA = 2332;

// The gunship's work area.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kDirection = 16, kStrength = 20, kMax = 24, kLegs = 36, kStopped = 37,
                   kLegState = 38, kSpeedCountdown = 42, kSpeedPeriod = 43, kTargetX = 44, kTargetY = 48,
                   kAnimMode = 52, kAnimFrame = 58, kShotSpeed = 92, kRightAngle = 96, kLeftAngle = 100, kPause = 104,
                   kPausePeriod = 108, kShotCountdown = 112, kShotPeriod = 116, kShotsLeft = 120, kShotsPerBurst = 124,
                   kColour = 164, kHitCount = 168, kSeen = 172, kLayer = 176, kImmunity = 180, kVariantCopy = 184,
                   kEntry = 188, kKillerWord = 192, kKiller = 196;

class WaypointTest : public SpawningEnemyTest {
 protected:
  explicit WaypointTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpawningEnemyTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 150 * kPx);
    Poke<int32_t>(object_ + kLayerNumber, 2);
    Poke<int32_t>(object_ + kDepthBase, 4);
    Poke<int32_t>(object_ + kLaunchSpeed, 9);
    Poke<int32_t>(object_ + kLaunchDirection, 40);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      c.r3 = entry_;
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t* base) {
      const auto object = static_cast<uint32_t>(c.r3);
      GuestContext g{c, base, ThisImage()};
      g.Call<uint32_t>(Peek<uint32_t>(object + kEvent), 0u, U(script_speed_), U(script_angle_), 0u, object);
      c.r3 = 1;
    });
    Log(sym::AddObjectEmitter, 2, [this] {
      const uint32_t block = log_.back().args[1];
      std::vector<uint32_t> words;
      for (uint32_t k = 0; k < 9; ++k) words.push_back(Peek<uint32_t>(block + 4 * k));
      emitters_.push_back(words);
      return 7u;
    });
    Log(sym::AimAtTargetPlayer, 3,
        [this] { return log_.back().args[1] > U(Peek<int32_t>(work_ + kX)) ? aim_r_ : aim_l_; });
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletVariant5, 9);
    Log(sym::SetVelocityFromAngle, 3);
    Log(sym::SetObjectTarget, 6);
    Log(sym::AwardKillScore, 3);
    Log(sym::PushSoundCommandC, 4);
    Log(sym::AngleStep, 4, [] { return 0xABCD0123u; });
    RegisterRoutine(ThisImage(), sym::EnlistObject);
  }

  static constexpr uint32_t kSeed = 0x13579BDF;

  void SetLayerOffset(int32_t v) { GameBlock(game_block_).layer_x_offset(1) = v; }
  void SetLayerStep(int32_t v) { GameBlock(game_block_).layer_step(1) = v; }
  uint32_t Init(uint32_t variant = 0) {
    Poke<uint32_t>(object_ + kVariant, variant);
    work_ = EnemyTest::Init(sym::WaypointGunshipInit);
    return work_;
  }
  uint8_t B(uint32_t offset) { return Peek<uint8_t>(work_ + offset); }
  uint16_t H(uint32_t offset) { return Peek<uint16_t>(work_ + offset); }
  void SetB(uint32_t offset, uint8_t v) { Poke<uint8_t>(work_ + offset, v); }
  void SetH(uint32_t offset, uint16_t v) { Poke<uint16_t>(work_ + offset, v); }
  void Update() { Call(sym::WaypointGunshipUpdate, object_); }
  // A hit of `damage` from `attacker` (0 = none).
  uint32_t Hit(int32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }

  bool list_full_ = false;
  int32_t script_speed_ = 6, script_angle_ = 300;
  uint32_t aim_r_ = 200, aim_l_ = 260;
  std::vector<std::vector<uint32_t>> emitters_;
};

// ---- set-up -----------------------------------------------------------------

TEST_F(WaypointTest, InitSetsUpTheLaunchedGunship) {
  SetMode(1, true);
  Poke<uint32_t>(object_ + 12, 1);
  Init();
  EXPECT_EQ(WorkWord(0), object_);
  // The link word the spawner gave stays for the death fragments.
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);
  EXPECT_EQ(SW(work_, kX), 100 * kPx);
  EXPECT_EQ(SW(work_, kY), 150 * kPx);
  EXPECT_EQ(WorkWord(kSpeed), 9u);
  EXPECT_EQ(WorkWord(kDirection), 40u);
  EXPECT_EQ(B(kSpeedCountdown), 0u);
  EXPECT_EQ(B(kSpeedPeriod), 2u);
  EXPECT_EQ(H(kLegState), 0u);
  EXPECT_EQ(B(kLegs), 5u);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kVariantCopy), 0u);
  EXPECT_EQ(Peek<int32_t>(object_ + kDepth), 136);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::WaypointGunshipUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::WaypointGunshipDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::WaypointGunshipRelease));

  // The hit target: two boxes, the first 28 across either way, 16 down and
  // 28 up, on the work area's position.
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 2u);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
  EXPECT_EQ(WorkWord(kEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::WaypointGunshipOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  const uint32_t box = Box();
  EXPECT_EQ(Peek<uint32_t>(box + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(box + 32), 28u);
  EXPECT_EQ(Peek<uint32_t>(box + 36), 28u);
  EXPECT_EQ(Peek<uint32_t>(box + 40), 16u);
  EXPECT_EQ(Peek<uint32_t>(box + 44), 28u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + kX);

  // The exhausts 24 pixels to either side, one depth below the gunship,
  // blowing along its direction plus 232 and 280.
  ASSERT_EQ(emitters_.size(), 2u);
  const int32_t p = 136 + 4;
  const std::vector<uint32_t> want[] = {{3, work_ + kX, U(-24 * kPx), 0, U(p - 1), U(p), work_ + kDirection, 232, 0},
                                        {3, work_ + kX, U(24 * kPx), 0, U(p - 1), U(p), work_ + kDirection, 280, 0}};
  EXPECT_EQ(emitters_[0], want[0]);
  EXPECT_EQ(emitters_[1], want[1]);
}

TEST_F(WaypointTest, InitOfTheScriptedGunshipTakesItsCourseFromTheScript) {
  Init(1);
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::WaypointGunshipAnimEvent));
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
  EXPECT_EQ(WorkWord(kSpeed), 6u);
  EXPECT_EQ(WorkWord(kDirection), 300u);
  EXPECT_EQ(H(kLegState), 0xFFFFu);
  EXPECT_EQ(B(kSpeedPeriod), 0u);
  EXPECT_EQ(WorkWord(kVariantCopy), 1u);
}

// The burst words, hit points and attack routine by game mode and
// player-state byte; mode 0's pause follows the level word (r = 0x50 >> 3).
TEST_F(WaypointTest, InitByModeAndPlayerStateByte) {
  SetWord(sym::DifficultyLevel, 0x50);
  const struct {
    uint32_t mode;
    bool byte;
    int32_t period, pause, reload, shots, strength;
    CodeSymbol attack;
  } rows[] = {
      {0, false, 2, 40, 59, 2, 1598, sym::WaypointGunshipFireMode0},
      {0, true, 2, 40, 54, 4, 2048, sym::WaypointGunshipFireMode0},
      {1, false, 2, 40, 48, 4, 1598, sym::WaypointGunshipFireMode1},
      {1, true, 2, 40, 48, 6, 2048, sym::WaypointGunshipFireMode1},
      {2, false, 2, 40, 48, 1, 1598, sym::WaypointGunshipFireMode2},
      {2, true, 2, 40, 48, 2, 2048, sym::WaypointGunshipFireMode2},
      {3, true, 0, 0, 0, 0, 0, sym::WaypointGunshipFireMode0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode * 2 + r.byte);
    FreeHeaps();
    SetMode(r.mode, r.byte);
    Init();
    EXPECT_EQ(SW(work_, kShotPeriod), r.period);
    EXPECT_EQ(SW(work_, kPause), r.pause);
    EXPECT_EQ(SW(work_, kPausePeriod), r.reload);
    EXPECT_EQ(SW(work_, kShotsPerBurst), r.shots);
    EXPECT_EQ(SW(work_, kStrength), r.strength);
    EXPECT_EQ(SW(work_, kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.attack));
  }
}

// Without room in the heap or a hit target the object leaves before its
// routines are set.
TEST_F(WaypointTest, InitWithoutWorkAreaOrTargetLeaves) {
  for (bool heap_full : {true, false}) {
    FreeHeaps();
    ClearCalls();
    emitters_.clear();
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = !heap_full;
    Poke<uint32_t>(object_ + kUpdate, 0x1234);
    Init(1);
    EXPECT_EQ(Enlisted(), 1u) << heap_full;
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), heap_full ? 0u : 1u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_TRUE(emitters_.empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
  }
}

TEST_F(WaypointTest, ScriptEventSetsTheCourse) {
  Init(1);
  const struct {
    int32_t speed, angle;
    uint32_t want_speed;
    uint8_t stopped;
  } rows[] = {{5, 100, 5, 0}, {5, 511, 5, 0}, {5, 512, 0, 1}, {0, 100, 0, 1}, {7, -3, 7, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.angle);
    SetB(kStopped, 0);
    EXPECT_EQ(Call<uint32_t>(sym::WaypointGunshipAnimEvent, 0u, U(r.speed), U(r.angle), 0u, object_), 1u);
    EXPECT_EQ(SW(work_, kDirection), r.angle);
    EXPECT_EQ(WorkWord(kSpeed), r.want_speed);
    EXPECT_EQ(B(kStopped), r.stopped);
  }
}

// ---- update -----------------------------------------------------------------

// Yellow when a hit makes the count odd (the first hit frame on), grey when
// it makes it even, red only without hits (bit 0x40 is none) below a
// quarter of the spawn strength (1,598 / 4 = 399) on 2 of 16 frames.
TEST_F(WaypointTest, UpdateTint) {
  SetMode(1, false);
  Init(1);
  SetW(work_, kSpeed, 0);
  CheckTint(sym::WaypointGunshipUpdate, {kColour, kHitCount, kStrength, kMax},
            {{0x01, 0, 1598, 1598, 0, 0x00C0C000, 1},
             {0x01, 1, 1598, 1598, 0, 0x00808080, 2},
             {0x800, 2, 1598, 1598, 0, 0x00C0C000, 3},
             {0x40, 1, 10, 1598, 0, 0x00FF1010, 1},
             {0x00, 0, 398, 1598, 0, 0x00FF1010, 0},
             {0x00, 0, 398, 1598, 1, 0x00FF1010, 0},
             {0x00, 0, 399, 1598, 0, 0x00808080, 0},
             {0x00, 0, 398, 1598, 2, 0x00808080, 0},
             {0x01, 0, 10, 1598, 0, 0x00C0C000, 1}});
}

// The move along the course, then the drift of the layer unless paused.
TEST_F(WaypointTest, UpdateMovesAndDrifts) {
  UseGameSineTable();
  for (bool paused : {false, true}) {
    FreeHeaps();
    Init(1);
    SetW(work_, kSpeed, 3);
    SetW(work_, kDirection, 512 + 128);
    SetLayerStep(5 * kPx);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    Update();
    EXPECT_EQ(SW(work_, kX), 100 * kPx + 3 * GameSine(128) + (paused ? 0 : 5 * kPx)) << paused;
    EXPECT_EQ(SW(work_, kY), 150 * kPx + 3 * GameSine(256)) << paused;
  }
}

// In sight within -32 < y < 352 and -72 < x + offset < 312 pixels (all
// exclusive); once seen, leaving takes the target off and enlists.
TEST_F(WaypointTest, UpdateSightBounds) {
  const struct {
    int32_t x, y;
    bool inside;
  } rows[] = {
      {100, -32, false}, {100, -31, true}, {100, 351, true}, {100, 352, false},
      {-72, 100, false}, {-71, 100, true}, {311, 100, true}, {312, 100, false},
  };
  for (const auto& r : rows) {
    for (int32_t offset : {0, 10}) {
      SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " offset " << offset);
      FreeHeaps();
      ClearCalls();
      Init(1);
      SetW(work_, kSpeed, 0);
      SetLayerOffset(offset * kPx);
      SetW(work_, kX, U((r.x - offset) * kPx));
      SetW(work_, kY, U(r.y * kPx));
      SetW(work_, kSeen, 1);
      Update();
      EXPECT_EQ(Enlisted(), r.inside ? 0u : 1u);
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.inside ? 1u : 0u);
    }
  }
  // Outside before ever being in sight: the update goes on.
  FreeHeaps();
  ClearCalls();
  Init(1);
  SetW(work_, kY, U(-40 * kPx));
  SetW(work_, kImmunity, 2);
  Update();
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(WorkWord(kImmunity), 1u);
}

// The launch drifts down a quarter pixel a frame and brakes on the first
// update and every third after; it never counts as seen.
TEST_F(WaypointTest, LaunchBrakesAndStops) {
  Poke<int32_t>(object_ + kLaunchSpeed, 3);
  Poke<int32_t>(object_ + kLaunchDirection, 0);
  Init();
  const int32_t want_speed[] = {2, 2, 2, 1, 1, 1, 0};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const int32_t speed = SW(work_, kSpeed);
    const int32_t y = SW(work_, kY);
    SetW(work_, kSeen, 1);
    Update();
    EXPECT_EQ(SW(work_, kY), y + speed * kPx + kPx / 4);
    EXPECT_EQ(SW(work_, kSpeed), want_speed[i]);
    EXPECT_EQ(WorkWord(kSeen), 0u);
    EXPECT_EQ(H(kLegState), i < 6 ? 0u : 1u);
  }
  EXPECT_EQ(B(kStopped), 1u);
  EXPECT_EQ(Enlisted(), 0u);

  // A launch speed of 1 or less ends the launch on the first update.
  for (int32_t speed : {1, 0, -4}) {
    FreeHeaps();
    Poke<int32_t>(object_ + kLaunchSpeed, speed);
    Init();
    Update();
    EXPECT_EQ(H(kLegState), 1u) << speed;
    EXPECT_EQ(WorkWord(kSpeed), 0u) << speed;
  }
}

// The target: x 120 pixels plus (r - 11) * 8, at least 40 either way, y
// (r + 27) * 8 pixels; the direction is AngleStep's from the position to
// the target less the layer offset, cut to 16 bits.
TEST_F(WaypointTest, ChoosesTheTargetFromTwoDraws) {
  std::deque<uint32_t> draws;
  RegisterRoutine(ThisImage(), sym::RandomInt, [&draws](PPCContext& c, uint8_t*) {
    c.r3 = draws.front();
    draws.pop_front();
  });
  const struct {
    uint32_t r, ry;
    int32_t x, y;
  } rows[] = {{0, 0, 32, 216},   {5, 6, 72, 264},   {6, 1, 80, 224},   {10, 2, 80, 232},
              {11, 3, 160, 240}, {16, 4, 160, 248}, {17, 5, 168, 256}, {22, 0, 208, 216}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.r);
    FreeHeaps();
    ClearCalls();
    log_.clear();
    Init();
    SetH(kLegState, 1);
    SetB(kStopped, 1);
    SetW(work_, kSpeed, 7);
    SetLayerOffset(4 * kPx);
    Poke<uint32_t>(object_ + kRunning, 1);
    draws = {r.r, r.ry};
    Update();
    EXPECT_EQ(SW(work_, kTargetX), r.x * kPx);
    EXPECT_EQ(SW(work_, kTargetY), r.y * kPx);
    EXPECT_EQ(WorkWord(kDirection), 0x0123u);
    EXPECT_EQ(Logged(sym::AngleStep)[0],
              (std::vector<uint32_t>{U((r.x - 4) * kPx), U(r.y * kPx), WorkWord(kX), WorkWord(kY)}));
    EXPECT_EQ(WorkWord(kSpeed), 0u);
    EXPECT_EQ(B(kSpeedCountdown), 0u);
    EXPECT_EQ(B(kSpeedPeriod), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 0u);
    EXPECT_EQ(H(kLegState), 2u);
  }
  // Without the stopped flag the state waits.
  FreeHeaps();
  Init();
  SetH(kLegState, 1);
  SetB(kStopped, 0);
  Update();
  EXPECT_EQ(H(kLegState), 1u);
  EXPECT_TRUE(draws.empty());
}

// The landed generator: two draws from the shared seed per target.
TEST_F(WaypointTest, TargetDrawsStepTheSeedTwice) {
  Init();
  SetH(kLegState, 1);
  SetB(kStopped, 1);
  Update();
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2));
}

// The flight speeds up every second update to 20 and brakes once the
// distance max + min / 2 drops below 32 pixels.
TEST_F(WaypointTest, FlightSpeedsUpAndBrakesNearTheTarget) {
  Init();
  SetH(kLegState, 2);
  SetW(work_, kSpeed, 19);
  SetB(kSpeedCountdown, 0);
  SetB(kSpeedPeriod, 1);
  SetW(work_, kTargetX, U(500 * kPx));
  SetW(work_, kTargetY, U(500 * kPx));
  Update();
  EXPECT_EQ(SW(work_, kSpeed), 20);
  Update();
  Update();
  EXPECT_EQ(SW(work_, kSpeed), 20);
  EXPECT_EQ(H(kLegState), 2u);

  const struct {
    int32_t dx, dy;
    bool brakes;
    int32_t layer_offset = 0;  // taken off the target's x
  } rows[] = {{31 * kPx, 0, true},         {32 * kPx, 0, false}, {-20 * kPx, 22 * kPx, false},
              {-20 * kPx, 21 * kPx, true}, {0, -31 * kPx, true}, {10 * kPx, -26 * kPx, true},
              {35 * kPx, 0, true, 4 * kPx}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy);
    SetLayerOffset(r.layer_offset);
    SetH(kLegState, 2);
    SetW(work_, kSpeed, 0);
    SetB(kSpeedCountdown, 5);
    SetB(kSpeedPeriod, 1);
    SetW(work_, kTargetX, U(SW(work_, kX) + r.dx));
    SetW(work_, kTargetY, U(SW(work_, kY) + r.dy));
    Update();
    EXPECT_EQ(H(kLegState), r.brakes ? 3u : 2u);
    EXPECT_EQ(B(kSpeedPeriod), r.brakes ? 2u : 1u);
    if (r.brakes) {
      EXPECT_EQ(B(kSpeedCountdown), 0u);
    }
  }
}

// A stop starts another leg while legs are left and no stage flag is set,
// else turns to direction 0 and leaves; the leave step runs in the same
// update either way.
TEST_F(WaypointTest, StopStartsAnotherLegOrLeaves) {
  const struct {
    uint8_t legs;
    uint32_t flag_a, flag_b;
    uint16_t state;
    uint8_t legs_after;
  } rows[] = {{5, 0, 0, 1, 4}, {2, 0, 0, 1, 1}, {1, 0, 0, 5, 0}, {5, 1, 0, 5, 0}, {5, 0, 1, 5, 0}, {0, 0, 0, 5, 255}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << int{r.legs} << " " << r.flag_a << r.flag_b);
    FreeHeaps();
    Init();
    SetWord(sym::EnemyDefeatWord, r.flag_a);
    SetWord(sym::SpawnVetoWord, r.flag_b);
    SetH(kLegState, 4);
    SetW(work_, kSpeed, 0);
    SetB(kLegs, r.legs);
    SetW(work_, kDirection, 77);
    SetB(kSpeedCountdown, 0);
    SetB(kSpeedPeriod, 2);
    Update();
    EXPECT_EQ(H(kLegState), r.state);
    EXPECT_EQ(B(kLegs), r.legs_after);
    EXPECT_EQ(WorkWord(kDirection), r.state == 5 ? 0u : 77u);
    EXPECT_EQ(WorkWord(kSpeed), 1u);
  }
  // The leave speeds up every third update to 20, marking it seen on each
  // step (here far out of sight, so the sight test marks nothing).
  SetWord(sym::EnemyDefeatWord, 0);
  SetWord(sym::SpawnVetoWord, 0);
  SetW(work_, kY, U(-1000 * kPx));
  SetH(kLegState, 5);
  SetW(work_, kSpeed, 20);
  SetW(work_, kSeen, 0);
  SetB(kSpeedCountdown, 1);
  Update();
  EXPECT_EQ(WorkWord(kSeen), 0u);
  Update();
  EXPECT_EQ(WorkWord(kSeen), 1u);
  EXPECT_EQ(WorkWord(kSpeed), 20u);
}

// Frames 0 to 14 once, then 15 to 22 in a loop, three updates each; the
// scripted variant animates as well.
TEST_F(WaypointTest, BodyFrames) {
  Init(1);
  SetW(work_, kSpeed, 0);
  std::vector<int> frames;
  for (int i = 0; i < 3 * 26; ++i) {
    Update();
    frames.push_back(Peek<int16_t>(work_ + kAnimFrame));
  }
  for (int i = 0; i < 3 * 26; ++i) {
    const int step = (i + 1) / 3;
    const int want = step <= 22 ? step : 15 + (step - 15) % 8;
    EXPECT_EQ(frames[i], want) << i;
  }
  EXPECT_EQ(H(kAnimMode), 2u);
}

// ---- drawing ----------------------------------------------------------------

TEST_F(WaypointTest, DrawsGlowAndBody) {
  Init(1);
  const uint32_t offsets = Addr(sym::WaypointGunshipFrameOffsets);
  const uint32_t ids = Addr(sym::WaypointGunshipFrameSprites);
  Poke<int8_t>(offsets + 2 * 22, -3);
  Poke<int8_t>(offsets + 2 * 22 + 1, 5);
  Poke<uint32_t>(ids + 4 * 22, 31234);
  Poke<int16_t>(work_ + kAnimFrame, 22);
  SetW(work_, kColour, 0x00C0C000);
  const uint32_t tally = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  Call(sym::WaypointGunshipDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  const int32_t p = 136 + 4;
  EXPECT_EQ(drawn_[0].id, 15804u);
  EXPECT_EQ(drawn_[0].x, 124 * kPx);
  EXPECT_EQ(drawn_[0].y, 54 * kPx);
  EXPECT_EQ(drawn_[0].layer, U(p - 1));
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000);
  EXPECT_EQ(Colour(drawn_[0]), 0x00C0C0C0u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tally + 1);
  EXPECT_EQ(drawn_[1].id, 31234u);
  EXPECT_EQ(drawn_[1].x, 97 * kPx);
  EXPECT_EQ(drawn_[1].y, 155 * kPx);
  EXPECT_EQ(drawn_[1].layer, U(p));
  EXPECT_EQ(Colour(drawn_[1]), 0x00C0C000u);

  // Without sprite entries nothing is flagged or counted.
  draw_fails_ = true;
  Call(sym::WaypointGunshipDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tally + 1);
}

// ---- firing -----------------------------------------------------------------

class WaypointFireTest : public WaypointTest {
 protected:
  void Attack(uint32_t mode) {
    const CodeSymbol attacks[] = {sym::WaypointGunshipFireMode0, sym::WaypointGunshipFireMode1,
                                  sym::WaypointGunshipFireMode2};
    Call(attacks[mode], object_);
  }
};

// The first burst begins on the 41st call and fires on the 42nd; the next
// shots follow period + 1 calls apart (plus the byte-0 delay), and a new
// burst begins reload + 1 calls after the last.
TEST_F(WaypointFireTest, BurstTimeline) {
  const struct {
    uint32_t mode;
    bool byte;
    int gap;  // calls between the shots of a burst
  } rows[] = {{0, true, 3}, {0, false, 28}, {1, false, 3}, {1, true, 3}, {2, false, 13}, {2, true, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode * 2 + r.byte);
    FreeHeaps();
    log_.clear();
    SetMode(r.mode, r.byte);
    Init();
    const CodeSymbol fire = r.mode == 2 ? sym::FireEnemyBulletVariant5 : sym::FireEnemyBulletChecked;
    std::vector<int> shot_calls;
    const int shots = SW(work_, kShotsPerBurst);
    const int reload = SW(work_, kPausePeriod);
    const int calls = 42 + (shots - 1) * r.gap + reload + 1 + r.gap;
    for (int i = 1; i <= calls; ++i) {
      const size_t before = Count(fire);
      Attack(r.mode);
      if (Count(fire) != before) shot_calls.push_back(i);
      if (i == 41) {
        EXPECT_EQ(SW(work_, kShotsLeft), shots);
      }
    }
    std::vector<int> want;
    for (int k = 0; k < shots; ++k) want.push_back(42 + k * r.gap);
    // The next burst's first shot waits for the shot countdown too.
    want.push_back(want.back() + reload + 1 + r.gap);
    EXPECT_EQ(shot_calls, want);
  }
}

// The shots of each mode and byte from the two guns (10 pixels to either
// side, 16 up) and the centre; the guns turn toward the right gun's aim by
// 2 a shot from the aims at the burst's start.
TEST_F(WaypointFireTest, ShotsByModeAndByte) {
  struct Shot {
    bool fan;
    uint32_t kind;
    int32_t x;  // pixels
    int32_t speed;
    int32_t spacing;  // fans only
  };
  const int32_t r = 110, l = 90, m = 100;  // gun x
  const struct Row {
    uint32_t mode;
    bool byte;
    int32_t speed_base, speed_rise;
    std::vector<Shot> shots;
  } rows[] = {
      {0, false, 4, 3, {{false, 58, r, -16, 0}, {false, 58, l, -16, 0}}},
      {0, true, 4, 3, {{false, 58, r, 4, 0}, {false, 58, l, 4, 0}}},
      {1, false, 5, 2, {{false, 15, r, -3, 0}, {false, 15, l, -3, 0}}},
      {1, true, 5, 2, {{false, 15, r, -3, 0}, {false, 15, l, -3, 0}, {false, 18, m, 5, 0}}},
      {2, false, 5, 2, {{true, 15, r, -11, -8}, {true, 15, l, -11, -8}, {false, 18, m, -5, 0}}},
      {2, true, 5, 2, {{true, 15, r, -1, -14}, {true, 15, l, -1, -14}, {false, 18, m, 5, 0}}},
  };
  aim_r_ = 204;
  aim_l_ = 256;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode * 2 + row.byte);
    FreeHeaps();
    SetMode(row.mode, row.byte);
    Init();
    SetW(work_, kShotsLeft, WorkWord(kShotsPerBurst));
    SetW(work_, kShotCountdown, 0);
    log_.clear();
    Attack(row.mode);
    // Both guns turn toward the right gun's aim: the right stays at 204,
    // the left comes 2 closer from its own 256.
    EXPECT_EQ(WorkWord(kRightAngle), 204u);
    EXPECT_EQ(WorkWord(kLeftAngle), 254u);
    std::vector<LoggedCall> fired;
    for (const LoggedCall& call : log_) {
      if (call.routine == Addr(sym::FireEnemyBulletChecked) || call.routine == Addr(sym::FireEnemyBulletVariant5)) {
        fired.push_back(call);
      }
    }
    ASSERT_EQ(fired.size(), row.shots.size());
    for (size_t k = 0; k < fired.size(); ++k) {
      SCOPED_TRACE(k);
      const Shot& s = row.shots[k];
      const std::vector<uint32_t>& a = fired[k].args;
      EXPECT_EQ(fired[k].routine, Addr(s.fan ? sym::FireEnemyBulletVariant5 : sym::FireEnemyBulletChecked));
      EXPECT_EQ(a[0], object_);
      EXPECT_EQ(a[1], s.kind);
      EXPECT_EQ(a[2], U(s.x * kPx));
      EXPECT_EQ(a[3], U(134 * kPx));
      EXPECT_EQ(a[4], U(s.speed));
      // The angles follow the guns after their turn; the fans turn 6 out.
      const uint32_t gun = s.x == l ? 254u : 204u;
      const int32_t turn = s.fan ? (s.x == l ? 6 : -6) : 0;
      EXPECT_EQ(a[5], gun + U(turn));
      if (s.fan) {
        EXPECT_EQ(a[6], 2u);
        EXPECT_EQ(a[7], U(s.spacing));
        EXPECT_EQ(a[8], 0u);
      } else {
        EXPECT_EQ(a[6], 0u);
      }
    }
    EXPECT_EQ(SW(work_, kShotSpeed), row.speed_base + row.speed_rise);
    EXPECT_EQ(SW(work_, kShotsLeft), SW(work_, kShotsPerBurst) - 1);
  }
}

// Later shots of a burst keep the guns' angles and turn both on toward the
// right gun's new aim; the left gun's own aim only starts a burst.
TEST_F(WaypointFireTest, LaterShotsTurnTheGunsOn) {
  SetMode(1, true);
  Init();
  SetW(work_, kShotsLeft, WorkWord(kShotsPerBurst));
  SetW(work_, kShotCountdown, 0);
  aim_r_ = 204;
  aim_l_ = 256;
  Attack(1);
  aim_r_ = 220;
  aim_l_ = 100;
  SetW(work_, kShotCountdown, 0);
  log_.clear();
  Attack(1);
  EXPECT_EQ(WorkWord(kRightAngle), 206u);
  EXPECT_EQ(WorkWord(kLeftAngle), 252u);
  const auto shots = Logged(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0][5], 206u);
  EXPECT_EQ(shots[1][5], 252u);
  EXPECT_EQ(shots[2][5], 206u);
  // The speed base 5, raised by 2 after the first shot.
  EXPECT_EQ(shots[0][4], U(7 - 8));
  EXPECT_EQ(shots[2][4], 7u);
  EXPECT_EQ(WorkWord(kShotsLeft), 4u);
}

// At 112 pixels or higher up the guns hold their fire, the shot still
// counts; mode 0 raises the two counters on every call.
TEST_F(WaypointFireTest, NoShotsFromTooHighUpAndModeZeroCounters) {
  SetMode(0, true);
  for (int32_t y : {112, 113}) {
    FreeHeaps();
    log_.clear();
    Init();
    SetW(work_, kY, U(y * kPx));
    SetW(work_, kShotsLeft, 3);
    SetW(work_, kShotsPerBurst, 4);
    SetW(work_, kShotSpeed, 9);
    SetWord(sym::ChainModeCounter, 1000);
    SetWord(sym::ArrivalMarkerCounter, 10);
    Attack(0);
    EXPECT_EQ(Count(sym::FireEnemyBulletChecked), y > 112 ? 2u : 0u) << y;
    EXPECT_EQ(Count(sym::AimAtTargetPlayer), y > 112 ? 2u : 0u) << y;
    EXPECT_EQ(SW(work_, kShotSpeed), y > 112 ? 12 : 9);
    EXPECT_EQ(WorkWord(kShotsLeft), 2u);
    EXPECT_EQ(WordAt(sym::ChainModeCounter), 1250u);
    EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 210u);
  }
  // Mode 1 leaves the counters alone.
  Attack(1);
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 1250u);
}

// ---- hits -------------------------------------------------------------------

class WaypointHitTest : public WaypointTest {
 protected:
  explicit WaypointHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : WaypointTest(build) {}
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::WaypointGunshipOnHit, hit, 0u, work_); }
  uint32_t Attacker() {
    const uint32_t a = Alloc(256);
    Poke<uint32_t>(a + 20, 0x2020);
    Poke<uint32_t>(a + Build().hit_source_words.b, 0x1640);
    Poke<uint32_t>(a + Build().hit_source_words.c, 0x1760);
    return a;
  }
};

TEST_F(WaypointHitTest, HitsThatLeaveItAlive) {
  SetMode(1, false);
  const struct {
    int32_t strength, immunity, damage, left;
  } rows[] = {{100, 0, 99, 1}, {0, 0, 5, 0}, {-3, 0, 5, -3}, {100, 1, 500, 100}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.strength * 10 + r.immunity);
    FreeHeaps();
    ClearCalls();
    Init();
    SetW(work_, kStrength, U(r.strength));
    SetW(work_, kImmunity, U(r.immunity));
    EXPECT_EQ(OnHit(Hit(r.damage, Attacker())), 1u);
    EXPECT_EQ(SW(work_, kStrength), r.left);
    EXPECT_EQ(Enlisted(), 0u);
    EXPECT_EQ(WorkWord(kKiller), 0u);
  }
}

// Damage equal to the strength destroys it: the sound, four debris, six
// fragments in order, the score, the target off and the removal; the seed
// takes two debris and three fragment draws.
TEST_F(WaypointHitTest, DestructionThrowsDebrisAndFragments) {
  for (bool with_attacker : {true, false}) {
    SCOPED_TRACE(with_attacker);
    FreeHeaps();
    ClearCalls();
    log_.clear();
    spawns_.clear();
    SetWord(sym::RandomSeed, kSeed);
    Init();
    SetW(work_, kStrength, 40);
    const uint32_t attacker = with_attacker ? Attacker() : 0;
    const uint32_t hit = Hit(40, attacker);
    EXPECT_EQ(OnHit(hit), 0u);
    EXPECT_EQ(WorkWord(kKillerWord), with_attacker ? 0x2020u : 0u);
    EXPECT_EQ(WorkWord(kKiller), attacker);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), with_attacker ? 0x1640u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), with_attacker ? 0x1760u : 0u);
    EXPECT_EQ(Logged(sym::PushSoundCommandC), (std::vector<std::vector<uint32_t>>{{5, 91, 60, 33}}));

    uint32_t seed = kSeed;
    auto draw = [&seed](uint32_t n) {
      seed = NextSeed(seed);
      return (seed >> 16) % (n + 1);
    };
    const int32_t p = 140;
    const int32_t x = 100 * kPx, y = 150 * kPx;
    const size_t closing = with_attacker ? 0 : 1;
    ASSERT_EQ(spawns_.size(), 10u + closing);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(spawns_[k].routine, Addr(sym::SpawnPooledEffect));
      EXPECT_EQ(spawns_[k].kind, k < 2 ? 8 + draw(1) : 8u);
      EXPECT_EQ(spawns_[k].depth, k < 2 ? p + 1 : 131);
      EXPECT_EQ(spawns_[k].x, x);
      EXPECT_EQ(spawns_[k].y, y);
    }
    const struct {
      int32_t dx, dy;
      uint32_t kind;
      int32_t depth;
      int32_t speed;
      int32_t direction;  // -1000: drawn
      int32_t delay, alpha, flags;
    } fragments[] = {{16, -20, 4, 128, 6, -1000, 6, 192, 2}, {-16, -18, 5, 128, 6, -1000, 6, 192, 2},
                     {18, -44, 5, 129, 6, -1000, 3, 176, 2}, {32, -4, 2, 129, 5, 96, 3, 160, 2},
                     {-32, -32, 2, 129, 3, 432, 0, 128, 2},  {0, -8, 6, 130, 0, 0, 0, 192, 10}};
    const auto velocities = Logged(sym::SetVelocityFromAngle);
    const auto links = Logged(sym::SetObjectTarget);
    ASSERT_EQ(velocities.size(), 5u);
    ASSERT_EQ(links.size(), 6u);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const auto& f = fragments[k];
      const Spawn& s = spawns_[4 + k];
      EXPECT_EQ(s.routine, Addr(sym::SpawnDelayedEffect));
      EXPECT_EQ(s.kind, f.kind);
      EXPECT_EQ(s.depth, f.depth);
      EXPECT_EQ(s.x, x + f.dx * kPx);
      EXPECT_EQ(s.y, y + f.dy * kPx);
      if (k == 5) {
        EXPECT_EQ(s.number_word, 130u);
        EXPECT_EQ(s.kind_word, 6u);
      }
      if (k < 5) {
        const uint32_t direction = f.direction == -1000 ? draw(31) - 16 : U(f.direction);
        EXPECT_EQ(velocities[k], (std::vector<uint32_t>{s.record, U(f.speed), direction}));
      }
      EXPECT_EQ(Peek<uint32_t>(s.record + 112), U(f.delay));
      EXPECT_EQ(Peek<uint32_t>(s.record + 140), U(f.alpha));
      EXPECT_EQ(Peek<uint32_t>(s.record + 100), U(f.flags));
      EXPECT_EQ(links[k],
                (std::vector<uint32_t>{s.record, Peek<uint32_t>(object_ + 12), WorkWord(kKillerWord), attacker,
                                       Peek<uint32_t>(object_ + kLastHitB), Peek<uint32_t>(object_ + kLastHitA)}));
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(Logged(sym::AwardKillScore), (std::vector<std::vector<uint32_t>>{{object_, hit, 5360}}));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    // The explosion of a kill without a chain word.
    if (!with_attacker) {
      const Spawn& e = spawns_.back();
      EXPECT_EQ(e.routine, Addr(sym::SpawnEffect));
      EXPECT_EQ(e.kind, 0u);
      EXPECT_EQ(e.depth, 140);
      EXPECT_EQ(e.number_word, 140u);
      EXPECT_EQ(e.kind_word, 0u);
      EXPECT_EQ(e.x, x);
      EXPECT_EQ(e.y, y);
    }
    EXPECT_EQ(Enlisted(), 1u);
    // The sound first, the score after the last fragment's link, the
    // removal last.
    const std::vector<uint32_t> order = CalledAddresses();
    size_t sound = order.size(), last_link = 0, award = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i] == Addr(sym::PushSoundCommandC) && sound == order.size()) sound = i;
      if (order[i] == Addr(sym::SetObjectTarget)) last_link = i;
      if (order[i] == Addr(sym::AwardKillScore)) award = i;
    }
    EXPECT_LT(sound, last_link);
    EXPECT_LT(last_link, award);
    EXPECT_EQ(order.back(), Addr(sym::EnlistObject));
  }
}

// Full pools: no words are written, the velocity and link calls still go
// out with no record, and every draw is still made.
TEST_F(WaypointHitTest, FullPoolsStillDrawAndCall) {
  pools_full_ = true;
  Init();
  SetW(work_, kStrength, 1);
  EXPECT_EQ(OnHit(Hit(5)), 0u);
  EXPECT_EQ(Count(sym::SetVelocityFromAngle), 5u);
  EXPECT_EQ(Count(sym::SetObjectTarget), 6u);
  for (const auto& v : Logged(sym::SetVelocityFromAngle)) EXPECT_EQ(v[0], 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 5));
}

// ---- libraries --------------------------------------------------------------

class WaypointBuildTest : public WaypointHitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WaypointBuildTest() : WaypointHitTest(*GetParam()) {}
  bool Is(const BuildDescriptor& a, const BuildDescriptor& b) { return GetParam() == &a || GetParam() == &b; }
};

// Every library has a set-up and attacks (the base library its own, the
// others the common build's) and a hit routine (the normal style of the
// first character the common build's); the third character has its own
// draw. The rest runs everywhere: the glow takes the library's sprite id,
// the hit the library's attacker words and closing effect.
TEST_P(WaypointBuildTest, RegisteredVersionsAndLibraryValues) {
  for (CodeSymbol s : {sym::WaypointGunshipInit, sym::WaypointGunshipFireMode0, sym::WaypointGunshipFireMode1,
                       sym::WaypointGunshipFireMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  const bool own_draw = Is(kAmbrelRuzareraBuild, kAmbrelNormalBuild);
  // The third character's libraries draw with their own routine there.
  EXPECT_NE(ThisImage().RoutineOf(sym::WaypointGunshipDraw), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::WaypointGunshipOnHit), nullptr);
  for (CodeSymbol s :
       {sym::WaypointGunshipUpdate, sym::WaypointGunshipAnimEvent, sym::WaypointGunshipAttachEffects,
        sym::WaypointGunshipRelease, sym::BurstEmitterInit, sym::BurstEmitterUpdate, sym::EmptyRoutineBurstEmitter}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }

  // The update reads the library's layer words.
  Poke<uint32_t>(object_ + 2304, work_);
  Poke<uint32_t>(work_, object_);
  Poke<int32_t>(work_ + kLayer, 1);
  SetH(kLegState, 0xFFFF);
  SetW(work_, kEntry, NewHitArea(2));
  SetLayerStep(3 * kPx);
  Update();
  EXPECT_EQ(WorkWord(kX), U(3 * kPx));

  if (!own_draw) {
    Call(sym::WaypointGunshipDraw, object_);
    EXPECT_EQ(drawn_.at(0).id, Is(kVostikRuzareraBuild, kVostikNormalBuild) ? 15802u : 15804u);
  }
  // The base form of the hit (the first character's normal style has the
  // common build's, tested beside its other common routines).
  if (GetParam() != &kSelaNormalBuild) {
    entry_ = WorkWord(kEntry);
    Poke<uint32_t>(entry_ + 8, 1);
    SetW(work_, kStrength, 1);
    EXPECT_EQ(OnHit(Hit(1, Attacker())), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1640u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1760u);
    spawns_.clear();
    SetW(work_, kStrength, 1);
    SetW(work_, kKillerWord, 0);
    EXPECT_EQ(OnHit(Hit(1)), 0u);
    EXPECT_EQ(spawns_.back().routine, Addr(sym::SpawnEffect));
    EXPECT_EQ(spawns_.back().depth, Is(kAmbrelRuzareraBuild, kAmbrelNormalBuild) ? 125 : 140);
  }
  // A hit on a spent gunship (durability 0): only the first character's
  // abnormal style passes over it; the others' routine takes the damage and
  // destroys it.
  SetW(work_, kStrength, 0);
  SetW(work_, kImmunity, 0);
  EXPECT_EQ(OnHit(Hit(1)), GetParam() == &kSelaRuzareraBuild ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, WaypointBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- burst emitter ----------------------------------------------------------

// The emitter's work area.
constexpr uint32_t kBurstCountdown = 16, kBurstPeriod = 20, kShotCountdownE = 24, kShotPeriodE = 28, kShotsLeftE = 32,
                   kShotsPerBurstE = 36, kNumber = 44, kDirectionE = 48, kBase = 52, kBaseStep = 56, kShotStep = 60,
                   kSpeedE = 64, kLayerE = 68;

class BurstEmitterTest : public SpawningEnemyTest {
 protected:
  explicit BurstEmitterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpawningEnemyTest(build) {
    SetWord(sym::RandomSeed, 0x2468ACE1);
    Poke<int32_t>(object_ + kSpawnX, 60 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kLayerNumber, 3);
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      Start s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}, 0};
      for (uint32_t k = 0; k < 11; ++k) s.block[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      if (!full_) {
        s.record = Alloc(2336);
        Poke<uint32_t>(s.record + kVariant, 0x55);
      }
      starts_.push_back(s);
      c.r3 = s.record;
    });
    Log(sym::ApplyLayerScroll, 4);
    RegisterRoutine(ThisImage(), sym::EnlistObject);
  }
  struct Start {
    uint32_t kind;
    int32_t x, y;
    uint32_t block[11];
    uint32_t record;
  };
  uint32_t Init(uint32_t mirror = 0) {
    Poke<uint32_t>(object_ + kVariant, mirror);
    work_ = EnemyTest::Init(sym::BurstEmitterInit);
    return work_;
  }
  void Update() {
    DirtyStack();
    Call(sym::BurstEmitterUpdate, object_);
  }
  std::vector<Start> starts_;
  bool full_ = false;
};

TEST_F(BurstEmitterTest, InitByMirrorWord) {
  const struct {
    uint32_t mirror;
    int32_t shot_step, base_step, direction;
  } rows[] = {{0, 16, 24, 320}, {1, -16, -24, 192}, {0x80000000, -16, -24, 192}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mirror);
    FreeHeaps();
    Poke<uint32_t>(object_ + 12, 1);
    Init(r.mirror);
    EXPECT_EQ(WorkWord(0), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);  // the record's link word is not the emitter's to touch
    EXPECT_EQ(SW(work_, 4), 60 * kPx);
    EXPECT_EQ(SW(work_, 8), 200 * kPx);
    EXPECT_EQ(WorkWord(kLayerE), 2u);
    EXPECT_EQ(WorkWord(kBurstCountdown), 0u);
    EXPECT_EQ(WorkWord(kBurstPeriod), 64u);
    EXPECT_EQ(WorkWord(kShotCountdownE), 0u);
    EXPECT_EQ(WorkWord(kShotPeriodE), 16u);
    EXPECT_EQ(WorkWord(kShotsLeftE), 0u);
    EXPECT_EQ(WorkWord(kShotsPerBurstE), 3u);
    EXPECT_EQ(WorkWord(kNumber), 4u);
    EXPECT_EQ(SW(work_, kShotStep), r.shot_step);
    EXPECT_EQ(SW(work_, kBaseStep), r.base_step);
    EXPECT_EQ(SW(work_, kDirectionE), r.direction);
    EXPECT_EQ(SW(work_, kBase), r.direction);
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::BurstEmitterUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::EmptyRoutineBurstEmitter));
    EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), 0u);
  }
  // Without room in the heap the object leaves before its routines are set.
  FreeHeaps();
  ClearCalls();
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + kUpdate, 0x1234);
  Poke<uint32_t>(object_ + kRelease, 0);
  Init();
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
}

// Spawned below 180 pixels: the first burst begins on the first update and
// fires on the second, then every 17 updates; the next burst begins 65
// updates after the last shot, its base turned by 24. Each start hands the
// speed less 0 to 2, the direction 8 either way and the running number,
// the block's other words 0; the seed takes two draws a shot.
TEST_F(BurstEmitterTest, BurstsAndTheirStartBlocks) {
  for (uint32_t mirror : {0u, 1u}) {
    SCOPED_TRACE(mirror);
    FreeHeaps();
    starts_.clear();
    log_.clear();
    SetWord(sym::RandomSeed, 0x2468ACE1);
    Init(mirror);
    std::vector<int> at;
    for (int i = 1; i <= 140; ++i) {
      const size_t before = starts_.size();
      Update();
      if (starts_.size() != before) at.push_back(i);
    }
    EXPECT_EQ(at, (std::vector<int>{2, 19, 36, 36 + 65 + 17, 36 + 65 + 34}));
    uint32_t seed = 0x2468ACE1;
    const int32_t sign = mirror ? -1 : 1;
    for (size_t k = 0; k < starts_.size(); ++k) {
      SCOPED_TRACE(k);
      const Start& s = starts_[k];
      seed = NextSeed(seed);
      const auto r = static_cast<int32_t>((seed >> 16) % 3);
      seed = NextSeed(seed);
      const auto d = static_cast<int32_t>((seed >> 16) % 17);
      const int burst = static_cast<int>(k / 3), shot = static_cast<int>(k % 3);
      const int32_t direction = (mirror ? 192 : 320) + sign * (24 * (burst + 1) + 16 * shot);
      EXPECT_EQ(s.kind, 31u);
      EXPECT_EQ(s.x, 60 * kPx);
      EXPECT_EQ(s.y, 200 * kPx);
      EXPECT_EQ(s.block[3], U(48 - 8 * shot - r));
      EXPECT_EQ(s.block[4], U(direction + d - 8));
      EXPECT_EQ(s.block[5], U(4 + static_cast<int32_t>(k)));
      for (uint32_t w : {0u, 1u, 2u, 6u, 7u, 8u, 9u, 10u}) EXPECT_EQ(s.block[w], 0u) << w;
      EXPECT_EQ(Peek<uint32_t>(s.record + kVariant), 0u);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    // Every update rides the layer with the work area's position.
    EXPECT_EQ(Logged(sym::ApplyLayerScroll)[0], (std::vector<uint32_t>{2, work_ + 4, work_ + 4, work_ + 8}));
  }
}

// Above 180 pixels no burst begins, but a running one goes on; failed
// starts still count, lower the speed, number and turn the direction.
TEST_F(BurstEmitterTest, HeightRulesAndFailedStarts) {
  Poke<int32_t>(object_ + kSpawnY, 180 * kPx - 1);
  Init();
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(WorkWord(kBurstCountdown), 0u);

  SetW(work_, 8, U(180 * kPx));
  Update();
  EXPECT_EQ(WorkWord(kShotsLeftE), 3u);
  SetW(work_, 8, U(100 * kPx));
  full_ = true;
  Update();
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].y, 100 * kPx);
  EXPECT_EQ(WorkWord(kShotsLeftE), 2u);
  EXPECT_EQ(WorkWord(kSpeedE), 40u);
  EXPECT_EQ(WorkWord(kNumber), 5u);
  EXPECT_EQ(SW(work_, kDirectionE), 344 + 16);
}

// Removal at y of -32 pixels or above it, also in the middle of a burst.
TEST_F(BurstEmitterTest, LeavesAtMinus32) {
  for (int32_t y : {-32 * kPx + 1, -32 * kPx, -32 * kPx - 1}) {
    FreeHeaps();
    ClearCalls();
    Init();
    SetW(work_, kShotsLeftE, 2);
    SetW(work_, 8, U(y));
    Update();
    EXPECT_EQ(Enlisted(), y <= -32 * kPx ? 1u : 0u) << y;
  }
}

class BurstEmitterBuildTest : public BurstEmitterTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BurstEmitterBuildTest() : BurstEmitterTest(*GetParam()) {}
};

// The fourth character's start service clears the started record's
// variant word itself; the emitter then leaves it.
TEST_P(BurstEmitterBuildTest, StartedRecordsVariantWord) {
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  Init();
  Update();
  Update();
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(starts_[0].record + kVariant), vostik ? 0x55u : 0u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, BurstEmitterBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::waypoint_emitter_tests
