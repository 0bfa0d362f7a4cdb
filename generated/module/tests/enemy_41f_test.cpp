// Enemy41F: its init by game mode, player-state byte, layer and entry side,
// the script event, the update's walk, flash, sight, aim and animation, the
// three volley routines and the single bullet, the two-stage hit, the draw
// and the release, with the seed after each routine that draws, a row per
// library where the libraries differ, and the mends: a full heap or hit
// list, and a full release stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/spinner_walker_fixture.h"

namespace orvane::module::enemy_41f_tests {
namespace {

// The work area.
constexpr uint32_t kX = 4, kY = 8, kBaseX = 12, kBaseY = 16, kGunX = 20, kGunY = 24, kSpeed = 28, kHeading = 32,
                   kAim = 36, kTurnTimer = 40, kTurnPeriod = 44, kAnimTimer = 48, kAnimPeriod = 52, kAnimFrame = 56,
                   kShotTimer = 60, kBurstCount = 68, kBurstReload = 72, kBroken = 76, kHitPoints = 80,
                   kMaxHitPoints = 84, kBreakHitPoints = 88, kTint = 92, kFlashCount = 96, kEntered = 100, kLayer = 104,
                   kSide = 108, kHitEntry = 112, kSmokeSerial = 116, kAttackerTag = 120, kAttacker = 124;

// The side offsets of the scenery channels (channel 2's and 3's x offset,
// channel 4's y offset) and the channels' step pairs.
constexpr uint32_t kChannelOffsets = 176, kChannelSteps = 0;

class Enemy41FTest : public SpinnerWalkerTest {
 protected:
  explicit Enemy41FTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SpinnerWalkerTest(build) {
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 200 * kPx);
    Poke<int32_t>(object_ + kLayerWord, 2);
  }

  void Init(uint32_t mode = 0, uint8_t state = 1) {
    SetMode(mode, state != 0);
    Call(sym::Enemy41FInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Enemy41FUpdate, object_); }
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::Enemy41FAttackA, sym::Enemy41FAttackB, sym::Enemy41FAttackC};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Enemy41FHitRoutine, hit, Box() + 24, work_); }
  uint32_t Channels() { return Addr(sym::MotionChannelTable); }
  // The side offsets: channel 2's x offset, channel 3's and channel 4's y
  // offset, and a decoy in every other word of the table.
  void SetSideOffsets(int32_t left, int32_t right, int32_t top) {
    for (uint32_t k = 0; k < 66; ++k) Poke<uint32_t>(Channels() + 4 * k, 0x00770000);
    Poke<int32_t>(Channels() + kChannelOffsets + 2 * 8, left);
    Poke<int32_t>(Channels() + kChannelOffsets + 3 * 8, right);
    Poke<int32_t>(Channels() + kChannelOffsets + 4 * 8 + 4, top);
  }
  // The hit that ends the current stock of strength.
  uint32_t FatalHit(uint32_t attacker = 0) { return Hit(static_cast<int32_t>(WorkWord(kHitPoints)), attacker); }
};

// ---- set-up ----------------------------------------------------------------

TEST_F(Enemy41FTest, InitSetsUpTheUnitItsTargetAndScript) {
  script_.angle = 40;
  script_.speed = 3;
  Poke<uint32_t>(object_ + kClassWord, 0x55);
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 128u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 0u);

  EXPECT_EQ(WorkWord(kHitEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::Enemy41FHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 28u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 52), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 56), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Enemy41FAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);

  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kBaseX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kBaseY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kGunX), U(96 * kPx));
  EXPECT_EQ(WorkWord(kGunY), U(208 * kPx));
  EXPECT_EQ(WorkWord(kLayer), 1u);
  // The script's first event set the course the gun starts along.
  EXPECT_EQ(WorkWord(kHeading), 40u);
  EXPECT_EQ(WorkWord(kSpeed), 3u);
  EXPECT_EQ(WorkWord(kAim), 40u);
  EXPECT_EQ(WorkWord(kTurnTimer), 1u);
  EXPECT_EQ(WorkWord(kTurnPeriod), 1u);
  EXPECT_EQ(WorkWord(kAnimPeriod), 2u);
  EXPECT_EQ(WorkWord(kTint), 0u);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy41FUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::Enemy41FDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy41FRelease));
  EXPECT_EQ(Enlisted(), 0u);
}

// The mode's strength, first volley delay and attack routine, and the
// player-state byte's longer wait where the library applies it.
class Enemy41FInitBuildTest : public Enemy41FTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41FInitBuildTest() : Enemy41FTest(*GetParam()) {}
};

TEST_P(Enemy41FInitBuildTest, InitByGameModeAndPlayerState) {
  const bool rules = GetParam()->player_state_fire_rules;
  const struct Row {
    uint32_t mode;
    uint8_t state;
    int32_t base;  // the first delay less the draw
    bool draws;
    int32_t strength;
    CodeSymbol attack;
  } rows[] = {
      {0, 1, 80 - 100 / 8, true, 176, sym::Enemy41FAttackA},
      {0, 0, 80 - 100 / 8 + (rules ? 64 : 0), true, 176, sym::Enemy41FAttackA},
      {1, 1, 64 - 300 / 16, true, 176, sym::Enemy41FAttackB},
      {1, 0, 64 - 300 / 16 + (rules ? 64 : 0), true, 176, sym::Enemy41FAttackB},
      {2, 1, 0, false, 176, sym::Enemy41FAttackC},
      {2, 0, rules ? 64 : 0, false, 176, sym::Enemy41FAttackC},
      {3, 1, 0, false, 0, sym::Enemy41FAttackA},
      {3, 0, rules ? 64 : 0, false, 0, sym::Enemy41FAttackA},
      {0xFFFFFFFF, 1, 0, false, 0, sym::Enemy41FAttackA},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0x1234);
    SetWord(sym::DifficultyLevel, 100);
    uint32_t seed = Seed();
    const int32_t draw = r.draws ? static_cast<int32_t>(Draw(seed, 15)) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kShotTimer), U(r.base + draw));
    EXPECT_EQ(WorkWord(kBurstCount), 0u);
    EXPECT_EQ(WorkWord(kBurstReload), 0u);
    EXPECT_EQ(WorkWord(kHitPoints), U(r.strength));
    EXPECT_EQ(WorkWord(kMaxHitPoints), U(r.strength));
    EXPECT_EQ(WorkWord(kBreakHitPoints), U(r.strength));
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.strength ? Addr(r.attack) : 0x1234u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41FInitBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The depth by layer, and the entry side's offset and depth (the side wins).
TEST_F(Enemy41FTest, InitLayerSideAndDepth) {
  const struct {
    int32_t layer_word, side;
    int32_t depth, x, y;
  } rows[] = {
      {1, 0, 70, 100, 200},  {3, 0, 90, 100, 200}, {4, 0, 120, 100, 200}, {0, 0, 70, 100, 200}, {3, 2, 90, 95, 200},
      {4, 3, 120, 107, 200}, {3, 4, 51, 100, 191}, {1, 4, 51, 100, 191},  {1, 5, 70, 100, 200}, {1, 1, 70, 100, 200},
  };
  SetSideOffsets(5 * kPx, 7 * kPx, 9 * kPx);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.layer_word << "/" << r.side);
    FreeHeaps();
    Poke<int32_t>(object_ + kLayerWord, r.layer_word);
    Poke<int32_t>(object_ + kParameters + 44, r.side);
    Init();
    EXPECT_EQ(Peek<int32_t>(object_ + kDepth), r.depth);
    EXPECT_EQ(WorkWord(kSide), U(r.side));
    EXPECT_EQ(WorkWord(kX), U(r.x * kPx));
    EXPECT_EQ(WorkWord(kY), U(r.y * kPx));
    EXPECT_EQ(WorkWord(kBaseX), U(100 * kPx));
    EXPECT_EQ(WorkWord(kBaseY), U(200 * kPx));
    EXPECT_EQ(WorkWord(kGunX), U((r.x - 4) * kPx));
    EXPECT_EQ(WorkWord(kGunY), U((r.y + 8) * kPx));
  }
}

TEST_F(Enemy41FTest, InitWithoutWorkAreaOrHitEntryLeaves) { ExpectInitLeavesWithoutRoom(sym::Enemy41FInit); }

TEST_F(Enemy41FTest, AnimEventSetsTheCourseAndHittable) {
  Init();
  // A heading of 512 or more stops the unit; a negative one keeps its speed.
  const struct {
    uint32_t event;
    int32_t angle;
    int32_t speed;
    uint32_t hittable_before, hittable;
  } rows[] = {
      {0, 511, 7, 1, 1}, {0, 512, 0, 1, 1}, {0, -1, 7, 1, 1}, {4, 100, 7, 0, 1}, {5, 100, 7, 1, 0}, {6, 100, 7, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.event << "/" << r.angle);
    Poke<uint32_t>(entry_ + 8, r.hittable_before);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy41FAnimEvent, r.event, 7u, U(r.angle), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kHeading), U(r.angle));
    EXPECT_EQ(WorkWord(kSpeed), U(r.speed));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable);
  }
}

// ---- update ----------------------------------------------------------------

TEST_F(Enemy41FTest, UpdateWalksAimsAndAnimates) {
  SetSideOffsets(5 * kPx, 0, 0);
  Poke<int32_t>(object_ + kParameters + 44, 2);
  Init();
  // The low 9 bits steer: -432 walks at direction 80, down and to the right,
  // where the two components differ.
  SetWorkWord(kHeading, U(-432));
  SetWorkWord(kSpeed, 16);
  SetWorkWord(kAim, 0);
  aim_ = 100;
  ClearLogs();
  std::vector<uint32_t> aims, frames;
  for (int f = 0; f < 6; ++f) {
    Update();
    aims.push_back(WorkWord(kAim));
    frames.push_back(WorkWord(kAnimFrame));
  }
  const int32_t step_x = 16 * static_cast<int32_t>(WordAt(sym::SineTable512, 80));
  const int32_t step_y = 16 * static_cast<int32_t>(WordAt(sym::SineTable512, 80 + 128));
  ASSERT_NE(step_x, step_y);
  EXPECT_EQ(WorkWord(kBaseX), U(100 * kPx + 6 * step_x));
  EXPECT_EQ(WorkWord(kBaseY), U(200 * kPx + 6 * step_y));
  // The side offset is laid on the base position afresh each frame.
  EXPECT_EQ(WorkWord(kX), U(95 * kPx + 6 * step_x));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx + 6 * step_y));
  EXPECT_EQ(WorkWord(kGunX), WorkWord(kX));
  EXPECT_EQ(WorkWord(kGunY), WorkWord(kY) + 4 * kPx);
  // A turn of at most 4 every second frame, the first on the second frame.
  EXPECT_EQ(aims, (std::vector<uint32_t>{0, 4, 4, 8, 8, 12}));
  const auto aimed = CallsOf(sym::AimAtTargetPlayer);
  ASSERT_EQ(aimed.size(), 3u);
  EXPECT_EQ(aimed[0].r[0], object_);
  // A frame every third update, the first at once.
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2}));
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 6u);
  EXPECT_EQ(scroll[0].r[0], 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + kBaseX);
  EXPECT_EQ(scroll[0].r[2], work_ + kBaseX);
  EXPECT_EQ(scroll[0].r[3], work_ + kBaseY);

  // A slow walk changes frames every sixth update; the frames wrap at 6; a
  // stopped unit keeps its frame.
  SetWorkWord(kSpeed, 8);
  SetWorkWord(kAnimFrame, 5);
  SetWorkWord(kAnimTimer, 0);
  Update();
  EXPECT_EQ(WorkWord(kAnimFrame), 0u);
  EXPECT_EQ(WorkWord(kAnimTimer), 5u);
  SetWorkWord(kSpeed, 0);
  SetWorkWord(kAnimTimer, 0);
  Update();
  EXPECT_EQ(WorkWord(kAnimFrame), 0u);
  EXPECT_EQ(WorkWord(kAnimTimer), 0u);
}

TEST_F(Enemy41FTest, UpdateSideOffsets) {
  SetSideOffsets(5 * kPx, 7 * kPx, 9 * kPx);
  for (int32_t side : {2, 3, 4, 5}) {
    SCOPED_TRACE(side);
    FreeHeaps();
    Poke<int32_t>(object_ + kParameters + 44, side);
    Init();
    SetWorkWord(kSpeed, 0);
    Update();
    EXPECT_EQ(WorkWord(kX), U((100 - (side == 2 ? 5 : 0) + (side == 3 ? 7 : 0)) * kPx));
    EXPECT_EQ(WorkWord(kY), U((200 - (side == 4 ? 9 : 0)) * kPx));
  }
}

TEST_F(Enemy41FTest, UpdateLeavesOutOfSightOnceEntered) {
  const struct {
    int32_t x, y;
    uint32_t entered_before;
    bool inside;
  } rows[] = {
      {100 * kPx, -16 * kPx, 1, false},    {100 * kPx, -16 * kPx + 1, 1, true}, {100 * kPx, 336 * kPx, 1, false},
      {100 * kPx, 336 * kPx - 1, 1, true}, {-56 * kPx, 100 * kPx, 1, false},    {-56 * kPx + 1, 100 * kPx, 0, true},
      {296 * kPx, 100 * kPx, 1, false},    {296 * kPx - 1, 100 * kPx, 0, true}, {296 * kPx, 100 * kPx, 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    FreeHeaps();
    ClearLogs();
    Poke<int32_t>(object_ + kSpawnX, r.x);
    Poke<int32_t>(object_ + kSpawnY, r.y);
    Init();
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kEntered, r.entered_before);
    Update();
    const bool leaves = !r.inside && r.entered_before == 1;
    EXPECT_EQ(Enlisted(), leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kEntered), r.inside ? 1u : r.entered_before);
    // The update ends there: the gun keeps the init's place.
    EXPECT_EQ(WorkWord(kGunY), U(leaves ? r.y + 8 * kPx : r.y + 4 * kPx));
  }
}

// The flash on hit frames whose new count is odd (the first one), and the
// red blink only once the gun is lost, below a quarter of the strength it
// came back with.
TEST_F(Enemy41FTest, UpdateFlashAndLowStrengthBlink) {
  Init();
  const struct {
    uint32_t broken, hit_bits, old_count, frame;
    int32_t strength;
    uint32_t tint;
  } rows[] = {
      {0, 0x1, 1, 0, 10, 0x808080}, {0, 0x1, 2, 0, 10, 0xC0C000}, {0, 0x1000, 1, 0, 10, 0x808080},
      {0, 0, 0, 0, 10, 0x808080},   {1, 0, 0, 0, 24, 0xFF1010},   {1, 0, 0, 2, 24, 0x808080},
      {1, 0, 0, 16, 24, 0xFF1010},  {1, 0, 0, 0, 25, 0x808080},   {1, 0x2, 0, 0, 24, 0xC0C000},
      {1, 0x2, 1, 0, 24, 0x808080},  // a counted hit hides the blink
  };
  SetWorkWord(kSpeed, 0);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.broken << "/" << r.hit_bits << "/" << r.strength);
    SetWorkWord(kBroken, r.broken);
    SetWorkWord(kHitPoints, U(r.strength));
    SetWorkWord(kBreakHitPoints, 100);
    SetWorkWord(kFlashCount, r.old_count);
    SetWord(sym::StageFrameCounter, r.frame);
    Poke<uint32_t>(Box() + 20, r.hit_bits);
    Update();
    EXPECT_EQ(WorkWord(kTint), r.tint);
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
  }
}

// ---- attacks ---------------------------------------------------------------

// Mode 0 with the byte set: a volley as the timer runs out, then the pause
// V = 56 - 3 L / 16, so volleys come V + 1 frames apart.
TEST_F(Enemy41FTest, VolleyTimeline) {
  Init();
  SetWord(sym::DifficultyLevel, 32);  // V = 50
  SetWorkWord(kShotTimer, 1);
  SetWorkWord(kAim, 77);
  std::vector<int> fired;
  for (int f = 0; f < 110; ++f) {
    const size_t before = ShotsOf(sym::AllocBullet).size();
    Attack(0);
    if (ShotsOf(sym::AllocBullet).size() != before) fired.push_back(f);
  }
  EXPECT_EQ(fired, (std::vector<int>{1, 52, 103}));
  EXPECT_EQ(WorkWord(kBurstCount), 0u);
  const Shot s = ShotsOf(sym::AllocBullet)[0];
  EXPECT_EQ(s.kind, 18u);
  EXPECT_EQ(s.speed, 4);
  EXPECT_EQ(s.direction, 77u);
  EXPECT_EQ(s.x, static_cast<int32_t>(WorkWord(kGunX)));
  EXPECT_EQ(s.y, static_cast<int32_t>(WorkWord(kGunY)));

  // A large level makes the pause negative: the next call fires at once.
  SetWord(sym::DifficultyLevel, 400);  // V = 56 - 75
  SetWorkWord(kShotTimer, 0);
  ClearLogs();
  for (int f = 0; f < 3; ++f) Attack(0);
  EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), 3u);
  EXPECT_EQ(WorkWord(kShotTimer), U(56 - 75));
}

// The hold words reset the timer to the pause; the presence and animator
// words hold modes 1 and 2 only. The gun must be inside the firing area and
// clear of the players; a lost gun ends the routine at once.
TEST_F(Enemy41FTest, VolleyHoldsAndGates) {
  const struct {
    uint32_t mode;
    uint32_t veto, presence, animator, window, clear, broken;
    bool held, fires;
  } rows[] = {
      {0, 2, 0, 0, 1, 1, 0, true, false},  {1, 2, 0, 0, 1, 1, 0, true, false},  {0, 1, 0, 0, 1, 1, 0, false, true},
      {0, 0, 1, 0, 1, 1, 0, false, true},  {0, 0, 0, 1, 1, 1, 0, false, true},  {1, 0, 1, 0, 1, 1, 0, true, false},
      {2, 0, 0, 1, 1, 1, 0, true, false},  {1, 0, 0, 0, 0, 1, 0, false, false}, {1, 0, 0, 0, 1, 0, 0, false, false},
      {2, 0, 0, 0, 1, 1, 1, false, false}, {2, 0, 0, 0, 1, 1, 0, false, true},
  };
  SetWord(sym::DifficultyLevel, 32);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << ": " << r.veto << r.presence << r.animator << r.window << r.clear
                                    << r.broken);
    FreeHeaps();
    Init(r.mode, 1);
    ClearLogs();
    SetWord(sym::SpawnVetoWord, r.veto);
    SetWord(sym::Unit29_132Word, r.presence);
    SetWord(sym::AnimatorDoneWord, r.animator);
    window_ = r.window;
    clear_ = r.clear;
    SetWorkWord(kBroken, r.broken);
    SetWorkWord(kShotTimer, 0);
    Attack(r.mode);
    EXPECT_EQ(!ShotsOf(sym::AllocBullet).empty(), r.fires);
    // A hold reloads the pause without a look at the area; a volley, fired
    // or not, ends its burst with the same pause.
    EXPECT_EQ(CallsOf(sym::IsInActiveArea).size(), r.held || r.broken ? 0u : 1u);
    EXPECT_EQ(WorkWord(kShotTimer), r.broken ? 0u : 50u);
  }
  SetWord(sym::SpawnVetoWord, 0);
  SetWord(sym::Unit29_132Word, 0);
  SetWord(sym::AnimatorDoneWord, 0);
}

// Each routine's volley by the player-state byte and library.
class Enemy41FVolleyBuildTest : public Enemy41FTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41FVolleyBuildTest() : Enemy41FTest(*GetParam()) {}
};

TEST_P(Enemy41FVolleyBuildTest, VolleysByModeAndPlayerState) {
  const bool rules = GetParam()->player_state_fire_rules;
  struct Bullet {
    uint32_t kind;
    int32_t speed;
    uint32_t direction;
  };
  const struct Row {
    uint32_t mode;
    uint8_t state;
    std::vector<Bullet> bullets;
    int32_t reload;
  } rows[] = {
      {0, 1, {{18, 4, 100}}, 5},
      {0, 0, {{18, rules ? -6 : 4, 100}}, rules ? 69 : 5},
      {1, 1, {{18, 0, 96}}, 5},
      {1, 0, {{18, 0, 96}}, rules ? 69 : 5},
      {2, 1, {{17, 0, 96}, {18, 2, 96}}, 5},
      {2, 0, rules ? std::vector<Bullet>{{18, -15, 96}} : std::vector<Bullet>{{17, 0, 96}, {18, 2, 96}},
       rules ? 69 : 5},
  };
  SetWord(sym::DifficultyLevel, 32);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << int(r.state));
    FreeHeaps();
    Init(r.mode, r.state);
    ClearLogs();
    SetWorkWord(kAim, 100);  // snapped: 96
    SetWorkWord(kShotTimer, 0);
    SetWorkWord(kBurstReload, 1);
    SetWorkWord(kBurstCount, 1);  // the burst goes on after this volley
    SetWorkWord(kGunY, U(200 * kPx));
    Attack(r.mode);
    const auto shots = ShotsOf(sym::AllocBullet);
    ASSERT_EQ(shots.size(), r.bullets.size());
    for (size_t k = 0; k < shots.size(); ++k) {
      EXPECT_EQ(shots[k].kind, r.bullets[k].kind) << k;
      EXPECT_EQ(shots[k].speed, r.bullets[k].speed) << k;
      EXPECT_EQ(shots[k].direction, r.bullets[k].direction) << k;
    }
    EXPECT_EQ(WorkWord(kShotTimer), U(r.reload));
    EXPECT_EQ(WorkWord(kBurstCount), 0u);

    // The pause after the burst, 64 longer under the player-state rules.
    Attack(r.mode);
    SetWorkWord(kShotTimer, 0);
    Attack(r.mode);
    EXPECT_EQ(WorkWord(kShotTimer), U(50 + (rules && r.state == 0 ? 64 : 0)));
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41FVolleyBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The single bullet: none while the no-fire word is set, none above 160
// pixels under the player-state rules; its template is zeroed but for its
// shooter.
TEST_F(Enemy41FTest, FireBulletRules) {
  Init();
  const struct {
    uint32_t no_fire;
    uint8_t state;
    int32_t y;
    bool fires;
  } rows[] = {
      {0, 1, 10 * kPx, true},  {1, 1, 200 * kPx, false},    {0, 0, 160 * kPx - 1, false},
      {0, 0, 160 * kPx, true}, {0, 1, 160 * kPx - 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.no_fire << "/" << int(r.state) << "/" << r.y);
    ClearLogs();
    SetWord(sym::NoFireTimer, r.no_fire);
    Poke<uint8_t>(game_block_ + 144, r.state);
    DirtyStack();
    Call(sym::Enemy41FFireBullet, object_, 0x112u, U(30 * kPx), U(r.y), 0x1FFF0u, 0x12345u);
    const auto shots = ShotsOf(sym::AllocBullet);
    ASSERT_EQ(shots.size(), r.fires ? 1u : 0u);
    if (!r.fires) continue;
    EXPECT_EQ(shots[0].kind, 0x12u);
    EXPECT_EQ(shots[0].x, 30 * kPx);
    EXPECT_EQ(shots[0].speed, -16);
    EXPECT_EQ(shots[0].direction, 0x2345u);
    ASSERT_EQ(templates_.size(), 1u);
    EXPECT_EQ(templates_[0].bullet, shots[0].extra);
    EXPECT_EQ(templates_[0].owner, object_);
    EXPECT_TRUE(templates_[0].rest_zero);
  }
  // A full bullet pool still hands the template on, for the copy to refuse.
  SetWord(sym::NoFireTimer, 0);
  ClearLogs();
  bullets_full_ = true;
  Call(sym::Enemy41FFireBullet, object_, 18u, 0u, U(200 * kPx), 0u, 0u);
  ASSERT_EQ(templates_.size(), 1u);
  EXPECT_EQ(templates_[0].bullet, 0u);
}

// ---- hits ------------------------------------------------------------------

TEST_F(Enemy41FTest, HitsWithoutEffectWhileStrengthLastsOrIsNone) {
  for (uint32_t mode : {0u, 3u}) {
    SCOPED_TRACE(mode);
    FreeHeaps();
    Init(mode, 1);
    ClearLogs();
    EXPECT_EQ(OnHit(Hit(175)), 1u);
    EXPECT_EQ(WorkWord(kHitPoints), mode == 0 ? 1u : 0u);
    EXPECT_EQ(WorkWord(kBroken), 0u);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    EXPECT_TRUE(effect_spawns_.empty());
  }
}

TEST_F(Enemy41FTest, FirstKillTakesTheGun) {
  Init(0, 1);
  Poke<int32_t>(object_ + kDepthB, 50);
  Poke<int32_t>(object_ + kDepthOffsetB, 4);
  SetWorkWord(kGunX, U(70 * kPx));
  SetWorkWord(kGunY, U(60 * kPx));
  const uint32_t attacker = NumberedAttacker();
  ClearLogs();
  const uint32_t seed = Seed();
  const uint32_t hit = Hit(300, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(Seed(), seed);

  // The surplus damage is lost: the strength is whole again, and the box
  // now deals that much.
  EXPECT_EQ(WorkWord(kBroken), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 176u);
  EXPECT_EQ(WorkWord(kBreakHitPoints), 176u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), 176u);
  EXPECT_EQ(WorkWord(kAttackerTag), 0x1014u);
  EXPECT_EQ(WorkWord(kAttacker), attacker);
  ExpectKillWords(kSelaRuzareraBuild);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[1], hit);
  EXPECT_EQ(score[0].r[2], 220u);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB)[0].r[1], 90u);

  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].kind, 1u);
  EXPECT_EQ(pieces[0].depth, 57);
  EXPECT_EQ(pieces[0].x, 70 * kPx);
  EXPECT_EQ(pieces[0].y, 60 * kPx);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 10u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 1u);
  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].kind, 0u);
  EXPECT_EQ(sparks[0].depth, 55);
  EXPECT_EQ(sparks[0].number_word, 55u);
  EXPECT_EQ(sparks[0].kind_word, 0u);
  EXPECT_EQ(sparks[0].x, 70 * kPx);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());

  EXPECT_EQ(block_, (std::vector<uint32_t>{1, 0, 0, work_ + kX, 0, 0x140000, 101}));
  EXPECT_EQ(WorkWord(kSmokeSerial), 5u);
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);

  // The gun is not drawn and no volley comes any more.
  drawn_.clear();
  Call(sym::Enemy41FDraw, object_);
  EXPECT_EQ(drawn_.size(), 2u);
  SetWorkWord(kShotTimer, 0);
  Attack(0);
  EXPECT_TRUE(ShotsOf(sym::AllocBullet).empty());
  EXPECT_EQ(WorkWord(kShotTimer), 0u);
}

TEST_F(Enemy41FTest, FirstKillWithPoolsFullStillLosesTheGun) {
  Init(0, 1);
  spawners_full_ = true;
  link_key_ = 0;
  EXPECT_EQ(OnHit(FatalHit()), 1u);
  EXPECT_EQ(WorkWord(kBroken), 1u);
  EXPECT_EQ(WorkWord(kSmokeSerial), 0u);
  EXPECT_EQ(WorkWord(kAttackerTag), 0u);
  EXPECT_EQ(WorkWord(kAttacker), 0u);
}

// The final kill: sparks, the wreck piece with the kill's credit, a flying
// piece, the wreck mark and the item effect, both riding the side's
// channel, by library.
class Enemy41FKillBuildTest : public Enemy41FTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41FKillBuildTest() : Enemy41FTest(*GetParam()) {}
};

TEST_P(Enemy41FKillBuildTest, SecondKillDestroysTheUnit) {
  const BuildDescriptor& b = *GetParam();
  Poke<int32_t>(object_ + kParameters + 44, 3);
  Init(0, 1);
  OnHit(FatalHit());
  Poke<int32_t>(object_ + kDepth, 80);
  Poke<int32_t>(object_ + kDepthOffset, 1);
  Poke<int32_t>(object_ + kDepthC, 60);
  Poke<int32_t>(object_ + kDepthOffsetC, 3);
  Poke<uint32_t>(object_ + kClassWord, 0x33);
  SetWorkWord(kX, U(40 * kPx));
  SetWorkWord(kY, U(50 * kPx));
  const uint32_t attacker = NumberedAttacker();
  ClearLogs();
  uint32_t seed = Seed();
  const uint32_t r = Draw(seed, 63);
  const uint32_t hit = Hit(176, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(Seed(), seed);

  ExpectKillWords(b);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  if (b.short_kill_calls) {
    EXPECT_EQ(score[0].r[0], hit);
    EXPECT_EQ(score[0].r[1], 450u);
  } else {
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[1], hit);
    EXPECT_EQ(score[0].r[2], 450u);
  }
  ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC)[0].r[1], 93u);

  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 2u);
  for (const EffectSpawn& s : sparks) {
    EXPECT_EQ(s.depth, 82);
    EXPECT_EQ(s.x, 40 * kPx);
    EXPECT_EQ(s.y, 50 * kPx);
  }
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].kind, 1u);
  EXPECT_EQ(pieces[0].depth, 84);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 140), 128u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 1u);
  EXPECT_EQ(pieces[1].kind, 9u);
  EXPECT_EQ(pieces[1].depth, 84);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 144), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 140), 96u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 100), 10u);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 1u);
  EXPECT_EQ(velocity[0].r[0], pieces[1].record);
  EXPECT_EQ(velocity[0].r[1], 12u);
  EXPECT_EQ(velocity[0].r[2], 8 * r);

  // The library's form of the target call.
  const bool two_words = b.target_link == TargetLinkVersion::kTwoWords;
  EXPECT_TRUE(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).empty());
  const auto targets = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].r[0], pieces[0].record);
  if (two_words) {
    EXPECT_EQ(targets[0].r[1], 0x1014u);
    EXPECT_EQ(targets[0].r[2], attacker);
  } else {
    EXPECT_EQ(targets[0].r[1], 0x33u);
    EXPECT_EQ(targets[0].r[2], 0x1014u);
    EXPECT_EQ(targets[0].r[3], attacker);
    EXPECT_EQ(targets[0].r[4], 0x1000u + b.hit_source_words.b);
    EXPECT_EQ(targets[0].r[5], 0x1000u + b.hit_source_words.c);
  }

  const auto marks = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, 1u);
  EXPECT_EQ(marks[0].depth, 61);
  EXPECT_EQ(marks[0].number_word, 61u);
  EXPECT_EQ(marks[0].kind_word, 1u);
  EXPECT_EQ(marks[0].x, 40 * kPx);
  EXPECT_EQ(Peek<uint8_t>(marks[0].record + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(marks[0].record + 36), Channels() + kChannelSteps + 3 * 8);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);

  // The mode-0 kill with a chain word still leaves the item effect.
  const auto items = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, 3u);
  EXPECT_EQ(items[0].depth, 80);
  EXPECT_EQ(items[0].number_word, 80u);
  EXPECT_EQ(items[0].kind_word, 3u);
  EXPECT_EQ(items[0].x, 40 * kPx);
  EXPECT_EQ(Peek<uint32_t>(items[0].record + 16), 1u);
  EXPECT_EQ(Peek<uint32_t>(items[0].record + b.effect_pool.offset_pair), Channels() + kChannelSteps + 3 * 8);
  EXPECT_EQ(Enlisted(), 1u);
}

// The item effect by mode and chain word: left out after a chain kill in
// mode 1, in the ambrel libraries in every mode above 0.
TEST_P(Enemy41FKillBuildTest, ItemEffectByModeAndChain) {
  const bool any_mode = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const struct {
    uint32_t mode;
    bool chain;
    bool item;
  } rows[] = {
      {0, true, true}, {1, true, false}, {1, false, true}, {2, true, !any_mode}, {2, false, true}, {3, true, !any_mode},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.chain);
    FreeHeaps();
    Init(0, 1);
    SetGameWord(84, r.mode);
    SetWorkWord(kBroken, 1);
    const uint32_t attacker = Alloc(256);
    Poke<uint32_t>(attacker + 20, r.chain ? 9 : 0);
    ClearLogs();
    EXPECT_EQ(OnHit(FatalHit(attacker)), 0u);
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.item ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41FKillBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The wreck mark's depth and follow pair by side; a top entry draws it just
// behind the unit.
TEST_F(Enemy41FTest, WreckBySide) {
  const struct {
    int32_t side;
    int32_t depth;
    bool follows;
  } rows[] = {{0, 58, false}, {2, 58, true}, {4, 70, true}, {5, 58, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.side);
    FreeHeaps();
    Poke<int32_t>(object_ + kParameters + 44, r.side);
    Init(0, 1);
    Poke<int32_t>(object_ + kDepth, 71);
    Poke<int32_t>(object_ + kDepthC, 60);
    SetWorkWord(kBroken, 1);
    ClearLogs();
    OnHit(FatalHit());
    const auto marks = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].depth, r.depth);
    const uint32_t pair = r.follows ? Channels() + kChannelSteps + 8 * static_cast<uint32_t>(r.side) : 0;
    EXPECT_EQ(Peek<uint32_t>(marks[0].record + 36), pair);
    const auto items = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].depth, 70);
    EXPECT_EQ(Peek<uint32_t>(items[0].record + kSelaRuzareraBuild.effect_pool.offset_pair), pair);
  }
}

TEST_F(Enemy41FTest, FinalKillWithPoolsFull) {
  Init(0, 1);
  SetWorkWord(kBroken, 1);
  spawners_full_ = true;
  ClearLogs();
  uint32_t seed = Seed();
  Draw(seed, 63);
  EXPECT_EQ(OnHit(FatalHit()), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- drawing and release ---------------------------------------------------

class Enemy41FDrawBuildTest : public Enemy41FTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Enemy41FDrawBuildTest() : Enemy41FTest(*GetParam()) {}
};

// The sprites are the same in every library.
TEST_P(Enemy41FDrawBuildTest, DrawShadowBodyAndGun) {
  Init();
  Poke<uint16_t>(Addr(sym::HeavyCrawlerShadowOffsets) + 2 * 1, 0x01FE);
  Poke<uint16_t>(Addr(sym::Enemy41FBodyOffsets) + 2 * (6 * 1 + 2), 0x0304);
  Poke<uint16_t>(Addr(sym::Enemy41FGunOffsets) + 2 * 1, 0xFF02);
  GameBlock game(game_block_);
  game.view_x() = 3 * kPx + 5;
  game.view_y() = -2 * kPx - 5;
  Poke<int32_t>(object_ + kDepth, 90);
  Poke<int32_t>(object_ + kDepthOffset, 2);
  SetWorkWord(kHeading, U(8 - 512));  // direction 1 of 32 (the shift keeps the sign)
  SetWorkWord(kAnimFrame, 2);
  SetWorkWord(kTint, 0xC0C000);
  SetWorkWord(kGunX, U(50 * kPx));
  SetWorkWord(kGunY, U(40 * kPx));
  const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  for (uint32_t broken : {0u, 1u}) {
    SCOPED_TRACE(broken);
    drawn_.clear();
    SetWorkWord(kBroken, broken);
    Call(sym::Enemy41FDraw, object_);
    ASSERT_EQ(drawn_.size(), broken ? 2u : 3u);
    EXPECT_EQ(drawn_[0].id, 15722u);
    EXPECT_EQ(drawn_[0].x, (100 + 1 - 3 + 4) * kPx);
    EXPECT_EQ(drawn_[0].y, (200 - 2 + 2 - 12) * kPx);
    EXPECT_EQ(drawn_[0].layer, 91u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
    EXPECT_EQ(drawn_[1].id, 12497u + 8);
    EXPECT_EQ(drawn_[1].x, (100 + 3 - 3 - 4) * kPx);
    EXPECT_EQ(drawn_[1].y, (200 + 4 + 2) * kPx);
    EXPECT_EQ(drawn_[1].layer, 92u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
    EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);
    if (!broken) {
      EXPECT_EQ(drawn_[2].id, 12690u);
      EXPECT_EQ(drawn_[2].x, (50 - 1 - 3) * kPx);
      EXPECT_EQ(drawn_[2].y, (40 + 2 + 2) * kPx);
      EXPECT_EQ(drawn_[2].layer, 92u);
      EXPECT_EQ(Colour(drawn_[2]), 0xC0C000u);
    }
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 2);

  // Nothing drawn: nothing flagged or counted.
  draw_fails_ = true;
  Call(sym::Enemy41FDraw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 2);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, Enemy41FDrawBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The draw's body direction for headings of 512 or more and below 0.
TEST_F(Enemy41FTest, DrawDirectionFromTheWholeHeading) {
  Init();
  const struct {
    int32_t heading;
    uint32_t f;
  } rows[] = {{0, 0}, {7, 0}, {8, 1}, {503, 31}, {504, 0}, {520, 1}, {-9, 31}, {-8, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.heading);
    drawn_.clear();
    SetWorkWord(kHeading, U(r.heading));
    Call(sym::Enemy41FDraw, object_);
    ASSERT_FALSE(drawn_.empty());
    EXPECT_EQ(drawn_[0].id, 15721u + r.f);
  }
}

TEST_F(Enemy41FTest, ReleaseEndsTheSmokeAndTheTarget) {
  const struct { uint32_t serial, queued; } rows[] = {{5, 0}, {0, 0}, {5, 3000}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.serial << "/" << r.queued);
    FreeHeaps();
    Init();
    SetWorkWord(kSmokeSerial, r.serial);
    for (uint32_t k = 0; k < 3; ++k) {
      Poke<uint32_t>(object_ + kOverlays + 48 * k, 1);
      Poke<uint32_t>(object_ + kOverlays + 48 * k + 16, k == 1 ? 5 : 9);
    }
    Poke<uint32_t>(object_ + kOverlays + 48 * 3, 0);
    Poke<uint32_t>(object_ + kOverlays + 48 * 3 + 16, 0);
    SetWord(sym::HitRemovalCount, r.queued);
    Call(sym::Enemy41FRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + kOverlays + 48), r.serial ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kOverlays), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kOverlays + 96), 1u);
    // With the stack full the entry is switched off all the same.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queued == 0 ? 1u : r.queued);
    if (r.queued == 0) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
    }
  }
  SetWord(sym::HitRemovalCount, 0);
}

}  // namespace
}  // namespace orvane::module::enemy_41f_tests
