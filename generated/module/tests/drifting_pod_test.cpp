// The drifting shooter pod: its set-up against a spawned record (with a
// full heap, a full list and no parent), its braking and speeding as a
// frame timeline, its volleys, the play-area bounds, the drift, the
// break-apart with and without a free pool and a live parent, its drawing
// and release per build, and the tint step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/drifters_fixture.h"

namespace orvane::module::drifting_pod_tests {
namespace {

// Byte offsets into the pod's work area, which is 228 bytes long; kEntry, at 224, is its last
// word.
constexpr uint32_t kParent = 0, kX = 4, kY = 8, kSpeedState = 28, kPulse = 32, kWait = 48, kSpeed = 68,
                   kHeading = 76, kFrameTimer = 156, kFramePeriod = 160, kFrame = 164, kOwner = 172,
                   kDriftLayer = 192, kFireTimer = 212, kFirePeriod = 216, kMode = 220, kEntry = 224;
// One unit in 16.16 fixed point.
constexpr int32_t kU = 0x10000;

// Prepares a pod record as a spawner would leave it, together with a live parent that has a work
// area of its own. Tests may still change the record before calling Init, which copies position,
// speed and heading from it.
class PodTest : public DrifterTest {
 protected:
  explicit PodTest(const BuildDescriptor& build = kSelaRuzareraBuild) : DrifterTest(build) {
    // The parent takes the record 2336 bytes after the pod's; its first word, 1, marks it as live.
    parent_ = object_ + 2336;
    Poke<uint32_t>(parent_, 1);
    parent_work_ = Alloc(300);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(parent_ + 2312, 1);
    Poke<int32_t>(object_ + 32, 100 * kU);
    Poke<int32_t>(object_ + 36, 120 * kU);
    // Layer 2, whose x offset counts in the bounds test; the drift uses layer 3.
    Poke<uint32_t>(object_ + 100, 2);
    Poke<int32_t>(object_ + 132, 40);
    Poke<uint32_t>(object_ + 136, 64);
    Poke<uint32_t>(object_ + 144, parent_);
    Poke<int32_t>(object_ + 168, 100);
    Poke<int32_t>(object_ + 184, 5);
  }

  void Init() { Call(sym::Unit28_208_Init, object_); }
  void Update() { Call(sym::Unit28_208_Update, object_); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Work() + offset)); }
  void SetW(uint32_t offset, int32_t v) { Poke<int32_t>(Work() + offset, v); }
  // Holds the pod still: waiting, speed 0, no drift.
  void HoldStill() {
    // State 1 is the stage after braking, and a wait of 1000 outlasts every test that uses this,
    // so the speed stays at 0. The timers for firing and animation are left running.
    SetW(kSpeedState, 1);
    SetW(kWait, 1000);
    SetW(kSpeed, 0);
    SetLayerStep(3, 0);
  }

  uint32_t parent_ = 0, parent_work_ = 0;
};

TEST_F(PodTest, InitFillsWorkAreaEntryAndSlots) {
  Init();
  ASSERT_NE(Work(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 228u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(W(kParent), static_cast<int32_t>(parent_work_));
  EXPECT_EQ(W(kX), 100 * kU);
  EXPECT_EQ(W(kY), 120 * kU);
  EXPECT_EQ(W(kSpeedState), 0);
  EXPECT_EQ(W(kSpeed), 40);
  EXPECT_EQ(W(kHeading), 64);
  EXPECT_EQ(W(kWait), 8);
  EXPECT_EQ(W(kFrameTimer), 1);
  EXPECT_EQ(W(kFramePeriod), 1);
  EXPECT_EQ(W(kOwner), static_cast<int32_t>(object_));
  EXPECT_EQ(W(kDriftLayer), 3);
  EXPECT_EQ(W(kMode), 0);
  EXPECT_EQ(W(kFirePeriod), 0);

  ASSERT_EQ(Calls(sym::AddCollisionEntry), 1u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[0], 2u);
  EXPECT_EQ(CallsOf(sym::AddCollisionEntry)[0].r[1], 21u);
  const uint32_t entry = HitEntry(kEntry);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  // The hit callback is stored beside its argument, the work area.
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::GuestReturnOneDriftingPod));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), Work());
  struct Box {
    uint32_t word, extent;
  };
  // The boxes hang on one chain in this order: first the small one with extent 12, then the larger
  // one with 24.
  const Box boxes[] = {{63, 12}, {62, 24}};
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t node = Node(entry, k);
    EXPECT_EQ(Peek<uint32_t>(node + 24), boxes[k].word) << k;
    for (uint32_t at = 32; at <= 44; at += 4) EXPECT_EQ(Peek<uint32_t>(node + at), boxes[k].extent) << k;
    EXPECT_EQ(Peek<uint32_t>(node + 48), 0x7FFFu) << k;
    // Both boxes point at the same position words, so moving the pod moves them together.
    EXPECT_EQ(Peek<uint32_t>(node + 60), Work() + kX) << k;
  }

  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_208_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Unit28_208_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Unit28_208_Release));
  // One inline step of the generator, no call.
  SeedModel model{kSeed};
  model.Step();
  // The seed has advanced by exactly one multiply and add, so draws made later in the module start
  // one step further on.
  EXPECT_EQ(WordAt(sym::RandomSeed), model.seed);
  EXPECT_EQ(Calls(sym::RandomInt), 0u);
  EXPECT_EQ(Calls(sym::EnlistObject), 0u);

  // Hits never hurt the pod.
  EXPECT_EQ(Call<uint32_t>(sym::GuestReturnOneDriftingPod, Alloc(32), 0u, Work()), 1u);
}

TEST_F(PodTest, FullHeapEnlistsThePodBeforeAnyWrite) {
  FillHeap();
  // Cleared first, so that a 0 afterwards shows that no work area was stored.
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  EXPECT_EQ(Work(), 0u);
  ASSERT_EQ(Calls(sym::EnlistObject), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_EQ(Calls(sym::AddCollisionEntry), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  // The allocation comes before the generator step, so a failed init leaves the random sequence
  // where it was.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(PodTest, FullListLeavesThePodWithoutEntryThroughItsLife) {
  // Unlike a full heap, a full list does not end the pod: the init goes on, stores entry 0 and
  // installs the routines.
  list_full_ = true;
  Init();
  EXPECT_EQ(W(kEntry), 0);
  EXPECT_EQ(W(kWait), 8);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_208_Update));
  // Leaving the play area and the release touch no entry.
  SetW(kY, 400 * kU);
  Update();
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
  const uint32_t released = Released();
  Call(sym::Unit28_208_Release, object_);
  EXPECT_EQ(Released(), released);
}

TEST_F(PodTest, PodWithoutParentKeepsNoParentWorkArea) {
  // With no parent the init must store 0 and not read a work-area pointer through the null record.
  Poke<uint32_t>(object_ + 144, 0);
  Init();
  EXPECT_EQ(W(kParent), 0);
}

// The mode-2 words by the sequence clock and the fire-anywhere byte, in
// every build (the clock lies 4 bytes lower from the second character on).
class PodBuilds : public PodTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The parameter selects the build whose image and offsets the test runs on.
  PodBuilds() : PodTest(*GetParam()) {}
};

TEST_P(PodBuilds, ModeTwoWaitAndFirePeriod) {
  struct Row {
    uint32_t mode;
    int32_t clock;
    uint8_t fire_anywhere;
    int32_t wait, fire_period;
  };
  // Modes 0 and 1 wait 8 and never fire, whatever the clock and the byte say. In mode 2 the wait
  // turns from 16 to 48 when the clock reaches 352, and the byte alone chooses the fire period, 2
  // when set and 4 when clear.
  const Row rows[] = {
      {0, 400, 1, 8, 0}, {1, 400, 0, 8, 0}, {2, 351, 1, 16, 2}, {2, 352, 1, 48, 2}, {2, 352, 0, 48, 4},
  };
  for (const Row& row : rows) {
    Poke<uint32_t>(object_ + 2304, 0);
    // Frees the whole heap, so each row's init gets a block however many rows ran before.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetGameWord(84, row.mode);
    Poke<uint8_t>(game_block_ + 144, row.fire_anywhere);
    // The clock's offset depends on the build, so it is written through the shifting helper; the
    // mode and the byte lie below the shifted part.
    SetLateWord(180, static_cast<uint32_t>(row.clock));
    Init();
    EXPECT_EQ(W(kMode), static_cast<int32_t>(row.mode)) << row.mode << " " << row.clock;
    EXPECT_EQ(W(kWait), row.wait) << row.mode << " " << row.clock;
    EXPECT_EQ(W(kFirePeriod), row.fire_period) << row.mode << " " << row.clock;
    EXPECT_EQ(W(kFireTimer), 0);
  }
}

TEST_P(PodBuilds, ReleaseStackBoundOfTheBuild) {
  Init();
  const uint32_t entry = HitEntry(kEntry);
  const uint32_t bound = GetParam() == &kSelaNormalBuild ? 10000 : 3000;
  // One below the bound still pushes; at the bound the entry is switched
  // off in place.
  SetReleased(bound - 1);
  // This release fills the last free place of the stack.
  Call(sym::Unit28_208_Release, object_);
  EXPECT_EQ(Released(), bound);
  EXPECT_EQ(ReleasedEntry(bound - 1), entry);
  // The entry is switched off when it is queued as well, so it cannot be hit while it waits for
  // removal.
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);

  // The turret carrier's release is the same routine where the carrier
  // keeps its entry at the pod's offset (the two-box carrier keeps it
  // later).
  if (GetParam()->turret_carrier == TurretCarrierVersion::kTwoBoxes) return;
  // The entry is switched on again to give the second release something to clear; the stack is
  // already at its bound and must not grow.
  Poke<uint32_t>(entry + 8, 1);
  Call(sym::ReleaseHitEntryMessageHandlerB, object_);
  EXPECT_EQ(Released(), bound);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
}

TEST_P(PodBuilds, DrawsGlowBodyAndPulseWithTheBuildsSprites) {
  Init();
  SetW(kFrame, 5);
  SetW(kPulse, 128);
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool vostik = GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild;
  // In every build the glow's sprites start 16 after the body's, one for each frame of the loop,
  // so frame 5 is added to both bases.
  const uint32_t glow = ambrel ? 10625 : vostik ? 10604 : 10606;
  const uint32_t body = ambrel ? 10609 : vostik ? 10588 : 10590;
  const uint32_t flagged = FlaggedSprites();
  Call(sym::Unit28_208_Draw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  const uint32_t ids[] = {glow + 5, body + 5, glow + 5};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(drawn_[k].id, ids[k]) << k;
    EXPECT_EQ(drawn_[k].x, 100 * kU);
    EXPECT_EQ(drawn_[k].y, 120 * kU);
    EXPECT_EQ(drawn_[k].layer, 209u);
  }
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02238000u);
  EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
  // Phase 128 is the sine's peak, which gives the brightest level: 64 + (4096 x 112 >> 13) = 64 +
  // 56 = 120.
  EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02210000u | 120u << 8);
  // The two glow draws raise the tally, the plain body does not.
  EXPECT_EQ(FlaggedSprites(), flagged + 2);
}

TEST_P(PodBuilds, DriftAndPlayAreaReadTheBuildsLayerWords) {
  Init();
  HoldStill();
  SetLayerStep(3, 5 * kU);
  Update();
  EXPECT_EQ(W(kX), 105 * kU);
  // Layer 2's offset carries x' past 312.0: outside.
  SetLayerOffset(1, 207 * kU);
  Update();
  // The drift is applied before the bounds test: x moves to 110 in the very update that ends the
  // pod, and 110 + 207 = 317 lies outside.
  EXPECT_EQ(W(kX), 110 * kU);
  EXPECT_EQ(Calls(sym::EnlistObject), 1u);
}

// Each PodBuilds test runs once per build, with the build's name in the test name.
INSTANTIATE_TEST_SUITE_P(Builds, PodBuilds, testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(PodTest, PulseFadeFollowsThePhase) {
  Init();
  // The phases cover the middle, the peak and the trough, and 520 wraps to 8.
  for (int32_t phase : {0, 64, 128, 384, 520}) {
    drawn_.clear();
    SetW(kPulse, phase);
    Call(sym::Unit28_208_Draw, object_);
    // The level swings between 64 - 56 = 8 at phase 384 and 64 + 56 = 120 at phase 128, so it
    // never leaves its byte.
    const uint32_t level = static_cast<uint32_t>(64 + ((GameSine(phase & 511) * 112) >> 13)) & 0xFF;
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x02210000u | level << 8) << phase;
  }
  // Nothing drawn, nothing flagged.
  draw_fails_ = true;
  const uint32_t flagged = FlaggedSprites();
  Call(sym::Unit28_208_Draw, object_);
  EXPECT_EQ(FlaggedSprites(), flagged);
}

TEST_F(PodTest, SpeedBrakesToACrawlWaitsThenRisesEverySecondFrame) {
  struct Row {
    int32_t speed, wait;
    std::vector<int32_t> speeds;
  };
  const Row rows[] = {
      {22, 2, {19, 16, 16, 16, 17, 17, 18, 18, 19}},
      // A start at 16 or below is clamped to 16 at once, and waiting begins.
      {10, 0, {16, 17, 17, 18}},
      {16, 1, {16, 16, 17, 17}},
  };
  for (const Row& row : rows) {
    Poke<uint32_t>(object_ + 2304, 0);
    // The block map is cleared with the work-area pointer, so each row allocates afresh.
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Poke<uint32_t>(object_ + 136, 0);  // heading 0: along +y
    Init();
    // Speed and wait are set after the init, which would overwrite them from the record and the
    // mode.
    SetW(kSpeed, row.speed);
    SetW(kWait, row.wait);
    SetLayerStep(3, 0);
    for (size_t f = 0; f < row.speeds.size(); ++f) {
      const int32_t y = W(kY);
      Update();
      EXPECT_EQ(W(kSpeed), row.speeds[f]) << row.speed << " frame " << f + 1;
      // Only a start above 19 is still braking after one update, since 19 - 3 already reaches the
      // floor of 16.
      EXPECT_EQ(W(kSpeedState), f == 0 && row.speed > 19 ? 0 : 1) << row.speed << " frame " << f + 1;
      // The step uses the speed just changed, so the speed must be updated before the position. At
      // heading 0 the y factor is the full 4096.
      EXPECT_EQ(W(kY), y + 4096 * row.speeds[f]);
      EXPECT_EQ(W(kX), 100 * kU);
    }
  }
}

TEST_F(PodTest, ModeTwoVolleysAsFramesGo) {
  struct Row {
    uint8_t fire_anywhere;
    std::vector<uint32_t> volley_frames;
    std::vector<uint32_t> turns;
    int32_t speed;
  };
  const Row rows[] = {
      {1, {1, 4, 7, 10}, {16, 496, 224, 288}, 10},
      {0, {1, 6, 11}, {2, 510}, -20},
  };
  for (const Row& row : rows) {
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    SetGameWord(84, 2);
    Poke<uint8_t>(game_block_ + 144, row.fire_anywhere);
    Poke<uint32_t>(object_ + 136, 100);
    Init();
    // The pod must not move, because the expected muzzle positions are computed from its starting
    // point.
    HoldStill();
    bullets_.clear();
    for (uint32_t f = 1; f <= 11; ++f) {
      const size_t before = bullets_.size();
      Update();
      const bool volley =
          std::find(row.volley_frames.begin(), row.volley_frames.end(), f) != row.volley_frames.end();
      EXPECT_EQ(bullets_.size() - before, volley ? row.turns.size() : 0u) << "frame " << f;
    }
    ASSERT_GE(bullets_.size(), row.turns.size());
    for (size_t k = 0; k < row.turns.size(); ++k) {
      const FiredBullet& b = bullets_[k];
      // Adding a turn above 256 amounts to turning back: (100 + 496) & 511 = 84, which is 16 less
      // than the heading.
      const uint32_t a = (100 + row.turns[k]) & 511;
      EXPECT_EQ(b.routine, Addr(sym::FireEnemyBulletChecked));
      EXPECT_EQ(b.shooter, object_);
      EXPECT_EQ(b.kind, 34u);
      // Each bullet starts away from the pod along its own angle, at most 192 x 4096 = 12.0 units
      // on an axis.
      EXPECT_EQ(b.x, 100 * kU + GameSine(a) * 192) << k;
      EXPECT_EQ(b.y, 120 * kU + GameSine(a + 128) * 192) << k;
      EXPECT_EQ(b.speed, row.speed);
      EXPECT_EQ(b.angle, a);
      EXPECT_EQ(b.words[0], 0u);
    }
  }
}

TEST_F(PodTest, PlayAreaBoundsAreStrict) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  // Layer 2's x offset of 8.0 counts (record +100 = 2).
  const Row rows[] = {
      {100 * kU, -32 * kU, false},          {100 * kU, -32 * kU + 1, true},
      {100 * kU, 352 * kU, false},          {100 * kU, 352 * kU - 1, true},
      {-80 * kU, 100 * kU, false},          {-80 * kU + 1, 100 * kU, true},
      {304 * kU, 100 * kU, false},          {304 * kU - 1, 100 * kU, true},
  };
  for (const Row& row : rows) {
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Init();
    HoldStill();
    SetLayerOffset(1, 8 * kU);
    SetW(kX, row.x);
    SetW(kY, row.y);
    // Fetched before the update, while the work area still surely holds it.
    const uint32_t entry = HitEntry(kEntry);
    const size_t enlisted = Calls(sym::EnlistObject);
    Update();
    EXPECT_EQ(Calls(sym::EnlistObject) - enlisted, row.inside ? 0u : 1u) << row.x << "," << row.y;
    EXPECT_EQ(Peek<uint32_t>(entry + 8), row.inside ? 1u : 0u) << row.x << "," << row.y;
    // A pod that leaves skips its animation, so pulse and frame timer keep their init values; one
    // that stays advances the pulse by 8 and counts the timer from 1 to 0.
    EXPECT_EQ(W(kPulse), row.inside ? 8 : 0) << row.x << "," << row.y;
    EXPECT_EQ(W(kFrameTimer), row.inside ? 0 : 1) << row.x << "," << row.y;
  }
  // Leaving the area is quiet: no pieces and no effect, unlike a break-up.
  EXPECT_TRUE(pieces_.empty());
  EXPECT_EQ(Calls(sym::SpawnEffect), 0u);
}

TEST_F(PodTest, DriftsWithLayerThreeUnlessPausedAndLoopsSixteenFrames) {
  Init();
  HoldStill();
  SetLayerStep(3, 5 * kU);
  Update();
  EXPECT_EQ(W(kX), 105 * kU);
  // The pause word must hold back the layer drift; x stays at 105.0 although the layer step is
  // still set.
  SetWord(sym::ModulePauseWord, 1);
  Update();
  EXPECT_EQ(W(kX), 105 * kU);
  SetWord(sym::ModulePauseWord, 0);

  // The frame moves on every second frame (timer 1), from 15 to 0.
  SetW(kFrame, 15);
  // A timer at 0 makes the next update move the frame and reload the timer with the period of 1.
  // The update after that only counts down, and the third moves the frame again.
  SetW(kFrameTimer, 0);
  Update();
  EXPECT_EQ(W(kFrame), 0);
  EXPECT_EQ(W(kFrameTimer), 1);
  Update();
  EXPECT_EQ(W(kFrame), 0);
  Update();
  EXPECT_EQ(W(kFrame), 1);
}

// The break-apart table: six rows of spawn word, tag, offset, speed,
// angle, delay and mirror.
struct BreakRow {
  uint32_t routine, tag;
  int32_t dx, dy, speed;
  uint32_t angle;
  int32_t delay;
  uint32_t mirror;
};
// The values differ from row to row so that a mix-up of rows or columns shows. Two tags have bits
// set in their upper half, which the piece must not receive.
const BreakRow kBreakRows[6] = {
    {0x101, 0xAAAA0011, 4 * kU, -4 * kU, 3, 0, 10, 0},   {0x102, 0x00000022, -8 * kU, 0, 5, 128, 20, 1},
    {0x103, 0x00010033, 0, 8 * kU, 7, 200, 30, 2},     {0x104, 0x44, 12 * kU, 12 * kU, 9, 384, 40, 3},
    {0x105, 0x55, -12 * kU, 4 * kU, 11, 511, 50, 0}, {0x106, 0x66, 2 * kU, -2 * kU, 13, 64, 60, 1},
};

// Fills the image's break-apart table with known rows, each 40 bytes long, before a test runs.
class PodBreakTest : public PodTest {
 protected:
  PodBreakTest() {
    const uint32_t table = Addr(sym::PodBreakApartTable);
    for (uint32_t i = 0; i < 6; ++i) {
      const BreakRow& r = kBreakRows[i];
      const uint32_t row = table + 40 * i;
      Poke<uint32_t>(row, r.routine);
      Poke<uint32_t>(row + 4, r.tag);
      Poke<int32_t>(row + 8, r.dx);
      Poke<int32_t>(row + 12, r.dy);
      Poke<int32_t>(row + 16, r.speed);
      Poke<uint32_t>(row + 20, r.angle);
      Poke<int32_t>(row + 24, r.delay);
      Poke<uint32_t>(row + 36, r.mirror);
    }
    Poke<uint32_t>(object_ + 12, 1);
  }
  // Writes four consecutive values, so that a word copied from the wrong place or in the wrong
  // order is noticed.
  void SetKill(uint32_t word) {
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(parent_work_ + 252 + 4 * k, word + k);
  }
};

TEST_F(PodBreakTest, BreakUpSignalBreaksThePodBeforeItFiresOrMoves) {
  struct Row {
    const char* name;
    uint32_t killer_word;
    bool pool_full, parent_gone;
    bool effect;
  };
  // The first killer word alone decides about the credit: with 0 the other three are still 1, 2
  // and 3, yet the pod counts as uncredited and the extra effect appears.
  const Row rows[] = {
      {"credited", 0x70, false, false, false},
      {"uncredited", 0, false, false, true},
      {"pool full", 0x70, true, false, false},
      // A parent that has gone (its record freed) credits nobody.
      {"parent gone", 0x70, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(object_ + 2304, 0);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Poke<uint32_t>(parent_, 1);
    // In mode 2 the pod would fire on its first update, which makes the empty bullet list below
    // meaningful.
    SetGameWord(84, 2);
    Init();
    pieces_.clear();
    // Drops the calls made by the init, so the order checked below holds the break-up alone.
    ClearCalls();
    SetKill(row.killer_word);
    pool_full_ = row.pool_full;
    // The parent dies after the init has stored its work area, so the pod has to check the record
    // again at the break and not rely on the stored pointer.
    if (row.parent_gone) Poke<uint32_t>(parent_, 0);
    SetWord(sym::BreakUpSignal, 1);
    Update();

    // The sound has to come first and the pod's own removal last, after the pieces have been set
    // up.
    const std::vector<uint32_t> order = CalledAddresses();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), Addr(sym::PushSoundCommandC));
    const auto sound = CallsOf(sym::PushSoundCommandC);
    EXPECT_EQ(sound[0].r[0], 5u);
    EXPECT_EQ(sound[0].r[1], 93u);
    EXPECT_EQ(sound[0].r[2], 40u);
    EXPECT_EQ(sound[0].r[3], 32u);
    const auto particles = CallsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(particles.size(), 6u);
    for (const auto& p : particles) {
      EXPECT_EQ(p.r[0], 0u);
      EXPECT_EQ(p.r[1], 106u);
    }
    ASSERT_EQ(pieces_.size(), 6u);
    const auto targets = CallsOf(sym::SetObjectTarget);
    // A full pool does not shorten the loop: all six spawns are tried and the target call is made
    // with record 0.
    ASSERT_EQ(targets.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
      const BreakRow& r = kBreakRows[i];
      const SpawnedPiece& p = pieces_[i];
      EXPECT_EQ(p.kind, r.routine);
      EXPECT_EQ(p.parameter, 106u);
      EXPECT_EQ(p.x, 100 * kU + r.dx);
      EXPECT_EQ(p.y, 120 * kU + r.dy);
      EXPECT_EQ(p.routine_word, r.routine);
      EXPECT_EQ(p.parameter_word, 106u);
      EXPECT_EQ(targets[i].r[0], p.record);
      EXPECT_EQ(targets[i].r[1], 1u);
      for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(targets[i].r[2 + k], row.parent_gone ? 0 : row.killer_word + k) << k;
      }
      // Without a record there is nothing to fill in, so the remaining checks apply to granted
      // pieces only.
      if (!p.record) continue;
      const uint32_t q = p.record;
      EXPECT_EQ(Peek<int32_t>(q + 140), 192);
      EXPECT_EQ(Peek<uint32_t>(q + 108), r.angle);
      EXPECT_EQ(Peek<int32_t>(q + 104), r.speed);
      // The velocity is worked out once from speed and angle, with y a quarter turn ahead of x:
      // angle 0 gives the full speed x 4096 along +y.
      EXPECT_EQ(Peek<int32_t>(q + 40), r.speed * GameSine(r.angle + 128));
      EXPECT_EQ(Peek<int32_t>(q + 36), r.speed * GameSine(r.angle));
      EXPECT_EQ(Peek<uint32_t>(q + 148), r.mirror);
      // Only the lower half of the tag is kept: 0xAAAA0011 arrives as 0x0011.
      EXPECT_EQ(Peek<uint32_t>(q + 100), r.tag & 0xFFFF);
      EXPECT_EQ(Peek<int32_t>(q + 112), r.delay);
      EXPECT_EQ(Peek<int32_t>(q + 144), 3);
    }
    EXPECT_EQ(Calls(sym::SpawnEffect), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(CallsOf(sym::SpawnEffect)[0].r[1], 140u);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 12), 140u);
      EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 0u);
    }
    EXPECT_EQ(Calls(sym::EnlistObject), 1u);
    EXPECT_EQ(order.back(), Addr(sym::EnlistObject));
    EXPECT_TRUE(bullets_.empty());
    EXPECT_EQ(W(kX), 100 * kU);
    // A normal update would have braked the speed from 40 to 37, so 40 shows that the update ended
    // at the break.
    EXPECT_EQ(W(kSpeed), 40);
  }
}

TEST_F(PodTest, BrightenTintStepsTheGreyLevel) {
  struct Row {
    int32_t level, next;
    uint32_t tint;
  };
  // The level rises by 6 and stops at 255, and each colour byte is 128 plus half the new level:
  // 106 gives 128 + 53 = 0xB5, and -14 gives 128 - 7 = 0x79. Negative levels are stepped as they
  // are, with no lower clamp.
  const Row rows[] = {{0, 6, 0x838383}, {100, 106, 0xB5B5B5}, {249, 255, 0xFFFFFF}, {253, 255, 0xFFFFFF},
                      {-20, -14, 0x797979}};
  for (const Row& row : rows) {
    const uint32_t block = Alloc(240);
    Poke<int32_t>(block + 88, row.level);
    Call(sym::BrightenTint, block);
    EXPECT_EQ(Peek<int32_t>(block + 88), row.next) << row.level;
    EXPECT_EQ(Peek<uint32_t>(block + 236), row.tint) << row.level;
  }
}

}  // namespace
}  // namespace orvane::module::drifting_pod_tests
