// The side turret Enemy41D: its init by game mode and player-state byte,
// the draw, the hit routine and its bullet cancel, the update (exit
// countdown, death sequence, scroll, sight, opening, animation, edge spawns,
// side record) and the rings of the three modes, with the seed order, a row
// per library where the libraries differ, and the mends: a full heap or hit
// list and a side index past the side records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/scripted_unit_fixture.h"
#include "generated/module/tests/request_words.h"

namespace orvane::module::scripted_unit_tests::turret {
namespace {

// The turret's work area.
constexpr uint32_t kX = 4, kY = 8, kOpenStage = 20, kVulnerable = 28, kDelayIndex = 32, kStageTimer = 36,
                   kBrightness = 40, kSpawnTimer = 44, kSpawnPeriod = 48, kEdgeToggle = 56, kAnimTimer = 60,
                   kAnimFrame = 68, kShotSpeed = 76, kShotAngle = 80, kRingTurn = 84, kVolleyTimer = 88,
                   kVolleyPeriod = 92, kRingsLeft = 96, kRingsPerVolley = 100, kPulseTimer = 104, kPulsePeriod = 108,
                   kHitPoints = 116, kBreak = 120, kTint = 124, kFlashCount = 128, kEntered = 132, kLayer = 136,
                   kSideWord = 140, kEntry = 144, kMode = 148, kDeathStage = 152, kDeathTimer = 156, kBlastTimer = 160,
                   kBlastPeriod = 164, kBlastIndex = 168, kBlastOffsetY = 172, kExitState = 176, kExitTimer = 180,
                   kTag = 184, kAttacker = 188, kChain = 196;

// The side record words.
constexpr uint32_t kSideX = 0, kSideY = 4, kSideDestroyed = 8, kSideLeft = 12, kSidePulse = 16;

class TurretTest : public ScriptedUnitTest {
 protected:
  explicit TurretTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {}

  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::Enemy41DInit, mode, state); }
  void Update() { Call(sym::Enemy41DUpdate, object_); }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41DHitRoutine, hit, Box() + 24, work_); }
  uint32_t Side(uint32_t side, uint32_t offset) {
    return Peek<uint32_t>(Addr(sym::SideRecordTable) + 20 * side + offset);
  }
  void SetSide(uint32_t side, uint32_t offset, uint32_t value) {
    Poke<uint32_t>(Addr(sym::SideRecordTable) + 20 * side + offset, value);
  }
  // An open turret in play at (100, y) pixels.
  void Open(uint32_t mode, uint8_t state, int32_t y) {
    Init(mode, state);
    SetWorkWord(kOpenStage, 2);
    SetWorkWord(kVulnerable, 1);
    SetWorkWord(kEntered, 1);
    SetWorkWord(kY, U(y * kPx));
    ClearLogs();
  }
};

TEST_F(TurretTest, InitSetsUpTheTurretItsTargetAndSideRecord) {
  Poke<uint32_t>(object_ + kClassWord, 9);
  Poke<int32_t>(object_ + kSide, 3);
  for (uint32_t k = 0; k < 5; ++k) SetSide(3, 4 * k, 0x77);
  SetSide(4, 0, 0x77);
  uint32_t seed = Seed();
  const uint32_t frame = InlineDraw(seed) & 1;
  Init(3, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), Addr(sym::Enemy41DInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 200u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 9u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 50u);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kSideWord), 3u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(Side(3, 4 * k), 0u) << k;
  EXPECT_EQ(Side(4, 0), 0x77u);
  EXPECT_EQ(WorkWord(kAnimFrame), frame);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kStageTimer), 64u);
  EXPECT_EQ(WorkWord(kMode), 3u);
  // Mode 3: nothing set, no strength.
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(WorkWord(kSpawnPeriod), 0u);

  EXPECT_EQ(WorkWord(kEntry), entry_);
  ExpectHitTarget(sym::Enemy41DHitRoutine, 0, {48, 48, 32, 26});

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41DUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy41DDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::ReleaseListedEntryCTwin1));
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), 0u);
}

TEST_F(TurretTest, InitByGameModeAndPlayerState) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t hit_points, first, period, rings, speed;
    bool angle_draw, turn_draw;
  } rows[] = {
      {0, 1, 7104, 32, 6, 2, -20, true, false},   {0, 0, 7104, 32, 6, 2, -20, true, false},
      {1, 1, 7168, 16, 6, 6, -15, true, true},    {2, 1, 8448, 12, 4, 15, -20, false, false},
      {2, 0, 8448, 12, 4, 15, -30, false, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    uint32_t seed = Seed();
    InlineDraw(seed);
    const uint32_t angle = r.angle_draw ? RandomDraw(seed, 511) : 0;
    const int32_t turn = r.turn_draw ? (RandomDraw(seed, 1) == 0 ? 1 : -1) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(WorkWord(kHitPoints), U(r.hit_points)) << r.mode;
    EXPECT_EQ(WorkWord(kBreak), U(r.hit_points)) << r.mode;
    EXPECT_EQ(WorkWord(kVolleyTimer), U(r.first)) << r.mode;
    EXPECT_EQ(WorkWord(kVolleyPeriod), U(r.period)) << r.mode;
    EXPECT_EQ(WorkWord(kRingsLeft), U(r.rings)) << r.mode;
    EXPECT_EQ(WorkWord(kRingsPerVolley), U(r.rings)) << r.mode;
    EXPECT_EQ(WorkWord(kPulseTimer), 32u);
    EXPECT_EQ(WorkWord(kPulsePeriod), 32u);
    EXPECT_EQ(WorkWord(kShotSpeed), U(r.speed)) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(kShotAngle), angle) << r.mode;
    EXPECT_EQ(WorkWord(kRingTurn), U(turn)) << r.mode;
    EXPECT_EQ(WorkWord(kSpawnPeriod), 2u);
    EXPECT_EQ(Seed(), seed) << r.mode;
  }
}

// Without room in the heap or a hit target the object leaves before its
// routines are set.
TEST_F(TurretTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// A side index past the eleven side records publishes nothing: the init,
// the update, the fatal hit and the pulse leave the table and the words
// after it alone.
TEST_F(TurretTest, SideIndexPastTheTableTouchesNoRecord) {
  for (int32_t side : {10, 11, 12, -1}) {
    FreeHeaps();
    std::memset(HostOf(Addr(sym::SideRecordTable)), 0x5A, 260);
    Poke<int32_t>(object_ + kSide, side);
    Open(0, 1, 150);
    SetWorkWord(kVolleyTimer, 0);
    SetWorkWord(kPulseTimer, 0);
    Update();
    SetWorkWord(kHitPoints, 1);
    OnHit(Hit(5));
    std::vector<uint8_t> after(260);
    std::memcpy(after.data(), HostOf(Addr(sym::SideRecordTable)), after.size());
    for (size_t k = 0; k < after.size(); ++k) {
      const bool own = side == 10 && k >= 200 && k < 220;
      if (!own) {
        ASSERT_EQ(after[k], 0x5A) << side << " byte " << k;
      }
    }
    if (side == 10) {
      EXPECT_EQ(Side(10, kSideX), U(100 * kPx));
      EXPECT_EQ(Side(10, kSidePulse), 1u);
      EXPECT_EQ(Side(10, kSideDestroyed), 1u);
    }
    EXPECT_EQ(WorkWord(kDeathStage), 1u) << side;
  }
}

// ---- drawing ---------------------------------------------------------------------

TEST_F(TurretTest, DrawsGlowsBodyAndBase) {
  Init();
  Game().view_x() = 10 * kPx + 0x8000;
  Game().view_y() = -20 * kPx - 0x8000;
  Poke<int32_t>(object_ + kOffset, 3);
  SetWorkWord(kAnimFrame, 7);
  const struct {
    int32_t brightness;
    uint32_t colour, upper_level, lower_level;
  } rows[] = {{128, 0xC0C0C0, 42, 128}, {0, 0x404040, 0, 0}, {191, 0xFFFFFF, 63, 191}};
  for (const auto& r : rows) {
    drawn_.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    SetWorkWord(kBrightness, U(r.brightness));
    Call(sym::Enemy41DDraw, object_);
    ASSERT_EQ(drawn_.size(), 4u);
    const int32_t x = 90 * kPx, y = 220 * kPx;
    EXPECT_EQ(drawn_[0].id, 1334u);
    EXPECT_EQ(drawn_[0].x, x);
    EXPECT_EQ(drawn_[0].y, y - 16 * kPx);
    EXPECT_EQ(drawn_[0].layer, 95u);
    EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02210000u | r.upper_level << 8) << r.brightness;
    EXPECT_EQ(drawn_[1].id, 1309u);
    EXPECT_EQ(drawn_[1].y, y);
    EXPECT_EQ(drawn_[1].layer, 53u);
    EXPECT_EQ(Colour(drawn_[1]), r.colour);
    EXPECT_EQ(drawn_[2].id, 1277u);
    EXPECT_EQ(drawn_[2].y, y + 64 * kPx);
    EXPECT_EQ(drawn_[2].layer, 95u);
    EXPECT_EQ(Colour(drawn_[2]), r.colour);
    EXPECT_EQ(drawn_[3].id, 1334u);
    EXPECT_EQ(drawn_[3].y, y + 72 * kPx);
    EXPECT_EQ(drawn_[3].layer, 139u);
    EXPECT_EQ(Header(drawn_[3]), 0x11000000u | 0x02210000u | r.lower_level << 8) << r.brightness;
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 2);
  }
  draw_fails_ = true;
  const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  Call(sym::Enemy41DDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged);
}

// ---- hits ------------------------------------------------------------------------

// Hits are absorbed until the turret is open, ignored once its strength is
// used up, and always leave the box on.
TEST_F(TurretTest, HitsTakeStrengthOnlyWhileOpen) {
  Init(0, 1);
  EXPECT_EQ(OnHit(Hit(7000)), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 7104u);
  SetWorkWord(kVulnerable, 1);
  EXPECT_EQ(OnHit(Hit(7000)), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 104u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  FreeHeaps();
  Init(3, 1);
  SetWorkWord(kVulnerable, 1);
  EXPECT_EQ(OnHit(Hit(50)), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(WorkWord(kDeathStage), 0u);
}

TEST_F(TurretTest, FatalHitScoresFlagsTheSideAndCancelsTheBullets) {
  Poke<int32_t>(object_ + kSide, 2);
  Open(0, 1, 150);
  SetWorkWord(kHitPoints, 10);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(10, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(WorkWord(kTag), 0x1014u);
  EXPECT_EQ(WorkWord(kAttacker), attacker);
  EXPECT_EQ(WorkWord(kChain), 0x10B0u);
  ExpectKillWords(kSelaRuzareraBuild);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[1], 94u);
  EXPECT_EQ(sound[0].r[2], 60u);
  EXPECT_EQ(sound[0].r[3], 33u);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[2], 8230u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Side(2, kSideDestroyed), 1u);
  EXPECT_EQ(WorkWord(kDeathStage), 1u);
  EXPECT_EQ(WorkWord(kExitState), 1u);
  EXPECT_EQ(WorkWord(kExitTimer), 0u);
  EXPECT_TRUE(CallsOf(sym::SetRequestWord).empty());
  EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), 0u);  // no bullet manager
  // Further hits are ignored.
  ClearLogs();
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
}

// The cancel by library: through the chain request when the kill counts for
// the chain (in the library's form), else all at once through the manager.
class TurretBuildTest : public TurretTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TurretBuildTest() : TurretTest(*GetParam()) {}
};

TEST_P(TurretBuildTest, FatalHitCancelOfTheLibrary) {
  const BuildDescriptor& b = *GetParam();
  const uint32_t manager = Alloc(BulletManager::Size());
  SetWord(sym::BulletManagerPtr, manager);
  const struct {
    uint32_t mode;
    bool chain_word, attacker;
  } rows[] = {{1, true, true}, {1, false, true}, {1, true, false}, {2, true, true}, {0, true, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Open(0, 1, 150);
    SetMode(r.mode, 1);
    SetWorkWord(kHitPoints, 1);
    const uint32_t attacker = r.attacker ? NumberedAttacker() : 0;
    if (attacker != 0 && !r.chain_word) Poke<uint32_t>(attacker + 20, 0);
    const uint32_t hit = Hit(5, attacker);
    ClearLogs();
    OnHit(hit);
    const bool chain = r.attacker && r.chain_word && (IsAmbrel(b) ? static_cast<int32_t>(r.mode) > 0 : r.mode == 1);
    const auto request = CallsOf(sym::SetRequestWord);
    const auto direct = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(request.size(), chain ? 1u : 0u) << r.mode << r.chain_word << r.attacker;
    ASSERT_EQ(direct.size(), chain ? 0u : 1u);
    BulletManager m(manager);
    if (chain) {
      EXPECT_EQ(request[0].r[0], 32u);
      EXPECT_EQ(request[0].r[1], attacker);
      if (RequestWordsOf(b) > 2) { EXPECT_EQ(request[0].r[2], 0x1014u); }
      if (!IsSelaNormal(b) && !IsVostik(b)) {
        EXPECT_EQ(request[0].r[3], 0x1000u + (IsAmbrel(b) ? 196 : 176));
      }
      continue;
    }
    const uint32_t kind = IsSelaNormal(b) ? 1 : 0;
    EXPECT_EQ(direct[0].r[0], kind);
    EXPECT_EQ(direct[0].r[1], 0u);
    EXPECT_EQ(m->cancel_countdown.get(), 32);
    EXPECT_EQ(static_cast<uint32_t>(m->cancel_value.get()), kind);
  }
  // The kill score and attacker words of the library.
  FreeHeaps();
  Open(0, 1, 150);
  SetWorkWord(kHitPoints, 1);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(5, attacker);
  ClearLogs();
  OnHit(hit);
  ExpectKillWords(b);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], IsSelaNormal(b) ? hit : object_);
  EXPECT_EQ(score[0].r[1], IsSelaNormal(b) ? 8230u : hit);
}

// ---- update ------------------------------------------------------------------------

// The closed countdown runs only above 280 pixels; the opening takes 69
// frames, the brightness following the sine from the 45th; then the turret
// is open, vulnerable, and draws its first edge.
TEST_F(TurretTest, OpeningTimeline) {
  Init(0, 1);
  SetWorkWord(kY, U(280 * kPx));
  for (int f = 0; f < 5; ++f) Update();
  EXPECT_EQ(WorkWord(kStageTimer), 64u);
  SetWorkWord(kY, U(280 * kPx - 1));
  int frames = 0;
  while (WorkWord(kOpenStage) == 0 && frames < 100) {
    Update();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(WorkWord(kStageTimer), 0u);
  std::vector<int32_t> brightness;
  uint32_t seed = 0;
  for (int f = 1; f <= 69; ++f) {
    ASSERT_EQ(WorkWord(kOpenStage), 1u) << f;
    ASSERT_EQ(WorkWord(kVulnerable), 0u);
    seed = Seed();
    Update();
    brightness.push_back(static_cast<int32_t>(WorkWord(kBrightness)));
  }
  EXPECT_EQ(WorkWord(kOpenStage), 2u);
  EXPECT_EQ(WorkWord(kVulnerable), 1u);
  EXPECT_EQ(WorkWord(kBrightness), 128u);
  EXPECT_EQ(WorkWord(kEdgeToggle), RandomDraw(seed, 1));
  EXPECT_EQ(Seed(), seed);
  for (int f = 1; f < 45; ++f) EXPECT_EQ(brightness[f - 1], 0) << f;
  for (int f = 45; f < 69; ++f) {
    const int32_t k = f - 44;
    const auto want = static_cast<int32_t>(std::trunc(GameSine(static_cast<uint32_t>(8 * k)) * 3056.0 / 65536));
    EXPECT_EQ(brightness[f - 1], want) << f;
  }
}

// Open: the frames step after the delays of the table (the last one for
// every later step) and wrap at 32; destroyed, the brightness falls by 8 to
// 0 and the frames stand.
TEST_F(TurretTest, OpenAnimationAndDyingBrightness) {
  const int8_t delays[] = {3, 2, 1, 0, 0, 1, 2, -1};
  for (uint32_t k = 0; k < 8; ++k) Poke<int8_t>(Addr(sym::Enemy41DAnimDelays) + k, delays[k]);
  Open(3, 1, 100);
  SetWorkWord(kAnimFrame, 30);
  std::vector<uint32_t> frames;
  for (int f = 0; f < 16; ++f) {
    Update();
    frames.push_back(WorkWord(kAnimFrame));
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{31, 31, 31, 31, 0, 0, 0, 1, 1, 2, 3, 4, 4, 5, 5, 5}));
  EXPECT_EQ(WorkWord(kDelayIndex), 7u);
  SetWorkWord(kDeathStage, 2);
  SetWorkWord(kDeathTimer, 30);
  SetWorkWord(kBrightness, 20);
  const uint32_t frame = WorkWord(kAnimFrame);
  for (uint32_t want : {12u, 4u, 0u, 0u}) {
    Update();
    EXPECT_EQ(WorkWord(kBrightness), want);
  }
  EXPECT_EQ(WorkWord(kAnimFrame), frame);
}

// Open and alive, the turret publishes its place, moves its box 64 pixels
// down and sends edge objects every third frame from 120 pixels down, on
// alternate edges, up to 128 pixels below it; it fires below 90 pixels.
TEST_F(TurretTest, EdgeSpawnsFiringLinesAndSideRecord) {
  Poke<int32_t>(object_ + kSide, 4);
  const struct {
    int32_t y;
    bool spawns, fires;
  } rows[] = {{120, true, true}, {119, false, true}, {90, false, false}, {91, false, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Open(0, 1, r.y);
    SetWorkWord(kEdgeToggle, 1);
    SetWorkWord(kVolleyTimer, 100);
    SetWorkWord(kPulseTimer, 100);
    uint32_t seed = Seed();
    std::vector<uint32_t> draws;
    for (int f = 0; f < 7; ++f) {
      if (r.spawns && f % 3 == 0) draws.push_back(RandomDraw(seed, 16));
      Update();
    }
    EXPECT_EQ(Seed(), seed) << r.y;
    EXPECT_EQ(WorkWord(kVolleyTimer), r.fires ? 93u : 100u) << r.y;
    EXPECT_EQ(Side(4, kSideX), U(100 * kPx));
    EXPECT_EQ(Side(4, kSideY), U(r.y * kPx));
    EXPECT_EQ(Peek<uint32_t>(Box() + 56), 0x400000u);
    ASSERT_EQ(listed_.size(), draws.size()) << r.y;
    for (size_t k = 0; k < listed_.size(); ++k) {
      EXPECT_EQ(listed_[k].type, 108u);
      EXPECT_EQ(listed_[k].x, k % 2 == 0 ? 248 * kPx : -8 * kPx) << k;
      EXPECT_EQ(listed_[k].y, (r.y + 8 * static_cast<int32_t>(draws[k])) * kPx) << k;
      for (uint32_t w = 0; w < 11; ++w) {
        EXPECT_EQ(listed_[k].block[w], w == 3 ? 4u : w == 4 ? object_ : 0u) << w;
      }
    }
  }
  // Destroyed, the turret sends nothing and fires nothing.
  FreeHeaps();
  Open(0, 1, 150);
  SetWorkWord(kDeathStage, 2);
  SetWorkWord(kDeathTimer, 30);
  SetWorkWord(kBlastTimer, 30);
  SetWorkWord(kVolleyTimer, 0);
  Update();
  EXPECT_TRUE(listed_.empty());
  EXPECT_EQ(WorkWord(kVolleyTimer), 0u);
}

// Leaving the play area after having been inside it: the side record's
// exit flag, no more hits or drawing, and the removal 16 frames later,
// also in the middle of the death sequence.
TEST_F(TurretTest, LeavesThePlayArea) {
  const struct {
    int32_t x, y;
    bool leaves;
  } rows[] = {
      {100, -96, true}, {100, -95, false}, {100, 416, true}, {100, 415, false},
      {-56, 100, true}, {-55, 100, false}, {296, 100, true}, {295, 100, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kSide, 1);
    Open(3, 1, r.y);
    SetWorkWord(kX, U(r.x * kPx));
    SetWorkWord(kDeathStage, 2);
    SetWorkWord(kDeathTimer, 30);
    SetWorkWord(kBlastTimer, 30);
    Poke<uint32_t>(object_ + kDraw, 0x1234);
    Poke<uint32_t>(object_ + kSecond, 0x5678);
    Update();
    EXPECT_EQ(Side(1, kSideLeft), r.leaves ? 1u : 0u) << r.x << "," << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u) << r.x << "," << r.y;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), r.leaves ? 0u : 0x1234u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.leaves ? 0u : 0x5678u);
    EXPECT_EQ(WorkWord(kExitState), r.leaves ? 2u : 0u);
    if (!r.leaves) continue;
    SetWorkWord(kBlastTimer, 0);
    for (int f = 1; f <= 16; ++f) {
      Update();
      EXPECT_EQ(Enlisted(), f == 16 ? 1u : 0u) << f;
    }
    EXPECT_TRUE(effect_spawns_.empty());
  }
  // Never inside: no exit.
  FreeHeaps();
  Open(3, 1, 500);
  SetWorkWord(kEntered, 0);
  Update();
  EXPECT_EQ(WorkWord(kExitState), 0u);
}

// The update keeps a tint (which the draw does not use) with the flash and
// the blink, the blink without a gate.
TEST_F(TurretTest, UpdateKeepsTheTint) {
  Init();
  ExpectTints({0, kHitPoints, kBreak, kFlashCount, kTint}, [this] { Update(); });
}

// Mode 0 adds to the two module counters every frame, the second up to 200.
TEST_F(TurretTest, Mode0Counters) {
  for (uint32_t mode : {0u, 1u}) {
    FreeHeaps();
    Init(mode, 1);
    SetWord(sym::ChainModeCounter, 5);
    SetWord(sym::ArrivalMarkerCounter, 0);
    Update();
    Update();
    EXPECT_EQ(WordAt(sym::ChainModeCounter), mode == 0 ? 165u : 5u);
    EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), mode == 0 ? 200u : 0u);
  }
}

// The death sequence: a small explosion every fourth frame for 21 frames,
// 11 pixels lower each time, from the table's rows in turn, then the final
// blast and the removal, the seed drawn in the order of the steps.
TEST_F(TurretTest, DeathSequence) {
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t row = Addr(sym::Enemy41DSmallBlasts) + 40 * i;
    Poke<uint32_t>(row, 20 + i);
    Poke<uint32_t>(row + 4, 0x10007 + i);
    Poke<int32_t>(row + 16, 2 + static_cast<int32_t>(i));
    Poke<int32_t>(row + 20, 100 * static_cast<int32_t>(i));
    Poke<uint32_t>(row + 36, i & 1);
  }
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t row = Addr(sym::Enemy41DFinalBlasts) + 40 * i;
    Poke<uint32_t>(row, 30 + i);
    Poke<uint32_t>(row + 4, 0x20000 + i);
    Poke<int32_t>(row + 8, (10 * static_cast<int32_t>(i) - 20) * kPx);
    Poke<int32_t>(row + 12, -9 * kPx);
    Poke<int32_t>(row + 16, 10 + static_cast<int32_t>(i));
    Poke<int32_t>(row + 20, 64 * static_cast<int32_t>(i));
    Poke<int32_t>(row + 24, static_cast<int32_t>(i));
    Poke<uint32_t>(row + 36, 2);
  }
  Open(0, 1, 150);
  Poke<uint32_t>(object_ + kClassWord, 3);
  SetWorkWord(kHitPoints, 1);
  const uint32_t attacker = NumberedAttacker();
  OnHit(Hit(5, attacker));
  ClearLogs();

  uint32_t seed = Seed();
  struct Blast {
    int32_t x, y;
    uint32_t sound_b;
  };
  std::vector<Blast> want;
  std::vector<int> blast_frames;
  int frame = 0;
  for (; frame < 40 && Enlisted() == 0; ++frame) {
    const size_t before = SpawnsOf(sym::SpawnDelayedEffect).size();
    const bool dying = WorkWord(kDeathStage) == 2 && static_cast<int32_t>(WorkWord(kBlastTimer)) - 1 < 0;
    if (dying) {
      const uint32_t sound = RandomDraw(seed, 1);
      const int32_t dx = static_cast<int32_t>(RandomDraw(seed, 16)) - 8;
      const int32_t dy = static_cast<int32_t>(RandomDraw(seed, 4)) - 16;
      RandomDraw(seed, 8);
      want.push_back({(100 + dx) * kPx, static_cast<int32_t>(150 * kPx + WorkWord(kBlastOffsetY)) + dy * kPx, sound});
    }
    Update();
    if (SpawnsOf(sym::SpawnDelayedEffect).size() != before && dying) blast_frames.push_back(frame);
  }
  EXPECT_EQ(blast_frames, (std::vector<int>{1, 5, 9, 13, 17, 21}));
  EXPECT_EQ(frame, 23);
  RandomDraw(seed, 15);
  RandomDraw(seed, 15);
  for (uint32_t i = 0; i < 5; ++i) {
    RandomDraw(seed, 16);
    RandomDraw(seed, 16);
    RandomDraw(seed, 1);
    if (i == 0 || i == 3) RandomDraw(seed, 511);
  }
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kBlastOffsetY), U(6 * 11 * kPx));
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_GE(pieces.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    const uint32_t i = static_cast<uint32_t>(k % 4);
    EXPECT_EQ(pieces[k].kind, 20 + i) << k;
    EXPECT_EQ(pieces[k].kind_word, 20 + i);
    EXPECT_EQ(pieces[k].depth, 96);
    EXPECT_EQ(pieces[k].x, want[k].x) << k;
    EXPECT_EQ(pieces[k].y, want[k].y) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 148), i & 1);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 100), 7 + i);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 144), 1u);
  }
  const auto sounds_b = CallsOf(sym::PushSoundCommandB);
  size_t b_count = 0;
  for (const Blast& b : want) b_count += b.sound_b != 0;
  EXPECT_EQ(sounds_b.size(), b_count);

  // The final blast: two heavy pieces, five fragments with sparks after the
  // first and the fourth, the item, one closing sound.
  const std::vector<EffectSpawn> last(pieces.begin() + static_cast<std::ptrdiff_t>(want.size()), pieces.end());
  ASSERT_EQ(last.size(), 2u + 5u + 2u);
  EXPECT_EQ(last[0].x, 68 * kPx);
  EXPECT_EQ(last[0].y, 222 * kPx);
  EXPECT_EQ(last[0].kind, 3u);
  EXPECT_EQ(Peek<uint32_t>(last[0].record + 148), 1u);
  EXPECT_EQ(last[1].x, 132 * kPx);
  EXPECT_EQ(Peek<uint32_t>(last[1].record + 112), 6u);
  const std::vector<uint32_t> kinds{3, 3, 30, 11, 31, 32, 33, 11, 34};
  for (size_t k = 0; k < last.size(); ++k) EXPECT_EQ(last[k].kind, kinds[k]) << k;
  EXPECT_EQ(last[2].x, 90 * kPx);
  EXPECT_EQ(last[2].y, 195 * kPx);
  EXPECT_EQ(Peek<uint32_t>(last[3].record + 100), 4u);
  EXPECT_EQ(Peek<uint32_t>(last[3].record + 140), 160u);
  const auto items = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 2u);
  EXPECT_EQ(items[0].y, 134 * kPx);
  EXPECT_EQ(items[0].depth, 50);
  EXPECT_EQ(Peek<uint8_t>(items[0].record + 24), 1u);
  const auto credits = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(credits.size(), want.size() + 2 + 5);
  for (const auto& credit : credits) {
    EXPECT_EQ(credit.r[1], 3u);
    EXPECT_EQ(credit.r[2], 0x1014u);
    EXPECT_EQ(credit.r[3], attacker);
  }
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- firing ------------------------------------------------------------------------

// Mode 0: two rings a volley 21 units apart, 18 faster; under the
// player-state rules a sparse slow ring and a longer wait.
TEST_F(TurretTest, Mode0Rings) {
  for (uint8_t state : {1, 0}) {
    FreeHeaps();
    SetWord(sym::DifficultyLevel, 80);
    Open(0, state, 150);
    SetWorkWord(kShotAngle, 10);
    SetWorkWord(kVolleyTimer, 0);
    std::vector<int> frames;
    uint32_t seed = 0;
    for (int f = 0; f < (state ? 65 : 85); ++f) {
      const size_t before = shots_.size();
      if (WorkWord(kRingsLeft) == 1 && static_cast<int32_t>(WorkWord(kVolleyTimer)) <= 0) seed = Seed();
      Call(sym::Enemy41DFire, work_, object_, Addr(sym::SideRecordTable));
      if (shots_.size() != before) frames.push_back(f);
    }
    const int gap = state ? 7 : 27;
    EXPECT_EQ(frames, (std::vector<int>{0, gap, gap + 55})) << int(state);
    const auto rings = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].kind, 46u);
    EXPECT_EQ(rings[0].y, 222 * kPx);
    EXPECT_EQ(rings[0].speed, state ? -20 : -25);
    EXPECT_EQ(rings[0].angle, 10u);
    EXPECT_EQ(rings[0].words[0], state ? 12u : 8u);
    EXPECT_EQ(rings[0].words[1], state ? 42u : 64u);
    EXPECT_EQ(rings[0].words[2], 0u);
    EXPECT_EQ(rings[1].angle, 31u);
    EXPECT_EQ(rings[1].speed, state ? -2 : -25);
    const uint32_t angle = RandomDraw(seed, 511);
    EXPECT_EQ(rings[2].angle, angle);
    EXPECT_EQ(rings[2].speed, state ? -20 : -25);
  }
}

// Mode 1: rings of 32 directions, 5 faster and turned by the ring turn;
// a volley's end draws a new angle and a new turn.
TEST_F(TurretTest, Mode1Rings) {
  SetWord(sym::DifficultyLevel, 0);
  Open(1, 1, 150);
  SetWorkWord(kShotAngle, 100);
  SetWorkWord(kRingTurn, U(-1));
  SetWorkWord(kVolleyTimer, 0);
  for (int f = 0; f < 6 * 7; ++f) Call(sym::Enemy41DFire, work_, object_, Addr(sym::SideRecordTable));
  const auto rings = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(rings.size(), 6u);
  for (size_t k = 0; k < rings.size(); ++k) {
    EXPECT_EQ(rings[k].speed, -15 + 5 * static_cast<int32_t>(k)) << k;
    EXPECT_EQ(rings[k].angle, 100u - k) << k;
    EXPECT_EQ(rings[k].words[0], 32u);
    EXPECT_EQ(rings[k].words[1], 16u);
  }
  EXPECT_EQ(WorkWord(kVolleyTimer), 74u);
  EXPECT_EQ(WorkWord(kShotSpeed), U(-15));
  EXPECT_EQ(WorkWord(kRingsLeft), 6u);
}

// Mode 2: each volley aims at its start; the dense ring goes with a single
// bullet 5 units aside; under the player-state rules a sparser ring only
// from below 120 pixels, the volley running on all the same.
TEST_F(TurretTest, Mode2Rings) {
  const struct {
    uint8_t state;
    int32_t y;
    size_t rings, singles;
  } rows[] = {{1, 150, 1, 1}, {0, 150, 1, 0}, {0, 119, 0, 0}};
  for (const auto& r : rows) {
    FreeHeaps();
    Open(2, r.state, r.y);
    SetWorkWord(kVolleyTimer, 0);
    aim_ = 300;
    uint32_t seed = Seed();
    const int32_t angle = 300 + static_cast<int32_t>(RandomDraw(seed, 16)) - 8;
    Call(sym::Enemy41DFire, work_, object_, Addr(sym::SideRecordTable));
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kShotAngle), U(angle));
    const auto rings = ShotsOf(sym::FireEnemyBullet);
    const auto singles = ShotsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(rings.size(), r.rings) << int(r.state) << "/" << r.y;
    ASSERT_EQ(singles.size(), r.singles);
    EXPECT_EQ(WorkWord(kRingsLeft), 14u);
    EXPECT_EQ(WorkWord(kShotSpeed), U(r.state ? -15 : -28));
    if (r.rings) {
      EXPECT_EQ(rings[0].angle, U(angle));
      EXPECT_EQ(rings[0].words[0], r.state ? 46u : 16u);
      EXPECT_EQ(rings[0].words[1], r.state ? 11u : 32u);
      EXPECT_EQ(rings[0].words[2], 0xFFFFFFFFu);
    }
    if (r.singles) {
      EXPECT_EQ(singles[0].angle, U(angle - 5));
      EXPECT_EQ(singles[0].speed, -20);
      EXPECT_EQ(singles[0].words[0], 0xFFFFFFFFu);
    }
    // The next ring of the volley keeps the angle: no new aim, no draw.
    seed = Seed();
    SetWorkWord(kVolleyTimer, 0);
    Call(sym::Enemy41DFire, work_, object_, Addr(sym::SideRecordTable));
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  }
}

// The pulse beats every 33 calls in modes 0 to 2 and lasts one frame; mode 3
// fires and beats nothing.
TEST_F(TurretTest, FirePulseAndMode3) {
  Poke<int32_t>(object_ + kSide, 6);
  for (uint32_t mode : {0u, 3u}) {
    FreeHeaps();
    Open(mode, 1, 150);
    SetWorkWord(kVolleyTimer, 1000);
    SetWorkWord(kPulseTimer, 0);
    SetWorkWord(kPulsePeriod, 32);
    std::vector<int> pulses;
    for (int f = 0; f < 70; ++f) {
      Update();
      if (Side(6, kSidePulse) != 0) pulses.push_back(f);
    }
    EXPECT_EQ(pulses, mode == 0 ? (std::vector<int>{0, 33, 66}) : std::vector<int>{}) << mode;
    EXPECT_TRUE(shots_.empty());
  }
}

// The other libraries fire every mode's full form: modes 0 and 1 and the
// single bullet straight from the pool (the no-fire word alone holds them
// back), the mode-2 ring through the library's own ring routine.
TEST_P(TurretBuildTest, RingsOfTheLibrary) {
  const BuildDescriptor& b = *GetParam();
  for (uint32_t mode : {0u, 2u}) {
    for (uint32_t no_fire : {0u, 1u}) {
      FreeHeaps();
      SetWord(sym::NoFireTimer, no_fire);
      Open(mode, 0, 150);
      SetWorkWord(kVolleyTimer, 0);
      SetWorkWord(kShotAngle, 10);
      Call(sym::Enemy41DFire, work_, object_, Addr(sym::SideRecordTable));
      if (IsBase(b)) {
        EXPECT_TRUE(ShotsOf(sym::AllocBullet).empty());
        continue;
      }
      EXPECT_TRUE(ShotsOf(sym::FireEnemyBulletChecked).empty());
      const auto made = ShotsOf(sym::AllocBullet);
      if (mode == 0) {
        EXPECT_EQ(WorkWord(kVolleyTimer), 6u);
        ASSERT_EQ(made.size(), no_fire ? 0u : 1u);
        if (no_fire) continue;
        EXPECT_EQ(made[0].kind, 46u);
        EXPECT_EQ(made[0].speed, -20);
        EXPECT_EQ(Peek<uint8_t>(made[0].bullet), 2u);
        EXPECT_EQ(Peek<uint16_t>(made[0].bullet + 18), 12u);
        EXPECT_EQ(Peek<uint16_t>(made[0].bullet + 20), 42u);
        EXPECT_TRUE(ShotsOf(sym::FireEnemyBullet).empty());
        continue;
      }
      const auto rings = ShotsOf(sym::FireEnemyBullet);
      ASSERT_EQ(rings.size(), 1u);
      EXPECT_EQ(rings[0].words[0], 46u);
      EXPECT_EQ(rings[0].words[1], 11u);
      EXPECT_EQ(rings[0].words[2], 0xFFFFFFFFu);
      ASSERT_EQ(made.size(), no_fire ? 0u : 1u);
      if (!no_fire) {
        EXPECT_EQ(made[0].speed, -20);
      }
    }
  }
  // The init ignores the byte there too.
  FreeHeaps();
  Init(2, 0);
  EXPECT_EQ(WorkWord(kShotSpeed), U(IsBase(b) ? -30 : -20));
}

// The update's play area takes the layer's x offset of the library.
TEST_P(TurretBuildTest, PlayAreaTakesTheLibrarysLayerOffset) {
  Open(3, 1, 100);
  SetWorkWord(kX, U(300 * kPx));
  Game().layer_x_offset(1) = -10 * kPx;
  Update();
  EXPECT_EQ(WorkWord(kExitState), 0u);
  Game().layer_x_offset(1) = 0;
  Update();
  EXPECT_EQ(WorkWord(kExitState), 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TurretBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::scripted_unit_tests::turret
