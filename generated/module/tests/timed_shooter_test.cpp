// The timed shooter: its set-up (the work area, the body and its boxes, the
// seeded shot countdown, the exit timer's arming) and what it does without
// room, a body or a full box chain; the animation event, the move with its
// layer and the leaving, the aimed two-shot bursts, the exit timer, the
// hits and the kill, and the release of its body.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets into the 96-byte work area. Positions are 16.16 fixed point, and angles run 512 to
// the turn.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kHeading = 16, kAim = 20, kShotCountdown = 40, kShots = 48,
                   kHitPoints = 56, kEntered = 72, kLayer = 76, kInvulnerable = 80, kBody = 84, kExitTimer = 88,
                   kExitMarker = 92;
// A fixed seed makes the countdown and the explosion's angle predictable through SeedAfter.
constexpr uint32_t kSeed = 0x13579BDF;

// The shooter's routines meet in its work area: the animation event writes speed and heading,
// Update moves by them and judges the leaving, Attack runs the countdowns and fires, and Hit takes
// the hit points down. The collision body carries the address of that area, so whatever ends the
// shooter must also switch the body off. Tests call Init first and then drive one routine at a
// time.
class TimedShooterTest : public LayerTargetsTest {
 protected:
  explicit TimedShooterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerTargetsTest(build) {
    // Registered without a substitute action; the tests read the recorded arguments through
    // CallsOf.
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::SpawnItem, sym::SetVelocityFromAngle}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The first script step hands over speed 3 and heading 64.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const uint32_t object = static_cast<uint32_t>(c.r3);
      c.r3 = Call<uint32_t>(sym::StoreMoveEventB, 0u, 3, 64u, 0u, object);
    });
    RegisterRoutine(ThisImage(), sym::AimAtPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = target_; });
    // The module's real turning routine runs here, so the aim approaches target_ in steps and does
    // not jump to it.
    UseModuleRoutine(sym::TurnAngleToward);
    // The table holds the distinct values -32 to 31, so a bullet's position tells which entry was
    // read.
    for (uint32_t i = 0; i < 64; ++i) Poke<int8_t>(Addr(sym::TimedShooterMuzzles) + i, static_cast<int8_t>(i - 32));
    PrepareKill();
  }
  void Init() {
    Poke<uint32_t>(object_ + 2304, 0);
    // Clearing the block map gives Init room again, both when a test runs it several times and
    // after FillHeap.
    for (uint32_t b = 0; b < 8; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Call(sym::TimedShooterInit, object_);
    work_ = TakenWork();
  }
  void Update() { Call(sym::TimedShooterUpdate, object_); }
  void Attack() { Call(sym::TimedShooterAttack, object_); }
  // Builds the hit record with flags, damage and attacker in front and passes the work area the
  // way the body would. The result is 0 for the hit that kills and 1 for the others tried here.
  uint32_t Hit(uint32_t flags, int32_t damage) {
    return Call<uint32_t>(sym::TimedShooterHit, Words({flags, static_cast<uint32_t>(damage), attacker_, 0, 0, 0, 0, 0}),
                          0u, work_);
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  uint32_t Body() { return WorkWord(kBody); }
  // Walks the chain from the body's word 28 through the first word of each box. An index past the
  // end gives 0, which the short-chain test relies on.
  uint32_t Box(uint32_t i) {
    uint32_t box = Peek<uint32_t>(Body() + 28);
    while (i-- > 0 && box) box = Peek<uint32_t>(box);
    return box;
  }
  size_t Shots() { return CallsOf(sym::FireEnemyBullet).size(); }

  // Equal to the aim that Init stores, so the shooter has nothing to turn toward until a test
  // changes it.
  uint32_t target_ = 256;
};

TEST_F(TimedShooterTest, InitSetsUpTheShooterFromTheSpawnAndTheSeed) {
  struct Row {
    int32_t layer_word;
    uint32_t layer;
    uint32_t level;
  };
  // The layer index is the spawn's layer word less one, held at 0: words 0 and 1 both give 0, and
  // 3 gives 2.
  for (const Row& r : {Row{0, 0, 0}, Row{1, 0, 40}, Row{3, 2, 255}}) {
    SCOPED_TRACE(r.layer_word);
    Poke<int32_t>(object_ + 100, r.layer_word);
    SetWord(sym::DifficultyLevel, r.level);
    SetWord(sym::RandomSeed, kSeed);
    Init();
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 96u);
    const uint32_t seed = SeedAfter(kSeed, 1);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0, object_}, {kX, kKillX}, {kY, kKillY}, {kSpeed, 3}, {kHeading, 64}, {kAim, 256}, {24, 1}, {28, 1},
        {kShotCountdown, static_cast<uint32_t>(static_cast<int32_t>((seed >> 16) & 15) - static_cast<int32_t>(r.level >> 3) + 64)},
        {kShots, 1}, {52, 1}, {kHitPoints, 832}, {kLayer, r.layer}, {kInvulnerable, 80}, {kBody, Body()}};
    // All 24 words are compared, and an offset absent from the list must read 0. This also catches
    // leftovers from an earlier use of the block.
    for (uint32_t w = 0; w < 96; w += 4) {
      uint32_t value = 0;
      for (const auto& [offset, v] : expected) {
        if (offset == w) value = v;
      }
      EXPECT_EQ(WorkWord(w), value) << w;
    }
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::StoreMoveEventB));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TimedShooterUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::TimedShooterAttack));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::EmptyRoutineTimedShooter));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseBodyAt84));
  }
  // The body hands the work area to its hit routine; both boxes follow the
  // position, the first five pixels lower.
  ASSERT_NE(Body(), 0u);
  EXPECT_EQ(CallsOf(sym::AddCollisionBody).back().r[0], 2u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 32), Addr(sym::TimedShooterHit));
  EXPECT_EQ(Peek<uint32_t>(Body() + 36), work_);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t box = Box(i);
    ASSERT_NE(box, 0u);
    const std::vector<uint32_t> words = {Peek<uint32_t>(box + 24), Peek<uint32_t>(box + 32), Peek<uint32_t>(box + 36),
                                         Peek<uint32_t>(box + 40), Peek<uint32_t>(box + 44), Peek<uint32_t>(box + 48),
                                         Peek<uint32_t>(box + 56), Peek<uint32_t>(box + 60)};
    // The last word is the address of the shooter's x and not a copy, which is how the boxes
    // follow without being updated. The word before it is the y offset: 5 pixels down for the
    // first box, 2 pixels up for the second.
    EXPECT_EQ(words, (std::vector<uint32_t>{1, 40, 40, 11, 11, 0, i == 0 ? 0x50000u : 0xFFFE0000u, work_ + 4}));
  }
}

// Both conditions are exact matches at the moment of Init: one row earlier, or the segment before
// or after, leaves timer and marker at 0.
TEST_F(TimedShooterTest, ExitTimerIsArmedOnlyInSegmentFourAtRow988) {
  struct Row {
    int32_t segment, row;
    bool armed;
  };
  for (const Row& r : {Row{4, 988, true}, Row{3, 988, false}, Row{4, 987, false}, Row{5, 988, false}}) {
    SCOPED_TRACE(testing::Message() << r.segment << " " << r.row);
    SetGameWord(88, static_cast<uint32_t>(r.segment));
    SetClock(r.row);
    Init();
    EXPECT_EQ(WorkWord(kExitTimer), r.armed ? 1u : 0u);
    EXPECT_EQ(WorkWord(kExitMarker), r.armed ? 988u : 0u);
  }
}

TEST_F(TimedShooterTest, InitWithoutRoomBodyOrBoxes) {
  // No work area: listed for removal, nothing written, no body taken.
  FillHeap();
  Poke<uint32_t>(object_ + 2304, 0);
  // Zeroed so that a 0 afterwards proves Init stopped before it installed its update routine.
  Poke<uint32_t>(object_ + 64, 0);
  // Called directly because the Init() helper would clear the block map and so undo FillHeap.
  Call(sym::TimedShooterInit, object_);
  EXPECT_EQ(TakenWork(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionBody).empty());

  // No body: the word stays 0 and the shooter still flies; its update and
  // release have nothing to touch.
  entries_left_ = 0;
  Init();
  EXPECT_EQ(Body(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TimedShooterUpdate));
  Update();
  Call(sym::ReleaseBodyAt84, object_);

  // A chain of one box: that box is filled, the missing one skipped.
  RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this](PPCContext& c, uint8_t*) { c.r3 = NewHitArea(1); });
  Init();
  ASSERT_NE(Body(), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box(0) + 32), 40u);
  EXPECT_EQ(Box(1), 0u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 36), work_);
}

// The heading is stored as given, and values from 512 up set the speed to 0. The comparison is
// signed: 0xFFFFFFF0 counts as -16 and keeps its speed of 5.
TEST_F(TimedShooterTest, AnimationEventStopsTheShooterFromHeading512) {
  struct Row {
    uint32_t heading;
    int32_t speed;
  };
  Init();
  for (const Row& r : {Row{100, 5}, Row{511, 5}, Row{512, 0}, Row{700, 0}, Row{0xFFFFFFF0u, 5}}) {
    SCOPED_TRACE(r.heading);
    EXPECT_EQ(Call<uint32_t>(sym::StoreMoveEventB, 0u, 5, r.heading, 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kHeading), r.heading);
    EXPECT_EQ(W(kSpeed), r.speed);
  }
}

TEST_F(TimedShooterTest, MovesWithItsLayerAndLeavesOnlyAfterEntering) {
  Init();
  SetGameWord(Build().layer_step_words + 4 * 1, static_cast<uint32_t>(0x8000));
  Poke<int32_t>(object_ + 100, 2);
  SetWorkWord(kLayer, 1);
  // Written straight into the work area, past the event that would stop the shooter at 512 or
  // more. The move uses the low nine bits, so 576 acts as heading 64.
  SetWorkWord(kHeading, 64 + 512);
  SetWorkWord(kSpeed, 3);
  Update();
  const int32_t sine = static_cast<int32_t>(WordAt(sym::SineTable512, 64));
  const int32_t cosine = static_cast<int32_t>(WordAt(sym::SineTable512, 192));
  // The layer's step, half a pixel here, is added to x and not to y. The y part uses the cosine,
  // which is the sine table read 128 entries further on.
  EXPECT_EQ(W(kX), kKillX + 3 * sine + 0x8000);
  EXPECT_EQ(W(kY), kKillY + 3 * cosine);
  EXPECT_EQ(WorkWord(kEntered), 1u);
  // Frozen, it stands.
  SetWord(sym::ModulePauseWord, 1);
  Update();
  EXPECT_EQ(W(kX), kKillX + 3 * sine + 0x8000);
  SetWord(sym::ModulePauseWord, 0);
  // With speed and layer step at 0, each row below is judged at exactly the position it names.
  SetWorkWord(kSpeed, 0);
  SetGameWord(Build().layer_step_words + 4, 0);

  struct Row {
    int32_t x, y, shift;
    uint32_t entered;
    bool leaves;
  };
  // A shooter that has entered leaves at y of 352 or more, y of -32 or less, x of 312 or more, or
  // x of -72 or less, the limits included. Each limit is paired with a value one unit inside it.
  // For x the layer's share is added before the comparison.
  const Row rows[] = {
      {0, 352 * kUnit, 0, 0, false},            // never on the screen: stays
      {0, 352 * kUnit, 0, 1, true},
      {0, 352 * kUnit - 1, 0, 1, false},
      {0, -32 * kUnit, 0, 1, true},
      {0, -32 * kUnit + 1, 0, 1, false},
      {300 * kUnit, 0, 12 * kUnit, 1, true},    // 312.0 with the layer's share
      {300 * kUnit, 0, 12 * kUnit - 1, 1, false},
      {-70 * kUnit, 0, -2 * kUnit, 1, true},    // -72.0
      {-70 * kUnit, 0, -2 * kUnit + 1, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.shift);
    SetGameWord(Build().layer_x_offsets + 4, static_cast<uint32_t>(r.shift));
    SetWorkWord(kX, static_cast<uint32_t>(r.x));
    SetWorkWord(kY, static_cast<uint32_t>(r.y));
    SetWorkWord(kEntered, r.entered);
    // Switched on again for each row, because a row that leaves turns the body off.
    Poke<uint32_t>(Body() + 8, 1);
    const size_t before = Enlisted();
    Update();
    EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), r.leaves ? 0u : 1u);
  }
}

// Two shots 17 frames apart make a burst, and the pause after it shrinks with the level: 136
// frames at level 0, 104 at level 64. Level 0 thus fires on frames 1, 18, 155 and 172, level 64 on
// 1, 18, 123 and 140. The next burst would fall beyond frame 200.
TEST_F(TimedShooterTest, FiresTwoShotBurstsBelowHeight64) {
  for (const uint32_t level : {0u, 64u}) {
    SCOPED_TRACE(level);
    SetWord(sym::DifficultyLevel, level);
    Init();
    SetWorkWord(kShotCountdown, 0);
    SetWorkWord(kInvulnerable, 3);
    SetWorkWord(kY, 0x400000);  // at 64.0 it holds its fire
    target_ = 300;
    const size_t before = Shots();
    Attack();
    EXPECT_EQ(Shots(), before);
    // Holding fire does not hold the countdown, which runs on below 0. The shot is then due at
    // once when y passes 64.0.
    EXPECT_EQ(W(kShotCountdown), -1);
    EXPECT_EQ(W(kInvulnerable), 2);
    SetWorkWord(kY, 0x400001);
    std::vector<uint32_t> frames;
    for (uint32_t f = 1; f <= 200; ++f) {
      const size_t shots = Shots();
      Attack();
      if (Shots() > shots) frames.push_back(f);
    }
    const uint32_t pause = 136 - level / 2;
    EXPECT_EQ(frames, (std::vector<uint32_t>{1, 18, 18 + pause + 1, 18 + pause + 18}));
    const auto calls = CallsOf(sym::FireEnemyBullet);
    const auto& first = calls[before];
    const uint32_t aim = first.r[5];
    // Rounds the aim to the nearest of 32 directions, each with an x and a y byte. An aim of 300
    // gives (308 >> 4) * 2 = 38, so bytes 38 and 39 are read. The mask wraps the end of the turn:
    // 504 gives 64, which becomes entry 0.
    const uint32_t i = (2 * ((aim + 8) >> 4)) & 62;
    EXPECT_EQ(first.r[0], object_);
    EXPECT_EQ(first.r[1], 3u);
    EXPECT_EQ(first.r[2], static_cast<uint32_t>(kKillX + static_cast<int32_t>(i) - 32 - 0x10000));
    EXPECT_EQ(first.r[3], static_cast<uint32_t>(0x400001 + static_cast<int32_t>(i + 1) - 32 + 0x110000));
    EXPECT_EQ(first.r[4], 0u);
    EXPECT_EQ(first.r[6], 3u);  // three bullets, then two
    EXPECT_EQ(calls[before + 1].r[6], 2u);
    EXPECT_EQ(first.r[7], 24u);
    EXPECT_EQ(first.r[8], 0u);
    // The invulnerable count stops at 0 although Attack ran 200 more times.
    EXPECT_EQ(W(kInvulnerable), 0);
    // One Attack has turned the aim from 256 part of the way, and at most all of it, toward 300.
    EXPECT_GT(aim, 256u);
    EXPECT_LE(aim, 300u);
  }
  // Frozen, nothing runs.
  SetWord(sym::ModulePauseWord, 1);
  SetWorkWord(kShotCountdown, 0);
  Attack();
  EXPECT_EQ(W(kShotCountdown), 0);
}

// The first character's normal module takes the bursts straight from the
// pool: kind 3, three then two bullets 24 apart as a fan, in every mode.
class TimedShooterDirectTest : public DirectShotsTest<TimedShooterTest> {
 protected:
  TimedShooterDirectTest() : DirectShotsTest<TimedShooterTest>(kSelaNormalBuild) {}
};

TEST_F(TimedShooterDirectTest, BurstsComeStraightFromThePoolInEveryMode) {
  for (const uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    SetGameWord(84, mode);
    Init();
    SetWorkWord(kShotCountdown, 0);
    SetWorkWord(kY, 0x400001);
    target_ = 300;
    pool_shots_.clear();
    // Twenty frames cover the shots on frames 1 and 18 and end well before the next burst.
    for (int f = 0; f < 20; ++f) Attack();
    EXPECT_EQ(Shots(), 0u);
    ASSERT_EQ(pool_shots_.size(), 2u);
    const int32_t counts[2] = {3, 2};
    for (size_t i = 0; i < 2; ++i) {
      const PoolShot& shot = pool_shots_[i];
      EXPECT_EQ(shot.kind, 3u);
      EXPECT_EQ(shot.first, 0);
      EXPECT_EQ(EntryByte(shot, 0), 2);
      EXPECT_EQ(EntryHalf(shot, 18), counts[i]);
      EXPECT_EQ(EntryHalf(shot, 20), 24);
      EXPECT_EQ(shot.shooter, object_);
      EXPECT_EQ(shot.stray, 0u);
    }
  }
  // A full pool takes nothing more and copies no template.
  entries_left_ = 0;
  Init();
  SetWorkWord(kShotCountdown, 0);
  SetWorkWord(kY, 0x400001);
  pool_shots_.clear();
  ClearCalls();
  Attack();
  // The single entry is the request itself; since the pool refuses it, no bullet template is
  // copied.
  EXPECT_EQ(pool_shots_.size(), 1u);
  EXPECT_EQ(Copied(), 0u);
}

// The timer runs out on update 178, and the unarmed run shows that nothing else ends the shooter
// by then. The end looks like a kill, with four pieces and the body switched off, but brings no
// score and no item.
TEST_F(TimedShooterTest, ExitTimerEndsTheShooterWithoutScore) {
  for (const bool armed : {true, false}) {
    SCOPED_TRACE(armed);
    SetGameWord(88, armed ? 4 : 0);
    SetClock(988);
    SetWord(sym::ShooterExitTimerWord, 0);
    Init();
    // At 16.0 the shooter is in the range where it holds its fire, so Attack can run each frame
    // without adding shots.
    SetWorkWord(kY, 0x100000);
    const size_t enlisted = Enlisted(), pieces = pieces_.size();
    for (int f = 0; f < 177; ++f) {
      Update();
      EXPECT_EQ(Enlisted(), enlisted) << f;
      Attack();
    }
    Update();
    EXPECT_EQ(WordAt(sym::ShooterExitTimerWord), armed ? 1u : 0u);
    EXPECT_EQ(Enlisted() - enlisted, armed ? 1u : 0u);
    EXPECT_EQ(pieces_.size() - pieces, armed ? 4u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), armed ? 0u : 1u);
    EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
    EXPECT_TRUE(CallsOf(sym::SpawnItem).empty());
  }
}

// The first hit would be enough to kill, 900 against 832, and is ignored during the invulnerable
// frames. Afterwards 832 - 32 leaves 800, and a hit of exactly 800 kills. The hit after that must
// change nothing, so score, sound, item and removal are each expected once.
TEST_F(TimedShooterTest, HitsDamageAfterTheInvulnerableFramesAndKillOnce) {
  Init();
  EXPECT_EQ(Hit(0, 900), 1u);  // invulnerable
  EXPECT_EQ(W(kHitPoints), 832);
  SetWorkWord(kInvulnerable, 0);
  EXPECT_EQ(Hit(0x400, 32), 1u);  // flag 0x400 still damages
  EXPECT_EQ(W(kHitPoints), 800);
  // Set just before the killing hit, because the explosion takes its random value from here.
  SetWord(sym::RandomSeed, kSeed);
  EXPECT_EQ(Hit(0, 800), 0u);
  EXPECT_EQ(Hit(0, 10), 1u);  // dead already
  EXPECT_EQ(W(kHitPoints), 0);

  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[0], object_);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 410u);
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>{static_cast<uint32_t>(sound[0].r[0]), static_cast<uint32_t>(sound[0].r[1]),
                                   static_cast<uint32_t>(sound[0].r[2]), static_cast<uint32_t>(sound[0].r[3])}),
            (std::vector<uint32_t>{5, 91, 60, 33}));
  const auto items = CallsOf(sym::SpawnItem);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].r[0], 2u);
  EXPECT_EQ(items[0].r[1], static_cast<uint32_t>(kKillX));
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 8), 0u);

  // The explosion: four debris pieces, then kind 4, 4, 4 and 5.
  EXPECT_EQ(puffs_.size(), 4u);
  const auto pieces = CallsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 4u);
  // With object +172 below 0 the effect layer is +168 plus +184.
  const uint32_t l = static_cast<uint32_t>(Peek<int32_t>(object_ + 168) + Peek<int32_t>(object_ + 184));
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(pieces[k].r[0], k == 3 ? 5u : 4u);
    EXPECT_EQ(pieces[k].r[1], l + 2);
  }
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect)[0].r[1], l + 1);
  const uint32_t seed = SeedAfter(kSeed, 1);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 2u);
  EXPECT_EQ(velocity[0].r[0], pieces_[0]);
  EXPECT_EQ(velocity[0].r[1], 6u);
  // The angle is -16 to 15. The unsigned subtraction wraps for negative angles, which matches how
  // the register holds them.
  EXPECT_EQ(velocity[0].r[2], ((seed >> 16) & 31) - 16);
  EXPECT_EQ(velocity[1].r[1], 5u);
  EXPECT_EQ(velocity[1].r[2], 96u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[0] + 112), 6u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[1] + 112), 3u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[3] + 140), 112u);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 5u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), l + 2);
}

// The random value is drawn even when no piece can be had. Otherwise a full pool would shift the
// random sequence for everything that draws after it.
TEST_F(TimedShooterTest, ExplosionWithFullPoolsStillAdvancesTheSeed) {
  Init();
  SetWorkWord(kInvulnerable, 0);
  pieces_left_ = 0;
  SetWord(sym::RandomSeed, kSeed);
  EXPECT_EQ(Hit(0, 832), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, 1));
  EXPECT_TRUE(CallsOf(sym::SetVelocityFromAngle).empty());
}

// With the release list full the body is still switched off: it must not
// call its hit routine on a work area that has gone.
TEST_F(TimedShooterTest, ReleaseQueuesTheBodyOrSwitchesItOff) {
  // The list holds 3000 entries: a count of 2999 still takes the body and becomes 3000, while at
  // 3000 nothing is queued and the count stays.
  for (const uint32_t count : {0u, 2999u, 3000u}) {
    SCOPED_TRACE(count);
    Init();
    Word(Guest(), sym::HitRemovalCount) = count;
    Call(sym::ReleaseBodyAt84, object_);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), 0u);
    EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), count < 3000 ? count + 1 : 3000u);
    if (count < 3000) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), Body());
    }
  }
  // The twin routines are called by their own symbols to show that they accept the same object and
  // that the twin event stores the heading too.
  Call(sym::ReleaseBodyAt84Twin, object_);
  Call<uint32_t>(sym::StoreMoveEventBTwin, 0u, 1, 2u, 0u, object_);
  EXPECT_EQ(WorkWord(kHeading), 2u);
}

// The layer words lie where each build keeps them.
class TimedShooterBuildTest : public TimedShooterTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TimedShooterBuildTest() : TimedShooterTest(*GetParam()) {}
};

TEST_P(TimedShooterBuildTest, RidesTheLayerWordsOfItsBuild) {
  // Set before Init, which derives layer index 2 from it. That index selects the words 8 bytes
  // into both layer tables.
  Poke<int32_t>(object_ + 100, 3);
  Init();
  SetWorkWord(kSpeed, 0);
  SetGameWord(Build().layer_step_words + 8, 0x30000);
  SetGameWord(Build().layer_x_offsets + 8, static_cast<uint32_t>(-60 * kUnit));
  SetWorkWord(kX, static_cast<uint32_t>(-10 * kUnit));
  SetWorkWord(kEntered, 1);
  // The step of 3 moves x from -10 to -7 for good. The share of -60 enters only the test for
  // leaving and is not stored in x.
  Update();
  EXPECT_EQ(W(kX), -7 * kUnit);
  EXPECT_EQ(Enlisted(), 0u);  // -67.0 with the share: on the screen
  SetWorkWord(kX, static_cast<uint32_t>(-16 * kUnit));
  Update();
  EXPECT_EQ(Enlisted(), 1u);  // -73.0
}

// Runs the test once for each build, since the two table positions come from the build's
// descriptor.
INSTANTIATE_TEST_SUITE_P(Builds, TimedShooterBuildTest, testing::ValuesIn(AllBuilds()),
                         BuildName);

}  // namespace
}  // namespace orvane::module
