// The fixed turret: its set-up by game mode and layer (and without room or
// hit entry), the frame's flash, layer ride, leaving, turret turn and
// recoil, the drawing, the attack skeleton of the three modes with its
// holds, tests and draws, the destruction, and what differs between the
// libraries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace fixed_turret_test {

// Runs the turret's routines by code symbol on an object and work block in emulated memory, then
// checks the words they leave there and the calls that reached the doubles. The base fixture
// registers the doubles, and the derived ones run the set-up and put position, layer and mode in a
// known state. The set-up must come before anything that uses the hit entry or its box, since it
// stores the entry in the work block. Row tests reuse one turret, so each row rewrites the words
// it depends on and clears the recorded calls. The constants here are byte offsets into the work
// block.
constexpr uint32_t kX = 4, kY = 8, kDirection = 28, kAimCountdown = 32, kAimInterval = 36, kBurst = 40,
                   kShotCountdown = 56, kShotsLeft = 64, kStrength = 72, kMaxStrength = 80, kColour = 84,
                   kHitCount = 88, kSeen = 92, kLayer = 96, kEntry = 104, kRecoil = 112, kRecoilDirection = 116,
                   kKillerWord = 120, kKiller = 124;
// Positions are 16.16 fixed point, so this is one pixel and adding 1 to a position moves it by
// 1/65536 of a pixel; the edge tests rely on that smallest step.
constexpr int32_t kPx = 0x10000;

// Indexed by game mode. Modes 3 and up have no entry, so check the mode before indexing.
const CodeSymbol kModes[] = {sym::FixedTurretEnemy_AttackMode0, sym::FixedTurretEnemy_AttackMode1,
                             sym::FixedTurretEnemy_AttackMode2};

class FixedTurretTest : public EnemyTest {
 protected:
  explicit FixedTurretTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // These doubles get no handler: the tests read back their recorded arguments and need no
    // effect from them.
    for (CodeSymbol s :
         {sym::EnlistObject, sym::ApplyLayerScroll, sym::PushSoundCommandC, sym::AwardKillScore, sym::SetObjectTarget,
          sym::SetObjectTargetTwoWords, sym::FireEnemyBulletChecked, sym::DrawDirectionSpriteA}) {
      RegisterRoutine(ThisImage(), s);
    }
    UseHitEntryDouble();
    // Both answers are read through `this` at the time of the call, so a test can change aim_ or
    // clear_ between two frames without registering again.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnLayerSprite, sym::SpawnEffect});
    Poke<uint32_t>(object_ + 2300, game_block_);  // the record's view of the game
    // The start position lies in the object; the set-up copies it to kX and kY of the work block.
    // Tests that need another place must therefore write the work words after Init.
    Poke<int32_t>(object_ + 32, 50 * kPx);
    Poke<int32_t>(object_ + 36, 200 * kPx);
  }

  // A fresh turret set up by its init.
  void Init() { InitFresh(sym::FixedTurretEnemy_Init); }
  uint32_t Entry() { return WorkWord(kEntry); }
  // Goes through the entry's pointer at +28, so it needs a nonzero Entry(). The box data that the
  // hit handler is given starts 24 bytes into the box.
  uint32_t Box() { return Peek<uint32_t>(Entry() + 28); }

  // The default of clear_ lets a shot pass the player test; 0 refuses it.
  uint32_t aim_ = 256, clear_ = 1;
};

// ---- set-up -------------------------------------------------------------------

TEST_F(FixedTurretTest, InitSetsUpByModeAndLayer) {
  struct Row {
    uint32_t mode;
    bool state;
    // Counted from 1, while the work block counts from 0: 3 becomes layer 2, and both 0 and 1
    // become layer 0. The depth goes with this value, 70 up to 2, then 100 for 3 and 120 for 4.
    int32_t spawn_layer;
    int32_t depth;
    int32_t strength, countdown;
  };
  // Level 42: a quarter of it is 10.
  const std::vector<Row> rows = {
      {0, true, 1, 70, 768, 70},   {0, false, 2, 70, 768, 70}, {1, true, 3, 100, 768, 70},
      {2, false, 4, 120, 768, 70}, {3, true, 4, 120, 0, 0},    {7, false, 0, 70, 0, 0},
  };
  constexpr uint32_t kSeed = 0x13579BDF;
  // Modes 3 and 7 show the set-up without an attack: strength, countdown and shots stay 0, yet the
  // object still gets its entry, its routines and its aim.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " layer " << r.spawn_layer);
    SetMode(r.mode, r.state);
    SetWord(sym::DifficultyLevel, 42);
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 100, r.spawn_layer);
    Poke<uint32_t>(object_ + 12, 5);
    // A marker in the attack routine's slot. Finding it again for modes 3 and 7 shows that the
    // slot was left alone, not merely cleared.
    Poke<uint32_t>(object_ + 72, 0x1234);
    aim_ = 77;
    Init();
    ASSERT_NE(work_, 0u);

    // The set-up steps the generator once in every row, including the modes without an attack, so
    // later random draws keep their place in the sequence.
    EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
    EXPECT_EQ(W(kX), 50 * kPx);
    EXPECT_EQ(W(kY), 200 * kPx);
    EXPECT_EQ(W(kLayer), r.spawn_layer > 1 ? r.spawn_layer - 1 : 0);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);
    EXPECT_EQ(W(kDirection), 77);
    EXPECT_EQ(W(kAimCountdown), 1);
    EXPECT_EQ(W(kAimInterval), 1);
    EXPECT_EQ(W(kStrength), r.strength);
    EXPECT_EQ(W(kMaxStrength), r.strength);
    EXPECT_EQ(W(kShotCountdown), r.countdown);
    EXPECT_EQ(W(kShotsLeft), r.mode < 3 ? 1 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(kModes[r.mode]) : 0x1234u);

    // The hit entry hands the record to the handler; its box follows the
    // position, keeps its flags (the first word of the parameter block the
    // handler is given) at 0 and its contact value at the registry's.
    const uint32_t entry = Entry();
    // An assertion that stops the test, because the box checks below read through this pointer.
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::FixedTurretEnemy_HitHandler));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    EXPECT_EQ(Peek<uint32_t>(Box() + 24), 0u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 48), kUnsetContactValue);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * e), 18u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

    EXPECT_EQ(Peek<uint32_t>(work_), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::FixedTurretEnemy_Init));
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::FixedTurretEnemy_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::FixedTurretEnemy_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::FixedTurretEnemy_MessageHandler));
  }
}

// Covers a full work-block heap and a refused hit entry. In both the set-up gives up before it
// aims or installs an attack routine.
TEST_F(FixedTurretTest, InitWithoutRoomOrHitEntryLeavesAtOnce) {
  SetMode(1);
  ExpectInitLeavesAtOnce(
      [&] {
        // Written inside the callback so that the marker is in place again for each of the two
        // runs.
        Poke<uint32_t>(object_ + 72, 0x2222);
        Init();
      },
      [&](bool heap) {
        EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
        EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0x2222u);
        // Without room there is no new work block to look into, so the entry word is checked only
        // when the heap had room.
        if (!heap) {
          EXPECT_EQ(Entry(), 0u);
        }
      });
}

// ---- the frame ----------------------------------------------------------------

class FixedTurretFrameTest : public FixedTurretTest {
 protected:
  FixedTurretFrameTest() {
    UseGameSineTable();
    SetMode(0);
    // Must be set before Init, which turns it into the work block's layer; the offset written next
    // is that layer's word, 224 + 4 x 1.
    Poke<int32_t>(object_ + 100, 2);  // layer 1
    SetGameWord(224 + 4, 10 * kPx);   // layer 1 lies 10 pixels to the right
    Init();
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    // Drops the aim call made by the set-up, so that the frame tests count their own aims alone.
    ClearCalls();
  }
};

TEST_F(FixedTurretFrameTest, HitsFlashFromTheFirstFrameAndRideTheLayer) {
  struct Row {
    uint32_t bits;
    int32_t count;
    uint32_t colour;
    int32_t count_after;
  };
  // Bits 1 and 0x800 count as hits, 0x400 and 0x1000 do not. The colour goes by the count before
  // the hit: an even count flashes, an odd one gives the plain colour, so a steady stream of hits
  // flickers. Count 0 with bit 1 flashes and becomes 1; count 1 with bit 1 stays plain and becomes
  // 2.
  const std::vector<Row> rows = {
      {1, 0, 0xC0C000, 1},     {1, 1, 0x808080, 2},      {0x800, 2, 0xC0C000, 3},
      {0x400, 3, 0x808080, 3}, {0x1000, 3, 0x808080, 3}, {0, 5, 0x808080, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "bits " << r.bits << " count " << r.count);
    ClearCalls();
    Poke<uint32_t>(Box() + 20, r.bits);
    SetW(kHitCount, r.count);
    SetW(kStrength, 10);  // low strength: no blink
    Call(sym::FixedTurretEnemy_Update, object_);
    EXPECT_EQ(WorkWord(kColour), r.colour);
    EXPECT_EQ(W(kHitCount), r.count_after);
    // The frame consumes the hit bits. If they stayed, one hit would be counted again on the next
    // frame.
    EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    const auto scroll = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scroll.size(), 1u);
    EXPECT_EQ(scroll[0].r[0], 1u);
    // The scroll routine is handed the addresses of the position words, x twice, and not their
    // values.
    EXPECT_EQ(scroll[0].r[1], work_ + kX);
    EXPECT_EQ(scroll[0].r[2], work_ + kX);
    EXPECT_EQ(scroll[0].r[3], work_ + kY);
  }
}

// A position exactly on a limit is outside, and one unit further in is inside. The y limits are
// -16 and 336. The row at x = -66 with seen 0 is a turret still on its way in: it is outside but
// stays, and its seen word stays 0. The first frame inside sets the word, after which being
// outside removes the turret.
TEST_F(FixedTurretFrameTest, LeavesOnlyOnceSeen) {
  struct Row {
    int32_t x, y;
    uint32_t seen;
    bool leaves;
    uint32_t seen_after;
  };
  // Layer 1 is 10 pixels to the right: x lies inside from -66 to 286.
  const std::vector<Row> rows = {
      {100 * kPx, -16 * kPx, 1, true, 1},  {100 * kPx, -16 * kPx + 1, 0, false, 1},
      {100 * kPx, 336 * kPx, 1, true, 1},  {100 * kPx, 336 * kPx - 1, 0, false, 1},
      {-66 * kPx, 100 * kPx, 0, false, 0}, {-66 * kPx + 1, 100 * kPx, 0, false, 1},
      {286 * kPx, 100 * kPx, 1, true, 1},  {286 * kPx - 1, 100 * kPx, 1, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x / kPx << ", " << r.y / kPx << " seen " << r.seen);
    ClearCalls();
    // A leaving row clears the entry's active word, so it is set again for the next row.
    Poke<uint32_t>(Entry() + 8, 1);
    SetW(kX, r.x);
    SetW(kY, r.y);
    SetW(kSeen, static_cast<int32_t>(r.seen));
    // A countdown of 0 makes the aim due in this very frame, and a recoil of 16 has room to drop
    // by 8. Both therefore show whether the frame went on past the leaving test.
    SetW(kAimCountdown, 0);
    SetW(kRecoil, 16);
    Call(sym::FixedTurretEnemy_Update, object_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kSeen), r.seen_after);
    // A turret that left neither turns nor springs back.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), r.leaves ? 0u : 1u);
    EXPECT_EQ(W(kRecoil), r.leaves ? 16 : 8);
  }
}

TEST_F(FixedTurretFrameTest, TheTurretTurnsEverySecondFrameOutsideABurstAndTheRecoilSettles) {
  aim_ = 100;
  SetW(kDirection, 80);
  SetW(kAimCountdown, 1);
  SetW(kRecoil, 32);
  std::vector<int32_t> directions, recoils;
  for (int frame = 0; frame < 6; ++frame) {
    Call(sym::FixedTurretEnemy_Update, object_);
    directions.push_back(W(kDirection));
    recoils.push_back(W(kRecoil));
  }
  // The countdown starts at 1, so frame 1 only lowers it to 0. Frame 2 aims, turns 4 units from 80
  // towards 100 and reloads the interval of 1, which makes frame 3 idle again.
  EXPECT_EQ(directions, (std::vector<int32_t>{80, 84, 84, 88, 88, 92}));
  // The recoil loses 8 a frame: 32, 24, 16, 8, 0.
  EXPECT_EQ(recoils, (std::vector<int32_t>{24, 16, 8, 0, 0, 0}));

  // The recoil never goes below 0; a burst holds the turret and its
  // countdown.
  SetW(kRecoil, 5);
  SetW(kBurst, 1);
  SetW(kAimCountdown, 0);
  ClearCalls();
  Call(sym::FixedTurretEnemy_Update, object_);
  EXPECT_EQ(W(kRecoil), 0);
  EXPECT_EQ(W(kAimCountdown), 0);
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
}

// ---- drawing ------------------------------------------------------------------

class FixedTurretLibraryTest : public FixedTurretTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FixedTurretLibraryTest() : FixedTurretTest(*GetParam()) {}
};

// No set-up runs here; the draw routine needs just the words written below. The view is cut to
// whole pixels before it is subtracted: x is 100 - 1 = 99 and y is 50 + 2 = 52.
TEST_P(FixedTurretLibraryTest, DrawsTheBaseAndTheRecoilingTurretOnTheView) {
  UseGameSineTable();
  const uint32_t view = Build().view_offsets;
  SetGameWord(view, static_cast<uint32_t>(3 * kPx / 2));       // 1.5: one whole pixel
  SetGameWord(view + 4, static_cast<uint32_t>(-5 * kPx / 2));  // -2.5: -2 whole pixels
  Poke<int32_t>(object_ + 168, 70);
  Poke<int32_t>(object_ + 184, 3);
  SetW(kX, 100 * kPx);
  SetW(kY, 50 * kPx);
  SetW(kDirection, 300);
  SetWorkWord(kColour, 0xC0C000);
  struct Row {
    uint32_t recoil_direction;
    int32_t length;
    int32_t dx, dy;  // whole pixels, truncated toward zero
  };
  // sin(128) = 4096: 4096 x 24 / 65536 = 1.5, truncated to 1.
  const std::vector<Row> rows = {{128, 24, 1, 0}, {384, 24, -1, 0}, {256 + 512, 32, 0, -2}, {0, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.recoil_direction);
    drawn_.clear();
    ClearCalls();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetWorkWord(kRecoilDirection, r.recoil_direction);
    SetW(kRecoil, r.length);
    Call(sym::FixedTurretEnemy_Draw, object_);

    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, 403u);
    EXPECT_EQ(drawn_[0].x, (99 + 4) * kPx);
    EXPECT_EQ(drawn_[0].y, (52 - 10) * kPx);
    // The turret is drawn at the object's depth plus its +184 word, 70 + 3 = 73, and the base one
    // below it at 72, so the turret covers the base.
    EXPECT_EQ(drawn_[0].layer, 72u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02070000);
    // The base keeps a colour of its own; the flash colour in the work block reaches the turret
    // alone.
    EXPECT_EQ(Colour(drawn_[0]), 0x00505050u);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);

    const auto turret = CallsOf(sym::DrawDirectionSpriteA);
    ASSERT_EQ(turret.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(turret[0].r[0]), (99 + r.dx) * kPx);
    EXPECT_EQ(static_cast<int32_t>(turret[0].r[1]), (52 + r.dy) * kPx);
    EXPECT_EQ(turret[0].r[2], 300u);
    EXPECT_EQ(turret[0].r[3], 73u);
    EXPECT_EQ(turret[0].r[4], 0xC0C000u);
  }

  // Without a sprite the base gets no flags and is not counted.
  draw_fails_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::FixedTurretEnemy_Draw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

// ---- the attack ---------------------------------------------------------------

class FixedTurretAttackTest : public FixedTurretTest {
 protected:
  FixedTurretAttackTest() {
    UseGameSineTable();
    SetMode(0);
    Init();
    SetW(kX, 100 * kPx);
    SetW(kY, 200 * kPx);
    // Set after Init, so the first countdown still comes from the earlier level. The tests
    // overwrite that countdown, and 67 is what the attack reloads.
    SetWord(sym::DifficultyLevel, 20);  // a quarter is 5: pause 67
  }
  std::vector<xrt::testkit::RecordedCall> Shots() { return CallsOf(sym::FireEnemyBulletChecked); }
};

TEST_F(FixedTurretAttackTest, HoldsAndTestsKeepTheShotBack) {
  struct Row {
    const char* what;
    uint32_t active, no_spawn, hold;
    int32_t countdown, y;
    uint32_t clear;
    bool fires;
    int32_t countdown_after;
  };
  // The countdown afterwards tells the cases apart. 67 means the chance was used up, with or
  // without a shot; 4 means the place or a player refused it and it returns 5 frames later; 0 for
  // the entry that cannot be hit means the attack did nothing. The hold-fire word reloads the
  // pause even with 30 frames still to go, and a no-spawn word of 1 holds nothing back.
  const std::vector<Row> rows = {
      {"fires", 1, 0, 0, 0, 200 * kPx, 1, true, 67},           {"counts down", 1, 0, 0, 1, 200 * kPx, 1, false, 0},
      {"not hittable", 0, 0, 0, 0, 200 * kPx, 1, false, 0},    {"no-spawn word 2", 1, 2, 0, 0, 200 * kPx, 1, false, 67},
      {"no-spawn word 1", 1, 1, 0, 0, 200 * kPx, 1, true, 67}, {"hold-fire word", 1, 0, 3, 30, 200 * kPx, 1, false, 67},
      {"above 160", 1, 0, 0, 0, 160 * kPx - 1, 1, false, 4},   {"at 160", 1, 0, 0, 0, 160 * kPx, 1, true, 67},
      {"near a player", 1, 0, 0, 0, 200 * kPx, 0, false, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ClearCalls();
    Poke<uint32_t>(Entry() + 8, r.active);
    SetWord(sym::SpawnVetoWord, r.no_spawn);
    SetWord(sym::Unit29_132Word, r.hold);
    SetW(kShotCountdown, r.countdown);
    SetW(kY, r.y);
    SetW(kRecoil, 0);
    clear_ = r.clear;
    // Mode 2 fires without a random draw, so the outcome of a row depends on its holds and tests
    // alone.
    Call(kModes[2], object_);
    EXPECT_EQ(Shots().size(), r.fires ? 1u : 0u);
    EXPECT_EQ(W(kShotCountdown), r.countdown_after);
    EXPECT_EQ(W(kRecoil), r.fires ? 32 : 0);
    // The burst is a single shot that begins and ends within one call: the shot count is back at 1
    // and the burst word at 0 whether or not a bullet left.
    EXPECT_EQ(W(kShotsLeft), 1);
    EXPECT_EQ(W(kBurst), 0);
  }
}

TEST_F(FixedTurretAttackTest, EachModeFiresAlongTheSnappedDirectionFromTheMuzzle) {
  struct Row {
    uint32_t mode;
    bool state;
    uint32_t direction, snapped;
    int32_t draws;  // RandomInt draws made; the shot goes when the draw is 0
    int32_t speed;
  };
  // The direction is rounded to the nearest multiple of 16 and wrapped at 512: 7 gives 0, 8 gives
  // 16, 135 gives 128, and 504 rounds up to 512, which is 0.
  const std::vector<Row> rows = {
      {0, true, 7, 0, 0, -16},    {0, false, 8, 16, 1, -16},   {1, true, 504, 0, 0, -4},
      {1, false, 511, 0, 1, -14}, {2, true, 135, 128, 0, -16}, {2, false, 248, 256, 0, -16},
  };
  for (const Row& r : rows) {
    for (uint32_t seed : {0x00000000u, 0x12345678u, 0x9ABCDEF0u, 0x0F0F0F0Fu}) {
      SCOPED_TRACE(testing::Message() << "mode " << r.mode << " direction " << r.direction << " seed " << seed);
      ClearCalls();
      SetMode(r.mode, r.state);
      SetWord(sym::RandomSeed, seed);
      SetW(kDirection, static_cast<int32_t>(r.direction));
      SetW(kShotCountdown, 0);
      // The routine is called directly rather than through the object's slot, which still holds
      // the mode 0 routine from the fixture's set-up.
      Call(kModes[r.mode], object_);

      uint32_t s = seed;
      // Draw advances s, and the seed check after it holds for both outcomes: one step where a
      // draw is made, none where it is not.
      const bool fires = r.draws == 0 || Draw(s, r.mode == 0 ? 3 : 2) == 0;
      EXPECT_EQ(WordAt(sym::RandomSeed), s);
      // Recoil and pause are set even when the draw loses, so a lost draw costs the whole pause
      // and looks like a shot without a bullet.
      EXPECT_EQ(W(kRecoil), 32);
      // The recoil points half a turn away from the shot: 0 becomes 256 and 256 becomes 0.
      EXPECT_EQ(WorkWord(kRecoilDirection), r.snapped ^ 256);
      EXPECT_EQ(W(kShotCountdown), 67);
      const auto shots = Shots();
      ASSERT_EQ(shots.size(), fires ? 1u : 0u);
      if (!fires) continue;
      EXPECT_EQ(shots[0].r[0], object_);
      EXPECT_EQ(shots[0].r[1], 15u);
      // The muzzle lies 8 pixels from the centre, as 4096 x 128 is 8 x 65536. For direction 128
      // the bullet starts at x 108 and y 200.
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 100 * kPx + GameSine(r.snapped) * 128);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), 200 * kPx + GameSine(r.snapped + 128) * 128);
      EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), r.speed);
      EXPECT_EQ(shots[0].r[5], r.snapped);
      EXPECT_EQ(shots[0].r[6], 0u);
    }
  }
}

TEST_F(FixedTurretAttackTest, AChanceComesEveryPauseAndARefusedTestEveryFiveFrames) {
  SetMode(2);
  SetW(kShotCountdown, 0);
  std::vector<int> shot_frames;
  for (int frame = 0; frame < 150; ++frame) {
    // Cleared every frame, so that Shots() tells about this frame alone.
    ClearCalls();
    clear_ = frame < 1 || frame > 70 ? 1 : 0;  // a player stays near for a while
    Call(kModes[2], object_);
    if (!Shots().empty()) shot_frames.push_back(frame);
  }
  // 68 frames after the first shot a player is near; the chance comes back
  // every 5 frames until the player has gone, then 68 frames later again.
  EXPECT_EQ(shot_frames, (std::vector<int>{0, 73, 141}));
}

// ---- the hit handler ----------------------------------------------------------

class FixedTurretHitTest : public FixedTurretTest {
 protected:
  explicit FixedTurretHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : FixedTurretTest(build) {
    UseGameSineTable();
    SetMode(0);
    Poke<int32_t>(object_ + 100, 3);  // layer 2
    Init();
    SetW(kX, 80 * kPx);
    SetW(kY, 120 * kPx);
    Poke<int32_t>(object_ + 168, 100);
    Poke<int32_t>(object_ + 184, 4);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 176, 60);
    Poke<int32_t>(object_ + 192, 2);
    killer_ = PlayerRecord(0);
    Poke<uint32_t>(killer_ + 20, 9);
    // Each killer word holds its own offset, so a copied value tells which word it was read from:
    // 164 on the object means the word at +164.
    for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(killer_ + w, w);
    hit_ = Alloc(32);
    // Equal to the full strength in mode 0, so one hit destroys a fresh turret.
    Poke<int32_t>(hit_ + 4, 768);
    Poke<uint32_t>(hit_ + 8, killer_);
    ClearCalls();
  }
  // The handler takes the hit, the box data and the object, and answers 0 when this hit destroyed
  // the turret, otherwise 1.
  uint32_t Hit() { return Call<uint32_t>(sym::FixedTurretEnemy_HitHandler, hit_, Box() + 24, object_); }

  uint32_t killer_ = 0, hit_ = 0;
};

TEST_F(FixedTurretHitTest, DamageCountsDownAndAnEmptyPoolIsNoLongerHit) {
  struct Row {
    int32_t strength, damage;
    uint32_t flags;
    uint32_t result;
    int32_t strength_after;
  };
  // Reaching exactly 0 destroys, and 10 less 20 stays at -10 without clamping. A turret already at
  // 0 or below ignores the hit, so a second hit after the destruction brings neither another score
  // nor more debris.
  const std::vector<Row> rows = {
      {768, 767, 0, 1, 1}, {1, 1, 0x400, 0, 0}, {0, 50, 0, 1, 0}, {-3, 50, 0, 1, -3}, {10, 20, 0, 0, -10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << " less " << r.damage);
    ClearCalls();
    SetW(kStrength, r.strength);
    Poke<int32_t>(hit_ + 4, r.damage);
    Poke<uint32_t>(hit_, r.flags);
    EXPECT_EQ(Hit(), r.result);
    EXPECT_EQ(W(kStrength), r.strength_after);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.result == 0 ? 1u : 0u);
  }
}

TEST_F(FixedTurretHitTest, ADestructionLeavesChipsDebrisAWreckAndAnEffect) {
  constexpr uint32_t kSeed = 0x2468ACE1;
  SetWord(sym::RandomSeed, kSeed);
  SetW(kStrength, 768);
  EXPECT_EQ(Hit(), 0u);

  EXPECT_EQ(WorkWord(kKillerWord), 9u);
  EXPECT_EQ(WorkWord(kKiller), killer_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 176u);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{sound[0].r[0], sound[0].r[1], sound[0].r[2], sound[0].r[3]}),
            (std::vector<uint64_t>{5, 93, 40, 32}));
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].r[0], object_);
  EXPECT_EQ(score[0].r[1], hit_);
  EXPECT_EQ(score[0].r[2], 580u);

  // Effect depth d = 104 (+172 negative), wreck depth 60 + 2 - 2 = 60.
  const auto chips = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(chips.size(), 4u);
  for (const EffectSpawn& s : chips) {
    EXPECT_EQ(s.kind, 0u);
    // Everything is layered around d = 104: the chips at d + 1, both debris pieces at d + 2 and
    // the effect at d - 1. The pieces and the wreck also sit 2 pixels higher than the turret, at
    // 118.
    EXPECT_EQ(s.depth, 105);
    EXPECT_EQ(s.x, 80 * kPx);
    EXPECT_EQ(s.y, 120 * kPx);
  }
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].kind, 5u);
  EXPECT_EQ(pieces[0].depth, 106);
  EXPECT_EQ(pieces[0].y, 118 * kPx);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 2u);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{target[0].r[0], target[0].r[1], target[0].r[2], target[0].r[3], target[0].r[4],
                                   target[0].r[5]}),
            (std::vector<uint64_t>{pieces[0].record, 0, 9, killer_, 164, 176}));

  // The shard's direction comes from the seed's one step.
  uint32_t seed = kSeed;
  seed = NextSeed(seed);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // Six bits of the new seed pick one of 64 directions, 8 units apart: a value of 10 gives
  // direction 80.
  const uint32_t v = ((seed >> 16) & 63) * 8;
  const uint32_t shard = pieces[1].record;
  EXPECT_EQ(pieces[1].kind, 4u);
  EXPECT_EQ(pieces[1].depth, 106);
  EXPECT_EQ(pieces[1].y, 118 * kPx);
  EXPECT_EQ(Peek<uint32_t>(shard + 144), 2u);
  EXPECT_EQ(Peek<int32_t>(shard + 104), 12);
  EXPECT_EQ(Peek<uint32_t>(shard + 108), v);
  // The speed is 12 sine units: in direction 128 the x step is 4096 x 12 = 49152, or 0.75 of a
  // pixel per frame.
  EXPECT_EQ(Peek<int32_t>(shard + 36), GameSine(v) * 12);
  EXPECT_EQ(Peek<int32_t>(shard + 40), GameSine(v + 128) * 12);
  EXPECT_EQ(Peek<uint32_t>(shard + 112), 2u);
  EXPECT_EQ(Peek<uint32_t>(shard + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(shard + 140), 96u);

  const auto wrecks = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(wrecks.size(), 1u);
  EXPECT_EQ(wrecks[0].kind, 1u);
  EXPECT_EQ(wrecks[0].depth, 60);
  EXPECT_EQ(wrecks[0].y, 118 * kPx);
  EXPECT_EQ(wrecks[0].number_word, 60u);
  EXPECT_EQ(wrecks[0].kind_word, 1u);
  EXPECT_EQ(Peek<uint8_t>(wrecks[0].record + 24), 2u);

  // The entry is switched off by the hit itself, without waiting for the next frame.
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, 2u);
  EXPECT_EQ(effects[0].depth, 103);
  EXPECT_EQ(effects[0].y, 120 * kPx);
  EXPECT_EQ(effects[0].number_word, 103u);
  EXPECT_EQ(effects[0].kind_word, 2u);
  EXPECT_EQ(Peek<uint32_t>(effects[0].record + 16), 2u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

TEST_F(FixedTurretHitTest, TheEffectIsLeftOutOnlyForAChainKillInMode1) {
  struct Row {
    uint32_t mode, chain_word;
    bool effect;
  };
  for (const Row& r : {Row{0, 9, true}, Row{1, 9, false}, Row{1, 0, true}, Row{2, 9, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " word " << r.chain_word);
    // The list of spawns builds up across rows, so it is emptied by hand here.
    effect_spawns_.clear();
    SetMode(r.mode);
    Poke<uint32_t>(killer_ + 20, r.chain_word);
    // The previous row left the strength below 0, where a hit is ignored; without this reset the
    // next rows would not destroy anything.
    SetW(kStrength, 1);
    EXPECT_EQ(Hit(), 0u);
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.effect ? 1u : 0u);
  }
}

TEST_F(FixedTurretHitTest, FullPoolsAndNoKillerChangeNothingButTheSeedStillSteps) {
  spawners_full_ = true;
  Poke<uint32_t>(hit_ + 8, 0);
  constexpr uint32_t kSeed = 77;
  SetWord(sym::RandomSeed, kSeed);
  SetW(kStrength, 1);
  EXPECT_EQ(Hit(), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 1));
  EXPECT_EQ(WorkWord(kKillerWord), 0u);
  EXPECT_EQ(WorkWord(kKiller), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), 1u);
  // The target link is still called when the debris piece could not be spawned, with 0 in place of
  // its record.
  EXPECT_EQ(target[0].r[0], 0u);
  // Refused spawns are recorded too, so each attempt counts: four chips, two debris pieces, one
  // wreck and one effect. A full pool does not cut the sequence short.
  EXPECT_EQ(effect_spawns_.size(), 4u + 2u + 1u + 1u);
}

// ---- the libraries ------------------------------------------------------------

TEST_P(FixedTurretLibraryTest, EveryLibraryRegistersTheAttacksAndKillsUseTheLibrarysWords) {
  for (CodeSymbol s : kModes) EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  for (CodeSymbol s : {sym::FixedTurretEnemy_Init, sym::FixedTurretEnemy_Update, sym::FixedTurretEnemy_Draw,
                       sym::FixedTurretEnemy_HitHandler}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }

  struct Row {
    const BuildDescriptor* build;
    uint32_t b, c;  // the killer's words kept as killer words B and C
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 164, 176},   {&kSelaNormalBuild, 168, 184},     {&kTamoRuzareraBuild, 164, 176},
      {&kTamoNormalBuild, 164, 176},     {&kAmbrelRuzareraBuild, 184, 196}, {&kAmbrelNormalBuild, 184, 196},
      {&kVostikRuzareraBuild, 164, 176}, {&kVostikNormalBuild, 164, 176},
  };
  const Row& r = LibraryRow(rows, GetParam());
  Init();
  const uint32_t killer = PlayerRecord(1);
  Poke<uint32_t>(killer + 20, 3);
  for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(killer + w, w);
  const uint32_t hit = Alloc(32);
  Poke<int32_t>(hit + 4, 5);
  Poke<uint32_t>(hit + 8, killer);
  // Equal to the damage, so the hit destroys the turret whatever strength the set-up gave it.
  SetW(kStrength, 5);
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::FixedTurretEnemy_HitHandler, hit, Box() + 24, object_), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.c);

  // The short forms of the score and target calls where the library has
  // them.
  const bool short_calls = Build().short_kill_calls;
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  // The short form leaves out the object, which moves the hit and the 580 points one argument
  // forward.
  EXPECT_EQ(score[0].r[0], short_calls ? hit : object_);
  EXPECT_EQ(score[0].r[1], short_calls ? 580u : hit);
  // The debris piece is spawned before the shard, so index 0 is the one that gets the target.
  const uint32_t piece = SpawnsOf(sym::SpawnDelayedEffect)[0].record;
  // The two-word link passes the piece, the killer's +20 word and the killer, without the two
  // library-dependent words; those still reach the object, as checked above.
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    const auto target = CallsOf(sym::SetObjectTargetTwoWords);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ((std::vector<uint64_t>{target[0].r[0], target[0].r[1], target[0].r[2]}),
              (std::vector<uint64_t>{piece, 3, killer}));
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  } else {
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, FixedTurretLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace fixed_turret_test
}  // namespace orvane::module
