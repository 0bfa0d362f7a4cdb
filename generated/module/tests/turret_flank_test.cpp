// The opening turret and the flank gunner: their inits by game mode, the
// turret's opening, holding and closing, the gunner's carrier, steering and
// sight rule, the bursts of each mode with the seed they draw, the draws,
// the hits and the releases, with a row per library where the libraries
// differ, and the mends: a full heap or hit list, a carrier that has gone
// and slot and table indices past the carrier's work area.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::turret_flank_tests {
namespace {

// The object record words, draws and library tests the scripted units share.
using namespace scripted_unit_tests;

class TurretFlankTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit TurretFlankTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) { c.r3 = angle_to_; });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& c, uint8_t*) { c.r3 = turned_; });
  }
  // The first `n` argument words of call k of `s`.
  std::vector<uint64_t> FirstArgs(CodeSymbol s, size_t n, size_t k = 0) {
    const std::vector<uint64_t> all = ArgsOf(s, k);
    return all.size() < n ? all : std::vector<uint64_t>(all.begin(), all.begin() + static_cast<ptrdiff_t>(n));
  }
  uint32_t Tallies() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  std::vector<uint64_t> ArgsOf(CodeSymbol s, size_t k = 0) {
    const auto calls = CallsOf(s);
    if (k >= calls.size()) return {};
    return {std::begin(calls[k].r), std::end(calls[k].r)};
  }

  uint32_t angle_to_ = 0, turned_ = 0;
};

// ============================================================================
// The opening turret
// ============================================================================

namespace ot {
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kDirection = 16, kState = 20, kHold = 24, kCore = 36, kStepDelay = 40,
                   kStepPeriod = 44, kOpen = 48, kVisible = 52, kPauseDelay = 56, kPausePeriod = 60, kShotDelay = 64,
                   kShotPeriod = 68, kShotsLeft = 72, kBurst = 76, kAim = 80, kStrength = 88, kMax = 92, kColour = 96,
                   kHitCount = 100, kSeen = 104, kLayer = 108, kTarget = 124, kKillerWord = 132, kKiller = 136,
                   kGlowDelay = 140, kGlow = 144, kMode = 148;
}  // namespace ot

class TurretTest : public TurretFlankTest {
 protected:
  explicit TurretTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TurretFlankTest(build) {}
  void Init(uint32_t mode = 1, uint8_t state = 1) { RunInit(sym::OpeningTurretInit, mode, state); }
  void Update() { Call(sym::OpeningTurretUpdate, object_); }
  void Fire(uint32_t mode) {
    const CodeSymbol routines[] = {sym::OpeningTurretFireMode0, sym::OpeningTurretFireMode1,
                                   sym::OpeningTurretFireMode2};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::OpeningTurretOnHit, hit, Box() + 24, work_); }
  // A holding turret at (100, 200) pixels, ready to die from one point.
  void Holding(uint32_t mode, uint8_t state) {
    Init(mode, state);
    SetWorkWord(ot::kState, 1);
    SetWorkWord(ot::kStrength, 1);
    ClearLogs();
  }
};

TEST_F(TurretTest, InitSetsUpAnUnhittableTurret) {
  script_.speed = 3;
  script_.angle = 40;
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 152u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(ot::kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(ot::kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(ot::kSpeed), 3u);
  EXPECT_EQ(WorkWord(ot::kDirection), 40u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::OpeningTurretAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(WorkWord(ot::kStepPeriod), 2u);
  EXPECT_EQ(WorkWord(ot::kStepDelay), 2u);
  EXPECT_EQ(WorkWord(ot::kVisible), 1u);
  EXPECT_EQ(WorkWord(ot::kMode), 1u);

  EXPECT_EQ(WorkWord(ot::kTarget), entry_);
  EXPECT_EQ(ArgsOf(sym::RegisterHitEntry)[0], 1u);
  EXPECT_EQ(ArgsOf(sym::RegisterHitEntry)[1], 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::OpeningTurretOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 0u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), 18u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + ot::kX);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::OpeningTurretUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::OpeningTurretDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::ReleaseListedEntryHThird));
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(TurretTest, InitByGameModeAndLayer) {
  const struct {
    uint32_t mode;
    int32_t variant;
    uint32_t burst, period, pause, strength, depth, layer;
    CodeSymbol fire;
  } rows[] = {
      {0, 0, 1, 4, 16, 128, 70, 0, sym::OpeningTurretFireMode0},
      {1, 1, 5, 2, 16, 128, 70, 0, sym::OpeningTurretFireMode1},
      {2, 3, 2, 4, 16, 128, 100, 2, sym::OpeningTurretFireMode2},
      {3, 2, 0, 0, 0, 0, 70, 1, sym::OpeningTurretFireMode0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    Poke<int32_t>(object_ + kVariant, r.variant);
    Init(r.mode);
    EXPECT_EQ(WorkWord(ot::kBurst), r.burst) << r.mode;
    EXPECT_EQ(WorkWord(ot::kShotPeriod), r.period) << r.mode;
    EXPECT_EQ(WorkWord(ot::kPausePeriod), r.pause) << r.mode;
    EXPECT_EQ(WorkWord(ot::kStrength), r.strength) << r.mode;
    EXPECT_EQ(WorkWord(ot::kMax), r.strength) << r.mode;
    EXPECT_EQ(WorkWord(ot::kLayer), r.layer) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + 168), r.depth) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.mode < 3 ? Addr(r.fire) : 0u) << r.mode;
  }
}

TEST_F(TurretTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

TEST_F(TurretTest, AnimEventSetsTheCourseAndHittable) {
  Init();
  const struct {
    uint32_t event;
    int32_t speed, angle;
    uint32_t want_speed, hittable;
  } rows[] = {{4, 5, 100, 5, 1}, {0, 6, 511, 6, 1}, {5, 6, 512, 0, 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::OpeningTurretAnimEvent, r.event, U(r.speed), U(r.angle), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(ot::kDirection), U(r.angle));
    EXPECT_EQ(WorkWord(ot::kSpeed), r.want_speed) << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable) << r.event;
  }
}

// The whole life: a step every third update while opening (hittable from
// open frame 5), 181 updates of holding, a step every second update while
// closing, and the removal once the open frame drops below 0.
TEST_F(TurretTest, OpensHoldsClosesAndLeaves) {
  Init();
  std::vector<uint32_t> hittable_at;
  int frame = 0;
  for (; WorkWord(ot::kState) == 0; ++frame) {
    Update();
    EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 0u);
    if (hittable_at.empty() && Peek<uint32_t>(entry_ + 8) == 1) hittable_at.push_back(frame + 1);
  }
  EXPECT_EQ(frame, 45);
  EXPECT_EQ(hittable_at, (std::vector<uint32_t>{15}));
  EXPECT_EQ(WorkWord(ot::kOpen), 15u);
  EXPECT_EQ(WorkWord(ot::kCore), 15u);
  EXPECT_EQ(WorkWord(ot::kHold), 180u);

  for (frame = 0; WorkWord(ot::kState) == 1; ++frame) Update();
  EXPECT_EQ(frame, 181);
  EXPECT_EQ(WorkWord(ot::kStepPeriod), 1u);

  std::vector<uint32_t> opens;
  for (frame = 0; WorkWord(ot::kState) == 2; ++frame) {
    Update();
    if (frame < 4) opens.push_back(WorkWord(ot::kOpen));
  }
  EXPECT_EQ(frame, 32);
  EXPECT_EQ(opens, (std::vector<uint32_t>{15, 14, 14, 13}));
  EXPECT_EQ(WorkWord(ot::kState), 3u);
  EXPECT_EQ(WorkWord(ot::kOpen), 0u);
  EXPECT_EQ(WorkWord(ot::kCore), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
}

// The glow steps every third update through 16 frames.
TEST_F(TurretTest, GlowCycles) {
  Init();
  SetWorkWord(ot::kGlow, 15);
  std::vector<uint32_t> glows;
  for (int f = 0; f < 4; ++f) {
    Update();
    glows.push_back(WorkWord(ot::kGlow));
  }
  EXPECT_EQ(glows, (std::vector<uint32_t>{0, 0, 0, 1}));
}

// The drift along the script's course, then the scroll of its layer.
TEST_F(TurretTest, DriftsAlongItsCourseWithItsLayer) {
  Init();
  SetWorkWord(ot::kDirection, 128 + 512);  // along +x, the low 9 bits count
  SetWorkWord(ot::kSpeed, 16);
  ClearLogs();
  Update();
  EXPECT_EQ(WorkWord(ot::kX), U(100 * kPx + 16 * 4096));
  EXPECT_EQ(WorkWord(ot::kY), U(200 * kPx));
  const auto scroll = FirstArgs(sym::ApplyLayerScroll, 4);
  ASSERT_EQ(scroll.size(), 4u);
  EXPECT_EQ(scroll[0], 1u);
  EXPECT_EQ(scroll[1], work_ + ot::kX);
  EXPECT_EQ(scroll[2], work_ + ot::kX);
  EXPECT_EQ(scroll[3], work_ + ot::kY);
}

// A frame with hit bits counts one more hit frame and flashes when that
// count is odd; otherwise the blink below a quarter of the spawn strength on
// the frames whose counter has bits 1 to 3 clear.
TEST_F(TurretTest, TintsOnTheFirstHitFrameAndBlinksWhenWeak) {
  constexpr uint32_t kNormal = 0x808080, kFlash = 0xC0C000, kBlink = 0xFF1010;
  Init();
  const struct {
    uint32_t bits, old_count, frame;
    int32_t strength;
    uint32_t tint, count;
  } rows[] = {
      {0x1, 0, 0, 100, kFlash, 1}, {0x800, 1, 0, 100, kNormal, 2}, {0x1000, 0, 0, 19, kBlink, 0},
      {0, 0, 2, 19, kNormal, 0},   {0, 0, 16, 19, kBlink, 0},      {0, 0, 0, 20, kNormal, 0},
      {0x2, 2, 0, 19, kFlash, 3},
  };
  for (const auto& r : rows) {
    SetWorkWord(ot::kStrength, U(r.strength));
    SetWorkWord(ot::kMax, 80);
    SetWorkWord(ot::kHitCount, r.old_count);
    SetWord(sym::StageFrameCounter, r.frame);
    Poke<uint32_t>(Box() + 20, r.bits);
    Update();
    EXPECT_EQ(WorkWord(ot::kColour), r.tint) << r.bits << "/" << r.frame << "/" << r.strength;
    EXPECT_EQ(WorkWord(ot::kHitCount), r.count) << r.bits;
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

// Outside the visible area after having been inside it the turret leaves
// before its glow and state step; before ever being inside it goes on.
TEST_F(TurretTest, LeavesOnceOutOfSightAfterBeingSeen) {
  const struct {
    int32_t x, y;
    uint32_t seen;
    bool leaves;
  } rows[] = {
      {100 * kPx, -16 * kPx, 1, true},      {100 * kPx, -16 * kPx + 1, 1, false}, {100 * kPx, 336 * kPx, 1, true},
      {100 * kPx, 336 * kPx - 1, 1, false}, {-56 * kPx, 100 * kPx, 1, true},      {-56 * kPx + 1, 100 * kPx, 1, false},
      {296 * kPx, 100 * kPx, 1, true},      {296 * kPx - 1, 100 * kPx, 1, false}, {296 * kPx, 100 * kPx, 0, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(ot::kX, U(r.x));
    SetWorkWord(ot::kY, U(r.y));
    SetWorkWord(ot::kSeen, r.seen);
    SetWorkWord(ot::kStepDelay, 0);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y;
    EXPECT_EQ(WorkWord(ot::kCore), r.leaves ? 0u : 1u) << r.x << "," << r.y;
    EXPECT_EQ(WorkWord(ot::kSeen), r.leaves || r.seen == 0 ? r.seen : 1u);
  }
}

// ---- firing ------------------------------------------------------------------

// A pause of 17 frames, then five shots every third frame, all along the
// first shot's aim; nothing unless holding.
TEST_F(TurretTest, Mode1FiresBurstsAlongTheFirstAim) {
  Init(1);
  Fire(1);
  EXPECT_TRUE(shots_.empty());
  SetWorkWord(ot::kState, 1);
  SetWorkWord(ot::kPauseDelay, 16);
  std::vector<int> frames;
  for (int f = 1; f <= 40; ++f) {
    const size_t before = shots_.size();
    aim_ = 100 + static_cast<uint32_t>(f);
    Fire(1);
    if (shots_.size() > before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{18, 21, 24, 27, 30}));
  for (const auto& s : ShotsOf(sym::FireEnemyBullet)) {
    EXPECT_EQ(s.kind, 17u);
    EXPECT_EQ(s.x, 100 * kPx);
    EXPECT_EQ(s.y, 200 * kPx);
    EXPECT_EQ(s.speed, -15);
    EXPECT_EQ(s.angle, 118u);
    EXPECT_EQ(s.shooter, object_);
    EXPECT_EQ(s.words[0], 1u);
    EXPECT_EQ(s.words[1], 2u);
    EXPECT_EQ(s.words[2], 0u);
  }
  EXPECT_EQ(WorkWord(ot::kShotsLeft), 0u);
  EXPECT_EQ(WorkWord(ot::kAim), 118u);
}

// Modes 0 and 2 by the player-state byte: mode 0 fires a slower shot once
// in seven with the byte clear (one draw a shot), mode 2 none; a skipped
// shot still uses up its place.
TEST_F(TurretTest, Modes0And2ByPlayerState) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t speed;
    bool draws;
  } rows[] = {{0, 1, -28, false}, {0, 0, -38, true}, {2, 1, -20, false}, {2, 0, 0, false}};
  for (const auto& r : rows) {
    for (int k = 0; k < 12; ++k) {
      FreeHeaps();
      Holding(r.mode, r.state);
      SetWorkWord(ot::kShotsLeft, 1);
      // Mode 0's bursts of one aim anew; mode 2's last shot keeps the aim
      // of its burst's first.
      aim_ = 300;
      SetWorkWord(ot::kAim, 77);
      uint32_t seed = Seed();
      const bool fires = r.draws ? RandomDraw(seed, 6) == 0 : r.speed != 0;
      Fire(r.mode);
      EXPECT_EQ(Seed(), seed) << r.mode;
      EXPECT_EQ(WorkWord(ot::kShotsLeft), 0u);
      ASSERT_EQ(shots_.size(), fires ? 1u : 0u) << r.mode << "/" << int(r.state);
      if (!fires) continue;
      EXPECT_EQ(shots_[0].routine, Addr(r.mode == 0 ? sym::FireEnemyBulletChecked : sym::FireEnemyBullet));
      EXPECT_EQ(shots_[0].kind, r.mode == 0 ? 15u : 17u);
      EXPECT_EQ(shots_[0].x, 100 * kPx);
      EXPECT_EQ(shots_[0].y, 200 * kPx);
      EXPECT_EQ(shots_[0].angle, r.mode == 0 ? 300u : 77u);
      EXPECT_EQ(shots_[0].speed, r.speed);
      if (r.mode == 2) {
        EXPECT_EQ(shots_[0].words[0], 4u);
        EXPECT_EQ(shots_[0].words[1], 2u);
      }
    }
  }
}

// ---- drawing -----------------------------------------------------------------

// The turret fades in over its first eight open frames: shells and core
// blend with the fade while it lasts, the base and the glow always.
TEST_F(TurretTest, DrawsFiveSpritesWithTheFade) {
  Init();
  for (uint32_t k = 0; k < 16; ++k) SetWord(sym::OpeningTurretGlowOffsets, 3 * k, k);
  const uint8_t core_offsets[] = {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(-2), 5};
  for (uint32_t k = 0; k < sizeof(core_offsets); ++k)
    Poke<uint8_t>(Addr(sym::OpeningTurretCoreOffsets) + k, core_offsets[k]);
  SetGameWord(160, U(10 * kPx + 0x8000));
  SetGameWord(164, U(20 * kPx));
  Poke<int32_t>(object_ + kOffset, 5);
  SetWorkWord(ot::kCore, 3);
  SetWorkWord(ot::kGlow, 2);
  SetWorkWord(ot::kColour, 0x123456);
  const struct { uint32_t open, alpha; } rows[] = {{0, 0}, {4, 127}, {7, 223}, {8, 255}, {15, 255}};
  for (const auto& r : rows) {
    SetWorkWord(ot::kOpen, r.open);
    drawn_.clear();
    const uint32_t tallies = Tallies();
    Call(sym::OpeningTurretDraw, object_);
    ASSERT_EQ(drawn_.size(), 5u);
    const int32_t sx = 90 * kPx, sy = 180 * kPx;
    const bool fading = r.alpha != 255;
    const uint32_t ids[] = {13831 + r.open, 405, 372 + 6, 13799 + 3, 13815 + r.open};
    const int32_t xs[] = {sx, sx, sx, sx - 2 * kPx, sx};
    const int32_t ys[] = {sy - 6 * kPx, sy, sy, sy + 5 * kPx, sy + 6 * kPx};
    const uint32_t headers[] = {fading ? kAdditivePatternB | r.alpha << 8 : 0, kAdditivePattern | (r.alpha / 4) << 8,
                                kAdditivePattern | r.alpha << 8, fading ? kAdditivePatternB | r.alpha << 8 : 0,
                                fading ? kAdditivePatternB | r.alpha << 8 : 0};
    const uint32_t colours[] = {kEntryColour, 0x804000, 0xFF4000, 0x123456, kEntryColour};
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(drawn_[k].id, ids[k]) << r.open << "/" << k;
      EXPECT_EQ(drawn_[k].x, xs[k]) << k;
      EXPECT_EQ(drawn_[k].y, ys[k]) << k;
      EXPECT_EQ(drawn_[k].layer, 75u) << k;
      EXPECT_EQ(Header(drawn_[k]), kEntryHeader | headers[k]) << r.open << "/" << k;
      EXPECT_EQ(Colour(drawn_[k]), colours[k]) << k;
    }
    EXPECT_EQ(Tallies(), tallies + (fading ? 5 : 2)) << r.open;
  }
  SetWorkWord(ot::kVisible, 0);
  drawn_.clear();
  Call(sym::OpeningTurretDraw, object_);
  EXPECT_TRUE(drawn_.empty());
}

// ---- hits --------------------------------------------------------------------

// Hits while it opens, and hits on a turret without strength, do nothing.
TEST_F(TurretTest, HitsTakeStrengthOnlyOnceOpened) {
  const struct {
    uint32_t state;
    int32_t strength, damage;
    uint32_t result;
    int32_t left;
  } rows[] = {{0, 128, 50, 1, 128}, {1, 128, 50, 1, 78}, {2, 128, 127, 1, 1},
              {1, 0, 5, 1, 0},      {0, 0, 5, 1, 0},     {2, 50, 50, 0, 0}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(ot::kState, r.state);
    SetWorkWord(ot::kStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), r.result) << r.state << "/" << r.strength;
    EXPECT_EQ(WorkWord(ot::kStrength), U(r.left)) << r.state << "/" << r.strength;
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
  }
}

TEST_F(TurretTest, DestructionThrowsOutItsPieces) {
  Holding(0, 1);
  Poke<int32_t>(object_ + kDepthC, 40);
  Poke<int32_t>(object_ + kOffsetC, 3);
  Poke<int32_t>(object_ + kOffset, 2);
  SetWorkWord(ot::kLayer, 1);
  const uint32_t attacker = NumberedAttacker();
  uint32_t seed = Seed();
  const uint32_t r = RandomDraw(seed, 63);
  const uint32_t hit = Hit(5, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(ot::kKiller), attacker);
  EXPECT_EQ(WorkWord(ot::kKillerWord), 0x1000u + 20);
  EXPECT_EQ(FirstArgs(sym::PushSoundCommandC, 4), (std::vector<uint64_t>{5, 93, 40, 32}));
  const auto score = ArgsOf(sym::AwardKillScore);
  EXPECT_EQ(score[0], object_);
  EXPECT_EQ(score[1], hit);
  EXPECT_EQ(score[2], 560u);

  ASSERT_EQ(effect_spawns_.size(), 6u);
  const struct {
    CodeSymbol routine;
    uint32_t kind;
    int32_t depth;
  } want[] = {{sym::SpawnPooledEffect, 8, 121},  {sym::SpawnPooledEffect, 8, 121}, {sym::SpawnDelayedEffect, 5, 122},
              {sym::SpawnDelayedEffect, 4, 122}, {sym::SpawnLayerSprite, 1, 41},   {sym::SpawnEffect, 2, 71}};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(effect_spawns_[k].routine, Addr(want[k].routine)) << k;
    EXPECT_EQ(effect_spawns_[k].kind, want[k].kind) << k;
    EXPECT_EQ(effect_spawns_[k].depth, want[k].depth) << k;
    EXPECT_EQ(effect_spawns_[k].x, 100 * kPx) << k;
    EXPECT_EQ(effect_spawns_[k].y, 200 * kPx) << k;
  }
  EXPECT_EQ(effect_spawns_[4].kind_word, 1u);
  EXPECT_EQ(effect_spawns_[4].number_word, 41u);
  EXPECT_EQ(effect_spawns_[5].kind_word, 2u);
  EXPECT_EQ(effect_spawns_[5].number_word, 71u);

  const uint32_t flash = effect_spawns_[2].record, shard = effect_spawns_[3].record, blast = effect_spawns_[4].record;
  EXPECT_EQ(Peek<uint32_t>(flash + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(flash + 144), 1u);
  EXPECT_EQ(Peek<uint32_t>(shard + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(shard + 112), 3u);
  EXPECT_EQ(Peek<uint32_t>(shard + 140), 96u);
  EXPECT_EQ(Peek<uint32_t>(shard + 144), 1u);
  EXPECT_EQ(Peek<uint8_t>(blast + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[5].record + 16), 1u);
  EXPECT_EQ(ArgsOf(sym::SetVelocityFromAngle)[0], shard);
  EXPECT_EQ(ArgsOf(sym::SetVelocityFromAngle)[1], 12u);
  EXPECT_EQ(ArgsOf(sym::SetVelocityFromAngle)[2], 8 * r);
  const auto link = ArgsOf(sym::SetObjectTarget);
  EXPECT_EQ(link[0], flash);
  EXPECT_EQ(link[2], 0x1000u + 20);
  EXPECT_EQ(link[3], attacker);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(Enlisted(), 1u);
}

// Mode 2's death rings, only from inside the firing area and away from the
// players; a chain kill in mode 1 leaves no effect. The rings follow the
// mode the turret kept from its init, not the game mode at the kill.
TEST_F(TurretTest, DeathRingsAndTheClosingEffect) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t window, clear;
    bool chain;
    std::vector<int32_t> speeds;
    bool effect;
    int32_t mode_at_kill = -1;  // the game mode by then, where it changed
  } rows[] = {
      {2, 1, 1, 1, false, {-30, -35}, true}, {2, 0, 1, 1, false, {-40}, true}, {2, 1, 0, 1, false, {}, true},
      {2, 1, 1, 0, false, {}, true},         {0, 1, 1, 1, false, {}, true},    {1, 1, 1, 1, true, {}, false},
      {1, 1, 1, 1, false, {}, true},         {0, 1, 1, 1, true, {}, true},     {2, 1, 1, 1, false, {-30, -35}, true, 0},
      {0, 1, 1, 1, false, {}, true, 2},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Holding(r.mode, r.state);
    if (r.mode_at_kill >= 0) SetMode(static_cast<uint32_t>(r.mode_at_kill), r.state);
    window_ = r.window;
    clear_ = r.clear;
    aim_ = 200;
    OnHit(Hit(5, r.chain ? NumberedAttacker() : 0));
    std::vector<int32_t> speeds;
    for (const auto& s : ShotsOf(sym::FireEnemyBullet)) speeds.push_back(s.speed);
    EXPECT_EQ(speeds, r.speeds) << r.mode << "/" << int(r.state) << r.window << r.clear;
    const auto rings = ShotsOf(sym::FireEnemyBullet);
    if (r.speeds.size() == 2) {
      EXPECT_EQ(rings[0].angle, 216u);
      EXPECT_EQ(rings[1].angle, 200u);
      EXPECT_EQ(rings[0].words[0], 16u);
      EXPECT_EQ(rings[0].words[1], 32u);
    } else if (r.speeds.size() == 1) {
      EXPECT_EQ(rings[0].angle, 285u);
      EXPECT_EQ(rings[0].words[0], 3u);
      EXPECT_EQ(rings[0].words[1], 170u);
    }
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.effect ? 1u : 0u) << r.mode << r.chain;
  }
}

// ---- the other libraries -------------------------------------------------------

class TurretBuildTest : public TurretTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TurretBuildTest() : TurretTest(*GetParam()) {}
};

// Every library has this type's firing routines of modes 1 and 2 (the
// common build's forms outside the base library); only the base library has
// the player-state rules: elsewhere mode 0 fires straight from the pool
// whatever the byte, and so do the death rings.
TEST_P(TurretBuildTest, FiringAndDeathRingsByLibrary) {
  const bool base = IsBase(*GetParam());
  EXPECT_NE(ThisImage().RoutineOf(sym::OpeningTurretFireMode1), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::OpeningTurretFireMode2), nullptr);

  Holding(0, 0);
  SetWorkWord(ot::kShotsLeft, 1);
  const uint32_t seed = Seed();
  Fire(0);
  EXPECT_EQ(Seed() != seed, base);
  if (!base) {
    ASSERT_EQ(ShotsOf(sym::AllocBullet).size(), 1u);
    EXPECT_EQ(ShotsOf(sym::AllocBullet)[0].speed, -28);
  }
  ClearLogs();
  SetWord(sym::NoFireTimer, 1);
  SetWorkWord(ot::kShotsLeft, 1);
  SetWorkWord(ot::kShotDelay, 0);
  Fire(0);
  if (!base) {
    EXPECT_TRUE(shots_.empty());
  }
  SetWord(sym::NoFireTimer, 0);

  FreeHeaps();
  Holding(2, 0);
  OnHit(Hit(5, NumberedAttacker()));
  EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), base ? 0u : 2u);
  EXPECT_EQ(ShotsOf(sym::FireEnemyBullet).size(), base ? 1u : 0u);
  ExpectKillWords(*GetParam());
  const auto score = ArgsOf(sym::AwardKillScore);
  EXPECT_EQ(score[IsSelaNormal(*GetParam()) ? 1 : 2], 560u);
}

// The shells, the core and the base are the same sprites in every library.
TEST_P(TurretBuildTest, DrawsTheSameSprites) {
  Init();
  SetWorkWord(ot::kCore, 3);
  SetWorkWord(ot::kOpen, 4);
  Call(sym::OpeningTurretDraw, object_);
  ASSERT_EQ(drawn_.size(), 5u);
  EXPECT_EQ(drawn_[0].id, 13831u + 4);
  EXPECT_EQ(drawn_[1].id, 405u);
  EXPECT_EQ(drawn_[3].id, 13799u + 3);
  EXPECT_EQ(drawn_[4].id, 13815u + 4);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, TurretBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ============================================================================
// The flank gunner
// ============================================================================

namespace fg {
constexpr uint32_t kX = 4, kY = 8, kCarrierWork = 12, kSlot = 16, kSide = 20, kIndex = 24, kSpeed = 28, kDirection = 32,
                   kStrength = 36, kMax = 40, kSteeringOff = 44, kShotSpeed = 68, kAim = 72, kShotDelay = 84,
                   kShotPeriod = 88, kShotsLeft = 92, kBurst = 96, kCount = 100, kAnimDelay = 104, kAnimPeriod = 108,
                   kFrame = 112, kColour = 116, kHitCount = 120, kLayer = 128, kWatch = 132, kTarget = 136,
                   kKillerWord = 140, kKiller = 144;
}  // namespace fg

// The carrier's words (where the base library keeps them) and a work area
// that holds them in every library.
constexpr uint32_t kFireWord = 556, kEndWord = 568, kGunners = 572, kSlots = 636, kKillWords = 2416;
constexpr uint32_t kCarrierSize = 2440;

class GunnerTest : public TurretFlankTest {
 protected:
  explicit GunnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TurretFlankTest(build) {
    carrier_ = Alloc(2336);
    carrier_work_ = Alloc(kCarrierSize);
    Poke<uint32_t>(carrier_, 1);
    Poke<uint32_t>(carrier_ + 2304, carrier_work_);
    Poke<uint32_t>(carrier_ + 2304 + 8, 39);
    Poke<uint32_t>(carrier_ + kWorkSize, kCarrierSize);
    Poke<uint32_t>(object_ + 132, 3);    // speed
    Poke<uint32_t>(object_ + 136, 200);  // direction
    Poke<uint32_t>(object_ + 140, 2);    // slot
    Poke<uint32_t>(object_ + 144, carrier_);
    Poke<uint32_t>(object_ + 148, 1);  // right of the slot
    Poke<uint32_t>(object_ + 152, 5);  // place in the table
  }
  void Init(uint32_t mode = 1, uint8_t state = 1) {
    Poke<uint32_t>(carrier_work_ + kGunners + 4 * 5, 0xABCD);
    RunInit(sym::FlankGunnerInit, mode, state);
  }
  void Update() { Call(sym::FlankGunnerUpdate, object_); }
  void Fire(uint32_t mode) {
    const CodeSymbol routines[] = {sym::FlankGunnerFireMode0, sym::FlankGunnerFireMode1, sym::FlankGunnerFireMode2};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::FlankGunnerOnHit, hit, Box() + 24, object_); }
  uint32_t TableWord() { return Peek<uint32_t>(carrier_work_ + kGunners + 4 * 5); }
  // A carrier word where the library in force keeps it.
  uint32_t CarrierAt(uint32_t offset) { return carrier_work_ + offset + Build().diagonal_carrier_shift; }
  // A gunner in the middle of a burst, the next shot due this frame.
  void ShotDue(uint32_t mode, uint8_t state) {
    Init(mode, state);
    SetWorkWord(fg::kSteeringOff, 1);
    SetWorkWord(fg::kShotsLeft, WorkWord(fg::kBurst));
    ClearLogs();
  }

  uint32_t carrier_ = 0, carrier_work_ = 0;
};

TEST_F(GunnerTest, InitSetsUpTheGunnerForItsCarrier) {
  Init(1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), Addr(sym::FlankGunnerInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 148u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(fg::kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(fg::kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(fg::kLayer), 1u);
  EXPECT_EQ(WorkWord(fg::kStrength), 1024u);
  EXPECT_EQ(WorkWord(fg::kMax), 1024u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 120u);
  EXPECT_EQ(WorkWord(fg::kAnimDelay), 8u);
  EXPECT_EQ(WorkWord(fg::kAnimPeriod), 2u);
  EXPECT_EQ(WorkWord(fg::kFrame), 16u);
  EXPECT_EQ(WorkWord(fg::kCarrierWork), carrier_work_);
  EXPECT_EQ(WorkWord(fg::kSlot), 2u);
  EXPECT_EQ(WorkWord(fg::kSide), 1u);
  EXPECT_EQ(WorkWord(fg::kIndex), 5u);
  EXPECT_EQ(WorkWord(fg::kDirection), 200u);
  EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());

  EXPECT_EQ(WorkWord(fg::kTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::FlankGunnerOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 0u);
  const uint32_t extents[] = {28, 28, 8, 8};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), extents[k]) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + fg::kX);

  // The glow that follows the gun: 120 + 0 is its depth.
  EXPECT_EQ(block_,
            (std::vector<uint32_t>{3, work_ + fg::kX, 0, 0xFFF80000, 119, 118, work_ + fg::kDirection, 256, 0}));
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::FlankGunnerUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::FlankGunnerDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::FlankGunnerRelease));
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(GunnerTest, InitByGameMode) {
  const struct {
    uint32_t mode, speed, period, burst, count;
    int32_t shot_speed;
    CodeSymbol fire;
  } rows[] = {
      {0, 8, 16, 2, 0, -36, sym::FlankGunnerFireMode0},
      {1, 8, 5, 1, 7, 0, sym::FlankGunnerFireMode1},
      {2, 8, 5, 1, 13, 0, sym::FlankGunnerFireMode2},
      {3, 3, 0, 0, 0, 0, sym::FlankGunnerFireMode0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init(r.mode);
    EXPECT_EQ(WorkWord(fg::kSpeed), r.speed) << r.mode;
    EXPECT_EQ(WorkWord(fg::kShotPeriod), r.period) << r.mode;
    EXPECT_EQ(WorkWord(fg::kBurst), r.burst) << r.mode;
    EXPECT_EQ(WorkWord(fg::kCount), r.count) << r.mode;
    EXPECT_EQ(WorkWord(fg::kShotSpeed), U(r.shot_speed)) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), Addr(r.fire)) << r.mode;
  }
}

TEST_F(GunnerTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// ---- update ------------------------------------------------------------------

TEST_F(GunnerTest, DriftsWithItsLayerAndAnimates) {
  Init();
  SetWorkWord(fg::kDirection, 0);  // along +y
  SetWorkWord(fg::kSpeed, 16);
  SetGameWord(208 + 4 * 1, U(3 * kPx));
  Update();
  EXPECT_EQ(WorkWord(fg::kX), U(103 * kPx));
  EXPECT_EQ(WorkWord(fg::kY), U(200 * kPx + 16 * 4096));
  SetWord(sym::ModulePauseWord, 1);
  Update();
  SetWord(sym::ModulePauseWord, 0);
  EXPECT_EQ(WorkWord(fg::kX), U(103 * kPx));

  // Frames 16 to 30 a frame every third update after a wait of nine, then
  // 24 to 30 a frame every second update.
  FreeHeaps();
  Init();
  std::vector<uint32_t> changes;
  uint32_t last = WorkWord(fg::kFrame);
  for (int f = 1; f <= 70; ++f) {
    Update();
    if (WorkWord(fg::kFrame) != last) changes.push_back(static_cast<uint32_t>(f));
    last = WorkWord(fg::kFrame);
  }
  ASSERT_GE(changes.size(), 17u);
  EXPECT_EQ(changes[0], 9u);
  EXPECT_EQ(changes[1], 12u);
  EXPECT_EQ(changes[14], 9u + 14 * 3);  // frame 30 -> 24
  // The wrap reloads the old period once.
  EXPECT_EQ(changes[15], changes[14] + 3);
  EXPECT_EQ(changes[16], changes[15] + 2);
  EXPECT_EQ(WorkWord(fg::kAnimPeriod), 1u);
}

TEST_F(GunnerTest, TintsOnTheFirstHitFrame) {
  Init();
  const struct {
    uint32_t bits, old_count;
    int32_t strength;
    uint32_t tint;
  } rows[] = {{0x1, 0, 1024, 0xC0C000}, {0x1, 1, 1024, 0x808080}, {0, 0, 255, 0xFF1010}, {0, 0, 256, 0x808080}};
  for (const auto& r : rows) {
    SetWorkWord(fg::kStrength, U(r.strength));
    SetWorkWord(fg::kHitCount, r.old_count);
    SetWord(sym::StageFrameCounter, 0);
    Poke<uint32_t>(Box() + 20, r.bits);
    Update();
    EXPECT_EQ(WorkWord(fg::kColour), r.tint) << r.bits << "/" << r.old_count << "/" << r.strength;
  }
}

// Once it has started firing, the gunner leaves as soon as it is outside
// its area and frees its place in the carrier's table; before that it
// never leaves for being outside.
TEST_F(GunnerTest, SightRuleOnceFiring) {
  const struct {
    int32_t x, y;
    uint32_t watch;
    bool leaves;
  } rows[] = {
      {100 * kPx, -32 * kPx, 1, true},      {100 * kPx, -32 * kPx + 1, 1, false}, {100 * kPx, 320 * kPx, 1, true},
      {100 * kPx, 320 * kPx - 1, 1, false}, {-72 * kPx, 100 * kPx, 1, true},      {-72 * kPx + 1, 100 * kPx, 1, false},
      {312 * kPx, 100 * kPx, 1, true},      {312 * kPx - 1, 100 * kPx, 1, false}, {312 * kPx, 100 * kPx, 0, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(fg::kSpeed, 0);
    SetWorkWord(fg::kX, U(r.x));
    SetWorkWord(fg::kY, U(r.y));
    SetWorkWord(fg::kWatch, r.watch);
    SetWorkWord(fg::kAnimDelay, 0);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(TableWord(), r.leaves ? 0u : 0xABCDu);
    EXPECT_EQ(WorkWord(fg::kFrame), r.leaves ? 16u : 17u);
    EXPECT_TRUE(effect_spawns_.empty());
  }
}

// The carrier's end word dismisses the gunner: one fragment linked to the
// carrier's kill, an effect when that kill has no chain word, no score. A
// carrier that has gone (freed, or its record holding another work area)
// dismisses it too, and its table is not written.
TEST_F(GunnerTest, DiesWithItsCarrier) {
  const struct {
    const char* name;
    uint32_t chain_word;
    int gone;  // 0 there, 1 record freed, 2 another work area
    bool effect;
  } rows[] = {{"ended", 0, 0, true}, {"ended by chain", 9, 0, false}, {"freed", 9, 1, true}, {"reused", 9, 2, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    Poke<int32_t>(object_ + kDepthB, 60);
    Poke<int32_t>(object_ + kOffsetB, 4);
    Poke<uint32_t>(carrier_work_ + kEndWord, 1);
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(carrier_work_ + kKillWords + 4 * k, 0x70 + k);
    Poke<uint32_t>(carrier_work_ + kKillWords, r.chain_word);
    if (r.gone == 1) Poke<uint32_t>(carrier_, 0);
    if (r.gone == 2) Poke<uint32_t>(carrier_ + 2304, carrier_work_ + 64);
    Update();
    Poke<uint32_t>(carrier_, 1);
    Poke<uint32_t>(carrier_ + 2304, carrier_work_);
    Poke<uint32_t>(carrier_work_ + kEndWord, 0);

    EXPECT_EQ(TableWord(), r.gone ? 0xABCDu : 0u) << r.name;
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 1u) << r.name;
    EXPECT_EQ(pieces[0].kind, 2u);
    EXPECT_EQ(pieces[0].depth, 65);
    EXPECT_EQ(pieces[0].x, 132 * kPx);
    EXPECT_EQ(pieces[0].y, 196 * kPx);
    EXPECT_EQ(pieces[0].number_word, 65u);
    EXPECT_EQ(pieces[0].kind_word, 2u);
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 140), 160u);
    EXPECT_EQ(ArgsOf(sym::SetVelocityFromAngle)[1], 5u);
    EXPECT_EQ(ArgsOf(sym::SetVelocityFromAngle)[2], 96u);
    const auto link = ArgsOf(sym::SetObjectTarget);
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(link[0], pieces[0].record);
    const std::vector<uint64_t> words(link.begin() + 2, link.begin() + 6);
    const std::vector<uint64_t> want =
        r.gone ? std::vector<uint64_t>{0, 0, 0, 0} : std::vector<uint64_t>{r.chain_word, 0x71, 0x72, 0x73};
    EXPECT_EQ(words, want) << r.name;
    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), r.effect ? 1u : 0u) << r.name;
    if (r.effect) {
      EXPECT_EQ(effects[0].kind, 0u);
      EXPECT_EQ(effects[0].depth, 140);
      EXPECT_EQ(effects[0].x, 100 * kPx);
    }
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Enlisted(), 1u);
  }
}

// ---- firing ------------------------------------------------------------------

// Toward 48 pixels beside the slot and 12 x slot + 32 pixels above it;
// a slot past the carrier's work area is not read and the gunner holds its
// course.
TEST_F(GunnerTest, SteersTowardItsSlot) {
  const struct {
    uint32_t side, slot, size;
    bool steers;
    int32_t tx, ty;
  } rows[] = {
      {0, 2, kCarrierSize, true, 52, 244},         {1, 2, kCarrierSize, true, 148, 244},
      {1, 0, kCarrierSize, true, 148, 268},        {1, 12, kCarrierSize, true, 148, 124},
      {1, 12, kSlots + 144 * 12 + 7, false, 0, 0}, {1, 0x40000000, kCarrierSize, false, 0, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 148, r.side);
    Poke<uint32_t>(object_ + 140, r.slot);
    Init(1);
    Poke<uint32_t>(carrier_ + kWorkSize, r.size);
    if (r.slot < 16) {
      Poke<int32_t>(carrier_work_ + kSlots + 144 * r.slot, 100 * kPx);
      Poke<int32_t>(carrier_work_ + kSlots + 144 * r.slot + 4, 300 * kPx);
    }
    SetWorkWord(fg::kDirection, 7);
    ClearLogs();
    turned_ = 0x12345;
    Fire(1);
    Poke<uint32_t>(carrier_ + kWorkSize, kCarrierSize);
    const auto angle = ArgsOf(sym::AngleStep);
    ASSERT_EQ(angle.empty(), !r.steers) << r.slot;
    EXPECT_EQ(WorkWord(fg::kDirection), r.steers ? 0x2345u : 7u) << r.slot;
    EXPECT_EQ(WorkWord(fg::kSpeed), r.steers ? 16u : 8u) << r.slot;
    if (!r.steers) continue;
    EXPECT_EQ(angle[0], U(r.tx * kPx)) << r.side << "/" << r.slot;
    EXPECT_EQ(angle[1], U(r.ty * kPx)) << r.slot;
    EXPECT_EQ(angle[2], U(100 * kPx));
    EXPECT_EQ(angle[3], U(200 * kPx));
    const auto turn = ArgsOf(sym::TurnAngleToward);
    EXPECT_EQ(turn[1], 7u);
    EXPECT_EQ(turn[2], 4u);
  }
}

// A burst starts only while the carrier's fire word is set, and switches
// the sight rule on; the mode-1 burst grows its fan and speed each time,
// the speed word stopping at 12.
// In a mode of 3 or more the burst has no shots: a fire word only switches
// the sight rule on.
TEST_F(GunnerTest, ModeAboveTwoNeverFires) {
  Init(3);
  SetWorkWord(fg::kSteeringOff, 1);
  Poke<uint32_t>(carrier_work_ + kFireWord, 1);
  for (int f = 0; f < 40; ++f) Fire(0);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(WorkWord(fg::kWatch), 1u);
}

TEST_F(GunnerTest, FireWordStartsBurstsThatGrow) {
  Init(1);
  SetWorkWord(fg::kSteeringOff, 1);
  for (int f = 0; f < 10; ++f) Fire(1);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(WorkWord(fg::kWatch), 0u);

  Poke<uint32_t>(carrier_work_ + kFireWord, 1);
  std::vector<int> frames;
  for (int f = 1; f <= 48; ++f) {
    aim_ = static_cast<uint32_t>(f);
    const size_t before = shots_.size();
    Fire(1);
    if (shots_.size() > before) frames.push_back(f);
  }
  EXPECT_EQ(WorkWord(fg::kWatch), 1u);
  EXPECT_EQ(frames, (std::vector<int>{2, 9, 16, 23, 30, 37, 44}));
  const auto shots = ShotsOf(sym::FireEnemyBullet);
  const int32_t speeds[] = {0, 2, 4, 6, 8, 10, 12};
  for (size_t k = 0; k < shots.size(); ++k) {
    EXPECT_EQ(shots[k].kind, 40u);
    EXPECT_EQ(shots[k].speed, speeds[k]) << k;
    EXPECT_EQ(shots[k].angle, U(frames[k])) << k;
    EXPECT_EQ(shots[k].words[0], 7u + k) << k;
    EXPECT_EQ(shots[k].words[1], 32u);
    EXPECT_EQ(shots[k].words[2], 0u);
  }
  EXPECT_EQ(WorkWord(fg::kShotSpeed), 12u);
  EXPECT_EQ(WorkWord(fg::kCount), 14u);
}

// The shots of each mode by the player-state byte, with the seed each
// draws: mode 0 spreads every shot (and, with the byte clear, fires once in
// five), mode 1 with the byte clear fires on every third frame, mode 2 none
// and waits 15 frames longer.
TEST_F(GunnerTest, ShotsByModeAndPlayerState) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t frame;
    int32_t speed;
    int draws;  // 0 none; 1 spread; 2 spread and the chance
    uint32_t reload;
  } rows[] = {
      {0, 1, 0, -36, 1, 16}, {0, 0, 0, -40, 2, 16}, {1, 1, 1, 0, 0, 5},  {1, 0, 3, -20, 0, 5},
      {1, 0, 4, 0, 0, 5},    {2, 1, 0, 0, 0, 5},    {2, 0, 0, 0, 0, 20},
  };
  for (const auto& r : rows) {
    for (int k = 0; k < 8; ++k) {
      FreeHeaps();
      ShotDue(r.mode, r.state);
      SetWord(sym::StageFrameCounter, r.frame);
      aim_ = 100;
      uint32_t seed = Seed();
      uint32_t spread = 100;
      bool fires = !(r.mode == 2 && r.state == 0) && !(r.mode == 1 && r.state == 0 && r.frame % 3 != 0);
      if (r.draws >= 1) spread = 100 + RandomDraw(seed, 32) - 16;
      if (r.draws == 2) fires = RandomDraw(seed, 4) == 0;
      Fire(r.mode);
      EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state);
      EXPECT_EQ(WorkWord(fg::kShotDelay), r.reload) << r.mode << "/" << int(r.state);
      EXPECT_EQ(WorkWord(fg::kShotsLeft), WorkWord(fg::kBurst) - 1);
      // Only the fans of modes 1 and 2 keep the burst's aim.
      EXPECT_EQ(WorkWord(fg::kAim), r.mode == 0 ? 0u : 100u) << r.mode;
      ASSERT_EQ(shots_.size(), fires ? 1u : 0u) << r.mode << "/" << int(r.state) << "/" << r.frame;
      if (!fires) continue;
      const auto& s = shots_[0];
      EXPECT_EQ(s.routine, Addr(r.mode == 0 ? sym::FireEnemyBulletChecked : sym::FireEnemyBullet));
      EXPECT_EQ(s.kind, r.mode == 0 ? 45u : 40u);
      EXPECT_EQ(s.speed, r.speed) << r.mode << "/" << int(r.state);
      EXPECT_EQ(s.angle, spread);
      if (r.mode == 1) {
        EXPECT_EQ(s.words[0], r.state ? 7u : 2u);
      }
      if (r.mode == 2) {
        EXPECT_EQ(s.words[0], 13u);
        EXPECT_EQ(s.words[1], 16u);
        EXPECT_EQ(s.words[2], 1u);
      }
    }
  }
}

// ---- drawing -----------------------------------------------------------------

TEST_F(GunnerTest, DrawsTheGunAtItsFrameOffset) {
  Init();
  Poke<int8_t>(Addr(sym::FlankGunnerFrameOffsets) + 2 * 20, -3);
  Poke<int8_t>(Addr(sym::FlankGunnerFrameOffsets) + 2 * 20 + 1, 4);
  SetWorkWord(fg::kFrame, 20);
  SetWorkWord(fg::kColour, 0x654321);
  Poke<int32_t>(object_ + kOffset, 6);
  Call(sym::FlankGunnerDraw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 14290u);
  EXPECT_EQ(drawn_[0].x, 105 * kPx);
  EXPECT_EQ(drawn_[0].y, 204 * kPx);
  EXPECT_EQ(drawn_[0].layer, 126u);
  EXPECT_EQ(Colour(drawn_[0]), 0x654321u);
}

// ---- hits --------------------------------------------------------------------

TEST_F(GunnerTest, HitsUntilNoStrengthIsLeft) {
  const struct {
    int32_t strength, damage;
    uint32_t result;
    int32_t left;
  } rows[] = {{1024, 1023, 1, 1}, {1024, 1024, 0, 0}, {10, 20, 0, -10}, {0, 5, 1, 0}, {-3, 5, 1, -3}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(fg::kStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), r.result) << r.strength << "/" << r.damage;
    EXPECT_EQ(WorkWord(fg::kStrength), U(r.left));
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
    EXPECT_EQ(TableWord(), r.result == 0 ? 0u : 0xABCDu);
  }
}

TEST_F(GunnerTest, DestructionThrowsOutThreeFragments) {
  Init();
  ClearLogs();
  Poke<int32_t>(object_ + kDepthB, 60);
  Poke<int32_t>(object_ + kOffsetB, 4);
  SetWorkWord(fg::kStrength, 1);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(1, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(WorkWord(fg::kKiller), attacker);
  EXPECT_EQ(WorkWord(fg::kKillerWord), 0x1000u + 20);
  EXPECT_EQ(FirstArgs(sym::PushSoundCommandC, 4), (std::vector<uint64_t>{5, 91, 60, 33}));
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].kind, 2u);
  EXPECT_EQ(pieces[0].depth, 65);
  EXPECT_EQ(pieces[0].x, 132 * kPx);
  EXPECT_EQ(pieces[0].y, 196 * kPx);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 140), 160u);
  // Along +x and along -y... at 256 the sine is 0 and the cosine -4096.
  EXPECT_EQ(pieces[1].x, 100 * kPx + (4096 + 8192) * 256);
  EXPECT_EQ(pieces[1].y, 200 * kPx + (0 - 1024) * 256);
  EXPECT_EQ(pieces[2].x, 100 * kPx + (0 + 8192) * 256);
  EXPECT_EQ(pieces[2].y, 200 * kPx + (-4096 - 1024) * 256);
  for (size_t k = 1; k < 3; ++k) {
    EXPECT_EQ(pieces[k].kind, 0u);
    EXPECT_EQ(pieces[k].depth, 64);
    EXPECT_EQ(pieces[k].number_word, 64u);
    EXPECT_EQ(pieces[k].kind_word, 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 112), 3u);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 3u);
  EXPECT_EQ(velocity[1].r[1], 16u);
  EXPECT_EQ(velocity[1].r[2], 128u);
  EXPECT_EQ(velocity[2].r[2], 256u);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].r[0], pieces[1].record);
  EXPECT_EQ(links[1].r[0], pieces[2].record);
  EXPECT_EQ(links[1].r[3], attacker);
  const auto score = ArgsOf(sym::AwardKillScore);
  EXPECT_EQ(score[0], object_);
  EXPECT_EQ(score[1], hit);
  EXPECT_EQ(score[2], 710u);
  EXPECT_TRUE(SpawnsOf(sym::SpawnEffect).empty());
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(TableWord(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// The release frees the gunner's place and gives its target back; with the
// removal queue full the target is switched off all the same. A table
// index past the carrier's work area writes nothing.
TEST_F(GunnerTest, ReleaseFreesItsPlaceAndTarget) {
  const struct {
    uint32_t queued, index;
    bool freed;
  } rows[] = {{0, 5, true}, {3000, 5, true}, {0, (kCarrierSize - kGunners) / 4, false}, {0, 0xC0000000, false}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 152, r.index);
    Init();
    SetWord(sym::HitRemovalCount, r.queued);
    Call(sym::FlankGunnerRelease, object_);
    EXPECT_EQ(TableWord(), r.freed ? 0u : 0xABCDu) << r.index;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queued == 0 ? 1u : r.queued);
    if (r.queued == 0) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
    }
  }
  SetWord(sym::HitRemovalCount, 0);
}

// ---- the other libraries -------------------------------------------------------

class GunnerBuildTest : public GunnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GunnerBuildTest() : GunnerTest(*GetParam()) {}
};

// Without the player-state rules every mode shoots straight from the pool
// whatever the byte (mode 2 with no longer wait); the carrier's words where
// the library keeps them (the normal style's lie 8 bytes further), the
// effect layer, the dismissed gunner's link and the kill words by library.
TEST_P(GunnerBuildTest, ShotsLinksAndEffectsByLibrary) {
  const BuildDescriptor& b = *GetParam();
  const bool base = IsBase(b);
  for (uint32_t mode : {0u, 1u, 2u}) {
    FreeHeaps();
    ShotDue(mode, 0);
    SetWord(sym::StageFrameCounter, 1);
    Fire(mode);
    if (!base) {
      const auto made = ShotsOf(sym::AllocBullet);
      ASSERT_EQ(made.size(), 1u) << mode;
      EXPECT_EQ(made[0].speed, mode == 0 ? -36 : 0) << mode;
      EXPECT_EQ(WorkWord(fg::kShotDelay), mode == 0 ? 16u : 5u);
    } else {
      EXPECT_TRUE(ShotsOf(sym::AllocBullet).empty());
    }
  }

  FreeHeaps();
  Init();
  ClearLogs();
  Poke<uint32_t>(carrier_work_ + kEndWord, 1);
  Update();
  EXPECT_EQ(Enlisted(), b.diagonal_carrier_shift == 0 ? 1u : 0u);
  Poke<uint32_t>(carrier_work_ + kEndWord, 0);

  FreeHeaps();
  Init();
  ClearLogs();
  Poke<uint32_t>(CarrierAt(kEndWord), 1);
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(CarrierAt(kKillWords + 4 * k), k == 0 ? 0 : 0x70 + k);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
  Poke<uint32_t>(CarrierAt(kEndWord), 0);
  const bool two_words = IsSelaNormal(b);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), two_words ? 0u : 1u);
  const auto two = ArgsOf(sym::SetObjectTargetTwoWords);
  ASSERT_EQ(two.empty(), !two_words);
  if (two_words) {
    EXPECT_EQ(two[1], 0u);
    EXPECT_EQ(two[2], 0x71u);
  }
  ASSERT_EQ(SpawnsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect)[0].depth, two_words ? 125 : 140);

  FreeHeaps();
  Init();
  SetWorkWord(fg::kStrength, 1);
  OnHit(Hit(1, NumberedAttacker()));
  ExpectKillWords(b);
}

// The gun is the same sprite in every library.
TEST_P(GunnerBuildTest, DrawsTheSameSprite) {
  Init();
  SetWorkWord(fg::kFrame, 20);
  Call(sym::FlankGunnerDraw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 14290u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, GunnerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::turret_flank_tests
