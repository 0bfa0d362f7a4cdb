// The gun carrier Enemy41C: its init by game mode, player-state byte, layer
// and side, the script events, the update (course, scroll, side offsets,
// sight, animation, shade and the gun's turn), the three attack routines,
// the two-stage hit routine, the draw and the release, with the seed order,
// a row per library where the libraries differ, and the mends: a full heap
// or hit list and a full release queue.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::scripted_unit_tests::carrier {
namespace {

// The carrier's work area.
constexpr uint32_t kX = 4, kY = 8, kBaseX = 12, kBaseY = 16, kGunX = 20, kGunY = 24, kSpeed = 28, kHeading = 32,
                   kAim = 36, kTurnTimer = 40, kTurnPeriod = 44, kAnimTimer = 48, kAnimPeriod = 52, kAnimFrame = 56,
                   kShotTimer = 60, kBroken = 68, kHitPoints = 72, kMax = 76, kBreak = 80, kTint = 84, kFlash = 88,
                   kEntered = 92, kLayer = 96, kSideWord = 100, kShadeTarget = 104, kShade = 108, kEntry = 120,
                   kSmoke = 124, kTag = 136, kAttacker = 140;

class CarrierTest : public ScriptedUnitTest {
 protected:
  explicit CarrierTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {}

  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::Enemy41CInit, mode, state); }
  void Update() { Call(sym::Enemy41CUpdate, object_); }
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::Enemy41CAttackA, sym::Enemy41CAttackB, sym::Enemy41CAttackC};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41CHitRoutine, hit, Box() + 24, work_); }
  // The motion channels' offset words that the sides read.
  void SetChannelOffset(uint32_t channel, uint32_t axis, int32_t value) {
    Poke<int32_t>(Addr(sym::MotionChannelTable) + 176 + 8 * channel + 4 * axis, value);
  }
  uint32_t ChannelStep(uint32_t channel) { return Addr(sym::MotionChannelTable) + 8 * channel; }
};

TEST_F(CarrierTest, InitSetsUpTheUnitItsTargetAndScript) {
  script_.angle = 40;
  script_.speed = 3;
  Poke<uint32_t>(object_ + kClassWord, 9);
  uint32_t seed = Seed();
  const uint32_t frame = InlineDraw(seed) % 6;
  Init(3, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 144u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 0u);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kBaseY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kGunX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kGunY), U(204 * kPx));
  EXPECT_EQ(WorkWord(kHeading), 40u);
  EXPECT_EQ(WorkWord(kSpeed), 3u);
  EXPECT_EQ(WorkWord(kAim), 40u);
  EXPECT_EQ(WorkWord(kAnimPeriod), 1u);
  EXPECT_EQ(WorkWord(kTurnTimer), 1u);
  EXPECT_EQ(WorkWord(kTurnPeriod), 1u);
  EXPECT_EQ(WorkWord(kShade), 96u);
  EXPECT_EQ(WorkWord(kShadeTarget), 128u);
  EXPECT_EQ(WorkWord(kAnimFrame), frame);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Enemy41CAnimEvent));

  EXPECT_EQ(WorkWord(kEntry), entry_);
  ExpectHitTarget(sym::Enemy41CHitRoutine);

  // Mode 3: no strength and no attack routine.
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41CUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy41CDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy41CRelease));
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(CarrierTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    int32_t strength;
    int32_t base;  // the first shot's wait less the draw
    bool draws;
    CodeSymbol routine;
  };
  const Row rows[] = {
      {0, 1, 80, 80 - 20, true, sym::Enemy41CAttackA},      {0, 0, 80, 80 - 20 + 64, true, sym::Enemy41CAttackA},
      {1, 1, 80, 64 - 30, true, sym::Enemy41CAttackB},      {2, 1, 80, 64 - 30, true, sym::Enemy41CAttackC},
      {2, 0, 80, 64 - 30 + 64, true, sym::Enemy41CAttackC}, {3, 0, 0, 64, false, sym::Enemy41CInit},
  };
  SetWord(sym::DifficultyLevel, 160);  // 160 / 8 = 20, 3 x 160 / 16 = 30
  for (const Row& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    uint32_t seed = Seed();
    InlineDraw(seed);
    const uint32_t draw = r.draws ? RandomDraw(seed, 15) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(WorkWord(kHitPoints), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(kMax), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(kBreak), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(kShotTimer), U(r.base + static_cast<int32_t>(draw))) << r.mode << "/" << int(r.state);
    EXPECT_EQ(Seed(), seed) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.draws ? Addr(r.routine) : 0u) << r.mode;
  }
}

// Layer 2 draws deeper; the low side draws in front of it whatever the
// layer, and each side moves the position by its channel's offset.
TEST_F(CarrierTest, InitDepthAndPositionBySide) {
  SetChannelOffset(2, 0, 5 * kPx);
  SetChannelOffset(3, 0, 7 * kPx);
  SetChannelOffset(4, 1, 9 * kPx);
  const struct {
    int32_t variant, side;
    uint32_t layer, depth;
    int32_t x, y;
  } rows[] = {
      {1, 0, 0, 70, 100, 200}, {3, 0, 2, 90, 100, 200}, {3, 4, 2, 51, 100, 191},
      {1, 2, 0, 70, 95, 200},  {1, 3, 0, 70, 107, 200}, {1, 5, 0, 70, 100, 200},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kVariant, r.variant);
    Poke<int32_t>(object_ + kSide, r.side);
    Init();
    EXPECT_EQ(WorkWord(kLayer), r.layer) << r.side;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.variant << "/" << r.side;
    EXPECT_EQ(WorkWord(kX), U(r.x * kPx)) << r.side;
    EXPECT_EQ(WorkWord(kY), U(r.y * kPx)) << r.side;
    EXPECT_EQ(WorkWord(kBaseX), U(100 * kPx));
    EXPECT_EQ(WorkWord(kGunY), U((r.y + 4) * kPx)) << r.side;
  }
}

// Without room in the heap or a hit target the object leaves before its
// routines are set.
TEST_F(CarrierTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

TEST_F(CarrierTest, AnimEventSetsTheCourseAndHittable) {
  Init();
  const struct {
    uint32_t event;
    int32_t speed, heading;
    uint32_t want_speed, hittable;
  } rows[] = {{0, 5, 511, 5, 1}, {5, 6, 512, 0, 0}, {0, 6, -1, 6, 0}, {4, 7, 20, 7, 1}, {3, 8, 0, 8, 1}};
  for (CodeSymbol routine : {sym::Enemy41CAnimEvent, sym::Enemy41CAnimEventTwin}) {
    for (const auto& r : rows) {
      EXPECT_EQ(Call<uint32_t>(routine, r.event, U(r.speed), U(r.heading), 0u, object_), 1u);
      EXPECT_EQ(WorkWord(kHeading), U(r.heading));
      EXPECT_EQ(WorkWord(kSpeed), r.want_speed) << r.heading;
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable) << r.event;
    }
  }
}

// ---- update ------------------------------------------------------------------

TEST_F(CarrierTest, UpdateMovesTheBaseAndPlacesItBySide) {
  SetChannelOffset(2, 0, 5 * kPx);
  Poke<int32_t>(object_ + kSide, 2);
  Init();
  SetWorkWord(kHeading, 128);  // along +x
  SetWorkWord(kSpeed, 16);
  Update();
  EXPECT_EQ(WorkWord(kBaseX), U(100 * kPx + 16 * 4096));
  EXPECT_EQ(WorkWord(kBaseY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kX), U(95 * kPx + 16 * 4096));
  EXPECT_EQ(WorkWord(kGunX), WorkWord(kX));
  EXPECT_EQ(WorkWord(kGunY), WorkWord(kY));
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(scroll[0].r[0], 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + kBaseX);
  EXPECT_EQ(scroll[0].r[2], work_ + kBaseX);
  EXPECT_EQ(scroll[0].r[3], work_ + kBaseY);
}

// The frame moves every second frame while the carrier moves; the gun turns
// by at most 4 every second frame; the shade reaches its target after 32
// updates and stays there.
TEST_F(CarrierTest, UpdateAnimatesShadesAndTurnsTheGun) {
  Init();
  SetWorkWord(kSpeed, 1);
  SetWorkWord(kAnimFrame, 4);
  SetWorkWord(kAim, 0);
  aim_ = 100;
  std::vector<uint32_t> frames, aims, shades;
  for (int f = 0; f < 34; ++f) {
    Update();
    frames.push_back(WorkWord(kAnimFrame));
    aims.push_back(WorkWord(kAim));
    shades.push_back(WorkWord(kShade));
  }
  EXPECT_EQ(std::vector<uint32_t>(frames.begin(), frames.begin() + 6), (std::vector<uint32_t>{5, 5, 0, 0, 1, 1}));
  EXPECT_EQ(std::vector<uint32_t>(aims.begin(), aims.begin() + 5), (std::vector<uint32_t>{0, 4, 4, 8, 8}));
  EXPECT_EQ(shades[0], 97u);
  EXPECT_EQ(shades[30], 127u);
  EXPECT_EQ(shades[31], 128u);
  EXPECT_EQ(shades[33], 128u);
  // Standing still keeps the frame; a shade above its target comes down.
  SetWorkWord(kSpeed, 0);
  SetWorkWord(kShade, 130);
  Update();
  EXPECT_EQ(WorkWord(kAnimFrame), frames.back());
  EXPECT_EQ(WorkWord(kShade), 129u);
}

// The carrier leaves once it is out of sight after having been inside; the
// bounds are exclusive.
TEST_F(CarrierTest, UpdateLeavesOutOfSightOnceEntered) {
  ExpectLeavesOutOfSight(
      kBaseX, kEntered, kGunX, [this] { Init(); }, [this] { Update(); });
}

// The flash on every second hit frame, the first one included, and the red
// blink only once the gun is lost, below a quarter of the strength it was
// given back.
TEST_F(CarrierTest, UpdateFlashAndLowStrengthBlink) {
  Init();
  ExpectTints({kBroken, kHitPoints, kBreak, kFlash, kTint, FlashCount::kAfter}, [this] { Update(); });
}

// ---- attack routines -----------------------------------------------------------

// The holds keep the timer at its reload; a lost gun or an unhittable
// carrier does nothing at all.
TEST_F(CarrierTest, AttackHoldsAndStops) {
  SetWord(sym::DifficultyLevel, 8);  // reloads 70 and 67
  const struct {
    uint32_t mode, veto, hold_b, hold_c, broken, hittable;
    int32_t timer_after;
  } rows[] = {
      {0, 2, 0, 0, 0, 1, 70}, {0, 0, 1, 0, 0, 1, 4},  {0, 0, 0, 1, 0, 1, 4},
      {1, 2, 0, 0, 0, 1, 67}, {1, 0, 1, 0, 0, 1, 67}, {2, 0, 0, 1, 0, 1, 67},
      {2, 1, 0, 0, 0, 1, 4},  {1, 0, 0, 0, 1, 1, 5},  {2, 0, 0, 0, 0, 0, 5},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init(r.mode, 1);
    SetWord(sym::SpawnVetoWord, r.veto);
    SetWord(sym::Unit29_132Word, r.hold_b);
    SetWord(sym::ShotHoldWordC, r.hold_c);
    SetWorkWord(kBroken, r.broken);
    Poke<uint32_t>(entry_ + 8, r.hittable);
    SetWorkWord(kShotTimer, 5);
    Attack(r.mode);
    EXPECT_EQ(WorkWord(kShotTimer), U(r.timer_after)) << r.mode << "/" << r.veto << r.hold_b << r.hold_c;
    EXPECT_TRUE(shots_.empty());
  }
}

// A shot when the timer runs out, from where the gun is clear; mode 0 only
// from below 112 pixels. The timer is reloaded whether a shot goes or not,
// and a large level makes the reload negative.
TEST_F(CarrierTest, AttackFiresWhenTheTimerRunsOutAndTheGunIsClear) {
  const struct {
    uint32_t mode, level;
    int32_t gun_y;
    uint32_t window, clear;
    bool fires;
    int32_t reload;
  } rows[] = {
      {0, 0, 112 * kPx, 0, 1, true, 72},   {0, 0, 112 * kPx - 1, 1, 1, false, 72}, {0, 0, 200 * kPx, 1, 0, false, 72},
      {1, 0, 50 * kPx, 1, 1, true, 69},    {1, 0, 50 * kPx, 0, 1, false, 69},      {2, 0, 50 * kPx, 1, 0, false, 69},
      {1, 400, 50 * kPx, 1, 1, true, -31},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init(r.mode, 1);
    SetWord(sym::DifficultyLevel, r.level);
    window_ = r.window;
    clear_ = r.clear;
    SetWorkWord(kGunY, U(r.gun_y));
    SetWorkWord(kShotTimer, 0);
    Attack(r.mode);
    EXPECT_EQ(WorkWord(kShotTimer), U(r.reload)) << r.mode << "/" << r.gun_y;
    EXPECT_EQ(ShotsOf(sym::FireEnemyBulletChecked).empty(), !r.fires) << r.mode << "/" << r.gun_y;
  }
}

// The shots of each mode, with the player-state byte set and clear; mode 0
// with the byte clear fires only on a draw of 0 (one draw each time).
TEST_F(CarrierTest, AttackShotsByModeAndPlayerState) {
  struct Expected {
    uint32_t kind;
    int32_t speed;
    uint32_t angle;
  };
  const struct {
    uint32_t mode;
    uint8_t state;
    std::vector<Expected> shots;
    int32_t reload;
  } rows[] = {
      {0, 1, {{15, -2, 0x37}}, 72},       {1, 1, {{15, -10, 0x40}}, 69},
      {1, 0, {{15, -10, 0x40}}, 69 + 64}, {2, 1, {{17, -10, 0x40}, {15, -8, 0x40}}, 69},
      {2, 0, {{15, -15, 0x40}}, 69 + 64},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init(r.mode, r.state);
    SetWorkWord(kAim, 0x37);
    SetWorkWord(kGunX, U(60 * kPx));
    SetWorkWord(kGunY, U(150 * kPx));
    SetWorkWord(kShotTimer, 0);
    const uint32_t seed = Seed();
    Attack(r.mode);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kShotTimer), U(r.reload)) << r.mode;
    const auto shots = ShotsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), r.shots.size()) << r.mode << "/" << int(r.state);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].shooter, object_);
      EXPECT_EQ(shots[i].kind, r.shots[i].kind) << r.mode;
      EXPECT_EQ(shots[i].speed, r.shots[i].speed) << r.mode;
      EXPECT_EQ(shots[i].angle, r.shots[i].angle) << r.mode;
      EXPECT_EQ(shots[i].x, 60 * kPx);
      EXPECT_EQ(shots[i].y, 150 * kPx);
      EXPECT_EQ(shots[i].words[0], 0u);
    }
  }
  // Mode 0 with the byte clear: a draw of 0..3 each time, a fast shot on 0.
  FreeHeaps();
  ClearLogs();
  Init(0, 0);
  SetWorkWord(kGunY, U(150 * kPx));
  uint32_t seed = Seed();
  size_t want = 0;
  for (int k = 0; k < 12; ++k) {
    SetWorkWord(kShotTimer, 0);
    if (RandomDraw(seed, 3) == 0) ++want;
    Attack(0);
  }
  EXPECT_EQ(Seed(), seed);
  const auto shots = ShotsOf(sym::FireEnemyBulletChecked);
  EXPECT_EQ(shots.size(), want);
  for (const Shot& s : shots) EXPECT_EQ(s.speed, -12);
}

// The other libraries ignore the byte and make their bullets straight from
// the pool, held back by the no-fire word alone.
class CarrierBuildTest : public CarrierTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CarrierBuildTest() : CarrierTest(*GetParam()) {}
};

TEST_P(CarrierBuildTest, AttackShotsOfTheLibrary) {
  const BuildDescriptor& b = *GetParam();
  for (uint32_t no_fire : {0u, 1u}) {
    FreeHeaps();
    ClearLogs();
    SetWord(sym::NoFireTimer, no_fire);
    Init(2, 0);
    SetWorkWord(kAim, 0x37);
    SetWorkWord(kGunY, U(150 * kPx));
    SetWorkWord(kShotTimer, 0);
    Attack(2);
    EXPECT_EQ(WorkWord(kShotTimer), U(IsBase(b) ? 69 + 64 : 69));
    if (IsBase(b)) {
      EXPECT_EQ(ShotsOf(sym::FireEnemyBulletChecked).size(), 1u);
      continue;
    }
    EXPECT_TRUE(ShotsOf(sym::FireEnemyBulletChecked).empty());
    const auto made = ShotsOf(sym::AllocBullet);
    ASSERT_EQ(made.size(), no_fire ? 0u : 2u);
    if (no_fire) continue;
    EXPECT_EQ(made[0].kind, 17u);
    EXPECT_EQ(made[0].speed, -10);
    EXPECT_EQ(made[0].angle, 0x40u);
    EXPECT_EQ(made[1].kind, 15u);
    ASSERT_EQ(templates_.size(), 2u);
    EXPECT_EQ(templates_[0].owner, object_);
    EXPECT_EQ(templates_[0].word_68, 0u);
  }
}

// ---- hits ------------------------------------------------------------------------

TEST_F(CarrierTest, HitsAreIgnoredWithoutStrengthAndTakeItOtherwise) {
  Init(3, 1);
  EXPECT_EQ(OnHit(Hit(50)), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  FreeHeaps();
  Init(0, 1);
  EXPECT_EQ(OnHit(Hit(30)), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 50u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
}

// The first fatal hit takes the gun: the strength comes back in full (the
// surplus is lost) and the box deals it from now on; score, sound, debris
// at the gun and the smoke overlay.
TEST_F(CarrierTest, FirstDestructionTakesTheGun) {
  Poke<int32_t>(object_ + kVariant, 3);
  Poke<int32_t>(object_ + kDepthB, 40);
  Poke<int32_t>(object_ + kOffsetB, 2);
  Init(0, 1);
  SetWorkWord(kGunX, U(70 * kPx));
  SetWorkWord(kGunY, U(80 * kPx));
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(200, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 80u);
  EXPECT_EQ(WorkWord(kBreak), 80u);
  EXPECT_EQ(WorkWord(kBroken), 1u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), 80u);
  EXPECT_EQ(WorkWord(kTag), 0x1014u);
  EXPECT_EQ(WorkWord(kAttacker), attacker);
  ExpectKillWords(kSelaRuzareraBuild);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[1], hit);
  EXPECT_EQ(score[0].r[2], 420u);
  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[1], 90u);
  EXPECT_EQ(sound[0].r[2], 30u);

  ASSERT_EQ(effect_spawns_.size(), 1u);
  const EffectSpawn& debris = effect_spawns_[0];
  EXPECT_EQ(debris.routine, Addr(sym::SpawnDelayedEffect));
  EXPECT_EQ(debris.kind, 4u);
  EXPECT_EQ(debris.depth, 45);
  EXPECT_EQ(debris.x, 70 * kPx);
  EXPECT_EQ(debris.y, 80 * kPx);
  EXPECT_EQ(debris.number_word, 45u);
  EXPECT_EQ(debris.kind_word, 4u);
  EXPECT_EQ(Peek<uint32_t>(debris.record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(debris.record + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(debris.record + 144), 2u);

  EXPECT_EQ(block_, (std::vector<uint32_t>{1, 0, 0, work_ + kX, 0, 0xC0000, 101}));
  EXPECT_EQ(WorkWord(kSmoke), link_key_);
}

// The second fatal hit destroys the carrier; the item and the effect follow
// the side's channel, and a kill that counts for the chain leaves no
// effect.
TEST_F(CarrierTest, FinalDestruction) {
  const struct {
    int32_t side;
    uint32_t mode;
    bool chain_player;
    bool effect;
    int32_t item_depth;
  } rows[] = {
      {0, 0, true, true, 128}, {2, 0, false, true, 128}, {3, 1, false, true, 128},
      {4, 1, true, false, 50}, {4, 2, true, true, 50},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Poke<int32_t>(object_ + kSide, r.side);
    Poke<int32_t>(object_ + kDepthC, 120);
    Poke<int32_t>(object_ + kOffsetC, 10);
    Poke<uint32_t>(object_ + kClassWord, 0);
    Init(r.mode, 1);
    Poke<uint32_t>(object_ + kClassWord, 3);
    SetWorkWord(kBroken, 1);
    SetWorkWord(kHitPoints, 5);
    const uint32_t attacker = NumberedAttacker();
    if (!r.chain_player) Poke<uint32_t>(attacker + 20, 0);
    const int32_t depth = r.side == 4 ? 51 : 70;
    ClearLogs();
    uint32_t seed = Seed();
    const int32_t turn = static_cast<int32_t>(RandomDraw(seed, 8)) - 4;
    EXPECT_EQ(OnHit(Hit(9, attacker)), 0u) << r.side;
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Enlisted(), 1u);

    const auto explosions = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(explosions.size(), 2u);
    for (const EffectSpawn& e : explosions) {
      EXPECT_EQ(e.kind, 8u);
      EXPECT_EQ(e.depth, depth + 1);
    }
    const auto fragments = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(fragments.size(), 1u);
    EXPECT_EQ(fragments[0].kind, 5u);
    EXPECT_EQ(fragments[0].depth, depth + 2);
    EXPECT_EQ(Peek<uint32_t>(fragments[0].record + 144), 1u);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_EQ(velocity[0].r[1], 4u);
    EXPECT_EQ(static_cast<int32_t>(velocity[0].r[2]), turn);
    const auto link = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].r[0], fragments[0].record);
    EXPECT_EQ(link[0].r[1], 3u);
    EXPECT_EQ(link[0].r[2], r.chain_player ? 0x1014u : 0u);
    EXPECT_EQ(link[0].r[3], attacker);
    EXPECT_EQ(link[0].r[4], 0x10A4u);
    EXPECT_EQ(link[0].r[5], 0x10B0u);

    const uint32_t follow = r.side >= 2 && r.side <= 4 ? ChannelStep(static_cast<uint32_t>(r.side)) : 0;
    const auto items = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, 1u);
    EXPECT_EQ(items[0].depth, r.item_depth) << r.side;
    EXPECT_EQ(items[0].kind_word, 1u);
    EXPECT_EQ(Peek<uint32_t>(items[0].record + 36), follow) << r.side;
    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), r.effect ? 1u : 0u) << r.side << "/" << r.mode;
    if (!r.effect) continue;
    EXPECT_EQ(effects[0].kind, 2u);
    EXPECT_EQ(effects[0].depth, depth - 1);
    EXPECT_EQ(effects[0].kind_word, 2u);
    EXPECT_EQ(Peek<uint32_t>(effects[0].record + 16), 1u);
    EXPECT_EQ(Peek<uint32_t>(effects[0].record + 176), follow) << r.side;
  }
}

// Full pools: no record is written, the fragment's velocity and credit go
// to no record.
TEST_F(CarrierTest, FinalDestructionWithFullPools) {
  Init(0, 1);
  SetWorkWord(kBroken, 1);
  SetWorkWord(kHitPoints, 1);
  spawners_full_ = true;
  EXPECT_EQ(OnHit(Hit(9)), 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(WorkWord(kTag), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0u);
}

// The libraries' kill score and credit forms, attacker words and chain rule.
TEST_P(CarrierBuildTest, HitsOfTheLibrary) {
  const BuildDescriptor& b = *GetParam();
  Init(2, 1);
  SetWorkWord(kBroken, 1);
  SetWorkWord(kHitPoints, 1);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(9, attacker);
  ClearLogs();
  OnHit(hit);
  ExpectKillWords(b);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  const auto link = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(link.size(), 1u);
  if (IsSelaNormal(b)) {
    EXPECT_EQ(score[0].r[0], hit);
    EXPECT_EQ(score[0].r[1], 420u);
    EXPECT_EQ(link[0].r[1], 0x1014u);
    EXPECT_EQ(link[0].r[2], attacker);
  } else {
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[1], hit);
    EXPECT_EQ(score[0].r[2], 420u);
    EXPECT_EQ(link[0].r[2], 0x1014u);
    EXPECT_EQ(link[0].r[3], attacker);
  }
  // In mode 2 only the ambrel libraries count the kill for the chain.
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), IsAmbrel(b) ? 0u : 1u);
}

// ---- drawing ---------------------------------------------------------------------

TEST_F(CarrierTest, DrawsUnderlayBodyAndGun) {
  for (uint32_t k = 0; k < 32; ++k) {
    Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 2 * k, static_cast<int8_t>(k));
    Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 2 * k + 1, -1);
    Poke<int8_t>(Addr(sym::Enemy41CGunOffsets) + 2 * k, 3);
    Poke<int8_t>(Addr(sym::Enemy41CGunOffsets) + 2 * k + 1, static_cast<int8_t>(-static_cast<int32_t>(k)));
  }
  Init();
  Game().view_x() = 10 * kPx + 0x8000;
  Game().view_y() = 20 * kPx;
  Poke<int32_t>(object_ + kOffset, 5);
  const struct {
    int32_t heading;
    uint32_t broken, tint;
    int32_t shade;
    uint32_t f, colour;
  } rows[] = {
      {0, 0, 0x808080, 96, 0, 0x606060},
      {-9, 0, 0x808080, 128, 31, 0x808080},
      {511, 1, 0xC0C000, 100, 0, 0xC0C000},
      {40, 0, 0xFF1010, 100, 3, 0xFF1010},
  };
  for (const auto& r : rows) {
    drawn_.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    SetWorkWord(kHeading, U(r.heading));
    SetWorkWord(kBroken, r.broken);
    SetWorkWord(kTint, r.tint);
    SetWorkWord(kShade, U(r.shade));
    SetWorkWord(kAnimFrame, 2);
    SetWorkWord(kX, U(100 * kPx));
    SetWorkWord(kY, U(200 * kPx));
    SetWorkWord(kGunX, U(100 * kPx));
    SetWorkWord(kGunY, U(196 * kPx));
    Call(sym::Enemy41CDraw, object_);
    ASSERT_EQ(drawn_.size(), r.broken ? 2u : 3u) << r.heading;
    const auto f = static_cast<int32_t>(r.f);
    EXPECT_EQ(drawn_[0].id, 15721 + r.f) << r.heading;
    EXPECT_EQ(drawn_[0].x, (90 + f + 4) * kPx);
    EXPECT_EQ(drawn_[0].y, (180 - 1 - 6) * kPx);
    EXPECT_EQ(drawn_[0].layer, 74u);
    EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02060000u);
    EXPECT_EQ(Colour(drawn_[0]), 0x808080u);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 1);
    EXPECT_EQ(drawn_[1].id, 12273 + 6 * r.f + 2) << r.heading;
    EXPECT_EQ(drawn_[1].x, 90 * kPx);
    EXPECT_EQ(drawn_[1].y, 180 * kPx);
    EXPECT_EQ(drawn_[1].layer, 75u);
    EXPECT_EQ(Colour(drawn_[1]), r.colour) << r.heading;
    if (r.broken) continue;
    EXPECT_EQ(drawn_[2].id, 12465 + r.f);
    EXPECT_EQ(drawn_[2].x, 93 * kPx);
    EXPECT_EQ(drawn_[2].y, (176 - f) * kPx);
    EXPECT_EQ(Colour(drawn_[2]), r.colour);
  }
  // Nothing drawn, nothing flagged or counted.
  draw_fails_ = true;
  const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  Call(sym::Enemy41CDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged);
}

TEST_P(CarrierBuildTest, DrawsTheLibrarysSprites) {
  const BuildDescriptor& b = *GetParam();
  Init();
  Game().view_x() = 10 * kPx;
  SetWorkWord(kHeading, 128);
  SetWorkWord(kAnimFrame, 1);
  Call(sym::Enemy41CDraw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  const auto shift = static_cast<uint32_t>(SpriteShift(b));
  EXPECT_EQ(drawn_[0].id, 15721 + shift + 8);
  EXPECT_EQ(drawn_[1].id, 12273 + shift + 6 * 8 + 1);
  EXPECT_EQ(drawn_[2].id, 12465 + shift + 8);
  EXPECT_EQ(drawn_[1].x, 90 * kPx);
}

// ---- release ---------------------------------------------------------------------

// The smoke's overlays end; the target is queued, or with the queue full
// switched off where it stands.
TEST_F(CarrierTest, ReleaseEndsTheSmokeAndGivesBackTheTarget) {
  for (CodeSymbol routine : {sym::Enemy41CRelease, sym::Enemy41CReleaseTwin}) {
    for (bool full : {false, true}) {
      FreeHeaps();
      Init();
      SetWorkWord(kSmoke, 5);
      const uint32_t overlays = object_ + 1808;
      for (uint32_t k = 0; k < 3; ++k) {
        Poke<uint32_t>(overlays + 48 * k, 1);
        Poke<uint32_t>(overlays + 48 * k + 16, k == 1 ? 4 : 5);
      }
      SetWord(sym::HitRemovalCount, full ? 3000 : 7);
      Call(routine, object_);
      EXPECT_EQ(Peek<uint32_t>(overlays), 0u);
      EXPECT_EQ(Peek<uint32_t>(overlays + 48), 1u);
      EXPECT_EQ(Peek<uint32_t>(overlays + 96), 0u);
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u) << full;
      EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? 3000u : 8u);
      if (!full) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, 7), entry_);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CarrierBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::scripted_unit_tests::carrier
