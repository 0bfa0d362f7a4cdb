// The sideways shooter: its set-up against a spawned record (and leaving
// when the heap is full), its course and drift, the visible-area bounds and
// its leaving, the shots in mode 2 as a frame timeline, the acceleration,
// the draw, and the layer words per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/sequence_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets of words in the shooter's 160-byte work area. The set-up test expects words not
// listed here to be zero, so a new word that Init fills needs an entry here and there.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 16, kAngle = 20, kDrawA = 40, kDrawB = 60, kEntered = 84,
                   kLayer = 88, kShotTimer = 96, kShotInterval = 100, kShotsLeft = 104, kFireSide = 108,
                   kAccelTimer = 120, kAccelInterval = 124, kMode = 156;

// The module's own RandomInt runs here, since the tests compare the seed it leaves with a replay
// of the same draws. Spawn has to come before Init, which reads the record, and Init before the
// work-area helpers.
class SidewaysShooterTest : public SequenceTest {
 protected:
  explicit SidewaysShooterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SequenceTest(build) {
    UseModuleRoutine(sym::RandomInt);
  }

  void Spawn(int32_t x, int32_t y, int32_t speed, uint32_t angle, int32_t side, int32_t layer = 2) {
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(x));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(y));
    Poke<uint32_t>(object_ + 100, static_cast<uint32_t>(layer));
    Poke<uint32_t>(object_ + 132, static_cast<uint32_t>(speed));
    Poke<uint32_t>(object_ + 136, angle);
    Poke<uint32_t>(object_ + 140, static_cast<uint32_t>(side));
  }
  // The mode is written before the call because Init copies it into the work area. The work
  // address is read back from the object afterwards and is 0 when the heap was full.
  void Init(uint32_t mode = 2) {
    SetGameWord(84, mode);
    Call(sym::Unit29_115_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::Unit29_115_Update, object_); }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // Layer k's drift and its x shift, at the build's offsets.
  void Layer(uint32_t k, int32_t drift, int32_t shift) {
    // k is the layer as the work area holds it, one less than the record's: a shooter spawned on
    // layer 3 reads the words of k = 2.
    SetGameWord(Build().layer_step_words + 4 * k, static_cast<uint32_t>(drift));
    SetGameWord(Build().layer_x_offsets + 4 * k, static_cast<uint32_t>(shift));
  }
  // The recorded calls add up over a whole test, so a test with several rows must compare
  // differences.
  size_t Shots() { return CallsOf(sym::FireEnemyBullet).size(); }
};

TEST_F(SidewaysShooterTest, InitFillsTheWorkAreaFromTheRecordAndTheMode) {
  struct Row {
    uint32_t mode;
    int32_t record_layer, layer;
    uint32_t shots;
  };
  // The record's layer is lowered by one but not below 0: 3 becomes 2, while 0 and -4 both become
  // 0. Mode 2 grants five shots, modes 0 and 1 none.
  for (const Row& r : {Row{2, 3, 2, 5}, Row{0, 0, 0, 0}, Row{1, -4, 0, 0}}) {
    SCOPED_TRACE(r.mode);
    DirtyHeap();
    // Clearing these map entries gives back what the previous row's shooter took; otherwise Init
    // would get a later block and the address check below would fail.
    Poke<uint8_t>(Addr(sym::WorkBlockMap), 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 1, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 2, 0);
    Spawn(30 * kPixel, -20 * kPixel, 5, 384, -1, r.record_layer);
    SetWord(sym::RandomSeed, kSeed);
    Init(r.mode);
    ASSERT_EQ(work_, Addr(sym::WorkBlockHeap));
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 160u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
    SequenceDraws draws{kSeed};
    // The replay must draw in the routine's order, first the word at 40, then the one at 60.
    // Separate declarators fix that order; two draws among one call's arguments would not.
    const uint32_t a = draws(7), b = draws(7);
    const uint32_t six = r.shots ? 6 : 0;
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {kX, 30 * kPixel}, {kY, static_cast<uint32_t>(-20 * kPixel)}, {kSpeed, 5}, {kAngle, 384},
        {kDrawA, a}, {kDrawB, b}, {kLayer, static_cast<uint32_t>(r.layer)}, {kShotTimer, six},
        {kShotInterval, six}, {kShotsLeft, r.shots}, {kFireSide, 0xFFFFFFFF}, {kAccelTimer, 1},
        {kAccelInterval, 1}, {kMode, r.mode}};
    for (uint32_t w = 0; w < 160; w += 4) {
      uint32_t value = 0;
      for (const auto& [offset, v] : expected) {
        if (offset == w) value = v;
      }
      EXPECT_EQ(WorkWord(w), value) << w;
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), draws.seed);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_115_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit29_115_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineSidewaysShooter));
  }
}

TEST_F(SidewaysShooterTest, FullHeapRemovesTheShooterBeforeItDraws) {
  FillHeap();
  Poke<uint32_t>(object_ + 2304, 0);
  Spawn(0, 0, 1, 0, 0);
  Init();
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(Removals(), 1u);
}

TEST_F(SidewaysShooterTest, MovesAlongItsCourseAndDriftsUnlessPaused) {
  for (uint32_t paused : {0u, 1u}) {
    SCOPED_TRACE(paused);
    Spawn(100 * kPixel, 100 * kPixel, 3, 100, 0, 3);
    Init(0);
    Layer(2, 2 * kPixel, 0);
    SetWord(sym::ModulePauseWord, paused);
    Update();
    // The table has 512 steps to a turn, so the cosine of angle 100 is the sine a quarter turn on,
    // at 100 + 128 = 228.
    const int32_t sine = static_cast<int32_t>(WordAt(sym::SineTable512, 100));
    const int32_t cosine = static_cast<int32_t>(WordAt(sym::SineTable512, 228));
    // Speed 3 adds three table values on each axis. The pause word holds back the layer's drift of
    // 2.0 but not the course.
    EXPECT_EQ(Work(kX), 100 * kPixel + 3 * sine + (paused ? 0 : 2 * kPixel));
    EXPECT_EQ(Work(kY), 100 * kPixel + 3 * cosine);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 0, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 1, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 2, 0);
  }
}

// The visible area's bounds are exclusive, and x counts with the layer's
// shift. Outside, a shooter that has been in leaves at once.
TEST_F(SidewaysShooterTest, LeavesOnceItHasBeenInsideAndGoesOut) {
  struct Row {
    int32_t x, y, shift;
    uint32_t entered;       // before the update
    uint32_t entered_after;
    bool removed;
  };
  // Inside means y between -64.0 and 384.0, and x plus shift between -104.0 and 344.0. Rows on a
  // bound are matched by rows one unit further in: 300.0 + 44.0 = 344.0 is out, one unit less is
  // in.
  const Row rows[] = {
      {100 * kPixel, 100 * kPixel, 0, 0, 1, false},
      {100 * kPixel, 384 * kPixel, 0, 0, 0, false},   // outside, never in: stays
      {100 * kPixel, 384 * kPixel, 0, 1, 1, true},
      {100 * kPixel, -64 * kPixel, 0, 1, 1, true},
      {100 * kPixel, 384 * kPixel - 1, 0, 1, 1, false},
      {100 * kPixel, -64 * kPixel + 1, 0, 1, 1, false},
      {300 * kPixel, 0, 44 * kPixel, 1, 1, true},     // 344.0 with the shift
      {300 * kPixel, 0, 44 * kPixel - 1, 0, 1, false},
      {-100 * kPixel, 0, -4 * kPixel, 1, 1, true},    // -104.0
      {-100 * kPixel, 0, -4 * kPixel + 1, 1, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.shift);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 0, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 1, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 2, 0);
    Spawn(r.x, r.y, 0, 0, 0, 2);
    Init(2);
    Layer(1, 0, r.shift);
    // Has to follow Init, which zeroes this word. Zero speed and drift keep the position under
    // test unchanged through the update.
    SetWorkWord(kEntered, r.entered);
    const uint32_t before = Removals();
    Update();
    EXPECT_EQ(WorkWord(kEntered), r.entered_after);
    EXPECT_EQ(Removals() - before, r.removed ? 1u : 0u);
    // Leaving ends the update: the timers stand.
    EXPECT_EQ(Work(kShotTimer), r.removed ? 6 : 5);
    EXPECT_EQ(Work(kAccelTimer), r.removed ? 1 : 0);
  }
}

TEST_F(SidewaysShooterTest, FiresFiveShotsAtRightAnglesInModeTwo) {
  struct Row {
    int32_t side;
    uint32_t angle;  // of the shots
  };
  // Side 0 and a positive side turn the shot by +128, a quarter turn, so 100 becomes 228. A
  // negative side turns it by -128, giving -28 as a wrapped 32-bit value.
  for (const Row& r : {Row{0, 228}, Row{7, 228}, Row{-1, static_cast<uint32_t>(100 - 128)}}) {
    SCOPED_TRACE(r.side);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 0, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 1, 0);
    Poke<uint8_t>(Addr(sym::WorkBlockMap) + 2, 0);
    Spawn(100 * kPixel, 100 * kPixel, 0, 100, r.side);
    Init(2);
    const size_t before = Shots();
    std::vector<uint32_t> frames;
    for (uint32_t u = 1; u <= 35; ++u) {
      const size_t shots = Shots();
      Update();
      if (Shots() > shots) frames.push_back(u);
    }
    // The timer starts at 6: six updates take it to 0, the seventh fires and reloads it. Shots
    // therefore come 7 updates apart, and the fifth falls on update 35.
    EXPECT_EQ(frames, (std::vector<uint32_t>{7, 14, 21, 28, 35}));
    // The last shot leaves from where the shooter stands after its move.
    const auto calls = CallsOf(sym::FireEnemyBullet);
    ASSERT_EQ(calls.size(), before + 5);
    const auto& shot = calls.back();
    EXPECT_EQ(shot.r[0], object_);
    EXPECT_EQ(shot.r[1], 19u);
    EXPECT_EQ(shot.r[2], WorkWord(kX));
    EXPECT_EQ(shot.r[3], WorkWord(kY));
    EXPECT_EQ(static_cast<uint32_t>(shot.r[4]), static_cast<uint32_t>(-10));
    EXPECT_EQ(static_cast<uint32_t>(shot.r[5]), r.angle);
    EXPECT_EQ(shot.r[6], 3u);
    EXPECT_EQ(shot.r[7], 16u);
    EXPECT_EQ(Work(kShotsLeft), 0);
    for (uint32_t u = 0; u < 15; ++u) Update();
    EXPECT_EQ(Shots(), before + 5);
  }
}

// The mode at the start decides: a shooter started in another mode never
// fires, even once the mode word is 2.
TEST_F(SidewaysShooterTest, OtherModesNeverFire) {
  Spawn(100 * kPixel, 100 * kPixel, 0, 0, 0);
  Init(1);
  SetGameWord(84, 2);
  for (uint32_t u = 0; u < 40; ++u) Update();
  EXPECT_EQ(Shots(), 0u);
  EXPECT_EQ(Work(kShotTimer), 0);
}

// A shooter whose mode word changed after its start still counts its shots
// down, firing nothing.
TEST_F(SidewaysShooterTest, CountersRunEvenWhenNoShotIsFired) {
  Spawn(100 * kPixel, 100 * kPixel, 0, 0, 0);
  Init(2);
  // This changes the shooter's own copy of the mode, the one consulted when a shot is due. After 7
  // updates one of the five shots is used up and the timer is back at 6.
  SetWorkWord(kMode, 0);
  for (uint32_t u = 0; u < 7; ++u) Update();
  EXPECT_EQ(Shots(), 0u);
  EXPECT_EQ(Work(kShotsLeft), 4);
  EXPECT_EQ(Work(kShotTimer), 6);
}

TEST_F(SidewaysShooterTest, SpeedsUpEverySecondUpdate) {
  Spawn(100 * kPixel, 100 * kPixel, 2, 0, 0);
  Init(0);
  std::vector<int32_t> speeds;
  for (uint32_t u = 0; u < 6; ++u) {
    Update();
    speeds.push_back(Work(kSpeed));
  }
  // The timer starts at 1 with interval 1: one update takes it to 0, the next adds 1 to the speed
  // and reloads it, so the speed grows at updates 2, 4 and 6.
  EXPECT_EQ(speeds, (std::vector<int32_t>{2, 3, 3, 4, 4, 5}));
}

TEST_F(SidewaysShooterTest, DrawsItsSpriteAtItsPosition) {
  Spawn(12 * kPixel, 34 * kPixel, 0, 0, 0);
  Init(0);
  Poke<uint32_t>(object_ + 168, 90);
  Poke<uint32_t>(object_ + 184, 4);
  Call(sym::Unit29_115_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 402u);
  EXPECT_EQ(drawn_[0].x, 12 * kPixel);
  EXPECT_EQ(drawn_[0].y, 34 * kPixel);
  // The sprite's layer is the sum of the object's words at +168 and +184: 90 + 4 = 94.
  EXPECT_EQ(drawn_[0].layer, 94u);
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].entry + 4), 0xBADu);  // left centred
}

class SidewaysShooterBuilds : public SidewaysShooterTest,
                              public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SidewaysShooterBuilds() : SidewaysShooterTest(*GetParam()) {}
};

// Per build: the layer's drift and shift lie 4 bytes lower from +156 on.
TEST_P(SidewaysShooterBuilds, DriftAndShiftOfTheBuild) {
  Spawn(300 * kPixel, 100 * kPixel, 0, 0, 0, 3);
  Init(0);
  // Record layer 3 is layer 2 in the work area, hence 4 x 2 = 8 bytes into either table.
  SetLateWord(208 + 8, static_cast<uint32_t>(5 * kPixel));
  SetLateWord(224 + 8, static_cast<uint32_t>(40 * kPixel));
  SetWorkWord(kEntered, 1);
  Update();
  // The drift is added before the bounds are tested: 300.0 + 5.0 + 40.0 = 345.0 is out, whereas
  // 340.0 without the drift would still be in.
  EXPECT_EQ(Work(kX), 305 * kPixel);
  EXPECT_EQ(Removals(), 1u);  // 345.0 with the shift
}

INSTANTIATE_TEST_SUITE_P(Builds, SidewaysShooterBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
