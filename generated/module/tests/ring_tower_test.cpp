// The ring tower: its init by game mode, player-state byte and layer, its
// drift, unfolding, tint and exit, its draw, its attack phases and rings by
// mode, its release, and its hits and destruction with the bullet cancel of
// every library; the seed after every routine that draws, and the mends (a
// heap or hit list without room, a full removal queue).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace ring_tower_test {

// One pixel in 16.16 fixed point. Positions in the work area, in the creation words and in the
// drawn sprites use this scale, so 100 * kPx is 0x640000 and adding 1 moves a bound by 1/65536 of
// a pixel.
constexpr int32_t kPx = 0x10000;

// The work-area words.
constexpr uint32_t kX = 0, kY = 4, kSpeed = 20, kDirection = 24, kColour = 52, kHitCount = 56, kLayer = 64,
                   kStrength = 68, kMax = 72, kOwner = 76, kLock = 80, kTarget = 108, kUnfold = 112, kExt1 = 116,
                   kExt2 = 120, kSpinSecond = 124, kSpinFirst = 128, kPhase = 152, kCountdown = 196, kInterval = 200,
                   kFiring = 204, kSecondCountdown = 212, kSecondInterval = 216, kAngle = 220, kStep = 224,
                   kSecondAngle = 228, kSecondStep = 232, kKillerWord = 236, kKiller = 240, kMode = 244;

// One call to a spawn routine as the hook saw it. Priority and kind are kept twice, from the
// call's arguments and from the creation words, because the routines under test set both and the
// tests compare both. The record is 0 when the pools were made full.
struct Spawn {
  uint32_t routine, kind;
  int32_t priority;
  int32_t x, y;
  uint32_t priority_word, kind_word;
  uint32_t record;
};

// Replaces the routines the tower calls with hooks, so a test runs one tower routine at a time on
// a guest object and then reads the work area, the recorded calls and the spawn list. InitTower
// builds a tower through the real init; the hit fixture below skips that and lays the work area
// out by hand.
class RingTowerTest : public EnemyTest {
 protected:
  // The plain tests run on the default build, while the parameterised hit fixture passes each
  // library's descriptor. The game's sine table is loaded here so that GameSine in the
  // expectations and the routine under test read the same values.
  explicit RingTowerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseGameSineTable();
    // Hands out a fresh hit area, or 0 when list_full_ is set. The word 0x55 at +24 is a marker:
    // the init has to carry it over to its box at +64, where a test looks for it.
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(1);
      if (c.r3) Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 24, 0x55);
    });
    // Runs no script. It calls the object's event routine at +76 once, with speed 5 and direction
    // 200, so the init must have installed that routine before it starts the script. A tower fresh
    // from InitTower therefore drifts with these two values.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const auto object = static_cast<uint32_t>(c.r3);
      GuestContext g = Guest();
      g.Call<uint32_t>(Peek<uint32_t>(object + 76), 0u, 5u, 200u, 0u, object);
      c.r3 = 1;
    });
    // These hooks have no body; tests read their arguments through CallsOf, where r[0] is the
    // first argument. As the layer scroll does nothing here, a position after an update shows the
    // drift alone.
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::AwardKillScore, sym::PushSoundCommandC, sym::FireEnemyBulletChecked, sym::SetRequestWord,
                         sym::ApplyRequestWord, sym::AimAtTargetPlayer}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The four spawn routines share one hook. The address is captured by value for each, which
    // lets SpawnsOf separate the calls later while spawns_ keeps the order across all four.
    for (CodeSymbol s : {sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnLayerSprite, sym::SpawnEffect}) {
      const uint32_t address = Addr(s);
      RegisterRoutine(ThisImage(), s, [this, address](PPCContext& c, uint8_t*) {
        const uint32_t record = pools_full_ ? 0 : Alloc(192);
        // The creation words are copied during the call because the next spawn writes over them.
        // Words 0 and 2 are x and y, word 3 the priority and word 4 the kind; word 1 is not kept.
        spawns_.push_back({address, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4),
                           static_cast<int32_t>(WordAt(sym::CreationWords, 0)),
                           static_cast<int32_t>(WordAt(sym::CreationWords, 2)), WordAt(sym::CreationWords, 3),
                           WordAt(sym::CreationWords, 4), record});
        c.r3 = record;
      });
    }
    SetMode(0, true);
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
  }

  // A fresh heap, then the init on the fixture's object.
  void InitTower(uint32_t mode, bool state_byte, int32_t layer_number = 1) {
    // Mode and player-state byte come first because the init reads them to choose intervals,
    // strength and attack routine. Freeing the heaps lets one test build many towers in a loop.
    // The start height of 300 pixels lies beyond the unlock bounds of all three attack modes (280
    // and 240), so an attack call at that height leaves the lock set.
    SetMode(mode, state_byte);
    FreeHeaps();
    Poke<int32_t>(object_ + 100, layer_number);
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 300 * kPx);
    // The update slot holds the init beforehand, so a test can tell whether the init replaced
    // itself.
    Poke<uint32_t>(object_ + 64, Addr(sym::RingTowerInit));
    work_ = Init(sym::RingTowerInit);
  }
  std::vector<Spawn> SpawnsOf(CodeSymbol symbol) const {
    std::vector<Spawn> out;
    for (const Spawn& s : spawns_) {
      if (s.routine == ThisImage().Address(symbol)) out.push_back(s);
    }
    return out;
  }
  int32_t SWork(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // Repeats the game's random draw on a local seed: advance once, then take the upper 16 bits
  // modulo n + 1, which gives 0 to n inclusive. The seed is passed by reference, so successive
  // calls must follow the order in which the tested routine draws.
  static uint32_t Draw(uint32_t& seed, uint32_t n) {
    seed = NextSeed(seed);
    return (seed >> 16) % (n + 1);
  }
  // The shots fired, as (x, y, speed, angle) in the order made.
  struct Shot {
    uint32_t kind;
    int32_t x, y, speed;
    uint32_t angle, extra;
  };
  std::vector<Shot> Shots() const {
    std::vector<Shot> out;
    // Registers 1 to 6 carry kind, x, y, speed, angle and the extra word; register 0 is left out.
    // The casts cut each register to 32 bits, so that a speed such as -8 compares as a signed
    // value.
    for (const auto& c : CallsOf(sym::FireEnemyBulletChecked)) {
      out.push_back({static_cast<uint32_t>(c.r[1]), static_cast<int32_t>(c.r[2]), static_cast<int32_t>(c.r[3]),
                     static_cast<int32_t>(c.r[4]), static_cast<uint32_t>(c.r[5]), static_cast<uint32_t>(c.r[6])});
    }
    return out;
  }

  static constexpr uint32_t kSeed = 0x2468ACE;
  // Both switches are read when a hook runs, so a test may flip them between calls. The first
  // makes the hit registration return 0, the second makes each spawn return 0.
  bool list_full_ = false, pools_full_ = false;
  std::vector<Spawn> spawns_;
};

// ---- [init] ----------------------------------------------------------------

TEST_F(RingTowerTest, InitSetsUpByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    bool state;
    int32_t interval, step, second_interval, second_step, strength;
    CodeSymbol attack;  // ScriptInterpreter for none
    int draws;          // RandomInt draws after the four inline steps
  };
  // With the player-state byte clear the tower has 2500 less strength, for example 17408 against
  // 14908 in mode 0. In mode 2 the clear byte also makes both rings turn faster, by 9 and 4
  // instead of 7 and 2. Mode 3 gets no intervals, no strength and no attack.
  const Row rows[] = {
      {0, true, 4, 7, 0, 0, 17408, sym::RingTowerAttackMode0, 2},
      {0, false, 4, 7, 0, 0, 14908, sym::RingTowerAttackMode0, 2},
      {1, true, 5, 7, 8, 2, 19456, sym::RingTowerAttackMode1, 3},
      {1, false, 5, 7, 8, 2, 16956, sym::RingTowerAttackMode1, 3},
      {2, true, 3, 7, 8, 2, 19456, sym::RingTowerAttackMode2, 3},
      {2, false, 3, 9, 8, 4, 16956, sym::RingTowerAttackMode2, 3},
      {3, true, 0, 0, 0, 0, 0, sym::ScriptInterpreter, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.state);
    // The attack slot starts with a value the init does not install. The mode 3 row expects to
    // find it again, which proves that the init leaves the slot alone there.
    Poke<uint32_t>(object_ + 72, Addr(sym::ScriptInterpreter));
    SetWord(sym::RandomSeed, kSeed);
    InitTower(r.mode, r.state);
    ASSERT_NE(work_, 0u);

    // The init first steps the seed four times in every mode. Modes 0 to 2 then draw the start
    // angle (0 to 511) and the sign of the step, and modes 1 and 2 also draw the second ring's
    // angle. Mode 3 stops after the four steps.
    uint32_t seed = Steps(kSeed, 4);
    uint32_t angle = 0, second_angle = 0;
    bool negated = false;
    if (r.draws > 0) {
      angle = Draw(seed, 511);
      negated = Draw(seed, 1) != 0;
      if (r.draws > 2) second_angle = Draw(seed, 511);
    }
    // Comparing the final seed catches a missing or extra draw, even one whose result is not used.
    // Such a draw would shift the random values that later code receives.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(WorkWord(kMode), r.mode);
    EXPECT_EQ(SWork(kInterval), r.interval);
    EXPECT_EQ(SWork(kCountdown), r.interval);
    EXPECT_EQ(SWork(kFiring), r.mode < 3 ? 400 : 0);
    EXPECT_EQ(WorkWord(kAngle), angle);
    // A sign draw of 1 negates the step. In mode 1 that gives -7 for the first ring and +2 for the
    // second; a draw of 0 gives 7 and -2.
    EXPECT_EQ(SWork(kStep), negated ? -r.step : r.step);
    EXPECT_EQ(SWork(kSecondInterval), r.second_interval);
    EXPECT_EQ(SWork(kSecondCountdown), r.second_interval);
    EXPECT_EQ(WorkWord(kSecondAngle), second_angle);
    // The second ring turns against the first.
    EXPECT_EQ(SWork(kSecondStep), negated ? r.second_step : -r.second_step);
    EXPECT_EQ(SWork(kStrength), r.strength);
    // The maximum starts equal to the strength. The update compares against it to decide when the
    // tower begins to blink.
    EXPECT_EQ(SWork(kMax), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.attack));
    EXPECT_EQ(WorkWord(kLock), 1u);
  }
}

TEST_F(RingTowerTest, InitTakesItsTargetCourseLayerAndRoutines) {
  struct Row {
    int32_t layer_number;
    uint32_t layer;
    int32_t depth;
  };
  // The layer index is the layer number less one, but not below 0, so numbers 0 and 1 share layer
  // 0. Only number 3 of these gets the drawing order 80; the others get 75.
  for (const Row r : {Row{0, 0, 75}, Row{1, 0, 75}, Row{2, 1, 75}, Row{3, 2, 80}}) {
    SCOPED_TRACE(r.layer_number);
    InitTower(0, true, r.layer_number);
    EXPECT_EQ(WorkWord(kLayer), r.layer);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);
  }
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(SWork(kX), 100 * kPx);
  EXPECT_EQ(SWork(kY), 300 * kPx);
  // The script's first step gave the course.
  EXPECT_EQ(SWork(kSpeed), 5);
  EXPECT_EQ(SWork(kDirection), 200);
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::RingTowerAnimEvent));

  // The work area leads to the hit entry, and the entry's word at +28 to its box. The entry holds
  // the hit routine at +32 and that routine's argument, the work area, at +36, which is how
  // RingTowerOnHit finds the tower's strength.
  const uint32_t entry = WorkWord(kTarget);
  const uint32_t box = Peek<uint32_t>(entry + 28);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::RingTowerOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(box + 28), 0u);  // no hit word
  EXPECT_EQ(Peek<uint32_t>(box + 32), 66u);
  EXPECT_EQ(Peek<uint32_t>(box + 36), 66u);
  EXPECT_EQ(Peek<uint32_t>(box + 40), 64u);
  EXPECT_EQ(Peek<uint32_t>(box + 44), 16u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), work_);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0x55u);

  // On success the init puts the update in its own slot and installs the draw and the release, so
  // it runs once for each tower.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::RingTowerUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::RingTowerDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::RingTowerRelease));
}

// Without a work area or a hit target the tower leaves at once and installs
// no routine.
TEST_F(RingTowerTest, InitWithoutRoomLeavesAtOnce) {
  // The two failures come at different steps. A full heap gives no work area; with the heap free
  // and list_full_ set, the work area exists but the hit registration returns 0. Both must end in
  // the same exit.
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    spawns_.clear();
    FreeHeaps();
    // Setting the map's bytes to 1 marks the blocks as taken. FreeHeaps undoes this at the start
    // of the next pass, so the second case really gets its work area.
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = !heap_full;
    // Recorded calls add up over the loop, so the exit is checked as one more call than before and
    // not as a total.
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    Poke<uint32_t>(object_ + 64, Addr(sym::RingTowerInit));
    Poke<uint32_t>(object_ + 76, 0);
    Call(sym::RingTowerInit, object_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::RingTowerInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
  }
}

TEST_F(RingTowerTest, AnimEventStopsTheDriftFromDirection512) {
  InitTower(0, true);
  // The compare is signed: a negative B keeps the speed.
  for (const uint32_t b : {511u, 512u, 700u, 0x80000000u}) {
    // The argument order is the one the interpreter hook uses: speed third from the front after
    // the leading zero would be wrong, since 9 is the second argument and the direction the third.
    // The direction is stored even when the speed becomes 0. The last value follows two that
    // stopped the tower, so it also shows the speed being written again.
    EXPECT_EQ(Call<uint32_t>(sym::RingTowerAnimEvent, 0u, 9u, b, 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kDirection), b);
    EXPECT_EQ(SWork(kSpeed), static_cast<int32_t>(b) < 512 ? 9 : 0);
  }
}

// ---- [update] --------------------------------------------------------------

TEST_F(RingTowerTest, UpdateTintsByHitsAndStrength) {
  struct Row {
    uint32_t bits;
    int32_t count, strength, frame;
    uint32_t colour;
    int32_t count_after;
  };
  // A low-strength blink needs both a strength under a quarter of the maximum and the right frame:
  // 24 of 100 blinks on frame 0, while 10 of 100 on frame 2 does not. In the third row the hit bit
  // 0x40 leaves the count at 2 and the blink still applies.
  const Row rows[] = {
      {0x01, 0, 100, 0, 0xC0C000, 1},  // the first hit frame: odd new count, flash
      {0x01, 1, 100, 0, 0x808080, 2},  // even new count: normal
      {0x40, 2, 10, 0, 0xFF1010, 2},   // not a flash bit: the blink
      {0, 0, 24, 0, 0xFF1010, 0},      // below a quarter
      {0, 0, 25, 0, 0x808080, 0},      // a quarter exactly
      {0, 0, 10, 2, 0x808080, 0},      // off frame
  };
  InitTower(0, true);
  // A maximum of 100 puts the quarter at exactly 25, so the rows with 24 and 25 stand on either
  // side of the bound.
  SetWorkWord(kMax, 100);
  const uint32_t box = Peek<uint32_t>(WorkWord(kTarget) + 28);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bits * 1000 + r.strength);
    Poke<uint32_t>(box + 20, r.bits);
    SetWorkWord(kHitCount, static_cast<uint32_t>(r.count));
    SetWorkWord(kStrength, static_cast<uint32_t>(r.strength));
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(r.frame));
    Call(sym::RingTowerUpdate, object_);
    EXPECT_EQ(WorkWord(kColour), r.colour);
    EXPECT_EQ(SWork(kHitCount), r.count_after);
    // The update consumes the hit bits, including those that cause no flash. If they stayed set,
    // one hit would count again on each following frame.
    EXPECT_EQ(Peek<uint32_t>(box + 20), 0u);
  }
}

TEST_F(RingTowerTest, UpdateDriftsRidesItsLayerAndLeavesAtMinus64) {
  InitTower(0, true, 3);
  SetWorkWord(kSpeed, 3);
  // Directions have 512 steps to a full turn, so 128 is a quarter. The added 1024 must drop out
  // when the routine masks the direction. The expected x uses the sine at the direction and y the
  // sine 128 steps further on.
  SetWorkWord(kDirection, 128 + 512 * 2);  // the low 9 bits: along +x
  SetWorkWord(kX, 0);
  SetWorkWord(kY, 0);
  Call(sym::RingTowerUpdate, object_);
  EXPECT_EQ(SWork(kX), GameSine(128) * 3);
  EXPECT_EQ(SWork(kY), GameSine(256) * 3);
  // Layer number 3 became layer 2. The scroll routine receives the addresses of the tower's x and
  // y words, not their values.
  const auto scroll = CallsOf(sym::ApplyLayerScroll).back();
  EXPECT_EQ(scroll.r[0], 2u);
  EXPECT_EQ(scroll.r[1], work_);
  EXPECT_EQ(scroll.r[2], work_);
  EXPECT_EQ(scroll.r[3], work_ + 4);
  // Off the axes both terms and their signs show.
  SetWorkWord(kDirection, 300);
  SetWorkWord(kX, 0);
  SetWorkWord(kY, 0);
  Call(sym::RingTowerUpdate, object_);
  EXPECT_EQ(SWork(kX), GameSine(300) * 3);
  EXPECT_EQ(SWork(kY), GameSine(428) * 3);

  SetWorkWord(kSpeed, 0);
  const uint32_t entry = WorkWord(kTarget);
  // The bound is inclusive: at -64 pixels the tower leaves, and 1/65536 of a pixel further in it
  // stays. The speed was set to 0 above so that the update does not move y off the tested value.
  for (const int32_t y : {-64 * kPx + 1, -64 * kPx}) {
    SCOPED_TRACE(y);
    SetWorkWord(kY, static_cast<uint32_t>(y));
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    const uint32_t spin = WorkWord(kSpinFirst);
    Call(sym::RingTowerUpdate, object_);
    const bool left = y <= -64 * kPx;
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + (left ? 1 : 0));
    // Leaving switches the hit entry off in the same frame, so the departing tower can no longer
    // be hit.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), left ? 0u : 1u);
    // A tower that left turns no more.
    EXPECT_EQ(WorkWord(kSpinFirst) != spin, !left);
  }
}

TEST_F(RingTowerTest, UpdateTurnsItsPartsAndUnfoldsInTwoStages) {
  InitTower(0, true);
  SetWorkWord(kSpeed, 0);
  // Start values near the end of the range show the step and the wrap at 256 together: 250 + 14 is
  // 264, which becomes 8, and 240 + 16 is 256, which becomes 0.
  SetWorkWord(kSpinFirst, 250);
  SetWorkWord(kSpinSecond, 240);
  Call(sym::RingTowerUpdate, object_);
  EXPECT_EQ(WorkWord(kSpinFirst), 8u);
  EXPECT_EQ(WorkWord(kSpinSecond), 0u);

  // Folded, nothing slides out.
  EXPECT_EQ(WorkWord(kExt1), 0u);
  // The test sets stage 1 itself, since in play an attack routine does this. Stage 1 moves the
  // first extension, stage 2 the second, and stage 3 means fully unfolded, which the attack waits
  // for. The checks at steps 12 and 41 make sure that neither stage ends a frame early.
  SetWorkWord(kUnfold, 1);
  // The first segment is out on the 13th step, the second on the 29th
  // after it.
  for (int step = 1; step <= 13 + 29; ++step) {
    Call(sym::RingTowerUpdate, object_);
    if (step == 12) {
      EXPECT_EQ(WorkWord(kUnfold), 1u);
    }
    if (step == 13) {
      EXPECT_EQ(WorkWord(kUnfold), 2u);
      EXPECT_EQ(SWork(kExt1), 12 * kPx);
      EXPECT_EQ(SWork(kExt2), 0);
    }
    if (step == 13 + 28) {
      EXPECT_EQ(WorkWord(kUnfold), 2u);
    }
  }
  EXPECT_EQ(WorkWord(kUnfold), 3u);
  EXPECT_EQ(SWork(kExt2), 14 * kPx);
  // One more update in stage 3 must not push the second segment beyond its 14 pixels.
  Call(sym::RingTowerUpdate, object_);
  EXPECT_EQ(SWork(kExt2), 14 * kPx);
}

// ---- [draw] ----------------------------------------------------------------

TEST_F(RingTowerTest, DrawStacksSevenTintedSprites) {
  InitTower(0, true);
  // The drawing order is the sum of +168 and +184, here 75 + 5, the 80 expected for every sprite.
  Poke<int32_t>(object_ + 168, 75);
  Poke<int32_t>(object_ + 184, 5);
  // The half pixels show that the view position is cut to whole pixels before it is subtracted.
  // The x view of 10.5 becomes 10, so x is 50 - 10 = 40. The y view of -20.5 becomes -20, so y is
  // 100 + 20 = 120; rounding down to -21 would give 121.
  SetGameWord(160, static_cast<uint32_t>(10 * kPx + 0x8000));
  SetGameWord(164, static_cast<uint32_t>(-20 * kPx - 0x8000));  // cut toward zero: -20
  SetWorkWord(kX, static_cast<uint32_t>(50 * kPx));
  SetWorkWord(kY, static_cast<uint32_t>(100 * kPx));
  SetWorkWord(kExt1, static_cast<uint32_t>(12 * kPx));
  SetWorkWord(kExt2, static_cast<uint32_t>(7 * kPx));
  // The upper four bits of the spin words are 3 and 15, and the first two expected ids, 1414 and
  // 1426, are 1411 plus these numbers.
  SetWorkWord(kSpinFirst, 0x35);
  SetWorkWord(kSpinSecond, 0xF0);
  SetWorkWord(kColour, 0xC0C000);
  drawn_.clear();
  Call(sym::RingTowerDraw, object_);
  struct Expected {
    uint32_t id;
    int32_t y;
  };
  const int32_t Y = 120;
  // Listed in drawing order, so later sprites cover earlier ones. A term of 12 is the first
  // extension alone and 19 is both extensions, 12 + 7; the last number is the part's fixed offset.
  // Sprite 1406 has neither and sits at the tower's own position.
  const Expected expected[] = {{1414, Y + 12 - 3},  {1426, Y + 12 + 9},  {1406, Y},          {1407, Y + 12 + 27},
                               {1409, Y + 19 + 46}, {1410, Y + 12 + 52}, {1408, Y + 19 + 26}};
  ASSERT_EQ(drawn_.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn_[i].id, expected[i].id);
    EXPECT_EQ(drawn_[i].x, 40 * kPx);
    EXPECT_EQ(drawn_[i].y, expected[i].y * kPx);
    EXPECT_EQ(drawn_[i].layer, 80u);
    EXPECT_EQ(Colour(drawn_[i]), 0xC0C000u);
  }
}

// ---- [attacks] -------------------------------------------------------------

TEST_F(RingTowerTest, AttackUnfoldsAimsThenFiresAfterItsInterval) {
  InitTower(1, true);
  // Mode 1 fires from a height of 80 pixels on, so 200 keeps the height rule out of this test.
  SetWorkWord(kY, static_cast<uint32_t>(200 * kPx));
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(WorkWord(kUnfold), 1u);
  EXPECT_EQ(WorkWord(kPhase), 1u);
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(WorkWord(kPhase), 1u);
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
  // The update is what normally advances the unfolding. As it does not run here, the test sets the
  // finished stage by hand, and the next attack call aims once and enters phase 2.
  SetWorkWord(kUnfold, 3);
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(WorkWord(kPhase), 2u);
  ASSERT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer)[0].r[1], static_cast<uint32_t>(WorkWord(kX)));
  // The first ring comes on the sixth frame of phase 2 (interval 5).
  for (int frame = 1; frame <= 5; ++frame) Call(sym::RingTowerAttackMode1, object_);
  EXPECT_TRUE(Shots().empty());
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(Shots().size(), 12u);
  EXPECT_EQ(SWork(kCountdown), 5);
  // Without the firing word nothing more happens.
  SetWorkWord(kFiring, 0);
  SetWorkWord(kCountdown, 0);
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(SWork(kCountdown), 0);
}

TEST_F(RingTowerTest, RingsByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    bool state;
    uint32_t kind, shots, spacing;
    int32_t speed;
    bool reduced;
    int32_t reload;  // the countdown after the ring
    int32_t turns;   // the angle step taken
  };
  // With the state byte clear the reload grows by 6 frames in modes 0 and 1 and by 10 in mode 2,
  // for example from 3 to 13. Mode 0 then also turns two steps for each ring instead of one. The
  // spacings share out the 512 steps of a circle, rounded down: 512 / 5 gives 102 and 512 / 12
  // gives 42.
  const Row rows[] = {
      {0, true, 46, 5, 102, -3, false, 4, 1}, {0, false, 46, 5, 102, -15, false, 10, 2},
      {1, true, 59, 12, 42, -8, true, 5, 1},  {1, false, 59, 6, 85, -8, true, 11, 1},
      {2, true, 59, 16, 32, -8, true, 3, 1},  {2, false, 59, 16, 32, -25, true, 13, 1},
  };
  const CodeSymbol attacks[] = {sym::RingTowerAttackMode0, sym::RingTowerAttackMode1, sym::RingTowerAttackMode2};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.state);
    InitTower(r.mode, r.state);
    const int32_t x = 60 * kPx, y = 150 * kPx;
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
    SetWorkWord(kPhase, 2);
    SetWorkWord(kCountdown, 0);
    SetWorkWord(kSecondCountdown, 5);  // no second ring this frame
    // An angle near the end of the circle shows whether the routine reduces it. Mode 1 goes from
    // 480 to 522, which becomes 10, while mode 0 passes 582 on as it is.
    SetWorkWord(kAngle, 480);
    SetWorkWord(kStep, static_cast<uint32_t>(-7));
    ClearCalls();
    Call(attacks[r.mode], object_);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), r.shots);
    uint32_t a = 480;
    for (uint32_t i = 0; i < r.shots; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].kind, r.kind);
      EXPECT_EQ(shots[i].angle, a);
      EXPECT_EQ(shots[i].speed, r.speed);
      EXPECT_EQ(shots[i].extra, 0u);
      // Shots start on a circle around the tower, at 128 times the sine for each axis. The shift
      // is done on an unsigned value because the sine may be negative.
      EXPECT_EQ(shots[i].x, x + static_cast<int32_t>(static_cast<uint32_t>(GameSine(a)) << 7));
      // The 0x8000 is added before the shift by 7, so it moves the centre of the ring by 0x400000,
      // which is 64 pixels in y.
      EXPECT_EQ(shots[i].y, y + static_cast<int32_t>(static_cast<uint32_t>(GameSine(a + 128) + 0x8000) << 7));
      a += r.spacing;
      if (r.reduced) a &= 511;
    }
    EXPECT_EQ(SWork(kCountdown), r.reload);
    // The stored angle is reduced to 0 to 511 in every mode, even where the shots' angles are not.
    // From 480 one step of -7 gives 473 and two give 466.
    EXPECT_EQ(WorkWord(kAngle), static_cast<uint32_t>(480 - 7 * r.turns) & 511);
  }
}

TEST_F(RingTowerTest, RingsWaitForTheirHeightAndTheLockFallsAtItsBound) {
  struct Row {
    uint32_t mode;
    int32_t lowest, unlock;
  };
  const CodeSymbol attacks[] = {sym::RingTowerAttackMode0, sym::RingTowerAttackMode1, sym::RingTowerAttackMode2};
  for (const Row& r : {Row{0, 96, 280}, Row{1, 80, 240}, Row{2, 48, 240}}) {
    // One unit, 1/65536 of a pixel, separates waiting from firing, so the lowest height itself is
    // allowed.
    for (const int32_t d : {-1, 0}) {
      SCOPED_TRACE(r.mode * 10 - d);
      InitTower(r.mode, true);
      SetWorkWord(kPhase, 2);
      SetWorkWord(kCountdown, 0);
      SetWorkWord(kSecondCountdown, 5);
      SetWorkWord(kY, static_cast<uint32_t>(r.lowest * kPx + d));
      ClearCalls();
      Call(attacks[r.mode], object_);
      EXPECT_EQ(Shots().empty(), d < 0);
      // Below its height the ring neither fires nor turns, its countdown
      // reloads all the same.
      EXPECT_GE(SWork(kCountdown), 3);

      // Phase 0 shows that the lock does not depend on the firing phase. The first call moves on
      // to phase 1, so the second one tests the bound there.
      SetWorkWord(kPhase, 0);
      // The order matters because the lock only falls: one unit past the bound it has to stay set,
      // and exactly at the bound it becomes 0. Until then hits take no strength.
      for (const int32_t u : {1, 0}) {
        SetWorkWord(kLock, 1);
        SetWorkWord(kY, static_cast<uint32_t>(r.unlock * kPx + u));
        Call(attacks[r.mode], object_);
        EXPECT_EQ(WorkWord(kLock), u == 0 ? 0u : 1u);
      }
    }
  }
}

TEST_F(RingTowerTest, ModeZeroRaisesTheLoadCountersEveryFrame) {
  InitTower(0, true);
  SetWord(sym::ChainModeCounter, 5);
  SetWord(sym::ArrivalMarkerCounter, 7);
  Call(sym::RingTowerAttackMode0, object_);
  // Each mode 0 attack call adds 1000 to both counters, in phase 0 already. The mode 1 call below
  // leaves the chain counter at 1005.
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 1005u);
  EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 1007u);
  InitTower(1, true);
  Call(sym::RingTowerAttackMode1, object_);
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 1005u);
}

// Mode 2's second ring: 16 shots while the player-state byte is set; with
// it clear none, its countdown (10 frames longer) and angle running on.
TEST_F(RingTowerTest, ModeTwoSecondRingFiresOnlyWithThePlayerStateByte) {
  for (const bool state : {true, false}) {
    SCOPED_TRACE(state);
    InitTower(2, state);
    const int32_t x = 60 * kPx, y = 10 * kPx;  // too high for the first ring
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
    SetWorkWord(kPhase, 2);
    SetWorkWord(kCountdown, 3);
    SetWorkWord(kSecondCountdown, 0);
    SetWorkWord(kSecondAngle, 20);
    SetWorkWord(kSecondStep, static_cast<uint32_t>(-2));
    ClearCalls();
    Call(sym::RingTowerAttackMode2, object_);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), state ? 16u : 0u);
    // The second ring runs backwards around the circle in steps of 32, reduced each time: 20, then
    // 500, then 468.
    uint32_t b = 20;
    for (const Shot& s : shots) {
      EXPECT_EQ(s.kind, 50u);
      EXPECT_EQ(s.angle, b);
      EXPECT_EQ(s.speed, -16);
      EXPECT_EQ(s.extra, 1u);
      EXPECT_EQ(s.x, x + static_cast<int32_t>(static_cast<uint32_t>(GameSine(b)) << 8));
      // Like the first ring, this one is centred 64 pixels along in y, since 0x4000 shifted by 8
      // is again 0x400000. Its radius factor is 256 instead of 128.
      EXPECT_EQ(s.y, y + static_cast<int32_t>(static_cast<uint32_t>(GameSine(b + 128) + 0x4000) << 8));
      b = (b - 32) & 511;
    }
    EXPECT_EQ(SWork(kSecondCountdown), state ? 8 : 18);
    // The angle moves from 20 to 18 whether or not shots were made, and the first ring's countdown
    // falls from 3 to 2 although the tower is too high to fire it.
    EXPECT_EQ(WorkWord(kSecondAngle), 18u);
    EXPECT_EQ(SWork(kCountdown), 2);
  }
  // On a frame with both rings the first ring goes out first.
  InitTower(2, true);
  SetWorkWord(kY, static_cast<uint32_t>(200 * kPx));
  SetWorkWord(kPhase, 2);
  SetWorkWord(kCountdown, 0);
  SetWorkWord(kSecondCountdown, 0);
  ClearCalls();
  Call(sym::RingTowerAttackMode2, object_);
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 32u);
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(shots[i].kind, i < 16 ? 59u : 50u) << i;
}

// ---- [release] -------------------------------------------------------------

TEST_F(RingTowerTest, ReleaseQueuesTheTargetOrSwitchesItOffWithAFullQueue) {
  // The queue holds 3000 entries. A count of 2999 uses the last slot, and at 3000 nothing may be
  // written or counted. The target is switched off in each case, so a full queue does not leave a
  // live target without its tower.
  for (const uint32_t count : {0u, 2999u, 3000u}) {
    SCOPED_TRACE(count);
    InitTower(0, true);
    const uint32_t entry = WorkWord(kTarget);
    SetWord(sym::HitRemovalCount, count);
    Call(sym::RingTowerRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), count < 3000 ? count + 1 : 3000u);
    if (count < 3000) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry);
    }
  }
}

// ---- [hits] ----------------------------------------------------------------

class RingTowerHitTest : public RingTowerTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Builds a tower ready to be hit without running the init, so the random seed is still kSeed
  // when a test starts. The order words are chosen to tell the two pairs apart: +172 is negative,
  // so the pieces fall back to 75 + 5 = 80, while the explosion takes 100 + 20 = 120.
  RingTowerHitTest() : RingTowerTest(*GetParam()) {
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    work_ = Alloc(248);
    // The draw and the release receive only the object, so the work area must be linked to it
    // here.
    Poke<uint32_t>(object_ + 2304, work_);
    entry_ = NewHitArea(1);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kTarget, entry_);
    SetWorkWord(kOwner, object_);
    SetWorkWord(kX, static_cast<uint32_t>(70 * kPx));
    SetWorkWord(kY, static_cast<uint32_t>(90 * kPx));
    SetWorkWord(kLayer, 2);
    Poke<int32_t>(object_ + 12, 1);
    Poke<int32_t>(object_ + 168, 75);
    Poke<int32_t>(object_ + 184, 5);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 176, 100);
    Poke<int32_t>(object_ + 192, 20);
    // Debris rows: kind 30 + i, offset (i, -2i) pixels, piece count
    // i % 3 - 1 (so -1, 0 and 1).
    for (uint32_t i = 0; i < 11; ++i) {
      const uint32_t row = Addr(sym::RingTowerDebrisRows) + 40 * i;
      const uint32_t words[10] = {30 + i, 0x10007, i * kPx, static_cast<uint32_t>(-2 * static_cast<int32_t>(i) * kPx),
                                  3, 64 * i, i, 8, (i % 3) - 1, i & 1};
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(row + 4 * k, words[k]);
    }
  }
  // Word 1 of the report is the damage and word 2 the attacker's address, where 0 stands for a
  // kill without an attacker.
  uint32_t HitOf(int32_t damage, uint32_t attacker) {
    return Words({0, static_cast<uint32_t>(damage), attacker, 0, 0, 0, 0, 0});
  }
  uint32_t Attacker(uint32_t chain_word) {
    const uint32_t a = Alloc(512);
    // Each word holds 0x1000 plus its own offset, so a copied word tells where it was read: 0x1028
    // comes from +40. The chain word at +20 has to be written after this loop, or the pattern
    // would replace it.
    for (uint32_t k = 0; k < 128; ++k) Poke<uint32_t>(a + 4 * k, 0x1000 + 4 * k);
    Poke<uint32_t>(a + 20, chain_word);
    return a;
  }
  uint32_t manager_ = 0, entry_ = 0;
};

TEST_P(RingTowerHitTest, HitsTakeStrengthOnlyOnceTheLockHasFallen) {
  struct Row {
    int32_t strength;
    uint32_t lock;
    int32_t damage;
    uint32_t result;
    int32_t after;
  };
  // The routine returns 1 for a tower that was not destroyed by this hit. A strength of 0 or below
  // means it was destroyed earlier, so the hit changes nothing and the value does not sink
  // further.
  const Row rows[] = {{100, 1, 50, 1, 100}, {100, 0, 50, 1, 50}, {0, 0, 50, 1, 0}, {-5, 0, 50, 1, -5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.strength * 10 + static_cast<int32_t>(r.lock));
    SetWorkWord(kStrength, static_cast<uint32_t>(r.strength));
    SetWorkWord(kLock, r.lock);
    EXPECT_EQ(Call<uint32_t>(sym::RingTowerOnHit, HitOf(r.damage, 0), 0u, work_), r.result);
    EXPECT_EQ(SWork(kStrength), r.after);
  }
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
  EXPECT_TRUE(spawns_.empty());
}

TEST_P(RingTowerHitTest, TheFatalHitThrowsOutTheWreck) {
  const BuildDescriptor& b = *GetParam();
  // Strength equal to the damage leaves exactly 0, and this already counts as fatal. The return
  // value is then 0.
  SetWorkWord(kStrength, 50);
  SetWorkWord(kLock, 0);
  SetWorkWord(kMode, 0);
  const uint32_t attacker = Attacker(0x77);
  const uint32_t hit = HitOf(50, attacker);
  EXPECT_EQ(Call<uint32_t>(sym::RingTowerOnHit, hit, 0u, work_), 0u);

  EXPECT_EQ(WorkWord(kKillerWord), 0x77u);
  EXPECT_EQ(WorkWord(kKiller), attacker);
  // The two source words lie at different offsets in the attacker from library to library, so the
  // descriptor supplies the offsets.
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), Peek<uint32_t>(attacker + b.hit_source_words.b));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), Peek<uint32_t>(attacker + b.hit_source_words.c));
  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(sound[0].r[0], 5u);
  EXPECT_EQ(sound[0].r[1], 93u);
  EXPECT_EQ(sound[0].r[2], 40u);
  EXPECT_EQ(sound[0].r[3], 32u);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  // The libraries pass the score of 15720 in two ways: some give the hit report and the score, the
  // others put the object in front.
  if (b.kill_score_from_report) {
    EXPECT_EQ(score[0].r[0], hit);
    EXPECT_EQ(score[0].r[1], 15720u);
  } else {
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[1], hit);
    EXPECT_EQ(score[0].r[2], 15720u);
  }

  // Five pieces at the position on the pieces' order (+172 unset: the base
  // order 80) + 1, the spawn words' kind and order set before the last.
  const auto pieces = SpawnsOf(sym::SpawnPooledEffect);
  // The debris smoke comes from the same spawn routine and is in this list too, hence at least
  // five here and the exact count further down.
  ASSERT_GE(pieces.size(), 5u);
  const uint32_t kinds[] = {1, 1, 0, 0, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pieces[i].kind, kinds[i]);
    EXPECT_EQ(pieces[i].priority, 81);
    EXPECT_EQ(pieces[i].x, 70 * kPx);
    EXPECT_EQ(pieces[i].y, 90 * kPx);
  }
  EXPECT_EQ(pieces[4].kind_word, 0u);
  EXPECT_EQ(pieces[4].priority_word, 81u);

  // The debris burst: one fragment per row at order 82, linked to the kill
  // in the library's form; its rows' smoke after the pieces.
  // Each row draws its angle spread (-8 .. +8) and its timer bit, then one
  // value per piece.
  const auto fragments = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(fragments.size(), 11u);
  uint32_t seed = kSeed;
  for (uint32_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fragments[i].kind, 30 + i);
    EXPECT_EQ(fragments[i].priority, 82);
    EXPECT_EQ(fragments[i].kind_word, 30 + i);
    EXPECT_EQ(fragments[i].priority_word, 82u);
    EXPECT_EQ(fragments[i].x, (70 + static_cast<int32_t>(i)) * kPx);
    EXPECT_EQ(fragments[i].y, (90 - 2 * static_cast<int32_t>(i)) * kPx);
    // Replays the burst's draws row by row. For row 2 the angle is 128 plus 0 to 16 less 8, so 120
    // to 136, and the timer is 4 or 6. A count of 1 throws two pieces with one draw each, while
    // counts of 0 and -1 throw none and draw nothing more.
    seed = NextSeed(seed);
    const int32_t angle = static_cast<int32_t>(64 * i + (seed >> 16) % 17) - 8;
    seed = NextSeed(seed);
    const uint32_t timer = ((seed >> 16 & 1) + i) * 2;
    if (i % 3 == 2) seed = Steps(seed, 2);
    const uint32_t f = fragments[i].record;
    EXPECT_EQ(Peek<uint32_t>(f + 100), 7u);
    EXPECT_EQ(Peek<uint32_t>(f + 104), 6u);
    EXPECT_EQ(Peek<int32_t>(f + 108), angle);
    // The velocity is six times the sine of the drawn angle for x, and of the same angle 128 steps
    // on for y.
    EXPECT_EQ(Peek<int32_t>(f + 36), 6 * GameSine(static_cast<uint32_t>(angle)));
    EXPECT_EQ(Peek<int32_t>(f + 40), 6 * GameSine(static_cast<uint32_t>(angle) + 128));
    EXPECT_EQ(Peek<uint32_t>(f + 112), timer);
    EXPECT_EQ(Peek<uint32_t>(f + 140), 112u);
    EXPECT_EQ(Peek<uint32_t>(f + 144), 2u);
    EXPECT_EQ(Peek<uint32_t>(f + 148), i & 1);
  }
  // Libraries with the two-word link take the chain word and the attacker. The others take a
  // leading 1 and the two source words kept on the object as well.
  const bool two_words = b.target_link == TargetLinkVersion::kTwoWords;
  const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 11u);
  EXPECT_EQ(links[0].r[0], fragments[0].record);
  if (two_words) {
    EXPECT_EQ(links[0].r[1], 0x77u);
    EXPECT_EQ(links[0].r[2], attacker);
  } else {
    EXPECT_EQ(links[0].r[1], 1u);
    EXPECT_EQ(links[0].r[2], 0x77u);
    EXPECT_EQ(links[0].r[3], attacker);
    EXPECT_EQ(links[0].r[4], Peek<uint32_t>(object_ + 2328));
    EXPECT_EQ(links[0].r[5], Peek<uint32_t>(object_ + 2332));
  }
  // Rows with one piece pair (i % 3 == 2): three of them.
  EXPECT_EQ(pieces.size(), 5u + 3 * 2);
  for (size_t i = 5; i < pieces.size(); ++i) {
    // Maps a smoke index back to its debris row, two pieces to a row: indices 5 and 6 belong to
    // row 2, 7 and 8 to row 5, 9 and 10 to row 8.
    const int32_t row = static_cast<int32_t>(2 + 3 * ((i - 5) / 2));
    EXPECT_EQ(pieces[i].kind, 8u);
    EXPECT_EQ(pieces[i].priority, 83);
    EXPECT_EQ(pieces[i].kind_word, 8u);
    EXPECT_EQ(pieces[i].priority_word, 83u);
    EXPECT_EQ(pieces[i].x, (70 + row) * kPx);
    EXPECT_EQ(pieces[i].y, (90 - 2 * row) * kPx);
    const uint32_t word = Peek<uint16_t>(pieces[i].record + 26);
    EXPECT_GE(word, 8u);
    EXPECT_LE(word, 88u);
  }
  // Two draws per row and one per piece.
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2 * 11 + 6));

  // The kill starts camera table 6: its number, a cleared second word and the table's entry from
  // the list.
  EXPECT_EQ(WordAt(sym::CameraTableState, 0), 6u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), WordAt(sym::CameraTableList, 6));

  const auto blasts = SpawnsOf(sym::SpawnLayerSprite);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0].kind, 2u);
  // The explosion's order is 100 + 20 - 2, and the closing effect of the cancel tests comes one
  // above it, at 119.
  EXPECT_EQ(blasts[0].priority, 118);
  EXPECT_EQ(blasts[0].kind_word, 2u);
  EXPECT_EQ(blasts[0].priority_word, 118u);
  EXPECT_EQ(blasts[0].x, 70 * kPx);
  EXPECT_EQ(blasts[0].y, 90 * kPx);
  EXPECT_EQ(Peek<uint8_t>(blasts[0].record + 24), 2u);

  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  // A second hit finds the strength gone.
  EXPECT_EQ(Call<uint32_t>(sym::RingTowerOnHit, hit, 0u, work_), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

TEST_P(RingTowerHitTest, FullPoolsLeaveOnlyTheDraws) {
  // Every spawn now returns 0, and the routine must not write through it. The seed still takes all
  // 28 steps (two for each of 11 rows and six for the smoke), so the random sequence does not
  // depend on free pool slots.
  pools_full_ = true;
  SetWorkWord(kStrength, 1);
  SetWorkWord(kLock, 0);
  // A kill without an attacker keeps zeros for it.
  SetWorkWord(kKillerWord, 9);
  SetWorkWord(kKiller, 9);
  Poke<uint32_t>(object_ + 2328, 9);
  Poke<uint32_t>(object_ + 2332, 9);
  EXPECT_EQ(Call<uint32_t>(sym::RingTowerOnHit, HitOf(5, 0), 0u, work_), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 2 * 11 + 6));
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(WorkWord(kKillerWord), 0u);
  EXPECT_EQ(WorkWord(kKiller), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
}

// The pieces and fragments take the pair +172/+188 and the explosion and
// effect the pair +176/+192 when its first word is not negative (0 counts),
// else the tower's own order +168/+184.
TEST_P(RingTowerHitTest, TheWreckTakesItsOrderPairsOrTheTowersOwn) {
  struct Row {
    int32_t pieces_word, blast_word;
    int32_t piece_order, blast_order;
  };
  // From the first row: 75 + 5 = 80, so pieces at 81 and the explosion at 78. In the second row a
  // first word of 0 still counts and gives 0 + 30 + 1 = 31, and in the third 7 + 30 + 1 = 38.
  // Fragments come one above the pieces, the closing effect one above the explosion.
  const Row rows[] = {{-1, -1, 81, 78}, {0, 100, 31, 118}, {7, -5, 38, 78}};
  Poke<int32_t>(object_ + 188, 30);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pieces_word * 1000 + r.blast_word);
    spawns_.clear();
    Poke<int32_t>(object_ + 172, r.pieces_word);
    Poke<int32_t>(object_ + 176, r.blast_word);
    SetWorkWord(kStrength, 1);
    SetWorkWord(kLock, 0);
    SetWorkWord(kMode, 0);
    Call<uint32_t>(sym::RingTowerOnHit, HitOf(5, 0), 0u, work_);
    EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).at(0).priority, r.piece_order);
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).at(0).priority, r.piece_order + 1);
    EXPECT_EQ(SpawnsOf(sym::SpawnLayerSprite).at(0).priority, r.blast_order);
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).at(0).priority, r.blast_order + 1);
  }
}

// The bullet cancel of the kill by game mode and chain word, as each
// library has it: through the killer's request, or a closing effect and
// the direct cancel (with the library's flag), or the effect alone.
TEST_P(RingTowerHitTest, TheKillCancelsTheBulletsByTheLibrarysRules) {
  const BuildDescriptor& b = *GetParam();
  const bool ambrel = b.chain_in_every_mode, vostik = b.ring_tower_cancel.mode_2_cancel_only;
  const uint32_t flag = b.ring_tower_cancel.cancel_flag;
  struct Row {
    uint32_t mode, chain_word;
    bool request, effect, cancel;
  };
  // Only mode 1 treats the chain word alike in every library: set, it sends the request; zero, it
  // cancels directly without an effect. Where chain_in_every_mode is set, modes 2 and 3 with a
  // chain word send the request too. Where mode_2_cancel_only is set, modes 0 and 3 show the
  // effect without a cancel.
  const std::vector<Row> rows = {
      {0, 5, false, true, !vostik},     {1, 5, true, false, false},   {1, 0, false, false, true},
      {2, 5, ambrel, !ambrel, !ambrel}, {2, 0, false, !ambrel, true}, {3, 5, ambrel, !ambrel, !ambrel && !vostik},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode * 10 + r.chain_word);
    ClearCalls();
    spawns_.clear();
    Poke<uint32_t>(entry_ + 8, 1);
    BulletManager manager(manager_);
    // These start values separate an untouched manager from a written one: a direct cancel sets
    // the countdown to 16 and replaces the 9 with the library's flag.
    manager->cancel_countdown = 0;
    manager->cancel_value = 9;
    SetWorkWord(kStrength, 10);
    SetWorkWord(kLock, 0);
    SetWorkWord(kMode, r.mode);
    const uint32_t attacker = Attacker(r.chain_word);
    Call<uint32_t>(sym::RingTowerOnHit, HitOf(10, attacker), 0u, work_);

    const auto requests = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(requests.size(), r.request ? 1u : 0u);
    if (r.request) {
      EXPECT_EQ(requests[0].r[0], 16u);
      EXPECT_EQ(requests[0].r[1], attacker);
      // The request takes a different number of arguments by library, so the third and fourth are
      // compared only where the library passes them.
      if (b.bullet_pool != BulletPoolVersion::kVostik) {
        EXPECT_EQ(requests[0].r[2], r.chain_word);
      }
      if (b.bullet_pool == BulletPoolVersion::kBase || b.bullet_pool == BulletPoolVersion::kAmbrel) {
        EXPECT_EQ(requests[0].r[3], Peek<uint32_t>(object_ + 2332));
      }
    }
    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), r.effect ? 1u : 0u);
    if (r.effect) {
      EXPECT_EQ(effects[0].kind, 3u);
      EXPECT_EQ(effects[0].priority, 119);
      EXPECT_EQ(effects[0].kind_word, 3u);
      EXPECT_EQ(effects[0].priority_word, 119u);
      EXPECT_EQ(Peek<uint32_t>(effects[0].record + 16), 2u);
    }
    const auto applied = CallsOf(sym::ApplyRequestWord);
    ASSERT_EQ(applied.size(), r.cancel ? 1u : 0u);
    if (r.cancel) {
      EXPECT_EQ(applied[0].r[0], flag);
      EXPECT_EQ(applied[0].r[1], 0u);
    }
    EXPECT_EQ(manager->cancel_countdown.get(), r.cancel ? 16 : 0);
    EXPECT_EQ(manager->cancel_value.get(), r.cancel ? static_cast<int32_t>(flag) : 9);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  }
}

// Without a bullet manager the direct cancel writes and calls nothing.
TEST_P(RingTowerHitTest, NoManagerNoDirectCancel) {
  SetWord(sym::BulletManagerPtr, 0);
  SetWorkWord(kStrength, 1);
  SetWorkWord(kLock, 0);
  // In mode 2 a kill without a chain word leads to the direct cancel in every library, so each one
  // reaches the check for the manager. The tower must still leave.
  SetWorkWord(kMode, 2);
  Call<uint32_t>(sym::RingTowerOnHit, HitOf(5, 0), 0u, work_);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
}

// The draw and the release behave alike everywhere, with the library's view
// words and release queue; the sprite ids are the same in every library.
TEST_P(RingTowerHitTest, DrawAndReleaseFollowTheLibrarysLayout) {
  const BuildDescriptor& b = *GetParam();
  SetGameWord(b.view_offsets, static_cast<uint32_t>(10 * kPx));
  SetGameWord(b.view_offsets + 4, static_cast<uint32_t>(30 * kPx));
  drawn_.clear();
  Call(sym::RingTowerDraw, object_);
  ASSERT_EQ(drawn_.size(), 7u);
  // The third sprite is the one drawn at the tower's own position, so its place is simply 70 - 10
  // and 90 - 30 pixels.
  EXPECT_EQ(drawn_[2].id, 1406u);
  EXPECT_EQ(drawn_[2].x, 60 * kPx);
  EXPECT_EQ(drawn_[2].y, 60 * kPx);

  // The removal queue's capacity differs by library and equals its sprite_list_entries. The two
  // counts are the last free slot and the full queue.
  const uint32_t limit = b.sprite_list_entries;
  for (const uint32_t count : {limit - 1, limit}) {
    SCOPED_TRACE(count);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWord(sym::HitRemovalCount, count);
    Call(sym::RingTowerRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), count < limit ? count + 1 : limit);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingTowerHitTest, testing::ValuesIn(AllBuilds()), BuildName);

// Every library registers the init and the attack routines (the base
// library its own, the others the common build's) and the frame routines.
class RingTowerLibraryTest : public ModuleTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Needs only the loaded image and no enemy object, so it builds on the plain module fixture.
  RingTowerLibraryTest() : ModuleTest(*GetParam()) {}
};

TEST_P(RingTowerLibraryTest, RegistersTheTowerInEveryLibrary) {
  for (CodeSymbol s :
       {sym::RingTowerInit, sym::RingTowerAttackMode0, sym::RingTowerAttackMode1, sym::RingTowerAttackMode2,
        sym::RingTowerUpdate, sym::RingTowerDraw, sym::RingTowerRelease, sym::RingTowerAnimEvent,
        sym::RingTowerOnHit, sym::RingTowerDebrisBurst}) {
    // A null routine would mean that the library's image has nothing registered at that symbol's
    // address.
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingTowerLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace ring_tower_test
}  // namespace orvane::module
