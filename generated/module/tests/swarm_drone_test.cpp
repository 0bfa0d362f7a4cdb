// The swarm drone: its set-up by launch mode and game mode, the drone limit,
// the watch over its parent, its motion states, offspring, shots, hits,
// bursts, leave and release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/launcher_fixture.h"

namespace orvane::module {
namespace drone_cases {

// Positions are pixels scaled by 0x10000, so the low 16 bits hold the fraction; 120 pixels is
// 0x780000.
constexpr int32_t kX = 120 * 0x10000, kY = 100 * 0x10000;
// Must reach past the last parent word written here, the second of kParentWords at 948 + 4, which
// ends at byte 956.
constexpr uint32_t kParentWorkSize = 2900;

// Work-area words.
constexpr uint32_t kParentWork = 0, kParent = 4, kDetached = 8, kOwner = 12, kWx = 16, kWy = 20, kSpeed = 24,
                   kDirection = 28, kMotion = 32, kSpeedDelay = 36, kSpeedPeriod = 40, kFlee = 44, kFollow = 52,
                   kApproaches = 56, kChildren = 60, kFiring = 68, kTinted = 72, kFireDelay = 76, kFireInterval = 80,
                   kBulletSpeed = 84, kChildDelay = 88, kRow = 96, kColumn = 116, kStrength = 120, kMaxStrength = 124,
                   kColour = 128, kSeen = 136, kLayer = 140, kAttach = 144, kKillerWord = 152, kKiller = 156,
                   kTarget = 160;
// The parent's words the drone reads.
constexpr uint32_t kParentRemoval = 932, kParentKillerWord = 940, kParentKiller = 944, kParentWords = 948;

// Sets up one drone object with a parent in play. The tests poke object and work-area words by
// byte offset, run the drone's routines through Call and then read the same words back or look at
// the recorded calls.
class SwarmDroneTest : public LauncherTest {
 protected:
  // The plain tests take the default build; SwarmDroneBuildTest hands its own descriptor through
  // here.
  explicit SwarmDroneTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LauncherTest(build) {
    // The parent is the second record of the object table. Its word 0 says it is in use, and 2304
    // holds the address of its work area; the drone compares both with what it saw at its start.
    parent_ = Addr(sym::ObjectTable) + kObjectRecordSize;
    parent_work_ = Alloc(kParentWorkSize);
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_ + 2312, 1);
    // Four different values, so a burst that hands them on in the wrong order is noticed. The
    // first must also stay nonzero, because a nonzero killer word is what spares the end effect.
    Poke<uint32_t>(parent_work_ + kParentKillerWord, 0x31);
    Poke<uint32_t>(parent_work_ + kParentKiller, 0x32);
    Poke<uint32_t>(parent_work_ + kParentWords, 0x33);
    Poke<uint32_t>(parent_work_ + kParentWords + 4, 0x34);
    SetBlock(0, 0, 4);
  }

  // The start block: launch mode, speed factor, children; the parent and
  // the other words as a launcher gives them.
  void SetBlock(uint32_t launch, uint32_t factor, uint32_t children, bool with_parent = true) {
    // Word 3 is the base for several values: 130 gives the emitter its 130 and the object 131 at
    // word 168. Word 6 is the launch mode, 7 the speed factor, 8 the children and 9 the parent.
    // The offspring test reads a started drone's block by the same indices.
    const uint32_t words[11] = {0, 0, 0, 130, 96, 0x66, launch, factor, children, with_parent ? parent_ : 0u, 0};
    for (uint32_t i = 0; i < 11; ++i) Poke<uint32_t>(object_ + 120 + 4 * i, words[i]);
    Poke<int32_t>(object_ + 32, kX);
    Poke<int32_t>(object_ + 36, kY);
    Poke<int32_t>(object_ + 100, 3);
  }
  // The mode must be set first, since Init picks fire values and strength by it. work_ is read
  // only after the call and is 0 when Init refused the drone, so W and WorkWord are meaningless
  // then.
  void Init(uint32_t mode = 0) {
    SetMode(mode);
    Call(sym::SwarmDrone_Init, object_);
    work_ = Work(object_);
  }
  int32_t W(uint32_t offset) { return Int(work_ + offset); }
  // Looked up through the work area at each call, so it needs a drone whose Init succeeded.
  uint32_t Target() { return WorkWord(kTarget); }
  bool Hittable() { return Peek<uint32_t>(Target() + 8) != 0; }
  void Update() { Call(sym::SwarmDrone_Update, object_); }
  // Word 112 becomes nonzero once the object is put up for removal: after a refused Init, a burst
  // or a leave. The record and its work area can still be read at that point.
  bool Enlisted() { return Peek<uint32_t>(object_ + 112) != 0; }
  // Lets one test run several cases on the same object. The drone count is zeroed by hand because
  // the cases don't run the release routine, and the game's seed and the host's copy restart
  // together so that expected draws can be replayed.
  void Fresh() {
    FreeHeaps();
    ClearCalls();
    SetWord(sym::SwarmDroneCount, 0);
    SetWord(sym::RandomSeed, kSeed);
    seed = HostSeed{kSeed};
  }
  // Puts the drone past its return: hittable, firing, chasing, off its layer.
  void EndReturn() {
    SetBlock(2, 0, 0);
    Init(0);
    for (int f = 0; f < 4; ++f) Update();
  }

  uint32_t parent_ = 0, parent_work_ = 0;
};

// The limit is checked before the count goes up: 79 alive becomes 80 and the drone is made, while
// 80 alive stays 80 and the object is enlisted without a work area.
TEST_F(SwarmDroneTest, InitMakesNoEightyFirstDrone) {
  for (const uint32_t alive : {79u, 80u}) {
    SCOPED_TRACE(alive);
    Fresh();
    SetWord(sym::SwarmDroneCount, alive);
    Init();
    const bool made = alive < 80;
    EXPECT_EQ(WordAt(sym::SwarmDroneCount), 80u);
    EXPECT_EQ(Enlisted(), !made);
    EXPECT_EQ(work_ != 0, made);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), made ? Addr(sym::SwarmDrone_OnRelease) : 0u);
    // The refused pass expects this word to be 0, so the release routine set by the pass before
    // has to be wiped.
    Poke<uint32_t>(object_ + 84, 0);
  }
}

// Init raises the count before it knows that it will succeed, so both failures, no work block and
// no hit target, must lower it again. The update word at 64 stays 0, so a half-made drone does not
// run.
TEST_F(SwarmDroneTest, InitWithoutRoomOrTargetGivesItsPlaceBack) {
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    Fresh();
    // Marks the map's blocks as taken, so the work area can't be allocated.
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    hit_fails = !heap_full;
    Init();
    EXPECT_EQ(WordAt(sym::SwarmDroneCount), 0u);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  }
}

// Checks the start values together with the exact number and order of random draws. Only the
// launch modes 1 and 2 count as launched: they begin in motion state 1, tinted, and with no flee
// time.
TEST_F(SwarmDroneTest, InitByLaunchModeAndGameMode) {
  struct Case {
    uint32_t launch, factor, mode;
    uint8_t state;
    int32_t speed, motion, tinted, period;
    int32_t fire_delay, fire_spread, interval, bullet_speed, strength;
  };
  // The factor shows only in launch mode 1, where 15 gives speed 46; mode 0 starts at 16 despite
  // its 9, and mode 2 at 0 with 15 as with 0. In game mode 3 the fire words and the strength stay
  // 0.
  const Case cases[] = {
      {0, 9, 0, 0, 16, 0, 0, 1, 64, 0, 64, -27, 84}, {1, 15, 1, 0, 46, 1, 1, 3, 16, 8, 32, -4, 84},
      {2, 15, 2, 1, 0, 1, 1, 3, 16, 4, 16, -1, 84},  {2, 0, 2, 0, 0, 1, 1, 3, 32, 16, 32, -38, 84},
      {3, 0, 3, 0, 16, 0, 0, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.launch * 10 + k.mode);
    Fresh();
    SetPlayerState(k.state);
    SetBlock(k.launch, k.factor, 4);
    // A nonzero value, so that the check for 0 below proves Init clears the word.
    Poke<uint32_t>(object_ + 12, 0x99);
    Init(k.mode);
    ASSERT_NE(work_, 0u);
    // Replays Init's draws in its order. The first two are drawn even for a launched drone, which
    // uses neither; the direction draw happens only when launched, and the fire draw only when the
    // spread isn't 0. One draw more or less shifts each value after it.
    const uint32_t u = seed.Next(), v = seed.Next();
    const bool launched = k.launch == 1 || k.launch == 2;
    const int32_t r = launched ? static_cast<int32_t>(seed.Int(32)) : 0;
    const uint32_t row = seed.Next() & 7, column = seed.Next() & 15;
    const int32_t spread = k.fire_spread ? static_cast<int32_t>(seed.Int(static_cast<uint32_t>(k.fire_spread))) : 0;
    // Equal seeds at the end prove that Init made no draw beyond those replayed.
    EXPECT_EQ(Seed(), seed.seed);
    EXPECT_EQ(WordAt(sym::SwarmDroneCount), 1u);
    EXPECT_EQ(WorkWord(kOwner), object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
    EXPECT_EQ(W(kWx), kX);
    EXPECT_EQ(W(kWy), kY);
    EXPECT_EQ(W(kLayer), 2);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 131);
    EXPECT_EQ(W(kSpeed), k.speed);
    EXPECT_EQ(W(kMotion), k.motion);
    EXPECT_EQ(W(kTinted), k.tinted);
    EXPECT_EQ(W(kSpeedPeriod), k.period);
    // An even number of frames from 64 to 80: a remainder of 3 gives 80 - 6 = 74.
    EXPECT_EQ(W(kFlee), launched ? 0 : 80 - 2 * static_cast<int32_t>(u % 9));
    EXPECT_EQ(W(kDirection), launched ? 2 * r - 32 : static_cast<int32_t>(v % 17) - 8);
    EXPECT_EQ(W(kRow), static_cast<int32_t>(row));
    EXPECT_EQ(W(kColumn), static_cast<int32_t>(column));
    EXPECT_EQ(W(kFireDelay), k.fire_delay + spread);
    EXPECT_EQ(W(kFireInterval), k.interval);
    EXPECT_EQ(W(kBulletSpeed), k.bullet_speed);
    EXPECT_EQ(W(kStrength), k.strength);
    EXPECT_EQ(W(kMaxStrength), k.strength);
    EXPECT_EQ(W(kApproaches), 2);
    EXPECT_EQ(W(kChildren), 4);
    EXPECT_EQ(W(kChildDelay), 64);
    EXPECT_EQ(WorkWord(kParent), parent_);
    EXPECT_EQ(WorkWord(kParentWork), parent_work_);
    EXPECT_EQ(WorkWord(kAttach), kAttachKey);
    // Invulnerable until the end of its first return.
    EXPECT_FALSE(Hittable());
    EXPECT_EQ(Peek<uint32_t>(Target() + 36), work_);
    // The box holds the address of the drone's position, not a copy, so it follows the drone
    // without being updated. The emitter's block below points at the same words.
    EXPECT_EQ(Peek<uint32_t>(FirstBox(Target()) + 60), work_ + kWx);
    EXPECT_EQ(Peek<int32_t>(FirstBox(Target()) + 32), 18);
    const auto attach = CallsOf(sym::AddObjectEmitter);
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(attach[0].r[1]) + 4), work_ + kWx);
    EXPECT_EQ(Peek<int32_t>(static_cast<uint32_t>(attach[0].r[1]) + 16), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::SwarmDrone_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
  }
}

// The drone looks at its parent on each update while attached. Only the removal word 1 makes it
// burst; any other loss just detaches it and it flies on.
TEST_F(SwarmDroneTest, TheParentsFateDecidesWhetherTheDroneBurstsOrFliesOn) {
  enum class Parent { kInPlay, kLeaving, kDestroyed, kFreed, kOtherWork, kNone };
  struct Case {
    const char* name;
    Parent parent;
    bool detached, burst;
  };
  // The last three cases leave the removal word at 0, so detaching must come from the parent's
  // record: word 0 cleared, a work address other than the one saved at Init, or no parent at all.
  const Case cases[] = {{"in play", Parent::kInPlay, false, false},      {"leaving", Parent::kLeaving, true, false},
                        {"destroyed", Parent::kDestroyed, true, true},   {"freed", Parent::kFreed, true, false},
                        {"other work", Parent::kOtherWork, true, false}, {"none", Parent::kNone, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    SetBlock(0, 0, 0, k.parent != Parent::kNone);
    Init(2);
    SetPlayerState(1);
    // Undoes what the freed and other-work cases do to the parent, so the cases don't depend on
    // their order.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_work_ + kParentRemoval, k.parent == Parent::kLeaving     ? 2u
                                                  : k.parent == Parent::kDestroyed ? 1u
                                                                                   : 0u);
    if (k.parent == Parent::kFreed) Poke<uint32_t>(parent_, 0);
    if (k.parent == Parent::kOtherWork) Poke<uint32_t>(parent_ + 2304, parent_work_ + 64);
    Update();
    EXPECT_EQ(W(kDetached), k.detached ? 1 : 0);
    // Detached is set in the burst case too, so that word alone doesn't tell the two outcomes
    // apart; enlisting does.
    EXPECT_EQ(Enlisted(), k.burst);
    // A burst drone ends its frame: no load, no move.
    EXPECT_EQ(WordAt(sym::ModuleLoadCounter), k.burst ? 0u : 10u);
    SetWord(sym::ModuleLoadCounter, 0);
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), k.burst ? 1u : 0u);
    if (!k.burst) continue;
    EXPECT_EQ(links[0].r[2], 0x31u);
    EXPECT_EQ(links[0].r[3], 0x32u);
    EXPECT_EQ(links[0].r[4], 0x33u);
    EXPECT_EQ(links[0].r[5], 0x34u);
    // No sound, no score; the parting shot of mode 2 with the byte set, and
    // the parent's killer word spares the end effect.
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 0u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 0u);
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].r[1], 17u);
    EXPECT_EQ(shots[0].r[4], 2u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 0u);
  }
}

// The removal word 2 detaches the drone on the first update. The 1 written afterwards would burst
// an attached drone, so surviving it shows that the parent is no longer read.
TEST_F(SwarmDroneTest, ADetachedDroneNoLongerWatchesItsParent) {
  Init(0);
  Poke<uint32_t>(parent_work_ + kParentRemoval, 2);
  Update();
  Poke<uint32_t>(parent_work_ + kParentRemoval, 1);
  Update();
  EXPECT_FALSE(Enlisted());
}

// The end of the return changes several things in one frame: the target is switched on, fire is
// allowed, the drone drops its layer, and word 168 falls from 131 to 130.
TEST_F(SwarmDroneTest, ALaunchAtSpeedZeroEndsItsReturnOnTheFourthFrame) {
  SetBlock(2, 0, 0);
  Init(0);
  for (int f = 1; f <= 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(Hittable());
    Update();
    EXPECT_EQ(W(kMotion), f < 4 ? 1 : 2);
  }
  EXPECT_TRUE(Hittable());
  EXPECT_EQ(W(kSpeed), 8);
  EXPECT_EQ(W(kFiring), 1);
  EXPECT_EQ(W(kFollow), 0);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  EXPECT_EQ(W(kSpeedPeriod), 2);
  ASSERT_EQ(CallsOf(sym::SetObjectEmitterPriority).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetObjectEmitterPriority)[0].r[1], kAttachKey);
}

// Walks through the motion states in order: 0 cruise, 2 chase, 3 brake, 4 flee and 1 return. Each
// stage starts from the state the one before left, so the steps can't be reordered.
TEST_F(SwarmDroneTest, CruiseChaseBrakeFleeAndReturn) {
  Init(0);
  // Players near: it cruises at up to 16.
  away_within = 1000 * kPx;
  Update();
  EXPECT_EQ(W(kMotion), 0);
  // All far: it chases.
  away_within = 0;
  Update();
  EXPECT_EQ(W(kMotion), 2);
  // Init gives two approaches, and starting a chase uses one up.
  EXPECT_EQ(W(kApproaches), 1);
  // One within 120 pixels: it brakes by one a frame to 0, then turns.
  away_within = 120 * kPx;
  Update();
  EXPECT_EQ(W(kMotion), 3);
  // Read after the update that began the braking, so the loop length is exactly the speed still to
  // lose. Direction 0 is down and 128 straight across, so adding 256 turns the drone around.
  const int32_t speed = W(kSpeed), direction = W(kDirection);
  for (int f = 0; f < speed; ++f) Update();
  EXPECT_EQ(W(kMotion), 4);
  EXPECT_EQ(W(kSpeed), 0);
  EXPECT_EQ(W(kDirection), direction + 256);
  // It flees for the rest of its first flee time, then returns.
  const int32_t flee = W(kFlee);
  for (int f = 0; f < flee; ++f) Update();
  EXPECT_EQ(W(kMotion), 1);
  EXPECT_EQ(W(kSpeedDelay), 0);
  EXPECT_GT(W(kSpeed), 0);
}

// The child delay starts at 64 and has to run out first, so frames 1 to 64 start nothing and frame
// 65 does; the next start comes 65 frames later.
TEST_F(SwarmDroneTest, OffspringStartEvery65FramesAndEndTheApproaches) {
  SetBlock(0, 0, 2);
  Init(0);
  away_within = 1000 * kPx;
  DirtyStack();
  for (int f = 1; f <= 64; ++f) Update();
  EXPECT_TRUE(starts.empty());
  Update();
  ASSERT_EQ(starts.size(), 1u);
  const Start& s = starts[0];
  EXPECT_EQ(s.type, 240u);
  // One above the drone's own 130. The launch mode passed on is 2 with factor 0, so offspring
  // begin at speed 0.
  EXPECT_EQ(s.Word(3), 131u);
  EXPECT_EQ(s.Word(5), 0x66u);
  EXPECT_EQ(s.Word(6), 2u);
  EXPECT_EQ(s.Word(7), 0u);
  // The children still left after this start: of 2, the first offspring is given 1 and the second
  // 0, so the numbers run out down the line.
  EXPECT_EQ(s.Word(8), 1u);
  // Offspring get the drone's own parent, not the drone, so they share its fate.
  EXPECT_EQ(s.Word(9), parent_);
  for (uint32_t word : {0u, 1u, 2u, 10u}) EXPECT_EQ(s.Word(word), 0u) << word;
  const int32_t direction = static_cast<int32_t>(s.Word(4));
  EXPECT_TRUE(direction >= -32 && direction <= 32 && direction % 2 == 0) << direction;
  EXPECT_EQ(W(kApproaches), 0);
  EXPECT_EQ(W(kSeen), 1);
  for (int f = 0; f < 65; ++f) Update();
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].Word(8), 0u);
  // 200 frames would hold three more periods of 65, so nothing is started once the children are
  // used up.
  for (int f = 0; f < 200; ++f) Update();
  EXPECT_EQ(starts.size(), 2u);
}

// The lower edge lies between 335 and 336 pixels. A drone not yet seen may be beyond it, so that
// it can fly in from outside.
TEST_F(SwarmDroneTest, ItLeavesTheVisibleAreaOnlyOnceSeen) {
  struct Case {
    int32_t y;
    uint32_t seen;
    bool leaves;
  };
  // The drone moves 16/16 of a pixel down in its update's first frame.
  for (const Case& k : {Case{335 * kPx, 1, false}, Case{336 * kPx, 1, true}, Case{336 * kPx, 0, false}}) {
    SCOPED_TRACE(k.y);
    Fresh();
    SetBlock(2, 0, 0);
    Init(0);
    Poke<int32_t>(work_ + kDirection, 128);  // straight across: y stays
    Poke<int32_t>(work_ + kSpeed, 0);
    Poke<int32_t>(work_ + kWy, k.y);
    Poke<uint32_t>(work_ + kSeen, k.seen);
    // The drone is still in its return and so not hittable; switching the target on by hand makes
    // the leave's switching it off visible.
    Poke<uint32_t>(Target() + 8, 1);
    Update();
    EXPECT_EQ(Enlisted(), k.leaves);
    EXPECT_EQ(Hittable(), !k.leaves);
  }
}

// Game mode and player state choose the number of shots and their speeds. In mode 2 with state 1,
// for example, three shots go out at 8 below, at, and 3 above the bullet speed.
TEST_F(SwarmDroneTest, FireByGameModeAndPlayerState) {
  struct Case {
    uint32_t mode;
    uint8_t state;
    std::vector<int32_t> speeds;  // the shots' speed arguments past the bullet speed
  };
  const Case cases[] = {{0, 1, {0}}, {1, 1, {-8, -4}}, {2, 0, {-3, 0}}, {2, 1, {-8, 0, 3}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.state);
    Fresh();
    SetPlayerState(k.state);
    SetBlock(2, 0, 0);
    Init(k.mode);
    for (int f = 0; f < 4; ++f) Update();
    ClearCalls();
    Poke<int32_t>(work_ + kFireDelay, 0);
    // 100 isn't a multiple of 16, so the angle check for mode 2 proves that the aim was rounded.
    aim = 100;
    Update();
    const auto shots = CallsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), k.speeds.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].r[1], 17u);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), W(kBulletSpeed) + k.speeds[i]) << i;
      if (k.mode == 2) {
        EXPECT_EQ(shots[i].r[5] % 16, 0u) << i;
      }
    }
    EXPECT_EQ(W(kFireDelay), W(kFireInterval));
  }
}

// With player state 0, modes 0 and 1 draw a number and fire only on 0, out of 3 and 4 in turn.
TEST_F(SwarmDroneTest, HeldFireInModes0And1ShootsOnlyOnAZeroDraw) {
  for (const uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    Fresh();
    SetPlayerState(0);
    EndReturn();
    // The drone was made in mode 0; the work area keeps its own mode word at 148, and the firing
    // goes by that.
    Poke<uint32_t>(work_ + 148, mode);
    ClearCalls();
    Poke<int32_t>(work_ + kFireDelay, 0);
    // Copied right before the update, because the fire draw is taken as that update's first one.
    HostSeed before{Seed()};
    Update();
    const bool shoots = before.Int(mode == 0 ? 3 : 4) == 0;
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).empty(), !shoots);
  }
}

// OnHit returns 0 only for the hit that kills. 84 - 83 leaves 1 and returns 1; 84 or 100 damage
// kills. A drone already at 0 returns 1 and neither scores nor bursts again, so a second hit in
// the same frame can't pay twice.
TEST_F(SwarmDroneTest, AFatalHitScoresAndBurstsWithTheAttackersKill) {
  struct Case {
    const char* name;
    int32_t strength, damage;
    uint32_t chain_word;
    uint32_t result;
    bool burst, end_effect;
  };
  const Case cases[] = {{"wounding", 84, 83, 0x21, 1, false, false},
                        {"fatal with a chain", 84, 84, 0x21, 0, true, false},
                        {"fatal without a chain", 84, 100, 0, 0, true, true},
                        {"already dead", 0, 1, 0x21, 1, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fresh();
    EndReturn();
    Poke<int32_t>(work_ + kStrength, k.strength);
    Poke<uint32_t>(attacker + 20, k.chain_word);
    EXPECT_EQ(Call<uint32_t>(sym::SwarmDrone_OnHit, Hit(k.damage), 0u, work_), k.result);
    EXPECT_EQ(Enlisted(), k.burst);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), k.burst ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.end_effect ? 1u : 0u);
    if (!k.burst) continue;
    EXPECT_FALSE(Hittable());
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 10000u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(WorkWord(kKillerWord), k.chain_word);
    EXPECT_EQ(WorkWord(kKiller), attacker);
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].r[0], effects.back());
    // Each expected value is 0x1000 plus an offset; the offsets differ by library, as the
    // attacker-word test below shows.
    EXPECT_EQ(links[0].r[4], 0x1000u + 164);
    EXPECT_EQ(links[0].r[5], 0x1000u + 176);
    // The effect flies on at the drone's speed, off to one side.
    const uint32_t e = effects.back();
    // 8 is the speed the drone takes at the end of its return.
    EXPECT_EQ(Peek<int32_t>(e + 104), 8);
    const int32_t off = Peek<int32_t>(e + 108) - W(kDirection);
    EXPECT_TRUE((off >= -44 && off <= -20) || (off >= 16 && off <= 44)) << off;
  }
}

// Only a launched drone in exactly the neutral colour is tinted, its third byte going from 0x80 to
// 0xFF. Another colour, or an unlaunched drone, is drawn unchanged.
TEST_F(SwarmDroneTest, DrawTintsTheNeutralColourOfALaunchedDrone) {
  struct Case {
    uint32_t launch, colour, drawn;
  };
  for (const Case& k :
       {Case{1, 0x00808080, 0x00FF8080}, Case{1, 0x00C0C000, 0x00C0C000}, Case{0, 0x00808080, 0x00808080}}) {
    Fresh();
    drawn_.clear();
    SetBlock(k.launch, 0, 0);
    Init(0);
    Poke<uint32_t>(work_ + kColour, k.colour);
    Call(sym::SwarmDrone_Draw, object_);
    ASSERT_EQ(drawn_.size(), 1u);
    // Eight rows of 16 sprites: row 2, column 3 is 11038 + 32 + 3 = 11073.
    EXPECT_EQ(drawn_[0].id, 11038u + 16 * static_cast<uint32_t>(W(kRow)) + static_cast<uint32_t>(W(kColumn)));
    EXPECT_EQ(drawn_[0].x, kX);
    EXPECT_EQ(Colour(drawn_[0]), k.drawn);
  }
}

// With 3000 removals queued there is no room for another, so the count stays at 3000, yet the
// target must still go off or it could be hit after its drone is gone.
TEST_F(SwarmDroneTest, ReleaseLowersTheCountAndSwitchesTheTargetOffEvenWithAFullStack) {
  for (const uint32_t queued : {0u, 3000u}) {
    SCOPED_TRACE(queued);
    Fresh();
    Init(0);
    SetWord(sym::HitRemovalCount, queued);
    // Init leaves the target off, so without this the check below would pass whatever the release
    // did.
    Poke<uint32_t>(Target() + 8, 1);
    Call(sym::SwarmDrone_OnRelease, object_);
    EXPECT_EQ(WordAt(sym::SwarmDroneCount), 0u);
    EXPECT_FALSE(Hittable());
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued == 0 ? 1u : queued);
  }
}

// Every library runs the whole drone: the others read no player-state byte,
// so they fire the set byte's volleys and parting shot, straight from the
// bullet pool.
class SwarmDroneBuildTest : public SwarmDroneTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used here.
  SwarmDroneBuildTest() : SwarmDroneTest(*GetParam()) {}
  bool Base() const { return GetParam()->player_state_fire_rules; }
  // The bullets of the last call: their kind and speed and angle arguments,
  // from the checked routine in the base library, from the pool elsewhere.
  struct Bullet {
    uint32_t kind;
    int32_t x, speed;
    uint32_t angle;
  };
  // Gives both firing paths one form. The checked routine takes one more argument in front, so its
  // kind, x, speed and angle sit one register later than in the pool call.
  std::vector<Bullet> Bullets() {
    std::vector<Bullet> out;
    if (Base()) {
      for (const auto& c : CallsOf(sym::FireEnemyBulletChecked)) {
        out.push_back({static_cast<uint32_t>(c.r[1]), static_cast<int32_t>(c.r[2]), static_cast<int32_t>(c.r[4]),
                       static_cast<uint32_t>(c.r[5])});
      }
      return out;
    }
    EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
    const auto copies = CallsOf(sym::CopyBulletTemplate);
    const auto made = CallsOf(sym::AllocBullet);
    // Each bullet from the pool needs its own template copy, and the first word of each copy's
    // source names the drone as the shooter.
    EXPECT_EQ(copies.size(), made.size());
    for (const auto& c : copies) EXPECT_EQ(Peek<uint32_t>(static_cast<uint32_t>(c.r[1])), object_);
    for (const auto& c : made) {
      out.push_back({static_cast<uint32_t>(c.r[0]), static_cast<int32_t>(c.r[1]), static_cast<int32_t>(c.r[3]),
                     static_cast<uint32_t>(c.r[4])});
    }
    return out;
  }
};

TEST_P(SwarmDroneBuildTest, EveryLibraryRegistersTheDronesRoutines) {
  for (CodeSymbol s : {sym::SwarmDrone_Init, sym::SwarmDrone_Update, sym::SwarmDrone_BurstWithParent,
                       sym::SwarmDrone_OnHit, sym::SwarmDrone_Burst, sym::SwarmDrone_Draw, sym::SwarmDrone_OnRelease}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

// Mode 2 with the byte clear: the base library's two slower shots, the
// others' three; mode 0 with the byte clear fires in the others without a
// draw. The no-fire word holds every library's shots back.
TEST_P(SwarmDroneBuildTest, TheVolleysByTheLibrarysPlayerStateRules) {
  struct Case {
    uint32_t mode;
    bool no_fire;
    std::vector<int32_t> base_speeds, other_speeds;  // past the bullet speed
  };
  // With the no-fire word set the others make no bullet at all, while the base library still calls
  // its checked routine, so its recorded volley stays the same.
  const Case cases[] = {{2, false, {-3, 0}, {-8, 0, 3}}, {2, true, {-3, 0}, {}}, {0, false, {}, {0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " no-fire " << k.no_fire);
    Fresh();
    SetPlayerState(0);
    SetBlock(2, 0, 0);
    Init(k.mode);
    for (int f = 0; f < 4; ++f) Update();
    ClearCalls();
    Poke<int32_t>(work_ + kFireDelay, 0);
    // A seed whose first draw of 3 is not 0: the base library's mode 0
    // holds its volley.
    SetWord(sym::RandomSeed, 1);
    SetWord(sym::NoFireTimer, k.no_fire ? 1 : 0);
    // 101 is 5 past a multiple of 16: mode 2 must round it, and mode 0 must pass it on as it is.
    aim = 101;
    Update();
    const std::vector<Bullet> shots = Bullets();
    std::vector<int32_t> speeds;
    for (const Bullet& b : shots) {
      EXPECT_EQ(b.kind, 17u);
      EXPECT_EQ(b.x, W(kWx));
      if (k.mode == 2) {
        EXPECT_EQ(b.angle % 16, 0u);
      }
      if (k.mode == 0) {
        EXPECT_EQ(b.angle, 101u);
      }
      speeds.push_back(b.speed - W(kBulletSpeed));
    }
    EXPECT_EQ(speeds, Base() ? k.base_speeds : k.other_speeds);
  }
  SetWord(sym::NoFireTimer, 0);
}

// Off its layer the drone takes the library's scroll step of its layer.
TEST_P(SwarmDroneBuildTest, ADroneOffItsLayerTakesTheLibrarysScrollStep) {
  EndReturn();
  ASSERT_EQ(W(kFollow), 0);
  // At speed 0 the whole change in x comes from the scroll. The layers get steps of 3, 4, 5 and 6
  // pixels, so a step taken from the wrong layer shows.
  Poke<int32_t>(work_ + kSpeed, 0);
  const int32_t x = W(kWx);
  for (uint32_t layer = 0; layer < 4; ++layer) {
    SetGameWord(GetParam()->layer_step_words + 4 * layer, static_cast<uint32_t>((3 + layer) * kPx));
  }
  Update();
  EXPECT_EQ(W(kWx), x + 5 * kPx);  // layer 2
}

// With the byte clear the drone that bursts with its parent in mode 2 fires
// its parting shot only where the byte is not read.
TEST_P(SwarmDroneBuildTest, TheParentBurstsPartingShotByLibrary) {
  Fresh();
  SetBlock(0, 0, 0);
  Init(2);
  SetPlayerState(0);
  Poke<uint32_t>(parent_work_ + kParentRemoval, 1);
  aim = 203;
  ClearCalls();
  // The replay below must start from the seed as it stands before the burst, which draws for the
  // effect first and for the shot second.
  HostSeed before{Seed()};
  Update();
  EXPECT_TRUE(Enlisted());
  // The parent's kill, in the library's form of the link: the first
  // character's normal module by the killer's word and the killer alone.
  const bool two_words = GetParam()->target_link == TargetLinkVersion::kTwoWords;
  const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).size(), 0u);
  EXPECT_EQ(links[0].r[two_words ? 1 : 2], 0x31u);
  if (!two_words) {
    EXPECT_EQ(links[0].r[5], 0x34u);
  }
  const std::vector<Bullet> shots = Bullets();
  if (Base()) {
    EXPECT_TRUE(shots.empty());
    return;
  }
  before.Int(15);  // the effect's side
  const auto r = static_cast<int32_t>(before.Int(16));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].kind, 17u);
  EXPECT_EQ(shots[0].x, kX);
  EXPECT_EQ(shots[0].speed, 2);
  // The aim is spread by the draw less 8: a draw of 3 gives 203 + 3 - 8 = 198.
  EXPECT_EQ(shots[0].angle, static_cast<uint32_t>(203 + r - 8));
}

TEST_P(SwarmDroneBuildTest, TheKillKeepsTheLibrarysAttackerWordsAndSpriteIds) {
  Init(0);
  // 84 is the full strength in mode 0, so this one hit kills. OnHit is called directly, so it
  // doesn't matter that the target is still off.
  Call<uint32_t>(sym::SwarmDrone_OnHit, Hit(84), 0u, work_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + GetParam()->hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + GetParam()->hit_source_words.c);
  // The first character's normal module links by the killer's word and the
  // killer alone; the others hand the two kept words on too.
  const bool two_words = GetParam()->target_link == TargetLinkVersion::kTwoWords;
  const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 1u);
  if (!two_words) {
    EXPECT_EQ(links[0].r[4], 0x1000u + GetParam()->hit_source_words.b);
    EXPECT_EQ(links[0].r[5], 0x1000u + GetParam()->hit_source_words.c);
  }
  // The burst drone is only enlisted, so its row and column can still be drawn and compared.
  Call(sym::SwarmDrone_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(11038 + LibrarySpriteShift(*GetParam())) +
                              16 * static_cast<uint32_t>(W(kRow)) + static_cast<uint32_t>(W(kColumn)));
}

INSTANTIATE_TEST_SUITE_P(Libraries, SwarmDroneBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace drone_cases
}  // namespace orvane::module
