// The parent-guided path follower: its init by mode and build, the hit
// forwarding, the release, the draw, the path as a frame timeline, the
// break-up and the three attack routines, with the mends for a full heap,
// a full collision list, a full release stack and a parent that has gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/guided_children_fixture.h"

namespace orvane::module::follower_tests {
namespace {

// Work-area words.
constexpr uint32_t kOwner = 0, kX = 4, kY = 8, kParentWork = 12, kSlot = 16, kPathStep = 18,
                   kPathSegment = 20, kSpeed = 24, kHeading = 28, kSpawnHeading = 32, kDiagonal = 36,
                   kFrameTimer = 40, kFramePeriod = 44, kFrame = 48, kPresetA = 56, kAge = 60,
                   kPresetC = 68, kShotTimer = 72, kShotPeriod = 76, kShotsLeft = 80,
                   kShotsPerBurst = 84, kFireAngle = 88, kPresetE = 92, kAimedSpeed = 96,
                   kBurstAimedSpeed = 100, kHitPoints = 104, kMaxHitPoints = 112, kTint = 116,
                   kHitFrames = 120, kLayer = 128, kSpawnCopy = 132, kMode = 144, kHitEntry = 148;
// The parent's words.
constexpr uint32_t kStrongest = 100, kStrongestHit = 136, kState = 168, kSlotDone = 180,
                   kFireEnable = 484, kAimedSpeedWord = 488, kBodyTint = 528, kTargets = 1076;

// One pixel in 16.16 fixed point. A position of 100 pixels is the word 0x640000, and the low 16
// bits hold the fraction of a pixel that slow movement builds up.
constexpr int32_t kPx = 0x10000;

// Drives the follower's routines one call at a time on the object and parent that GuidedChildTest
// sets up. Spawn words must be written before Init, because init copies them. Work words can be
// written only after it, because work_ is not known until then. A test that calls Init again has
// to set its work words again.
class FollowerTest : public GuidedChildTest {
 protected:
  explicit FollowerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : GuidedChildTest(build) {
    // Words 32 and 36 of the object hold its position. Init copies them to kX and kY, and from
    // then on the tests move the follower through the work area.
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 200 * kPx);
    // The bit above the low nine tells two uses of the word apart: kHeading keeps 0x1082 whole,
    // while kSpawnHeading is cut to 0x1082 & 0x1FF = 130.
    SetSpawnWord(136, 0x1000 | 130);  // heading word, as a whole
    // The slot is the upper half of this word, here 2. The low half is filler that would show up
    // in kSlot if init read the wrong half.
    SetSpawnWord(140, 2u << 16 | 0xBEEF);
    SetSpawnWord(144, 141);
    SetSpawnWord(164, 0x5A5A);
  }

  // The mode and the player-state byte go into the game block first, because init reads them from
  // there. work_ is then taken from object word 2304. It is 0 when the heap had no block, so a
  // test of that case must stay away from the work-word helpers.
  void Init(uint32_t mode = 0, uint8_t state_byte = 0) {
    Poke<uint32_t>(game_block_ + 84, mode);
    Poke<uint8_t>(game_block_ + 144, state_byte);
    Call(sym::Unit29_120_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Unit29_120_Update, object_); }
  void Draw() { Call(sym::Unit29_120_Draw, object_); }
  void Attack(CodeSymbol routine) { Call(routine, object_); }
  // Counts the EnlistObject calls since the last ClearCalls. The follower makes this call when it
  // leaves and when init gets no work area, so 0 means that it is still running.
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  void SetPos(int32_t x, int32_t y) {
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
  }
  // Every control point of both segments at one place: the curve is that point.
  void SetPathPoint(int32_t x, int32_t y) {
    // A segment takes 40 bytes of the parent's words, its four points at offsets 12, 28, 36 and
    // 44, each an x word followed by a y word. The second segment's points are therefore at 52,
    // 68, 76 and 84.
    for (uint32_t s = 0; s < 2; ++s) {
      for (uint32_t p : {12u, 28u, 36u, 44u}) {
        SetParentWord(p + 40 * s, static_cast<uint32_t>(x));
        SetParentWord(p + 40 * s + 4, static_cast<uint32_t>(y));
      }
    }
  }
};

// ---- init --------------------------------------------------------------------

TEST_F(FollowerTest, InitFillsWorkAreaEntryAndSlots) {
  // The seed is copied before Init and RandomDraw advances the copy, so the test can predict the
  // start frame and, further down, check that init drew exactly one number.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t frame = RandomDraw(seed, 5);
  Init(0, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 156u);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(100 * kPx));
  EXPECT_EQ(WorkWord(kY), static_cast<uint32_t>(200 * kPx));
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  EXPECT_EQ(Peek<int16_t>(work_ + kSlot), 2);
  EXPECT_EQ(Peek<uint16_t>(work_ + kPathStep), 0u);
  EXPECT_EQ(Peek<uint16_t>(work_ + kPathSegment), 0u);
  EXPECT_EQ(WorkWord(kSpeed), 16u);
  EXPECT_EQ(WorkWord(kHeading), 0x1000u | 130);
  EXPECT_EQ(WorkWord(kSpawnHeading), 130u);
  // Heading 130 lies in the second quarter of the 512-step circle, 128 to 255, and the middle of
  // that quarter is 128 + 64 = 192.
  EXPECT_EQ(WorkWord(kDiagonal), 192u);
  EXPECT_EQ(WorkWord(kFramePeriod), 4u);
  EXPECT_EQ(WorkWord(kFrameTimer), 0u);
  EXPECT_EQ(WorkWord(kFrame), frame);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(WorkWord(kPresetA), 128u);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kSpawnCopy), 0x5A5Au);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 140u);
  EXPECT_EQ(WorkWord(kMode), 0u);

  EXPECT_EQ(WorkWord(kHitEntry), Entry());
  ExpectHitArea(0, sym::Unit29_120_OnHit, 36, work_ + kX);
  ExpectSlots(sym::Unit29_120_Update, sym::Unit29_120_Draw, sym::Unit29_120_Release);
  // A follower that got its work area is not enlisted by init; that call belongs to the full-heap
  // path and to leaving.
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(FollowerTest, InitCopiesTheEntryWordIntoTheFirstNode) {
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
    const uint32_t entry = NewHitArea(1);
    Poke<uint32_t>(entry + 24, 0x77);
    entries_.push_back(entry);
    c.r3 = entry;
  });
  Init();
  EXPECT_EQ(Peek<uint32_t>(Node() + 64), 0x77u);
}

TEST_F(FollowerTest, InitSetsTheBurstsAndHitPointsByModeAndPlayerState) {
  // One expected outcome of init for a mode and a player-state byte. In modes 0 and 2 the byte
  // changes the hit points alone, by 1,600; in mode 1 it also turns single shots at period 5 into
  // bursts of five at period 2.
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t period, burst, preset_c, hit_points;
    CodeSymbol attack;
  };
  // The byte is tested for zero, not for a particular value: 3 in the last row gives the same
  // 9,728 hit points that mode 2 has with 1.
  const Row rows[] = {
      {0, 0, 1, 1, 0, 8896, sym::Unit29_120_AttackMode0},  {0, 1, 1, 1, 0, 10496, sym::Unit29_120_AttackMode0},
      {1, 0, 5, 1, 7, 8896, sym::Unit29_120_AttackMode1},  {1, 1, 2, 5, 7, 10496, sym::Unit29_120_AttackMode1},
      {2, 0, 2, 8, 7, 8128, sym::Unit29_120_AttackMode2},  {2, 3, 2, 8, 7, 9728, sym::Unit29_120_AttackMode2},
  };
  for (const Row& r : rows) {
    // Clearing the work-block map gives back the blocks taken by earlier rows, so that every Init
    // here finds a free one. The tests that call Init in a loop all depend on this.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    // The attack routine of the row before would otherwise still be in the slot and could pass for
    // one that init had just installed.
    Poke<uint32_t>(object_ + 72, 0);
    Init(r.mode, r.state);
    EXPECT_EQ(WorkWord(kShotPeriod), r.period) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(kShotsPerBurst), r.burst) << r.mode;
    EXPECT_EQ(WorkWord(kPresetC), r.preset_c) << r.mode;
    EXPECT_EQ(WorkWord(kPresetE), 2u) << r.mode;
    EXPECT_EQ(WorkWord(kHitPoints), r.hit_points) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(kMaxHitPoints), r.hit_points) << r.mode;
    // Mode 0 starts with the whole heading word as its fire angle, high bits included. The other
    // two modes start at 0 and take the heading when a burst begins.
    EXPECT_EQ(WorkWord(kFireAngle), r.mode == 0 ? (0x1000u | 130) : 0u) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.attack)) << r.mode;
  }
}

TEST_F(FollowerTest, ModeThreeOrMoreInstallsNoAttack) {
  Poke<uint32_t>(object_ + 72, 0);
  // No preset is written for a mode past 2, so the burst words and both hit-point words are
  // expected to hold the zeros of a fresh work area.
  Init(3, 1);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(WorkWord(kMaxHitPoints), 0u);
  EXPECT_EQ(WorkWord(kShotPeriod), 0u);
  EXPECT_EQ(WorkWord(kPresetE), 0u);
}

TEST_F(FollowerTest, SpawnDiagonalByQuarter) {
  // Both edges of the quarters are covered. Each heading gives the middle of its quarter: 383 lies
  // in 256 to 383 and gives 256 + 64 = 320, while 384 opens the next quarter and gives 448.
  const uint32_t rows[][2] = {{127, 64}, {128, 192}, {255, 192}, {256, 320}, {383, 320}, {384, 448}, {511, 448}};
  for (const auto& r : rows) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    // Bit 0x200 lies just above the circle of 512 and has to be dropped before the quarter is
    // chosen: 0x200 | 127 counts as 127 and gives 64.
    SetSpawnWord(136, 0x200 | r[0]);
    Init();
    EXPECT_EQ(WorkWord(kSpawnHeading), r[0]);
    EXPECT_EQ(WorkWord(kDiagonal), r[1]) << r[0];
  }
}

TEST_F(FollowerTest, FullHeapEnlistsTheFollowerWithoutWritingAWorkArea) {
  FillHeap();
  // The word is zeroed beforehand so that the check below sees what init left there and not an old
  // pointer.
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(entries_.empty());
  // Word 64 is the update slot. It stays 0, so no update is installed that would run without a
  // work area.
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
}

// Without a collision entry the follower lives on, unhittable; nothing is
// written through the missing entry, now or later.
TEST_F(FollowerTest, FullCollisionListLeavesTheFollowerWithoutEntry) {
  list_full_ = true;
  Init(2, 1);
  EXPECT_EQ(WorkWord(kHitEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_120_Update));
  EXPECT_EQ(WorkWord(kHitPoints), 9728u);
  // The path point is the follower's own position, which keeps the first update an ordinary one.
  // It leaves the age at 1, the value the break-up then has to count down.
  SetPathPoint(100 * kPx, 200 * kPx);
  Update();
  SetParentWord(kState, 1);
  Update();  // the age of 1 runs out
  Update();
  Call(sym::Unit29_120_Release, object_);
  // Release is called directly after the follower has already left, and the removal queue is still
  // empty: with kHitEntry at 0 there is nothing to push.
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// Outside the base build the init reads no player-state byte: the values
// of a byte that is not 0, and the third character's own hit points.
class FollowerBuildTest : public FollowerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FollowerBuildTest() : FollowerTest(*GetParam()) {}
};

// Init runs with a state byte of 0 in every build. The base build answers with the calm values,
// and the others give the values that the base build has for a byte that is not 0, apart from the
// hit points of the two Ambrel builds.
TEST_P(FollowerBuildTest, InitHitPointsAndBurstsOfTheBuild) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const uint32_t engaged[3] = {ambrel ? 13568u : 10496u, ambrel ? 11008u : 10496u, ambrel ? 12288u : 9728u};
  const uint32_t calm[3] = {8896, 8896, 8128};
  for (uint32_t mode = 0; mode < 3; ++mode) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Init(mode, 0);
    EXPECT_EQ(WorkWord(kHitPoints), base ? calm[mode] : engaged[mode]) << mode;
    if (mode == 1) {
      EXPECT_EQ(WorkWord(kShotPeriod), base ? 5u : 2u);
      EXPECT_EQ(WorkWord(kShotsPerBurst), base ? 1u : 5u);
    }
  }
}

// Which routines each library registers: the update but in the first
// character's normal style, the attacks for modes 1 and 2 only in the base
// build and that style (its direct shots), the mode-0 attack everywhere.
TEST_P(FollowerBuildTest, RegisteredVersions) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool direct = GetParam() == &kSelaNormalBuild;
  // RoutineOf gives null for a symbol that the library under test does not register, so each
  // comparison checks presence and absence alike.
  EXPECT_EQ(ThisImage().RoutineOf(sym::Unit29_120_Update) != nullptr, GetParam() != &kSelaNormalBuild);
  EXPECT_EQ(ThisImage().RoutineOf(sym::Unit29_120_AttackMode1) != nullptr, base || direct);
  EXPECT_EQ(ThisImage().RoutineOf(sym::Unit29_120_AttackMode2) != nullptr, base || direct);
  EXPECT_NE(ThisImage().RoutineOf(sym::Unit29_120_AttackMode0), nullptr);
  for (CodeSymbol s : {sym::Unit29_120_Init, sym::Unit29_120_Draw, sym::Unit29_120_OnHit,
                       sym::Unit29_120_Release, sym::Unit29_120_ReleaseTwin}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FollowerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- hit forwarding and release -------------------------------------------

TEST_F(FollowerTest, HitsGoToTheParentsStrongestHit) {
  Init();
  struct Row {
    int32_t strongest, damage;
    bool replaced;
  };
  for (const Row& r : {Row{100, 101, true}, Row{100, 100, true}, Row{100, 99, false}, Row{-5, -5, true}}) {
    SetParentWord(kStrongest, static_cast<uint32_t>(r.strongest));
    // Every word gets its own marker, so a copy that is partial or shifted shows up. The record is
    // 32 bytes long and ends at 136 + 32 = 168, which is the parent's state word; copying one word
    // too many would change the state.
    for (uint32_t k = 0; k < 32; k += 4) SetParentWord(kStrongestHit + k, 0xDEAD0000 | k);
    const uint32_t hit = Words({0x20, static_cast<uint32_t>(r.damage), 0x1234, 3, 4, 5, 6, 7});
    // The return value is 1 whether or not the hit replaced the record.
    EXPECT_EQ(Call<uint32_t>(sym::Unit29_120_OnHit, hit, 0u, work_), 1u);
    EXPECT_EQ(ParentWord(kStrongest), static_cast<uint32_t>(r.replaced ? r.damage : r.strongest)) << r.damage;
    for (uint32_t k = 0; k < 32; k += 4) {
      EXPECT_EQ(ParentWord(kStrongestHit + k), r.replaced ? Peek<uint32_t>(hit + k) : (0xDEAD0000 | k)) << k;
    }
  }
  // After four hits the follower's own hit points are still at their starting value.
  EXPECT_EQ(WorkWord(kHitPoints), 8896u);
}

TEST_F(FollowerTest, HitOfAFollowerWhoseParentHasGoneChangesNothing) {
  Init();
  FreeParent();
  // Written after the parent was freed, directly into its old work area. The hit of 50 would beat
  // this 5, so the value can survive only if OnHit notices that the parent has gone and leaves the
  // memory alone.
  SetParentWord(kStrongest, 5);
  const uint32_t hit = Words({0, 50, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::Unit29_120_OnHit, hit, 0u, work_), 1u);
  EXPECT_EQ(ParentWord(kStrongest), 5u);
}

class FollowerReleaseTest : public FollowerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FollowerReleaseTest() : FollowerTest(*GetParam()) {}
};

// Both addresses release the entry; a full stack (3,000 entries, 10,000 in
// the first character's normal style) still switches it off.
TEST_P(FollowerReleaseTest, ReleasePushesTheEntryOrSwitchesItOff) {
  const uint32_t bound = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  for (CodeSymbol release : {sym::Unit29_120_Release, sym::Unit29_120_ReleaseTwin}) {
    // An empty stack, one with a single place left, and a full one. With a bound of 3,000 the
    // counts are 0, 2,999 and 3,000, and only the last must leave the count as it is.
    for (uint32_t count : {0u, bound - 1, bound}) {
      std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
      Init();
      SetReleaseCount(count);
      Call(release, object_);
      // Word 8 of the entry is its on switch. It has to be cleared even when the push is refused,
      // since nothing else would then take the entry out of play.
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u) << count;
      EXPECT_EQ(ReleaseCount(), count < bound ? count + 1 : count) << count;
      if (count < bound) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), Entry());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FollowerReleaseTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- draw --------------------------------------------------------------------

class FollowerDrawTest : public FollowerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FollowerDrawTest() : FollowerTest(*GetParam()) {}
};

TEST_P(FollowerDrawTest, HeadAndBodyByHeadingAndSlot) {
  Init();
  // The offsets depend on the index, so a wrong head frame changes the expected position too. For
  // frame 16 they are -24 and 16. The draw adds 8 to x and takes 32 from y, which puts the head at
  // (84, 184) for a follower at (100, 200).
  for (uint32_t i = 0; i < 32; ++i) {
    Poke<int8_t>(Addr(sym::FollowerHeadOffsets) + 2 * i, static_cast<int8_t>(i - 40));
    Poke<int8_t>(Addr(sym::FollowerHeadOffsets) + 2 * i + 1, static_cast<int8_t>(i));
  }
  for (DataSymbol t : {sym::FollowerBodyOffsetsFirst, sym::FollowerBodyOffsetsOdd, sym::FollowerBodyOffsetsEven}) {
    // A body table has 33 pairs, for frames 0 to 32 of a half turn; the other half is drawn by
    // mirroring. All three tables get the same values here, so the sprite number alone tells which
    // body set a slot picks.
    for (uint32_t i = 0; i < 33; ++i) {
      Poke<int8_t>(Addr(t) + 2 * i, static_cast<int8_t>(i + 1));
      Poke<int8_t>(Addr(t) + 2 * i + 1, static_cast<int8_t>(-static_cast<int32_t>(i)));
    }
  }
  SetParentWord(kBodyTint, 0x123456);
  Poke<uint32_t>(object_ + 168, 150);
  Poke<uint32_t>(object_ + 184, 7);
  struct Row {
    uint32_t heading;
    int16_t slot;
    uint32_t head, body_first, body;
    bool mirrored;
  };
  // The head has 32 frames, to the nearest 16 steps of heading: (260 + 8) / 16 = 16. The body
  // turns in steps of 8: (260 + 4) / 8 = 33 is past the half turn, so frame 64 - 33 = 31 is drawn
  // mirrored. Heading 508 wraps round to frame 0 unmirrored, and bits above the circle are
  // ignored. Slot 0 has its own body set; other slots go by odd or even, -1 counting as odd.
  const Row rows[] = {
      {248, 0, 16, 14376, 31, false}, {260, 0, 16, 14376, 31, true},  {260, 2, 16, 14343, 31, true},
      {4, 1, 0, 14310, 1, false},     {4, -1, 0, 14310, 1, false},    {508, 4, 0, 14343, 0, false},
      {0x10000 | 120, 0, 8, 14376, 15, false},
  };
  for (const Row& r : rows) {
    drawn_.clear();
    SetWorkWord(kHeading, r.heading);
    Poke<int16_t>(work_ + kSlot, r.slot);
    const uint32_t counter = WordAt(sym::FrameTallies, 9);
    Draw();
    ASSERT_EQ(drawn_.size(), 2u);
    const DrawnSprite& head = drawn_[0];
    EXPECT_EQ(head.id, 15721u + r.head) << r.heading;
    EXPECT_EQ(head.x, 100 * kPx + (static_cast<int32_t>(r.head) - 40 + 8) * kPx);
    EXPECT_EQ(head.y, 200 * kPx + (static_cast<int32_t>(r.head) - 32) * kPx);
    EXPECT_EQ(head.layer, 156u);
    EXPECT_EQ(Header(head), 0x11000000u | 0x02060000u);
    // The tally rises by one for a draw, although two sprites were made.
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), counter + 1);
    const DrawnSprite& body = drawn_[1];
    EXPECT_EQ(body.id, r.body_first + r.body) << r.heading;
    const int32_t dx = static_cast<int32_t>(r.body + 1) * kPx;
    // Mirroring turns only the x offset round; the y offset is applied the same way on both sides.
    EXPECT_EQ(body.x, 100 * kPx + (r.mirrored ? -dx : dx)) << r.heading;
    EXPECT_EQ(body.y, 200 * kPx - static_cast<int32_t>(r.body) * kPx);
    EXPECT_EQ(body.layer, 157u);
    EXPECT_EQ(Header(body), 0x11000000u | (r.mirrored ? 0x04000000u : 0u)) << r.heading;
    EXPECT_EQ(Colour(body), 0x123456u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FollowerDrawTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(FollowerTest, DrawKeepsTheBodysColourOnceTheParentHasGone) {
  Init();
  SetParentWord(kBodyTint, 0x123456);
  FreeParent();
  Draw();
  ASSERT_EQ(drawn_.size(), 2u);
  // The body is still drawn, with the colour its sprite entry came with, because the tint would
  // have to be read from the freed parent.
  EXPECT_EQ(Colour(drawn_[1]), kEntryColour);
}

TEST_F(FollowerTest, DrawWithoutSpritesTouchesNothing) {
  Init();
  draw_fails_ = true;
  const uint32_t counter = WordAt(sym::FrameTallies, 9);
  Draw();
  // Both sprites are asked for even though the first request fails. Neither is written to, and the
  // tally does not rise.
  EXPECT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), counter);
}

// ---- the path ----------------------------------------------------------------

// The curve's control points go in as whole pixels plus 512 (rounded toward
// zero), with t = 8 × the step; the target is the point less 512, in 16.16.
TEST_F(FollowerTest, PathTargetFromTheCurve) {
  Init();
  std::vector<std::vector<uint32_t>> curves;
  // Stands in for the curve routine: r3 is t, r4 to r7 point to the four control points and r8 to
  // the result. The fixed answer (612, 500) less 512 makes the target (100, -12) pixels, whatever
  // the points are.
  RegisterRoutine(ThisImage(), sym::CubicBezierPoint, [this, &curves](PPCContext& c, uint8_t*) {
    std::vector<uint32_t> v{static_cast<uint32_t>(c.r3)};
    for (uint64_t p : {c.r4, c.r5, c.r6, c.r7}) {
      v.push_back(Peek<uint32_t>(static_cast<uint32_t>(p)));
      v.push_back(Peek<uint32_t>(static_cast<uint32_t>(p) + 4));
    }
    curves.push_back(v);
    Poke<uint32_t>(static_cast<uint32_t>(c.r8), 612);
    Poke<uint32_t>(static_cast<uint32_t>(c.r8) + 4, 500);
  });
  // The negative fractions show the rounding. 0xFFFE8000 is -1.5, which goes toward zero to -1 and
  // arrives as 511; rounding down would give 510. 0x18000 is 1.5 and arrives as 513.
  const uint32_t segment1[8] = {0x18000, 0xFFFE8000, 3 * kPx, 4 * kPx, 5 * kPx, 6 * kPx, 0xFFF90000, 8 * kPx};
  const uint32_t where[4] = {12, 28, 36, 44};
  for (uint32_t p = 0; p < 4; ++p) {
    SetParentWord(40 + where[p], segment1[2 * p]);
    SetParentWord(40 + where[p] + 4, segment1[2 * p + 1]);
  }
  Poke<uint16_t>(work_ + kPathSegment, 1);
  Poke<uint16_t>(work_ + kPathStep, 5);
  SetPos(150 * kPx, 0);
  angle_ = 77;
  Update();
  ASSERT_EQ(curves.size(), 1u);
  // First t = 8 × 5 = 40, then the x and y of the four points in order, each with 512 added.
  const std::vector<uint32_t> expected = {40, 513, 511, 515, 516, 517, 518, 505, 520};
  EXPECT_EQ(curves[0], expected);
  const auto angle = CallsOf(sym::AngleBetweenPoints);
  ASSERT_EQ(angle.size(), 1u);
  // The target is passed first and as a signed position: y is 500 - 512 = -12 pixels, above the
  // top of the screen.
  EXPECT_EQ(static_cast<uint32_t>(angle[0].r[0]), static_cast<uint32_t>(100 * kPx));
  EXPECT_EQ(static_cast<uint32_t>(angle[0].r[1]), static_cast<uint32_t>(-12 * kPx));
  EXPECT_EQ(WorkWord(kHeading), 77u);
  EXPECT_EQ(Peek<uint16_t>(work_ + kPathStep), 5u);  // 50 pixels off: held
}

// Each step is held until the follower is within 8 pixels (by the larger
// difference plus half the smaller) of its curve point; after step 15 of
// segment 1 it marks its slot done and leaves.
TEST_F(FollowerTest, PathTimelineToTheEnd) {
  Init();
  SetPathPoint(100 * kPx, 200 * kPx);
  angle_ = 256;  // straight up: 1 pixel a frame at speed 16
  SetPos(100 * kPx + 6 * kPx, 200 * kPx + 8 * kPx);  // 6 + 4 = 10 pixels
  Update();
  EXPECT_EQ(Peek<uint16_t>(work_ + kPathStep), 0u);
  SetPos(100 * kPx + 6 * kPx, 200 * kPx + 5 * kPx);  // 6 + 2 = 8 pixels, after the move 7
  uint32_t frames = 0;
  // Every update raises the step while the follower is on its point. The limit of 40 ends the loop
  // if it never leaves, and the frame count then fails the test.
  while (Enlisted() == 0 && frames < 40) {
    Update();
    ++frames;
    // Puts the follower back on the point after its move, so that no later step is held and the
    // count depends on the path alone.
    SetPos(100 * kPx, 200 * kPx);
  }
  // Two segments of 16 steps at one step a frame make 32 frames. The held frame before the loop
  // brings the age to 33.
  EXPECT_EQ(frames, 32u);
  // The parent has one done word for each slot, starting at 180; slot 2 is at 180 + 2 × 4 = 188.
  EXPECT_EQ(ParentWord(kSlotDone + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_EQ(WorkWord(kAge), 33u);
  EXPECT_EQ(Peek<uint16_t>(work_ + kPathSegment), 2u);
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_FALSE(scroll.empty());
  EXPECT_EQ(scroll[0].r[0], 1u);
  // The x word is passed both as the second and as the third argument, so the scroll works on the
  // position in place.
  EXPECT_EQ(scroll[0].r[1], work_ + kX);
  EXPECT_EQ(scroll[0].r[2], work_ + kX);
  EXPECT_EQ(scroll[0].r[3], work_ + kY);
}

TEST_F(FollowerTest, UpdateMovesAlongTheHeadingAndStepsTheFrames) {
  Init();
  // Far from the follower, so the path step is held and only the movement and the frames are seen.
  SetPathPoint(0, 0);
  SetWorkWord(kHeading, 0x200 | 64);
  SetWorkWord(kFrame, 15);
  SetPos(50 * kPx, 60 * kPx);
  Update();
  // x moves by the sine of the heading and y by the sine a quarter turn further on, 64 + 128 =
  // 192, each times the speed. Heading 0 therefore points down, 128 right and 256 up. The 0x200 in
  // the heading word has no effect.
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(50 * kPx + SineOf(64) * 16));
  EXPECT_EQ(WorkWord(kY), static_cast<uint32_t>(60 * kPx + SineOf(192) * 16));
  EXPECT_EQ(WorkWord(kFrame), 0u);  // past 15 back to 0
  EXPECT_EQ(WorkWord(kFrameTimer), 4u);
  SetWorkWord(kSpeed, 0);
  Update();
  EXPECT_EQ(WorkWord(kFrameTimer), 4u);  // the frames stand while it does not move
}

TEST_F(FollowerTest, TintFlashesOnOddHitFramesAndBlinksBelowAQuarter) {
  Init();  // 8,896 hit points: a quarter is 2,224
  SetPathPoint(0, 0);
  SetPos(300 * kPx, 300 * kPx);
  struct Row {
    uint32_t flags;
    int32_t hit_points;
    uint32_t frame_counter;
    uint32_t tint, hit_frames;
  };
  // The order of the rows matters, because the count of hit frames runs on from one to the next:
  // it goes to 1, 2 and 3 and then stands still. Flag 0x040 is not a hit, so that row blinks by
  // its hit points. In the third row a hit at 100 points still flashes, so the flash comes before
  // the blink. The limit is exclusive: 2,223 blinks and 2,224 does not.
  const Row rows[] = {
      {0x001, 8896, 0, 0xC0C000, 1}, {0x800, 8896, 0, 0x808080, 2}, {0x400, 100, 0, 0xC0C000, 3},
      {0x040, 100, 0, 0xFF1010, 3},  {0x000, 2223, 0x10, 0xFF1010, 3}, {0x000, 2224, 0, 0x808080, 3},
      {0x000, 2223, 0x02, 0x808080, 3},
  };
  for (const Row& r : rows) {
    Poke<uint32_t>(Node() + 20, r.flags);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(r.hit_points));
    SetWord(sym::StageFrameCounter, r.frame_counter);
    Update();
    EXPECT_EQ(WorkWord(kTint), r.tint) << r.flags << "/" << r.hit_points;
    EXPECT_EQ(WorkWord(kHitFrames), r.hit_frames) << r.flags;
    // The update clears the hit flags once it has used them; a flag left standing would count as a
    // new hit in every frame.
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
  }
}

// ---- break-up ------------------------------------------------------------------

// With an age of 13 the follower rides its layer for three frames (13, 7,
// 1, 0) and throws its pieces and effect on the fourth.
TEST_F(FollowerTest, BreakUpWaitsOutTheAgeThenThrowsPiecesAndEffect) {
  Init(0, 1);
  SetPos(40 * kPx, 50 * kPx);
  SetWorkWord(kAge, 13);
  SetParentWord(kState, 1);
  for (uint32_t k = 0; k < 4; ++k) SetParentWord(kTargets + 4 * k, 0x100 + k);
  Poke<uint32_t>(object_ + 12, 1);
  Poke<int32_t>(object_ + 172, -1);
  Poke<uint32_t>(object_ + 168, 150);
  Poke<uint32_t>(object_ + 184, 4);
  // The age falls by 6 a frame and stops at 0: 13, 7, 1, and then 0 instead of -5. An older
  // follower thus waits longer before it breaks up.
  for (uint32_t age : {7u, 1u, 0u}) {
    // Cleared each time to show that the plain tint is written in every waiting frame.
    SetWorkWord(kTint, 0);
    Update();
    EXPECT_EQ(WorkWord(kAge), age);
    EXPECT_EQ(WorkWord(kTint), 0x808080u);
    EXPECT_TRUE(pieces_.empty());
  }
  EXPECT_EQ(CallsOf(sym::ApplyLayerScroll).size(), 3u);
  // Taken after the waiting frames and just before the one that throws, so the check below allows
  // that frame a single draw. The number is multiplied by 8 to give an angle on the circle of 512.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t angle = 8 * RandomDraw(seed, 63);
  Update();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  ASSERT_EQ(pieces_.size(), 2u);
  EXPECT_EQ(pieces_[0].kind, 5u);
  EXPECT_EQ(pieces_[0].parameter, 102u);
  EXPECT_EQ(pieces_[0].x, 40 * kPx);
  EXPECT_EQ(pieces_[0].y, 50 * kPx);
  EXPECT_EQ(Peek<uint32_t>(pieces_[0].record + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[0].record + 144), 1u);
  EXPECT_EQ(pieces_[1].kind_word, 5u);
  EXPECT_EQ(pieces_[1].parameter_word, 102u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[1].record + 144), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[1].record + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(pieces_[1].record + 112), 4u);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), 1u);
  // The first piece is the one that gets the parent's four target words. The second gets none and
  // flies off at speed 12 at the random angle instead.
  const uint32_t expected_target[6] = {pieces_[0].record, 1, 0x100, 0x101, 0x102, 0x103};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(target[0].r[k], expected_target[k]) << k;
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 1u);
  EXPECT_EQ(velocity[0].r[0], pieces_[1].record);
  EXPECT_EQ(velocity[0].r[1], 12u);
  EXPECT_EQ(velocity[0].r[2], angle);
  ASSERT_EQ(effects_.size(), 1u);
  EXPECT_EQ(effects_[0].kind, 3u);
  EXPECT_EQ(effects_[0].parameter, 153u);
  EXPECT_EQ(effects_[0].kind_word, 3u);
  EXPECT_EQ(effects_[0].parameter_word, 153u);
  EXPECT_EQ(effects_[0].x, 40 * kPx);
  EXPECT_EQ(Peek<uint32_t>(effects_[0].record + 16), 1u);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_EQ(ParentWord(kSlotDone + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(FollowerTest, BreakUpScoresForStateTwoAndSkipsTheEffectInModeOneWithATarget) {
  struct Row {
    uint32_t mode, state, first_target;
    bool effect, score;
  };
  // The score depends on the parent's state alone, 2 in the first and third rows. The effect is
  // left out only when mode 1 and a first target that is not 0 come together; mode 2 with the same
  // target still shows it.
  const Row rows[] = {
      {0, 2, 0, true, true}, {1, 1, 5, false, false}, {1, 2, 0, true, true}, {2, 1, 5, true, false}};
  for (const Row& r : rows) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    effects_.clear();
    ClearCalls();
    Init(r.mode, 1);
    SetParentWord(kState, r.state);
    SetParentWord(kTargets, r.first_target);
    // One update is enough here: the follower was never updated, its age is 0, and so there are no
    // frames to wait out.
    Update();
    EXPECT_EQ(effects_.size(), r.effect ? 1u : 0u) << r.mode << "/" << r.state;
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), r.score ? 1u : 0u) << r.mode << "/" << r.state;
    if (r.score) {
      EXPECT_EQ(score[0].r[0], object_);
      // The score call is handed the parent's copy of the strongest hit, the record that OnHit
      // keeps up to date, not a record of the follower's own.
      EXPECT_EQ(score[0].r[1], parent_work_ + kStrongestHit);
      EXPECT_EQ(score[0].r[2], 13450u);
    }
  }
}

// The angle of the second piece is drawn whether or not the pool had a
// record; the setters get the 0 and no record is written.
TEST_F(FollowerTest, BreakUpWithAFullPoolDrawsTheSameNumbers) {
  Init();
  SetParentWord(kState, 1);
  pool_full_ = true;
  effects_full_ = true;
  uint32_t seed = WordAt(sym::RandomSeed);
  // Only the advance of the seed matters here, so the number itself is dropped.
  RandomDraw(seed, 63);
  Update();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // The fixture lists requests and not successes: both pieces were asked for although neither got
  // a record.
  EXPECT_EQ(pieces_.size(), 2u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// A parent that has gone breaks the follower up as a plain break-up: no
// target link, no score and nothing written into the old work area.
TEST_F(FollowerTest, ReleasedParentBreaksTheFollowerUpWithoutTouchingIt) {
  Init(0, 1);
  // State 2 would bring a score if the parent were still there, so the empty list of score calls
  // below shows that the state was not read from the freed parent.
  SetParentWord(kState, 2);
  FreeParent();
  SetParentWord(kSlotDone + 8, 0x55);
  Update();
  EXPECT_EQ(pieces_.size(), 2u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_EQ(effects_.size(), 1u);
  EXPECT_EQ(ParentWord(kSlotDone + 8), 0x55u);
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// The slot comes from the spawn words: one outside the parent's table of 76
// marks nothing when the follower leaves.
TEST_F(FollowerTest, SlotOutsideTheParentsTableMarksNothing) {
  for (int16_t slot : {int16_t{-1}, int16_t{76}}) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetSpawnWord(140, static_cast<uint32_t>(static_cast<uint16_t>(slot)) << 16);
    Init();
    SetParentWord(kState, 1);
    // The two marked words are where an unchecked slot would write: -1 lands on 180 - 4 = 176, and
    // 76 on 180 + 76 × 4 = 484, the parent's fire switch.
    SetParentWord(kSlotDone - 4, 0x66);
    SetParentWord(kFireEnable, 0x77);
    Update();
    EXPECT_EQ(ParentWord(kSlotDone - 4), 0x66u) << slot;
    EXPECT_EQ(ParentWord(kFireEnable), 0x77u) << slot;
  }
}

// ---- attacks -------------------------------------------------------------------

TEST_F(FollowerTest, ModeTwoBurstTimeline) {
  Init(2, 1);
  SetPos(100 * kPx, 150 * kPx);
  SetWorkWord(kHeading, 100);
  Attack(sym::Unit29_120_AttackMode2);
  EXPECT_EQ(WorkWord(kShotsLeft), 0u);  // fire not enabled
  SetParentWord(kFireEnable, 1);
  // This call only starts the burst: it loads the eight shots and copies the heading as the fire
  // angle. The first pair comes with the next call.
  Attack(sym::Unit29_120_AttackMode2);
  EXPECT_EQ(WorkWord(kShotsLeft), 8u);
  EXPECT_EQ(WorkWord(kFireAngle), 100u);
  SetWorkWord(kHeading, 110);
  std::vector<uint32_t> fired_at;
  for (uint32_t call = 1; call <= 22; ++call) {
    const size_t before = shots_.size();
    Attack(sym::Unit29_120_AttackMode2);
    if (shots_.size() > before) fired_at.push_back(call);
  }
  // The period of 2 puts two idle calls between shots, so they come every third call, and the
  // eighth pair falls on call 1 + 7 × 3 = 22.
  const std::vector<uint32_t> expected = {1, 4, 7, 10, 13, 16, 19, 22};
  EXPECT_EQ(fired_at, expected);
  ASSERT_EQ(shots_.size(), 16u);
  const uint32_t a = 102;  // turned toward the heading by 2
  // The pair leaves from both sides of the follower, at right angles to the fire angle. A speed of
  // 16 is one pixel a frame, so the factor 192 sets each shot 12 pixels out.
  const int32_t ox = SineOf(a + 128) * 192, oy = SineOf(a + 256) * 192;
  EXPECT_EQ(shots_[0].address, Addr(sym::FireEnemyBulletChecked));
  EXPECT_EQ(shots_[0].shooter, object_);
  EXPECT_EQ(shots_[0].kind, 45u);
  EXPECT_EQ(shots_[0].x, 100 * kPx + ox);
  EXPECT_EQ(shots_[0].y, 150 * kPx + oy);
  EXPECT_EQ(shots_[0].speed, -20);
  EXPECT_EQ(shots_[0].angle, a + 128);
  EXPECT_EQ(shots_[0].words[0], 0u);
  EXPECT_EQ(shots_[1].x, 100 * kPx - ox);
  EXPECT_EQ(shots_[1].y, 150 * kPx - oy);
  // 102 - 128 is below zero. The angle is expected as the wrapped 32-bit word and is not brought
  // back into the range 0 to 511.
  EXPECT_EQ(shots_[1].angle, a - 128);
  // Each pair is one step slower than the one before: -20 for the first, and -20 + 7 = -13 for the
  // eighth.
  EXPECT_EQ(shots_[15].speed, -13);
  EXPECT_EQ(WorkWord(kShotsLeft), 0u);
  // The fire angle ends exactly on the heading and does not swing past it.
  EXPECT_EQ(WorkWord(kFireAngle), 110u);
  Attack(sym::Unit29_120_AttackMode2);  // the next burst starts at once
  EXPECT_EQ(WorkWord(kShotsLeft), 8u);
}

TEST_F(FollowerTest, ModeOneFiresOnlyFromEvenSlots) {
  for (int16_t slot : {int16_t{1}, int16_t{0}}) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    shots_.clear();
    SetSpawnWord(140, static_cast<uint32_t>(static_cast<uint16_t>(slot)) << 16);
    Init(1, 0);
    SetParentWord(kFireEnable, 1);
    SetWorkWord(kHeading, 0);
    // Thirty calls are far more than a period of 5 needs, so an empty list for slot 1 means that
    // it never fires, not that it has yet to.
    for (int call = 0; call < 30; ++call) Attack(sym::Unit29_120_AttackMode1);
    if (slot == 1) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    ASSERT_FALSE(shots_.empty());
    EXPECT_EQ(shots_[0].kind, 34u);
    EXPECT_EQ(shots_[0].speed, -12);
    EXPECT_EQ(shots_[0].x - 100 * kPx, SineOf(128) * 128);
  }
}

TEST_F(FollowerTest, ModeZeroStartsBurstsFromEveryThirdSlotBelow112Pixels) {
  struct Row {
    int16_t slot;
    int32_t y;
    bool starts;
  };
  // Negative slots follow the same rule, as -3 leaves no remainder and -1 does. The last two rows
  // fix the height limit, which is inclusive: 111 pixels is too high, 112 will do.
  const Row rows[] = {{3, 150, true},  {6, 150, true},  {-3, 150, true}, {0, 150, true}, {1, 150, false},
                      {2, 150, false}, {4, 150, false}, {5, 150, false}, {-1, 150, false}, {3, 111, false},
                      {3, 112, true}};
  for (const Row& r : rows) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetSpawnWord(140, static_cast<uint32_t>(static_cast<uint16_t>(r.slot)) << 16);
    Init(0, 1);
    SetParentWord(kFireEnable, 1);
    SetParentWord(kAimedSpeedWord, static_cast<uint32_t>(-33));
    SetPos(0, r.y * kPx);
    Attack(sym::Unit29_120_AttackMode0);
    EXPECT_EQ(WorkWord(kShotsLeft), r.starts ? 1u : 0u) << r.slot << "/" << r.y;
    // The parent's speed is copied for every third slot even when the follower is too high to
    // start. The copy for the burst is made only when one begins, so the row at 111 pixels has the
    // first word but not the second.
    EXPECT_EQ(WorkWord(kAimedSpeed), r.slot % 3 == 0 ? static_cast<uint32_t>(-33) : 0u) << r.slot;
    EXPECT_EQ(WorkWord(kBurstAimedSpeed), r.starts ? static_cast<uint32_t>(-33) : 0u) << r.slot;
  }
}

TEST_F(FollowerTest, ModeZeroRaisesBothLoadWordsOnEveryCall) {
  Init(0, 1);
  SetWord(sym::FrameTallies, 5, 16);
  SetWord(sym::ArrivalMarkerCounter, 7);
  Attack(sym::Unit29_120_AttackMode0);
  Attack(sym::Unit29_120_AttackMode0);
  // Each call adds 10 to both words, 5 + 2 × 10 = 25 and 7 + 2 × 10 = 27, although fire is not
  // enabled and slot 2 never starts a burst in this mode.
  EXPECT_EQ(WordAt(sym::FrameTallies, 16), 25u);
  EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 27u);
}

class FollowerAimedTest : public FollowerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FollowerAimedTest() : FollowerTest(*GetParam()) {}
};

// The base build softens mode 0 while the player-state byte is 0 (five
// calls more between shots and a fixed speed) and fires with the height
// rule; the others fire by the no-fire word alone at the parent's speed,
// the first character's normal module straight from the pool with the
// parent's words 8 bytes further on.
TEST_P(FollowerAimedTest, ModeZeroShotsByBuildAndPlayerState) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool direct = GetParam() == &kSelaNormalBuild;
  const uint32_t words = direct ? 8 : 0;
  for (uint8_t state : {uint8_t{0}, uint8_t{1}}) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    shots_.clear();
    SetSpawnWord(140, 0);
    Init(0, state);
    SetParentWord(kFireEnable + words, 1);
    SetParentWord(kAimedSpeedWord + words, static_cast<uint32_t>(-33));
    SetPos(7 * kPx, 150 * kPx);
    aim_ = 300;
    Attack(sym::Unit29_120_AttackMode0);  // starts a burst of one
    Attack(sym::Unit29_120_AttackMode0);  // fires
    ASSERT_EQ(shots_.size(), 1u) << int(state);
    const bool calm = base && state == 0;
    EXPECT_EQ(shots_[0].address, Addr(base     ? sym::FireEnemyBulletChecked
                                      : direct ? sym::AllocBullet
                                               : sym::FireEnemyBulletNoHeight));
    if (direct) {
      EXPECT_EQ(shots_[0].shooter, object_);
      EXPECT_EQ(shots_[0].words[0], 0u);  // nothing but the shooter in the template
    }
    EXPECT_EQ(shots_[0].kind, 20u);
    EXPECT_EQ(shots_[0].x, 7 * kPx);
    EXPECT_EQ(shots_[0].speed, calm ? -25 : -33) << int(state);
    EXPECT_EQ(shots_[0].angle, 300u);
    EXPECT_EQ(WorkWord(kFireAngle), 300u);
    // Mode 0 has a period of 1, which the timer takes after the shot; the calm base build adds its
    // five calls and gets 6.
    EXPECT_EQ(WorkWord(kShotTimer), calm ? 6u : 1u) << int(state);
    EXPECT_EQ(WorkWord(kShotsLeft), 0u);
    const auto aim = CallsOf(sym::AimAngleToPlayer);
    ASSERT_EQ(aim.size(), 1u);
    EXPECT_EQ(aim[0].r[0], object_);
    EXPECT_EQ(aim[0].r[2], static_cast<uint32_t>(150 * kPx));
    // Empties the recorded calls so that the second pass finds only its own single aim.
    ClearCalls();
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, FollowerAimedTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The first character's normal module's pairs: straight from the pool at
// any height, held back by the no-fire word alone, nothing copied into a
// pool that had no entry; the parent's fire switch 8 bytes further on.
class FollowerDirectTest : public FollowerTest {
 protected:
  FollowerDirectTest() : FollowerTest(kSelaNormalBuild) {}
};

TEST_F(FollowerDirectTest, PairsFireStraightFromThePool) {
  // taken counts the requests to the bullet pool and copied the templates written into an entry.
  // With a full pool both shots of the pair are still requested, 2, but nothing is written, 0. The
  // no-fire word stops the pair before the pool is asked.
  struct Row {
    std::string name;
    CodeSymbol attack;
    uint32_t mode, no_fire;
    bool full;
    uint32_t kind;
    size_t taken, copied;
  };
  const std::vector<Row> rows = {
      {"SideShotsA", sym::Unit29_120_AttackMode2, 2, 0, false, 45, 2, 2},
      {"SideShotsB", sym::Unit29_120_AttackMode1, 1, 0, false, 34, 2, 2},
      {"NoFire", sym::Unit29_120_AttackMode2, 2, 1, false, 45, 0, 0},
      {"PoolFull", sym::Unit29_120_AttackMode2, 2, 0, true, 45, 2, 0},
  };
  for (const Row& row : rows) {
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    shots_.clear();
    ClearCalls();
    SetSpawnWord(140, 0);
    Init(row.mode, 0);
    // The switch is off at the usual offset and on 8 bytes further. Code that read the usual place
    // would start no burst, and the rows that expect shots would fail.
    SetParentWord(kFireEnable, 0);
    SetParentWord(kFireEnable + 8, 1);
    SetPos(100 * kPx, 20 * kPx);  // high up: the base's height rule would hold a checked shot
    SetWord(sym::NoFireTimer, row.no_fire);
    bullets_full_ = row.full;
    SetWorkWord(kHeading, 0);
    Attack(row.attack);  // starts the burst
    Attack(row.attack);  // fires
    EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty()) << row.name;
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), row.taken) << row.name;
    EXPECT_EQ(CallsOf(sym::CopyBulletTemplate).size(), row.copied) << row.name;
    if (row.taken) {
      EXPECT_EQ(shots_[0].kind, row.kind) << row.name;
      // With the fire angle at 0 the y offset uses the sine of half a turn, so the shots leave
      // level with the follower; the mode's distance shows in x.
      EXPECT_EQ(shots_[0].y, 20 * kPx + SineOf(256) * (row.mode == 2 ? 192 : 128)) << row.name;
      EXPECT_EQ(shots_[0].angle, 128u) << row.name;
    }
    if (row.copied) {
      EXPECT_EQ(shots_[1].shooter, object_) << row.name;
      EXPECT_EQ(shots_[1].words[0], 0u) << row.name;
    }
  }
  SetWord(sym::NoFireTimer, 0);
  bullets_full_ = false;
}

// A shot that comes due above 112 pixels is counted and not fired.
TEST_F(FollowerTest, ModeZeroCountsAShotAboveTheHeight) {
  Init(0, 1);
  SetParentWord(kFireEnable, 1);
  SetPos(0, 150 * kPx);
  Attack(sym::Unit29_120_AttackMode0);
  // The move up comes after the burst has begun, so the height is tested again when the shot falls
  // due and not just at the start.
  SetPos(0, 100 * kPx);
  Attack(sym::Unit29_120_AttackMode0);
  EXPECT_TRUE(shots_.empty());
  // The burst of one is used up without a shot. If the shot were kept instead, it would go off as
  // soon as the follower came back below the limit.
  EXPECT_EQ(WorkWord(kShotsLeft), 0u);
  // The height is checked before the aim, so a shot that is held back does not compute an angle to
  // the player.
  EXPECT_TRUE(CallsOf(sym::AimAngleToPlayer).empty());
}

}  // namespace
}  // namespace orvane::module::follower_tests
