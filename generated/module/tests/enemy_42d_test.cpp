// The small walker 42D: its init by game mode and layer, its script events,
// the update's tint, walk, field exit and turn, the draw, the attack
// routines by mode and player-state byte, the fatal hit and its pieces, with
// the seed after each routine that draws, a row per library where the
// libraries differ, and the mends: a full heap or hit list leaves the object
// enlisted with no routine installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_42de_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module::enemy_42d_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76,
                   kScriptWord = 80, kRelease = 84, kRunning = 96, kLayerNumber = 100, kDepth = 168, kDepthB = 172,
                   kDepthC = 176, kDepthBase = 184, kDepthBaseB = 188, kDepthBaseC = 192, kLastHitB = 2328,
                   kLastHitA = 2332;

// The walker's work area.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kHeading = 16, kTurnStep = 24, kWalkCountdown = 28, kWalkPeriod = 32,
                   kWalkFrame = 36, kSpawnTimer = 40, kStrength = 52, kMaxStrength = 60, kTint = 64, kHitCount = 68,
                   kEntered = 72, kLayer = 76, kHitTarget = 88, kKillerWord = 92, kKiller = 96;

class WalkerTest : public SpawningEnemyTest {
 protected:
  explicit WalkerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpawningEnemyTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kLayerNumber, 2);
    Poke<uint32_t>(object_ + kClassWord, 1);
    for (uint32_t k = 0; k < 3; ++k) Poke<int32_t>(object_ + kDepthB + 4 * k, -1);
    Poke<uint32_t>(object_ + 2300, game_block_);

    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      entry_ = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
      c.r3 = entry_;
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    for (CodeSymbol fire : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), fire, [this, fire](PPCContext& c, uint8_t* base) {
        shots_.push_back({Addr(fire), static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5), static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8), static_cast<uint32_t>(c.r9), static_cast<uint32_t>(c.r10),
                          static_cast<uint32_t>(xrt::kit::detail::ReadPosition(c, base, 8))});
      });
    }
    // The script double raises the fixture's event with its course.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t* base) {
      const auto object = static_cast<uint32_t>(c.r3);
      GuestContext g{c, base, ThisImage()};
      g.Call<uint32_t>(Peek<uint32_t>(object + kEvent), 0u, U(script_speed_), U(script_heading_), 0u, object);
      c.r3 = 1;
    });
    for (CodeSymbol s : {sym::EnlistObject, sym::SetObjectTarget, sym::AwardKillScore, sym::PushSoundCommandB,
                         sym::ApplyLayerScroll}) {
      RegisterRoutine(ThisImage(), s);
    }
  }

  static constexpr uint32_t kSeed = 0x13579BDF;

  struct Shot {
    uint32_t routine, shooter, kind;
    int32_t x, y, speed;
    uint32_t angle, ways, step, word;
  };

  void SetMode(uint32_t mode, uint8_t state = 1) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state);
  }
  void Init(uint32_t mode = 0) {
    SetMode(mode);
    Call(sym::Enemy42DInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // A walker laid out by hand, as the init leaves it in mode 0.
  void Place(int32_t x = 100 * kPx, int32_t y = 200 * kPx) {
    entry_ = NewHitArea(1);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(0, object_);
    SetWorkWord(kX, U(x));
    SetWorkWord(kY, U(y));
    SetWorkWord(kHitTarget, entry_);
    SetWorkWord(kTurnStep, 2);
    SetWorkWord(kWalkPeriod, 2);
    SetWorkWord(kStrength, 128);
    SetWorkWord(kMaxStrength, 128);
    SetMode(0);
  }
  uint32_t Hit(int32_t damage, uint32_t attacker = 0) {
    const uint32_t hit = Alloc(32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy42DHitRoutine, hit, Box() + 24, work_); }
  // An attacker whose word at each offset k is 0x1000 + k.
  uint32_t NumberedAttacker() {
    const uint32_t attacker = Alloc(256);
    for (uint32_t k = 0; k < 64; ++k) Poke<uint32_t>(attacker + 4 * k, 0x1000 + 4 * k);
    return attacker;
  }
  void ClearLogs() {
    spawns_.clear();
    shots_.clear();
    drawn_.clear();
    ClearCalls();
  }

  bool list_full_ = false;
  uint32_t aim_ = 0;
  int32_t script_speed_ = 3, script_heading_ = 40;
  std::vector<Shot> shots_;
};

// ---- init -----------------------------------------------------------------------

TEST_F(WalkerTest, InitSetsUpTheWalkerItsEntryAndScript) {
  Init(0);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 100u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(0), object_);
  // The record's class word is the spawn's: the pieces' bonus reads it.
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 1u);

  EXPECT_EQ(WorkWord(kHitTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Enemy42DHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 18u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Enemy42DAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  // The script's first event set the course.
  EXPECT_EQ(WorkWord(kSpeed), 3u);
  EXPECT_EQ(WorkWord(kHeading), 40u);
  EXPECT_EQ(WorkWord(kWalkPeriod), 2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy42DUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy42DDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::ReleaseBodyAt88Twin3));
  EXPECT_EQ(Enlisted(), 0u);
}

// By game mode: the attack routine, the turn step, the strength and the
// spawn timer from a RandomInt(15) draw and the level word, after the
// walk frame's inline step; by layer the draw order.
TEST_F(WalkerTest, InitByGameModeAndLayer) {
  struct Row {
    uint32_t mode;
    int32_t layer_number;
    uint32_t routine;
    uint32_t turn_step;
    int32_t strength;
    uint32_t layer, depth;
  };
  const Row rows[] = {
      {0, 2, Addr(sym::Enemy42DMotionA), 2, 128, 1, 70},
      {1, 3, Addr(sym::Enemy42DMotionB), 1, 128, 2, 100},
      {2, 0, Addr(sym::Enemy42DMotionC), 1, 128, 0, 70},
      {3, 2, 0, 0, 0, 1, 70},
      {0xFFFFFFFF, 2, 0, 0, 0, 1, 70},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    Poke<int32_t>(object_ + kLayerNumber, r.layer_number);
    SetWord(sym::DifficultyLevel, 0xC0000123);
    uint32_t seed = Seed();
    seed = seed * 1103515245u + 12345u;
    const uint32_t frame = (seed >> 16) & 1;
    const bool armed = r.mode < 3;
    const uint32_t draw = armed ? RandomDraw(seed, 15) : 0;
    Init(r.mode);
    EXPECT_EQ(WorkWord(kWalkFrame), frame);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.routine);
    EXPECT_EQ(WorkWord(kTurnStep), r.turn_step);
    EXPECT_EQ(WorkWord(kStrength), U(r.strength));
    EXPECT_EQ(WorkWord(kMaxStrength), U(r.strength));
    EXPECT_EQ(WorkWord(kSpawnTimer), armed ? draw - ((0xC0000123u >> 2) & 0x0FFFFFFF) + 80 : 0u);
    EXPECT_EQ(WorkWord(kLayer), r.layer);
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth);
  }
}

// Without a work area or a hit entry the object is enlisted and keeps its
// init in the update slot; nothing else is installed.
TEST_F(WalkerTest, InitWithoutRoomLeaves) {
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    FreeHeaps();
    ClearLogs();
    Poke<uint32_t>(object_ + kUpdate, Addr(sym::Enemy42DInit));
    Poke<uint32_t>(object_ + kEvent, 0);
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = !heap_full;
    const uint32_t seed = Seed();
    Init(0);
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy42DInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
    EXPECT_EQ(Seed(), seed);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  }
}

// ---- script events --------------------------------------------------------------

TEST_F(WalkerTest, ScriptEventsSetTheCourseAndSwitchTheEntry) {
  struct Row {
    uint32_t event;
    int32_t heading;
    uint32_t speed, enabled;
  };
  const Row rows[] = {{0, 511, 7, 0}, {4, 512, 0, 1}, {5, -1, 7, 0}, {4, 0, 7, 1}, {3, 600, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading);
    Place();
    Poke<uint32_t>(entry_ + 8, 0);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy42DAnimEvent, r.event, 7u, U(r.heading), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kHeading), U(r.heading));
    EXPECT_EQ(WorkWord(kSpeed), r.speed);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.enabled);
  }
}

// ---- update ---------------------------------------------------------------------

// The tint: the flash on the first contact frame and every second one
// after it, and the red blink below a quarter of the full strength on the
// frames whose counter has bits 1 to 3 clear, never on a contact frame.
TEST_F(WalkerTest, UpdateTint) {
  Place();
  CheckTint(sym::Enemy42DUpdate, {kTint, kHitCount, kStrength, kMaxStrength},
            {
                {0x001, 0, 128, 128, 0, 0xC0C000, 1},
                {0x800, 1, 128, 128, 0, 0x808080, 2},
                {0x400, 2, 128, 128, 0, 0xC0C000, 3},
                {0x1000, 0, 128, 128, 0, 0x808080, 0},
                {0, 0, 31, 128, 0, 0xFF1010, 0},
                {0, 0, 31, 128, 0x10, 0xFF1010, 0},
                {0, 0, 31, 128, 2, 0x808080, 0},
                {0, 0, 32, 128, 0, 0x808080, 0},
                {0x002, 1, 31, 128, 0, 0x808080, 2},
                {0, 0, 0, 0, 0, 0x808080, 0},
            });
}

// The move along the heading's low 9 bits, then the layer's scroll on x, x
// and y.
TEST_F(WalkerTest, UpdateMovesAndRidesItsLayer) {
  Place();
  SetWorkWord(kLayer, 1);
  SetWorkWord(kSpeed, 3);
  SetWorkWord(kHeading, 128 + 512);
  aim_ = 128;
  Call(sym::Enemy42DUpdate, object_);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx + 3 * 65536));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 1u);
  EXPECT_EQ(Args(scroll[0], 4), (std::vector<uint32_t>{1, work_ + kX, work_ + kX, work_ + kY}));
}

// The field, one unit either side of each bound, the layer's x offset
// added: once inside, the walker leaves at its first frame outside; one
// that was never inside stays.
TEST_F(WalkerTest, UpdateFieldExit) {
  constexpr int32_t kOffset = 16 * kPx;
  struct Row {
    int32_t x, y;
    bool inside;
  };
  const Row rows[] = {
      {100 * kPx, -8 * kPx, false},     {100 * kPx, -8 * kPx + 1, true}, {100 * kPx, 328 * kPx - 1, true},
      {100 * kPx, 328 * kPx, false},    {-64 * kPx, 200 * kPx, false},   {-64 * kPx + 1, 200 * kPx, true},
      {272 * kPx - 1, 200 * kPx, true}, {272 * kPx, 200 * kPx, false},
  };
  for (const Row& r : rows) {
    for (const uint32_t entered : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " entered " << entered);
      ClearLogs();
      Place(r.x, r.y);
      SetWorkWord(kLayer, 2);
      SetGameWord(224 + 8, U(kOffset));
      SetWorkWord(kEntered, entered);
      SetWorkWord(kSpeed, 0);
      SetWorkWord(kHeading, 7);
      aim_ = 9;
      Call(sym::Enemy42DUpdate, object_);
      const bool leaves = !r.inside && entered == 1;
      EXPECT_EQ(WorkWord(kEntered), r.inside ? 1u : entered);
      EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), leaves ? 0u : 1u);
      // A walker that left turns no more.
      EXPECT_EQ(WorkWord(kHeading), leaves ? 7u : 9u);
    }
  }
}

// A new walk frame every third frame while the walker moves, 3 wrapping to
// 0; standing still holds it.
TEST_F(WalkerTest, UpdateWalkFrames) {
  Place();
  SetWorkWord(kWalkFrame, 2);
  SetWorkWord(kSpeed, 1);
  std::vector<uint32_t> frames;
  for (int k = 0; k < 7; ++k) {
    Call(sym::Enemy42DUpdate, object_);
    frames.push_back(WorkWord(kWalkFrame));
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{3, 3, 3, 0, 0, 0, 1}));
  SetWorkWord(kSpeed, 0);
  for (int k = 0; k < 4; ++k) Call(sym::Enemy42DUpdate, object_);
  EXPECT_EQ(WorkWord(kWalkFrame), 1u);
  EXPECT_EQ(WorkWord(kWalkCountdown), 2u);
}

// The turn toward the aim by at most the turn step, the short way round; a
// half turn goes down.
TEST_F(WalkerTest, UpdateTurnsTowardThePlayer) {
  struct Row {
    int32_t heading;
    uint32_t aim, step, result;
  };
  const Row rows[] = {{40, 40, 2, 40},  {40 + 512, 41, 2, 41}, {40, 45, 2, 42}, {40, 296, 2, 38}, {40, 550, 2, 38},
                      {1, 500, 2, 511}, {510, 2, 2, 0},        {510, 1, 3, 1},  {100, 98, 1, 99}, {-3, 509, 1, 509}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.heading << " to " << r.aim);
    ClearLogs();
    Place();
    SetWorkWord(kHeading, U(r.heading));
    SetWorkWord(kTurnStep, r.step);
    aim_ = r.aim;
    Call(sym::Enemy42DUpdate, object_);
    EXPECT_EQ(WorkWord(kHeading), r.result);
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    ASSERT_EQ(aims.size(), 1u);
    EXPECT_EQ(Args(aims[0], 3), (std::vector<uint32_t>{object_, U(100 * kPx), U(200 * kPx)}));
  }
}

// ---- draw -----------------------------------------------------------------------

class WalkerBuildTest : public WalkerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WalkerBuildTest() : WalkerTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool Ambrel() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
  // The third character's walker draws sprites 19 higher; the fourth
  // character's keeps the first two characters' ids.
  int32_t SpriteShift() const { return Ambrel() ? 19 : 0; }
};

// The 32 directions, the shadow flagged and counted a layer below, the body
// with its walk frame and tint, both less the view offsets in whole pixels;
// the sprite ids and view words of each library.
TEST_P(WalkerBuildTest, DrawShadowAndBody) {
  struct Row {
    int32_t heading;
    uint32_t d;
  };
  const uint32_t view = Build().view_offsets;
  for (const Row& r : {Row{0, 0}, Row{7, 0}, Row{8, 1}, Row{503, 31}, Row{504, 0}, Row{-9, 31}, Row{255, 16}}) {
    SCOPED_TRACE(r.heading);
    drawn_.clear();
    Place(50 * kPx + 0x8000, 60 * kPx);
    Poke<int32_t>(object_ + kDepth, 70);
    Poke<int32_t>(object_ + kDepthBase, 5);
    SetGameWord(view, U(3 * kPx + 0xC000));
    SetGameWord(view + 4, U(-2 * kPx - 0x4000));
    SetWorkWord(kHeading, U(r.heading));
    SetWorkWord(kWalkFrame, 3);
    SetWorkWord(kTint, 0xC0C000);
    const uint32_t tally = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    Call(sym::Enemy42DDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, U(15721 + SpriteShift()) + r.d);
    EXPECT_EQ(drawn_[0].x, 50 * kPx + 0x8000 + 4 * kPx - 3 * kPx);
    EXPECT_EQ(drawn_[0].y, 60 * kPx - 6 * kPx + 2 * kPx);
    EXPECT_EQ(drawn_[0].layer, 74u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tally + 1);
    EXPECT_EQ(drawn_[1].id, U(12849 + SpriteShift()) + 4 * r.d + 3);
    EXPECT_EQ(drawn_[1].x, 50 * kPx + 0x8000 - 3 * kPx);
    EXPECT_EQ(drawn_[1].y, 60 * kPx + 2 * kPx);
    EXPECT_EQ(drawn_[1].layer, 75u);
    EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
  }
  // Sprites that were not drawn take no flag, no count and no colour.
  draw_fails_ = true;
  const uint32_t tally = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  Call(sym::Enemy42DDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tally);
}

// ---- attacks --------------------------------------------------------------------

// By mode and player-state byte: the frames, the height and the chance of
// each shot, the chance drawn only on frames that pass the other tests.
TEST_F(WalkerTest, AttackRoutinesByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t frame;
    int32_t y;
    bool draws;
    bool fires;  // when it draws: on a draw of 0
    CodeSymbol routine;
    int32_t speed;
    uint32_t ways, step;
  };
  const CodeSymbol checked = sym::FireEnemyBulletChecked, spread = sym::FireEnemyBullet;
  const Row rows[] = {
      {0, 1, 8, 48 * kPx, false, true, checked, -15, 0, 0},
      {0, 1, 9, 48 * kPx, false, false, checked, 0, 0, 0},
      {0, 1, 8, 48 * kPx - 1, false, false, checked, 0, 0, 0},
      {0, 0, 16, 48 * kPx, true, true, checked, -25, 0, 0},
      {0, 0, 4, 48 * kPx, false, false, checked, 0, 0, 0},
      {0, 0, 16, 48 * kPx - 1, false, false, checked, 0, 0, 0},
      {1, 1, 0, 80 * kPx, false, true, checked, -12, 0, 0},
      {1, 1, 0, 80 * kPx - 1, false, false, checked, 0, 0, 0},
      {1, 0, 0, 80 * kPx, true, true, checked, -12, 0, 0},
      {2, 1, 9, 80 * kPx, false, true, spread, -12, 3, 48},
      {2, 1, 2, 80 * kPx, false, false, spread, 0, 0, 0},
      {2, 1, 9, 80 * kPx - 1, false, false, spread, 0, 0, 0},
      {2, 0, 32, 128 * kPx, false, true, spread, -27, 3, 32},
      {2, 0, 16, 128 * kPx, false, false, spread, 0, 0, 0},
      {2, 0, 32, 128 * kPx - 1, false, false, spread, 0, 0, 0},
  };
  const CodeSymbol routines[] = {sym::Enemy42DMotionA, sym::Enemy42DMotionB, sym::Enemy42DMotionC};
  for (const Row& r : rows) {
    // Each row runs with a seed whose draw holds and with one whose draw
    // fires.
    for (uint32_t start : {kSeed, kSeed + 3}) {
      SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state) << " frame " << r.frame << " y " << r.y
                                      << " seed " << start);
      ClearLogs();
      Place(30 * kPx, r.y);
      SetMode(r.mode, r.state);
      SetWorkWord(kHeading, 600);
      SetWord(sym::StageFrameCounter, r.frame);
      SetWord(sym::RandomSeed, start);
      uint32_t seed = start;
      const bool chance = !r.draws || RandomDraw(seed, 3) == 0;
      Call(routines[r.mode], object_);
      EXPECT_EQ(Seed(), seed);
      const bool fired = r.fires && chance;
      ASSERT_EQ(shots_.size(), fired ? 1u : 0u);
      if (!fired) continue;
      const Shot& s = shots_[0];
      EXPECT_EQ(s.routine, Addr(r.routine));
      EXPECT_EQ(s.shooter, object_);
      EXPECT_EQ(s.kind, 48u);
      EXPECT_EQ(s.x, 30 * kPx);
      EXPECT_EQ(s.y, r.y);
      EXPECT_EQ(s.speed, r.speed);
      EXPECT_EQ(s.angle, 600u);
      if (r.ways == 0) {
        EXPECT_EQ(s.ways, 0u);
      } else {
        EXPECT_EQ(s.ways, r.ways);
        EXPECT_EQ(s.step, r.step);
        EXPECT_EQ(s.word, 0u);
      }
    }
  }
  // A walker whose entry is off does not shoot.
  for (CodeSymbol routine : routines) {
    ClearLogs();
    Place(30 * kPx, 200 * kPx);
    Poke<uint32_t>(entry_ + 8, 0);
    SetWord(sym::StageFrameCounter, 0);
    const uint32_t seed = Seed();
    Call(routine, object_);
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(Seed(), seed);
  }
}

// ---- hit ------------------------------------------------------------------------

// Damage below the strength only wears the walker down; none is taken once
// it is used up; the last point destroys it.
TEST_F(WalkerTest, HitDamage) {
  struct Row {
    int32_t strength, damage;
    uint32_t result;
    int32_t after;
  };
  for (const Row& r :
       {Row{128, 127, 1, 1}, Row{128, 128, 0, 0}, Row{5, 9, 0, -4}, Row{0, 5, 1, 0}, Row{-1, 5, 1, -1}}) {
    SCOPED_TRACE(r.strength);
    ClearLogs();
    Place();
    SetWorkWord(kStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), r.result);
    EXPECT_EQ(WorkWord(kStrength), U(r.after));
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
    EXPECT_EQ(spawns_.empty(), r.result == 1);
  }
}

// The fatal hit: sound, score, the explosion, the debris with its bonus,
// the ground mark and the score effect at their layers, the entry off and
// the object enlisted.
TEST_F(WalkerTest, FatalHitThrowsItsPieces) {
  Place(40 * kPx, 90 * kPx);
  SetWorkWord(kLayer, 2);
  Poke<int32_t>(object_ + kDepth, 70);
  Poke<int32_t>(object_ + kDepthBase, 10);
  Poke<int32_t>(object_ + kDepthB, 30);
  Poke<int32_t>(object_ + kDepthBaseB, 3);
  Poke<int32_t>(object_ + kDepthC, 50);
  Poke<int32_t>(object_ + kDepthBaseC, 4);
  SetWorkWord(kStrength, 1);
  const uint32_t attacker = NumberedAttacker();
  Poke<uint32_t>(attacker + 20, 0);
  const uint32_t hit = Hit(1, attacker);
  EXPECT_EQ(OnHit(hit), 0u);

  EXPECT_EQ(WorkWord(kKillerWord), 0u);
  EXPECT_EQ(WorkWord(kKiller), attacker);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + 164);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + 176);
  const auto sound = CallsOf(sym::PushSoundCommandB);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(Args(sound[0], 4), (std::vector<uint32_t>{5, 90, 40, 32}));
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(Args(score[0], 3), (std::vector<uint32_t>{object_, hit, 420}));

  ASSERT_EQ(spawns_.size(), 4u);
  for (const Spawn& s : spawns_) {
    EXPECT_EQ(s.x, 40 * kPx);
    EXPECT_EQ(s.y, 90 * kPx);
  }
  EXPECT_EQ(spawns_[0].routine, Addr(sym::SpawnPooledEffect));
  EXPECT_EQ(spawns_[0].kind, 8u);
  EXPECT_EQ(spawns_[0].depth, 34);
  EXPECT_EQ(spawns_[1].routine, Addr(sym::SpawnDelayedEffect));
  EXPECT_EQ(spawns_[1].kind, 4u);
  EXPECT_EQ(spawns_[1].depth, 35);
  EXPECT_EQ(Peek<uint32_t>(spawns_[1].record + 144), 2u);
  const auto bonus = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(bonus.size(), 1u);
  EXPECT_EQ(Args(bonus[0], 6),
            (std::vector<uint32_t>{spawns_[1].record, 1, 0, attacker, 0x1000u + 164, 0x1000u + 176}));
  EXPECT_EQ(spawns_[2].routine, Addr(sym::SpawnLayerSprite));
  EXPECT_EQ(spawns_[2].kind, 1u);
  EXPECT_EQ(spawns_[2].depth, 52);
  EXPECT_EQ(spawns_[2].number_word, 52u);
  EXPECT_EQ(spawns_[2].kind_word, 1u);
  EXPECT_EQ(Peek<uint8_t>(spawns_[2].record + 24), 2u);
  EXPECT_EQ(spawns_[3].routine, Addr(sym::SpawnEffect));
  EXPECT_EQ(spawns_[3].kind, 2u);
  EXPECT_EQ(spawns_[3].depth, 79);
  EXPECT_EQ(spawns_[3].number_word, 79u);
  EXPECT_EQ(spawns_[3].kind_word, 2u);
  EXPECT_EQ(spawns_[3].r8, object_);
  EXPECT_EQ(Peek<uint32_t>(spawns_[3].record + 16), 2u);

  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  // The unit is used up: later hits change nothing.
  ClearLogs();
  EXPECT_EQ(OnHit(Hit(1, attacker)), 1u);
  EXPECT_TRUE(spawns_.empty());
}

// With the pools full every spawn still happens and no piece is written;
// without the override layers the base layer stands in.
TEST_F(WalkerTest, FatalHitWithFullPools) {
  Place();
  Poke<int32_t>(object_ + kDepth, 70);
  SetWorkWord(kStrength, 1);
  pools_full_ = true;
  EXPECT_EQ(OnHit(Hit(1)), 0u);
  ASSERT_EQ(spawns_.size(), 4u);
  EXPECT_EQ(spawns_[0].depth, 71);
  EXPECT_EQ(spawns_[1].depth, 72);
  EXPECT_EQ(spawns_[2].depth, 68);
  EXPECT_EQ(spawns_[3].depth, 69);
  EXPECT_EQ(Args(CallsOf(sym::SetObjectTarget).at(0), 1)[0], 0u);
  EXPECT_EQ(WorkWord(kKiller), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// The score effect is left out of a chain kill: a killer with a chain word
// in mode 1, and in the libraries whose chain runs in every mode, in any
// mode from 1 up. The killer's words are each library's, and so are the
// attack routines: the other libraries' are their own.
TEST_P(WalkerBuildTest, ChainKillsAndKillerWords) {
  struct Row {
    uint32_t mode, chain_word;
    bool base_effect, ambrel_effect;
  };
  const Row rows[] = {{0, 5, true, true},  {1, 5, false, false}, {2, 5, true, false},
                      {3, 5, true, false}, {1, 0, true, true},   {0xFFFFFFFF, 5, true, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " chain " << r.chain_word);
    ClearLogs();
    Place();
    SetMode(r.mode);
    SetWorkWord(kStrength, 1);
    const uint32_t attacker = NumberedAttacker();
    Poke<uint32_t>(attacker + 20, r.chain_word);
    EXPECT_EQ(OnHit(Hit(1, attacker)), 0u);
    EXPECT_EQ(WorkWord(kKillerWord), r.chain_word);
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), (Ambrel() ? r.ambrel_effect : r.base_effect) ? 1u : 0u);
    const bool sela_normal = GetParam() == &kSelaNormalBuild;
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + (Ambrel() ? 184 : sela_normal ? 168 : 164));
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + (Ambrel() ? 196 : sela_normal ? 184 : 176));
  }
  for (CodeSymbol s :
       {sym::Enemy42DMotionA, sym::Enemy42DMotionB, sym::Enemy42DMotionC, sym::Enemy42DInit, sym::Enemy42DUpdate, sym::Enemy42DDraw, sym::Enemy42DAnimEvent, sym::Enemy42DHitRoutine}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

// The kill scores and links its debris in the library's form: the first
// character's normal module scores with the hit record and the points and
// links with the scorer's words alone; the others score with the object
// first and link with the object's class word and its kept scorer words.
TEST_P(WalkerBuildTest, TheKillScoresAndLinksInTheLibrarysForm) {
  RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  Place();
  SetWorkWord(kStrength, 1);
  const uint32_t attacker = NumberedAttacker();
  Poke<uint32_t>(attacker + 20, 0);
  const uint32_t hit = Hit(1, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  const std::vector<uint32_t> want_score =
      sela_normal ? std::vector<uint32_t>{hit, 420} : std::vector<uint32_t>{object_, hit, 420};
  EXPECT_EQ(Args(score[0], want_score.size()), want_score);
  ASSERT_EQ(spawns_.size(), 4u);
  const auto link = CallsOf(sela_normal ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_TRUE(CallsOf(sela_normal ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).empty());
  if (sela_normal) {
    EXPECT_EQ(Args(link[0], 3), (std::vector<uint32_t>{spawns_[1].record, 0, attacker}));
  } else {
    const std::vector<uint32_t> want_link = {spawns_[1].record, Peek<uint32_t>(object_ + 12), 0, attacker,
                                             Peek<uint32_t>(object_ + kLastHitB), Peek<uint32_t>(object_ + kLastHitA)};
    EXPECT_EQ(Args(link[0], 6), want_link);
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, WalkerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::enemy_42d_tests
