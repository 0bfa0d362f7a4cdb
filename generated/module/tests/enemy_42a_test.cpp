// The large swaying gunship: its set-up by game mode and player-state byte
// (and the failures of its allocations), the tint, the sight test at its
// bounds, the leaving countdown, the aim and turret turns, the animations,
// the hit routine, the destruction's timeline and its bullet cancel, the
// release, the drawing and the three attack routines; and the libraries'
// rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Coordinates are 16.16 fixed point, so one pixel is 0x10000. Expected positions are written as
// pixels times this constant, and the aim double shifts a coordinate right by 16 to get its pixels
// back.
constexpr int32_t kPx = 0x10000;

// Work words.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 12, kHeading = 16, kAimHeading = 20, kHitPoints = 52, kFull = 56,
                   kTint = 60, kFlashCount = 64, kSeen = 68, kExitWord = 84, kGrace = 92, kVolleyDelay = 96,
                   kShotDelay = 104, kVolleyLeft = 112, kVolleySize = 116, kAngles = 120, kVolleySpeed = 136,
                   kNextMuzzle = 140, kRunDelay = 144, kArmDelay = 152, kArmLeft = 160, kArmPerRun = 164,
                   kArmIndex = 180, kFanDirections = 188, kFanSpeed = 192, kLeftArm = 196, kRightArm = 200,
                   kTurret = 212, kFlareFrame = 224, kGroup1 = 240, kFlareRunning = 288, kEntry = 296, kSway = 300,
                   kHistory = 1308, kLife = 1980, kPhase = 1984, kSink = 2008, kDrift = 2012, kExitCountdown = 2020,
                   kScorerWord = 2024, kScorer = 2028, kScorerChain = 2032, kScorerLevel = 2036;

// Runs the unit's real routines against doubles of the routines they call. A test usually calls
// Spawn, pokes a few work words to reach the state it wants, runs Update, an attack or Hit, then
// reads the work area and the logged calls. The doubles read the fixture's fields when they are
// called, so a test can change an aim or make a spawner fail between two calls.
class Enemy42ATest : public EnemyTest {
 protected:
  // A known seed lets a test replay the same draws in a host model and compare both the drawn
  // values and the seed that is left.
  static constexpr uint32_t kSeed = 0x13572468;

  explicit Enemy42ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    manager_ = Alloc(BulletManager::Size());
    SetWord(sym::BulletManagerPtr, manager_);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      // The first argument is the number of boxes wanted, and the returned entry links that many.
      // A result of 0 stands for a full list, which the set-up has to survive.
      c.r3 = hit_entries_fail_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      // The double reads no script: it calls the event routine stored at object + 76 with the
      // fixture's speed and heading. That slot must therefore be filled before the script step,
      // and tests must set both fields before Spawn.
      const auto object = static_cast<uint32_t>(c.r3);
      ++script_steps_;
      GuestContext g = Guest();
      c.r3 = g.Call<uint32_t>(Peek<uint32_t>(object + 76), 0u, script_speed_, script_heading_, 0u, object);
    });
    // The event routine as Enemy41E's sets the course of the unit.
    RegisterRoutine(ThisImage(), sym::Enemy41EAnimEventTwin, [this](PPCContext& c, uint8_t*) {
      // The work area is found through object + 2304, so the set-up has to store that pointer
      // before it steps the script.
      const uint32_t work = Peek<uint32_t>(static_cast<uint32_t>(c.r7) + 2304);
      const auto heading = static_cast<int32_t>(c.r5);
      Poke<int32_t>(work + kHeading, heading);
      // Headings run from 0 to 511. A value of 512 or more is still stored as the heading but
      // stops the unit: 300 keeps the given speed, 512 stores speed 0.
      Poke<int32_t>(work + kSpeed, heading < 512 ? static_cast<int32_t>(c.r4) : 0);
      c.r3 = 1;
    });
    // The aim can lean with the aimed point's x, so that each muzzle gets its own angle.
    Log(sym::AimAtTargetPlayer, 3,
        [this] { return static_cast<uint32_t>(aim_ + aim_per_px_ * (static_cast<int32_t>(ctx().r4) >> 16)); });
    for (CodeSymbol s : {sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle,
                         sym::PushSoundCommandC, sym::AwardKillScore, sym::SetRequestWord, sym::ApplyRequestWord,
                         sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant6}) {
      // Eleven arguments are kept because the fan test compares the words of
      // FireEnemyBulletVariant6 from the fifth to the eleventh. Tests of routines that take fewer
      // compare just the leading ones.
      Log(s, 11);
    }
    // The caller gets a real block to write its piece into. With spawns_fail_ set it gets 0, and
    // the log still holds the request, so calls can be counted in both cases.
    Log(sym::SpawnPooledEffect, 2, [this] { return spawns_fail_ ? 0u : Alloc(56); });
    Log(sym::SpawnDelayedEffect, 2, [this] { return spawns_fail_ ? 0u : Alloc(200); });
    Log(sym::StartListedObject, 4, [this] {
      // The fourth argument points to a parameter block, so its eleven words are copied during the
      // call; by the time a test looks, the caller may have reused that memory.
      blocks_.push_back(Block(static_cast<uint32_t>(ctx().r6), 11));
      return 0u;
    });
    Log(sym::AddObjectEmitter, 2, [this] {
      // The emitter's block comes in the second argument and has nine words. It is copied here for
      // the same reason as the listed object's block.
      blocks_.push_back(Block(static_cast<uint32_t>(ctx().r4), 9));
      return 1u;
    });
    // The object is noted and otherwise left as it was, so a test can go on reading its slots and
    // work area after the unit has given itself up.
    RegisterRoutine(ThisImage(), sym::EnlistObject,
                    [this](PPCContext& c, uint8_t*) { enlisted_.push_back(static_cast<uint32_t>(c.r3)); });
    SetMode(0, true);
  }

  // Reads consecutive 32-bit words into a vector, so that a whole parameter block or a run of work
  // words can be compared in one expectation.
  std::vector<uint32_t> Block(uint32_t address, uint32_t words) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < words; ++i) out.push_back(Peek<uint32_t>(address + 4 * i));
    return out;
  }

  // A fresh gunship at (x, y) pixels; its work area.
  uint32_t Spawn(int32_t x = 160, int32_t y = 100) {
    // The same object_ is set up anew on each call, with the heaps freed first. A work area
    // address kept from an earlier Spawn is stale; use work_ or the returned value.
    FreeHeaps();
    Poke<uint32_t>(object_, 1);
    // The 7 is a marker. The set-up must leave it in place, and the library test meets it again as
    // the second argument of SetObjectTarget when the dying pieces are linked.
    Poke<uint32_t>(object_ + 12, 7);
    Poke<int32_t>(object_ + 32, x * kPx);
    Poke<int32_t>(object_ + 36, y * kPx);
    Poke<int32_t>(object_ + 100, 1);
    Poke<int32_t>(object_ + 172, -1);
    // Clearing the routine slots makes sure that what a test finds there came from this set-up.
    // Without it the mode 3 row, which expects an empty attack slot, would still see the routine
    // stored by the mode 2 row before it.
    for (uint32_t slot = 64; slot <= 84; slot += 4) Poke<uint32_t>(object_ + slot, 0);
    log_.clear();
    blocks_.clear();
    enlisted_.clear();
    Call(sym::Enemy42AInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
    // The set-up's own calls are dropped, so counts in a test start after it. A test that wants to
    // see those calls has to call the init itself. The enlisted_ list is kept, so a failed set-up
    // stays visible.
    log_.clear();
    blocks_.clear();
    return work_;
  }
  void Update() { Call(sym::Enemy42AUpdate, object_); }
  uint32_t Entry() { return WorkWord(kEntry); }
  // The boxes form a linked list: entry + 28 holds the first, and the first word of each box holds
  // the next. Box(1) follows one link. There is no check for the end of the list, so k must be
  // below the number of boxes asked for.
  uint32_t Box(uint32_t k) {
    uint32_t box = Peek<uint32_t>(Entry() + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }
  // Builds an eight-word hit record with the damage at + 4 and the scorer at + 8, where 0 means no
  // scorer, and hands it to the hit routine as a hit on the first box. The routine's own result is
  // returned.
  uint32_t Hit(uint32_t damage, uint32_t source) {
    const uint32_t hit = Words({0, damage, source, 0, 0, 0, 0, 0});
    return Call<uint32_t>(sym::Enemy42AHitRoutine, hit, Box(0) + 24, object_);
  }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  std::vector<std::vector<uint32_t>> blocks_;
  std::vector<uint32_t> enlisted_;
  bool hit_entries_fail_ = false, spawns_fail_ = false;
  // With aim_ 40 and aim_per_px_ 1, a muzzle at pixel 128 is given 40 + 128 = 168 and one at pixel
  // 104 is given 144. The default slope of 0 gives the same angle to each muzzle.
  int32_t script_speed_ = 0, script_heading_ = 0, aim_ = 256, aim_per_px_ = 0;
  uint32_t manager_ = 0;
  int script_steps_ = 0;
};

// ---- set-up ------------------------------------------------------------------

struct InitRow {
  uint32_t mode;
  bool p;
  int32_t hit_points;
  CodeSymbol attack;
  int32_t volley_delay, volley_period, shot_period, volley_size, volley_speed;
  int32_t run_delay, run_period, arm_period, arm_shots;
  int32_t presence_delay, grace;
  uint32_t presence;  // both presence words after the set-up
};

// The rows pin the tuning words for each pair of mode and flag. The flag changes words in modes 0
// and 2 but none in mode 1, whose two rows are alike. Mode 3 has no set of its own: its words stay
// 0 and no attack is stored.
TEST_F(Enemy42ATest, InitSetsTheWordsOfTheGameModeAndPlayerStateByte) {
  const InitRow rows[] = {
      {0, true, 18944, sym::Enemy42AAttackA, 96, 4, 2, 5, 4, 256, 64, 26, 6, 48, 192, 0},
      {0, false, 18944, sym::Enemy42AAttackA, 96, 12, 2, 1, 4, 256, 84, 26, 2, 48, 192, 0},
      {1, true, 18432, sym::Enemy42AAttackB, 176, 48, 3, 7, 0, 128, 64, 24, 2, 0, 192, 1},
      {1, false, 18432, sym::Enemy42AAttackB, 176, 48, 3, 7, 0, 128, 64, 24, 2, 0, 192, 1},
      {2, true, 18432, sym::Enemy42AAttackC, 176, 48, 3, 11, 0, 128, 64, 24, 2, 0, 192, 1},
      {2, false, 18432, sym::Enemy42AAttackC, 192, 128, 5, 6, 0, 128, 64, 24, 2, 0, 192, 1},
      {3, true, 0, sym::Enemy42AAttackA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const InitRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " p " << row.p);
    SetMode(row.mode, row.p);
    // Both presence words are shared by the rows. The mode 1 and 2 rows raise them, so without
    // this reset the mode 3 row would find a 1 that its own set-up never wrote.
    SetWord(sym::Unit29_132Word, 0);
    SetWord(sym::ThirdHoldWord, 0);
    Spawn();
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kHitPoints)), row.hit_points);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kFull)), row.hit_points);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), row.mode < 3 ? Addr(row.attack) : 0u);
    const int32_t words[] = {row.volley_delay, row.volley_period, row.shot_period, row.volley_size, row.volley_speed,
                             row.run_delay,    row.run_period,    row.arm_period,  row.arm_shots};
    // This list runs parallel to words[], so the order of both must match. The bare numbers are
    // the periods, each 4 bytes after its delay: 100 after the volley delay at 96, 108 after 104,
    // 148 after 144 and 156 after 152.
    const uint32_t offsets[] = {kVolleyDelay, 100, 108, kVolleySize, kVolleySpeed, kRunDelay, 148, 156, kArmPerRun};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(static_cast<int32_t>(WorkWord(offsets[i])), words[i]) << offsets[i];
    EXPECT_EQ(WorkWord(176), row.mode < 3 ? 1u : 0u);
    EXPECT_EQ(Peek<int16_t>(work_ + 90), row.presence_delay);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kGrace)), row.grace);
    EXPECT_EQ(WordAt(sym::Unit29_132Word), row.presence);
    EXPECT_EQ(WordAt(sym::ThirdHoldWord), row.presence);
  }
}

TEST_F(Enemy42ATest, InitLaysOutTheUnitItsBoxesEmittersAndScript) {
  script_heading_ = 300;
  script_speed_ = 3 * kPx;
  Spawn(100, 40);
  EXPECT_EQ(Peek<uint32_t>(work_), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 7u);  // the record keeps its score link
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), 100 * kPx);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kY)), 40 * kPx);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Enemy41EAnimEventTwin));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(script_steps_, 1);
  EXPECT_EQ(WorkWord(kHeading), 300u);
  // The aim heading starts as a copy of the heading. The script double writes the heading alone,
  // so finding 300 here shows that the copy is made after the script step.
  EXPECT_EQ(WorkWord(kAimHeading), 300u);
  EXPECT_EQ(WorkWord(kSpeed), static_cast<uint32_t>(3 * kPx));
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Enemy42AUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Enemy42ADraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Enemy42ARelease));
  // Mode 0 fires its first arm shot on the right from the left half.
  EXPECT_EQ(WorkWord(kArmIndex), 1u);

  const uint32_t entry = Entry();
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Enemy42AHitRoutine));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
  // With the unit at (100, 40), the first box covers x 68 to 132 and y 8 to 104. The second is
  // centred 24 pixels lower and covers x 20 to 180 and y 48 to 80. Both take their position from
  // the address of the work area's x word.
  const struct {
    uint32_t right, left, down, up, offset_y, number;
  } boxes[] = {{32, 32, 64, 32, 0, 0}, {80, 80, 16, 16, 24 * kPx, 1}};
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t box = Box(k);
    EXPECT_EQ(Peek<uint32_t>(box + 24), 1u);
    EXPECT_EQ(Peek<uint32_t>(box + 28), 0u);
    EXPECT_EQ(Peek<uint32_t>(box + 32), boxes[k].right);
    EXPECT_EQ(Peek<uint32_t>(box + 36), boxes[k].left);
    EXPECT_EQ(Peek<uint32_t>(box + 40), boxes[k].down);
    EXPECT_EQ(Peek<uint32_t>(box + 44), boxes[k].up);
    EXPECT_EQ(Peek<uint32_t>(box + 56), boxes[k].offset_y);
    EXPECT_EQ(Peek<uint32_t>(box + 60), work_ + 4);
    EXPECT_EQ(Peek<uint32_t>(box + 64), boxes[k].number);
  }

  // The history is 84 pairs of x and y, 8 bytes each, from 1308 up to 1980, where the life word
  // begins. It starts filled with the spawn point, so parts that trail behind have a valid
  // position from the first frame. One pair more would overwrite the life word.
  for (uint32_t i = 0; i < 84; ++i) {
    ASSERT_EQ(Peek<int32_t>(work_ + kHistory + 8 * i), 100 * kPx);
    ASSERT_EQ(Peek<int32_t>(work_ + kHistory + 8 * i + 4), 40 * kPx);
  }
  const int32_t phases[] = {256, 388, 392, 396, 400, 300, 344, 388, 256, 264, 344, 348, 352, 356};
  // Fourteen sway records of 72 bytes fill the space from 300 to 1308, where the history begins.
  // The first word of each is its phase, and the differing starts keep the parts from swaying in
  // step.
  for (uint32_t k = 0; k < 14; ++k) EXPECT_EQ(Peek<int32_t>(work_ + kSway + 72 * k), phases[k]);
  // Two animation groups of six words lie side by side and end where the flare flags begin. The
  // first word of a group is its countdown, and its last four are frame numbers, started at 0 to 3
  // so that the four parts are out of step.
  EXPECT_EQ(Block(work_ + kGroup1, 12), (std::vector<uint32_t>{3, 3, 0, 1, 2, 3, 2, 2, 0, 1, 2, 3}));
}

TEST_F(Enemy42ATest, InitAttachesTwoZeroedEmitterBlocks) {
  // The stack is filled with rubbish first, so a block word that the init forgot to write would
  // not pass as 0. The init is called directly because Spawn would clear the recorded blocks.
  DirtyStack();
  FreeHeaps();
  Poke<int32_t>(object_ + 172, -1);
  Call(sym::Enemy42AInit, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
  ASSERT_EQ(blocks_.size(), 2u);
  const uint32_t x = work_ + 4, heading = work_ + 16;
  // The second and seventh words are addresses of the position and the heading in the work area,
  // not copies of their values. The two blocks differ in the sign of the 44-pixel x offset and in
  // the eighth word.
  EXPECT_EQ(blocks_[0],
            (std::vector<uint32_t>{5, x, static_cast<uint32_t>(-44 * kPx), 32 * kPx, 129, 0, heading, 232, 0}));
  EXPECT_EQ(blocks_[1], (std::vector<uint32_t>{5, x, 44 * kPx, 32 * kPx, 129, 0, heading, 280, 0}));
}

// Without a work area or a hit entry the object is enlisted and no routine
// slot is set.
TEST_F(Enemy42ATest, InitWithoutWorkAreaOrHitEntryEnlistsTheObject) {
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    FreeHeaps();
    // Marking the map's bytes as taken makes the request for a work area fail. The other pass
    // leaves the heap free and fails the hit entry instead, so each of the two ways out is met
    // alone.
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    hit_entries_fail_ = !heap_full;
    for (uint32_t slot = 64; slot <= 84; slot += 4) Poke<uint32_t>(object_ + slot, 0);
    enlisted_.clear();
    script_steps_ = 0;
    Call(sym::Enemy42AInit, object_);
    EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
    for (uint32_t slot = 64; slot <= 84; slot += 4) EXPECT_EQ(Peek<uint32_t>(object_ + slot), 0u) << slot;
    EXPECT_EQ(script_steps_, 0);
  }
}

// ---- the frame ---------------------------------------------------------------

struct TintRow {
  const char* what;
  uint32_t hit_bits;
  int32_t flash_count, hit_points, full;
  uint32_t frame;
  uint32_t tint;
  int32_t flash_after;
};

// Bits 0x1 and 0x20 count as a hit, 0x40 does not. Each hit frame raises the flash count, and the
// flash shows when the count was odd before: 3 flashes and becomes 4, 2 does not and becomes 3.
// Low means less than a quarter of the full points, so 24 of 100 blinks and 25 does not. With 0 of
// 0 nothing is low.
TEST_F(Enemy42ATest, TintFlashesOnOddHitFramesAndBlinksWhenLow) {
  const TintRow rows[] = {
      {"normal", 0, 0, 100, 100, 0, 0x808080, 0},
      {"hit on an even count", 0x1, 2, 100, 100, 0, 0x808080, 3},
      {"hit on an odd count", 0x20, 3, 100, 100, 0, 0xC0C000, 4},
      {"a bit outside the mask", 0x40, 3, 100, 100, 0, 0x808080, 3},
      {"low, blink frame", 0, 0, 24, 100, 16, 0xFF1010, 0},
      {"low, frame with bit 1", 0, 0, 24, 100, 2, 0x808080, 0},
      {"a quarter is not low", 0, 0, 25, 100, 0, 0x808080, 0},
      {"no full hit points", 0, 0, 0, 0, 0, 0x808080, 0},
      {"a flash shows over the blink", 0x1, 1, 24, 100, 0, 0xC0C000, 2},
  };
  for (const TintRow& row : rows) {
    SCOPED_TRACE(row.what);
    Spawn();
    SetWorkWord(kFlashCount, static_cast<uint32_t>(row.flash_count));
    SetWorkWord(kHitPoints, static_cast<uint32_t>(row.hit_points));
    SetWorkWord(kFull, static_cast<uint32_t>(row.full));
    SetWord(sym::StageFrameCounter, row.frame);
    // The bits go into the second box, so a routine that looked at the first box alone would fail
    // here. The update must also clear them, or one hit would count again in the next frame.
    Poke<uint32_t>(Box(1) + 20, row.hit_bits);
    Update();
    EXPECT_EQ(WorkWord(kTint), row.tint);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kFlashCount)), row.flash_after);
    EXPECT_EQ(Peek<uint32_t>(Box(1) + 20), 0u);
  }
}

struct SightRow {
  int32_t x, y;  // 16.16, after the frame's move (the unit stands still)
  bool inside;
};

// The bounds are exclusive: a unit is in sight while x lies between -56 and 296 pixels and y
// between -16 and 336. The rows stand on each bound and one 1/65536 of a pixel inside it.
TEST_F(Enemy42ATest, SightBoundsAtPlusAndMinusOne) {
  const SightRow rows[] = {
      {100 * kPx, -16 * kPx + 1, true}, {100 * kPx, -16 * kPx, false},    {100 * kPx, 336 * kPx - 1, true},
      {100 * kPx, 336 * kPx, false},    {-56 * kPx + 1, 100 * kPx, true}, {-56 * kPx, 100 * kPx, false},
      {296 * kPx - 1, 100 * kPx, true}, {296 * kPx, 100 * kPx, false},
  };
  script_speed_ = 0;
  for (const SightRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
    // A unit outside the bounds retires only if it has been in sight before. One that has not been
    // seen yet is left alone, so it can start off-screen and fly in.
    for (const uint32_t seen : {0u, 1u}) {
      Spawn();
      SetWorkWord(kX, static_cast<uint32_t>(row.x));
      SetWorkWord(kY, static_cast<uint32_t>(row.y));
      SetWorkWord(kSeen, seen);
      // A mode 0 set-up leaves both presence words at 0, so they are raised by hand; otherwise the
      // drop at retirement could not be told from words that nobody touched.
      SetWord(sym::Unit29_132Word, 1);
      SetWord(sym::ThirdHoldWord, 1);
      Update();
      const bool gone = !row.inside && seen == 1;
      EXPECT_EQ(WorkWord(kSeen), row.inside ? 1u : seen);
      // Retiring takes the unit apart in one update: it sets the life and exit words and a
      // 16-frame countdown, disables the hit entry, empties the attack and draw slots and lowers
      // both presence words. The object itself is enlisted later, when the countdown ends.
      EXPECT_EQ(WorkWord(kLife), gone ? 7u : 0u);
      EXPECT_EQ(WorkWord(kExitWord), gone ? 2u : 0u);
      EXPECT_EQ(WorkWord(kExitCountdown), gone ? 16u : 0u);
      EXPECT_EQ(Peek<uint16_t>(work_ + 88), gone ? 8 : 0);
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), gone ? 0u : 1u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 72) == 0, gone);
      EXPECT_EQ(Peek<uint32_t>(object_ + 68) == 0, gone);
      EXPECT_EQ(WordAt(sym::Unit29_132Word), gone ? 0u : 1u);
      EXPECT_EQ(WordAt(sym::ThirdHoldWord), gone ? 0u : 1u);
    }
  }
}

// The life word is still 0 here, so the exit word and its countdown are enough to make Update skip
// moving and aiming. The countdown of 16 ends in update 16, and the object is enlisted just then,
// not earlier.
TEST_F(Enemy42ATest, ALeavingUnitIsEnlistedInItsSixteenthUpdateAndDoesNothingElse) {
  Spawn();
  SetWorkWord(kExitWord, 2);
  SetWorkWord(kExitCountdown, 16);
  const int32_t x = static_cast<int32_t>(WorkWord(kX));
  for (int frame = 1; frame <= 16; ++frame) {
    Update();
    EXPECT_EQ(enlisted_.size(), frame == 16 ? 1u : 0u) << frame;
  }
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), x);
  EXPECT_EQ(Count(sym::AimAtTargetPlayer), 0u);
}

TEST_F(Enemy42ATest, MovementScrollAndHistoryShiftFollowThePauseWord) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    UseGameSineTable();
    script_heading_ = 128;  // toward +x, one pixel a frame
    // The sine table peaks at 4096 at heading 128, so a speed of 16 gives 16 x 4096 = 65536, one
    // pixel.
    script_speed_ = 16;
    Spawn(100, 100);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    SetWord(sym::LayerStepCopy, static_cast<uint32_t>(2 * kPx));
    SetGameWord(208, static_cast<uint32_t>(kPx));
    Update();
    // The unit's own pixel is added even while paused; the pause holds back just the layer's 2
    // pixels. So x ends at 103 normally and at 101 when paused.
    const int32_t x = 101 * kPx + (paused ? 0 : 2 * kPx);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kX)), x);
    EXPECT_EQ(Peek<int32_t>(work_ + kHistory), x);
    // The newest history pair is the position after the move. The older ones are shifted by game
    // word 208, so the start point at 100 becomes 101, or stays at 100 while paused.
    EXPECT_EQ(Peek<int32_t>(work_ + kHistory + 8), 100 * kPx + (paused ? 0 : kPx));
    EXPECT_EQ(Peek<int32_t>(work_ + kHistory + 8 * 83), 100 * kPx + (paused ? 0 : kPx));
    SetWord(sym::ModulePauseWord, 0);
  }
}

TEST_F(Enemy42ATest, SwayKeepsFiveFramesOfHistoryAndMovesByThePhase) {
  UseGameSineTable();
  Spawn();
  Update();
  Update();
  // Record 1: phase 388 + 8 each frame; dy by 64 x cosine, dx by -16 x sine.
  int32_t dy = 0, dx = 0;
  // The phase steps by 8 before it is used, so the first frame works with 396, not 388. The
  // offsets are sums over the frames. Adding 128, a quarter of the 512-unit circle, turns the sine
  // into a cosine.
  for (uint32_t p : {396u, 404u}) {
    dy += 64 * GameSine(p + 128);
    dx += -16 * GameSine(p);
  }
  const uint32_t record = work_ + kSway + 72;
  EXPECT_EQ(Peek<int32_t>(record), 404);
  EXPECT_EQ(Peek<int32_t>(record + 4), dx);
  EXPECT_EQ(Peek<int32_t>(record + 8), dy);
  // Past phases follow the current one at steps of 12 bytes, the newest first: after two updates
  // 396 stands at + 12 and the starting 388 at + 24. Six such steps make up the 72 bytes of a
  // record.
  EXPECT_EQ(Peek<int32_t>(record + 12), 396);
  EXPECT_EQ(Peek<int32_t>(record + 24), 388);
  // Record 5 sways in y alone.
  EXPECT_EQ(Peek<int32_t>(work_ + kSway + 72 * 5 + 4), 0);
}

struct TurnRow {
  int32_t aim, aim_heading, turret;
  int32_t aim_after, turret_after;
};

// Both turns are limited to 4 units a step and take the short way round the 512-unit circle. From
// 510 to 0 is a distance of 2, so the aim arrives in one step. The turret may not go below 216:
// with the aim at 0 it goes from 290 to 286, heading for 216.
TEST_F(Enemy42ATest, AimTurnsEverySecondFrameAndTheTurretEveryFrameWithinItsArc) {
  const TurnRow rows[] = {
      {256, 250, 250, 254, 254},  // 4 a step
      {256, 254, 254, 256, 256},  // the rest of the way
      {0, 510, 290, 0, 286},      // across 0; the turret target is held at 216
      {100, 0, 220, 4, 216},      // below the arc: the turret turns down to 216
      {256, 256, 296, 256, 292},
  };
  for (const TurnRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.aim << " " << row.aim_heading << " " << row.turret);
    Spawn();
    aim_ = row.aim;
    SetWorkWord(kAimHeading, static_cast<uint32_t>(row.aim_heading));
    SetWorkWord(kTurret, static_cast<uint32_t>(row.turret));
    SetWorkWord(24, 0);  // the aim turns this frame
    Update();
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kAimHeading)), row.aim_after);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kTurret)), row.turret_after);
    Update();  // the aim rests, the turret turns on
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kAimHeading)), row.aim_after);
  }
}

// A zero countdown makes the group step in this update: frame 13 wraps to 0, while its neighbour
// goes from 1 to 2. The flare goes from 36 to 37, then back to 0 with its flag cleared, and the
// third update shows that it does not start again by itself.
TEST_F(Enemy42ATest, AnimationFramesWrapAndAFlareRunsOnceThrough) {
  Spawn();
  SetWorkWord(kGroup1, 0);
  SetWorkWord(kGroup1 + 8, 13);
  SetWorkWord(kFlareRunning + 4, 1);
  SetWorkWord(kFlareFrame + 12, 36);
  Update();
  EXPECT_EQ(WorkWord(kGroup1 + 8), 0u);
  EXPECT_EQ(WorkWord(kGroup1 + 12), 2u);
  EXPECT_EQ(WorkWord(kFlareFrame + 12), 37u);
  Update();
  EXPECT_EQ(WorkWord(kFlareFrame + 12), 0u);
  EXPECT_EQ(WorkWord(kFlareRunning + 4), 0u);
  Update();
  EXPECT_EQ(WorkWord(kFlareFrame + 12), 0u);
}

// ---- hits and destruction ----------------------------------------------------

struct HitRow {
  const char* what;
  int32_t hit_points, grace, damage;
  int32_t after;
  bool fatal;
};

// During the grace a hit takes nothing off, yet the routine still returns 1. Reaching 0 or less is
// fatal once: 100 - 130 leaves -30 and awards the score. A unit already at 0 takes no damage and
// brings no second award.
TEST_F(Enemy42ATest, HitRoutineLowersHitPointsAfterTheGraceAndDestroysAtZero) {
  const HitRow rows[] = {
      {"damage", 100, 0, 30, 70, false},          {"during the grace", 100, 5, 300, 100, false},
      {"exactly the rest", 100, 0, 100, 0, true}, {"more than the rest", 100, 0, 130, -30, true},
      {"already down", 0, 0, 10, 0, false},
  };
  const uint32_t scorer = Alloc(256);
  Poke<uint32_t>(scorer + 20, 0x11);
  Poke<uint32_t>(scorer + 164, 0x22);
  Poke<uint32_t>(scorer + 176, 0x33);
  for (const HitRow& row : rows) {
    SCOPED_TRACE(row.what);
    Spawn();
    SetWorkWord(kHitPoints, static_cast<uint32_t>(row.hit_points));
    SetWorkWord(kGrace, static_cast<uint32_t>(row.grace));
    EXPECT_EQ(Hit(static_cast<uint32_t>(row.damage), scorer), 1u);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kHitPoints)), row.after);
    EXPECT_EQ(WorkWord(kLife), row.fatal ? 1u : 0u);
    EXPECT_EQ(WorkWord(kExitWord), row.fatal ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), row.fatal ? 0u : 1u);
    EXPECT_EQ(Count(sym::AwardKillScore), row.fatal ? 1u : 0u);
    if (!row.fatal) continue;
    // The hit routine keeps the scorer's address and three words of its record, because the dying
    // frames need them after the hit record is gone. The last two are also copied into the object.
    EXPECT_EQ(Block(work_ + kScorerWord, 4), (std::vector<uint32_t>{0x11, scorer, 0x22, 0x33}));
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x22u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x33u);
    EXPECT_EQ(Logged(sym::AwardKillScore)[0][0], object_);
    EXPECT_EQ(Logged(sym::AwardKillScore)[0][2], 21840u);
  }
}

// In mode 1 a known scorer leads to SetRequestWord, as the library test shows. With source 0 there
// is nobody to credit, so the cancel is set off directly with value 0 and a countdown of 96, while
// the kill is still awarded.
TEST_F(Enemy42ATest, AFatalHitWithoutAScorerStillScoresAndCancelsOutright) {
  Spawn();
  SetMode(1, true);
  SetWorkWord(kGrace, 0);
  SetWorkWord(kHitPoints, 1);
  Hit(5, 0);
  EXPECT_EQ(Block(work_ + kScorerWord, 4), (std::vector<uint32_t>(4, 0)));
  EXPECT_EQ(Count(sym::AwardKillScore), 1u);
  Update();
  EXPECT_EQ(Count(sym::SetRequestWord), 0u);
  GuestContext c = Guest();
  const BulletManager manager = BulletManager::Current(c);
  EXPECT_EQ(manager->cancel_countdown.get(), 96);
  EXPECT_EQ(manager->cancel_value.get(), 0);
  ASSERT_EQ(Count(sym::ApplyRequestWord), 1u);
  const auto cancel = Logged(sym::ApplyRequestWord)[0];
  EXPECT_EQ(std::vector<uint32_t>(cancel.begin(), cancel.begin() + 2), (std::vector<uint32_t>{0, 0}));
}

// A host model of the seed, for the draws the destruction makes.
struct SeedModel {
  uint32_t seed;
  // Gives a number from 0 to n, both included: it steps the seed, then takes the upper 16 bits
  // modulo n + 1. If the stepped seed's upper half is 37, Roll(15) gives 37 % 16 = 5.
  uint32_t Roll(uint32_t n) {
    seed = NextSeed(seed);
    return (seed >> 16) % (n + 1);
  }
};

// The whole destruction from the fatal hit: 65 updates of the first dying
// phase (the start among them), 17 of the second, and the final burst in
// the 83rd, which enlists the object; the debris entries cycle 0 to 3 and
// start again with the second phase; the seed ends where the draws leave it.
TEST_F(Enemy42ATest, DestructionTimeline) {
  UseGameSineTable();
  Spawn();
  SetWorkWord(kGrace, 0);
  SetWorkWord(kHitPoints, 1);
  // Dying entries of kinds 20 to 23, final entries with i % 3 sparks.
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(Addr(sym::Enemy42ADyingDebris) + 40 * i, 20 + i);
  for (uint32_t i = 0; i < 18; ++i) {
    // Debris entries are 40 bytes apart. Kinds 40 to 57 tell these eighteen apart from the dying
    // entries' 20 to 23 and from the fixed kinds 3 and 6 in the log.
    const uint32_t d = Addr(sym::Enemy42AFinalDebris) + 40 * i;
    Poke<uint32_t>(d, 40 + i);
    Poke<int32_t>(d + 12, -8 * kPx);
    Poke<int32_t>(d + 16, 20);
    Poke<uint32_t>(d + 28, 9);
    Poke<int32_t>(d + 32, static_cast<int32_t>(i % 3));
  }
  // The destruction picks entry 6 of the camera list. The marker value shows later that the index
  // and the entry's content both reached the camera state.
  SetWord(sym::CameraTableList, 0xABCD, 6);
  Hit(10, 0);
  log_.clear();

  std::vector<uint32_t> states;
  int updates = 0;
  // The limit of 200 makes a destruction that never ends fail on the update count instead of
  // hanging the test. Each state is noted before its update, so the list shows which phase that
  // update ran.
  while (enlisted_.empty() && updates < 200) {
    states.push_back(WorkWord(kLife));
    Update();
    ++updates;
  }
  EXPECT_EQ(updates, 83);
  std::vector<uint32_t> expected(1, 1);
  expected.insert(expected.end(), 64, 2);
  expected.insert(expected.end(), 17, 3);
  expected.push_back(4);
  EXPECT_EQ(states, expected);

  // The dying pieces: kinds from the entries in turn, the second phase
  // starting again at entry 0, and a kind-6 piece with every later burst.
  std::vector<uint32_t> kinds;
  for (const auto& args : Logged(sym::SpawnDelayedEffect)) kinds.push_back(args[0]);
  ASSERT_GE(kinds.size(), 26u + 6u);
  // The last burst launches 2 pieces of kind 3, one for each of the 18 final entries and 6 more.
  // Cutting these 26 off the end leaves the dying pieces; the size check above keeps that cut
  // inside the vector.
  const size_t final_pieces = 2 + 18 + 6;
  std::vector<uint32_t> dying(kinds.begin(), kinds.end() - final_pieces);
  // The first kind 6 marks the second phase, but it follows a piece that already belongs to that
  // phase. In 20, 21, 22, 20, 6 the search stops at index 4, and stepping back gives 3, so the
  // first phase has three pieces.
  size_t first_phase = 0;
  while (first_phase < dying.size() && dying[first_phase] != 6) ++first_phase;
  ASSERT_GT(first_phase, 1u);
  --first_phase;  // the second phase's first piece comes before its kind-6 piece
  for (size_t i = 0; i < first_phase; ++i) ASSERT_EQ(dying[i], 20 + i % 4) << i;
  for (size_t i = first_phase, n = 0; i < dying.size(); i += 2, ++n) {
    ASSERT_EQ(dying[i], 20 + n % 4) << i;
    ASSERT_EQ(dying[i + 1], 6u) << i;
  }
  EXPECT_EQ(std::vector<uint32_t>(kinds.end() - final_pieces, kinds.end() - final_pieces + 3),
            (std::vector<uint32_t>{3, 3, 40}));
  EXPECT_EQ(WordAt(sym::CameraTableState), 6u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0xABCDu);
  const auto sounds = Logged(sym::PushSoundCommandC);
  ASSERT_GE(sounds.size(), 3u);
  EXPECT_EQ(std::vector<uint32_t>(sounds[0].begin(), sounds[0].begin() + 4), (std::vector<uint32_t>{5, 92, 70, 34}));
  EXPECT_EQ(std::vector<uint32_t>(sounds.back().begin(), sounds.back().begin() + 4),
            (std::vector<uint32_t>{6, 133, 100, 50}));
  EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
}

TEST_F(Enemy42ATest, FinalBurstDrawsInOrderAndStepsTheSeedForEverySpark) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    Spawn();
    spawns_fail_ = full;
    for (uint32_t i = 0; i < 18; ++i) {
      const uint32_t d = Addr(sym::Enemy42AFinalDebris) + 40 * i;
      Poke<int32_t>(d + 16, 30);
      Poke<int32_t>(d + 20, 100);
      Poke<int32_t>(d + 32, 2);
    }
    // Life 4 runs the final burst in a single update, without the 82 before it. The seed is set
    // again right after, so draws made during the set-up do not count.
    SetWorkWord(kLife, 4);
    SetWord(sym::RandomSeed, kSeed);
    Update();
    SeedModel model{kSeed};
    // The order and ranges of these rolls are the contract: a roll added, dropped or moved in the
    // routine would shift each later value. Rolls whose result is not compared still have to be
    // made to keep the seed in step.
    model.Roll(1);
    model.Roll(1);
    const uint32_t left_angle = model.Roll(15);
    model.Roll(15);
    std::vector<uint32_t> speeds;
    for (uint32_t i = 0; i < 18; ++i) {
      speeds.push_back(27 + model.Roll(16));
      model.Roll(16);
      model.Roll(1);
      // Every third entry makes one further draw, at i = 0, 3, 6, 9, 12 and 15. That is six times,
      // the same number as the 6 extra launches counted below.
      if (i % 3 == 0) model.Roll(511);
      for (int s = 0; s < 2; ++s) model.seed = NextSeed(model.seed);
    }
    // The draws made after the routine's own seed steps.
    EXPECT_EQ(Seed(), model.seed);
    // The same launches and seed are expected when the spawners return 0, so a failed piece must
    // still make its draws and its velocity call. Otherwise later random events would depend on
    // how full the pool was.
    const auto launches = Logged(sym::SetVelocityFromAngle);
    ASSERT_EQ(launches.size(), 2u + 18u + 6u);
    EXPECT_EQ(launches[0][1], 10u);
    EXPECT_EQ(static_cast<int32_t>(launches[0][2]), static_cast<int32_t>(left_angle) - 24);
    EXPECT_EQ(launches[2][1], speeds[0]);
    EXPECT_EQ(Count(sym::SpawnPooledEffect), 4u + 36u);
    EXPECT_EQ(enlisted_.size(), 1u);
    spawns_fail_ = false;
  }
}

// ---- the bullet cancel and the libraries ---------------------------------------

class Enemy42ALibraryTest : public Enemy42ATest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter's descriptor goes to the base fixture, so the doubles and the routines under
  // test are those of that library, and each test takes its expected values from the matching row.
  Enemy42ALibraryTest() : Enemy42ATest(*GetParam()) {}
};

struct CancelRow {
  const BuildDescriptor* build;
  uint32_t request_words;  // the words of the request its library reads
  bool mode2_requests;
  uint32_t direct_flag;
  // The number of queued removals at which the release stops adding to the queue.
  uint32_t release_limit;
  // These libraries link pieces through SetObjectTargetTwoWords, and their award call carries the
  // score one argument earlier.
  bool short_calls;
  // Added to each sprite id of the base list: 0x3442 becomes 0x3455 with a shift of 19 and 0x3440
  // with -2.
  int32_t sprite_shift;
  uint32_t scorer_level_word;
};
const std::vector<CancelRow> kLibraryRows = {
    {&kSelaRuzareraBuild, 4, false, 0, 3000, false, 0, 176},
    {&kSelaNormalBuild, 3, false, 1, 10000, true, 0, 184},
    {&kTamoRuzareraBuild, 4, false, 0, 3000, false, 0, 176},
    {&kTamoNormalBuild, 4, false, 0, 3000, false, 0, 176},
    {&kAmbrelRuzareraBuild, 4, true, 0, 3000, false, 19, 196},
    {&kAmbrelNormalBuild, 4, true, 0, 3000, false, 19, 196},
    {&kVostikRuzareraBuild, 2, false, 0, 3000, false, -2, 176},
    {&kVostikNormalBuild, 2, false, 0, 3000, false, -2, 176},
};

TEST_P(Enemy42ALibraryTest, FatalHitScoresAndCancelsTheLibrarysWay) {
  const CancelRow& row = LibraryRow(kLibraryRows, GetParam());
  const uint32_t scorer = Alloc(256);
  Poke<uint32_t>(scorer + 20, 0x11);
  // Only this library's offset in the scorer's record is filled with 0x33, so a routine reading at
  // another library's offset would not find the marker.
  Poke<uint32_t>(scorer + row.scorer_level_word, 0x33);
  for (const uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    SetMode(mode, true);
    Spawn();
    SetWorkWord(kGrace, 0);
    SetWorkWord(kHitPoints, 1);
    Hit(5, scorer);
    EXPECT_EQ(WorkWord(kScorerLevel), 0x33u);
    const auto award = Logged(sym::AwardKillScore);
    ASSERT_EQ(award.size(), 1u);
    EXPECT_EQ(award[0][row.short_calls ? 1 : 2], 21840u);
    Update();
    // Mode 0 never asks through the request word, mode 1 does so in each library, and mode 2 just
    // where the row says so. In the other cases the cancel must go through ApplyRequestWord
    // exactly once.
    const bool request = mode == 1 || (mode == 2 && row.mode2_requests);
    const auto requests = Logged(sym::SetRequestWord);
    ASSERT_EQ(requests.size(), request ? 1u : 0u);
    if (request) {
      EXPECT_EQ(requests[0][0], 96u);
      EXPECT_EQ(requests[0][1], scorer);
      // Words past the row's count are not compared, since the library's request routine does not
      // read them and they carry no promise.
      if (row.request_words > 2) { EXPECT_EQ(requests[0][2], 0x11u); }
      if (row.request_words > 3) {
        EXPECT_EQ(requests[0][3], 0x33u);
      }
    } else {
      ASSERT_EQ(Count(sym::ApplyRequestWord), 1u);
      EXPECT_EQ(Logged(sym::ApplyRequestWord)[0][0], row.direct_flag);
    }
    // The dying pieces are linked to the scorer with the library's words.
    const auto links = Logged(row.short_calls ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(Count(row.short_calls ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords), 0u);
    if (row.short_calls) {
      EXPECT_EQ(links[0][1], 0x11u);
      EXPECT_EQ(links[0][2], scorer);
    } else {
      EXPECT_EQ(links[0][1], 7u);
      EXPECT_EQ(links[0][2], 0x11u);
      EXPECT_EQ(links[0][3], scorer);
      EXPECT_EQ(links[0][5], 0x33u);
    }
  }
}

TEST_P(Enemy42ALibraryTest, SetUpFollowsTheLibrarysRules) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const CodeSymbol attacks[] = {sym::Enemy42AAttackA, sym::Enemy42AAttackB, sym::Enemy42AAttackC};
  for (const uint32_t mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    SetMode(mode, false);
    SetWord(sym::Unit29_132Word, 0);
    SetWord(sym::ThirdHoldWord, 0);
    Spawn();
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(attacks[mode]));
    // Only the base library reads the player-state byte.
    EXPECT_EQ(WorkWord(kVolleySize), base ? (mode == 0   ? 1u
                                             : mode == 1 ? 7u
                                                         : 6u)
                                          : (mode == 0   ? 5u
                                             : mode == 1 ? 7u
                                                         : 11u));
    // The flag passed to SetMode is false throughout. Each library raises Unit29_132Word in modes
    // 1 and 2, but ThirdHoldWord is raised by the base library alone.
    EXPECT_EQ(WordAt(sym::Unit29_132Word), mode == 0 ? 0u : 1u);
    EXPECT_EQ(WordAt(sym::ThirdHoldWord), mode != 0 && base ? 1u : 0u);
  }
  // Every library registers its own form of the attack the set-up stores
  // (the common forms: quad_gun_common_attacks_test.cpp).
  for (const CodeSymbol s : attacks) EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
}

TEST_P(Enemy42ALibraryTest, ReleaseReturnsTheEntryWhileTheStackHasRoom) {
  const CancelRow& row = LibraryRow(kLibraryRows, GetParam());
  // The counts test the edge of the queue. With a limit of 3000, a count of 2999 still writes to
  // index 2999 and becomes 3000; a count of 3000 writes nothing and stays.
  for (const uint32_t count : {0u, row.release_limit - 1, row.release_limit}) {
    SCOPED_TRACE(count);
    Spawn();
    SetWord(sym::HitRemovalCount, count);
    SetWord(sym::Unit29_132Word, 1);
    SetWord(sym::ThirdHoldWord, 1);
    Call(sym::Enemy42ARelease, object_);
    const bool queued = count < row.release_limit;
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued ? count + 1 : count);
    if (queued) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), Entry());
    }
    // Full or not, the entry takes no more hits.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    // The presence words drop even when the queue is full, so a full queue cannot leave the stage
    // believing that this unit is still there.
    EXPECT_EQ(WordAt(sym::Unit29_132Word), 0u);
    EXPECT_EQ(WordAt(sym::ThirdHoldWord), 0u);
  }
}

TEST_P(Enemy42ALibraryTest, DrawsFifteenSpritesInOrderWithTheLibrarysIds) {
  const CancelRow& row = LibraryRow(kLibraryRows, GetParam());
  // Every frame table gives frame 1, every offset pair (2, 3) pixels.
  for (DataSymbol t : {sym::Enemy42AFlareFrames, sym::Enemy42AGroup1Frames, sym::Enemy42AGroup2Frames}) {
    for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(Addr(t) + i, 1);
  }
  for (DataSymbol t : {sym::Enemy42AFlareOffsets, sym::Enemy42AInnerPairOffsets, sym::Enemy42ALowerPairOffsets,
                       sym::Enemy42ATailPairOffsets, sym::Enemy42ASidePairOffsets, sym::Enemy42ATurretOffsets}) {
    for (uint32_t i = 0; i < 8; ++i) {
      Poke<int8_t>(Addr(t) + 2 * i, 2);
      Poke<int8_t>(Addr(t) + 2 * i + 1, 3);
    }
  }
  const uint32_t ids[] = {0x3442, 0x342B, 0x342B, 0x3423, 0x3423, 0x3418, 0x343B, 0x343B,
                          0x3407, 0x3407, 0x3416, 0x3417, 0x3433, 0x3433, 0x341A};
  const bool mirrored[] = {false, false, true,  false, true,  false, false, true,
                           false, true,  false, false, false, true,  false};
  for (const uint32_t life : {1u, 2u}) {
    SCOPED_TRACE(life);
    Spawn(100, 100);
    SetWorkWord(kLife, life);
    SetWorkWord(kTint, 0x123456);
    SetWorkWord(kTurret, 226);                             // turret frame 1
    Poke<int32_t>(work_ + kSway + 72 * 3 + 4, 50 * kPx);   // record 3's dx: 5 pixels drawn
    // Sway offsets are stored at ten times the drawn distance, so 100 pixels here move the body by
    // 10 and the 50 above move a part by 5.
    Poke<int32_t>(work_ + kSway + 72 * 5 + 8, 100 * kPx);  // the body's dy: 10 pixels
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Call(sym::Enemy42ADraw, object_);
    std::vector<uint32_t> got, want;
    for (const DrawnSprite& s : drawn_) got.push_back(s.id);
    for (size_t i = 0; i < 15; ++i) {
      // From life 2 on, three parts are no longer drawn: the pair at indices 8 and 9 and the
      // turret at 14. Twelve sprites remain, in the same order.
      if (life == 2 && (i == 8 || i == 9 || i == 14)) continue;
      want.push_back(static_cast<uint32_t>(static_cast<int32_t>(ids[i]) + row.sprite_shift));
    }
    ASSERT_EQ(got, want);
    EXPECT_EQ(drawn_[0].layer, 129u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
    EXPECT_EQ(drawn_[0].x, 124 * kPx);
    EXPECT_EQ(drawn_[0].y, 12 * kPx);
    // Sprite 2: x + dx_3 + ox - 16, y + dy_3 + oy + 56.
    EXPECT_EQ(drawn_[1].x, (100 + 5 + 2 - 16) * kPx);
    EXPECT_EQ(drawn_[1].y, (100 + 3 + 56) * kPx);
    // Sprite 3, mirrored: x + dx_4 + 16 - ox.
    EXPECT_EQ(drawn_[2].x, (100 + 16 - 2) * kPx);
    // Here i runs through the full list and k through what was drawn. At life 2 they part after
    // the skipped pair, so i = 10 is compared with k = 8. The first sprite is passed over because
    // it has its own layer, colour and header bits.
    size_t k = 0;
    for (size_t i = 0; i < 15; ++i) {
      if (life == 2 && (i == 8 || i == 9 || i == 14)) continue;
      if (k > 0) {
        EXPECT_EQ(drawn_[k].layer, 130u) << i;
        EXPECT_EQ(Colour(drawn_[k]), 0x123456u) << i;
        EXPECT_EQ(Header(drawn_[k]), kEntryHeader | (mirrored[i] ? 0x04000000u : 0u)) << i;
      }
      ++k;
    }
    // Sprite 11 rides the body's sway.
    EXPECT_EQ(drawn_[life == 1 ? 10 : 8].y, 110 * kPx);
    if (life == 1) {
      // The turret: (x + ox, y + dy_0 + B + oy - 24).
      EXPECT_EQ(drawn_[14].x, 102 * kPx);
      EXPECT_EQ(drawn_[14].y, (100 + 10 + 3 - 24) * kPx);
    }
  }
}

// Runs each library test once for every build. A build added to AllBuilds also needs its row in
// kLibraryRows, which supplies the expected values.
INSTANTIATE_TEST_SUITE_P(Libraries, Enemy42ALibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- attacks -----------------------------------------------------------------

TEST_F(Enemy42ATest, ModeZeroVolleysSpeedUpFromMuzzleToMuzzle) {
  for (const bool p : {true, false}) {
    SCOPED_TRACE(p);
    SetMode(0, p);
    Spawn();
    SetWorkWord(kSeen, 1);
    SetWorkWord(kVolleyDelay, 0);
    // The far-off run delay keeps the arm fans out of the 400 calls, so just the aimed volleys are
    // logged. Update is not called, so the unit stays at x = 160.
    SetWorkWord(kRunDelay, 100000);
    Poke<int16_t>(work_ + 90, 0);
    aim_ = 40;
    aim_per_px_ = 1;
    std::vector<uint32_t> speeds, xs, angles;
    for (int frame = 0; frame < 400; ++frame) Call(sym::Enemy42AAttackA, object_);
    for (const auto& args : Logged(sym::FireEnemyBulletChecked)) {
      EXPECT_EQ(args[1], 40u);
      speeds.push_back(args[4]);
      angles.push_back(args[5]);
      xs.push_back(args[2]);
    }
    ASSERT_GE(speeds.size(), 25u);
    const uint32_t volley = p ? 5 : 1;
    const int32_t muzzle_dx[] = {-32, 32, -56, 56};
    for (size_t i = 0; i < 25; ++i) {
      const size_t v = i / volley;
      // With the flag set, a volley has five shots at one speed: shots 0 to 4 leave at 4, shots 5
      // to 9 at 8, and shots 20 to 24 at 20. Without it, each volley is a single shot at -10. Each
      // new volley moves on to the next of the four muzzles.
      EXPECT_EQ(static_cast<int32_t>(speeds[i]), p ? std::min<int32_t>(4 + 4 * static_cast<int32_t>(v), 20) : -10) << i;
      EXPECT_EQ(static_cast<int32_t>(xs[i]), (160 + muzzle_dx[v % 4]) * kPx) << i;
      // Each muzzle fires along its own aim.
      EXPECT_EQ(static_cast<int32_t>(angles[i]), 40 + 160 + muzzle_dx[v % 4]) << i;
    }
  }
}

TEST_F(Enemy42ATest, ModeZeroPresenceDelayRaisesThePresenceWords) {
  Spawn();
  SetWord(sym::Unit29_132Word, 0);
  for (int frame = 1; frame <= 48; ++frame) {
    // The set-up's delay of 48 is counted by the attack routine itself, so 47 calls leave the word
    // at 0 and the 48th raises it. Until then the unit does not count as present.
    Call(sym::Enemy42AAttackA, object_);
    EXPECT_EQ(WordAt(sym::Unit29_132Word), frame == 48 ? 1u : 0u) << frame;
  }
  EXPECT_EQ(WordAt(sym::ThirdHoldWord), 1u);
}

TEST_F(Enemy42ATest, ModeZeroRunFiresFansFromAlternateArms) {
  UseGameSineTable();
  for (const bool p : {true, false}) {
    SCOPED_TRACE(p);
    SetMode(0, p);
    Spawn(200, 100);
    Poke<int16_t>(work_ + 90, 0);
    SetWorkWord(kRunDelay, 0);
    SetWord(sym::RandomSeed, kSeed);
    Call(sym::Enemy42AAttackA, object_);  // the run starts
    EXPECT_EQ(WorkWord(kArmLeft), p ? 6u : 2u);
    EXPECT_EQ(WorkWord(kFanDirections), 3u);
    Call(sym::Enemy42AAttackA, object_);  // its first shot
    SeedModel model{kSeed};
    // The left arm's angle falls between 368 and 400 and the right arm's between 112 and 144,
    // which mirror each other on the 512-unit circle. Both are drawn at the run's first shot, left
    // first, and kept for the run's later shots.
    const int32_t left = 368 + 2 * static_cast<int32_t>(model.Roll(16));
    const int32_t right = 2 * (static_cast<int32_t>(model.Roll(16)) + 56);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kLeftArm)), left);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kRightArm)), right);
    EXPECT_EQ(Seed(), model.seed);
    // An arm shot sets the volley delay to 24, whatever was left of the 96 from the set-up, so an
    // aimed volley does not come right on top of a fan.
    EXPECT_EQ(WorkWord(kVolleyDelay), 24u);
    const auto fans = Logged(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(fans.size(), 1u);
    // Shot 0 is the left arm's: x + 512 S(a) - 16, y + 512 C(a) - 8.
    EXPECT_EQ(static_cast<int32_t>(fans[0][2]), 200 * kPx + 512 * GameSine(left) - 16 * kPx);
    EXPECT_EQ(static_cast<int32_t>(fans[0][3]), 100 * kPx + 512 * GameSine(left + 128) - 8 * kPx);
    EXPECT_EQ(WorkWord(kFlareRunning), 1u);
    const std::vector<uint32_t> rest(fans[0].begin() + 4, fans[0].end());
    if (p) {
      EXPECT_EQ(rest, (std::vector<uint32_t>{0, 256, 3, 20, 3, static_cast<uint32_t>(-8), 0}));
    } else {
      EXPECT_EQ(rest, (std::vector<uint32_t>{static_cast<uint32_t>(-15), 256, 2, 40, 1, static_cast<uint32_t>(-8), 0}));
    }
    // The fan words step after the shot and serve the next one. With the flag set the first fan
    // has 3 directions at speed 0 and the second 4 at speed 8. Without it both have 2 directions,
    // at -15 and then -10, although the stored words step the same way.
    EXPECT_EQ(WorkWord(kFanSpeed), 8u);
    EXPECT_EQ(WorkWord(kFanDirections), 4u);
    EXPECT_EQ(WorkWord(kArmDelay), p ? 26u : 36u);
    // Shot 1 is the right arm's, at the same arm angle: x + 512 S(a) + 16.
    SetWorkWord(kArmDelay, 0);
    Call(sym::Enemy42AAttackA, object_);
    const auto more = Logged(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kRightArm)), right);
    EXPECT_EQ(static_cast<int32_t>(more[1][2]), 200 * kPx + 512 * GameSine(right) + 16 * kPx);
    EXPECT_EQ(static_cast<int32_t>(more[1][3]), 100 * kPx + 512 * GameSine(right + 128) - 8 * kPx);
    EXPECT_EQ(WorkWord(kFlareRunning + 4), 1u);
    EXPECT_EQ(static_cast<int32_t>(more[1][4]), p ? 8 : -10);
    EXPECT_EQ(more[1][6], p ? 4u : 2u);
  }
}

struct ArmRow {
  uint32_t mode;
  bool p;
  uint32_t launches;  // per shot
  int32_t launch_word;
  uint32_t longest;
  uint32_t volley;
};

TEST_F(Enemy42ATest, ModesOneAndTwoLaunchFromTheArmsAndStartAVolleyWithEveryRun) {
  UseGameSineTable();
  const ArmRow rows[] = {{1, true, 2, 4, 4, 7}, {2, true, 2, 4, 4, 11}, {2, false, 1, -12, 2, 6}};
  for (const ArmRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.p);
    SetMode(row.mode, row.p);
    Spawn();
    const CodeSymbol attack = row.mode == 1 ? sym::Enemy42AAttackB : sym::Enemy42AAttackC;
    SetWorkWord(kRunDelay, 0);
    SetWord(sym::ChainModeCounter, 0);
    aim_ = 300;
    Call(attack, object_);
    // Mode 1 also sets the chain counter to 600 when a run starts; mode 2 leaves it alone. The
    // same call starts a volley, which is why the volley words are already full here.
    EXPECT_EQ(WordAt(sym::ChainModeCounter), row.mode == 1 ? 600u : 0u);
    EXPECT_EQ(WorkWord(kVolleyLeft), row.volley);
    EXPECT_EQ(WorkWord(kVolleySize), row.volley);
    SetWorkWord(kArmDelay, 0);
    DirtyStack();
    Call(attack, object_);
    const int32_t right = static_cast<int32_t>(WorkWord(kRightArm)), left = static_cast<int32_t>(WorkWord(kLeftArm));
    ASSERT_EQ(blocks_.size(), row.launches);
    for (const auto& block : blocks_) {
      EXPECT_EQ(block[3], object_);
      EXPECT_EQ(static_cast<int32_t>(block[4]), row.launch_word);
      EXPECT_EQ(block[6], 1u);
      // The words the routine leaves alone go out zeroed.
      for (const size_t i : {0u, 1u, 2u, 7u, 8u, 9u, 10u}) EXPECT_EQ(block[i], 0u) << i;
    }
    if (row.launches == 2) {
      // The launches leave a quarter turn to each side of the aim: for 300 that is 172 from the
      // right arm and 428 from the left.
      EXPECT_EQ(blocks_[0][5], 300u - 128);  // the right arm first
      EXPECT_EQ(blocks_[1][5], 300u + 128);
      EXPECT_EQ(WorkWord(kFlareRunning), 1u);
      EXPECT_EQ(WorkWord(kFlareRunning + 4), 1u);
    } else {
      EXPECT_EQ(blocks_[0][5], 300u + 128);  // shot 0: the left arm
    }
    // Each launch leaves from its arm's tip at the angle before the sweep:
    // x + 512 S(a) +/- 32, y + 512 C(a) - 12.
    const auto launches = Logged(sym::StartListedObject);
    ASSERT_EQ(launches.size(), row.launches);
    struct Tip {
      int32_t angle, side;
    };
    std::vector<Tip> tips;
    // By now the arm words hold the angles after the sweep, so the 12 units are taken back to find
    // the angle each launch was fired from: subtracted on the right, added on the left.
    if (row.launches == 2) tips.push_back({right - 12, 32});
    tips.push_back({left + 12, -32});
    for (size_t i = 0; i < tips.size(); ++i) {
      EXPECT_EQ(launches[i][0], 58u);
      EXPECT_EQ(static_cast<int32_t>(launches[i][1]), 160 * kPx + 512 * GameSine(tips[i].angle) + tips[i].side * kPx);
      EXPECT_EQ(static_cast<int32_t>(launches[i][2]), 100 * kPx + 512 * GameSine(tips[i].angle + 128) - 12 * kPx);
    }
    // The arms sweep apart after each launch.
    if (row.launches == 2) {
      EXPECT_GE(right, 112 + 12);
    }
    EXPECT_LE(left, 398 - 12);
    // The runs grow by one shot up to their longest.
    for (int frame = 0; frame < 2000; ++frame) Call(attack, object_);
    // 2000 calls pass through many runs, enough for the count to reach its ceiling and show that
    // it stops there: 4 shots in the first two rows and 2 in the last.
    EXPECT_EQ(WorkWord(kArmPerRun), row.longest);
  }
}

struct VolleyGun {
  // The muzzle's x offset from the unit in pixels, and the speed word its shot carries.
  int32_t dx, speed;
  uint32_t directions, step;
};
struct VolleyRow {
  uint32_t mode;
  bool p;
  std::vector<VolleyGun> guns;  // in firing order
};

TEST_F(Enemy42ATest, ArmModeVolleyAnglesFollowTheAimOneUnitAShot) {
  const VolleyRow rows[] = {
      {1, true, {{-32, -4, 4, 64}, {-56, 4, 5, 64}, {32, -4, 4, 64}, {56, 4, 5, 64}}},
      {2, true, {{-32, -4, 8, 28}, {-56, 4, 9, 28}, {32, -4, 8, 28}, {56, 4, 9, 28}}},
      {2, false, {{-56, -14, 7, 40}, {56, -14, 7, 40}}},
  };
  for (const VolleyRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << " " << row.p);
    SetMode(row.mode, row.p);
    Spawn();
    const CodeSymbol attack = row.mode == 1 ? sym::Enemy42AAttackB : sym::Enemy42AAttackC;
    aim_ = 40;
    aim_per_px_ = 1;
    // Equal counts of shots left and volley size are the state at a volley's start, which is when
    // the aim is taken. A lower count left would mean a volley under way.
    SetWorkWord(kVolleyLeft, 7);
    SetWorkWord(kVolleySize, 7);
    SetWorkWord(kShotDelay, 0);
    SetWorkWord(kRunDelay, 100000);
    Call(attack, object_);
    // The first shot takes each muzzle's own aim.
    EXPECT_EQ(WorkWord(kAngles), 40u + 160 - 32);
    EXPECT_EQ(WorkWord(kAngles + 4), 40u + 160 - 56);
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), row.guns.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      const VolleyGun& g = row.guns[i];
      EXPECT_EQ(shots[i][1], 58u) << i;
      EXPECT_EQ(static_cast<int32_t>(shots[i][2]), (160 + g.dx) * kPx) << i;
      const std::vector<uint32_t> rest(shots[i].begin() + 4, shots[i].begin() + 9);
      EXPECT_EQ(rest, (std::vector<uint32_t>{static_cast<uint32_t>(g.speed), static_cast<uint32_t>(40 + 160 + g.dx),
                                             g.directions, g.step, 0}))
          << i;
    }
    aim_ = 250;
    aim_per_px_ = 0;
    const uint32_t period = WorkWord(kShotDelay);
    // The delay was reloaded by the first shot, so period + 1 calls run it down and fire exactly
    // one more.
    for (uint32_t frame = 0; frame <= period; ++frame) Call(attack, object_);
    // The new aim of 250 is not taken over at once. The angle stored at the first shot, 40 + 128 =
    // 168, moves one unit towards it, to 169, so a volley bends slowly after a moving target.
    EXPECT_EQ(WorkWord(kAngles), 40u + 160 - 32 + 1);
    EXPECT_EQ(Logged(sym::FireEnemyBullet).size(), 2 * row.guns.size());
  }
}

TEST_F(Enemy42ATest, AttacksDoNothingOnceDestroyed) {
  for (const CodeSymbol attack : {sym::Enemy42AAttackA, sym::Enemy42AAttackB, sym::Enemy42AAttackC}) {
    Spawn();
    SetWorkWord(kLife, 1);
    // A run delay of 0 would start a run at once in a living unit, reloading the delay and, in the
    // mode 1 attack, setting the chain counter to 600. Both staying at 0 shows that the routine
    // leaves before its timers.
    SetWorkWord(kRunDelay, 0);
    SetWord(sym::ChainModeCounter, 0);
    Call(attack, object_);
    EXPECT_EQ(WorkWord(kRunDelay), 0u);
    EXPECT_EQ(WordAt(sym::ChainModeCounter), 0u);
  }
}

}  // namespace
}  // namespace orvane::module
