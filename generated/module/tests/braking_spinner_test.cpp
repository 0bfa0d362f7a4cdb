// The braking spinner: its init per build, the hit routine and release, the
// draw per build, and its update as frame timelines (braking, the mode-2
// shots, the field, the flash), the end requests and the break-up, with
// the mends for a full heap, a full collision list, a full release stack
// and a parent that has gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/guided_children_fixture.h"

namespace orvane::module::spinner_tests {
namespace {

// Work-area words.
constexpr uint32_t kParentWork = 0, kOwner = 4, kX = 8, kY = 12, kSpawnX = 16, kSpawnY = 20, kSpeed = 24,
                   kHeading = 28, kSpawnHeading = 36, kRandomWord = 44, kPresetA = 52, kFrameTimer = 56,
                   kFramePeriod = 60, kFrame = 64, kPresetB = 72, kPresetC = 76, kTint = 80, kHitFrames = 84,
                   kInField = 88, kLayer = 92, kHitEntry = 100, kFireDelay = 104, kTurnRate = 120,
                   kTurnDelay = 132, kTurnDelayCopy = 136, kBraking = 144, kLastHit = 172, kMode = 176;
// The parent's words.
constexpr uint32_t kEndRequest = 4360, kTargets = 4368;

// Positions are fixed point with 16 fraction bits, so 120 * kPx is 0x780000. The largest position
// used here, 384 * kPx, still fits an int32_t.
constexpr int32_t kPx = 0x10000;

// Tests put the launch words in the object, run the init, then step the update and read the work
// area through `work_`. Values meant to pass through the init must be set before Init(); work
// words poked directly must be set after it, or the init overwrites them.
class SpinnerTest : public GuidedChildTest {
 protected:
  // The init copies +32 and +36 to both the current and the spawn position. The word at +12 starts
  // at 1, so a test can tell an init that completed (it becomes 0) from one that gave up (it stays
  // 1).
  explicit SpinnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : GuidedChildTest(build) {
    Poke<int32_t>(object_ + 32, 120 * kPx);
    Poke<int32_t>(object_ + 36, 300 * kPx);
    Poke<uint32_t>(object_ + 12, 1);
    Launch(30, 256, 1);
  }

  // The init copies these three words to kSpeed, kHeading and kTurnRate, so a call after Init()
  // changes nothing until the next one.
  void Launch(int32_t speed, uint32_t heading, int32_t turn_rate) {
    SetSpawnWord(136, static_cast<uint32_t>(speed));
    SetSpawnWord(140, heading);
    SetSpawnWord(144, static_cast<uint32_t>(turn_rate));
  }
  // Can be called repeatedly in one test: the block map is zeroed first, so earlier work areas
  // don't use up the heap. `work_` is fetched again each time, because the WorkWord checks must
  // follow the area this init took.
  void Init(uint32_t mode = 0) {
    Poke<uint32_t>(game_block_ + 84, mode);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Call(sym::Unit29_122_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // The work area as the init leaves it, for the libraries whose own init
  // is not built.
  void SetUpByHand(uint32_t mode, int32_t fire_delay) {
    // Speed, heading and turn rate come from the same object words the init would copy, so
    // Launch() still has to run first. The spinner starts out braking, as after a real init. The
    // position is not set here; a test that depends on it calls SetPos().
    SetWorkWord(kParentWork, parent_work_);
    SetWorkWord(kOwner, object_);
    SetWorkWord(kSpeed, Peek<uint32_t>(object_ + 136));
    SetWorkWord(kHeading, Peek<uint32_t>(object_ + 140));
    SetWorkWord(kTurnRate, Peek<uint32_t>(object_ + 144));
    SetWorkWord(kLayer, 1);
    SetWorkWord(kBraking, 1);
    SetWorkWord(kMode, mode);
    SetWorkWord(kFireDelay, static_cast<uint32_t>(fire_delay));
    entries_.push_back(NewHitArea(1));
    SetWorkWord(kHitEntry, Entry());
  }
  void Update() { Call(sym::Unit29_122_Update, object_); }
  // Counts every enlistment since the calls were last cleared, so in a loop without ClearCalls()
  // the number carries over from row to row. The tests read 1 as the spinner having ended exactly
  // once.
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  // Changes only the current position, not the spawn one. Timelines call it before each update to
  // undo the last frame's movement, so that leaving the field can't end the spinner halfway
  // through.
  void SetPos(int32_t x, int32_t y) {
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
  }
  // The game block's end word of a player, where the build keeps it.
  void SetPlayerEnd(uint32_t player, uint32_t value) {
    // The two players' blocks sit at offsets that differ by build, but the end word is at +12 in
    // both.
    const BuildDescriptor& b = Build();
    Poke<uint32_t>(game_block_ + (player == 0 ? b.player_block_a : b.player_block_b) + 12, value);
  }
};

// ---- init, hit, release ----------------------------------------------------

TEST_F(SpinnerTest, InitFillsWorkAreaEntryAndSlots) {
  // The bit above the low 16 shows that the heading is copied as a whole word, not masked or cut
  // to a halfword, and the negative turn rate that the sign survives.
  Launch(33, 0x10000 | 270, -2);
  uint32_t seed = WordAt(sym::RandomSeed);
  for (int k = 0; k < 2; ++k) seed = seed * 1103515245u + 12345u;  // the first draw is dropped
  // The low three bits of the seed's upper half give 0 to 7. The seed check further down also pins
  // the number of draws at exactly two.
  const uint32_t random_word = (seed >> 16) & 7;
  Init(0);
  ASSERT_NE(work_, 0u);
  // 180 is the first offset past kMode, the last work word named above (176 + 4).
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 180u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0u);
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(120 * kPx));
  EXPECT_EQ(WorkWord(kSpawnX), static_cast<uint32_t>(120 * kPx));
  EXPECT_EQ(WorkWord(kY), static_cast<uint32_t>(300 * kPx));
  EXPECT_EQ(WorkWord(kSpawnY), static_cast<uint32_t>(300 * kPx));
  EXPECT_EQ(WorkWord(kSpeed), 33u);
  EXPECT_EQ(WorkWord(kHeading), 0x10000u | 270);
  EXPECT_EQ(WorkWord(kSpawnHeading), 0x10000u | 270);
  EXPECT_EQ(WorkWord(kTurnRate), static_cast<uint32_t>(-2));
  EXPECT_EQ(WorkWord(kRandomWord), random_word);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(WorkWord(kPresetA), 2u);
  EXPECT_EQ(WorkWord(kPresetB), 1024u);
  EXPECT_EQ(WorkWord(kPresetC), 1024u);
  EXPECT_EQ(WorkWord(kBraking), 1u);
  EXPECT_EQ(WorkWord(kFramePeriod), 0u);
  EXPECT_EQ(WorkWord(kTurnDelay), 0u);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kFireDelay), 0u);
  EXPECT_EQ(WorkWord(kMode), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 168), 130u);

  EXPECT_EQ(WorkWord(kHitEntry), Entry());
  ExpectHitArea(21, sym::Unit29_122_OnHit, 3, work_ + kX);
  EXPECT_EQ(Peek<uint32_t>(Node() + 24), 61u);
  ExpectSlots(sym::Unit29_122_Update, sym::Unit29_122_Draw, sym::Unit29_122_Release);
  EXPECT_EQ(Enlisted(), 0u);
}

// The slot at +2304 is zeroed and the mode set by hand, and the init is called directly: the
// Init() helper would clear the block map and the heap would no longer be full. The word at +12
// keeps the constructor's 1, and no collision entry is taken for a spinner that has no work area.
TEST_F(SpinnerTest, FullHeapEnlistsTheSpinnerWithoutWritingAWorkArea) {
  Poke<uint32_t>(object_ + 2304, 0);
  Poke<uint32_t>(game_block_ + 84, 2);
  FillHeap();
  Call(sym::Unit29_122_Init, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 1u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(entries_.empty());
}

// Without a collision entry the spinner flies on, unhittable; its update,
// break-up and release touch no entry.
TEST_F(SpinnerTest, FullCollisionListLeavesTheSpinnerWithoutEntry) {
  list_full_ = true;
  Init(2);
  EXPECT_EQ(WorkWord(kHitEntry), 0u);
  Update();
  // The first update flies with mode 2; this request sends the second into the break-up. Each path
  // has to cope with a zero kHitEntry, and the release that follows must neither push anything nor
  // enlist the spinner a second time.
  SetParentWord(kEndRequest, 1);
  Update();
  Call(sym::Unit29_122_Release, object_);
  EXPECT_EQ(ReleaseCount(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// The hit's eighth word, at byte 28, is the one kept. The 5000 in the second word must have no
// effect, and the speed stays at the launch value of 30.
TEST_F(SpinnerTest, HitOnlyKeepsTheHitsLastWord) {
  Init();
  const uint32_t hit = Words({0, 5000, 0, 0, 0, 0, 0, 0x99});
  EXPECT_EQ(Call<uint32_t>(sym::Unit29_122_OnHit, hit, 0u, work_), 1u);
  EXPECT_EQ(WorkWord(kLastHit), 0x99u);
  EXPECT_EQ(WorkWord(kSpeed), 30u);
}

class SpinnerBuildTest : public SpinnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpinnerBuildTest() : SpinnerTest(*GetParam()) {}
  // Compares addresses, not contents, so it relies on AllBuilds() listing the very descriptor
  // objects named in these tests.
  bool Is(const BuildDescriptor& a, const BuildDescriptor& b) { return GetParam() == &a || GetParam() == &b; }
};

// The base build waits 14 frames before the mode-2 shots, the second and
// third characters' libraries 8; the first character's normal style and
// the fourth character's libraries have inits of their own, and those and
// the third character's libraries have updates of their own.
TEST_P(SpinnerBuildTest, InitFireDelayAndRegisteredVersions) {
  // A null RoutineOf means that the library has no such routine registered here. Init and update
  // are checked separately because the two sets differ: only the first character's normal style is
  // in both.
  const bool own_init = GetParam() == &kSelaNormalBuild || Is(kVostikRuzareraBuild, kVostikNormalBuild);
  const bool own_update = GetParam() == &kSelaNormalBuild || Is(kAmbrelRuzareraBuild, kAmbrelNormalBuild);
  EXPECT_EQ(ThisImage().RoutineOf(sym::Unit29_122_Init) == nullptr, own_init);
  EXPECT_EQ(ThisImage().RoutineOf(sym::Unit29_122_Update) == nullptr, own_update);
  for (CodeSymbol s : {sym::Unit29_122_Draw, sym::Unit29_122_OnHit, sym::Unit29_122_Release,
                       sym::Unit29_122_ReleaseTwin, sym::Unit29_122_BreakUp}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  // The loop below calls the init, so it can only run where one is registered.
  if (own_init) return;
  for (uint32_t mode : {0u, 1u, 2u}) {
    Init(mode);
    EXPECT_EQ(WorkWord(kFireDelay), mode == 2 ? (GetParam() == &kSelaRuzareraBuild ? 14u : 8u) : 0u) << mode;
  }
}

// The queue holds `bound` entries, in slots 0 to bound - 1. With a bound of 3000, a count of 2999
// fills slot 2999 and becomes 3000; at 3000 nothing is pushed and the count stays. The entry's
// word at +8 is set to 1 beforehand and must be 0 afterwards in either case, so a full queue still
// leaves the entry switched off.
TEST_P(SpinnerBuildTest, ReleasePushesTheEntryOrSwitchesItOff) {
  const uint32_t bound = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  // Every library has this init's layout; the work area is set up by hand
  // where the library's own init is not built.
  for (CodeSymbol release : {sym::Unit29_122_Release, sym::Unit29_122_ReleaseTwin}) {
    for (uint32_t count : {0u, bound - 1, bound}) {
      const uint32_t entry = NewHitArea(1);
      Poke<uint32_t>(entry + 8, 1);
      SetWorkWord(kHitEntry, entry);
      SetReleaseCount(count);
      Call(release, object_);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u) << count;
      EXPECT_EQ(ReleaseCount(), count < bound ? count + 1 : count) << count;
      if (count < bound) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, count), entry);
      }
    }
  }
}

// The third character's libraries draw ids 13320 + f and 13336, the fourth
// character's 13299 + f and 13315.
TEST_P(SpinnerBuildTest, DrawsTheBodyTwiceAndTheHalo) {
  // Frame 15 is the last of the sixteen spin frames, and the halo's id follows it directly. For a
  // first id of 13301 the three draws use 13316, 13316 and 13317.
  const uint32_t first = Is(kAmbrelRuzareraBuild, kAmbrelNormalBuild)   ? 13320
                         : Is(kVostikRuzareraBuild, kVostikNormalBuild) ? 13299
                                                                        : 13301;
  SetWorkWord(kX, static_cast<uint32_t>(10 * kPx));
  SetWorkWord(kY, static_cast<uint32_t>(20 * kPx));
  SetWorkWord(kFrame, 15);
  SetWorkWord(kTint, 0xC0C000);
  const uint32_t counter = WordAt(sym::FrameTallies, 9);
  Call(sym::Unit29_122_Draw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  const uint32_t ids[3] = {first + 15, first + 15, first + 16};
  const uint32_t layers[3] = {130, 210, 210};
  const uint32_t modes[3] = {0, 0x0223C000, 0x02618000};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(drawn_[k].id, ids[k]) << k;
    EXPECT_EQ(drawn_[k].x, 10 * kPx);
    EXPECT_EQ(drawn_[k].y, 20 * kPx);
    EXPECT_EQ(drawn_[k].layer, layers[k]);
    EXPECT_EQ(Header(drawn_[k]), 0x11000000u | modes[k]) << k;
    EXPECT_EQ(Colour(drawn_[k]), 0xC0C000u);
  }
  // The tally rises by 2 although three draws are recorded.
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), counter + 2);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SpinnerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- braking, spin and field -------------------------------------------------

TEST_F(SpinnerTest, BrakingTimelines) {
  // Speed and heading after each of three frames; a launch speed of 30
  // brakes once, 31 twice (27, then 23 held at 26).
  struct Row {
    int32_t speed;
    uint32_t heading;
    int32_t turn_rate;
    int32_t speeds[3];
    uint32_t headings[3];
  };
  // Braking takes 4 off the speed each frame and holds it at 26. The heading also moves only while
  // braking: a positive turn rate takes off 4 a frame down to 248 (252 gives 248, then stays), a
  // negative one adds 4 up to 264 (260 gives 264). A rate of 0 pulls 300 straight to 264 and
  // leaves 250 alone. The limit on the far side isn't applied: 300 with a positive rate becomes
  // 296, not 264.
  const Row rows[] = {
      {30, 256, 1, {26, 26, 26}, {252, 252, 252}},  {31, 256, 1, {27, 26, 26}, {252, 248, 248}},
      {31, 252, 1, {27, 26, 26}, {248, 248, 248}},  {31, 300, 1, {27, 26, 26}, {296, 292, 292}},
      {31, 200, -1, {27, 26, 26}, {204, 208, 208}}, {31, 260, -1, {27, 26, 26}, {264, 264, 264}},
      {31, 300, 0, {27, 26, 26}, {264, 264, 264}},  {31, 250, 0, {27, 26, 26}, {250, 250, 250}},
  };
  for (const Row& r : rows) {
    Launch(r.speed, r.heading, r.turn_rate);
    Init();
    // 30 - 4 reaches 26 on the first frame; 31 - 4 is 27, so a second frame is needed.
    const int32_t braking_frames = r.speed == 30 ? 1 : 2;
    for (int32_t f = 0; f < 3; ++f) {
      SetPos(100 * kPx, 100 * kPx);
      Update();
      EXPECT_EQ(static_cast<int32_t>(WorkWord(kSpeed)), r.speeds[f]) << r.speed << "/" << r.heading << " " << f;
      EXPECT_EQ(WorkWord(kHeading), r.headings[f]) << r.speed << "/" << r.heading << " " << f;
      // The flag clears on the same frame the speed reaches 26, not one later. The turn delay
      // drops by 1 on each braking frame, from 0 to -1 or -2, and then stands still.
      EXPECT_EQ(WorkWord(kBraking), f + 1 >= braking_frames ? 0u : 1u);
      EXPECT_EQ(static_cast<int32_t>(WorkWord(kTurnDelay)), -std::min(f + 1, braking_frames));
    }
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kTurnDelayCopy)), -braking_frames);
  }
}

// Only the sign of the turn rate matters: 1 counts 1, 2, ... 15, 0, 1, while 0 and -3 both count
// 15, 14, ... 1, 0, 15. Seventeen updates cover the wrap. A launch speed of 60 brakes for nine of
// them, so the spin is seen to run on unchanged into cruising.
TEST_F(SpinnerTest, SpinFollowsTheTurnRate) {
  for (int32_t turn_rate : {1, 0, -3}) {
    Launch(60, 256, turn_rate);
    Init();
    SetPos(100 * kPx, 100 * kPx);
    std::vector<uint32_t> frames;
    for (int f = 0; f < 17; ++f) {
      Update();
      frames.push_back(WorkWord(kFrame));
    }
    for (size_t f = 0; f < frames.size(); ++f) {
      const uint32_t expected = turn_rate > 0 ? (f + 1) % 16 : (16 - (f + 1) % 16) % 16;
      EXPECT_EQ(frames[f], expected) << turn_rate << " " << f;
    }
  }
}

// With braking switched off the heading stays at 200. The y step uses the sine of 328, which is
// 200 + 128, a quarter turn further on. The drift is the second layer word (+4), matching kLayer
// 1, and is added to x only. The pause word stops the drift but not the spinner's own movement.
TEST_F(SpinnerTest, MovesAlongItsHeadingAndWithTheLayersDrift) {
  Launch(26, 200, 0);
  Init();
  SetWorkWord(kBraking, 0);
  SetPos(100 * kPx, 100 * kPx);
  Poke<int32_t>(game_block_ + Build().layer_step_words + 4, 3 * kPx);
  Update();
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(100 * kPx + SineOf(200) * 26 + 3 * kPx));
  EXPECT_EQ(WorkWord(kY), static_cast<uint32_t>(100 * kPx + SineOf(328) * 26));
  SetWord(sym::ModulePauseWord, 1);
  SetPos(100 * kPx, 100 * kPx);
  Update();
  EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(100 * kPx + SineOf(200) * 26));
}

// The field's bounds lie outside it; a spinner that has never been inside
// flies on; once it has been, leaving ends it.
TEST_F(SpinnerTest, FieldTestOnlyEndsASpinnerThatWasInside) {
  Launch(26, 0, 0);
  Init();
  SetWorkWord(kBraking, 0);
  SetWorkWord(kSpeed, 0);
  // The x limits in the rows hold for this layer offset of 10 and move with it; the y limits don't
  // use it.
  Poke<int32_t>(game_block_ + Build().layer_x_offsets + 4, 10 * kPx);
  struct Row {
    int32_t x, y;
    uint32_t in_field;
    bool ends;
  };
  // Row order matters, since kInField carries over. The first four rows lie exactly on the bounds,
  // which count as outside, and the spinner has not been in yet. The fifth sets the flag. The last
  // repeats the fourth row's position, and this time it ends the spinner.
  const Row rows[] = {
      {100, -64, 0, false}, {100, 384, 0, false}, {-114, 100, 0, false}, {334, 100, 0, false},
      {100, -63, 1, false}, {-113, 383, 1, false}, {333, 100, 1, false}, {334, 100, 1, true},
  };
  for (const Row& r : rows) {
    SetPos(r.x * kPx, r.y * kPx);
    Update();
    EXPECT_EQ(WorkWord(kInField), r.in_field) << r.x << "," << r.y;
    EXPECT_EQ(Enlisted(), r.ends ? 1u : 0u) << r.x << "," << r.y;
  }
  // Leaving the field switches the collision entry off but makes no pieces, unlike a break-up.
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  EXPECT_TRUE(pieces_.empty());
}

// ---- flash and load --------------------------------------------------------------

TEST_F(SpinnerTest, HitFramesFlashYellowAndRedWithSparks) {
  // Heading 0 has a sine of 0, so x never changes and every spark can be expected at 100.
  Launch(26, 0, 0);
  Init();
  SetPos(100 * kPx, 100 * kPx);
  SetWorkWord(kSpeed, 0);
  Poke<uint32_t>(object_ + 12, 0);
  // The colour follows bit 1 of the hit count after it is raised: counts 1, 4 and 5 give yellow,
  // counts 2, 3 and 6 red. Sparks come only with red.
  const uint32_t tints[] = {0xC0C000, 0xFF1010, 0xFF1010, 0xC0C000, 0xC0C000, 0xFF1010};
  for (uint32_t f = 0; f < 6; ++f) {
    effects_.clear();
    // The update clears both the node's flags and kLastHit, so each frame needs a fresh hit. Frame
    // 2 carries the other flag and a last-hit word of 7, and its spark is of kind 1 instead of 0.
    Poke<uint32_t>(Node() + 20, f == 2 ? 0x800 : 0x1);
    SetWorkWord(kLastHit, f == 2 ? 7 : 0);
    Update();
    EXPECT_EQ(WorkWord(kHitFrames), f + 1);
    EXPECT_EQ(WorkWord(kTint), tints[f]) << f;
    EXPECT_EQ(WorkWord(kLastHit), 0u);
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
    ASSERT_EQ(effects_.size(), tints[f] == 0xFF1010 ? 1u : 0u) << f;
    if (effects_.empty()) continue;
    EXPECT_EQ(effects_[0].kind, f == 2 ? 1u : 0u);
    EXPECT_EQ(effects_[0].kind_word, f == 2 ? 1u : 0u);
    EXPECT_EQ(effects_[0].parameter, 140u);
    EXPECT_EQ(effects_[0].parameter_word, 140u);
    EXPECT_EQ(effects_[0].x, 100 * kPx);
  }
  // Flag 0x40 doesn't count as a hit: the tint goes back to neutral, but the hit count stays at 6
  // instead of starting over.
  Poke<uint32_t>(Node() + 20, 0x40);
  Update();
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
  EXPECT_EQ(WorkWord(kHitFrames), 6u);
}

TEST_F(SpinnerTest, ModesOneAndTwoRaiseTheLoadWord) {
  const uint32_t added[] = {0, 100, 7000};
  for (uint32_t mode = 0; mode < 3; ++mode) {
    Init(mode);
    SetPos(100 * kPx, 100 * kPx);
    // Set after the init, so that only the update's own addition is measured: 1000 becomes 1000,
    // 1100 or 8000.
    SetWord(sym::FrameTallies, 1000, 16);
    Update();
    EXPECT_EQ(WordAt(sym::FrameTallies, 16), 1000 + added[mode]) << mode;
  }
}

// ---- mode-2 shots ----------------------------------------------------------------

// The libraries whose update is built.
std::vector<const BuildDescriptor*> UpdateBuilds() {
  // Filters on the update alone. Some builds that remain have no registered init, which is why the
  // tests run on this list can set the work area up by hand.
  std::vector<const BuildDescriptor*> builds;
  for (const BuildDescriptor* b : AllBuilds()) {
    if (b->spinner_update != SpinnerUpdateVersion::kOwn) builds.push_back(b);
  }
  return builds;
}

class SpinnerShotTest : public SpinnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpinnerShotTest() : SpinnerTest(*GetParam()) {}
};

// The first shot comes on the 15th braking frame (8 frames in the libraries
// with the shorter delay), then one a frame up to the frame braking ends.
TEST_P(SpinnerShotTest, ShotsWhileBraking) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool own_init = ThisImage().RoutineOf(sym::Unit29_122_Init) == nullptr;
  // Without a registered init the delay is the 14 passed to SetUpByHand below, not one the library
  // chose.
  const uint32_t delay = base || own_init ? 14 : 8;
  for (uint8_t state : {uint8_t{0}, uint8_t{1}}) {
    shots_.clear();
    Poke<uint8_t>(game_block_ + 144, state);
    // 26 + 4 * 20 is 106, which loses 4 a frame and reaches 26 on frame 20. The loop runs to 24 to
    // show that no shot follows the end of braking. A delay of 14 gives shots on frames 15 to 20,
    // a delay of 8 on frames 9 to 20.
    Launch(26 + 4 * 20, 270, -1);  // brakes for 20 frames
    if (own_init) {
      SetUpByHand(2, 14);
    } else {
      Init(2);
    }
    std::vector<uint32_t> frames;
    for (uint32_t f = 1; f <= 24; ++f) {
      SetPos(100 * kPx, 200 * kPx);
      const size_t before = shots_.size();
      Update();
      if (shots_.size() > before) frames.push_back(f);
    }
    std::vector<uint32_t> expected;
    for (uint32_t f = delay + 1; f <= 20; ++f) expected.push_back(f);
    EXPECT_EQ(frames, expected) << int(state);
    ASSERT_FALSE(shots_.empty());
    const Shot& s = shots_[0];
    // Only the base build looks at the state byte, and only 0 gives the slower shot. The angle
    // comes from the heading, which the first braking frame has already brought from 270 to its
    // limit of 264; the other shots use it negated.
    const bool calm = base && state == 0;
    EXPECT_EQ(s.address, Addr(sym::FireEnemyBulletVariant4));
    EXPECT_EQ(s.shooter, object_);
    EXPECT_EQ(s.kind, 45u);
    EXPECT_EQ(s.speed, calm ? -45 : -50);
    EXPECT_EQ(s.angle, calm ? 264u : static_cast<uint32_t>(-264));
    const std::vector<uint32_t> words(s.words, s.words + 4);
    EXPECT_EQ(words, calm ? (std::vector<uint32_t>{30, 64, 2, 1}) : (std::vector<uint32_t>{60, 64, 1, 1}));
    EXPECT_EQ(WorkWord(kFireDelay), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(UpdateBuilds, SpinnerShotTest, ::testing::ValuesIn(UpdateBuilds()), BuildName);

// ---- end requests and break-up ---------------------------------------------------

class SpinnerEndTest : public SpinnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpinnerEndTest() : SpinnerTest(*GetParam()) {}
};

// Either player's end word ends the spinner, where the build keeps it.
TEST_P(SpinnerEndTest, PlayersEndWordsBreakTheSpinnerUp) {
  for (uint32_t player : {0u, 1u}) {
    // Set up by hand for every build, since not all of these have an init to call. The end word is
    // put back to 0 after each pass; otherwise player 0's word would also end the spinner in
    // player 1's pass and hide a missing check.
    SetUpByHand(0, 0);
    SetPlayerEnd(player, 1);
    pieces_.clear();
    ClearCalls();
    Update();
    EXPECT_EQ(pieces_.size(), 2u) << player;
    EXPECT_EQ(Enlisted(), 1u) << player;
    SetPlayerEnd(player, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(UpdateBuilds, SpinnerEndTest, ::testing::ValuesIn(UpdateBuilds()), BuildName);

TEST_F(SpinnerTest, ParentsEndRequests) {
  struct Row {
    uint32_t request, first_target;
    bool linked, last_effect;
  };
  // Only request 1 hands the parent's four target words to the second piece, and the extra effect
  // appears only if the first of those words is 0. Any other nonzero request tried here gives the
  // plain break-up. The remaining targets are always nonzero, showing that they don't decide the
  // effect.
  const Row rows[] = {{1, 0, true, true}, {1, 9, true, false}, {2, 0, false, false}, {7, 0, false, false}};
  for (const Row& r : rows) {
    Init();
    pieces_.clear();
    effects_.clear();
    ClearCalls();
    SetPos(40 * kPx, 50 * kPx);
    SetParentWord(kEndRequest, r.request);
    SetParentWord(kTargets, r.first_target);
    for (uint32_t k = 1; k < 4; ++k) SetParentWord(kTargets + 4 * k, 0x200 + k);
    Poke<uint32_t>(object_ + 12, 1);
    Update();
    EXPECT_EQ(pieces_.size(), 2u) << r.request;
    EXPECT_EQ(Enlisted(), 1u);
    // The end request is handled before movement, so pieces and effect appear where the spinner
    // stood.
    EXPECT_EQ(WorkWord(kX), static_cast<uint32_t>(40 * kPx));  // no move
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), r.linked ? 1u : 0u) << r.request;
    if (r.linked) {
      const uint32_t expected[6] = {pieces_[1].record, 1, r.first_target, 0x201, 0x202, 0x203};
      for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(target[0].r[k], expected[k]) << k;
    }
    ASSERT_EQ(effects_.size(), r.last_effect ? 1u : 0u) << r.request << "/" << r.first_target;
    if (r.last_effect) {
      EXPECT_EQ(effects_[0].kind, 0u);
      EXPECT_EQ(effects_[0].kind_word, 0u);
      EXPECT_EQ(effects_[0].parameter, 140u);
      EXPECT_EQ(effects_[0].x, 40 * kPx);
    }
  }
}

// A parent that has gone ends the spinner as a plain request does: its old
// work area is not read.
TEST_F(SpinnerTest, ReleasedParentEndsTheSpinnerPlainly) {
  Init();
  // Request 1 is left in the parent's words on purpose: if the update still read them, it would
  // set a target and add an effect, and both checks below would fail.
  SetParentWord(kEndRequest, 1);
  FreeParent();
  Update();
  EXPECT_EQ(pieces_.size(), 2u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
  EXPECT_TRUE(effects_.empty());
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(SpinnerTest, BreakUpPiecesWhileBrakingAndCruising) {
  struct Row {
    uint32_t braking;
    int32_t speed;
    uint32_t first_flags;
    int32_t first_speed, second_speed;
  };
  // While braking, the pieces get a half and three quarters of the speed, rounded toward zero: 31
  // gives 15 and 23 (93 / 4), -7 gives -3 and -5. An arithmetic shift would give -4 and -6. While
  // cruising, the first piece keeps the full 26, the second gets 8 more, and the first one's flags
  // gain 8.
  for (const Row& r : {Row{1, 31, 2, 15, 23}, Row{1, -7, 2, -3, -5}, Row{0, 26, 10, 26, 34}}) {
    Init();
    pieces_.clear();
    ClearCalls();
    SetWorkWord(kBraking, r.braking);
    SetWorkWord(kSpeed, static_cast<uint32_t>(r.speed));
    SetWorkWord(kHeading, 250);
    SetPos(40 * kPx, 50 * kPx);
    Poke<int32_t>(object_ + 172, 20);
    Poke<int32_t>(object_ + 188, 5);
    uint32_t seed = WordAt(sym::RandomSeed);
    seed = seed * 1103515245u + 12345u;
    // The remainder is 0 to 16, so the spread is an even number from -16 to 16. With the heading
    // at 250 the second piece leaves between 234 and 266, while the first keeps 250 exactly.
    const int32_t spread = 2 * (static_cast<int32_t>((seed >> 16) % 17) - 8);
    Call(sym::Unit29_122_BreakUp, work_);
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    ASSERT_EQ(pieces_.size(), 2u);
    EXPECT_EQ(pieces_[0].kind, 5u);
    EXPECT_EQ(pieces_[0].parameter, 27u);
    EXPECT_EQ(pieces_[0].x, 40 * kPx);
    EXPECT_EQ(pieces_[0].y, 50 * kPx);
    EXPECT_EQ(Peek<uint32_t>(pieces_[0].record + 140), 128u);
    EXPECT_EQ(Peek<uint32_t>(pieces_[0].record + 100), r.first_flags);
    EXPECT_EQ(pieces_[1].kind, 0u);
    EXPECT_EQ(pieces_[1].kind_word, 0u);
    EXPECT_EQ(pieces_[1].parameter_word, 27u);
    EXPECT_EQ(Peek<uint32_t>(pieces_[1].record + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(pieces_[1].record + 140), 80u);
    const auto v = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].r[0], pieces_[0].record);
    EXPECT_EQ(static_cast<int32_t>(v[0].r[1]), r.first_speed) << r.speed;
    EXPECT_EQ(static_cast<uint32_t>(v[0].r[2]), 250u);
    EXPECT_EQ(v[1].r[0], pieces_[1].record);
    EXPECT_EQ(static_cast<int32_t>(v[1].r[1]), r.second_speed) << r.speed;
    EXPECT_EQ(static_cast<uint32_t>(v[1].r[2]), static_cast<uint32_t>(250 + spread));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  }
}

// The spread is drawn whether or not the pool had a piece.
TEST_F(SpinnerTest, BreakUpWithAFullPoolDrawsTheSameNumbers) {
  Init();
  pool_full_ = true;
  uint32_t seed = WordAt(sym::RandomSeed);
  seed = seed * 1103515245u + 12345u;
  SetParentWord(kEndRequest, 1);
  Update();
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  const auto v = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(v.size(), 2u);
  // With no piece to be had, record 0 is still passed to the velocity and target calls, so the
  // sequence of calls is the same as with a free pool, and so is the random sequence for whatever
  // draws next.
  EXPECT_EQ(v[0].r[0], 0u);
  EXPECT_EQ(v[1].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

}  // namespace
}  // namespace orvane::module::spinner_tests
