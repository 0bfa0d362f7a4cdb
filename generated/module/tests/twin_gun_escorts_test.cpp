// The wandering twin-gun craft and its escort fighters: the craft's set-up by
// game mode and player-state byte, its script events, its frame and the
// removal after its death timer, its bursts, glides and volleys, its two
// strength stocks and its drawing; the fighter's set-up, its watch on the
// craft (a craft that has gone included), its braking, bursts and flight,
// its end by hits and its drawing; and the libraries' rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Runs the craft's and the fighter's routines on simulated memory and checks the words they leave
// and the calls they make. A test starts a record through Start, pokes work words to reach the
// wanted state, calls one routine, then reads back the work area, the call log or the drawn list.
// Routines they call out to are replaced in the EscortTest constructor by fakes that log arguments
// or answer from members such as aim_. The pokes must follow Start, which runs the set-up and
// empties the logs. Random results are predicted by replaying the generator from a known seed.
constexpr int32_t kPx = 0x10000;

// Work words of the craft.
constexpr uint32_t kGunX = 4, kGunY = 8, kGunSpeed = 12, kGunDirection = 16, kGlideFrame = 64, kDamaged = 80,
                   kStrength = 84, kHull = 88, kMaxStrength = 92, kColour = 96, kSeen = 104, kGunTarget = 112,
                   kMoveState = 116, kBurstDelay = 120, kBurstPeriod = 124, kWaitDelay = 128, kWaitPeriod = 132,
                   kShotPeriod = 140, kBurstShots = 144, kBurstSize = 148, kBurstsLeft = 152, kGunSide = 160,
                   kVolleyDelay = 168, kVolleyPeriod = 172, kVolleysLeft = 176, kGlideDelay = 180, kVolleyAngle = 188,
                   kAngleStep = 192, kShotSpeed = 196, kDying = 200, kDeathTimer = 204, kKillerWord = 208,
                   kKiller = 212, kKillerValue = 220, kHasFired = 224;
// Work words of the fighter.
constexpr uint32_t kFighterParent = 0, kFighterX = 8, kFighterY = 12, kFighterSpeed = 16, kFighterDirection = 20,
                   kFighterFrame = 32, kFighterStrength = 36, kFighterTarget = 88, kFighterMode = 92,
                   kFighterState = 96, kFighterTimer = 100, kFighterPeriod = 104, kFighterShots = 108,
                   kFighterBursts = 116, kFighterAim = 120;

// Base of the other fixtures here. The fakes read aim_, script_speed_ and script_angle_ when they
// are called, so a test may change them between two calls of a routine.
class EscortTest : public EnemyTest {
 protected:
  static constexpr uint32_t kSeed = 0x2468ACE1;

  explicit EscortTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // The craft's record lies 2336 bytes after the fighter's, just past the last record word the
    // tests read, at +2332, so both objects can exist side by side.
    craft_ = object_ + 2336;
    SetWord(sym::RandomSeed, kSeed);
    // Stands in for the registration of a hit target. Answering 0 lets a test drive the path where
    // a set-up gets no target.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = hit_entries_fail_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    // Instead of running a script, hands one event with code 0 to the handler stored at +76 of the
    // object. Each run thus gives the craft the speed and course held in script_speed_ and
    // script_angle_, by default 24 and 300.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const uint32_t object = static_cast<uint32_t>(c.r3);
      GuestContext g = Guest();
      c.r3 = g.Call<uint32_t>(Peek<uint32_t>(object + 76), 0u, script_speed_, script_angle_, 0u, object);
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    for (CodeSymbol s : {sym::SetObjectTarget, sym::SetVelocityFromAngle, sym::SpawnEffect, sym::PushSoundCommandB,
                         sym::PushSoundCommandC, sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::CopyBulletTemplate}) {
      Log(s, 11);
    }
    Log(sym::SpawnPooledEffect, 2, [this] { return Alloc(64); });
    Log(sym::SpawnDelayedEffect, 2, [this] { return spawns_fail_ ? 0u : Alloc(200); });
    // Keeps the address of each bullet handed out, so that tests can read what a routine writes
    // into it afterwards; the log holds just the arguments of the call.
    Log(sym::AllocBullet, 5, [this] {
      bullets_.push_back(Alloc(120));
      return bullets_.back();
    });
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant5,
                         sym::FireEnemyBulletVariant6}) {
      Log(s, 11);
    }
    // The templates and blocks the routines hand on, read as they arrive.
    Log(sym::StartListedObject, 4, [this] {
      // r3 carries the first argument, so r6 is the fourth: the address of the start block, whose
      // eleven words are copied during the call.
      const uint32_t block = static_cast<uint32_t>(ctx().r6);
      blocks_.emplace_back();
      for (uint32_t i = 0; i < 11; ++i) blocks_.back().push_back(Peek<uint32_t>(block + 4 * i));
      return 0u;
    });
    Log(sym::AddObjectEmitter, 2, [this] {
      // Here the block is the second argument and nine words are copied. Both fakes append to
      // blocks_, so after a craft's set-up its three parts are entries 0 to 2 and the first
      // fighter it launches is entry 3.
      const uint32_t block = static_cast<uint32_t>(ctx().r4);
      blocks_.emplace_back();
      for (uint32_t i = 0; i < 9; ++i) blocks_.back().push_back(Peek<uint32_t>(block + 4 * i));
      return 1u;
    });
    // Just notes the object and removes nothing, which leaves its record and work area readable
    // after a routine has given it up.
    RegisterRoutine(ThisImage(), sym::EnlistObject,
                    [this](PPCContext& c, uint8_t*) { enlisted_.push_back(static_cast<uint32_t>(c.r3)); });
    SetMode(0, true);
  }

  void SetMode(uint32_t mode, bool p) {
    // The mode is a whole word at +84. The player state is a single byte, and guest words are
    // big-endian, so 0x01000000 puts 1 in the byte at +144 itself.
    SetGameWord(84, mode);
    SetGameWord(144, p ? 0x01000000 : 0);
  }
  // A fresh object at `record` started by `init`; its work area.
  uint32_t Start(uint32_t record, CodeSymbol init) {
    // A start value of 1 at +12 lets the tests tell a set-up that keeps this word, the craft's,
    // from one that clears it, the fighter's.
    Poke<uint32_t>(record, 1);
    Poke<uint32_t>(record + 12, 1);
    // With the work pointer zeroed first, a 0 returned at the end means that this set-up made no
    // work area, not that an old one was left over.
    Poke<uint32_t>(record + 2304, 0);
    Poke<uint32_t>(record + 2312, 0);
    Poke<int32_t>(record + 100, 2);
    Poke<int32_t>(record + 168, 130);
    Poke<int32_t>(record + 172, -1);
    // Empties the handler slots: +64 update, +68 draw, +72 motion, +76 script event and +84
    // release. A set-up that stops early then shows 0 in the slots it did not reach.
    for (uint32_t slot = 64; slot <= 84; slot += 4) Poke<uint32_t>(record + slot, 0);
    // Cleared before the set-up runs, so calls made by the set-up itself remain in the logs. A
    // test that wants just later calls must clear them again.
    log_.clear();
    blocks_.clear();
    enlisted_.clear();
    Call(init, record);
    return Peek<uint32_t>(record + 2304);
  }
  uint32_t StartCraft() {
    // Tests start the craft many times over in loops, so the heaps are emptied before each start.
    FreeHeaps();
    Poke<int32_t>(craft_ + 32, 100 * kPx);
    Poke<int32_t>(craft_ + 36, 120 * kPx);
    gun_ = Start(craft_, sym::WanderingTwinGun_Init);
    return gun_;
  }
  // A fighter launched by the craft.
  uint32_t StartFighter() {
    Poke<int32_t>(object_ + 32, 90 * kPx);
    Poke<int32_t>(object_ + 36, 200 * kPx);
    // The word at +136 names the launching craft's record. The fighter's set-up finds the craft's
    // work area through it and keeps that as kFighterParent.
    Poke<uint32_t>(object_ + 136, craft_);
    work_ = Start(object_, sym::EscortFighter_Init);
    return work_;
  }
  // Signed on purpose: speeds, offsets and timers go below zero, for example a kShotSpeed of -6. G
  // and SetG address the craft, F and SetF the fighter.
  int32_t G(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(gun_ + offset)); }
  void SetG(uint32_t offset, int32_t value) { Poke<int32_t>(gun_ + offset, value); }
  int32_t F(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetF(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  uint32_t GunHit(int32_t damage, uint32_t box = 0) {
    // The craft's hit routine writes to the box it is given, so a fresh one is made unless the
    // test passes its own to read back. The result is 1 while the craft goes on and 0 when the hit
    // wrecks it.
    const uint32_t b = box ? box : Alloc(100) + 24;
    return Call<uint32_t>(sym::WanderingTwinGun_OnHit,
                          Words({0, static_cast<uint32_t>(damage), attacker_, 0, 0, 0, 0, 0}), b, gun_);
  }
  uint32_t FighterHit(int32_t damage) {
    // The hit is eight words with the damage in the second and the attacker in the third. The
    // fighter is given no box.
    return Call<uint32_t>(sym::EscortFighter_OnHit, Words({0, static_cast<uint32_t>(damage), attacker_, 0, 0, 0, 0, 0}),
                          0u, work_);
  }
  void UpdateFighter() { Call(sym::EscortFighter_Update, object_); }
  // Steps the generator n times and returns the upper 16 bits, the part the routines reduce with a
  // remainder. Unsigned arithmetic wraps at 32 bits, as the stored seed does.
  static uint32_t Draw16(uint32_t seed, uint32_t n) {
    while (n-- > 0) seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }

  uint32_t craft_ = 0, gun_ = 0, attacker_ = 0;
  uint32_t aim_ = 256, script_speed_ = 24;
  int32_t script_angle_ = 300;
  bool hit_entries_fail_ = false, spawns_fail_ = false;
  std::vector<std::vector<uint32_t>> blocks_;
  std::vector<uint32_t> enlisted_, bullets_;
};

// ---- the craft ---------------------------------------------------------------

TEST_F(EscortTest, CraftSetUpByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    bool p;
    int32_t direction;  // the script's first course
    int32_t strength, shot_speed, volleys, volley_period, burst_size, burst_period, wait_period, wait_delay;
    int32_t angle_step, volley_angle;
    uint32_t motion;  // 0, 1, 2 or 3 for none
  };
  // The last two columns before motion follow the first course: 256 and above gives a step of 20
  // from 192, below 256 gives -20 from 320, so 255 and 256 test the edge. Mode 3 has no values of
  // its own, hence zero strength, no step and no motion routine.
  const Row rows[] = {
      {0, true, 300, 768, -6, 0, 0, 3, 20, 48, 16, 20, 192, 0},
      {0, false, 200, 768, -6, 0, 0, 1, 30, 58, 16, -20, 320, 0},
      {1, true, 256, 768, 4, 6, 16, 0, 0, 64, 10, 20, 192, 1},
      {2, true, 255, 1280, 0, 20, 4, 0, 0, 64, 10, -20, 320, 2},
      {2, false, 300, 1280, -20, 17, 4, 0, 0, 64, 10, 20, 192, 2},
      {3, true, 300, 0, 0, 0, 0, 0, 0, 64, 10, 0, 0, 3},
  };
  const CodeSymbol motions[] = {sym::WanderingTwinGun_AltMotionMode0, sym::WanderingTwinGun_AltMotionMode1,
                                sym::WanderingTwinGun_AltMotionMode2};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.p << " " << row.direction);
    SetMode(row.mode, row.p);
    script_angle_ = row.direction;
    // Every start moves the seed on, so it is put back for each row; otherwise the expected gun
    // side would hold for the first row alone.
    SetWord(sym::RandomSeed, kSeed);
    ASSERT_NE(StartCraft(), 0u);
    EXPECT_EQ(Peek<uint32_t>(craft_ + 2304 + 16), Addr(sym::WanderingTwinGun_Init));
    EXPECT_EQ(Peek<uint32_t>(craft_ + 12), 1u);  // the score link stays
    // The starting gun is the lowest bit of the second draw's upper half.
    EXPECT_EQ(static_cast<uint32_t>(G(kGunSide)), Draw16(kSeed, 2) & 1);
    EXPECT_EQ(G(kGunX), 100 * kPx);
    EXPECT_EQ(G(kGunSpeed), 24);
    EXPECT_EQ(G(kStrength), row.strength);
    EXPECT_EQ(G(kMaxStrength), row.strength);
    EXPECT_EQ(G(kHull), row.mode < 3 ? 448 : 0);
    EXPECT_EQ(G(kShotSpeed), row.shot_speed);
    EXPECT_EQ(G(kVolleysLeft), row.volleys);
    EXPECT_EQ(G(kVolleyPeriod), row.volley_period);
    EXPECT_EQ(G(kBurstSize), row.burst_size);
    EXPECT_EQ(G(kBurstPeriod), row.burst_period);
    EXPECT_EQ(G(kWaitPeriod), row.wait_period);
    EXPECT_EQ(G(kWaitDelay), row.wait_delay);
    EXPECT_EQ(G(kAngleStep), row.angle_step);
    EXPECT_EQ(G(kVolleyAngle), row.volley_angle);
    EXPECT_EQ(G(kBurstsLeft), 4);
    // A motion of 3 stands for an empty slot and must not index motions, which has three entries.
    EXPECT_EQ(Peek<uint32_t>(craft_ + 72), row.motion < 3 ? Addr(motions[row.motion]) : 0u);
    EXPECT_EQ(Peek<uint32_t>(craft_ + 64), Addr(sym::WanderingTwinGun_Update));
    EXPECT_EQ(Peek<uint32_t>(craft_ + 68), Addr(sym::WanderingTwinGun_Draw));
    EXPECT_EQ(Peek<uint32_t>(craft_ + 84), Addr(sym::WanderingTwinGun_OnRelease));
    EXPECT_EQ(Peek<uint32_t>(craft_ + 96), 1u);
  }
  // The seed: two inline draws.
  SetWord(sym::RandomSeed, kSeed);
  StartCraft();
  // Two steps written out: a step gives s * A + C, so the second gives s * A * A + C * A + C, all
  // modulo 2^32.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed * 1103515245u * 1103515245u + 12345u * 1103515245u + 12345u);
}

TEST_F(EscortTest, CraftBoxesPartsAndFailedSetUps) {
  ASSERT_NE(StartCraft(), 0u);
  const uint32_t entry = static_cast<uint32_t>(G(kGunTarget));
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::WanderingTwinGun_OnHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), gun_);
  // The boxes form a linked list: the target's word at +28 points to the first, and a box's first
  // word points to the next.
  const uint32_t first = Peek<uint32_t>(entry + 28), second = Peek<uint32_t>(first);
  // The sixth value is an address, not a copy: both boxes point at the craft's position words, so
  // they follow it without being updated.
  const std::vector<uint32_t> expected[2] = {{1, 28, 28, 40, 14, gun_ + 4}, {0, 38, 38, 40, 24, gun_ + 4}};
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t box = i == 0 ? first : second;
    EXPECT_EQ((std::vector<uint32_t>{Peek<uint32_t>(box + 24), Peek<uint32_t>(box + 32), Peek<uint32_t>(box + 36),
                                     Peek<uint32_t>(box + 40), Peek<uint32_t>(box + 44), Peek<uint32_t>(box + 60)}),
              expected[i]);
  }
  // Three parts follow the position: the exhaust, then the two lights.
  ASSERT_EQ(blocks_.size(), 3u);
  // The lights sit 28 pixels to either side and 8 up, the exhaust 32 below. The offsets are
  // fixed-point with 16 fraction bits, like the positions.
  const int32_t offsets[3][2] = {{0, 32 * kPx}, {28 * kPx, -8 * kPx}, {-28 * kPx, -8 * kPx}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks_[i][0], i == 0 ? 1u : 0u);
    EXPECT_EQ(blocks_[i][1], gun_ + 4);
    EXPECT_EQ(static_cast<int32_t>(blocks_[i][2]), offsets[i][0]);
    EXPECT_EQ(static_cast<int32_t>(blocks_[i][3]), offsets[i][1]);
    EXPECT_EQ(blocks_[i][4], 130u);
  }

  // Under the hold-fire word's value 2 the craft never appears.
  SetWord(sym::SpawnVetoWord, 2);
  // No work area is made at all here, yet the object must still be enlisted, or its record would
  // stay in use for nothing.
  EXPECT_EQ(StartCraft(), 0u);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{craft_});
  SetWord(sym::SpawnVetoWord, 0);
  // Without a hit target the set-up ends there, the object enlisted.
  hit_entries_fail_ = true;
  // This failure comes later than the one above: the work area exists, but no script handler is
  // set and no part is started. Parts are therefore made after the hit target.
  ASSERT_NE(StartCraft(), 0u);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{craft_});
  EXPECT_EQ(Peek<uint32_t>(craft_ + 76), 0u);
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(EscortTest, CraftScriptEventsAndDeathTimer) {
  ASSERT_NE(StartCraft(), 0u);
  const uint32_t entry = static_cast<uint32_t>(G(kGunTarget));
  struct Event {
    uint32_t code;
    int32_t speed, angle;
    int32_t expect_speed;
    uint32_t expect_state, expect_hittable;
  };
  // Code 5 switches the hit target off and code 4 switches it on again; code 0 leaves it alone, so
  // the third row depends on the second. Angles run from 0 to 511, and 512 means stop: the speed
  // of 9 is dropped to 0 and the move state becomes 1, though 512 is still stored as the
  // direction.
  for (const Event& e : {Event{5, 9, 100, 9, 0, 0}, Event{4, 9, 511, 9, 0, 1}, Event{0, 9, 512, 0, 1, 1}}) {
    SetG(kMoveState, 0);
    EXPECT_EQ(Call<uint32_t>(sym::WanderingTwinGun_AnimEvent, e.code, e.speed, e.angle, 0u, craft_), 1u);
    EXPECT_EQ(G(kGunSpeed), e.expect_speed);
    EXPECT_EQ(G(kGunDirection), e.angle);
    EXPECT_EQ(static_cast<uint32_t>(G(kMoveState)), e.expect_state);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), e.expect_hittable);
  }
  // A dying craft only counts down; it is enlisted on the frame the timer
  // reaches 0, and not on those after.
  for (const auto& [timer, enlists] : {std::pair{5, false}, {1, true}, {0, false}, {-3, false}}) {
    SCOPED_TRACE(timer);
    enlisted_.clear();
    SetG(kDying, 1);
    SetG(kDeathTimer, timer);
    // The craft still has its script speed of 24, so an X that stays 0 shows that the update
    // returns before any movement.
    SetG(kGunX, 0);
    Call(sym::WanderingTwinGun_Update, craft_);
    EXPECT_EQ(G(kDeathTimer), timer - 1);
    EXPECT_EQ(!enlisted_.empty(), enlists);
    EXPECT_EQ(G(kGunX), 0);
  }
}

TEST_F(EscortTest, CraftLeavesTheScreenAtItsBounds) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // The limits themselves count as outside: X must lie between -56 and 296 pixels and Y between
  // -16 and 336. Each pair of rows tests the last pixel inside and the first one outside.
  const Row rows[] = {{0, -15 * kPx, true},         {0, -16 * kPx, false},        {0, 335 * kPx, true},
                      {0, 336 * kPx, false},        {-55 * kPx, 100 * kPx, true}, {-56 * kPx, 100 * kPx, false},
                      {295 * kPx, 100 * kPx, true}, {296 * kPx, 100 * kPx, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << " " << row.y);
    ASSERT_NE(StartCraft(), 0u);
    // Without speed the update cannot carry the craft across a bound after the row has placed it.
    SetG(kGunSpeed, 0);
    SetG(kGunX, row.x);
    SetG(kGunY, row.y);
    SetG(kSeen, 1);
    Call(sym::WanderingTwinGun_Update, craft_);
    // Leaving is marked 2 and being destroyed 1. The fighters read this word and pass on a kill
    // for 1 but not for 2.
    EXPECT_EQ(G(kDying), row.inside ? 0 : 2);
    // The countdown starts on the next frame: the timer still holds its full 16, and nothing is
    // enlisted yet.
    EXPECT_EQ(G(kDeathTimer), row.inside ? 0 : 16);
    EXPECT_EQ(Peek<uint32_t>(craft_ + 68), row.inside ? Addr(sym::WanderingTwinGun_Draw) : 0u);
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(G(kGunTarget)) + 8), row.inside ? 1u : 0u);
    EXPECT_TRUE(enlisted_.empty());
  }
}

TEST_F(EscortTest, ModeZeroBurstsFromAlternateGunsThenWanders) {
  SetMode(0, true);
  ASSERT_NE(StartCraft(), 0u);
  // The set-up picks the first gun at random, so it is forced to 0, the gun 12 pixels to the left,
  // to make the muzzle order below predictable.
  SetG(kGunSide, 0);
  log_.clear();
  std::vector<int32_t> muzzles;
  // The motion routine is called without the update, so the craft stays at (100, 120) and the
  // muzzle positions stay fixed. The frame limit ends the loop if the state does not change.
  for (int frame = 0; frame < 400 && G(kMoveState) == 0; ++frame) {
    // A different aim on each frame exposes a burst that aims anew for its later shots.
    aim_ = 100 + frame;
    Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  }
  const auto shots = Logged(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 12u);  // four bursts of three
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i][1], 61u);
    // i / 3 is the burst number: shots 0 to 2 leave 12 pixels to the left, 3 to 5 to the right,
    // and so on in turn.
    EXPECT_EQ(static_cast<int32_t>(shots[i][2]), 100 * kPx + ((i / 3) % 2 == 0 ? -12 : 12) * kPx);
    EXPECT_EQ(static_cast<int32_t>(shots[i][3]), 104 * kPx);
    EXPECT_EQ(shots[i][4], 0u);
    // i - i % 3 is the first shot of the same burst, so shot 7 is compared with shot 6.
    EXPECT_EQ(shots[i][5], shots[i - i % 3][5]);  // the aim of the burst's first shot
  }
  EXPECT_EQ(G(kMoveState), 1);
  // The stock of bursts is filled up again as the fourth one ends, while the period changes from
  // the 20 of the set-up to 48.
  EXPECT_EQ(G(kBurstsLeft), 4);
  EXPECT_EQ(G(kBurstPeriod), 48);

  // The script stops, the wait runs out, a glide is chosen with one aimed
  // shot, slows down and the next is chosen.
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  // The set-up left 1 in this word; 0 tells the script to stop, so it cannot steer against the
  // glides that follow.
  EXPECT_EQ(Peek<uint32_t>(craft_ + 96), 0u);
  EXPECT_EQ(G(kMoveState), 2);
  const int32_t wait = G(kWaitDelay);
  // Runs one call fewer than the wait needs, so the call after it is exactly the one that chooses
  // a glide, and the seed can be read just before.
  for (int i = 1; i < wait; ++i) Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  EXPECT_EQ(G(kMoveState), 2);
  const uint32_t seed = WordAt(sym::RandomSeed);
  aim_ = 77;
  log_.clear();
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  EXPECT_EQ(G(kMoveState), 3);
  // First draw: a remainder from 0 to 8 gives a glide speed from 8 to 16.
  EXPECT_EQ(G(kGunSpeed), static_cast<int32_t>(Draw16(seed, 1) % 9) + 8);
  // Second draw: a remainder from 0 to 16 in steps of 4 gives a course from -96 to -32.
  EXPECT_EQ(G(kGunDirection), 4 * static_cast<int32_t>(Draw16(seed, 2) % 17) - 96);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed * 1103515245u * 1103515245u + 12345u * 1103515245u + 12345u);
  const auto aimed = Logged(sym::FireEnemyBullet);
  ASSERT_EQ(aimed.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>(aimed[0].begin(), aimed[0].begin() + 9),
            (std::vector<uint32_t>{craft_, 18, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(104 * kPx),
                                   static_cast<uint32_t>(-6), 77, 3, 5, 0}));
  EXPECT_EQ(G(kHasFired), 1);
  const int32_t speed = G(kGunSpeed);
  int frames = 0;
  while (G(kMoveState) == 3 && frames < 100) {
    Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
    ++frames;
  }
  // A glide lasts 16 frames and one more for each unit of its starting speed, so from 24 frames at
  // speed 8 to 32 at speed 16.
  EXPECT_EQ(frames, 16 + speed);
  EXPECT_EQ(G(kGlideFrame), 11);
}

TEST_F(EscortTest, VolleysStartFightersWithAZeroedBlock) {
  struct Row {
    uint32_t mode;
    bool p;
    int32_t speed_off, word_b;
  };
  // speed_off is added to the craft's own shot speed. In mode 2 that gives 0 - 1 = -1 with the
  // byte set and -20 - 10 = -30 with it clear; mode 1 gives 4 - 1 = 3 either way.
  for (const Row& row : {Row{1, true, -1, -3}, Row{1, false, -1, -3}, Row{2, true, -1, -3}, Row{2, false, -10, -1}}) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.p);
    SetMode(row.mode, row.p);
    script_angle_ = 300;
    ASSERT_NE(StartCraft(), 0u);
    // Makes the volley due on the very next call.
    SetG(kVolleyDelay, 0);
    const CodeSymbol motion =
        row.mode == 1 ? sym::WanderingTwinGun_AltMotionMode1 : sym::WanderingTwinGun_AltMotionMode2;
    // Fills the stack with rubbish first, so zeros in the start block prove that the routine wrote
    // them and did not just find them there.
    DirtyStack();
    aim_ = 33;
    Call(motion, craft_);
    ASSERT_EQ(blocks_.size(), 4u);
    std::vector<uint32_t> expected(11, 0);
    // The fighter is sent off at the angle before the step: 192 goes into the block, and the craft
    // then holds 192 + 20 = 212 for the next one.
    expected[3] = 192;
    expected[4] = craft_;
    EXPECT_EQ(blocks_[3], expected);
    // The log still holds the set-up's calls. That the fighter is entry 0 here but entry 3 of
    // blocks_ shows that the craft's parts were added as emitters and not started through this
    // routine.
    const auto started = Logged(sym::StartListedObject);
    EXPECT_EQ(started[0][0], 9u);
    EXPECT_EQ(static_cast<int32_t>(started[0][2]), 104 * kPx);
    EXPECT_EQ(G(kVolleyAngle), 212);
    const auto shot = Logged(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(shot[0][4]), G(kShotSpeed) + row.speed_off);
    EXPECT_EQ(shot[0][5], 33u);
    EXPECT_EQ(static_cast<int32_t>(shot[0][7]), row.word_b);
    // A damaged craft fires no more volleys while it follows its script.
    SetG(kDamaged, 1);
    SetG(kVolleyDelay, 0);
    Call(motion, craft_);
    EXPECT_EQ(blocks_.size(), 4u);
  }
}

// Adds an attacker and a bullet manager for the tests in which hits land. The attacker is known by
// its word at +20 and by two words whose places depend on the library.
class EscortHitTest : public EscortTest {
 protected:
  explicit EscortHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EscortTest(build) {
    attacker_ = Alloc(512);
    Poke<uint32_t>(attacker_ + 20, 7);
    // The offsets come from the build descriptor, so the same test values are found whichever
    // library is under test.
    Poke<uint32_t>(attacker_ + Build().hit_source_words.b, 0x164);
    Poke<uint32_t>(attacker_ + Build().hit_source_words.c, 0x176);
    // Large enough to hold the word at 0x48454, where a cancel leaves its mark.
    manager_ = Alloc(0x48460);
    SetWord(sym::BulletManagerPtr, manager_);
  }
  uint32_t manager_ = 0;
};

TEST_F(EscortHitTest, CraftFirstStockBreaksTheSidePartsAndSecondWrecksIt) {
  ASSERT_NE(StartCraft(), 0u);
  const uint32_t box = Alloc(100) + 24;
  // Mode 0 gives 768 in the first stock, so 767 leaves exactly 1 and must not set off the
  // break-up.
  EXPECT_EQ(GunHit(767, box), 1u);
  EXPECT_EQ(G(kStrength), 1);
  EXPECT_TRUE(Logged(sym::AwardKillScore).empty());
  log_.clear();
  SetWord(sym::RandomSeed, kSeed);
  // Damage beyond the first stock is lost: 5 against the remaining 1 still leaves the second stock
  // at its full 448.
  EXPECT_EQ(GunHit(5, box), 1u);
  EXPECT_EQ(G(kDamaged), 1);
  EXPECT_EQ(G(kStrength), 448);
  EXPECT_EQ(G(kMaxStrength), 448);
  EXPECT_EQ(Peek<uint32_t>(box + 24), 448u);
  // The killer's words are kept in the craft's work area from the first break on. The fighters
  // read them from there when the craft is destroyed.
  EXPECT_EQ(G(kKillerWord), 7);
  EXPECT_EQ(static_cast<uint32_t>(G(kKiller)), attacker_);
  EXPECT_EQ(G(kKillerValue), 0x176);
  EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], 580u);
  const auto sound = Logged(sym::PushSoundCommandB)[0];
  EXPECT_EQ(std::vector<uint32_t>(sound.begin(), sound.begin() + 4), (std::vector<uint32_t>{5, 90, 40, 32}));
  EXPECT_EQ(Count(sym::SpawnDelayedEffect), 6u);
  EXPECT_EQ(Count(sym::SetObjectTarget), 6u);
  EXPECT_EQ(Count(sym::SpawnPooledEffect), 4u);
  const auto link = Logged(sym::SetObjectTarget)[0];
  EXPECT_EQ(std::vector<uint32_t>(link.begin() + 1, link.begin() + 6),
            (std::vector<uint32_t>{1, 7, attacker_, 0x164, 0x176}));
  // Six draws: 2, 2 for each of the first three pieces, the pair before the
  // fourth, one for the fifth and one for the sixth.
  EXPECT_EQ(WordAt(sym::RandomSeed), [] {
    uint32_t s = kSeed;
    for (int i = 0; i < 10; ++i) s = s * 1103515245u + 12345u;
    return s;
  }());

  struct Row {
    uint32_t mode;
    uint32_t killer_word;
    uint32_t has_fired;
    size_t requests, cancels, end_effects, parting;
  };
  // The last column shows the parting shots: a craft that has fired leaves none, one that has not
  // leaves one in mode 0 and two in mode 2. In modes 0 and 1 a killer word of 0 brings one more
  // end effect than 7 does, and in mode 1 it also turns the request into a cancel.
  const Row rows[] = {
      {1, 7, 1, 1, 0, 0, 0}, {1, 0, 1, 0, 1, 1, 0}, {0, 7, 0, 0, 0, 1, 1}, {0, 0, 1, 0, 0, 2, 0}, {2, 7, 0, 0, 1, 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.killer_word << " " << row.has_fired);
    SetMode(row.mode, true);
    ASSERT_NE(StartCraft(), 0u);
    // Puts the craft straight into its second stock with 10 left, so that a hit of 10 brings it to
    // exactly 0.
    SetG(kDamaged, 1);
    SetG(kStrength, 10);
    SetG(kHasFired, static_cast<int32_t>(row.has_fired));
    Poke<uint32_t>(attacker_ + 20, row.killer_word);
    // The second row leaves 2 in this word, so it is cleared for each row.
    Poke<uint32_t>(manager_ + 0x48454, 0);
    log_.clear();
    EXPECT_EQ(GunHit(10), 0u);
    EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], 3110u);
    EXPECT_EQ(Logged(sym::PushSoundCommandC)[0][1], 91u);
    EXPECT_EQ(Count(sym::SpawnDelayedEffect), 10u);
    EXPECT_EQ(Count(sym::SpawnPooledEffect), 8u);
    EXPECT_EQ(Count(sym::SetRequestWord), row.requests);
    EXPECT_EQ(Count(sym::ApplyRequestWord), row.cancels);
    EXPECT_EQ(Peek<uint32_t>(manager_ + 0x48454), row.cancels ? 2u : 0u);
    EXPECT_EQ(Count(sym::SpawnEffect), row.end_effects);
    EXPECT_EQ(Count(sym::FireEnemyBullet) + Count(sym::FireEnemyBulletVariant6), row.parting);
    EXPECT_EQ(G(kDying), 1);
    EXPECT_EQ(G(kDeathTimer), 16);
    EXPECT_EQ(Peek<uint32_t>(craft_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(craft_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(G(kGunTarget)) + 8), 0u);
  }
  // A hit on a craft without strength changes nothing.
  log_.clear();
  // The strength is already 0 from the last row. This check keeps a wreck that is still counting
  // down from being scored twice.
  EXPECT_EQ(GunHit(10), 1u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(EscortTest, CraftDrawsItsBodyByStageAndItsSideParts) {
  ASSERT_NE(StartCraft(), 0u);
  // Each table gets its own simple pattern, so that a drawn position tells which entry was read.
  // Offsets are stored as pairs of signed bytes, X then Y.
  for (uint32_t i = 0; i < 24; ++i) Poke<int8_t>(Addr(sym::TwinGunBodyOffsets) + i, static_cast<int8_t>(i + 1));
  for (uint32_t i = 0; i < 24; ++i) Poke<int8_t>(Addr(sym::TwinGunGlideOffsets) + i, static_cast<int8_t>(-1 - i));
  for (uint32_t i = 0; i < 14; ++i) Poke<int8_t>(Addr(sym::TwinGunSideFrames) + i, static_cast<int8_t>(i % 7));
  for (uint32_t i = 0; i < 32; ++i) Poke<int8_t>(Addr(sym::TwinGunSidePartOffsets) + i, static_cast<int8_t>(i));
  SetG(kColour, 0x123456);
  Poke<uint32_t>(gun_ + 52, 2);   // body frame
  // The two sides read the frame table 4 entries apart, and the index wraps at its 14 entries.
  Poke<uint32_t>(gun_ + 76, 12);  // side frame: f1 5, f2 (16 mod 14 = 2) 2
  drawn_.clear();
  Call(sym::WanderingTwinGun_Draw, craft_);
  ASSERT_EQ(drawn_.size(), 8u);
  EXPECT_EQ(drawn_[0].id, 12136u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
  // Differs from the first shadow by 0x04000000, the flag that mirrors a sprite.
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x06060000u);
  EXPECT_EQ(drawn_[1].layer, 129u);
  EXPECT_EQ(drawn_[2].id, 11188u);
  // Body frame 2 uses bytes 4 and 5 of the table, which hold 5 and 6: X is 100 + 5 and Y is 120 +
  // 6 with a further 24.
  EXPECT_EQ(drawn_[2].x, 105 * kPx);
  EXPECT_EQ(drawn_[2].y, (120 + 6 + 24) * kPx);
  EXPECT_EQ(Colour(drawn_[2]), 0x123456u);
  EXPECT_EQ(drawn_[3].id, 11171u);
  // Side frame 5 uses bytes 10 and 11, which hold their own index, so X is 100 + 10 + 8 and Y is
  // 120 + 11 - 12.
  EXPECT_EQ(drawn_[3].x, (100 + 10 + 8) * kPx);
  EXPECT_EQ(drawn_[3].y, (120 + 11 - 12) * kPx);
  EXPECT_EQ(drawn_[4].id, 11168u);
  // The other side takes frame 2, whose X offset is 4, and is mirrored: the whole distance of 4 +
  // 8 is subtracted, not added.
  EXPECT_EQ(drawn_[4].x, (100 - (4 + 8)) * kPx);
  EXPECT_EQ(Header(drawn_[4]), kEntryHeader | 0x04000000u);
  EXPECT_EQ(drawn_[7].id, 11174u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 2u);  // the two shadows

  // Damaged and gliding: the glide body and the broken sides.
  SetG(kDamaged, 1);
  SetG(kMoveState, 3);
  // Glide frame 1 reads byte 2 of its own table, which holds -3, hence X 97. The body frame word
  // still holds 2 and is not used while gliding.
  SetG(kGlideFrame, 1);
  drawn_.clear();
  Call(sym::WanderingTwinGun_Draw, craft_);
  ASSERT_EQ(drawn_.size(), 6u);
  EXPECT_EQ(drawn_[2].id, 11199u);
  EXPECT_EQ(drawn_[2].x, 97 * kPx);
  EXPECT_EQ(drawn_[3].id, 11176u);
  EXPECT_EQ(Header(drawn_[4]), kEntryHeader | 0x04000000u);
}

// ---- the fighter -------------------------------------------------------------

class FighterTest : public EscortHitTest {
 protected:
  explicit FighterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EscortHitTest(build) {
    Poke<uint32_t>(craft_, 1);
    // The craft is not set up here: a bare work area is linked to its record, and a test writes
    // just the words that the fighter looks at.
    gun_ = Alloc(236);
    Poke<uint32_t>(craft_ + 2304, gun_);
    Poke<uint32_t>(craft_ + 2312, 4);
  }
  // A fighter standing at (100, 200) in its firing state, its shot due.
  uint32_t StartFiringFighter() {
    if (StartFighter() == 0) return 0;
    // Skips the braking phase. The shot timer is already at 0 and the speed is 0, so the next
    // update fires from the known position.
    SetF(kFighterState, 1);
    SetF(kFighterTimer, 0);
    SetF(kFighterSpeed, 0);
    SetF(kFighterX, 100 * kPx);
    SetF(kFighterY, 200 * kPx);
    return work_;
  }
};

TEST_F(FighterTest, SetUpByModeAndSeed) {
  struct Row {
    uint32_t mode;
    int32_t strength, timer, period, shots, bursts;
  };
  // Mode 3 starts without strength but otherwise takes the values of mode 0.
  for (const Row& row :
       {Row{0, 512, 24, 3, 3, 3}, Row{1, 512, 8, 8, 2, 3}, Row{2, 512, 0, 3, 8, 1}, Row{3, 0, 24, 3, 3, 3}}) {
    SCOPED_TRACE(row.mode);
    SetMode(row.mode, true);
    SetWord(sym::RandomSeed, kSeed);
    ASSERT_NE(StartFighter(), 0u);
    EXPECT_EQ(F(kFighterStrength), row.strength);
    // The starting strength is stored twice, at +36 to be worn down and at +40 as the full amount.
    // The shots are kept in the same way at +108 and +112.
    EXPECT_EQ(F(40), row.strength);
    EXPECT_EQ(F(kFighterTimer), row.timer);
    EXPECT_EQ(F(kFighterPeriod), row.period);
    EXPECT_EQ(F(kFighterShots), row.shots);
    EXPECT_EQ(F(112), row.shots);
    EXPECT_EQ(F(kFighterBursts), row.bursts);
    EXPECT_EQ(F(kFighterMode), static_cast<int32_t>(row.mode));
    // The first draw gives a speed from 16 to 24, the third a starting frame from 0 to 4. The
    // second draw is used up in between, so leaving it out would shift the frame.
    EXPECT_EQ(F(kFighterSpeed), 16 + static_cast<int32_t>(Draw16(kSeed, 1) % 9));
    EXPECT_EQ(F(kFighterFrame), static_cast<int32_t>(Draw16(kSeed, 3) % 5));
    EXPECT_EQ(WordAt(sym::RandomSeed), [] {
      uint32_t s = kSeed;
      for (int i = 0; i < 3; ++i) s = s * 1103515245u + 12345u;
      return s;
    }());
    // The parent is remembered by its work area and not by its record, which is how a record that
    // was reused can be noticed later.
    EXPECT_EQ(static_cast<uint32_t>(F(kFighterParent)), gun_);
    EXPECT_EQ(F(4), static_cast<int32_t>(object_));
    EXPECT_EQ(F(kFighterX), 90 * kPx);
    EXPECT_EQ(F(kFighterDirection), 256);
    EXPECT_EQ(F(kFighterAim), 256);
    // Start put 1 here. The fighter clears its score link, whereas the craft keeps its own.
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    const uint32_t entry = static_cast<uint32_t>(F(kFighterTarget));
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);  // left unarmed
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    const uint32_t box = Peek<uint32_t>(entry + 28);
    EXPECT_EQ((std::vector<uint32_t>{Peek<uint32_t>(box + 24), Peek<uint32_t>(box + 28), Peek<uint32_t>(box + 32),
                                     Peek<uint32_t>(box + 44), Peek<uint32_t>(box + 60)}),
              (std::vector<uint32_t>{1, 1, 28, 14, work_ + 8}));
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::EscortFighter_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EscortFighter_OnRelease));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
  }
  // Without a hit target the fighter is enlisted at once.
  hit_entries_fail_ = true;
  StartFighter();
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

TEST_F(FighterTest, BurstsWithItsCraftAndHandsOnTheKillOnlyWhenItWasDestroyed) {
  struct Row {
    const char* name;
    uint32_t fate, killer_word;
    bool craft_gone;
    size_t links, end_effects;
    bool disarmed;
  };
  // The fate is the craft's kDying word. Just the two destroyed rows pass on the killer and switch
  // off the hit target; a craft that left or vanished still takes the fighter with it.
  const Row rows[] = {
      {"destroyed by a chaining player", 1, 7, false, 1, 0, true},
      {"destroyed", 1, 0, false, 1, 1, true},
      {"left the screen", 2, 0, false, 0, 0, false},
      {"gone, its record reused", 0, 0, true, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(StartFighter(), 0u);
    const uint32_t entry = static_cast<uint32_t>(F(kFighterTarget));
    // The set-up leaves the target off, so it is switched on here; otherwise switching it off
    // could not be seen.
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(gun_ + kDying, row.fate);
    Poke<uint32_t>(gun_ + kKillerWord, row.killer_word);
    Poke<uint32_t>(gun_ + kKiller, 0xAB);
    Poke<uint32_t>(gun_ + kKillerValue, 0xCD);
    // Gives the craft's record a different work area, as when another object has taken it over.
    // The fighter's saved parent no longer matches, although the old area still says that nothing
    // happened.
    if (row.craft_gone) Poke<uint32_t>(craft_ + 2304, Alloc(64));
    log_.clear();
    SetWord(sym::RandomSeed, kSeed);
    UpdateFighter();
    EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
    EXPECT_EQ(Count(sym::SpawnPooledEffect), 4u);
    EXPECT_EQ(Count(sym::SpawnDelayedEffect), 2u);
    const auto links = Logged(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), row.links);
    if (!links.empty()) {
      // The word at +216 is never written by the craft: it goes on as 0.
      EXPECT_EQ(std::vector<uint32_t>(links[0].begin() + 1, links[0].begin() + 6),
                (std::vector<uint32_t>{0, row.killer_word, 0xAB, 0, 0xCD}));
    }
    EXPECT_EQ(Count(sym::SpawnEffect), row.end_effects);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), row.disarmed ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::RandomSeed), kSeed * 1103515245u + 12345u);
    EXPECT_TRUE(Logged(sym::AwardKillScore).empty());
    // The next row's fighter takes its parent from this pointer, so the real work area must be put
    // back.
    Poke<uint32_t>(craft_ + 2304, gun_);
  }
}

TEST_F(FighterTest, BrakesFiresItsBurstsAndLeaves) {
  SetMode(0, true);
  SetWord(sym::RandomSeed, kSeed);
  ASSERT_NE(StartFighter(), 0u);
  // Replaces the random starting speed, on which the length of the braking depends.
  SetF(kFighterSpeed, 16);
  SetF(kFighterX, 100 * kPx);
  SetF(kFighterY, 200 * kPx);
  aim_ = 300;
  int frames = 0;
  while (F(kFighterState) == 0 && frames < 100) {
    UpdateFighter();
    ++frames;
  }
  // The aim needs just 11 of these frames: from 256 to 300 is 44, at 4 a frame. It then stays on
  // the player's 300 while the braking goes on.
  EXPECT_EQ(frames, 14);
  EXPECT_EQ(F(kFighterAim), 300);  // turned 4 a frame until it reached the player
  // Nine shots on every eighth frame, a 17-frame pause after each burst.
  log_.clear();
  std::vector<uint32_t> shot_frames;
  for (uint32_t f = 0; f < 200 && F(kFighterState) != 2; ++f) {
    SetWord(sym::StageFrameCounter, f);
    // Speed and position are put back on each frame, so the fighter neither drifts nor leaves the
    // screen while its shots are counted.
    SetF(kFighterSpeed, 0);
    SetF(kFighterX, 100 * kPx);
    SetF(kFighterY, 200 * kPx);
    const size_t before = Count(sym::FireEnemyBulletChecked);
    UpdateFighter();
    if (Count(sym::FireEnemyBulletChecked) > before) shot_frames.push_back(f);
  }
  // The pause after the shot on frame 16 covers frames 24 and 32, so the next multiple of eight
  // that can fire is 40.
  EXPECT_EQ(shot_frames, (std::vector<uint32_t>{0, 8, 16, 40, 48, 56, 80, 88, 96}));
  const auto shots = Logged(sym::FireEnemyBulletChecked);
  EXPECT_EQ(shots[0][1], 67u);
  EXPECT_EQ(shots[0][4], 5u);
  EXPECT_EQ(F(kFighterState), 2);
  // It leaves half a turn away from its aim: 300 - 256 = 44. The mask brings aims below 256 back
  // into the range 0 to 511.
  EXPECT_EQ(F(kFighterDirection), (F(kFighterAim) - 256) & 511);
  // Leaving: faster every frame.
  const int32_t speed = F(kFighterSpeed);
  // A frame that is no multiple of eight, to show that the gain in speed does not follow the
  // rhythm of the shots.
  SetWord(sym::StageFrameCounter, 3);
  UpdateFighter();
  EXPECT_EQ(F(kFighterSpeed), speed + 1);
}

TEST_F(FighterTest, ModeOneBulletsTakeTheNearestDirectionTwoOn) {
  SetMode(1, true);
  // The aim is rounded to the nearest of 32 directions 16 apart, then moved on by two of them. 7
  // rounds to 0 and gives 32, 8 rounds to 16 and gives 48, and 504 rounds up to 512, which wraps
  // to 0. 260 rounds to 256 and gives 288.
  for (const auto& [aim, angle] : {std::pair{0u, 32u}, {504u, 32u}, {7u, 32u}, {8u, 48u}, {260u, 288u}}) {
    SCOPED_TRACE(aim);
    ASSERT_NE(StartFiringFighter(), 0u);
    aim_ = aim;
    UpdateFighter();
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0][1], 35u);
    EXPECT_EQ(static_cast<int32_t>(shots[0][4]), -30);
    EXPECT_EQ(shots[0][5], angle);
    EXPECT_EQ((std::vector<uint32_t>{shots[0][6], shots[0][7]}), (std::vector<uint32_t>{8, 64}));
  }
}

TEST_F(FighterTest, HitsEndItOnlyWithStrength) {
  ASSERT_NE(StartFighter(), 0u);
  // 511 of the fighter's 512 leaves 1, so the next hit of 1 ends it exactly at 0.
  EXPECT_EQ(FighterHit(511), 1u);
  EXPECT_TRUE(enlisted_.empty());
  EXPECT_EQ(FighterHit(1), 0u);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
  EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], 180u);
  EXPECT_EQ(Count(sym::SetObjectTarget), 0u);  // its craft goes on
  log_.clear();
  // The fighter is enlisted but its work area still exists, so a late hit must neither score nor
  // explode again.
  EXPECT_EQ(FighterHit(1), 1u);
  EXPECT_TRUE(log_.empty());
}

TEST_F(FighterTest, DrawsSeventeenDirectionsMirrored) {
  ASSERT_NE(StartFighter(), 0u);
  // 17 directions with 5 frames each and 2 offset bytes a frame make 170 bytes.
  for (uint32_t i = 0; i < 170; ++i)
    Poke<int8_t>(Addr(sym::EscortFighterDirectionOffsets) + i, static_cast<int8_t>(i % 9));
  SetF(kFighterFrame, 1);
  SetF(kFighterX, 100 * kPx);
  SetF(kFighterY, 200 * kPx);
  struct Row {
    uint32_t aim, d;
    bool mirrored;
  };
  // The direction is (aim + 8) / 16, and values from 16 up use 32 minus it, mirrored. 247 gives
  // 15, 248 gives 16, and 264 gives 17, which becomes 15 mirrored.
  for (const Row& row : {Row{232, 15, false}, Row{247, 15, false}, Row{248, 16, true}, Row{263, 16, true},
                         Row{264, 15, true}, Row{279, 15, true}}) {
    SCOPED_TRACE(row.aim);
    SetF(kFighterAim, static_cast<int32_t>(row.aim));
    drawn_.clear();
    Call(sym::EscortFighter_Draw, object_);
    ASSERT_EQ(drawn_.size(), 5u);
    // Direction 15 with frame 1 is entry 76. Its X offset is byte 152, which the pattern fills
    // with 152 % 9 = 8, so the sprite lies at 108, or at 92 when mirrored.
    const uint32_t i = 5 * row.d + 1;
    EXPECT_EQ(drawn_[3].id, 11210 + i);
    const int32_t dx = static_cast<int32_t>(i * 2 % 9) * kPx;
    EXPECT_EQ(drawn_[3].x, row.mirrored ? 100 * kPx - dx : 100 * kPx + dx);
    EXPECT_EQ(Header(drawn_[3]), kEntryHeader | (row.mirrored ? 0x04000000u : 0));
    EXPECT_EQ(drawn_[0].id, 384u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2070000u);
    EXPECT_EQ(Colour(drawn_[1]), 0x00FF0000u);
    EXPECT_EQ(Header(drawn_[4]), kEntryHeader | 0x2210000u | 128u << 8);
  }
}

// ---- the libraries -----------------------------------------------------------

class EscortBuildTest : public FighterTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Passes the suite's parameter down the chain of fixtures, so that all the set-up above is done
  // for the library under test.
  EscortBuildTest() : FighterTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

TEST_P(EscortBuildTest, EveryLibraryRegistersTheCraftAndItsFighters) {
  for (CodeSymbol s :
       {sym::WanderingTwinGun_Init, sym::WanderingTwinGun_AltMotionMode0, sym::WanderingTwinGun_AltMotionMode1,
        sym::WanderingTwinGun_Update, sym::WanderingTwinGun_AnimEvent, sym::WanderingTwinGun_Draw,
        sym::WanderingTwinGun_OnHit, sym::WanderingTwinGun_AltMotionMode2, sym::EscortFighter_Init,
        sym::EscortFighter_Update, sym::EscortFighter_Draw, sym::EscortFighter_OnHit, sym::EscortFighter_Explode,
        sym::RecordBoxHit, sym::ReleaseFireHolder}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

TEST_P(EscortBuildTest, FighterShotsAndEndsByLibrary) {
  // With the player-state byte clear the base fires through the family
  // (speed 5 only with the byte set); the others make the bullet
  // themselves at speed 5 whatever the byte.
  SetMode(0, false);
  ASSERT_NE(StartFiringFighter(), 0u);
  // In mode 0 the fighter fires on frames divisible by eight, so the counter must hold such a
  // value for this one update to shoot.
  SetWord(sym::StageFrameCounter, 8);
  UpdateFighter();
  if (Base()) {
    ASSERT_EQ(Count(sym::FireEnemyBulletChecked), 1u);
    EXPECT_EQ(static_cast<int32_t>(Logged(sym::FireEnemyBulletChecked)[0][4]), -40);
    EXPECT_EQ(Count(sym::AllocBullet), 0u);
  } else {
    EXPECT_EQ(Count(sym::FireEnemyBulletChecked), 0u);
    const auto bullets = Logged(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0][0], 67u);
    EXPECT_EQ(bullets[0][3], 5u);
    EXPECT_EQ(Count(sym::CopyBulletTemplate), 1u);
    // Held back by the no-fire word alone.
    SetWord(sym::NoFireTimer, 1);
    // Puts the state and the shots back, and the counter still holds 8, so the fighter could shoot
    // again but for the timer word.
    SetF(kFighterState, 1);
    SetF(kFighterShots, 3);
    UpdateFighter();
    EXPECT_EQ(Count(sym::AllocBullet), 1u);
    SetWord(sym::NoFireTimer, 0);
  }

  // Mode 1's bullet in the other libraries: marked and given both words
  // as they stand.
  SetMode(1, false);
  ASSERT_NE(StartFiringFighter(), 0u);
  UpdateFighter();
  if (Base()) {
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{shots[0][1], shots[0][6], shots[0][7]}), (std::vector<uint32_t>{35, 8, 64}));
  } else {
    ASSERT_EQ(Count(sym::AllocBullet), 1u);
    const uint32_t bullet = bullets_.back();
    EXPECT_EQ(Peek<uint8_t>(bullet), 2u);
    // The same 8 and 64 that the base passes as arguments; here the fighter's routine stores them
    // in the bullet itself as half words.
    EXPECT_EQ(Peek<uint16_t>(bullet + 18), 8u);
    EXPECT_EQ(Peek<uint16_t>(bullet + 20), 64u);
  }

  // The explosion's depth, and the short calls of the library with its
  // own score and target routines.
  SetMode(0, true);
  ASSERT_NE(StartFighter(), 0u);
  // Written after the start, so that the very next update sees a destroyed craft and explodes.
  Poke<uint32_t>(gun_ + kDying, 1);
  Poke<uint32_t>(gun_ + kKillerWord, 0);
  Poke<uint32_t>(gun_ + kKiller, 0xAB);
  UpdateFighter();
  const auto effects = Logged(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0][1], GetParam()->end_effect_value);
  const auto link = Logged(sym::SetObjectTarget);
  ASSERT_EQ(link.size(), 1u);
  // This library's target routine takes no killer word, so the killer's address moves up one
  // place.
  if (GetParam() == &kSelaNormalBuild) {
    EXPECT_EQ(std::vector<uint32_t>(link[0].begin() + 1, link[0].begin() + 3), (std::vector<uint32_t>{0, 0xAB}));
  } else {
    EXPECT_EQ(std::vector<uint32_t>(link[0].begin() + 1, link[0].begin() + 4), (std::vector<uint32_t>{0, 0, 0xAB}));
  }
  // Brings the craft back, since the next fighter has to end by a hit and not with its craft.
  Poke<uint32_t>(gun_ + kDying, 0);
  ASSERT_NE(StartFighter(), 0u);
  const uint32_t hit = Words({0, 600, attacker_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::EscortFighter_OnHit, hit, 0u, work_), 0u);
  const auto score = Logged(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  // The score routine of the same library is not given the object, so the hit comes first.
  if (GetParam() == &kSelaNormalBuild) {
    EXPECT_EQ((std::vector<uint32_t>{score[0][0], score[0][1]}), (std::vector<uint32_t>{hit, 180}));
  } else {
    EXPECT_EQ((std::vector<uint32_t>{score[0][0], score[0][1], score[0][2]}),
              (std::vector<uint32_t>{object_, hit, 180}));
  }
}

TEST_P(EscortBuildTest, CraftHitsKeepTheLibrarysAttackerWordsAndTheGlideShotsByLibrary) {
  // Cleared before the heaps are emptied, so the record does not go on naming a work area that no
  // longer exists.
  Poke<uint32_t>(craft_ + 2304, 0);
  SetMode(2, false);
  FreeHeaps();
  gun_ = Alloc(236);
  Poke<uint32_t>(craft_ + 2304, gun_);
  // The craft's work area points back to its record. The set-up is not run here, so the link is
  // made by hand; the hit routine has to find the record to store the attacker's words at +2328
  // and +2332.
  Poke<uint32_t>(gun_, craft_);
  SetG(kStrength, 10);
  SetG(kDamaged, 1);
  SetG(kHasFired, 1);
  SetG(kGunTarget, static_cast<int32_t>(NewHitArea(2)));
  log_.clear();
  EXPECT_EQ(GunHit(10), 0u);
  EXPECT_EQ(Peek<uint32_t>(craft_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(craft_ + 2332), 0x176u);
  EXPECT_EQ(G(kKillerValue), 0x176);

  // Mode 2's glide pair: with the byte clear the base's slower pair through
  // the family; the others' faster pair made directly.
  SetG(kDying, 0);
  // The wreck above has emptied the motion slot, so the state is set by hand and the motion
  // routine called directly.
  SetG(kMoveState, 3);
  SetG(kShotSpeed, 0);
  SetG(kGlideDelay, 5);
  SetWord(sym::StageFrameCounter, 32);
  log_.clear();
  aim_ = 100;
  Call(sym::WanderingTwinGun_AltMotionMode2, craft_);
  if (Base()) {
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ((std::vector<uint32_t>{shots[0][1], shots[0][4], shots[0][5], shots[0][6], shots[0][7]}),
              (std::vector<uint32_t>{18, static_cast<uint32_t>(-19), 142, 6, 85}));
  } else {
    const auto bullets = Logged(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 2u);
    // The first bullet flies 16 beside the aim of 100, the second straight along it.
    EXPECT_EQ((std::vector<uint32_t>{bullets[0][0], bullets[0][3], bullets[0][4]}),
              (std::vector<uint32_t>{18, static_cast<uint32_t>(-28), 116}));
    EXPECT_EQ((std::vector<uint32_t>{bullets[1][0], bullets[1][3], bullets[1][4]}),
              (std::vector<uint32_t>{15, static_cast<uint32_t>(-30), 100}));
  }
}

// Every library sets the craft up and runs its mode 0 and 1 motions with
// the base values; with the byte clear the base takes its slower ones, the
// others those of the byte set, and make the checked shots from the pool.
TEST_P(EscortBuildTest, CraftSetUpAndMotionShotsByLibrary) {
  struct Row {
    uint32_t mode;
    int32_t strength, shot_speed, volleys, burst_size, burst_period, wait_period;
  };
  const Row base_rows[] = {{0, 768, -6, 0, 1, 30, 58}, {2, 1280, -20, 17, 0, 0, 64}};
  const Row other_rows[] = {{0, 768, -6, 0, 3, 20, 48}, {2, 1280, 0, 20, 0, 0, 64}};
  // The conditional stays an array, which the loop needs, because both tables have the same
  // length. With different lengths it would become a pointer and the loop would not compile.
  for (const Row& row : Base() ? base_rows : other_rows) {
    SCOPED_TRACE(row.mode);
    SetMode(row.mode, false);
    ASSERT_NE(StartCraft(), 0u);
    EXPECT_EQ(G(kStrength), row.strength);
    EXPECT_EQ(G(kHull), 448);
    EXPECT_EQ(G(kShotSpeed), row.shot_speed);
    EXPECT_EQ(G(kVolleysLeft), row.volleys);
    EXPECT_EQ(G(kBurstSize), row.burst_size);
    EXPECT_EQ(G(kBurstPeriod), row.burst_period);
    EXPECT_EQ(G(kWaitPeriod), row.wait_period);
  }

  // Mode 0: a burst's shot, then a glide's aimed shot.
  SetMode(0, false);
  ASSERT_NE(StartCraft(), 0u);
  // Makes the burst due at once. Two calls still give a single shot, in the libraries with bursts
  // of three as well.
  SetG(kBurstDelay, 0);
  aim_ = 90;
  log_.clear();
  bullets_.clear();
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  if (Base()) {
    const auto shots = Logged(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{shots[0][1], shots[0][4], shots[0][5]}),
              (std::vector<uint32_t>{61, static_cast<uint32_t>(-10), 90}));
  } else {
    EXPECT_EQ(Logged(sym::FireEnemyBulletChecked).size(), 0u);
    const auto bullets = Logged(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{bullets[0][0], bullets[0][3], bullets[0][4]}), (std::vector<uint32_t>{61, 0, 90}));
    EXPECT_EQ(Logged(sym::CopyBulletTemplate).size(), 1u);
  }
  // Enters the wait with one frame left, so this single call chooses the glide and fires its aimed
  // shot.
  SetG(kMoveState, 2);
  SetG(kWaitDelay, 1);
  aim_ = 70;
  log_.clear();
  bullets_.clear();
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  EXPECT_EQ(G(kMoveState), 3);
  EXPECT_EQ(G(kHasFired), 1);
  if (Base()) {
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    // With the byte clear the base fires 10 slower than the craft's shot speed, -6 - 10 = -16, and
    // one bullet where the others make three.
    EXPECT_EQ((std::vector<uint32_t>{shots[0][1], shots[0][4], shots[0][5], shots[0][6], shots[0][7]}),
              (std::vector<uint32_t>{18, static_cast<uint32_t>(-16), 70, 1, 5}));
  } else {
    EXPECT_EQ(Logged(sym::FireEnemyBullet).size(), 0u);
    const auto bullets = Logged(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{bullets[0][0], bullets[0][3], bullets[0][4]}),
              (std::vector<uint32_t>{18, static_cast<uint32_t>(-6), 70}));
    EXPECT_EQ(Peek<uint8_t>(bullets_[0]), 2u);
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 18), 3u);
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 20), 5u);
  }

  // The damaged craft's aimed shot while it follows its script, as its wait
  // runs out: the base's slower one of two bullets with the byte clear, the
  // others' three bullets at the shot speed made from the pool.
  SetG(kMoveState, 0);
  SetG(kDamaged, 1);
  // The glide shot above has already set this word, so it is cleared to show that the damaged
  // craft's shot sets it too.
  SetG(kHasFired, 0);
  SetG(kWaitDelay, 0);
  aim_ = 50;
  log_.clear();
  bullets_.clear();
  Call(sym::WanderingTwinGun_AltMotionMode0, craft_);
  // The wait starts over from the period of the library: 58 for the base's slower values, 48 for
  // the others.
  EXPECT_EQ(G(kWaitDelay), Base() ? 58 : 48);
  EXPECT_EQ(G(kHasFired), 1);
  if (Base()) {
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(std::vector<uint32_t>(shots[0].begin(), shots[0].begin() + 9),
              (std::vector<uint32_t>{craft_, 18, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(104 * kPx),
                                     static_cast<uint32_t>(-21), 50, 2, 5, 0}));
  } else {
    EXPECT_EQ(Logged(sym::FireEnemyBullet).size(), 0u);
    const auto bullets = Logged(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{bullets[0][0], bullets[0][1], bullets[0][2], bullets[0][3], bullets[0][4]}),
              (std::vector<uint32_t>{18, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(104 * kPx),
                                     static_cast<uint32_t>(-6), 50}));
    EXPECT_EQ(Peek<uint8_t>(bullets_[0]), 2u);
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 18), 3u);
    EXPECT_EQ(Peek<uint16_t>(bullets_[0] + 20), 5u);
  }

  // Mode 1's glide shot goes through the sixth variant everywhere.
  SetMode(1, false);
  ASSERT_NE(StartCraft(), 0u);
  // Unlike mode 0, this state needs no wait run down first: one call is enough for the shot.
  SetG(kMoveState, 2);
  aim_ = 70;
  log_.clear();
  Call(sym::WanderingTwinGun_AltMotionMode1, craft_);
  const auto glide = Logged(sym::FireEnemyBulletVariant6);
  ASSERT_EQ(glide.size(), 1u);
  EXPECT_EQ((std::vector<uint32_t>{glide[0][1], glide[0][4], glide[0][5], glide[0][6], glide[0][7]}),
            (std::vector<uint32_t>{61, static_cast<uint32_t>(-16), 70, 5, 24}));
}

INSTANTIATE_TEST_SUITE_P(Builds, EscortBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
