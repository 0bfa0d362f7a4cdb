/*
 * Drives one formation unit through its set-up, motion, update and hit routines and checks the
 * words they leave in the unit's work area, its object record and its parent's work. The fixture
 * builds a parent beside the object, and Init frees the work blocks and runs the set-up again, so
 * a case can start from a new unit. The tests then poke the words a stage depends on and call the
 * routine directly. The doubles' call logs keep growing within a test, so looped cases compare
 * counts before and after. The last tests repeat for each build.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace formation_unit_tests {

// Work-area offsets of the unit.
constexpr uint32_t kParentWork = 0, kParent = 4, kSlot = 8, kState = 12, kX = 16, kY = 20, kLossCountdown = 24,
                   kLossReload = 26, kShotCountdown = 28, kShotReload = 30, kLaunch = 32, kShield = 36, kShots = 40,
                   kSpin = 52, kAppearance = 56, kSpeed = 124, kHeading = 132, kHitPoints = 164, kHitPointsMax = 168,
                   kObject = 172, kTint = 180, kHitFrames = 184, kSeen = 188, kScrollIndex = 192, kMode = 196,
                   kEntry = 200;
// The parent's words: slot k's at 2472 + 20 k, the damage total and the last hit.
constexpr uint32_t kSlots = 2472, kDamageTotal = 15368, kLastHit = 15372;
constexpr uint32_t kSlotNumber = 2;
constexpr uint32_t kAim = 200;

// A formation unit spawned into slot 2 of a parent record that is in use,
// with doubles of the collision list, the aim, the bullets, the listed
// objects and the unit's burst.
class FormationUnitTest : public EnemyTest {
 protected:
  explicit FormationUnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      // The flag is read at the time of the call, so a test can fill the list after the fixture is
      // built.
      c.r3 = list_full_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAim; });
    for (CodeSymbol s :
         {sym::FireEnemyBullet, sym::FireEnemyBulletVariant5, sym::StartListedObject, sym::FormationUnitBurst}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The parent record starts 2336 bytes on, past the object's own work pointer at 2304 and its
    // routine word at 2320.
    parent_ = object_ + 2336;
    // Large enough for the highest parent word used here, the end signal at 15476.
    parent_work_ = Alloc(16000);
    // The in-use word and the work pointer together tell the unit that its parent is still the one
    // it started with; the update tests both.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<int32_t>(object_ + 32, 0x500000);
    Poke<int32_t>(object_ + 36, 0x800000);
    // The set-up takes its orders from the object: parent at 132, slot at 136, shots at 144. The
    // launch word at 140 is left to Init.
    Poke<uint32_t>(object_ + 132, parent_);
    Poke<uint32_t>(object_ + 136, kSlotNumber);
    Poke<uint32_t>(object_ + 144, 0x70003);  // 3 shots in the low half
    SetWord(sym::RandomSeed, 0x12345678);
  }

  void Init(uint32_t launch = 0, uint32_t mode = 0) {
    // A zeroed map makes every work block free again, and the cleared pointer drops the block of
    // an earlier call, so loops can set up a unit as often as they need.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Poke<uint32_t>(object_ + 2304, 0);
    Poke<uint32_t>(object_ + 140, launch);
    SetGameWord(84, mode);
    Call(sym::FormationUnitInit, object_);
    // The helpers read through work_, so it has to follow each set-up; a pointer kept from before
    // could name a block the unit no longer uses.
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // Slot 2 starts at 2472 + 20 * 2 = 2512 in the parent's work. In a slot, word 0 releases the
  // unit, word 8 is the release heading, and words 12 and 16 are the point to follow.
  uint32_t SlotWord(uint32_t offset) { return parent_work_ + kSlots + 20 * kSlotNumber + offset; }
  uint16_t Half(uint32_t offset) { return Peek<uint16_t>(work_ + offset); }
  // The collision node hangs off the entry at 28. It must not be asked for when the list was full,
  // because kEntry is then 0.
  uint32_t Node() { return Peek<uint32_t>(WorkWord(kEntry) + 28); }
  // The damage is the second of eight words; the others are distinct enough to check the parent's
  // copy. The result is 0 for the hit that destroys the unit and 1 otherwise, also when the shield
  // holds or the unit is already gone.
  uint32_t Hit(int32_t damage) {
    hit_ = Words({0x9, static_cast<uint32_t>(damage), 0x4444, 1, 2, 3, 4, 5});
    return Call<uint32_t>(sym::FormationUnitHit, hit_, 0u, work_);
  }

  uint32_t parent_ = 0, parent_work_ = 0, hit_ = 0;
  bool list_full_ = false;
};

TEST_F(FormationUnitTest, SetsUpAHeldUnit) {
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::FormationUnitInit));
  EXPECT_EQ(WorkWord(kObject), object_);
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  EXPECT_EQ(WorkWord(kParent), parent_);
  EXPECT_EQ(WorkWord(kSlot), kSlotNumber);
  EXPECT_EQ(WorkWord(kState), 0u);
  EXPECT_EQ(WorkWord(kX), 0x500000u);
  EXPECT_EQ(WorkWord(kY), 0x800000u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);
  EXPECT_EQ(WorkWord(kSpeed), 32u);
  EXPECT_EQ(WorkWord(kHeading), 256u);
  EXPECT_EQ(Half(kLossCountdown), 2u);
  EXPECT_EQ(Half(kLossReload), 2u);
  EXPECT_EQ(Half(kShotCountdown), 40u);
  EXPECT_EQ(Half(kShotReload), 40u);
  EXPECT_EQ(Half(kShots), 3u);
  EXPECT_EQ(WorkWord(kShield), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 1024u);
  EXPECT_EQ(WorkWord(kHitPointsMax), 1024u);
  EXPECT_EQ(WorkWord(44), 2u);
  EXPECT_EQ(WorkWord(48), 2u);
  EXPECT_EQ(WorkWord(kMode), 0u);
  // A held set-up draws nothing, so the seed must come through unchanged.
  EXPECT_EQ(WordAt(sym::RandomSeed), 0x12345678u);
  // One node of kind 0, 12 each way, following the unit's position.
  const uint32_t entry = WorkWord(kEntry);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::FormationUnitHit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Node() + 24), 1u);
  for (uint32_t w = 32; w <= 44; w += 4) EXPECT_EQ(Peek<uint32_t>(Node() + w), 12u);
  EXPECT_EQ(Peek<uint32_t>(Node() + 60), work_ + kX);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::FormationUnitUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::FormationUnitDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseListedEntryR));
}

TEST_F(FormationUnitTest, TheModeChoosesTheMotionAndMode3KeepsTheSlot) {
  struct Case {
    uint32_t mode;
    CodeSymbol motion;
  };
  const Case cases[] = {{0, sym::FormationUnitMotion0}, {1, sym::FormationUnitMotion1}, {2, sym::FormationUnitMotion2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    Init(0, k.mode);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(k.motion));
  }
  // A marker value: mode 3 must leave the motion pointer as it finds it.
  Poke<uint32_t>(object_ + 72, 0x1234);
  Init(0, 3);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0x1234u);
}

// A unit launched at once: its aim held inside 224 to 288 and spread by
// one inline draw; from mode 1 on the parent's release heading and a draw
// of RandomInt replace it.
TEST_F(FormationUnitTest, ALaunchedUnitAimsAndSpreadsByTheSeed) {
  struct Case {
    uint32_t mode, aim;
  };
  const Case cases[] = {{0, 200}, {0, 250}, {0, 300}, {1, 250}, {3, 250}};
  Poke<int32_t>(SlotWord(8), 100);  // the release heading
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 1000 + k.aim);
    // The extra 512 is a full turn, so the set-up has to reduce the aim before it applies the
    // limits: 712 counts as 200 and is raised to 224, while 812 counts as 300 and is cut to 288.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&](PPCContext& c, uint8_t*) { c.r3 = k.aim + 512; });
    SetWord(sym::RandomSeed, 0x12345678);
    Init(0x10000 | 1, k.mode);
    const uint32_t s1 = NextSeed(0x12345678);
    int32_t heading = static_cast<int32_t>(k.aim < 224 ? 224 : k.aim > 288 ? 288 : k.aim);
    // The remainder runs from 0 to 32, so the spread is -64 to 64 in steps of 4. It is added after
    // the limits, and the heading may therefore end outside 224 to 288.
    heading += 4 * (static_cast<int32_t>((s1 >> 16) % 33) - 16);
    uint32_t seed = s1;
    if (k.mode >= 1) {
      // The inline draw is still made although its heading is dropped, so the seed advances twice.
      // Around the release heading 100 the result lies between 36 and 164.
      seed = NextSeed(s1);
      heading = 100 + 4 * static_cast<int32_t>(((seed >> 16) & 0xFFFF) % 33) - 64;
    }
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kHeading)), heading);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(WorkWord(kState), 10u);
    // Compared with a held unit, a launched one has no shield, a loss reload of 1 instead of 2 and
    // 192 hit points instead of 1024.
    EXPECT_EQ(WorkWord(kShield), 0u);
    EXPECT_EQ(Half(kLossReload), 1u);
    EXPECT_EQ(WorkWord(kHitPoints), 192u);
    EXPECT_EQ(WorkWord(kAppearance), 36u);
    EXPECT_EQ(Half(kLaunch), 1u);
  }
}

TEST_F(FormationUnitTest, ASetUpWithoutWorkOrCollisionWritesNothingItCannot) {
  // With every map byte set no work block is free. The set-up must then mark the object at 112 and
  // stop before it installs an update or registers a collision entry.
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
  Poke<uint32_t>(object_ + 2304, 0);
  Call(sym::FormationUnitInit, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());

  Poke<uint32_t>(object_ + 112, 0);
  list_full_ = true;
  // Init frees the map again, so this time the collision entry alone is missing, and the unit
  // still gets its update routine.
  Init();
  EXPECT_EQ(WorkWord(kEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::FormationUnitUpdate));
  Call(sym::FormationUnitUpdate, object_);  // no contact flags to read
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
}

// The held unit turns toward its slot's point at most 14 units a frame,
// slows down near it, keeps 512 hit points and leaves when released.
TEST_F(FormationUnitTest, AHeldUnitFollowsItsSlotUntilReleased) {
  struct Case {
    const char* name;
    int32_t target_x, target_y;
    uint32_t released;
    uint32_t heading, speed;
  };
  // At 64 pixels from the target the speed stays 32; at 31 across and 1 down it falls to 16.
  const Case cases[] = {
      {"far along +x", 0x500000 + 0x400000, 0x800000, 0, 256 - 14, 32},
      {"near along +x", 0x500000 + 0x1F0000, 0x800000 + 0x10000, 0, 256 - 14, 16},
      {"close to the turn", 0x500000, 0x800000 - 0x400000, 0, 256, 32},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new unit heads 256, which is toward smaller y, while +x is 128. The first two cases
    // therefore need a turn of about 128 and get 14, ending at 242; in the third the target
    // already lies straight ahead.
    Init();
    // Values the motion has to change: 3 must come back as 512, and 35 must step to 36, where the
    // second call leaves it.
    SetWorkWord(kHitPoints, 3);
    SetWorkWord(kAppearance, 35);
    Poke<int32_t>(SlotWord(12), k.target_x);
    Poke<int32_t>(SlotWord(16), k.target_y);
    Call(sym::FormationUnitMotion0, object_);
    EXPECT_EQ(WorkWord(kHitPoints), 512u);
    EXPECT_EQ(WorkWord(kHeading), k.heading);
    EXPECT_EQ(WorkWord(kSpeed), k.speed);
    EXPECT_EQ(WorkWord(kAppearance), 36u);
    Call(sym::FormationUnitMotion0, object_);
    EXPECT_EQ(WorkWord(kAppearance), 36u);  // held at 36
    EXPECT_EQ(WorkWord(kState), 0u);
  }
  // Released: a draw of RandomInt spreads the slot's release heading.
  Poke<uint32_t>(SlotWord(0), 1);
  // The unit of the last case is released without a new set-up. The spread here is three times the
  // remainder less 16, so the heading lies between 252 and 348, a narrower range than the factor 4
  // gives at set-up.
  Poke<int32_t>(SlotWord(8), 300);
  SetWord(sym::RandomSeed, 7);
  Call(sym::FormationUnitMotion0, object_);
  const uint32_t seed = NextSeed(7);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(static_cast<int32_t>(WorkWord(kHeading)),
            300 + 3 * (static_cast<int32_t>(((seed >> 16) & 0xFFFF) % 33) - 16));
  EXPECT_EQ(WorkWord(kState), 10u);
  EXPECT_EQ(WorkWord(kShield), 0u);
}

TEST_F(FormationUnitTest, AReleasedUnitSlowsSpinsAndFiresItsShots) {
  struct Case {
    const char* name;
    int32_t speed;
    uint16_t loss_countdown, shot_countdown, shots;
    int32_t y;
    int32_t speed_after;
    uint16_t shots_after;
    bool fires;
  };
  // A countdown found at 0 acts, and any other value just runs on. A due loss takes 1 off the
  // speed but never leaves it under 20: 40 becomes 39, 21 becomes 20, and 16 is raised to 20.
  const Case cases[] = {
      {"nothing due", 40, 2, 5, 3, 0x800000, 40, 3, false},
      {"speed loss", 40, 0, 5, 3, 0x800000, 39, 3, false},
      {"speed 16 becomes 20", 16, 0, 5, 3, 0x800000, 20, 3, false},
      {"speed 21 becomes 20", 21, 0, 5, 3, 0x800000, 20, 3, false},
      {"a shot", 40, 2, 0, 3, 0x800000, 40, 2, true},
      {"a shot at y 16 loses the rest", 40, 2, 0, 3, 0x100000, 40, 0, false},
      {"no shots left", 40, 2, 0, 0, 0x800000, 40, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    // State 10 is written directly, so the slot's release word and its random draw play no part in
    // these cases.
    SetWorkWord(kState, 10);
    SetWorkWord(kSpeed, static_cast<uint32_t>(k.speed));
    Poke<uint16_t>(work_ + kLossCountdown, k.loss_countdown);
    Poke<uint16_t>(work_ + kShotCountdown, k.shot_countdown);
    Poke<uint16_t>(work_ + kShots, k.shots);
    SetWorkWord(kY, static_cast<uint32_t>(k.y));
    const size_t before = CallsOf(sym::StartListedObject).size();
    Call(sym::FormationUnitMotion0, object_);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kSpeed)), k.speed_after);
    // A countdown of 0 takes the reload value 2 in the same call, and 2 goes down to 1.
    EXPECT_EQ(Half(kLossCountdown), k.loss_countdown == 0 ? 2u : k.loss_countdown - 1u);
    EXPECT_EQ(WorkWord(kSpin), 16u);
    EXPECT_EQ(Half(kShots), k.shots_after);
    const auto listed = CallsOf(sym::StartListedObject);
    // At y 16 a due shot starts no object, though the remaining shots are dropped.
    ASSERT_EQ(listed.size() - before, k.fires ? 1u : 0u);
    if (!k.fires) continue;
    EXPECT_EQ(Half(kShotCountdown), 40u);
    EXPECT_EQ(listed.back().r[0], 212u);
    EXPECT_EQ(listed.back().r[1], 0x500000u);
    EXPECT_EQ(listed.back().r[2], static_cast<uint32_t>(k.y));
    // The fourth argument is the address of a parameter block, which ties the shot to the same
    // parent and slot as the unit.
    const uint32_t block = static_cast<uint32_t>(listed.back().r[3]);
    EXPECT_EQ(Peek<uint32_t>(block + 12), parent_);
    EXPECT_EQ(Peek<uint32_t>(block + 16), kSlotNumber);
    EXPECT_EQ(Peek<uint32_t>(block + 20), 1u);
    EXPECT_EQ(Peek<uint32_t>(block + 24), 2u);
  }
}

TEST_F(FormationUnitTest, TheUpdateFlashesMovesAndLeavesOnceSeenAndGone) {
  struct Case {
    const char* name;
    uint32_t contact, hit_frames, frame;
    int32_t hit_points;
    uint32_t tint;
  };
  // The contact tint shows when the hit-frame count is 0 and not when it is 1. The red blink needs
  // fewer than a quarter of the 1024 hit points, so 255 blinks on frame 0x10 and 256 does not.
  const Case cases[] = {
      {"contact, first frame", 0x2, 0, 0, 1024, 0xC0C000}, {"contact, second frame", 0x2, 1, 0, 1024, 0x808080},
      {"low, blink frame", 0, 0, 0x10, 255, 0xFF1010},     {"at a quarter", 0, 0, 0x10, 256, 0x808080},
      {"low, other frame", 0, 0, 0x4, 255, 0x808080},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    Poke<uint32_t>(Node() + 20, k.contact);
    SetWorkWord(kHitFrames, k.hit_frames);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(k.hit_points));
    SetWord(sym::StageFrameCounter, k.frame);
    Call(sym::FormationUnitUpdate, object_);
    EXPECT_EQ(WorkWord(kTint), k.tint);
    // The update uses up the contact word; a flag left standing would count as a new contact on
    // the next frame.
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
    EXPECT_EQ(WorkWord(kHitFrames), k.hit_frames + (k.contact ? 1 : 0));
  }
  // Motion along heading 128 (+x) at speed 32, then the scroll step unless paused.
  Init();
  // 640 is heading 128 plus a full turn, so the update must reduce it before the table lookup. In
  // pixels x goes from 80 by 32 of speed and 3 of scroll to 115, and y stays.
  SetWorkWord(kHeading, 128 + 512);
  SetWorkWord(kScrollIndex, 2);
  SetWord(sym::LayerStepCopy, 0x30000, 2);
  Call(sym::FormationUnitUpdate, object_);
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(0x500000 + 32 * 0x10000 + 0x30000));
  EXPECT_EQ(WorkWord(kY), 0x800000u);
  EXPECT_EQ(WorkWord(kSeen), 1u);
  // The step of 3 pixels is still pending and the speed is 0, so any change of x would mean that
  // the scroll ignored the pause.
  SetWord(sym::ModulePauseWord, 1);
  SetWorkWord(kSpeed, 0);
  Call(sym::FormationUnitUpdate, object_);
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(0x500000 + 32 * 0x10000 + 0x30000));
  // Pause and step are cleared so that the places below are judged exactly where they are put.
  SetWord(sym::ModulePauseWord, 0);
  SetWord(sym::LayerStepCopy, 0, 2);

  // The screen test, with the offset of the object's layer.
  struct Place {
    const char* name;
    int32_t x, y, layer_offset;
    bool seen_before, on;
  };
  // The layer offset is added before the test: x -56 alone is off the screen, but with an offset
  // of 16 it becomes -40, which still counts as on.
  const Place places[] = {
      {"inside", 0x500000, 0x800000, 0, false, true},
      {"above, never seen", 0x500000, -0x100000, 0, false, false},
      {"above, seen", 0x500000, -0x100000, 0, true, false},
      {"below", 0x500000, 0x1400000 + 0x100000, 0, true, false},
      {"left", -0x380000, 0x800000, 0, true, false},
      {"left, back by the layer", -0x380000, 0x800000, 0x100000, true, true},
      {"right", 0x1180000 + 0x100000, 0x800000, 0, true, false},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    Init();
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kX, static_cast<uint32_t>(p.x));
    SetWorkWord(kY, static_cast<uint32_t>(p.y));
    SetWorkWord(kSeen, p.seen_before ? 1 : 0);
    Poke<uint32_t>(object_ + 100, 2);
    Poke<uint32_t>(object_ + 112, 0);
    // The object's layer word is 2 and selects the second offset, 4 bytes into the table.
    SetGameWord(Build().layer_x_offsets + 4, static_cast<uint32_t>(p.layer_offset));
    Call(sym::FormationUnitUpdate, object_);
    // A unit that has not yet been on the screen is kept, so one that starts outside can still
    // come in. Once seen, leaving marks the object at 112 and clears word 8 of its collision
    // entry.
    const bool leaves = !p.on && p.seen_before;
    EXPECT_EQ(WorkWord(kSeen), p.on || p.seen_before ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(WorkWord(kEntry) + 8), leaves ? 0u : 1u);
  }
}

TEST_F(FormationUnitTest, AGoneParentEndsTheUnitAsItsEndSignalDoes) {
  struct Case {
    const char* name;
    uint32_t signal, active, work;
    bool ends;
  };
  // The unit keeps the parent's work address from its set-up. A parent record that is in use but
  // points to other work therefore counts as gone, just like a freed one. A work value of 0 in a
  // row means the pointer is left alone.
  const Case cases[] = {
      {"parent holds on", 0, 1, 0, false},
      {"end signal", 1, 1, 0, true},
      {"parent freed", 0, 0, 0, true},
      {"parent record reused", 0, 1, 0x9000, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init();
    Poke<uint32_t>(object_ + 112, 0);
    Poke<uint32_t>(parent_work_ + 15472, k.signal);
    Poke<uint32_t>(parent_, k.active);
    Poke<uint32_t>(parent_ + 2304, k.work ? k.work : parent_work_);
    const size_t before = CallsOf(sym::FormationUnitBurst).size();
    Call(sym::FormationUnitUpdate, object_);
    const auto bursts = CallsOf(sym::FormationUnitBurst);
    ASSERT_EQ(bursts.size() - before, k.ends ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), k.ends ? 1u : 0u);
    if (k.ends) {
      EXPECT_EQ(bursts.back().r[0], work_);
    }
    // Restored because the next case's set-up reads the parent again and must find it alive, with
    // its own work and no signal.
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_work_ + 15472, 0);
  }
}

TEST_F(FormationUnitTest, HitsCountForTheParentAndTheLastOneFiresByMode) {
  // Held: shielded, the parent still counts the damage and keeps the hit.
  Init();
  // Starting from 10 shows that the damage is added to the total: 10 + 2000 = 2010, more than the
  // unit's own 1024 hit points, which the shield leaves untouched.
  Poke<int32_t>(parent_work_ + kDamageTotal, 10);
  EXPECT_EQ(Hit(2000), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 1024u);
  EXPECT_EQ(Peek<int32_t>(parent_work_ + kDamageTotal), 2010);
  for (uint32_t w = 0; w < 32; w += 4) EXPECT_EQ(Peek<uint32_t>(parent_work_ + kLastHit + w), Peek<uint32_t>(hit_ + w));
  // Without the shield 1024 - 1023 leaves 1, the last value at which the unit survives.
  SetWorkWord(kShield, 0);
  EXPECT_EQ(Hit(1023), 1u);
  EXPECT_EQ(WorkWord(kHitPoints), 1u);
  EXPECT_TRUE(CallsOf(sym::FormationUnitBurst).empty());

  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t state_byte;
    int32_t y;
    bool shot;
    CodeSymbol fires;
    int32_t first_word;
    uint32_t u, v;
  };
  // The rows sit on both sides of the height limits: y 96 fires in mode 0 and 95 does not, y 48
  // fires in modes 1 and 2, and 47 does not in mode 1. Mode 0 also needs the state byte. Its first
  // word at y 96 is 96 / 8 - 28 = -16.
  const Case cases[] = {
      {"mode 0 fires aimed", 0, 1, 0x600000, true, sym::FireEnemyBulletVariant5, 96 / 8 - 28, 2, 4},
      {"mode 0 low fires nothing", 0, 1, 0x5F0000, false, sym::FireEnemyBulletVariant5, 0, 0, 0},
      {"mode 0 without the state byte", 0, 0, 0x900000, false, sym::FireEnemyBulletVariant5, 0, 0, 0},
      {"mode 1 fires the fan", 1, 0, 0x300000, true, sym::FireEnemyBullet, -41, 10, 51},
      {"mode 2 with the state byte", 2, 1, 0x300000, true, sym::FireEnemyBullet, -36, 10, 51},
      {"mode 1 low fires nothing", 1, 1, 0x2F0000, false, sym::FireEnemyBullet, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Init(0, k.mode);
    SetWorkWord(kShield, 0);
    SetWorkWord(kY, static_cast<uint32_t>(k.y));
    Poke<uint8_t>(game_block_ + 144, k.state_byte);
    Poke<uint32_t>(object_ + 112, 0);
    // Both bullet routines are counted together, so a row that expects no shot also catches one of
    // the other kind; its fires field is not read.
    const size_t fired = CallsOf(sym::FireEnemyBullet).size() + CallsOf(sym::FireEnemyBulletVariant5).size();
    const size_t bursts = CallsOf(sym::FormationUnitBurst).size();
    // Damage equal to the hit points is enough: 1024 - 1024 = 0 ends the unit, bursts it once and
    // marks the object.
    EXPECT_EQ(Hit(1024), 0u);
    EXPECT_EQ(CallsOf(sym::FormationUnitBurst).size(), bursts + 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
    const bool shot = k.shot;
    EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size() + CallsOf(sym::FireEnemyBulletVariant5).size(),
              fired + (shot ? 1 : 0));
    if (!shot) continue;
    const auto call = CallsOf(k.fires).back();
    EXPECT_EQ(call.r[0], object_);
    EXPECT_EQ(call.r[1], 18u);
    EXPECT_EQ(call.r[2], 0x500000u);
    EXPECT_EQ(call.r[3], static_cast<uint32_t>(k.y));
    EXPECT_EQ(static_cast<uint32_t>(call.r[4]), static_cast<uint32_t>(k.first_word));
    // The aim double's answer has to reach the bullet unchanged.
    EXPECT_EQ(call.r[5], kAim);
    EXPECT_EQ(call.r[6], k.u);
    EXPECT_EQ(call.r[7], k.v);
  }
  // A unit already destroyed takes no more.
  EXPECT_EQ(Hit(5), 1u);
}

// ---- per library ------------------------------------------------------------

class FormationUnitLibraryTest : public FormationUnitTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member in GoogleTest, so it can be read here before the
  // WithParamInterface base is constructed.
  FormationUnitLibraryTest() : FormationUnitTest(*GetParam()) {}
};

// The parent's end signal where the library keeps it.
TEST_P(FormationUnitLibraryTest, EndSignal) {
  // The library named here takes its end signal from 15476, the others from 15472. The first poke
  // sets the word that this build must ignore, and the unit stays; the second sets the one it
  // obeys.
  const bool own_signal = std::string(GetParam()->library) == "orvane_sela_normal";
  Init();
  Poke<uint32_t>(parent_work_ + (own_signal ? 15472 : 15476), 1);
  Call(sym::FormationUnitUpdate, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 0u);
  Poke<uint32_t>(parent_work_ + (own_signal ? 15476 : 15472), 1);
  Call(sym::FormationUnitUpdate, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 112), 1u);
}

// Every library has a hit routine for the unit; the base library's last
// hit bursts the unit with the satellite's break-up, the common build's
// with its own.
TEST_P(FormationUnitLibraryTest, TheLastHitBreaksTheUnitUpInTheLibrarysWay) {
  // The base build must call FormationUnitBurst and each other build Group3bObjectDDestroy. Both
  // are doubles, so the test can also check that the other routine is not called.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  for (CodeSymbol s : {sym::Group3bObjectDDestroy, sym::StartObjectMotion}) RegisterRoutine(ThisImage(), s);
  SetWord(sym::NoFireTimer, 1);  // no last bullet in the common build
  Init(0, 1);
  SetWorkWord(kShield, 0);
  ASSERT_NE(ThisImage().RoutineOf(sym::FormationUnitHit), nullptr);
  EXPECT_EQ(Hit(1024), 0u);
  const CodeSymbol burst = base ? sym::FormationUnitBurst : sym::Group3bObjectDDestroy;
  const CodeSymbol other = base ? sym::Group3bObjectDDestroy : sym::FormationUnitBurst;
  ASSERT_EQ(CallsOf(burst).size(), 1u);
  EXPECT_EQ(CallsOf(burst)[0].r[0], work_);
  EXPECT_TRUE(CallsOf(other).empty());
  // The damage total sits at the same offset in each build, unlike the end signal.
  EXPECT_EQ(Peek<int32_t>(parent_work_ + 15368), 1024);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FormationUnitLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace formation_unit_tests
}  // namespace orvane::module
