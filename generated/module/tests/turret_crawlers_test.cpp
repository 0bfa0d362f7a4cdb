// The heavy and the swaying turret crawler: their set-up by game mode and
// player-state byte (with the seed's order of draws, and without room or hit
// target), the script's course and hit switch, the frame's flash, blink,
// travel, sway, gun turn, tracks and leaving at the visible area's bounds,
// the drawing, the two destructions, the swaying crawler's firing, and what
// differs between the libraries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace turret_crawlers_test {

// Byte offsets in the crawler's work block that both crawlers share, except kBurstLeft and
// kBurstLength. Those two hold only for the heavy crawler: in the swaying one, 60 and 64 are
// turret_lost and strength. Offset 0, which has no name here, holds the address of the object's
// record.
constexpr uint32_t kX = 4, kY = 8, kGunX = 12, kGunY = 16, kSpeed = 20, kDirection = 24, kGunAngle = 28,
                   kTurnDelay = 32, kTurnPeriod = 36, kTrackDelay = 40, kTrackPeriod = 44, kTrackFrame = 48,
                   kFireDelay = 52, kBurstLeft = 60, kBurstLength = 64, kTarget = 108, kLinkKey = 112, kSwayPhase = 124,
                   kSwayOffset = 132;
// Sets the top byte of game word 144 to 1; the tests write either this or 0 there.
constexpr uint32_t kStateByte = 0x01000000;
// One pixel in 16.16 fixed point, the unit of positions in the work block and in the record: 50 *
// kPx equals 50 << 16.
constexpr int32_t kPx = 0x10000;

// The words of the two crawlers that lie at different places.
struct Layout {
  // Offsets from the start of the work block. Each heavy offset is eight bytes above the swaying
  // one, the room its two burst words take, so a test that runs over both crawlers must go through
  // this struct and not through a plain constant.
  uint32_t turret_lost, strength, hull, max, colour, hit_count, seen, layer, killer_word, killer;
};

// What a test needs to run the same steps on either crawler. The modes array is indexed by game
// mode 0 to 2; mode 3 has no motion routine, so it must not be used as an index.
struct Crawler {
  const char* name;
  CodeSymbol init, update, draw, hit, event, release;
  CodeSymbol modes[3];
  Layout at;
};
// The heavy crawler keeps its burst words at 60 and 64, so its own words start at 68.
const Crawler kHeavy = {"heavy",
                        sym::HeavyTurretCrawler_Init,
                        sym::HeavyTurretCrawler_Update,
                        sym::HeavyTurretCrawler_Draw,
                        sym::HeavyTurretCrawler_OnHit,
                        sym::HeavyTurretCrawler_AnimEvent,
                        sym::HeavyTurretCrawler_OnRelease,
                        {sym::HeavyTurretCrawler_AltMotionMode0, sym::HeavyTurretCrawler_AltMotionMode1,
                         sym::HeavyTurretCrawler_AltMotionMode2},
                        {68, 72, 76, 80, 84, 88, 92, 96, 100, 104}};
// Here turret_lost starts at 60, directly where the heavy crawler has kBurstLeft; reading the
// burst constants on this crawler would give turret_lost and strength.
const Crawler kSwaying = {"swaying",
                          sym::SwayingTurretCrawler_Init,
                          sym::SwayingTurretCrawler_Update,
                          sym::SwayingTurretCrawler_Draw,
                          sym::SwayingTurretCrawler_OnHit,
                          sym::SwayingTurretCrawler_AnimEvent,
                          sym::SwayingTurretCrawler_OnRelease,
                          {sym::SwayingTurretCrawler_AltMotionMode0, sym::SwayingTurretCrawler_AltMotionMode1,
                           sym::SwayingTurretCrawler_AltMotionMode2},
                          {60, 64, 68, 72, 76, 80, 84, 88, 92, 96}};

// A spawner's call with the creation words it found.
struct Spawn {
  // The first two fields are the call's arguments. The position, depth_word and kind_word come
  // from the global creation words, so a test can check that both ways of passing kind and depth
  // agree. The record is what the double returned, zero when it gave none.
  uint32_t kind, depth;
  int32_t x, y;  // pixels
  uint32_t depth_word, kind_word;
  uint32_t record;
};

// Runs the crawler routines against doubles for the script, the hit registry, aiming, the shot
// tests and the spawners. The doubles read the fields below at call time, so a test steers them by
// setting a field before the call.
class CrawlerTest : public EnemyTest {
 protected:
  explicit CrawlerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    // These get no behaviour here; the tests look at their recorded calls through CallsOf.
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::AwardKillScore, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                         sym::SetVelocityFromAngle, sym::FireEnemyBulletChecked, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The script's first step steers the crawler as the script would.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext&, uint8_t*) {
      // Calls the handler in the record's slot 76 with event 0, speed 3 and script_angle_. Init
      // must therefore have filled that slot before it runs the script, and the tests see speed 3
      // and direction 100 straight after init.
      GuestContext g = Guest();
      g.Call<uint32_t>(Peek<uint32_t>(object_ + 76), 0u, 3, script_angle_, 0u, object_);
    });
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry,
                    [this](PPCContext& c, uint8_t*) { c.r3 = entry_fails_ ? 0 : NewHitArea(1); });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    // A fixed address with nothing allocated behind it, recognised later as the target of the
    // template copy.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [](PPCContext& c, uint8_t*) { c.r3 = 0x4000; });
    RegisterRoutine(ThisImage(), sym::AddChildLink, [this](PPCContext& c, uint8_t*) {
      // Copies the seven words of the caller's block during the call, since the block need not
      // outlive it. The earlier copy is dropped first, so overlay_ holds the last link only.
      overlay_.clear();
      for (uint32_t i = 0; i < 28; i += 4) overlay_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + i));
      c.r3 = link_key_;
    });
    // The last argument is the size of the record handed back, large enough for the highest offset
    // the tests read: 144 in an effect, 24 in a wreck, 16 in a blast. Pooled particles get size 0,
    // so their caller always receives a null record.
    SpawnDouble(sym::SpawnDelayedEffect, effects_, 176);
    SpawnDouble(sym::SpawnPooledEffect, particles_, 0);
    SpawnDouble(sym::SpawnLayerSprite, wrecks_, 40);
    SpawnDouble(sym::SpawnEffect, blasts_, 32);
    Poke<uint32_t>(object_ + 2300, game_block_);  // the record's view of the game
    // The spawn position, 50 and 60 pixels, which init copies to the work block and offsets for
    // the muzzle.
    Poke<uint32_t>(object_ + 32, 50 << 16);
    Poke<uint32_t>(object_ + 36, 60 << 16);
  }

  // Registers a spawner that logs each call into the given list. The list is captured by
  // reference, so it has to be a member that lives as long as the fixture, not a local of a test.
  void SpawnDouble(CodeSymbol s, std::vector<Spawn>& into, uint32_t size) {
    RegisterRoutine(ThisImage(), s, [this, &into, size](PPCContext& c, uint8_t*) {
      const uint32_t words = Addr(sym::CreationWords);
      // The creation words are read now because the next spawn may overwrite them. The arithmetic
      // shift by 16 keeps whole pixels, also for negative positions. A size of 0 or full pools
      // make the record 0, which is how the code under test sees a failed spawn.
      Spawn spawn{static_cast<uint32_t>(c.r3),
                  static_cast<uint32_t>(c.r4),
                  static_cast<int32_t>(Peek<uint32_t>(words)) >> 16,
                  static_cast<int32_t>(Peek<uint32_t>(words + 8)) >> 16,
                  Peek<uint32_t>(words + 12),
                  Peek<uint32_t>(words + 16),
                  size != 0 && !pools_full_ ? Alloc(size) : 0};
      into.push_back(spawn);
      c.r3 = spawn.record;
    });
  }

  // A fresh crawler of kind k, set up by its init.
  void Init(const Crawler& k) {
    // Tests call this many times in a loop; freeing the heaps first gives each crawler the same
    // room as the one before.
    FreeHeaps();
    Call(k.init, object_);
    // Slot 2304 holds the block init has just allocated. W, SetW, Target and Box all go through
    // work_, so they refer to the latest crawler only, and addresses taken before this call are
    // stale.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // Signed view of a work word, needed for speeds, strengths and delays, which can go below zero.
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t v) { SetWorkWord(offset, static_cast<uint32_t>(v)); }
  uint32_t Target() { return WorkWord(kTarget); }
  // The box hangs off the hit entry at offset 28, so this needs a crawler whose target was
  // registered.
  uint32_t Box() { return Peek<uint32_t>(Target() + 28); }

  // Failure switches: a null hit entry, and null records from the spawn doubles. A test that sets
  // one has to put it back before its next row.
  bool entry_fails_ = false, pools_full_ = false;
  int32_t script_angle_ = 100;
  // The defaults let a shot pass both of its tests. The link key 7 is an arbitrary nonzero value
  // that can be recognised in the work block.
  uint32_t aim_ = 256, inside_ = 1, clear_ = 1, link_key_ = 7;
  std::vector<uint32_t> overlay_;
  std::vector<Spawn> effects_, particles_, wrecks_, blasts_;
};

// ---- set-up -------------------------------------------------------------------

TEST_F(CrawlerTest, InitSetsUpByModeAndPlayerStateByteInTheSeedsOrder) {
  // One init case. The two expected strengths are the turret's, which is in force first, and the
  // hull's, which takes over when the turret is lost; mode 3 leaves both at 0.
  struct Row {
    const Crawler* k;
    uint32_t mode;
    bool state;
    int32_t variant;
    // The delay is given without its random part. At level 40 the heavy crawler gets 80 - 5 = 75
    // in mode 0 and 64 - 7 = 57 in mode 1. A clear player-state byte adds 64, so mode 2 gives 121,
    // and mode 3, whose own share is 0, gives 64.
    int32_t strength, hull, fire_delay, burst;
  };
  // Level 40: shifted right by 3 it is 5, by 2 it is 10; three sixteenths
  // of it are 7. R is the last draw's low four bits.
  const std::vector<Row> rows = {
      {&kHeavy, 0, true, 2, 176, 176, 80 - 5, 2},
      {&kHeavy, 1, true, 4, 176, 176, 64 - 7, 2},
      {&kHeavy, 2, false, 2, 176, 176, 64 - 7 + 64, 0},
      {&kHeavy, 3, true, 1, 0, 0, 0, 0},
      {&kHeavy, 3, false, 2, 0, 0, 64, 0},
      {&kSwaying, 0, true, 2, 84, 80, 80 - 10, 0},
      {&kSwaying, 1, false, 4, 84, 80, 48 - 7 + 64, 0},
      {&kSwaying, 2, true, 0, 84, 80, 48 - 7, 0},
      {&kSwaying, 3, true, 2, 0, 0, 0, 0},
  };
  constexpr uint32_t kSeed = 0x2468ACE1;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode << " state " << r.state);
    const bool heavy = r.k == &kHeavy;
    SetGameWord(84, r.mode);
    SetGameWord(144, r.state ? kStateByte : 0);
    SetWord(sym::DifficultyLevel, 40);
    SetWord(sym::RandomSeed, kSeed);
    // The variant sets the layer: variants 4, 2, 1 and 0 give layers 3, 1, 0 and 0.
    Poke<int32_t>(object_ + 100, r.variant);
    // Nonzero before init so that the later check for 0 proves init clears the word.
    Poke<uint32_t>(object_ + 12, 1);
    // A marker in the motion slot: modes 0 to 2 overwrite it with their routine, mode 3 has to
    // leave it alone.
    Poke<uint32_t>(object_ + 72, 0x1234);
    Init(*r.k);
    ASSERT_NE(work_, 0u);

    // Replays the generator beside init. The heavy crawler draws the sway phase first; the swaying
    // one draws the track frame, then the phase. Modes 0 to 2 add one last draw for the fire
    // delay, which makes one to three draws in all.
    std::vector<uint32_t> draws;
    uint32_t seed = kSeed;
    for (uint32_t i = 0; i < (heavy ? 1u : 2u) + (r.mode < 3 ? 1u : 0u); ++i) {
      seed = NextSeed(seed);
      draws.push_back(seed >> 16);
    }
    // The end seed matches only if init made exactly these draws, so an extra or a dropped draw
    // fails here even if its value is never used.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    const int32_t rand = r.mode < 3 ? static_cast<int32_t>(draws.back() & 15) : 0;
    // Ten possible start phases, 256 to 652 in steps of 44. Init stores them without wrapping to
    // 512: a draw ending in 9 gives 256 + 396 = 652.
    EXPECT_EQ(W(kSwayPhase), static_cast<int32_t>(256 + 44 * (draws[heavy ? 0 : 1] % 10)));
    EXPECT_EQ(W(kTrackFrame), heavy ? 0 : static_cast<int32_t>(draws[0] % 3));
    EXPECT_EQ(W(r.k->at.strength), r.strength);
    EXPECT_EQ(W(r.k->at.max), r.strength);
    EXPECT_EQ(W(r.k->at.hull), r.hull);
    EXPECT_EQ(W(kFireDelay), r.fire_delay + rand);
    if (heavy) {
      EXPECT_EQ(W(kBurstLeft), r.burst);
      EXPECT_EQ(W(kBurstLength), r.burst);
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(r.k->modes[r.mode]) : 0x1234u);

    // The course the script's first step gave, the muzzle and the layer.
    EXPECT_EQ(W(kDirection), 100);
    EXPECT_EQ(W(kSpeed), 3);
    EXPECT_EQ(W(kGunAngle), 100);
    EXPECT_EQ(W(kX), 50 * kPx);
    // The start muzzle lies at (-4, +8) pixels from the heavy hull and (0, +4) from the swaying
    // one, from a hull at (50, 60). The frame tests expect (0, +4) for both, so the heavy
    // crawler's own offset lasts until its first full update.
    EXPECT_EQ(W(kGunX), (heavy ? 46 : 50) * kPx);
    EXPECT_EQ(W(kGunY), (heavy ? 68 : 64) * kPx);
    EXPECT_EQ(W(kTurnDelay), 1);
    EXPECT_EQ(W(kTurnPeriod), 1);
    EXPECT_EQ(W(kTrackPeriod), 4);
    const int32_t layer = r.variant > 1 ? r.variant - 1 : 0;
    EXPECT_EQ(W(r.k->at.layer), layer);
    // The record's base depth is raised from 100 to 120 for layer 3 alone.
    EXPECT_EQ(Peek<int32_t>(object_ + 168), layer == 3 ? 120 : 100);

    // The hit target and its box.
    const uint32_t entry = Target();
    ASSERT_NE(entry, 0u);
    // Word 8 of the entry is the hittable switch: 1 here, cleared when the crawler leaves or dies,
    // and set or cleared by script events 4 and 5.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(r.k->hit));
    // The entry carries the work block as the handler's argument, which is what Hit passes as its
    // third argument further down.
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
    const uint32_t extent = heavy ? 28 : 18;
    EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * e), extent);
    // The box holds a pointer to the position in the work block, not a copy, so it follows the
    // hull without being updated.
    EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

    // The record's slots and script words.
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(r.k->update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(r.k->draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(r.k->event));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(r.k->release));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(work_), object_);
  }
}

// Covers both ways init can give up. It must hand the object to EnlistObject once and stop before
// running the script or installing its update routine; a half-built crawler with a live update
// slot would run on a missing block or target.
TEST_F(CrawlerTest, InitWithoutRoomOrHitTargetLeavesAtOnce) {
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (bool heap : {true, false}) {
      SCOPED_TRACE(testing::Message() << k->name << (heap ? " heap" : " target"));
      ClearCalls();
      entry_fails_ = !heap;
      // A marker that shows whether init touched the update slot.
      Poke<uint32_t>(object_ + 64, 0x1111);
      if (heap) RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
      Init(*k);
      // Puts the real allocator back, otherwise the following pass could not get a work block and
      // would fail for the wrong reason.
      if (heap) UseModuleRoutine(sym::AllocWorkBlocks);
      EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
      EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
      EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
      // The target word can be checked only where a work block was allocated.
      if (!heap) {
        EXPECT_EQ(WorkWord(kTarget), 0u);
      }
      entry_fails_ = false;
    }
  }
}

// ---- the script's course ------------------------------------------------------

TEST_F(CrawlerTest, ScriptEventsSteerAndSwitchTheTarget) {
  // One event call. Event 0 stores speed and angle, event 3 stores the angle but zeroes the speed,
  // event 4 makes the target hittable and event 5 makes it unhittable. Events 4 and 5 also store
  // both course values.
  struct Row {
    uint32_t event;
    int32_t speed, angle;
    int32_t kept_speed;
    uint32_t hittable;
  };
  // No init runs here, so the test supplies the one word the handlers need beyond the course: the
  // hit target.
  const uint32_t entry = NewHitArea(1);
  SetW(kTarget, static_cast<int32_t>(entry));
  for (CodeSymbol event : {sym::HeavyTurretCrawler_AnimEvent, sym::SwayingTurretCrawler_AnimEvent}) {
    for (const Row& r : {Row{0, 3, 511, 3, 7}, Row{3, 3, 512, 0, 7}, Row{4, 2, 10, 2, 1}, Row{5, 2, -1, 2, 0}}) {
      SCOPED_TRACE(r.event);
      // 7 is neither on nor off, so an event that leaves the switch alone can be told from one
      // that writes 1 or 0.
      Poke<uint32_t>(entry + 8, 7);
      EXPECT_EQ(Call<uint32_t>(event, r.event, r.speed, r.angle, 9u, object_), 1u);
      EXPECT_EQ(W(kSpeed), r.kept_speed);
      // The angle is kept as given, even 512 and -1; wrapping is left to the code that uses it.
      EXPECT_EQ(W(kDirection), r.angle);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), r.hittable);
    }
  }
}

// ---- the frame ----------------------------------------------------------------

class CrawlerUpdateTest : public CrawlerTest {
 protected:
  // Travel and sway look up sines, so the game's table has to be in place before an update.
  // Variant 2 is set here because init derives the layer from it.
  CrawlerUpdateTest() {
    UseGameSineTable();
    Poke<int32_t>(object_ + 100, 2);  // layer 1
  }
  // Gives a crawler at rest in the middle of the visible area, so a test sees only the effect it
  // asks for. The calls are cleared last, which leaves only those of the update to be counted.
  void SetUp(const Crawler& k) {
    Init(k);
    SetW(kSpeed, 0);
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    ClearCalls();
  }
};

// Tests the colour chosen in each frame. A counted hit flashes when the old count is odd: 0 gives
// the plain colour and becomes 1, 1 gives the flash and becomes 2. The blink needs a lost turret,
// strength below a quarter of the maximum and the right frame.
TEST_F(CrawlerUpdateTest, HitsFlashAndTheHullBlinksBelowAQuarter) {
  struct Row {
    // The box's hit bits. 1 and 0x400 count as hits and raise the count; 0x1000 does not, so its
    // row shows the blink instead of a flash.
    uint32_t bits;
    int32_t count;
    uint32_t lost;
    int32_t strength;
    uint32_t frame;
    uint32_t colour;
    int32_t count_after;
  };
  const std::vector<Row> rows = {
      {1, 0, 0, 80, 0, 0x808080, 1},       {1, 1, 0, 80, 0, 0xC0C000, 2},  {0x400, 3, 1, 10, 0, 0xC0C000, 4},
      {0x1000, 1, 1, 19, 16, 0xFF1010, 1}, {0, 1, 0, 10, 0, 0x808080, 1},  {0, 1, 1, 20, 0, 0x808080, 1},
      {0, 1, 1, 19, 2, 0x808080, 1},       {0, 1, 1, -5, 32, 0xFF1010, 1},
  };
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    SetUp(*k);
    // The rows run on one crawler without a new set-up, so each has to write every word that the
    // colour depends on.
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << k->name << " bits " << r.bits << " strength " << r.strength);
      Poke<uint32_t>(Box() + 20, r.bits);
      SetW(k->at.hit_count, r.count);
      SetW(k->at.turret_lost, static_cast<int32_t>(r.lost));
      SetW(k->at.strength, r.strength);
      // A quarter of 80 is 20: strength 19 blinks in frames 16 and 32 but not in frame 2, and 20
      // does not blink.
      SetW(k->at.max, 80);
      SetWord(sym::StageFrameCounter, r.frame);
      Call(k->update, object_);
      EXPECT_EQ(WorkWord(k->at.colour), r.colour);
      EXPECT_EQ(W(k->at.hit_count), r.count_after);
      // The update uses up the bits, so one hit is counted in one frame only.
      EXPECT_EQ(Peek<uint32_t>(Box() + 20), 0u);
    }
  }
}

// The bounds themselves count as outside: y = -16 pixels leaves, one fixed-point unit more stays.
// With the layer's 10 pixels added, the x limits of -66 and 286 are -56 and 296 in the view.
TEST_F(CrawlerUpdateTest, LeavesAtTheVisibleAreasBoundsOnceSeen) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // Layer 1 is 10 pixels to the right: x lies inside from -66 to 286 pixels.
  const std::vector<Row> rows = {
      {100 * kPx, -16 * kPx, false},    {100 * kPx, -16 * kPx + 1, true}, {100 * kPx, 336 * kPx - 1, true},
      {100 * kPx, 336 * kPx, false},    {-66 * kPx, 100 * kPx, false},    {-66 * kPx + 1, 100 * kPx, true},
      {286 * kPx - 1, 100 * kPx, true}, {286 * kPx, 100 * kPx, false},
  };
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (uint32_t seen : {1u, 0u}) {
      for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << k->name << " seen " << seen << " at " << r.x << ", " << r.y);
        SetUp(*k);
        // The layer offsets are one word each, so + 4 is the word of layer 1.
        SetGameWord(Build().layer_x_offsets + 4, 10 * kPx);
        SetW(kX, r.x);
        SetW(kY, r.y);
        // A marker: an update that runs to its end overwrites it with the hull's x.
        SetW(kGunX, 1);
        SetW(k->at.seen, static_cast<int32_t>(seen));
        Call(k->update, object_);
        // A crawler that has not yet been inside stays alive beyond the bounds; without this, one
        // that spawns outside would be removed before it could drive in.
        const bool leaves = !r.inside && seen != 0;
        EXPECT_EQ(CallsOf(sym::EnlistObject).size(), leaves ? 1u : 0u);
        EXPECT_EQ(Peek<uint32_t>(Target() + 8), leaves ? 0u : 1u);
        // Being inside sets the word and going outside does not clear it.
        EXPECT_EQ(WorkWord(k->at.seen), r.inside ? 1u : seen);
        // The frame ends where it leaves: the muzzle stays.
        EXPECT_EQ(W(kGunX), leaves ? 1 : r.x);
      }
    }
  }
}

// Shows how the two crawlers differ under the pause word: the heavy one stops travel, scroll and
// sway, the swaying one keeps all three. At speed 0 the layer scroll is still applied but the sway
// stands still.
TEST_F(CrawlerUpdateTest, TravelsWithTheLayerAndSwaysWhileMoving) {
  struct Row {
    const Crawler* k;
    int32_t speed;
    bool paused;
    bool travels;
    // The phase step per moving frame, 8 for the heavy and 10 for the swaying crawler, whatever
    // the sign of the speed; 0 when nothing moves.
    int32_t sway_step;
  };
  for (const Row& r :
       {Row{&kHeavy, 16, false, true, 8}, Row{&kHeavy, 0, false, true, 0}, Row{&kHeavy, 16, true, false, 0},
        Row{&kSwaying, 16, false, true, 10}, Row{&kSwaying, -16, true, true, 10}, Row{&kSwaying, 0, false, true, 0}}) {
    SCOPED_TRACE(testing::Message() << r.k->name << " speed " << r.speed << " paused " << r.paused);
    SetUp(*r.k);
    SetWord(sym::ModulePauseWord, r.paused ? 1 : 0);
    SetW(kSpeed, r.speed);
    // 640 & 511 is 128, a quarter of the 512-step circle, which points along +x.
    SetW(kDirection, 512 + 128);  // along +x: only the low 9 bits count
    SetW(kSwayPhase, 508);
    SetW(kSwayOffset, 5);
    Call(r.k->update, object_);
    // Cleared at once so that the pause cannot reach the next row.
    SetWord(sym::ModulePauseWord, 0);
    // Speed counts sixteenths of a pixel per frame: 16 * 4096 is 65536, one whole pixel.
    EXPECT_EQ(W(kX), r.travels ? 100 * kPx + 4096 * r.speed : 100 * kPx);
    EXPECT_EQ(W(kY), 100 * kPx);
    const auto scrolls = CallsOf(sym::ApplyLayerScroll);
    ASSERT_EQ(scrolls.size(), r.travels ? 1u : 0u);
    if (r.travels) {
      // The arguments are the layer, the address of x twice, and the address of y, so the scroll
      // works on the position in place.
      EXPECT_EQ(scrolls[0].r[0], 1u);
      EXPECT_EQ(scrolls[0].r[1], work_ + kX);
      EXPECT_EQ(scrolls[0].r[2], work_ + kX);
      EXPECT_EQ(scrolls[0].r[3], work_ + kY);
    }
    // The phase wraps at 512: 508 + 8 becomes 4, and 508 + 10 becomes 6.
    const int32_t phase = (508 + r.sway_step) & 511;
    EXPECT_EQ(W(kSwayPhase), phase);
    // The offset accumulates 13 times the sine a quarter turn ahead, that is the cosine, of the
    // phase after its step. Starting from 5 shows that the value is added to and not replaced.
    EXPECT_EQ(W(kSwayOffset), r.sway_step ? 5 + 13 * GameSine(static_cast<uint32_t>(phase) + 128) : 5);
    // The muzzle follows the hull, paused or not.
    EXPECT_EQ(W(kGunX), W(kX));
    EXPECT_EQ(W(kGunY), W(kY) + 4 * kPx);
  }
}

// The gun moves at most 4 steps of 512 per turn and takes the shorter way round. From 100 toward
// 105 it stops at 104; from 510 toward 2 it crosses zero and arrives. Toward 300 from 0 the short
// way is backwards, giving 508.
TEST_F(CrawlerUpdateTest, TheGunTurnsTowardTheTargetEverySecondFrame) {
  struct Row {
    uint32_t gun, aim, turned;
  };
  const std::vector<Row> rows = {{100, 100, 100}, {100, 104, 104}, {100, 105, 104}, {100, 96, 96}, {100, 95, 96},
                                 {510, 2, 2},     {2, 510, 510},   {0, 300, 508},   {0, 255, 4}};
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << k->name << " " << r.gun << " to " << r.aim);
      SetUp(*k);
      SetW(kGunAngle, static_cast<int32_t>(r.gun));
      aim_ = r.aim;
      // The delay starts at 1, so the first frame only counts it down and does not aim; the second
      // one aims and turns.
      Call(k->update, object_);
      EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
      EXPECT_EQ(WorkWord(kGunAngle), r.gun);
      Call(k->update, object_);
      const auto aims = CallsOf(sym::AimAtTargetPlayer);
      ASSERT_EQ(aims.size(), 1u);
      EXPECT_EQ(aims[0].r[0], object_);
      EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), 100 * kPx);
      // Aiming starts from the hull's position: y is 100 pixels here, while the muzzle is at 104.
      EXPECT_EQ(static_cast<int32_t>(aims[0].r[2]), 100 * kPx);
      EXPECT_EQ(WorkWord(kGunAngle), r.turned);
      // The delay is loaded again with the period, which keeps the two-frame rhythm.
      EXPECT_EQ(W(kTurnDelay), 1);
    }
  }
}

// The track frame cycles through 0 to 5, so from 4 it goes to 5 and then back to 0. The heavy
// crawler holds each frame for 5 updates at speed 9 and for 6 at 8 or -3; the swaying one holds 5
// at 3 or -3. At speed 0 the tracks stand still.
TEST_F(CrawlerUpdateTest, TracksRunByTheSpeed) {
  struct Row {
    const Crawler* k;
    int32_t speed;
    std::vector<int32_t> frames;
  };
  const std::vector<int32_t> every5 = {5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 1, 1};
  const std::vector<int32_t> every6 = {5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0};
  const std::vector<int32_t> still(12, 4);
  for (const Row& r :
       {Row{&kHeavy, 9, every5}, Row{&kHeavy, 8, every6}, Row{&kHeavy, -3, every6}, Row{&kHeavy, 0, still},
        Row{&kSwaying, 3, every5}, Row{&kSwaying, -3, every5}, Row{&kSwaying, 0, still}}) {
    SCOPED_TRACE(testing::Message() << r.k->name << " speed " << r.speed);
    SetUp(*r.k);
    SetW(kSpeed, r.speed);
    SetW(kTrackFrame, 4);
    // With no delay left the first update advances the frame, so each list starts at 5 for a
    // moving crawler.
    SetW(kTrackDelay, 0);
    std::vector<int32_t> frames;
    for (size_t i = 0; i < r.frames.size(); ++i) {
      // Puts the hull back each time so that travel does not add up over the twelve updates.
      SetW(kX, 100 * kPx);
      Call(r.k->update, object_);
      frames.push_back(W(kTrackFrame));
    }
    EXPECT_EQ(frames, r.frames);
  }
}

// ---- drawing ------------------------------------------------------------------

class CrawlerLibraryTest : public CrawlerTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member of the parameter interface, so it may be used here to choose the
  // build for the base class.
  CrawlerLibraryTest() : CrawlerTest(*GetParam()) {}
  // Sprite numbers differ by a constant between the libraries: the shadow's 15727 becomes 15746
  // with a shift of 19 and 15725 with -2.
  int32_t IdShift() const {
    const BuildDescriptor* b = GetParam();
    if (b == &kAmbrelRuzareraBuild || b == &kAmbrelNormalBuild) return 19;
    if (b == &kVostikRuzareraBuild || b == &kVostikNormalBuild) return -2;
    return 0;
  }
};

// Each sprite's place is the hull's or muzzle's position, plus a pair from its offset table, minus
// the whole pixels of the view, plus a fixed correction per crawler. The test gives each part a
// different value so that a dropped or swapped one shows.
TEST_P(CrawlerLibraryTest, DrawsShadowHullAndTurretAtTheirOffsets) {
  struct Looks {
    const Crawler* k;
    DataSymbol shadow, hull, turret;
    uint32_t hull_id, turret_id;
    int32_t shadow_dy, hull_dx, turret_dy;
  };
  const Looks kLooks[] = {
      {&kHeavy, sym::HeavyCrawlerShadowOffsets, sym::HeavyCrawlerHullOffsets, sym::HeavyCrawlerTurretOffsets, 10051,
       10243, -12, -4, 0},
      {&kSwaying, sym::CrawlerShadowOffsets, sym::SwayingCrawlerHullOffsets, sym::SwayingCrawlerTurretOffsets,
       9759, 9951, -6, 0, 1},
  };
  // Writes one table entry: two signed bytes, x then y, at twice the index. The casts keep
  // negative offsets as two's complement bytes.
  auto pair = [this](DataSymbol table, uint32_t i, int8_t dx, int8_t dy) {
    Poke<uint8_t>(Addr(table) + 2 * i, static_cast<uint8_t>(dx));
    Poke<uint8_t>(Addr(table) + 2 * i + 1, static_cast<uint8_t>(dy));
  };
  const int32_t shift = IdShift();
  // The view at 3.5 and -2.5 pixels: 3 and -2 whole pixels come off.
  SetGameWord(Build().view_offsets, 0x38000);
  SetGameWord(Build().view_offsets + 4, static_cast<uint32_t>(-0x28000));
  // The two record words add up to the depth expected for the shadow and hull sprites: 100 + 3 =
  // 103.
  Poke<int32_t>(object_ + 168, 100);
  Poke<int32_t>(object_ + 184, 3);
  for (const Looks& l : kLooks) {
    for (uint32_t lost : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << l.k->name << " lost " << lost);
      drawn_.clear();
      SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
      SetW(kDirection, 100);  // the nearest of 32 directions: 6
      // The hull has six track frames for each of the 32 directions, so direction 6 with track
      // frame 2 is 6 * 6 + 2 = 38.
      SetW(kTrackFrame, 2);   // hull frame 38
      SetW(kX, 100 * kPx);
      SetW(kY, 200 * kPx);
      SetW(kGunX, 101 * kPx);
      SetW(kGunY, 204 * kPx);
      SetW(kSwayOffset, -0x50005);  // a tenth of it, truncated: -0x8000
      SetW(l.k->at.colour, 0xC0C000);
      SetW(l.k->at.turret_lost, static_cast<int32_t>(lost));
      pair(l.shadow, 6, -5, 7);
      pair(l.hull, 38, 9, -8);
      pair(l.turret, 6, -1, 2);
      Call(l.k->draw, object_);
      ASSERT_EQ(drawn_.size(), lost ? 2u : 3u);
      const DrawnSprite& shadow = drawn_[0];
      EXPECT_EQ(shadow.id, static_cast<uint32_t>(15727 + shift));
      // For the shadow this is 100 for the hull, -5 from the table, -3 for the view and 4 fixed,
      // so 96 pixels.
      EXPECT_EQ(shadow.x, (100 - 5 - 3 + 4) * kPx);
      EXPECT_EQ(shadow.y, (200 + 7 + 2 + l.shadow_dy) * kPx);
      EXPECT_EQ(shadow.layer, 103u);
      EXPECT_EQ(Header(shadow), kEntryHeader | 0x02060000u);
      EXPECT_EQ(Colour(shadow), kEntryColour);
      // Only one of the sprites, the flagged shadow, is tallied.
      EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
      const DrawnSprite& hull = drawn_[1];
      EXPECT_EQ(hull.id, static_cast<uint32_t>(static_cast<int32_t>(l.hull_id) + 38 + shift));
      EXPECT_EQ(hull.x, (100 + 9 - 3 + l.hull_dx) * kPx);
      EXPECT_EQ(hull.y, (200 - 8 + 2) * kPx);
      EXPECT_EQ(hull.layer, 103u);
      EXPECT_EQ(Header(hull), kEntryHeader);
      EXPECT_EQ(Colour(hull), 0xC0C000u);
      // With the turret gone only the shadow and the hull are drawn, so there is no third sprite
      // to look at.
      if (lost) continue;
      const DrawnSprite& turret = drawn_[2];
      EXPECT_EQ(turret.id, static_cast<uint32_t>(static_cast<int32_t>(l.turret_id) + 6 + shift));
      EXPECT_EQ(turret.x, (101 - 1 - 3) * kPx);
      // The turret hangs on the muzzle and not on the hull, and only its y takes the tenth of the
      // sway offset, here half a pixel upwards.
      EXPECT_EQ(turret.y, (204 + 2 + 2 + l.turret_dy) * kPx - 0x8000);
      EXPECT_EQ(Colour(turret), 0xC0C000u);
    }
  }
  // Nothing drawn: nothing flagged, nothing coloured.
  draw_fails_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(kHeavy.draw, object_);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

// ---- hits -----------------------------------------------------------------------

class CrawlerHitTest : public CrawlerTest {
 protected:
  // Fills the record's depth words from which the effects' depths are derived, and an attacker
  // whose words all differ, so that a test can tell which one was copied where.
  CrawlerHitTest() {
    player_ = PlayerRecord(0);
    Poke<uint32_t>(player_ + 20, 9);  // the chain word
    Poke<uint32_t>(player_ + 164, 0x164);
    Poke<uint32_t>(player_ + 176, 0x176);
    hit_ = Alloc(32);
    Poke<int32_t>(object_ + 168, 100);  // P = 103
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 172, 50);  // D = 52
    Poke<int32_t>(object_ + 188, 2);
    Poke<int32_t>(object_ + 176, -1);  // W = P
  }
  // The variant goes in before init, which turns 3 into layer 2. Hull and muzzle are placed apart,
  // so the spawn positions show which of them an effect started from. Lists and calls are cleared
  // last and then hold only what the hit causes.
  void SetUp(const Crawler& k, int32_t strength, uint32_t lost) {
    Poke<int32_t>(object_ + 100, 3);  // layer 2
    Init(k);
    SetW(k.at.strength, strength);
    SetW(k.at.turret_lost, static_cast<int32_t>(lost));
    SetW(kX, 100 * kPx);
    SetW(kY, 200 * kPx);
    SetW(kGunX, 110 * kPx);
    SetW(kGunY, 220 * kPx);
    effects_.clear();
    particles_.clear();
    wrecks_.clear();
    blasts_.clear();
    ClearCalls();
  }
  // Builds the hit record, damage at 4 and attacker at 8, and calls the handler with the work
  // block that the entry holds as its argument. The result is 0 when the hit ends the crawler and
  // 1 otherwise.
  uint32_t Hit(const Crawler& k, int32_t damage, uint32_t source) {
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, source);
    return Call<uint32_t>(k.hit, hit_, Box() + 24, work_);
  }
  uint32_t player_ = 0, hit_ = 0;
};

// Strength of 0 or less on entry means that the hit is ignored: nothing is taken off and nothing
// scored. Damage beyond the turret's strength is lost, so 500 against 10 still leaves the heavy
// hull at its full 176. The hull's last value is kept unclamped: 10 - 12 stays at -2.
TEST_F(CrawlerHitTest, TheTurretFallsFirstAndTheHullStartsAfresh) {
  struct Row {
    const Crawler* k;
    int32_t strength;
    uint32_t lost;
    int32_t damage;
    uint32_t result;
    int32_t strength_after;
    int32_t score;  // 0: none
  };
  const std::vector<Row> rows = {
      {&kHeavy, 0, 0, 5, 1, 0, 0},        {&kHeavy, 10, 0, 5, 1, 5, 0},       {&kHeavy, 10, 0, 10, 1, 176, 220},
      {&kHeavy, 10, 0, 500, 1, 176, 220}, {&kHeavy, 10, 1, 10, 0, 0, 450},    {&kHeavy, -3, 1, 10, 1, -3, 0},
      {&kSwaying, 10, 0, 10, 1, 80, 160}, {&kSwaying, 10, 0, 99, 1, 80, 160}, {&kSwaying, 10, 1, 12, 0, -2, 380},
      {&kSwaying, 10, 1, 9, 1, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " " << r.strength << " lost " << r.lost << " -" << r.damage);
    SetUp(*r.k, r.strength, r.lost);
    EXPECT_EQ(Hit(*r.k, r.damage, player_), r.result);
    EXPECT_EQ(W(r.k->at.strength), r.strength_after);
    const auto scores = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(scores.size(), r.score ? 1u : 0u);
    if (!r.score) continue;
    EXPECT_EQ(scores[0].r[0], object_);
    EXPECT_EQ(scores[0].r[1], hit_);
    EXPECT_EQ(static_cast<int32_t>(scores[0].r[2]), r.score);
    EXPECT_EQ(WorkWord(r.k->at.killer_word), 9u);
    EXPECT_EQ(WorkWord(r.k->at.killer), player_);
    EXPECT_EQ(WorkWord(r.k->at.turret_lost), 1u);
    const bool first = r.lost == 0;
    // The maximum changes along with the strength, so the blink below a quarter is measured
    // against the hull and no longer against the turret.
    if (first) {
      EXPECT_EQ(W(r.k->at.max), r.strength_after);
    }
    // The box keeps its own strength word, which must match the new strength after the turret
    // falls and is set to 0x7FFF when the hull ends.
    EXPECT_EQ(Peek<uint32_t>(Box() + 48), first ? static_cast<uint32_t>(r.strength_after) : 0x7FFFu);
    // The turret's loss sounds through command B and the hull's end through command C; only the
    // latter also gives up the object and switches its target off.
    EXPECT_EQ(CallsOf(first ? sym::PushSoundCommandB : sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), first ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(Target() + 8), first ? 1u : 0u);
  }
}

TEST_F(CrawlerHitTest, TheTurretsLossLeavesDebrisParticlesAndFlames) {
  // What one spawned effect should look like: the call's arguments and position first, then the
  // words written into its record at 144, 112, 100 and 140.
  struct Effect {
    uint32_t kind, depth;
    int32_t x, y;
    uint32_t layer;
    int32_t speed;  // 0: no velocity given
    uint32_t frame_base, variant, life;
  };
  struct Row {
    const Crawler* k;
    std::vector<Effect> effects;
  };
  // The muzzle at (110, 220); layer 2; D + 1 = 53.
  const std::vector<Row> rows = {
      {&kHeavy, {{8, 53, 110, 220, 2, 12, 0, 0, 0}, {0, 53, 110, 220, 1, 36, 2, 2, 80}}},
      {&kSwaying, {{7, 53, 110, 218, 2, 0, 0, 0, 0}, {0, 53, 110, 218, 2, 24, 2, 0, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.k->name);
    // One point of strength and one of damage bring the turret down with the smallest possible
    // hit.
    SetUp(*r.k, 1, 0);
    SetWord(sym::RandomSeed, 0x13579BDF);
    uint32_t seed = 0x13579BDF;
    DirtyStack();  // the flames' block goes out zeroed but for its words
    EXPECT_EQ(Hit(*r.k, 1, player_), 1u);
    ASSERT_EQ(effects_.size(), r.effects.size());
    const auto velocities = CallsOf(sym::SetVelocityFromAngle);
    size_t v = 0;
    for (size_t i = 0; i < r.effects.size(); ++i) {
      SCOPED_TRACE(i);
      const Effect& e = r.effects[i];
      const Spawn& s = effects_[i];
      EXPECT_EQ(s.kind, e.kind);
      EXPECT_EQ(s.depth, e.depth);
      EXPECT_EQ(s.x, e.x);
      EXPECT_EQ(s.y, e.y);
      EXPECT_EQ(Peek<uint32_t>(s.record + 144), e.layer);
      EXPECT_EQ(Peek<uint32_t>(s.record + 112), e.frame_base);
      EXPECT_EQ(Peek<uint32_t>(s.record + 100), e.variant);
      EXPECT_EQ(Peek<uint32_t>(s.record + 140), e.life);
      if (e.speed == 0) continue;
      // The expected seed moves only for effects that get a velocity, in spawn order, so the test
      // also fixes the order of the draws.
      seed = NextSeed(seed);
      ASSERT_LT(v, velocities.size());
      EXPECT_EQ(velocities[v].r[0], s.record);
      EXPECT_EQ(static_cast<int32_t>(velocities[v].r[1]), e.speed);
      // The draw picks one of 64 directions, 8 steps apart on the 512-step circle.
      EXPECT_EQ(velocities[v].r[2], ((seed >> 16) % 64) * 8);
      ++v;
    }
    EXPECT_EQ(v, velocities.size());
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    // The particles start at the muzzle itself, (110, 220), even for the swaying crawler, whose
    // effects start 2 pixels higher.
    ASSERT_EQ(particles_.size(), 4u);
    for (const Spawn& p : particles_) {
      EXPECT_EQ(p.kind, 0u);
      EXPECT_EQ(p.depth, 53u);
      EXPECT_EQ(p.depth_word, 53u);
      EXPECT_EQ(p.kind_word, 0u);
      EXPECT_EQ(p.x, 110);
      EXPECT_EQ(p.y, 220);
    }
    const auto sounds = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4), (std::vector<uint64_t>{5, 90, 30, 32}));
    // The flames follow the hull, 12 pixels down, at depth 101.
    EXPECT_EQ(overlay_, (std::vector<uint32_t>{0, 0, 0, work_ + kX, 0, 0xC0000, 101}));
    // The key returned by AddChildLink is kept in the work block.
    EXPECT_EQ(WorkWord(kLinkKey), 7u);
    // A wreck and an explosion belong to the hull's end and must not appear yet.
    EXPECT_TRUE(wrecks_.empty());
    EXPECT_TRUE(blasts_.empty());
  }
}

// Runs the second destruction in three combinations of mode and chain word, because the explosion
// depends on both.
TEST_F(CrawlerHitTest, TheHullsEndLeavesEffectsAWreckAndAnExplosionByMode) {
  struct Effect {
    uint32_t kind, depth;
    int32_t y;
    int32_t speed;
    // Marks the effect that takes over the kill; it is the first in each list.
    bool attribution;
    uint32_t frame_base, variant, life;
  };
  struct Row {
    const Crawler* k;
    uint32_t particles;
    std::vector<Effect> effects;
    int32_t wreck_y;
    uint32_t blast;
  };
  // The hull at (100, 200); D + 2 = 54, W - 2 = 101, P - 1 = 102.
  const std::vector<Row> rows = {
      {&kHeavy,
       6,
       {{1, 54, 200, 0, true, 0, 0, 0}, {9, 54, 224, 12, false, 0, 0, 0}, {0, 54, 204, 36, false, 2, 2, 80}},
       200,
       3},
      {&kSwaying, 4, {{8, 54, 198, 0, true, 0, 0, 0}, {0, 54, 198, 24, false, 2, 2, 80}}, 198, 2},
  };
  for (const Row& r : rows) {
    // Mode 1 with a nonzero chain word leaves out the explosion. The other two pairs change one
    // condition each and must have it.
    for (const auto& [mode, chain] : {std::pair{0u, 9u}, std::pair{1u, 9u}, std::pair{1u, 0u}}) {
      SCOPED_TRACE(testing::Message() << r.k->name << " mode " << mode << " chain " << chain);
      SetUp(*r.k, 1, 1);
      SetGameWord(84, mode);
      Poke<uint32_t>(player_ + 20, chain);
      // Has to come after SetUp, because init clears this word. It reappears as the first value
      // passed to SetObjectTarget.
      Poke<uint32_t>(object_ + 12, 5);
      EXPECT_EQ(Hit(*r.k, 1, player_), 0u);
      const auto sounds = CallsOf(sym::PushSoundCommandC);
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4), (std::vector<uint64_t>{5, 93, 40, 32}));
      ASSERT_EQ(particles_.size(), r.particles);
      for (const Spawn& p : particles_) {
        EXPECT_EQ(p.depth, 53u);
        EXPECT_EQ(p.x, 100);
        EXPECT_EQ(p.y, 200);
      }
      ASSERT_EQ(effects_.size(), r.effects.size());
      const auto targets = CallsOf(sym::SetObjectTarget);
      ASSERT_EQ(targets.size(), 1u);
      // After the effect's record come the dead object's word 12, the attacker's chain word, the
      // attacker's record and its words at 164 and 176.
      EXPECT_EQ(std::vector<uint64_t>(targets[0].r + 1, targets[0].r + 6),
                (std::vector<uint64_t>{5, chain, player_, 0x164, 0x176}));
      for (size_t i = 0; i < r.effects.size(); ++i) {
        SCOPED_TRACE(i);
        const Effect& e = r.effects[i];
        const Spawn& s = effects_[i];
        EXPECT_EQ(s.kind, e.kind);
        EXPECT_EQ(s.depth, e.depth);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, e.y);
        EXPECT_EQ(Peek<uint32_t>(s.record + 144), 2u);
        EXPECT_EQ(Peek<uint32_t>(s.record + 112), e.frame_base);
        EXPECT_EQ(Peek<uint32_t>(s.record + 100), e.variant);
        EXPECT_EQ(Peek<uint32_t>(s.record + 140), e.life);
        if (e.attribution) {
          EXPECT_EQ(targets[0].r[0], s.record);
        }
      }
      ASSERT_EQ(wrecks_.size(), 1u);
      EXPECT_EQ(wrecks_[0].kind, 1u);
      EXPECT_EQ(wrecks_[0].depth, 101u);
      EXPECT_EQ(wrecks_[0].kind_word, 1u);
      EXPECT_EQ(wrecks_[0].depth_word, 101u);
      EXPECT_EQ(wrecks_[0].y, r.wreck_y);
      EXPECT_EQ(Peek<uint8_t>(wrecks_[0].record + 24), 2u);
      // The wreck above is there in all three cases; the explosion alone is conditional.
      const bool blast = !(mode == 1 && chain != 0);
      ASSERT_EQ(blasts_.size(), blast ? 1u : 0u);
      if (blast) {
        EXPECT_EQ(blasts_[0].kind, r.blast);
        EXPECT_EQ(blasts_[0].depth, 102u);
        EXPECT_EQ(blasts_[0].kind_word, r.blast);
        EXPECT_EQ(blasts_[0].depth_word, 102u);
        EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[2], 0u);
        EXPECT_EQ(Peek<uint32_t>(blasts_[0].record + 16), 2u);
      }
      EXPECT_EQ(Peek<uint32_t>(Target() + 8), 0u);
      EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
    }
  }
}

// A failed spawn skips the writes to the record, but the angle is still drawn and
// SetVelocityFromAngle is still called with a null record. Leaving those out would shift the
// random sequence for everything that draws later.
TEST_F(CrawlerHitTest, FullPoolsSkipTheEffectsWordsButNotTheDraws) {
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (uint32_t lost : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << k->name << " lost " << lost);
      SetUp(*k, 1, lost);
      pools_full_ = true;
      // The child link fails as well, and its 0 must then stand in the work block.
      link_key_ = 0;
      SetWord(sym::RandomSeed, 99);
      // The source is null here, which also covers a hit without an attacker: nothing may be read
      // through it.
      EXPECT_EQ(Hit(*k, 1, 0), lost ? 0u : 1u);
      pools_full_ = false;
      link_key_ = 7;
      const auto velocities = CallsOf(sym::SetVelocityFromAngle);
      uint32_t seed = 99;
      for (const auto& v : velocities) {
        EXPECT_EQ(v.r[0], 0u);
        seed = NextSeed(seed);
      }
      // Without this the seed comparison would pass trivially if no velocity had been asked for.
      EXPECT_FALSE(velocities.empty());
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      EXPECT_EQ(WorkWord(kLinkKey), 0u);
      // Without an attacker nothing of one is kept.
      EXPECT_EQ(WorkWord(k->at.killer), 0u);
      EXPECT_EQ(WorkWord(k->at.killer_word), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
    }
  }
}

// ---- the swaying crawler's fire ---------------------------------------------------

class SwayingFireTest : public CrawlerTest {
 protected:
  SwayingFireTest() : SwayingFireTest(kSelaRuzareraBuild) {}
  // Sets up a swaying crawler with the conditions for firing met: the state byte set and level 32.
  // The muzzle is put at a known place, and the calls made by init are dropped.
  explicit SwayingFireTest(const BuildDescriptor& build) : CrawlerTest(build) {
    Init(kSwaying);
    SetW(kGunX, 100 * kPx);
    SetW(kGunY, 200 * kPx);
    SetGameWord(144, kStateByte);
    SetWord(sym::DifficultyLevel, 32);
    ClearCalls();
  }
  void Fire(uint32_t mode) { Call(kSwaying.modes[mode], object_); }
  std::vector<xrt::testkit::RecordedCall> Shots() { return CallsOf(sym::FireEnemyBulletChecked); }
};

// Mode 0 fires at the gun's exact angle. Mode 1 rounds to the nearest multiple of 32 and mode 2 to
// one of 16, with halves going up: in mode 1, 112 becomes 128, and 504 wraps to 0; in mode 2, 100
// becomes 96 and 104 becomes 112. Mode 2 fires two shots in a fixed order.
TEST_F(SwayingFireTest, ModesSnapTheGunAndFireTheirShots) {
  struct Row {
    uint32_t mode, gun;
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    uint32_t angle;
    // For mode 0 this is 136 less half the level: 136 - 16 = 120.
    int32_t interval;  // level 32
  };
  const std::vector<Row> rows = {
      {0, 101, {15}, {4}, 101, 120}, {1, 100, {15}, {-10}, 96, 47},          {1, 112, {15}, {-10}, 128, 47},
      {1, 504, {15}, {-10}, 0, 47},  {2, 100, {17, 15}, {-14, -12}, 96, 47}, {2, 104, {17, 15}, {-14, -12}, 112, 47},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " gun " << r.gun);
    ClearCalls();
    SetW(kGunAngle, static_cast<int32_t>(r.gun));
    // The shot falls due when the delay is already 0, so a single call fires.
    SetW(kFireDelay, 0);
    Fire(r.mode);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), r.kinds.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].r[0], object_);
      EXPECT_EQ(shots[i].r[1], r.kinds[i]);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[2]), 100 * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[3]), 200 * kPx);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), r.speeds[i]);
      EXPECT_EQ(shots[i].r[5], r.angle);
      EXPECT_EQ(shots[i].r[6], 0u);
    }
    EXPECT_EQ(W(kFireDelay), r.interval);
  }
}

// The rows show the order of the tests. A lost turret or a target that is not hittable returns
// before the delay is touched. A hold then reloads the delay, here from 5 to 47, without a shot.
// The area and player tests come last, after the delay has been reloaded.
TEST_F(SwayingFireTest, HoldsTestsAndTheLostTurretKeepItsFire) {
  struct Row {
    const char* what;
    uint32_t lost, hittable, special, hold_b, inside, clear, state;
    int32_t delay;
    bool fires;
    int32_t delay_after;
  };
  const std::vector<Row> rows = {
      {"fires", 0, 1, 0, 0, 1, 1, kStateByte, 0, true, 47},
      {"counts down", 0, 1, 0, 0, 1, 1, kStateByte, 1, false, 0},
      {"state byte clear", 0, 1, 0, 0, 1, 1, 0, 0, true, 47 + 64},
      {"turret lost", 1, 1, 0, 0, 1, 1, kStateByte, 0, false, 0},
      {"not hittable", 0, 0, 0, 0, 1, 1, kStateByte, 0, false, 0},
      {"special phase", 0, 1, 2, 0, 1, 1, kStateByte, 5, false, 47},
      {"other phase", 0, 1, 1, 0, 1, 1, kStateByte, 0, true, 47},
      {"hold word", 0, 1, 0, 3, 1, 1, 0, 5, false, 47 + 64},
      {"outside the area", 0, 1, 0, 0, 0, 1, kStateByte, 0, false, 47},
      {"near a player", 0, 1, 0, 0, 1, 0, kStateByte, 0, false, 47},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ClearCalls();
    SetW(kSwaying.at.turret_lost, static_cast<int32_t>(r.lost));
    Poke<uint32_t>(Target() + 8, r.hittable);
    // Of the values tried, 2 holds the fire and 1 does not.
    SetWord(sym::SpecialPhaseWord, r.special);
    SetWord(sym::ShotHoldWordB, r.hold_b);
    SetGameWord(144, r.state);
    inside_ = r.inside;
    clear_ = r.clear;
    SetW(kFireDelay, r.delay);
    Fire(1);
    // A delay of 1 only counts down to 0 in this call; the shot would come with the next one.
    EXPECT_EQ(Shots().size(), r.fires ? 1u : 0u);
    EXPECT_EQ(W(kFireDelay), r.delay_after);
  }
}

// ---- the libraries ------------------------------------------------------------------

// With the player-state byte clear the base library adds its wait to the
// first delay and gives the heavy crawler's bursts no second shot time; the
// others set up as for a set byte.
TEST_P(CrawlerLibraryTest, EveryLibrarySetsUpTheCrawlersByItsPlayerStateRules) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  // The rows are run in each library with the state byte clear. For the heavy crawler in mode 1
  // that means 57 plus the random part, and 121 plus the random part in the base library.
  struct Row {
    const Crawler* k;
    uint32_t mode;
    int32_t fire_delay, burst;  // the delay without its random part
  };
  // Level 40: shifted right by 2 it is 10; three sixteenths of it are 7.
  const Row rows[] = {
      {&kHeavy, 1, 64 - 7, 2},
      {&kHeavy, 2, 64 - 7, 2},
      {&kSwaying, 0, 80 - 10, 0},
  };
  constexpr uint32_t kSeed = 0x13579BDF;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.k->name << " mode " << r.mode);
    const bool heavy = r.k == &kHeavy;
    SetGameWord(84, r.mode);
    SetGameWord(144, 0);
    SetWord(sym::DifficultyLevel, 40);
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + 100, 2);
    Poke<uint32_t>(object_ + 12, 1);
    Init(*r.k);
    ASSERT_NE(work_, 0u);
    uint32_t seed = kSeed;
    // Two draws for the heavy and three for the swaying crawler; the last is the fire delay's, and
    // its low four bits are added.
    for (uint32_t i = 0; i < (heavy ? 2u : 3u); ++i) seed = NextSeed(seed);
    const auto rand = static_cast<int32_t>((seed >> 16) & 15);
    EXPECT_EQ(W(kFireDelay), r.fire_delay + rand + (base ? 64 : 0));
    if (heavy) {
      EXPECT_EQ(W(kBurstLeft), base ? 0 : r.burst);
      EXPECT_EQ(W(kBurstLength), base ? 0 : r.burst);
    }
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.k->modes[r.mode]));
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(r.k->update));
    EXPECT_EQ(Peek<uint32_t>(Target() + 32), Addr(r.k->hit));
  }
}

// Also checks that the libraries share the routines' symbols: a routine that is not registered
// would come back as null.
TEST_P(CrawlerLibraryTest, EveryLibraryRegistersTheCrawlersAndTheOthersFireDirectly) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    for (CodeSymbol s : {k->init, k->update, k->draw, k->hit, k->event}) EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  for (CodeSymbol s : kSwaying.modes) EXPECT_NE(ThisImage().RoutineOf(s), nullptr);

  // The swaying crawler's shot with the player-state byte clear: checked
  // and held longer in the base library, made directly elsewhere, where
  // only the no-fire word holds it.
  const uint32_t entry = NewHitArea(1);
  Poke<uint32_t>(entry + 8, 1);
  SetW(kTarget, static_cast<int32_t>(entry));
  SetW(kGunX, 100 * kPx);
  SetW(kGunY, 20 * kPx);
  SetW(kGunAngle, 101);
  SetGameWord(144, 0);
  SetWord(sym::DifficultyLevel, 32);
  // The no-fire word stops the bullet in the direct path but not the reload: the delay is 120
  // again in both passes.
  for (uint32_t no_fire : {0u, 1u}) {
    SCOPED_TRACE(no_fire);
    ClearCalls();
    SetWord(sym::NoFireTimer, no_fire);
    SetW(kFireDelay, 0);
    Call(kSwaying.modes[0], object_);
    EXPECT_EQ(W(kFireDelay), base ? 120 + 64 : 120);
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), base ? 1u : 0u);
    const auto bullets = CallsOf(sym::AllocBullet);
    // The base library does not reach the allocator itself here, since its shot goes through
    // FireEnemyBulletChecked. Elsewhere one bullet is allocated unless the no-fire word is set.
    ASSERT_EQ(bullets.size(), base || no_fire ? 0u : 1u);
    if (bullets.empty()) continue;
    EXPECT_EQ(bullets[0].r[0], 15u);
    EXPECT_EQ(static_cast<int32_t>(bullets[0].r[2]), 20 * kPx);
    EXPECT_EQ(static_cast<int32_t>(bullets[0].r[3]), 4);
    EXPECT_EQ(bullets[0].r[4], 101u);
    const auto copies = CallsOf(sym::CopyBulletTemplate);
    ASSERT_EQ(copies.size(), 1u);
    // The template is copied into the bullet that the allocator double returned.
    EXPECT_EQ(copies[0].r[0], 0x4000u);
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(copies[0].r[1])), object_);
  }
}

// The swaying crawler's mode-0 period takes the halved level off 136: all
// of it in the base library, its low 28 bits in the others, which a level
// of 2^29 or more shows.
TEST_P(CrawlerLibraryTest, TheModeZeroPeriodTakesOffTheLibrarysBitsOfTheHalvedLevel) {
  // Level 0x40000002 halves to 0x20000001. The base library subtracts all of it, 136 - 536870913 =
  // -536870777; the others keep only the low 28 bits, which are 1, and get 135. At level 32 both
  // give 136 - 16 = 120.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  struct Row {
    uint32_t level;
    int32_t base_period, period;
  };
  const Row rows[] = {{32, 120, 120}, {0x40000002, -536870777, 135}, {0xFFFFFFFF, -2147483511, -268435319}};
  const uint32_t entry = NewHitArea(1);
  Poke<uint32_t>(entry + 8, 1);
  SetW(kTarget, static_cast<int32_t>(entry));
  SetGameWord(144, kStateByte);
  inside_ = 0;  // the period restarts before the area test
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    SetWord(sym::DifficultyLevel, r.level);
    SetW(kFireDelay, 0);
    Call(kSwaying.modes[0], object_);
    EXPECT_EQ(W(kFireDelay), base ? r.base_period : r.period);
  }
}

TEST_P(CrawlerLibraryTest, AKillKeepsTheLibrarysAttackerWords) {
  const AttackerWords& r = LibraryAttackerWords(GetParam());
  const uint32_t player = PlayerRecord(1);
  // Each word holds its own offset, so the value found in the object later tells which of the
  // attacker's words the library copied.
  for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(player + w, w);
  Poke<uint32_t>(player + 20, 9);  // the chain word
  Poke<uint32_t>(object_ + 12, 5);
  const uint32_t hit = Alloc(32);
  Poke<int32_t>(hit + 4, 5);
  Poke<uint32_t>(hit + 8, player);
  for (const Crawler* k : {&kHeavy, &kSwaying}) {
    SCOPED_TRACE(k->name);
    const uint32_t entry = NewHitArea(1);
    SetW(kTarget, static_cast<int32_t>(entry));
    // No init runs in this test, so the block's link back to the object, which the hit handler
    // needs, is written by hand.
    SetW(0, static_cast<int32_t>(object_));
    SetW(k->at.strength, 5);
    // With the turret already lost, 5 points of damage against a strength of 5 end the hull at
    // once.
    SetW(k->at.turret_lost, 1);
    effects_.clear();
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(k->hit, hit, Peek<uint32_t>(entry + 28) + 24, work_), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.a);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.b);
    // The hull's first effect takes the kill in the library's form of the
    // link.
    ASSERT_FALSE(effects_.empty());
    ExpectKillLinks({{effects_[0].record, 5, 9, player, r.b, r.a}});
  }
}

// Runs each CrawlerLibraryTest case once per build. The TEST_F cases above use the default build
// only, so a difference between the libraries has to be tested in that class.
INSTANTIATE_TEST_SUITE_P(Libraries, CrawlerLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace turret_crawlers_test
}  // namespace orvane::module
