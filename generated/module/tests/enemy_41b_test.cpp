// The six-legged walker through its entries: the set-up by game mode and
// player-state byte (and without a work area or hit entry), the hit routine
// with its guard and bullet cancel per library, the script events, the
// release with a full queue, the frame's tint, exit and legs, the
// destruction's timeline (with a full piece ring), the attacks' fans and
// bullets per library, and the drawing with the arm curve checked against
// a plain cubic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace enemy_41b_test {

// Positions are 16.16 fixed point, so kPx is one pixel and 120 * kPx is 0x780000. Offsets written
// in hex use the same scale: 0x180000 is 24 pixels and 0x28000 is two and a half.
constexpr int32_t kPx = 0x10000;
// Tests that check random draws store this seed, replay the steps with NextSeed and compare the
// final word. One draw too many or too few in the walker therefore shows up even where the drawn
// value itself is not checked.
constexpr uint32_t kSeed = 0x2468ACE1;

// Work words.
enum WalkerWord : uint32_t {
  // These are byte offsets into the work area that NewWalker returns, not word indexes. Entries
  // that head an array are used with a stride added by the test, such as kLegPhases + 4 * i.
  kX = 4,
  kY = 8,
  kYOffset = 16,
  kSpeed = 20,
  kHeading = 24,
  kAttackState = 40,
  kWaitCountdown = 44,
  kWaitPeriod = 48,
  kShotPeriod = 56,
  kBurstCounter = 60,
  kBurstSize = 64,
  kSideCounter = 68,
  kFanCountdown = 80,
  kFanPeriod = 84,
  kFans = 88,
  kFanCount = 96,
  kFanSpeed = 100,
  kVolleyPeriod = 108,
  kVolleyShotPeriod = 116,
  kVolleySize = 124,
  kSecondDelay = 128,
  kSecondPeriod = 140,
  kArmValue = 148,
  kSecondSpread = 156,
  kVolleySide = 164,
  kHitPoints = 220,
  kFullHitPoints = 228,
  // Four records of 12 bytes. The set-up leaves 2 in the first two words of each, the second being
  // the period, and the third word counts the frame the part has opened to.
  kGauges = 232,
  kLegPhases = 288,
  kGaugeStates = 312,
  kTint = 356,
  kFlash = 360,
  kSeen = 364,
  kLayer = 368,
  kGuard = 372,
  kEntry = 376,
  // Three records, 72 bytes apart. The first word is the phase, the word at +8 its current value
  // and the word at +12 the phase before the latest step.
  kSwings = 380,
  // The body's past positions, x then y, 8 bytes an entry with the newest first. The 78 entries
  // fill the space up to the arms: 1316 + 78 * 8 = 1940.
  kTrail = 1316,
  kArms = 1940,
  kDeathPhase = 4332,
  kDeathTimer = 4336,
  kExitState = 4360,
  kExitCountdown = 4364,
  kScorerTag = 4368,
  kScorer = 4372,
  // Two words copied from the scorer at the fatal hit; the second is at 4380, just below the game
  // mode.
  kCounters = 4376,
  kGameMode = 4384,
};
// Stride between the two arm records. 1940 + 2 * 1196 = 4332, which is where the death phase
// begins, so a change to this size has to move every later offset with it.
constexpr uint32_t kArmSize = 1196;

class WalkerTest : public EnemyTest {
 protected:
  // Replaces the routines around the walker with doubles, so that a test sees what the walker asks
  // for without running spawners, bullets or the script. The doubles read the fixture's members
  // through this at the time of the call, so a test may change aim_ or a failure flag at any
  // moment and the next call follows it.
  explicit WalkerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    FreeHeaps();
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      asked_boxes_ = static_cast<uint32_t>(c.r3);
      c.r3 = entry_fails_ ? 0 : NewHitArea(1);
    });
    for (CodeSymbol s : {sym::SpawnDelayedEffect, sym::SpawnLayerSprite, sym::SpawnEffect, sym::SpawnPooledEffect}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& c, uint8_t*) {
        // A record of 0 stands for a full effect or piece ring. The request is still added to
        // spawned_, so tests can tell a spawn that was refused from one that was never asked for.
        const uint32_t record = spawns_fail_ ? 0 : Alloc(200);
        // An item stands at 80 pixels.
        if (record != 0 && Addr(s) == Addr(sym::SpawnLayerSprite)) Poke<uint32_t>(record + 8, 0x00500000);
        // The spawn position is passed in shared words rather than registers, and the next spawn
        // overwrites them. They are copied here, during the call, because after a frame only the
        // last position would be left.
        const uint32_t words = Addr(sym::CreationWords);
        spawned_.push_back({Addr(s), static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), record,
                            static_cast<int32_t>(Peek<uint32_t>(words)),
                            static_cast<int32_t>(Peek<uint32_t>(words + 8))});
        c.r3 = record;
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = Alloc(216); });
    // These are registered without a body of their own; the tests look only at their arguments,
    // through CallsOf. A test that needs a return value or a look at memory during the call
    // registers its own double over the one here.
    for (CodeSymbol s :
         {sym::ScriptInterpreter, sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
          sym::PushSoundCommandC, sym::AwardKillScore, sym::ApplyLayerScroll, sym::SetRequestWord,
          sym::ApplyRequestWord, sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant5,
          sym::FireEnemyBulletAlt, sym::CopyBulletTemplate, sym::StartListedObject}) {
      RegisterRoutine(ThisImage(), s);
    }
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
    Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);  // no draw layer override
  }

  // A walker set up at (120, 100) pixels; its work area.
  uint32_t NewWalker(uint32_t mode = 0, bool byte = true, uint32_t plane = 2) {
    // Row loops call this many times on the one object_, so the heaps are freed first and each
    // set-up gets a fresh work area. An offset kept from an earlier walker must not be used after
    // the next call.
    FreeHeaps();
    SetMode(mode, byte);
    // The set-up takes the spawn point from these object words and copies it to kX and kY. After
    // that the tests move the walker through its work area, not through the object.
    Poke<uint32_t>(object_ + 32, 120 * kPx);
    Poke<uint32_t>(object_ + 36, 100 * kPx);
    Poke<uint32_t>(object_ + 100, plane);
    Call(sym::Enemy41BInit, object_);
    return Peek<uint32_t>(object_ + 2304);
  }
  // The word at +112 is zero while the walker lives and becomes nonzero once it has been listed to
  // leave. Loops that run a walker to its end use this as their stop condition.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  // Builds the eight-word hit record, with the damage in its second word and the scorer in its
  // third, and passes it to the hit routine as the collision code would. A scorer of 0 means a hit
  // that no player record is credited with. NewWalker leaves the guard at 256, so a test that
  // wants damage must clear kGuard first.
  uint32_t Hit(uint32_t damage, uint32_t scorer) {
    const uint32_t hit = Words({0, damage, scorer, 0, 0, 0, 0, 0});
    return Call<uint32_t>(sym::Enemy41BHitRoutine, hit, 0u, object_);
  }
  // Publishes a bullet manager through its global pointer. The fatal hit leaves its direct cancel
  // out while that pointer is 0, so tests of the cancel need this call before the hit.
  uint32_t NewManager() {
    const uint32_t manager = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager);
    return manager;
  }
  size_t SpawnsOf(CodeSymbol s) {
    const uint32_t routine = Addr(s);
    return static_cast<size_t>(
        std::count_if(spawned_.begin(), spawned_.end(), [routine](const Spawned& x) { return x.routine == routine; }));
  }

  // One request to a spawner, kept in call order. The record's own words are filled in by the
  // walker after the spawner returns, so tests read them later through the record address and not
  // from here.
  struct Spawned {
    uint32_t routine;  // the spawner's address
    uint32_t kind;
    int32_t layer;
    uint32_t record;
    int32_t x, y;  // the spawn position words at the call
  };
  std::vector<Spawned> spawned_;
  uint32_t asked_boxes_ = 0, aim_ = 200;
  bool entry_fails_ = false, spawns_fail_ = false;
};

// ---- set-up ------------------------------------------------------------------

TEST_F(WalkerTest, TheSetUpTakesItsModeAndPlayerStateValues) {
  // One row holds the words a mode and player-state byte should give. The byte changes nothing in
  // the first burst and fan words of modes 0 and 1, but it does change the volley size in mode 0,
  // the hit points in mode 1 and nearly the whole attack timing in mode 2.
  struct Row {
    uint32_t mode;
    bool byte;
    int32_t hit_points, wait, wait_period, shot_period, burst, fan_countdown, fan_period, fans;
    int32_t volley_shot_period, volley_size, second_period, arm_value;
    CodeSymbol attack;
    int draws;
  };
  // Mode 3 lies beyond the modes the set-up has values for: its words stay 0, it gets no attack
  // routine and no random draw is taken, while the update, draw and release routines are still
  // installed.
  const Row rows[] = {
      {0, true, 15872, 32, 1, 3, 2, 8, 16, 3, 2, 6, 7, 4, sym::Enemy41BAttackA, 3},
      {0, false, 15872, 32, 1, 3, 2, 8, 16, 3, 2, 3, 9, 2, sym::Enemy41BAttackA, 3},
      {1, true, 15360, 32, 1, 3, 3, 8, 16, 2, 4, 3, 0, 0, sym::Enemy41BAttackB, 2},
      {1, false, 13360, 32, 1, 3, 3, 8, 16, 2, 4, 3, 0, 0, sym::Enemy41BAttackB, 2},
      {2, true, 15360, 32, 1, 3, 3, 8, 16, 2, 4, 3, 0, 0, sym::Enemy41BAttackC, 2},
      {2, false, 13360, 64, 9, 11, 2, 48, 32, 2, 4, 3, 0, 0, sym::Enemy41BAttackC, 2},
      {3, true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, sym::Enemy41BAttackA, 0},
  };
  SetWord(sym::DifficultyLevel, 0x50);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << r.byte);
    // The object is reused from row to row, so the attack routine is cleared by hand. Without this
    // the mode 3 row would find the routine of the row before it and not the zero it expects.
    Poke<uint32_t>(object_ + 72, 0);
    SetWord(sym::RandomSeed, kSeed);
    const uint32_t w = NewWalker(r.mode, r.byte);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(SW(w, kHitPoints), r.hit_points);
    EXPECT_EQ(SW(w, kFullHitPoints), r.hit_points);
    EXPECT_EQ(SW(w, kWaitCountdown), r.wait);
    EXPECT_EQ(SW(w, kWaitPeriod), r.wait_period);
    EXPECT_EQ(SW(w, kShotPeriod), r.shot_period);
    EXPECT_EQ(SW(w, kBurstSize), r.burst);
    EXPECT_EQ(SW(w, kFanCountdown), r.fan_countdown);
    EXPECT_EQ(SW(w, kFanPeriod), r.fan_period);
    EXPECT_EQ(SW(w, kFans), r.fans);
    EXPECT_EQ(SW(w, kVolleyShotPeriod), r.volley_shot_period);
    EXPECT_EQ(SW(w, kVolleySize), r.volley_size);
    EXPECT_EQ(SW(w, kSecondPeriod), r.second_period);
    EXPECT_EQ(SW(w, kArmValue), r.arm_value);
    // For modes 1 and 2 this is 48 - 10 = 38, with the difficulty level stored as 0x50 above the
    // loop. Modes 0 and 3 leave the word at 0.
    EXPECT_EQ(SW(w, kVolleyPeriod), r.mode == 1 || r.mode == 2 ? 48 - 0x0A : 0);
    EXPECT_EQ(SW(w, kSecondDelay), r.mode == 0 ? 64 : 0);
    EXPECT_EQ(SW(w, kSecondDelay + 4), r.mode == 0 ? 16 : 0);  // its period
    EXPECT_EQ(SW(w, kSecondSpread), r.mode == 0 ? 192 : 0);
    EXPECT_EQ(SW(w, kGuard), r.mode < 3 ? 256 : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.attack) : 0u);
    EXPECT_EQ(W(w, kGameMode), r.mode);
    // The inline draws: the first picks the burst side, the last the
    // volley side.
    uint32_t seed = kSeed;
    std::vector<uint32_t> bits;
    // Replays the draws and keeps bit 16 of each new seed. Mode 0 takes three, of which the middle
    // one is not compared with any word; modes 1 and 2 take two, so front and back cover both.
    for (int k = 0; k < r.draws; ++k) {
      seed = NextSeed(seed);
      bits.push_back((seed >> 16) & 1);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    if (r.draws > 0) {
      EXPECT_EQ(W(w, kSideCounter), bits.front());
      // A set bit gives side -1 and a clear bit gives 1, so the side can be used directly as a
      // sign.
      EXPECT_EQ(SW(w, kVolleySide), bits.back() ? -1 : 1);
    } else {
      EXPECT_EQ(SW(w, kVolleySide), 0);
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy41BUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Enemy41BDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Enemy41BRelease));
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 1u);
  }
}

// Checks the parts of the set-up that do not depend on the mode: the object's routine and state
// words, the trail, the legs' starting phases, both arms and the hit entry with its box.
TEST_F(WalkerTest, TheSetUpFillsTheBodyArmsAndHitEntry) {
  const uint32_t w = NewWalker(0, true, 2);
  EXPECT_EQ(W(w, 0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Enemy41BAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 1u);
  EXPECT_EQ(SW(w, kX), 120 * kPx);
  EXPECT_EQ(SW(w, kY), 100 * kPx);
  EXPECT_EQ(W(w, kLayer), 1u);
  // Entry 77 is the last of the trail. Finding the spawn point there shows that the trail is
  // filled to its end, so parts that follow an older position do not start from (0, 0).
  EXPECT_EQ(SW(w, kTrail + 77 * 8), 120 * kPx);
  EXPECT_EQ(SW(w, kTrail + 77 * 8 + 4), 100 * kPx);
  const uint32_t legs[] = {0, 192, 224, 32, 64, 256};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(W(w, kLegPhases + 4 * i), legs[i]);
  for (uint32_t g = 0; g < 4; ++g) {
    EXPECT_EQ(W(w, kGauges + 12 * g), 2u);
    EXPECT_EQ(W(w, kGauges + 12 * g + 4), 2u);
  }
  EXPECT_EQ(SW(w, kSwings), 256);
  EXPECT_EQ(SW(w, kSwings + 72), 300);
  EXPECT_EQ(SW(w, kSwings + 144), 344);
  const uint32_t arm1 = w + kArms + kArmSize;
  // The arms start 16 pixels to either side of the body and 46 above it: 120 - 16 = 104 for the
  // first, 120 + 16 = 136 for the second, and 100 - 46 = 54 for both.
  EXPECT_EQ(SW(w, kArms + 8), 104 * kPx);
  EXPECT_EQ(SW(w, kArms + 12), 54 * kPx);
  EXPECT_EQ(W(w, kArms + 44), 288u);
  EXPECT_EQ(Peek<uint32_t>(arm1 + 32), 240u);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(arm1 + 8)), 136 * kPx);
  EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(arm1 + 12)), 54 * kPx);
  EXPECT_EQ(W(w, kArms + 32), 272u);
  EXPECT_EQ(Peek<uint32_t>(arm1 + 44), 224u);
  EXPECT_EQ(Peek<uint32_t>(arm1 + 48), 4u);
  const uint32_t entry = W(w, kEntry);
  EXPECT_EQ(asked_boxes_, 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Enemy41BHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  // The entry points to its box at +28. The box in turn holds the address w + 4, that of kX, so it
  // follows the body's position without being moved each frame.
  const uint32_t box = Peek<uint32_t>(entry + 28);
  EXPECT_EQ(Peek<uint32_t>(box + 32), 56u);
  EXPECT_EQ(Peek<uint32_t>(box + 40), 60u);
  EXPECT_EQ(Peek<uint32_t>(box + 44), 40u);
  EXPECT_EQ(Peek<uint32_t>(box + 56), 0x400000u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), w + 4);
}

TEST_F(WalkerTest, ThePlaneGivesTheLayerAndDrawLayer) {
  struct Row {
    // The layer is the plane less one, but not below 0: planes 0 and 1 both give layer 0, plane 3
    // gives 2 and plane 4 gives 3. Plane 4 is also the one row with draw layer 120 in place of 90.
    // These draw layers hold because the fixture stores no override at +172.
    uint32_t plane, layer;
    int32_t draw_layer;
  };
  for (const Row& r : {Row{0, 0, 90}, Row{1, 0, 90}, Row{3, 2, 90}, Row{4, 3, 120}}) {
    SCOPED_TRACE(r.plane);
    const uint32_t w = NewWalker(0, true, r.plane);
    EXPECT_EQ(W(w, kLayer), r.layer);
    EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(object_ + 168)), r.draw_layer);
  }
}

TEST_F(WalkerTest, WithoutWorkAreaOrHitEntryTheWalkerLeavesWithNoRoutine) {
  // The set-up needs two things from outside, a work area and a hit entry. Each pass takes one of
  // them away and leaves the other available.
  for (const bool no_work : {true, false}) {
    SCOPED_TRACE(no_work);
    FreeHeaps();
    // Clears the routine words first, because the object is shared. A zero after the set-up then
    // proves that a walker on its way out was given no update, attack or release routine that
    // could touch a missing work area.
    Poke<uint32_t>(object_ + 64, 0);
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 84, 0);
    // Marks the blocks of the work heap as taken, so that the request for the walker's work area
    // finds no room. The FreeHeaps call at the top of the next pass makes them available again.
    if (no_work) std::fill_n(HostOf(Addr(sym::WorkBlockMap)), 1500, uint8_t{1});
    entry_fails_ = !no_work;
    SetMode(0);
    Call(sym::Enemy41BInit, object_);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  }
}

// ---- hit, events, release ------------------------------------------------------

TEST_F(WalkerTest, HitsDoNoDamageWhileGuardedAndNoneOnceDestroyed) {
  const uint32_t w = NewWalker(0);
  // The hit routine answers 1 in all three states, guarded, open and already destroyed; only the
  // hit points tell them apart. With the guard cleared, 15872 - 1000 leaves 14872.
  EXPECT_EQ(Hit(1000, 0), 1u);
  EXPECT_EQ(SW(w, kHitPoints), 15872);
  SetW(w, kGuard, 0);
  EXPECT_EQ(Hit(1000, 0), 1u);
  EXPECT_EQ(SW(w, kHitPoints), 14872);
  // Zero hit points mean the fatal hit has already been handled. A later hit must not score again,
  // so the test also checks that no kill was awarded.
  SetW(w, kHitPoints, 0);
  EXPECT_EQ(Hit(1000, 0), 1u);
  EXPECT_EQ(SW(w, kHitPoints), 0);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
}

TEST_F(WalkerTest, TheFatalHitScoresKeepsTheScorerAndStartsTheDestruction) {
  const uint32_t manager = NewManager();
  const uint32_t scorer = PlayerRecord(0);
  // Each value names the word it sits in, 1640 at +164 and 1760 at +176. If the walker read the
  // scorer at a wrong offset, the copied counters would show a different number or 0.
  Poke<uint32_t>(scorer + 20, 0x77);
  Poke<uint32_t>(scorer + 164, 1640);
  Poke<uint32_t>(scorer + 176, 1760);
  struct Row {
    uint32_t mode;
    bool with_scorer;
    bool request;
    int32_t countdown;  // of the direct cancel
  };
  // Only mode 1 with a scorer hands the bullet cancel to the request routine, and then the
  // manager's countdown stays 0. In the other rows the walker cancels directly, for 8 frames in
  // mode 1, 12 in mode 2 and 6 in modes 0 and 3.
  const Row rows[] = {
      {1, true, true, 0},   {1, false, false, 8},  {0, true, false, 6},
      {2, true, false, 12}, {2, false, false, 12}, {3, true, false, 6},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " scorer " << r.with_scorer);
    const uint32_t w = NewWalker(r.mode);
    SetW(w, kGuard, 0);
    // Damage of 10 against 10 hit points: reaching exactly 0 is already fatal.
    SetW(w, kHitPoints, 10);
    // The manager outlives the walkers of this loop, so its countdown is reset before each hit.
    // Otherwise the first row's expected 0 could not be told from a leftover, nor a missing write
    // from the value of the row before.
    BulletManager(manager)->cancel_countdown = 0;
    ClearCalls();
    EXPECT_EQ(Hit(10, r.with_scorer ? scorer : 0), 1u);
    EXPECT_EQ(W(w, kScorerTag), r.with_scorer ? 0x77u : 0u);
    EXPECT_EQ(W(w, kScorer), r.with_scorer ? scorer : 0u);
    EXPECT_EQ(W(w, kCounters), r.with_scorer ? 1640u : 0u);
    EXPECT_EQ(W(w, kCounters + 4), r.with_scorer ? 1760u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.with_scorer ? 1640u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.with_scorer ? 1760u : 0u);
    const auto sounds = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].r[1], 93u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[2], 14820u);
    const auto requests = CallsOf(sym::SetRequestWord);
    EXPECT_EQ(requests.size(), r.request ? 1u : 0u);
    if (r.request) {
      EXPECT_EQ(requests[0].r[0], 8u);
      EXPECT_EQ(requests[0].r[1], scorer);
      EXPECT_EQ(requests[0].r[2], 0x77u);
      EXPECT_EQ(requests[0].r[3], 1760u);
    }
    EXPECT_EQ(BulletManager(manager)->cancel_countdown.get(), r.countdown);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), r.request ? 0u : 1u);
    EXPECT_EQ(W(w, kDeathPhase), 1u);
    EXPECT_EQ(W(w, kExitState), 1u);
    // The entry is switched off in the same call, so a dying walker is no longer hit.
    EXPECT_EQ(Peek<uint32_t>(W(w, kEntry) + 8), 0u);
  }
  // Without a bullet manager the direct cancel is left out.
  SetWord(sym::BulletManagerPtr, 0);
  const uint32_t w = NewWalker(0);
  SetW(w, kGuard, 0);
  ClearCalls();
  Hit(20000, 0);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

TEST_F(WalkerTest, ScriptEventsSetTheCourseAndSwitchTheEntry) {
  const uint32_t w = NewWalker(0);
  const uint32_t entry = W(w, kEntry);
  struct Row {
    uint32_t event;
    int32_t heading, speed;
    uint32_t enabled;
  };
  // A heading below 512, -1 included, is a course and takes the speed argument of 3; from 512 up
  // the speed becomes 0 although 3 is passed again. Event 5 switches the hit entry off and event 4
  // switches it on. The entry's state carries over between the rows, so the event 0 row, coming
  // after event 4, shows that this event does not switch it off.
  for (const Row& r : {Row{5, 511, 3, 0}, Row{4, 512, 0, 1}, Row{0, -1, 3, 1}, Row{5, 600, 0, 0}}) {
    SCOPED_TRACE(r.heading);
    EXPECT_EQ(Call<uint32_t>(sym::Enemy41BAnimEvent, r.event, 3u, static_cast<uint32_t>(r.heading), 0u, object_), 1u);
    EXPECT_EQ(SW(w, kHeading), r.heading);
    EXPECT_EQ(SW(w, kSpeed), r.speed);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), r.enabled);
  }
}

TEST_F(WalkerTest, TheReleaseQueuesTheEntryOrSwitchesItOffWhenTheQueueIsFull) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    const uint32_t w = NewWalker(0);
    const uint32_t entry = W(w, kEntry);
    // 3000 is the capacity of the removal queue. With 5 entries queued the walker's goes to index
    // 5 and the count becomes 6; at 3000 the count must stay, since a write there would fall past
    // the end. The entry is off after the release in both cases.
    SetWord(sym::HitRemovalCount, full ? 3000 : 5);
    SetWord(sym::VolleyStartWord, 1);
    Call(sym::Enemy41BRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? 3000u : 6u);
    if (!full) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, 5), entry);
    }
    EXPECT_EQ(WordAt(sym::VolleyStartWord), 0u);
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
  }
}

// ---- the frame -----------------------------------------------------------------

class WalkerFrameTest : public WalkerTest {
 protected:
  // A walker prepared for single frames. Plane 1 puts it on layer 0, so the first of each group of
  // layer words in the game block applies, and a speed of 0 keeps the legs from raising dust and
  // taking random draws.
  uint32_t Walking(int32_t speed = 0) {
    const uint32_t w = NewWalker(0, true, 1);
    Poke<uint32_t>(object_ + 116, 300);  // no height words, no grey tint
    SetW(w, kSpeed, static_cast<uint32_t>(speed));
    return w;
  }
  void Frame() { Call(sym::Enemy41BUpdate, object_); }
  // Stores hit bits where the collision pass leaves them, at +20 of the box behind the walker's
  // entry. They have to be set again for each frame, because the update clears them.
  void HitBits(uint32_t w, uint32_t bits) { Poke<uint32_t>(Peek<uint32_t>(W(w, kEntry) + 28) + 20, bits); }
};

TEST_F(WalkerFrameTest, TheTintFlashesOnEverySecondHitFrameAndBlinksWhenWeak) {
  struct Row {
    int32_t hit_points;
    uint32_t bits, flash, frame;
    uint32_t tint;
  };
  // The hit flash looks at the counter before adding to it: a hit with the counter at 0 stays
  // grey, at 1 it turns yellow. Bit 0x1000 lies outside the mask 0xC3F and neither flashes nor
  // counts. The weak blink begins below a quarter of the full points, 15872 / 4 = 3968, so 3967
  // blinks and 3968 does not. In the last row a hit frame decides the tint alone and the blink is
  // left out.
  const Row rows[] = {
      {15872, 0x1, 0, 0, 0x808080}, {15872, 0x1, 1, 0, 0xC0C000}, {15872, 0x1000, 1, 0, 0x808080},
      {3968, 0, 0, 0, 0x808080},    {3967, 0, 0, 0, 0xC0C000},    {3967, 0, 0, 2, 0x808080},
      {3967, 0, 0, 16, 0xC0C000},   {3967, 0x2, 0, 0, 0x808080},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.hit_points << " bits " << r.bits << " frame " << r.frame);
    const uint32_t w = Walking();
    SetW(w, kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetW(w, kFlash, r.flash);
    SetWord(sym::StageFrameCounter, r.frame);
    HitBits(w, r.bits);
    Frame();
    EXPECT_EQ(W(w, kTint), r.tint);
    EXPECT_EQ(W(w, kFlash), (r.bits & 0xC3F) != 0 ? r.flash + 1 : r.flash);
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(W(w, kEntry) + 28) + 20), 0u);
  }
}

// The heights are the y offsets of the scenery sequence's window channels 0
// and 1.
TEST_F(WalkerFrameTest, LowWalkersTakeTheirHeightAndAGreyTint) {
  MotionChannelTable& channels = *gp<MotionChannelTable>(Addr(sym::MotionChannelTable));
  channels.offset[0][kChannelY] = 0x200000;
  channels.offset[1][kChannelY] = 0x300000;
  struct Row {
    uint32_t word;
    int32_t offset_before, offset_after;
  };
  // The object's word at +116 picks the height: 132 takes channel 0, 133 and 212 take channel 1,
  // and from 213 up the old offset is kept and the tint is the normal one.
  const Row rows[] = {
      {132, 0x400000, 0x200000}, {133, 0x200000, 0x300000}, {212, -0x400000, 0x300000}, {213, 0x100000, 0x100000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    const uint32_t w = Walking();
    Poke<uint32_t>(object_ + 116, r.word);
    SetW(w, kYOffset, static_cast<uint32_t>(r.offset_before));
    Frame();
    // 48 + (offset × 80) / 2^22, by the height before the frame's new one.
    const uint32_t grey =
        static_cast<uint32_t>(48 + static_cast<int32_t>(static_cast<int64_t>(r.offset_before) * 80 / 0x400000));
    // Multiplying by 0x010101 copies the grey into the three colour bytes. An offset of 0x400000
    // gives 48 + 80 = 128 and so 0x808080, while 0x200000 gives 48 + 40 = 88. For the negative
    // offset the grey is 48 - 80 = -32, and the product wraps in 32 bits, which the expected value
    // repeats by using unsigned arithmetic.
    EXPECT_EQ(W(w, kTint), r.word <= 212 ? grey * 0x010101 : 0x808080u);
    EXPECT_EQ(SW(w, kYOffset), r.offset_after);
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(W(w, kEntry) + 28) + 56), static_cast<uint32_t>(r.offset_after));
  }
}

TEST_F(WalkerFrameTest, TheWalkerLeavesSixteenFramesAfterItWasLastSeen) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // The visible area runs from -72 to 312 pixels in x and from -48 to 368 in y, with the limits
  // themselves outside. Each limit is tested on its last inside unit and on the limit itself.
  const Row rows[] = {
      {-0x480000 + 1, 100 * kPx, true}, {-0x480000, 100 * kPx, false},    {0x1380000 - 1, 100 * kPx, true},
      {0x1380000, 100 * kPx, false},    {100 * kPx, -0x300000 + 1, true}, {100 * kPx, -0x300000, false},
      {100 * kPx, 0x1700000 - 1, true}, {100 * kPx, 0x1700000, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
    // Leaving the area counts only after the walker has been inside once. A walker that starts
    // beyond the edge, as one walking in does, must keep its routines and its hit entry.
    for (const bool seen : {false, true}) {
      const uint32_t w = Walking();
      SetW(w, kX, static_cast<uint32_t>(r.x));
      SetW(w, kY, static_cast<uint32_t>(r.y));
      SetW(w, kSeen, seen ? 1 : 0);
      Frame();
      EXPECT_EQ(W(w, kSeen), r.inside || seen ? 1u : 0u);
      const bool leaves = !r.inside && seen;
      EXPECT_EQ(W(w, kExitState), leaves ? 2u : 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 68), leaves ? 0u : Addr(sym::Enemy41BDraw));
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), leaves ? 0u : Addr(sym::Enemy41BAttackA));
      EXPECT_EQ(Peek<uint32_t>(W(w, kEntry) + 8), leaves ? 0u : 1u);
    }
  }
  // The layer's x offset moves the sight.
  const uint32_t w = Walking();
  // The offset is chosen so that the sum falls on the left limit: 100 + (-72 - 100) = -72 pixels.
  // The walker at x 100, well inside by its own position, therefore counts as unseen.
  SetGameWord(224, static_cast<uint32_t>(-0x480000 - 100 * kPx));
  SetW(w, kX, 100 * kPx);
  Frame();
  EXPECT_EQ(W(w, kSeen), 0u);
  SetGameWord(224, 0);

  // Leaving: only the countdown runs, and the 16th frame enlists the walker.
  const uint32_t gone = Walking();
  SetW(gone, kSeen, 1);
  SetW(gone, kX, 0x2000000);
  Frame();
  // The frame before this loop only starts the exit. Then come 15 frames without enlisting, and
  // the 16th, after the loop, enlists the walker.
  for (int frame = 1; frame < 16; ++frame) {
    Frame();
    ASSERT_FALSE(Enlisted()) << frame;
  }
  // Leg 1 is in the middle of a step here, so an ordinary frame would move it even at speed 0. An
  // unchanged phase after the last frame shows that the exit countdown runs without the leg code.
  const uint32_t legs = W(gone, kLegPhases + 4);
  Frame();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(W(gone, kLegPhases + 4), legs);
}

TEST_F(WalkerFrameTest, LegsStepBySpeedAndRaiseDustAtEachFootfall) {
  struct Row {
    int32_t speed;
    uint32_t step;
  };
  // The legs' step is 6 up to a speed of 8 and grows above that, to 7 at speed 9. A negative
  // speed, even -20, keeps the step at 6.
  for (const Row& r : {Row{0, 6}, Row{1, 6}, Row{8, 6}, Row{9, 7}, Row{-20, 6}}) {
    SCOPED_TRACE(r.speed);
    const uint32_t w = Walking(r.speed);
    // Phases run from 0 to 447 and reaching 448 puts the foot down. 442 + 6 = 448 is the lowest
    // phase that lands this frame, and 447 is the highest there is.
    SetW(w, kLegPhases + 4, 442);  // leg 1 comes down this frame
    SetW(w, kLegPhases + 8, 447);  // leg 2 too
    SetWord(sym::RandomSeed, kSeed);
    spawned_.clear();
    Frame();
    const uint32_t start[] = {0, 442, 447, 32, 64, 256};
    for (uint32_t i = 0; i < 6; ++i) {
      uint32_t expected = start[i];
      // A standing walker finishes the steps already begun but starts no new one, so at speed 0 a
      // leg at phase 0 stays there. Otherwise a step that reaches 448 or more lands on 0, and the
      // excess is dropped.
      if (r.speed != 0 || start[i] != 0) expected = start[i] + r.step >= 448 ? 0 : start[i] + r.step;
      EXPECT_EQ(W(w, kLegPhases + 4 * i), expected) << i;
    }
    if (r.speed == 0) {
      EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect), 0u);
      EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
      continue;
    }
    // Two puffs under each of legs 1 and 2, each with one seed step.
    ASSERT_EQ(SpawnsOf(sym::SpawnDelayedEffect), 4u);
    uint32_t seed = kSeed;
    for (size_t k = 0; k < 4; ++k) {
      seed = NextSeed(seed);
      const Spawned& s = spawned_[k];
      EXPECT_EQ(s.kind, 12u);
      EXPECT_EQ(s.layer, 89);
      const uint32_t r16 = seed >> 16;
      // The first two puffs belong to leg 1 and take a multiple of 8 from 0 to 504; the next two
      // belong to leg 2 and take a value from -64 to 64. Both kinds use one draw a puff, so the
      // draws can be replayed in a single run.
      const int32_t a = k < 2 ? static_cast<int32_t>((r16 & 63) * 8) : static_cast<int32_t>(r16 % 129) - 64;
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(s.record + 108)), a);
      EXPECT_EQ(Peek<uint32_t>(s.record + 160), 0x707070u);
      EXPECT_EQ(Peek<uint32_t>(s.record + 144), 0u);
      EXPECT_EQ(Peek<uint32_t>(s.record + 112), k % 2 == 1 ? 4u : 0u);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  }
  // A full effect ring still steps the seed for every puff.
  const uint32_t w = Walking(4);
  // Only leg 0 comes down here, since the others keep their starting phases of 256 or less. That
  // makes two puffs, and so two seed steps although no record is returned.
  SetW(w, kLegPhases, 447);
  spawns_fail_ = true;
  SetWord(sym::RandomSeed, kSeed);
  Frame();
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2));
}

TEST_F(WalkerFrameTest, TheStartedPartsOpenInStepsToTheirLastFrame) {
  const uint32_t w = Walking();
  // State 1 marks a part as started, and a countdown of 0 makes the first step fall in the first
  // frame. All four start together, but they open to different lengths: when part 2 has finished,
  // part 0 is still in state 1.
  for (uint32_t g = 0; g < 4; ++g) {
    SetW(w, kGaugeStates + 4 * g, 1);
    SetW(w, kGauges + 12 * g, 0);
  }
  int frames = 0;
  // The bound of 100 ends the loop if the part never finishes, so that a broken step gives a
  // failed count and not a hanging test.
  while (W(w, kGaugeStates + 8) == 1 && frames < 100) {
    Frame();
    ++frames;
  }
  // Seven frames of three each (period 2), the first one frame in.
  EXPECT_EQ(frames, 1 + 6 * 3);
  EXPECT_EQ(W(w, kGauges + 24 + 8), 7u);
  EXPECT_EQ(W(w, kGaugeStates + 8), 2u);
  EXPECT_EQ(W(w, kGaugeStates), 1u);
}

// Runs the arm step once for an arm placed straight on its target point;
// the reach grows on odd frames when the heading is on target and shrinks
// when it is just off.
TEST_F(WalkerFrameTest, TheArmsReachOutOnTargetAndPullInJustOffIt) {
  struct Row {
    uint32_t direction;  // of the double
    int32_t heading, reach;
    uint32_t frame;
    int32_t new_heading, new_reach;
  };
  // The heading turns by at most 16 a frame and stops on the direction: 60 becomes 76, and 84
  // reaches 100. The reach is judged after the turn and only on odd frames. On target it grows, up
  // to 4; at 1 or 4 units off (99 and 104) it shrinks; at 24 or 84 units off (76 and 184) it grows
  // again.
  const Row rows[] = {
      {100, 100, 2, 1, 100, 3}, {100, 100, 2, 0, 100, 2}, {100, 100, 4, 1, 100, 4},
      {100, 60, 2, 1, 76, 3},   {100, 90, 3, 1, 100, 4},  {100, 84, 2, 1, 100, 3},
      {100, 83, 2, 1, 99, 1},   {100, 120, 2, 1, 104, 1}, {100, 200, 1, 1, 184, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.heading << " reach " << r.reach << " frame " << r.frame);
    const uint32_t w = Walking();
    // The arm step gets its direction from this routine, so a fixed answer makes the target
    // direction independent of where the arm stands. The double is replaced in each pass and holds
    // a reference to that pass's row.
    RegisterRoutine(ThisImage(), sym::AngleStep, [&r](PPCContext& c, uint8_t*) { c.r3 = r.direction; });
    SetW(w, kArms + 32, static_cast<uint32_t>(r.heading));
    SetW(w, kArms + 36, static_cast<uint32_t>(r.reach));
    SetWord(sym::StageFrameCounter, r.frame);
    Frame();
    EXPECT_EQ(SW(w, kArms + 32), r.new_heading);
    EXPECT_EQ(SW(w, kArms + 36), r.new_reach);
  }
}

// One frame of the swinging parts and of the first arm from spawn: the
// swings' phases and values, the arm's chased point beside the body's place
// six frames ago, its root, its tip and the inner points of its polygon.
TEST_F(WalkerFrameTest, TheSwingsAndTheFirstArmFollowTheBody) {
  // The expected values below are worked out with GameSine, so the walker has to read the same
  // table.
  UseGameSineTable();
  const uint32_t w = Walking();
  const int32_t lift = 3 * kPx, scroll = 2 * kPx;
  SetW(w, kYOffset, static_cast<uint32_t>(lift));
  SetGameWord(208, static_cast<uint32_t>(scroll));
  SetWord(sym::StageFrameCounter, 0);
  // The trail's entry 5 moves to entry 6, the place the arms swing about.
  SetW(w, kTrail + 5 * 8, static_cast<uint32_t>(130 * kPx));
  SetW(w, kTrail + 5 * 8 + 4, static_cast<uint32_t>(90 * kPx));
  RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& c, uint8_t*) { c.r3 = 100; });
  Frame();

  // Phases 256, 300 and 344 step by 8; values B gain K × C(phase).
  const int32_t phases[] = {264, 308, 352}, weights[] = {48, 52, 52};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(SW(w, kSwings + 72 * k), phases[k]);
    // A full turn is 512 units, so adding 128 to the phase turns the sine into a cosine. The phase
    // used is the one after this frame's step.
    EXPECT_EQ(SW(w, kSwings + 72 * k + 8), weights[k] * GameSine(static_cast<uint32_t>(phases[k]) + 128));
    EXPECT_EQ(SW(w, kSwings + 72 * k + 12), phases[k] - 8);  // last frame's sample
  }

  const int32_t x = 120 * kPx, y = 100 * kPx, o = -0x80000;
  const int32_t swing = -((3 * GameSine(1) * 128) / 0x10000);
  const auto theta = static_cast<uint32_t>(256 - swing) & 511;
  const int32_t s = GameSine(theta), c = GameSine(theta + 128);
  const int32_t a = 48 * GameSine(264 + 128) / 10;  // sample 3 is still 0
  // The arm's root is cut to whole pixels after the sum, not term by term. It sits 8 pixels left
  // of the body and 44 above it, and follows both the height offset and the first swing's value.
  const int32_t ax = (x + o) / kPx, ay = (y + lift + a - 0x2C0000) / kPx;
  const int32_t tx = o + 224 * s + 130 * kPx + scroll, ty = 224 * c + 90 * kPx + lift - 0x2C0000;
  EXPECT_EQ(SW(w, kArms + 48), 1);
  EXPECT_EQ(SW(w, kArms + 44), 256 - swing);
  EXPECT_EQ(SW(w, kArms + 8), tx);  // no reach yet
  EXPECT_EQ(SW(w, kArms + 12), ty);
  EXPECT_EQ(SW(w, kArms + 32), 256);  // 272 turned 16 toward 100
  const int32_t px = tx / kPx, py = ty / kPx;
  const int32_t dx = std::abs(px - ax), dy = std::abs(py - ay);
  // A distance without a square root: the longer side plus half the shorter. Sides of 40 and 30
  // give 55 where the true distance is 50. The segment count is half of this distance, but at most
  // 4.
  const int32_t d = std::max(dx, dy) + std::min(dx, dy) / 2;
  EXPECT_EQ(SW(w, kArms + 84), std::min(d / 2, 4));
  // Four x, y pairs: the root, two inner points along the arm's swing direction and the tip. The
  // order of the divisions matters, because 16 * d / 3 is cut to an integer before it is
  // multiplied by the sine; regrouping the terms would change the last pixel.
  const int32_t polygon[] = {ax, ay, ax + 16 * d / 3 * s / kPx, ay + 16 * d / 3 * c / kPx,
                             ax + 32 * d / 3 * s / kPx, ay + 32 * d / 3 * c / kPx, px, py};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(SW(w, kArms + 52 + 4 * i), polygon[i]) << i;
}

// ---- the destruction ------------------------------------------------------------

TEST_F(WalkerFrameTest, TheDestructionRunsItsPhasesAndEndsInTheFinalExplosion) {
  NewManager();
  const uint32_t w = Walking();
  SetW(w, kGuard, 0);
  // 20000 is more than the 15872 points of mode 0, so this one hit starts the destruction.
  // ClearCalls comes after it, which keeps the hit's own sound out of the list checked at the end.
  Hit(20000, 0);
  SetWord(sym::VolleyStartWord, 1);
  ClearCalls();
  spawned_.clear();
  // The frames in which each phase ran.
  std::vector<int> phase_frames(5, 0);
  int frame = 0;
  for (; frame < 200 && !Enlisted(); ++frame) {
    const uint32_t phase = W(w, kDeathPhase);
    Frame();
    // Phase 1 lasts for no frame of its own: the first frame enters phase 2 and already does that
    // phase's work, so it is counted there. The whole run is 65 + 33 + 1 = 99 frames. Using at()
    // makes an unexpected phase number throw instead of writing past the vector.
    phase_frames.at(phase == 1 ? 2 : phase) += 1;
    if (frame == 0) {
      EXPECT_EQ(WordAt(sym::VolleyStartWord), 0u);
      EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
    }
  }
  EXPECT_EQ(phase_frames[2], 65);
  EXPECT_EQ(phase_frames[3], 33);
  EXPECT_EQ(phase_frames[4], 1);
  EXPECT_TRUE(Enlisted());
  // Phase 2 throws every second frame while the timer is 33 or more (32
  // frames), then every fifth; phase 3 a group every fifth frame.
  // Seven groups of phase 3 and the final explosion's effect.
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect), 7u + 1u);
  EXPECT_EQ(SpawnsOf(sym::SpawnLayerSprite), 1u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_GE(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].r[1], 92u);
  // The final explosion pushes its two sounds last, 96 and then 130. They are found from the end
  // because the number of sounds before them depends on the debris.
  EXPECT_EQ(sounds[sounds.size() - 2].r[1], 96u);
  EXPECT_EQ(sounds.back().r[1], 130u);
}

TEST_F(WalkerFrameTest, PhaseTwoDebrisComesEverySecondFrameThenEveryFifth) {
  const uint32_t w = Walking();
  SetW(w, kDeathPhase, 1);
  std::vector<int> thrown;
  for (int frame = 0; frame < 65; ++frame) {
    spawned_.clear();
    Frame();
    if (SpawnsOf(sym::SpawnDelayedEffect) != 0) thrown.push_back(frame);
  }
  std::vector<int> expected;
  int next = 0;
  for (int frame = 0; frame < 65; ++frame) {
    if (frame != next) continue;
    expected.push_back(frame);
    // The countdown reloads with 1 while the timer (64 - frame) is 33 or more.
    next = frame + (64 - frame >= 33 ? 2 : 5);
  }
  EXPECT_EQ(thrown, expected);
  EXPECT_EQ(W(w, kDeathPhase), 3u);
  EXPECT_EQ(SW(w, kDeathTimer), 32);
}

// With a full piece ring nothing is written to a missing piece, but the
// random draws of its speed and direction are still taken: the whole
// destruction runs as long and leaves the seed where it does with pieces.
TEST_F(WalkerFrameTest, AFullPieceRingSkipsThePiecesButKeepsTheDraws) {
  std::vector<uint32_t> seeds;
  std::vector<int> frames;
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    spawns_fail_ = fail;
    const uint32_t w = Walking();
    SetW(w, kDeathPhase, 1);
    // Set after Walking, because the set-up takes draws of its own. Both passes must enter the
    // destruction with the same seed for their final seeds to be comparable.
    SetWord(sym::RandomSeed, kSeed);
    ClearCalls();
    int frame = 0;
    while (!Enlisted() && frame < 200) {
      Frame();
      ++frame;
    }
    frames.push_back(frame);
    seeds.push_back(WordAt(sym::RandomSeed));
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).back().r[1], 130u);
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(seeds[0], seeds[1]);

  // The final explosion alone: one draw for each large piece, three for
  // each of the 18 table pieces and one for each of the six bursts (the
  // test image's table has no sparks).
  spawns_fail_ = true;
  const uint32_t w = Walking();
  SetW(w, kDeathPhase, 4);
  SetWord(sym::RandomSeed, kSeed);
  ClearCalls();
  Frame();
  EXPECT_TRUE(Enlisted());
  // 2 + 18 * 3 + 6 = 62 draws. The counts below also show that the six bursts are given a velocity
  // but no target: 26 velocity calls against 20 target calls.
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2 + 18 * 3 + 6));
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 2u + 18u + 6u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 2u + 18u);
}

// The final explosion's two large pieces and the first entry of the piece
// table with its burst and its sparks, against the seed's draws in order.
TEST_F(WalkerFrameTest, TheFinalExplosionThrowsTheLargePiecesAndTheTablesFirstEntry) {
  const uint32_t w = Walking();
  const int32_t lift = 4 * kPx;
  SetW(w, kYOffset, static_cast<uint32_t>(lift));
  const uint32_t entry = Addr(sym::WalkerPieces);
  // Clears all 18 entries of ten words before the first is filled, so the later entries add no
  // sparks or other values of their own to this frame.
  for (uint32_t k = 0; k < 18 * 10; ++k) Poke<uint32_t>(entry + 4 * k, 0);
  const uint32_t words[] = {21, 0x12345, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(40 * kPx), 50, 200,
                            3,  7,       2,                                9};
  for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(entry + 4 * k, words[k]);
  SetW(w, kDeathPhase, 4);
  SetWord(sym::RandomSeed, kSeed);
  uint32_t seed = kSeed;
  // Copies the walker's bounded draw, which gives 0 to n inclusive: draw(15) is one of 16 values.
  // It advances the test's seed, so the calls below have to stand in the order in which the walker
  // draws.
  auto draw = [&seed](uint32_t n) {
    seed = NextSeed(seed);
    return static_cast<int32_t>(((seed >> 16) % (n + 1)) & 0xFFFF);
  };
  spawned_.clear();
  ClearCalls();
  Frame();

  const int32_t x = 120 * kPx, y = 100 * kPx + lift;
  // The two large pieces fly apart: the first turn lies between -24 and -9, the second between 24
  // and 39. Separate declarators are evaluated from left to right, which keeps the draws in order.
  const int32_t turn1 = draw(15) - 24, turn2 = draw(15) + 24;
  const int32_t k1 = draw(16), k2 = draw(16), k3 = draw(1), burst_angle = draw(511);
  ASSERT_GE(spawned_.size(), 6u);
  const auto velocities = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_GE(velocities.size(), 4u);
  struct Piece {
    uint32_t kind;
    int32_t layer, x, y, speed, angle;
    uint32_t flags, delay, alpha, mirror;
  };
  // The third row follows from the table words: 0x12345 is cut to its low half 0x2345, the place
  // (100, 40) loses 30 pixels each way to give (70, 10), 50 becomes a speed of 30 to 46, 200 an
  // angle of 160 to 176, 3 a delay of 6 or 7, and 7 becomes 112. The fourth row is the burst, at
  // the body's own place and one layer higher.
  const Piece pieces[] = {
      {3, 92, x - 32 * kPx, y + 24 * kPx, 10, turn1, 10, 0, 192, 1},
      {3, 92, x + 32 * kPx, y + 24 * kPx, 10, turn2, 10, 6, 192, 0},
      {21, 92, x + 70 * kPx, y + 10 * kPx, 30 + k1, 200 + k2 - 40, 0x2345, static_cast<uint32_t>(6 + k3), 112, 9},
      {11, 93, x, y, 48, burst_angle, 4, 0, 160, 0},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Spawned& s = spawned_[i];
    EXPECT_EQ(s.kind, pieces[i].kind);
    EXPECT_EQ(s.layer, pieces[i].layer);
    EXPECT_EQ(s.x, pieces[i].x);
    EXPECT_EQ(s.y, pieces[i].y);
    EXPECT_EQ(velocities[i].r[0], s.record);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[1]), pieces[i].speed);
    EXPECT_EQ(static_cast<int32_t>(velocities[i].r[2]), pieces[i].angle);
    EXPECT_EQ(Peek<uint32_t>(s.record + 100), pieces[i].flags);
    EXPECT_EQ(Peek<uint32_t>(s.record + 112), pieces[i].delay);
    EXPECT_EQ(Peek<uint32_t>(s.record + 140), pieces[i].alpha);
    EXPECT_EQ(Peek<uint32_t>(s.record + 148), pieces[i].mirror);
  }
  // The entry's two sparks, at its piece's place, each with a seed step.
  for (uint32_t i = 4; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Spawned& s = spawned_[i];
    EXPECT_EQ(s.routine, Addr(sym::SpawnPooledEffect));
    EXPECT_EQ(s.kind, 7u);
    EXPECT_EQ(s.layer, 93);
    EXPECT_EQ(s.x, x + 70 * kPx);
    EXPECT_EQ(s.y, y + 10 * kPx);
    seed = NextSeed(seed);
    EXPECT_EQ(Peek<uint16_t>(s.record + 26), 480 + ((seed >> 16) & 63));
  }
}

TEST_F(WalkerFrameTest, TheFinalEffectIsLeftOutForAModeOneKillWithAScorer) {
  struct Row {
    uint32_t mode, tag;
    bool effect;
  };
  // The final effect is missing only when both conditions hold, mode 1 and a nonzero scorer tag;
  // the other rows break one of them at a time. These are the kills whose cancel goes to the
  // request routine. The item is expected in every row.
  for (const Row& r : {Row{1, 5, false}, Row{1, 0, true}, Row{0, 5, true}, Row{2, 5, true}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.tag);
    const uint32_t w = Walking();
    SetW(w, kGameMode, r.mode);
    SetW(w, kScorerTag, r.tag);
    SetW(w, kDeathPhase, 4);
    spawned_.clear();
    Frame();
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect), r.effect ? 1u : 0u);
    const uint32_t item_spawner = Addr(sym::SpawnLayerSprite);
    const auto layer = std::find_if(spawned_.begin(), spawned_.end(),
                                    [item_spawner](const Spawned& s) { return s.routine == item_spawner; });
    ASSERT_NE(layer, spawned_.end());
    EXPECT_EQ(layer->kind, 3u);
    EXPECT_EQ(layer->layer, 89);
    if (r.effect) {
      // Above the item (whose y the double leaves at 80 pixels).
      EXPECT_EQ(spawned_.back().layer, 89);
      EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), 0x500000 - 0x40000);
      EXPECT_EQ(Peek<uint32_t>(spawned_.back().record + 16), 0u);
    }
  }
  // Without an item the effect stands above where the item would have been.
  spawns_fail_ = true;
  const uint32_t w = Walking();
  SetW(w, kDeathPhase, 4);
  Frame();
  // The item would have stood at 100 - 4 - 16 = 80 pixels, and the effect is placed 4 above that,
  // at 76. The position is worked out from the body because there is no item record to read it
  // from.
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), 100 * kPx - 0x40000 - 0x40000 - 0x100000);
}

// ---- attacks -------------------------------------------------------------------

TEST_F(WalkerTest, ModeZeroFansGrowWithTheByte) {
  struct Row {
    bool byte;
    std::vector<int32_t> speeds;
    std::vector<uint32_t> directions;
    uint32_t step;
  };
  // A fan's speed rises by 8 and its direction count by 1 from one fan to the next. With the byte
  // set they start at 0 and 7, otherwise at -15 and 2, with a wider step between the directions.
  const Row rows[] = {{true, {0, 8, 16}, {7, 8, 9}, 16}, {false, {-15, -7, 1}, {2, 3, 4}, 36}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.byte);
    const uint32_t w = NewWalker(0, r.byte);
    SetW(w, kAttackState, 1);
    SetW(w, kFanCountdown, 0);
    ClearCalls();
    for (int frame = 0; frame < 200 && W(w, kAttackState) == 1; ++frame) Call(sym::Enemy41BAttackA, object_);
    const auto fans = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[4]), r.speeds[k]);
      EXPECT_EQ(fans[k].r[6], r.directions[k]);
      EXPECT_EQ(fans[k].r[7], r.step);
      // The fans alternate between two guns 12 pixels to either side of the body, starting on the
      // left: 108, 132, 108.
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[2]), (120 + (k % 2 == 1 ? 12 : -12)) * kPx);
    }
    EXPECT_EQ(W(w, kAttackState), 2u);
    EXPECT_EQ(WordAt(sym::VolleyStartWord), 1u);
  }
}

TEST_F(WalkerTest, ModeOneBurstsFireNothingWhileTheByteIsZero) {
  for (const bool byte : {true, false}) {
    SCOPED_TRACE(byte);
    const uint32_t w = NewWalker(1, byte);
    SetW(w, kSpeed, 0);
    ClearCalls();
    for (int frame = 0; frame < 200 && W(w, kAttackState) == 0; ++frame) Call(sym::Enemy41BAttackB, object_);
    EXPECT_EQ(W(w, kAttackState), 1u);
    // The burst size of mode 1 is 3. With the byte at zero the burst still runs, takes its aim
    // once and moves on to the next state, so the attack keeps its timing and only the shots are
    // missing.
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), byte ? 3u : 0u);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  }
}

// Mode 0's second weapon: its pair of fans once the body is 128 pixels
// down (its countdown reloads either way), and no new volley once it is
// armed, though one in progress completes.
TEST_F(WalkerTest, ModeZeroSecondWeaponHoldsBackNewVolleys) {
  struct Row {
    int32_t y;
    bool fires;
  };
  for (const Row& r : {Row{0x800000 - 1, false}, Row{0x800000, true}}) {
    SCOPED_TRACE(r.y);
    const uint32_t w = NewWalker(0, true);
    // The words below without a name belong to two weapons: 112 and 120 are the volley's shot
    // countdown and shots left, 136 and 144 the second weapon's countdown and its armed value.
    // Both countdowns run out in this call, so the two weapons act in the same frame.
    SetW(w, kAttackState, 3);
    SetW(w, kY, static_cast<uint32_t>(r.y));
    SetW(w, 144, 4);  // armed
    SetW(w, 136, 0);  // the second countdown runs out
    SetW(w, 120, 1);  // one volley shot left
    SetW(w, 112, 0);
    ClearCalls();
    Call(sym::Enemy41BAttackA, object_);
    EXPECT_EQ(SW(w, 136), 7);
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 1u);
    EXPECT_EQ(SW(w, 120), 0);
    const auto pairs = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(pairs.size(), r.fires ? 2u : 0u);
    if (r.fires) {
      EXPECT_EQ(pairs[0].r[1], 37u);
      EXPECT_EQ(static_cast<int32_t>(pairs[0].r[4]), 6);
      // The pair opens to both sides of the aim: 200 + 192 = 392 and 200 - 192 = 8. After firing,
      // the spread narrows by 20 to 172, so the next pair would come closer to the target.
      EXPECT_EQ(static_cast<int32_t>(pairs[0].r[5]), static_cast<int32_t>(aim_) + 192);
      EXPECT_EQ(static_cast<int32_t>(pairs[1].r[5]), static_cast<int32_t>(aim_) - 192);
      EXPECT_EQ(pairs[0].r[6], 4u);
      EXPECT_EQ(pairs[0].r[7], 2u);
      EXPECT_EQ(SW(w, kSecondSpread), 172);
    }
    // The volley is over and, armed, none starts again.
    for (int frame = 0; frame < 20; ++frame) Call(sym::Enemy41BAttackA, object_);
    EXPECT_EQ(SW(w, 120), 0);
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), 1u);
  }
}

// The low fan of modes 1 and 2 at a volley's first shot, once the gun
// under the body is 64 pixels down.
TEST_F(WalkerTest, TheLowFanNeedsTheGunLowEnough) {
  struct Row {
    uint32_t mode;
    bool byte;
    int32_t y;
    std::vector<int32_t> speeds;
  };
  // The gun hangs 52 pixels below the body, so it reaches 64 pixels when the body is at 12, which
  // is 0xC0000.
  const int32_t edge = 0x400000 - 0x340000;
  const Row rows[] = {
      {1, true, edge - 1, {}},
      {1, true, edge, {-12}},
      {2, false, edge, {-30, -36}},
      {2, true, edge, {-12, -16, -20, -24}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.byte << " " << r.y);
    const uint32_t w = NewWalker(r.mode, r.byte);
    SetW(w, kAttackState, 3);
    SetW(w, kY, static_cast<uint32_t>(r.y));
    // A count of shots left equal to the full volley size marks the first shot, and the low fan
    // belongs to that shot only.
    SetW(w, 120, W(w, kVolleySize));
    SetW(w, 112, 0);
    ClearCalls();
    Call(r.mode == 1 ? sym::Enemy41BAttackB : sym::Enemy41BAttackC, object_);
    const auto fans = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), r.speeds.size());
    for (size_t k = 0; k < fans.size(); ++k) {
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[4]), r.speeds[k]);
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[3]), r.y + 0x340000);
    }
  }
}

// Mode 2 by the player-state byte: the first burst shot (from the side-0
// gun, with the aims of both guns or of its own), a fan from the side-1
// count's gun and a volley shot after the first.
TEST_F(WalkerTest, ModeTwoBurstsFansAndVolleysByTheByte) {
  struct Row {
    bool byte;
    int32_t burst_speed;
    uint32_t burst_aim, per_direction;
    std::vector<uint32_t> aims;  // +72 and +76 after the burst shot
    std::vector<int32_t> fan_speeds;
    uint32_t fan_step;
    int32_t volley_speed;
    uint32_t left_angle, right_angle;
  };
  const Row rows[] = {
      {true, 4, 200, 3, {0, 200}, {-6, -14, -22}, 16, -6, 256, 269},
      {false, -16, 300, 2, {200, 300}, {-16, -20}, 32, -16, 266, 259},
  };
  const int32_t x = 120 * kPx, y = 100 * kPx;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.byte);
    const uint32_t w = NewWalker(2, r.byte);
    uint32_t aims = 0;
    // Answers 200, 300 and so on, so a stored aim tells which call it came from. With the byte set
    // there is one aim call and word 72 stays 0; with it clear both guns are aimed and the shot
    // uses the second answer, 300, for its own gun.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&aims](PPCContext& c, uint8_t*) { c.r3 = 200 + 100 * aims++; });
    SetW(w, kSideCounter, 0);
    SetW(w, 60, W(w, 64));  // the burst's first shot
    SetW(w, 52, 0);
    ClearCalls();
    Call(sym::Enemy41BAttackC, object_);
    const auto bursts = CallsOf(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[2]), x + 0xC0000);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[3]), y - 0x200000);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[4]), r.burst_speed);
    EXPECT_EQ(bursts[0].r[5], r.burst_aim);
    EXPECT_EQ(bursts[0].r[6], r.per_direction);
    EXPECT_EQ(static_cast<int32_t>(bursts[0].r[7]), -2);
    EXPECT_EQ((std::vector<uint32_t>{W(w, 72), W(w, 76)}), r.aims);

    // Starts the double's count again, so the fan's single aim is 200 for both rows.
    aims = 0;
    SetW(w, kAttackState, 1);
    SetW(w, 80, 0);
    SetW(w, 96, 1);  // an odd count fires from the right
    ClearCalls();
    Call(sym::Enemy41BAttackC, object_);
    const auto fans = CallsOf(sym::FireEnemyBulletAlt);
    ASSERT_EQ(fans.size(), r.fan_speeds.size());
    for (size_t k = 0; k < fans.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(fans[k].r[1], 18u);
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[2]), x + 0xC0000);
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[3]), y - 0x100000);
      EXPECT_EQ(static_cast<int32_t>(fans[k].r[4]), r.fan_speeds[k]);
      EXPECT_EQ(fans[k].r[5], 200u);
      EXPECT_EQ(fans[k].r[6], 8u);  // fan count + 7 ways
      EXPECT_EQ(fans[k].r[7], r.fan_step);
    }

    SetW(w, kAttackState, 3);
    SetW(w, 120, 2);  // not the volley's first shot: no low fan
    SetW(w, 112, 0);
    // The two turning angles start at 84 and -84 and move 13 toward zero with this shot, to 71 and
    // -71. The shots already use the turned values: with the byte set, -71 + 327 = 256 on the left
    // and 71 + 198 = 269 on the right.
    SetW(w, 180, 84);
    SetW(w, 184, static_cast<uint32_t>(-84));
    ClearCalls();
    Call(sym::Enemy41BAttackC, object_);
    EXPECT_EQ(CallsOf(sym::StartListedObject).size(), 2u);
    EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
    const auto volleys = CallsOf(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(volleys.size(), 2u);
    const int32_t gun_x[] = {x - 0x180000, x + 0x180000};
    const uint32_t angles[] = {r.left_angle, r.right_angle};
    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(static_cast<int32_t>(volleys[k].r[2]), gun_x[k]);
      EXPECT_EQ(static_cast<int32_t>(volleys[k].r[3]), y + 0x200000);
      EXPECT_EQ(static_cast<int32_t>(volleys[k].r[4]), r.volley_speed);
      EXPECT_EQ(volleys[k].r[5], angles[k]);
      EXPECT_EQ(volleys[k].r[6], 3u);
    }
    EXPECT_EQ(SW(w, 180), 71);
    EXPECT_EQ(SW(w, 184), -71);
  }
}

TEST_F(WalkerTest, TheAttacksWaitWhileTheWalkerDies) {
  const uint32_t w = NewWalker(0);
  SetW(w, kDeathPhase, 2);
  SetW(w, kAttackState, 1);
  // With the countdown at 0 a living walker would fire a fan in this very call. The word still
  // being 0 afterwards shows that the attack returned before it touched its timers.
  SetW(w, kFanCountdown, 0);
  Call(sym::Enemy41BAttackA, object_);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
  EXPECT_EQ(SW(w, kFanCountdown), 0);
}

// ---- drawing -------------------------------------------------------------------

// The arm's segment points against the cubic through its control polygon,
// worked out by repeated interpolation between its points in doubles.
TEST_F(WalkerTest, TheArmSegmentsLieOnTheCubicOfItsPolygon) {
  const uint32_t w = NewWalker(0);
  struct Polygon {
    int32_t p[4][2];
  };
  const Polygon polygons[] = {
      {{{120, 60}, {140, 100}, {150, 140}, {130, 170}}},
      {{{-100, 10}, {-120, 40}, {-90, 80}, {-60, 60}}},
      {{{10, 5}, {200, 300}, {250, 10}, {5, 290}}},
  };
  // View offsets of 3.5 and -2.5 pixels. The arm uses their whole pixels, cut toward zero, so the
  // expected places move by 3 and by -2; rounding down would have given -3 for the second.
  SetGameWord(160, static_cast<uint32_t>(3 * kPx + 0x8000));
  SetGameWord(164, static_cast<uint32_t>(-2 * kPx - 0x8000));
  for (const Polygon& g : polygons) {
    for (const int32_t n : {1, 3, 4}) {
      SCOPED_TRACE(testing::Message() << g.p[0][0] << " n " << n);
      const uint32_t arm = w + kArms + kArmSize;
      for (uint32_t i = 0; i < 4; ++i) {
        Poke<uint32_t>(arm + 52 + 8 * i, static_cast<uint32_t>(g.p[i][0]));
        Poke<uint32_t>(arm + 56 + 8 * i, static_cast<uint32_t>(g.p[i][1]));
      }
      Poke<uint32_t>(arm + 84, static_cast<uint32_t>(n));
      drawn_.clear();
      Call(sym::Enemy41BDrawArm, 1u, w, 90u, w + kTint);
      // One sprite for each of the n segments, and then the tip.
      ASSERT_EQ(drawn_.size(), static_cast<size_t>(n) + 1);
      for (int32_t k = 0; k < n; ++k) {
        // The division 127 * k / n is an integer one, as the walker's is: for n = 3 the parameters
        // are 0, 42 / 128 and 84 / 128. It stays below 1, and the tip sprite covers the end of the
        // curve.
        const double u = static_cast<double>(127 * k / n) / 128;
        double x[4], y[4];
        for (int i = 0; i < 4; ++i) {
          x[i] = g.p[i][0];
          y[i] = g.p[i][1];
        }
        // Three passes of interpolation shrink four points to the one on the curve, left in
        // element 0. Working in place is correct because i rises, so element i + 1 still holds the
        // value of the pass before. The products fit a double exactly, which allows a floor and an
        // exact comparison.
        for (int level = 3; level > 0; --level) {
          for (int i = 0; i < level; ++i) {
            x[i] += (x[i + 1] - x[i]) * u;
            y[i] += (y[i + 1] - y[i]) * u;
          }
        }
        EXPECT_EQ(drawn_[k].id, 0x33BAu);
        EXPECT_EQ(drawn_[k].x, static_cast<int32_t>(std::floor(x[0] * 65536)) - 3 * kPx) << k;
        EXPECT_EQ(drawn_[k].y, static_cast<int32_t>(std::floor(y[0] * 65536)) + 2 * kPx) << k;
        EXPECT_EQ(Header(drawn_[k]), kEntryHeader);
        EXPECT_EQ(Colour(drawn_[k]), W(w, kTint));
      }
    }
  }
}

// The heading moves by 2 a draw toward the last segment's direction and is kept between 192 and
// 320; without segments it moves toward 256 and the direction is ignored.
TEST_F(WalkerTest, TheTipTurnsTowardItsLastSegmentWithinItsRange) {
  const uint32_t w = NewWalker(0);
  struct Row {
    int32_t segments;
    uint32_t direction;
    int32_t heading;
    int32_t new_heading;
    uint32_t frame;
    bool mirrored;
  };
  // From 193 a step of 2 would give 191, so the limit holds it at 192. The tip's frame is 16 when
  // it points to 256 and falls to 0 at 64 units off; 292 and 222, which are 36 and 34 off, both
  // give 7. Headings above 256 use the mirrored sprite.
  const Row rows[] = {
      {0, 400, 0, 510, 0, true},     {0, 400, 256, 256, 16, false}, {2, 400, 318, 320, 0, true},
      {2, 100, 193, 192, 0, false},  {2, 300, 290, 292, 7, true},   {2, 250, 220, 222, 7, false},
      {2, 256, 257, 256, 16, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.segments << " " << r.direction << " " << r.heading);
    RegisterRoutine(ThisImage(), sym::AngleStep, [&r](PPCContext& c, uint8_t*) { c.r3 = r.direction; });
    const uint32_t arm = w + kArms;
    Poke<uint32_t>(arm + 84, static_cast<uint32_t>(r.segments));
    Poke<uint32_t>(arm + 40, static_cast<uint32_t>(r.heading));
    drawn_.clear();
    Call(sym::Enemy41BDrawArm, 0u, w, 90u, 0u);
    EXPECT_EQ(SW(w, kArms + 40), r.new_heading);
    ASSERT_FALSE(drawn_.empty());
    const DrawnSprite& tip = drawn_.back();
    EXPECT_EQ(tip.id, 0x33BBu + r.frame);
    EXPECT_EQ(Header(tip), kEntryHeader | (r.mirrored ? 1u << 26 : 0u));
    EXPECT_EQ(Colour(tip), kEntryColour);
    // The segments of the first arm are mirrored.
    for (size_t k = 0; k + 1 < drawn_.size(); ++k) EXPECT_EQ(Header(drawn_[k]), kEntryHeader | 1u << 26);
  }
}

TEST_F(WalkerTest, TheDrawShowsTheArmsOnlyUntilTheSecondDeathPhase) {
  const uint32_t w = NewWalker(0);
  SetW(w, kTint, 0x123456);
  SetGameWord(160, static_cast<uint32_t>(-3 * kPx));
  SetGameWord(164, static_cast<uint32_t>(5 * kPx));
  for (const uint32_t phase : {1u, 2u}) {
    SCOPED_TRACE(phase);
    SetW(w, kDeathPhase, phase);
    drawn_.clear();
    const uint32_t tally = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    Call(sym::Enemy41BDraw, object_);
    // Shadow, six legs, body, four stepping parts, the swinging part; then
    // the front part and the two tips (the arms have no segments yet).
    ASSERT_EQ(drawn_.size(), phase == 1 ? 13u + 3u : 13u);
    const DrawnSprite& shadow = drawn_[0];
    EXPECT_EQ(shadow.id, 0x33F4u);
    EXPECT_EQ(shadow.layer, 89u);
    // The shadow shifts by only half of the view offset: -3 pixels move it right by 1.5, and 5
    // move it up by 2.5. The rest of the y term is a fixed 20 pixels upward.
    EXPECT_EQ(shadow.x, 120 * kPx + 0x18000);
    EXPECT_EQ(shadow.y, 100 * kPx - 0x28000 - 0x140000);
    EXPECT_EQ(Header(shadow), kEntryHeader | 0x02060000);
    EXPECT_EQ(Colour(shadow), kEntryColour);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tally + 1);
    for (size_t k = 1; k < drawn_.size(); ++k) {
      EXPECT_EQ(Colour(drawn_[k]), 0x123456u) << k;
      EXPECT_EQ(drawn_[k].layer, 90u);
    }
    // Legs 5, 3 and 1 are mirrored.
    for (const size_t k : {2u, 4u, 6u}) EXPECT_EQ(Header(drawn_[k]) & (1u << 26), 1u << 26);
    EXPECT_EQ(drawn_[7].id, 0x3394u);
    EXPECT_EQ(drawn_[10].id, 0x3393u);
  }
}

// ---- per library ---------------------------------------------------------------

class WalkerLibraryTest : public WalkerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WalkerLibraryTest() : WalkerTest(*GetParam()) {}
  // The libraries differ in many settings, but the walker's use of the player-state byte and of
  // the firing routines follows this one switch.
  bool Base() const { return GetParam()->player_state_fire_rules; }
};

TEST_P(WalkerLibraryTest, ModeTwoTakesItsOwnSetUpOnlyInTheBaseLibrary) {
  // The byte is passed as zero, the case in which the base library has values of its own. The
  // other libraries are expected to give the numbers of a set byte, and to run mode 2 with mode
  // 1's attack routine.
  const uint32_t w = NewWalker(2, false);
  EXPECT_EQ(SW(w, kHitPoints), Base() ? 13360 : 15360);
  EXPECT_EQ(SW(w, kWaitCountdown), Base() ? 64 : 32);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(Base() ? sym::Enemy41BAttackC : sym::Enemy41BAttackB));
  const uint32_t zero = NewWalker(0, false);
  EXPECT_EQ(SW(zero, kVolleySize), Base() ? 3 : 6);
  EXPECT_EQ(SW(zero, kArmValue), Base() ? 2 : 4);
}

TEST_P(WalkerLibraryTest, TheFatalHitCancelsByTheLibrarysRules) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t manager = NewManager();
  const uint32_t scorer = PlayerRecord(0);
  Poke<uint32_t>(scorer + 20, 0x77);
  // Each word from +160 to +196 holds its own offset. A counter copied by the walker then names
  // the word it was read from, whichever offsets the library uses.
  for (uint32_t offset = 160; offset < 200; offset += 4) Poke<uint32_t>(scorer + offset, offset);
  const bool vostik = build.walker.cancel == WalkerCancelRule::kNone;
  const bool ambrel = build.walker.cancel == WalkerCancelRule::kAnyModeRequest;
  struct Row {
    uint32_t mode;
    bool with_scorer;
  };
  for (const Row& r : {Row{0, true}, Row{1, true}, Row{1, false}, Row{2, true}, Row{2, false}}) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.with_scorer);
    const uint32_t w = NewWalker(r.mode);
    SetW(w, kGuard, 0);
    BulletManager(manager)->cancel_countdown = 0;
    // A value other than the expected flag, so the comparison below proves that the direct cancel
    // wrote it.
    BulletManager(manager)->cancel_value = 9;
    ClearCalls();
    Hit(20000, r.with_scorer ? scorer : 0);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.with_scorer ? build.hit_source_words.b : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.with_scorer ? build.hit_source_words.c : 0u);
    EXPECT_EQ(W(w, kCounters + 4), r.with_scorer ? build.hit_source_words.c : 0u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[build.kill_score_from_report ? 1 : 2], 14820u);
    // Three rules: one library has no cancel at all, one sends every scored kill above mode 0 to
    // the request routine, and the rest do so in mode 1 only. A kill that makes no request falls
    // back to the direct cancel, except where there is none.
    const bool request = !vostik && r.with_scorer && (ambrel ? r.mode > 0 : r.mode == 1);
    const auto requests = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(requests.size(), request ? 1u : 0u);
    if (request && build.bullet_pool != BulletPoolVersion::kCommon) {
      EXPECT_EQ(requests[0].r[3], build.hit_source_words.c);
    }
    const auto cancels = CallsOf(sym::ApplyRequestWord);
    const bool direct = !vostik && !request;
    ASSERT_EQ(cancels.size(), direct ? 1u : 0u);
    if (!direct) continue;
    int32_t frames = r.mode == 1 ? 8 : r.mode == 2 ? 12 : 6;
    if (ambrel) frames = r.mode > 0 ? 8 : 6;
    EXPECT_EQ(BulletManager(manager)->cancel_countdown.get(), frames);
    EXPECT_EQ(static_cast<uint32_t>(BulletManager(manager)->cancel_value.get()), build.unit_cancel_flag);
    EXPECT_EQ(cancels[0].r[0], build.unit_cancel_flag);
  }
}

TEST_P(WalkerLibraryTest, TheReleaseQueueHoldsTheLibrarysEntries) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t w = NewWalker(0);
  // One below the library's capacity, so the last slot must still be accepted and the count end
  // exactly at the limit.
  SetWord(sym::HitRemovalCount, build.sprite_list_entries - 1);
  Call(sym::Enemy41BRelease, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), build.sprite_list_entries);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, build.sprite_list_entries - 1), W(w, kEntry));
}

TEST_P(WalkerLibraryTest, ShotsGoThroughTheFiringFamilyOnlyInTheBaseLibrary) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t w = NewWalker(0, true);
  SetW(w, kAttackState, 1);
  SetW(w, kFanCountdown, 0);
  ClearCalls();
  Call(sym::Enemy41BAttackA, object_);
  if (Base()) {
    EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), 1u);
    EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
    return;
  }
  // The other libraries build the bullet themselves: they allocate it with the aim as the fifth
  // argument and then copy its template, without a call to the firing routine.
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
  const auto bullets = CallsOf(sym::AllocBullet);
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0].r[0], 19u);
  EXPECT_EQ(bullets[0].r[4], aim_);
  EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), 1u);
  // The no-fire word holds the fans back, except where the library's fans
  // skip it.
  SetWord(sym::NoFireTimer, 1);
  SetW(w, kAttackState, 1);
  SetW(w, kFanCountdown, 0);
  Call(sym::Enemy41BAttackA, object_);
  // The calls add up over both fans. One means that the second fan was held back, two that this
  // library fired it in spite of the no-fire word.
  EXPECT_EQ(CallsOf(sym::AllocBullet).size(), build.walker.fans_ignore_no_fire ? 2u : 1u);
}

TEST_P(WalkerLibraryTest, ModeOneVolleysTurnByTheLibrarysAngles) {
  const uint32_t w = NewWalker(1, true);
  SetW(w, kAttackState, 3);
  SetW(w, kY, 0);   // too high for the low fan
  SetW(w, 120, 3);  // volley shots left
  SetW(w, 112, 0);  // the shot countdown runs out
  SetW(w, 180, 84);
  SetW(w, 184, static_cast<uint32_t>(-84));
  // The launch blocks as the spawner finds them.
  std::vector<std::vector<uint32_t>> blocks;
  // The launch block is passed by address and may be reused for the second launch, so its eleven
  // words are copied while the call is running.
  RegisterRoutine(ThisImage(), sym::StartListedObject, [this, &blocks](PPCContext& c, uint8_t*) {
    std::vector<uint32_t> words;
    for (uint32_t k = 0; k < 11; ++k) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k));
    blocks.push_back(words);
  });
  ClearCalls();
  // Fills the stack with old values first. The zeros expected in the blocks then have to come from
  // the walker clearing them, not from memory that happened to be empty.
  DirtyStack();
  Call(sym::Enemy41BAttackB, object_);
  const auto launches = CallsOf(sym::StartListedObject);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[0].r[0], 57u);
  EXPECT_EQ(static_cast<int32_t>(launches[0].r[1]), 120 * kPx - 0x180000);
  // Zeroed but for the words the walker fills.
  const uint32_t minus_one = static_cast<uint32_t>(-1);
  // The launches still carry the angles from before this shot's turn, 256 + 84 = 340 and 256 - 84
  // = 172, while the shots below use them after the turn of 13. In the base library that gives -71
  // + 314 = 243 and 71 + 198 = 269.
  EXPECT_EQ(blocks[0], std::vector<uint32_t>({0, 0, 0, object_, 96, 84 + 256, 1, 0, 0, 0, 0}));
  EXPECT_EQ(blocks[1], std::vector<uint32_t>({0, 0, 0, object_, 96, 256 - 84, minus_one, 0, 0, 0, 0}));
  const int32_t turn = Base() ? 314 : 327;
  if (Base()) {
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[5]), -84 + 13 + turn);
    EXPECT_EQ(static_cast<int32_t>(shots[1].r[5]), 84 - 13 + 198);
  } else {
    const auto bullets = CallsOf(sym::AllocBullet);
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_EQ(bullets[0].r[4], static_cast<uint32_t>(-84 + 13 + turn));
  }
  EXPECT_EQ(W(w, 120), 2u);
}

TEST_P(WalkerLibraryTest, TheDrawTakesTheLibrarysSpriteIdsAndViewOffsets) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t w = NewWalker(0);
  // The offsets are written where this library keeps them. The shadow takes half of each, 120 - 2
  // = 118 and 100 - 3 = 97, so a read at another library's place would leave it unshifted.
  Poke<uint32_t>(game_block_ + build.view_offsets, static_cast<uint32_t>(4 * kPx));
  Poke<uint32_t>(game_block_ + build.view_offsets + 4, static_cast<uint32_t>(6 * kPx));
  drawn_.clear();
  Call(sym::Enemy41BDraw, object_);
  ASSERT_FALSE(drawn_.empty());
  const auto shift = static_cast<uint32_t>(LibrarySpriteShift(build));
  EXPECT_EQ(drawn_[0].id, 0x33F4 + shift);
  EXPECT_EQ(drawn_[0].x, 118 * kPx);
  EXPECT_EQ(drawn_[0].y, 97 * kPx - 0x140000);
  EXPECT_EQ(drawn_.back().id, 0x33BB + shift);
  (void)w;
}

TEST_P(WalkerLibraryTest, TheDestructionTakesTheLibrarysEffectTargetAndEndRules) {
  const BuildDescriptor& build = *GetParam();
  const bool ambrel = build.walker.cancel == WalkerCancelRule::kAnyModeRequest;
  const bool two_words = build.target_link == TargetLinkVersion::kTwoWords;
  // A phase-3 group: its blast takes the library's effect value, its piece
  // the library's form of the target call.
  uint32_t w = NewWalker(0);
  Poke<uint32_t>(object_ + 116, 300);
  SetW(w, kDeathPhase, 3);
  // Set in the middle of phase 3, with the debris countdown still at 0, so a group is thrown in
  // the first frame.
  SetW(w, kDeathTimer, 10);
  SetW(w, kScorerTag, 5);
  ClearCalls();
  spawned_.clear();
  Call(sym::Enemy41BUpdate, object_);
  ASSERT_EQ(SpawnsOf(sym::SpawnEffect), 1u);
  const auto effects = CallsOf(sym::SpawnEffect);
  EXPECT_EQ(effects[0].r[1], build.end_effect_value);
  // Exactly one of the two target routines is used. The form with two words also passes on the
  // scorer tag, set to 5 above.
  EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size(), two_words ? 1u : 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), two_words ? 0u : 1u);
  if (two_words) {
    EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords)[0].r[1], 5u);
  }
  // The final effect of a mode-2 kill with a chain word: left out only
  // where every mode above 0 hands the cancel to the request routine.
  w = NewWalker(2);
  SetW(w, kDeathPhase, 4);
  SetW(w, kScorerTag, 5);
  spawned_.clear();
  Call(sym::Enemy41BUpdate, object_);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect), ambrel ? 0u : 1u);
}

TEST_P(WalkerLibraryTest, TheFrameReadsTheLibrarysLayerWords) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t w = NewWalker(0, true, 2);  // layer 1
  Poke<uint32_t>(object_ + 116, 300);
  // The layer words are arrays indexed by layer, 4 bytes each. The walker on plane 2 is on layer
  // 1, so its words lie 4 bytes after the library's base.
  Poke<uint32_t>(game_block_ + build.layer_step_words + 4, static_cast<uint32_t>(3 * kPx));
  Poke<uint32_t>(game_block_ + build.layer_x_offsets + 4, static_cast<uint32_t>(200 * kPx));
  SetW(w, kSeen, 1);
  Call(sym::Enemy41BUpdate, object_);
  // The trail's second entry is the spawn point carried by the layer's step.
  EXPECT_EQ(SW(w, kTrail + 8), 123 * kPx);
  // 120 + 200 pixels lies past the right edge.
  EXPECT_EQ(W(w, kExitState), 2u);
}

// Runs each parameterised test once for every build description, so a build added to AllBuilds is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(Builds, WalkerLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace enemy_41b_test
}  // namespace orvane::module
