// Composite enemy G5B's side-unit fire, side sweeps, object launches,
// spread bursts and aimed shots through their entries, on the enemy's own
// task manager: the starters' blocks, each worker's schedule as the worker
// frames of its shots in both states of the mode byte, the per-library
// workers, and the cases where a starter or a step has to make up for what
// it was handed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Args;
using sub_task_tests::Logged;
using sub_task_tests::SubTaskTest;

// The enemy at (200, 120) pixels; side unit 0 at (150, 130) beside its
// anchor at (160, 140), side unit 1 at (250, 130) beside (240, 140); layer 1
// drifts by 0x8000 a frame.
constexpr int32_t kX = 200 * kPx, kY = 120 * kPx;
constexpr int32_t kDrift = 0x8000;

// The aim the fixture's double gives from (x, y).
int32_t AimFrom(int32_t x, int32_t y) { return sub_task_tests::Aim(x, y); }

class G5BSequenceTest : public SubTaskTest {
 protected:
  explicit G5BSequenceTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    work_ = Alloc(sizeof(G2AWorkArea));
    Poke<uint32_t>(object_ + 2304, work_);
    G2AWorkArea& w = Area();
    w.origin_x = kX;
    w.origin_y = kY;
    w.burst_copy_word = 1;
    w.mover_a.mover_x = 150 * kPx;
    w.mover_a.mover_y = 130 * kPx;
    w.mover_b.mover_x = 250 * kPx;
    w.mover_b.mover_y = 130 * kPx;
    w.part_records[33].pos_x = 160 * kPx;
    w.part_records[33].pos_y = 140 * kPx;
    w.part_records[34].pos_x = 240 * kPx;
    w.part_records[34].pos_y = 140 * kPx;
    Poke<int32_t>(state_ + 208 + 4, kDrift);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletVariant5, 9);
    Record(sym::DirectionBetween, 4);
    RegisterRoutine(ThisImage(), sym::GetTargetPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTargetPosition), {}});
      ctx.r3 = target_live_ ? 1 : 0;
      if (!target_live_) return;
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), target_x_);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), target_y_);
    });
  }

  G2AWorkArea& Area() { return *gp<G2AWorkArea>(work_); }

  // The offset launch's tables: entry i offset ((i - 3) * 8, 10 + i) pixels,
  // its byte -5 - i and its halfword -300 - i.
  void SetLaunchTables() {
    for (uint32_t i = 0; i < 6; ++i) {
      const int32_t ox = (static_cast<int32_t>(i) - 3) * 8 * kPx, oy = (10 + static_cast<int32_t>(i)) * kPx;
      Poke<int32_t>(Addr(sym::OffsetLaunchOffsets) + 8 * i, ox);
      Poke<int32_t>(Addr(sym::OffsetLaunchOffsets) + 8 * i + 4, oy);
      Poke<int8_t>(Addr(sym::OffsetLaunchBytes) + i, static_cast<int8_t>(-5 - static_cast<int>(i)));
      Poke<int16_t>(Addr(sym::OffsetLaunchWords) + 2 * i, static_cast<int16_t>(-300 - static_cast<int>(i)));
    }
  }
  // Where the offset launch's bullet k comes from: two shots of bursts 0
  // and 1 each, from their entries' points.
  static int32_t LaunchX(uint32_t k) { return kX + (static_cast<int32_t>(k / 2) - 3) * 8 * kPx; }
  static int32_t LaunchY(uint32_t k) { return kY + (10 + static_cast<int32_t>(k / 2)) * kPx; }
  // Their words A, B and C: up by 20, 6 and 6 a shot, B two higher a burst.
  static constexpr int32_t kLaunchWords[4][3] = {{-4, 11, 4}, {16, 17, 10}, {-4, 13, 4}, {16, 19, 10}};

  // Runs the worker for at most `frames` frames; the owner asks it to stop
  // before frame `stop_before` (0: never). The side units arrive at once
  // unless `arrive` is off. The frame it ended on, 0 for none.
  int RunFor(uint32_t handle, int frames, int stop_before = 0, bool arrive = true) {
    while (frame_ < frames) {
      // The owner's stop request: the word the task record keeps for it.
      if (frame_ + 1 == stop_before) Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1);
      if (arrive) {
        Area().mover_a.travelling = 0;
        Area().mover_b.travelling = 0;
      }
      if (Run(handle) == 0) return frame_;
    }
    return 0;
  }
  // The frames of the calls of `routine` (of bullet kind `kind`, -1 any).
  std::vector<int> Frames(CodeSymbol routine, int32_t kind = -1) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) {
      if (kind < 0 || l.args[1] == kind) out.push_back(l.frame);
    }
    return out;
  }

  uint32_t work_ = 0;
  bool target_live_ = false;
  int32_t target_x_ = 0, target_y_ = 0;
};

std::vector<int> Every(int first, int gap, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
std::vector<int> Join(std::vector<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<int> Twice(const std::vector<int>& frames) {
  std::vector<int> out;
  for (int f : frames) out.insert(out.end(), {f, f});
  return out;
}
std::vector<int> Thrice(const std::vector<int>& frames) {
  std::vector<int> out;
  for (int f : frames) out.insert(out.end(), {f, f, f});
  return out;
}

// ---- starters ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool mode;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
  int draws;
};

class G5BStarterTest : public G5BSequenceTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(G5BStarterTest, FillsTheBlockFlipsTheTargetDrawsAndSwitches) {
  const StarterRow& row = GetParam();
  const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, row.mode, 0, row.draws);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
}

// The random bit of a starter whose first draw gives it.
constexpr uint32_t kStarterSeed = 4321;  // the fixture's
const int32_t kStarterBit = static_cast<int32_t>((HostSeed{kStarterSeed}.Next()) & 1);

const std::vector<uint32_t> kRelocating = {3, 1, 4, 5, 6, 40};  // cycles, side, n, shots, first wait, A base

INSTANTIATE_TEST_SUITE_P(
    Blocks, G5BStarterTest,
    ::testing::Values(
        StarterRow{"PairShot",
                   sym::StartRelocatingPairShotG5B,
                   sym::RelocatingPairShotG5BWorker,
                   kRelocating,
                   true,
                   {{0, 0},
                    {12, 6},
                    {16, 8},
                    {20, 0},
                    {24, 4},
                    {28, 0},
                    {32, 5},
                    {56, 3},
                    {60, 0},
                    {64, 4},
                    {72, 1},
                    {76, 0},
                    {80, 0},
                    {96, 25},
                    {100, -16},
                    {104, -16},
                    {112, -16}},
                   1},
        StarterRow{"AimedShot",
                   sym::StartRelocatingAimedShotG5B,
                   sym::RelocatingAimedShotG5BWorker,
                   kRelocating,
                   false,
                   {{0, 0},
                    {12, 6},
                    {16, 16},
                    {20, 0},
                    {24, 2},
                    {28, 0},
                    {32, 5},
                    {56, 3},
                    {60, 0},
                    {72, 1},
                    {88, 25},
                    {92, 16}},
                   1},
        StarterRow{"ClosingSweep",
                   sym::StartClosingSideSweepG5B,
                   sym::ClosingSideSweepG5BWorker,
                   {7},
                   true,
                   {{0, 0},
                    {4, 0},
                    {8, 0},
                    {12, 1},
                    {16, 0},
                    {20, 12},
                    {48, 256},
                    {56, kStarterBit},
                    {60, 16},
                    {64, 7},
                    {72, 1},
                    {96, 20},
                    {100, -7},
                    {104, -7}},
                   1},
        StarterRow{"ClosingSweepThinned",
                   sym::StartClosingSideSweepG5B,
                   sym::ClosingSideSweepG5BWorker,
                   {7},
                   false,
                   {{12, 1}, {20, 8}},
                   1},
        StarterRow{"OpeningSweep",
                   sym::StartOpeningSideSweepG5B,
                   sym::OpeningSideSweepG5BWorker,
                   {7},
                   true,
                   {{0, 0},
                    {4, 0},
                    {8, 0},
                    {12, 1},
                    {16, 0},
                    {20, 12},
                    {48, 256},
                    {56, kStarterBit},
                    {60, 16},
                    {64, 7},
                    {92, 20},
                    {96, -36}},
                   1},
        StarterRow{"OpeningSweepThinned",
                   sym::StartOpeningSideSweepG5B,
                   sym::OpeningSideSweepG5BWorker,
                   {7},
                   false,
                   {{12, 2}, {20, 6}},
                   1},
        StarterRow{"OffsetLaunch",
                   sym::StartOffsetLaunchG5B,
                   sym::OffsetLaunchG5BWorker,
                   {},
                   true,
                   {{0, 0},
                    {4, 16},
                    {8, 0},
                    {12, 16},
                    {16, 0},
                    {20, 2},
                    {24, 0},
                    {28, 2},
                    {48, 11},
                    {56, 4},
                    {60, 19},
                    {68, -4}},
                   0},
        StarterRow{"TripleLaunch",
                   sym::StartTripleLaunchG5B,
                   sym::TripleLaunchG5BWorker,
                   {1},
                   false,
                   {{0, 0}, {4, 16}, {8, 0}, {12, 32}, {16, 0}, {20, 10}, {24, 1}, {36, 256}, {44, 64}},
                   1},
        StarterRow{"WideTripleLaunch",
                   sym::StartWideTripleLaunchG5B,
                   sym::WideTripleLaunchG5BWorker,
                   {1},
                   true,
                   {{0, 0}, {4, 16}, {8, 0}, {12, 16}, {16, 0}, {20, 10}, {24, 1}, {36, 256}, {44, 64}},
                   1},
        StarterRow{"WideTripleLaunchThinned",
                   sym::StartWideTripleLaunchG5B,
                   sym::WideTripleLaunchG5BWorker,
                   {0},
                   false,
                   {{0, 15}, {4, 32}, {8, 0}, {12, 32}, {16, 0}, {20, 5}, {24, 0}, {36, 256}, {44, 96}},
                   1},
        StarterRow{"TwinGunSpread",
                   sym::StartTwinGunSpreadG5B,
                   sym::TwinGunSpreadG5BWorker,
                   {5},
                   true,
                   {{0, 0}, {4, 16}, {8, 0}, {12, 1}, {16, 0}, {20, 6}, {24, 5}, {28, 5}, {44, 0}, {72, 26}, {80, -44}},
                   0},
        StarterRow{
            "TwinGunSpreadThinned", sym::StartTwinGunSpreadG5B, sym::TwinGunSpreadG5BWorker, {5}, false, {{20, 4}}, 0},
        StarterRow{"NarrowTwinGunSpread",
                   sym::StartNarrowTwinGunSpreadG5B,
                   sym::NarrowTwinGunSpreadG5BWorker,
                   {5},
                   true,
                   {{0, 8}, {4, 16}, {8, 0}, {12, 1}, {16, 0}, {20, 6}, {24, 5}, {28, 5}, {44, 0}, {72, 59}, {80, -32}},
                   0},
        StarterRow{"NarrowTwinGunSpreadThinned",
                   sym::StartNarrowTwinGunSpreadG5B,
                   sym::NarrowTwinGunSpreadG5BWorker,
                   {5},
                   false,
                   {{20, 3}},
                   0},
        StarterRow{"GrowingSweep",
                   sym::StartGrowingSweepBurstG5B,
                   sym::GrowingSweepBurstG5BWorker,
                   {9, 30, 0xFFFFFFFF},
                   true,
                   {{0, 0},
                    {4, 3},
                    {8, 0},
                    {12, 4},
                    {16, 0},
                    {20, 2},
                    {32, 0},
                    {48, 30},
                    {52, 0},
                    {68, -8},
                    {76, 0},
                    {92, 19},
                    {100, -20}},
                   1},
        StarterRow{"RotatingSweep",
                   sym::StartRotatingSweepBurstG5B,
                   sym::RotatingSweepBurstG5BWorker,
                   {3, 30, 10, 2},
                   true,
                   {{0, 0},
                    {4, 2},
                    {8, 0},
                    {12, 1},
                    {16, 0},
                    {20, 2},
                    {32, 0},
                    {40, 3},
                    {44, 3},
                    {48, 30},
                    {52, 40},
                    {56, 0},
                    {68, 10},
                    {72, 12},
                    {76, 2},
                    {92, 19},
                    {96, -10}},
                   1},
        StarterRow{"RotatingSweepThinned",
                   sym::StartRotatingSweepBurstG5B,
                   sym::RotatingSweepBurstG5BWorker,
                   {3, 30, 0, 2},
                   false,
                   {{4, 4}, {12, 2}, {68, 0}, {72, -12}},
                   1},
        StarterRow{
            "SingleAimedShot",
            sym::StartSingleAimedShotG5B,
            sym::SingleAimedShotG5BWorker,
            {},
            true,
            {{0, 0}, {4, 32}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {36, 256}, {68, kStarterBit}, {80, 25}, {88, -28}},
            2},
        StarterRow{
            "QuickAimedShot",
            sym::StartQuickAimedShotG5B,
            sym::QuickAimedShotG5BWorker,
            {},
            true,
            {{0, 0}, {4, 24}, {8, 0}, {12, 0}, {16, 0}, {20, 1}, {36, 256}, {60, kStarterBit}, {72, 25}, {76, -16}},
            1},
        StarterRow{"QuickAimedShotThinned",
                   sym::StartQuickAimedShotG5B,
                   sym::QuickAimedShotG5BWorker,
                   {},
                   false,
                   {{4, 48}},
                   1},
        // The noted point starts at the enemy's position, not at what the
        // task memory held.
        StarterRow{
            "CapturedAimBurst",
            sym::StartCapturedAimBurstG5B,
            sym::CapturedAimBurstG5BWorker,
            {3, 2},
            true,
            {{0, 0}, {4, 16}, {8, 0}, {12, 4}, {16, 0}, {20, 3}, {24, 2}, {32, kX}, {36, kY}, {84, 19}, {92, -4}},
            0},
        StarterRow{"CapturedAimBurstThinned",
                   sym::StartCapturedAimBurstG5B,
                   sym::CapturedAimBurstG5BWorker,
                   {3, 2},
                   false,
                   {{12, 8}, {20, 3}},
                   0}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// Every starter: without task memory its task ends at once, and the enemy's
// target player and the seed are left as they were.
TEST_F(G5BSequenceTest, AStarterWithoutTaskMemoryEndsItsTaskAndTouchesNothing) {
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  for (CodeSymbol starter :
       {sym::StartRelocatingPairShotG5B, sym::StartRelocatingAimedShotG5B, sym::StartClosingSideSweepG5B,
        sym::StartOpeningSideSweepG5B, sym::StartOffsetLaunchG5B, sym::StartTripleLaunchG5B,
        sym::StartWideTripleLaunchG5B, sym::StartTwinGunSpreadG5B, sym::StartNarrowTwinGunSpreadG5B,
        sym::StartGrowingSweepBurstG5B, sym::StartRotatingSweepBurstG5B, sym::StartSingleAimedShotG5B,
        sym::StartQuickAimedShotG5B, sym::StartCapturedAimBurstG5B}) {
    SCOPED_TRACE(Addr(starter));
    Poke<uint32_t>(object_ + 8, 1);
    SetSeed(kStarterSeed);
    const uint32_t handle = Launch(starter, {3, 0, 2, 2, 0, 0});
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasTask30, manager_, handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), kStarterSeed);
  }
}

// ---- schedules -----------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter;
  std::vector<uint32_t> params;
  bool mode;
  CodeSymbol firing;
  int32_t kind;           // of the calls counted, -1 any
  std::vector<int> runs;  // the worker frames of the calls
  int ended;              // the frame the worker ended on, 0 for none
  int stop_before = 0;    // the owner asks the step to stop before this frame
  int frames = 400;
};

class G5BScheduleTest : public G5BSequenceTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(G5BScheduleTest, FiresOnItsFramesAndEnds) {
  const ScheduleRow& row = GetParam();
  SetPlayers(row.mode);
  const uint32_t handle = Launch(row.starter, row.params);
  EXPECT_EQ(RunFor(handle, row.frames, row.stop_before), row.ended);
  EXPECT_EQ(Frames(row.firing, row.kind), row.runs);
}

// Side-unit cycles: placed on frame 1, arrived at once; the first cycle
// waits parameter word 4 + 1 frames, later ones 9 (pair) or 17 (single),
// and the interval keeps running across the waits.
const std::vector<uint32_t> kPairCycles = {2, 0, 3, 3, 5};
const std::vector<uint32_t> kAimedCycles = {2, 1, 0, 2, 3, 10};
const std::vector<int> kPairShots = {8, 13, 18, 33, 38, 43};
const std::vector<int> kAimedShots = {6, 9, 30, 33};

INSTANTIATE_TEST_SUITE_P(
    Steps, G5BScheduleTest,
    ::testing::Values(
        ScheduleRow{"PairShot", sym::StartRelocatingPairShotG5B, kPairCycles, true, sym::FireEnemyBullet, 25,
                    Twice(kPairShots), 43},
        ScheduleRow{"PairShotThinned", sym::StartRelocatingPairShotG5B, kPairCycles, false, sym::FireEnemyBullet, 25,
                    Twice(kPairShots), 43},
        // The extra bullet on every second shot.
        ScheduleRow{"PairShotExtra",
                    sym::StartRelocatingPairShotG5B,
                    kPairCycles,
                    true,
                    sym::FireEnemyBullet,
                    18,
                    {13, 33, 43},
                    43},
        // With n = 1 one checked shot stands for the pair.
        ScheduleRow{"PairShotSingle",
                    sym::StartRelocatingPairShotG5B,
                    {2, 0, 1, 3, 5},
                    true,
                    sym::FireEnemyBulletChecked,
                    25,
                    kPairShots,
                    43},
        ScheduleRow{"AimedShot", sym::StartRelocatingAimedShotG5B, kAimedCycles, true, sym::FireEnemyBulletChecked, 25,
                    kAimedShots, 33},
        ScheduleRow{"AimedShotThinned", sym::StartRelocatingAimedShotG5B, kAimedCycles, false,
                    sym::FireEnemyBulletChecked, 25, kAimedShots, 33},
        // One cycle for a count of 1, 0 or less.
        ScheduleRow{"AimedShotNoCycles",
                    sym::StartRelocatingAimedShotG5B,
                    {0, 1, 0, 2, 3, 10},
                    true,
                    sym::FireEnemyBulletChecked,
                    25,
                    {6, 9},
                    9},
        // Side sweeps: a shot every 2 frames (3 for the thinned opening
        // sweep); the closing sweep's bursts grow by three shots.
        ScheduleRow{"ClosingSweep",
                    sym::StartClosingSideSweepG5B,
                    {2},
                    true,
                    sym::FireEnemyBulletVariant5,
                    -1,
                    Join({Every(2, 2, 12), Every(27, 2, 15)}),
                    55},
        ScheduleRow{"ClosingSweepThinned",
                    sym::StartClosingSideSweepG5B,
                    {2},
                    false,
                    sym::FireEnemyBulletVariant5,
                    -1,
                    Join({Every(2, 2, 8), Every(19, 2, 11)}),
                    39},
        ScheduleRow{"ClosingSweepNoBursts",
                    sym::StartClosingSideSweepG5B,
                    {0},
                    false,
                    sym::FireEnemyBulletVariant5,
                    -1,
                    Every(2, 2, 8),
                    16},
        ScheduleRow{"OpeningSweep",
                    sym::StartOpeningSideSweepG5B,
                    {2},
                    true,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Join({Every(2, 2, 12), Every(27, 2, 12)}),
                    49},
        ScheduleRow{"OpeningSweepThinned",
                    sym::StartOpeningSideSweepG5B,
                    {2},
                    false,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Join({Every(2, 3, 6), Every(21, 3, 6)}),
                    36},
        // Offset launches: two shots 17 frames apart, the next burst's first
        // shot 17 frames after its wait has run out; bullets in the first
        // two bursts, an object at every burst's first shot.
        ScheduleRow{
            "OffsetLaunchBullets", sym::StartOffsetLaunchG5B, {}, true, sym::FireEnemyBullet, -1, {2, 19, 53, 70}, 274},
        ScheduleRow{"OffsetLaunchBulletsThinned",
                    sym::StartOffsetLaunchG5B,
                    {},
                    false,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 19, 53, 70},
                    274},
        ScheduleRow{"OffsetLaunchObjects",
                    sym::StartOffsetLaunchG5B,
                    {},
                    true,
                    sym::StartListedObject,
                    -1,
                    Every(2, 51, 6),
                    274},
        // Triple launches: a volley of three every 33 or 65 frames (17 or
        // 43 for the wide one); a stop asked for between volleys ends the
        // step with the next volley.
        ScheduleRow{"TripleLaunch",
                    sym::StartTripleLaunchG5B,
                    {0},
                    true,
                    sym::StartListedObject,
                    -1,
                    Thrice(Every(2, 33, 3)),
                    68,
                    50},
        ScheduleRow{"TripleLaunchThinned",
                    sym::StartTripleLaunchG5B,
                    {0},
                    false,
                    sym::StartListedObject,
                    -1,
                    Thrice({2, 67}),
                    67,
                    50},
        ScheduleRow{"WideTripleLaunch",
                    sym::StartWideTripleLaunchG5B,
                    {0},
                    true,
                    sym::StartListedObject,
                    -1,
                    Thrice(Every(2, 17, 4)),
                    53,
                    50},
        ScheduleRow{"WideTripleLaunchThinned",
                    sym::StartWideTripleLaunchG5B,
                    {0},
                    false,
                    sym::StartListedObject,
                    -1,
                    Thrice({17, 60}),
                    60,
                    50},
        // Twin-gun spreads: a pair every 2 frames, 17 waiting frames between
        // bursts.
        ScheduleRow{"TwinGunSpread",
                    sym::StartTwinGunSpreadG5B,
                    {2},
                    true,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Twice(Join({Every(2, 2, 6), Every(30, 2, 6)})),
                    40},
        ScheduleRow{"TwinGunSpreadThinned",
                    sym::StartTwinGunSpreadG5B,
                    {2},
                    false,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Twice(Join({Every(2, 2, 4), Every(26, 2, 4)})),
                    32},
        ScheduleRow{"TwinGunSpreadNoBursts",
                    sym::StartTwinGunSpreadG5B,
                    {0},
                    false,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Twice(Every(2, 2, 4)),
                    8},
        ScheduleRow{"NarrowTwinGunSpread",
                    sym::StartNarrowTwinGunSpreadG5B,
                    {2},
                    true,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Twice(Join({Every(10, 2, 6), Every(38, 2, 6)})),
                    48},
        ScheduleRow{"NarrowTwinGunSpreadThinned",
                    sym::StartNarrowTwinGunSpreadG5B,
                    {2},
                    false,
                    sym::FireEnemyBulletChecked,
                    -1,
                    Twice(Join({Every(10, 2, 3), Every(32, 2, 3)})),
                    36},
        // Growing series: bursts of 2 for five bursts, then of 3; it never
        // ends itself.
        ScheduleRow{"GrowingSweep",
                    sym::StartGrowingSweepBurstG5B,
                    {0, 30, 1},
                    true,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 7, 16, 21, 30, 35, 44, 49, 58, 63, 72, 77, 82, 91, 96},
                    0,
                    0,
                    100},
        ScheduleRow{"GrowingSweepThinned",
                    sym::StartGrowingSweepBurstG5B,
                    {0, 30, 1},
                    false,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 7, 16, 21, 30, 35, 44, 49, 58, 63, 72, 77, 82, 91, 96},
                    0,
                    0,
                    100},
        // Rotating series: two bursts of one series (word 3 = 0).
        ScheduleRow{"RotatingSweep",
                    sym::StartRotatingSweepBurstG5B,
                    {2, 30, 10, 0},
                    true,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 4, 9, 11},
                    11},
        ScheduleRow{"RotatingSweepThinned",
                    sym::StartRotatingSweepBurstG5B,
                    {2, 30, 10, 0},
                    false,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 10, 23, 31},
                    31},
        // Single aimed shots: the waits shorten by 1 (2) a shot; a stop asked
        // for during a wait ends the step with the next shot.
        ScheduleRow{
            "SingleAimedShot", sym::StartSingleAimedShotG5B, {}, true, sym::FireEnemyBullet, -1, {2, 36, 69}, 69, 50},
        ScheduleRow{"SingleAimedShotThinned",
                    sym::StartSingleAimedShotG5B,
                    {},
                    false,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 36, 69},
                    69,
                    50},
        ScheduleRow{
            "QuickAimedShot", sym::StartQuickAimedShotG5B, {}, true, sym::FireEnemyBullet, -1, {2, 28, 52}, 52, 50},
        ScheduleRow{
            "QuickAimedShotThinned", sym::StartQuickAimedShotG5B, {}, false, sym::FireEnemyBullet, -1, {2, 52}, 52, 50},
        // Captured-point bursts: a shot every 5 frames (single shots every
        // 9 thinned), 17 waiting frames between bursts.
        ScheduleRow{"CapturedAimBurst",
                    sym::StartCapturedAimBurstG5B,
                    {3, 2},
                    true,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 7, 12, 30, 35, 40},
                    40},
        ScheduleRow{"CapturedAimBurstThinned",
                    sym::StartCapturedAimBurstG5B,
                    {3, 2},
                    false,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 20},
                    20},
        ScheduleRow{"CapturedAimBurstNoBursts",
                    sym::StartCapturedAimBurstG5B,
                    {3, 0},
                    true,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 7, 12},
                    12},
        // A stop asked for within a burst ends the step when the burst is
        // complete.
        ScheduleRow{"CapturedAimBurstStopped",
                    sym::StartCapturedAimBurstG5B,
                    {3, 5},
                    true,
                    sym::FireEnemyBullet,
                    -1,
                    {2, 7, 12},
                    12,
                    5}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// ---- the side units --------------------------------------------------------------

// The first placement of side 0 from a seed: two steps outward (to smaller
// x) and up from the anchor.
struct Placement {
  int32_t x, y;
};
Placement PlacementFrom(HostSeed& s, int32_t anchor_x, int32_t anchor_y, int32_t sign) {
  const int32_t g = static_cast<int32_t>(s.Next() % 3), h = static_cast<int32_t>(s.Next() % 5);
  return {anchor_x - (g + 2) * sign * 0x80000, anchor_y + (h - 4) * 0x80000};
}

TEST_F(G5BSequenceTest, ASideUnitGoesToANewSpotBesideItsAnchorAndItsTargetDriftsWhileTheGameRuns) {
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    G2AArm& unit = side == 0 ? Area().mover_a : Area().mover_b;
    const G2ASegment& anchor = Area().part_records[side == 0 ? 33 : 34];
    const int32_t sign = side == 0 ? 1 : -1;
    const uint32_t seed = 0x2468ACE + static_cast<uint32_t>(side);
    // The unit already stands where the first draw would send it: it draws
    // again.
    HostSeed s{seed * 1103515245u + 12345u};  // past the starter's draw
    const Placement first = PlacementFrom(s, anchor.pos_x.get(), anchor.pos_y.get(), sign);
    Placement next = first;
    int draws = 2;
    while (next.x == first.x && next.y == first.y) {
      next = PlacementFrom(s, anchor.pos_x.get(), anchor.pos_y.get(), sign);
      draws += 2;
    }
    unit.mover_target_x = first.x;
    unit.mover_target_y = first.y;
    unit.relocating = 0;
    SetSeed(seed);
    const uint32_t handle = Launch(sym::StartRelocatingAimedShotG5B, {1, static_cast<uint32_t>(side), 0, 1, 3, 0});
    ASSERT_EQ(Run(handle), 1u);
    EXPECT_EQ(Seed(), SeedAfter(seed, 1 + draws));
    EXPECT_EQ(unit.mover_target_x.get(), next.x);
    EXPECT_EQ(unit.mover_target_y.get(), next.y);
    EXPECT_EQ(unit.relocating.get(), 1);
    EXPECT_EQ(unit.travelling.get(), 1);
    // Travelling, it holds fire, its target drifting; paused, not even that.
    ASSERT_EQ(RunFor(handle, 3, 0, false), 0);
    EXPECT_EQ(unit.mover_target_x.get(), next.x + 2 * kDrift);
    SetWord(sym::ModulePauseWord, 1);
    ASSERT_EQ(RunFor(handle, 4, 0, false), 0);
    EXPECT_EQ(unit.mover_target_x.get(), next.x + 2 * kDrift);
    SetWord(sym::ModulePauseWord, 0);
    EXPECT_TRUE(Of(sym::FireEnemyBulletChecked).empty());
    // Arrived: one cycle of one shot from where the unit is, then the unit
    // is let go.
    EXPECT_EQ(RunFor(handle, 40), 9);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].args[2], unit.mover_x.get());
    EXPECT_EQ(shots[0].args[3], unit.mover_y.get());
    EXPECT_EQ(shots[0].args[5], AimFrom(unit.mover_x.get(), unit.mover_y.get()));
    EXPECT_EQ(unit.relocating.get(), 0);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
  }
}

TEST_F(G5BSequenceTest, ThePairStepsShotsTurnTowardTheTargetAndTheirWordsGrow) {
  // n = 4: the pair's B words 3 and 2; the target moves after the first
  // shot, so the aim turns by 2 a shot.
  const uint32_t handle = Launch(sym::StartRelocatingPairShotG5B, {1, 0, 4, 4, 0});
  ASSERT_EQ(RunFor(handle, 3), 0);  // placed, waited, the first shot
  const int32_t d0 = AimFrom(Area().mover_a.mover_x.get(), Area().mover_a.mover_y.get());
  Area().mover_a.mover_x = Area().mover_a.mover_x.get() + 20 * kPx;  // the aim from it is 60 higher
  EXPECT_EQ(RunFor(handle, 40), 18);
  const std::vector<Logged> bullets = Of(sym::FireEnemyBullet);
  struct Bullet {
    int32_t kind, speed, direction, b, c;
  };
  const std::vector<Bullet> expected = {
      {25, -8, d0, 3, 56},      {25, -24, d0, 2, 56},     {25, -7, d0 + 2, 3, 56},  {25, -23, d0 + 2, 2, 56},
      {18, -15, d0 + 2, 4, 24}, {25, -6, d0 + 4, 3, 56},  {25, -22, d0 + 4, 2, 56}, {25, -5, d0 + 6, 3, 56},
      {25, -21, d0 + 6, 2, 56}, {18, -13, d0 + 6, 5, 24},
  };
  ASSERT_EQ(bullets.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bullets[i].args[1], expected[i].kind);
    EXPECT_EQ(bullets[i].args[4], expected[i].speed);
    EXPECT_EQ(bullets[i].args[5], expected[i].direction);
    EXPECT_EQ((std::vector<int32_t>{bullets[i].args[6], bullets[i].args[7], bullets[i].args[8]}),
              (std::vector<int32_t>{expected[i].b, expected[i].c, 0}));
  }
}

// ---- the side sweeps -------------------------------------------------------------

TEST_F(G5BSequenceTest, TheSweepsAlternateSidesAndSweepAcrossTheTurningAim) {
  // The aim from between the guns; the sweeps' aim starts at 256 and turns
  // toward it by 2 a frame.
  const int32_t target = AimFrom(kX, kY - 16 * kPx);
  ASSERT_LT(target, 256 - 40);
  struct Case {
    CodeSymbol starter, firing;
    bool mode;
    // Shot k of burst 0 (first side) and of burst 1, from the aim at the
    // burst's first shot.
    int32_t first_offset, first_step, second_offset;
    // The words after the direction, and bullet word A, in bursts 0 and 1.
    Args tail0, tail1;
    int32_t speed0, speed1;
  };
  for (const Case& k :
       {Case{sym::StartClosingSideSweepG5B,
             sym::FireEnemyBulletVariant5,
             true,
             48 - 16,
             -14,
             48,
             {1, -3, -1},
             {3, -3, -1},
             -7,
             -7},
        Case{sym::StartOpeningSideSweepG5B, sym::FireEnemyBulletChecked, true, 16, -12, 40, {0}, {0}, -36, -24}}) {
    SCOPED_TRACE(Addr(k.starter));
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(2);  // its first draw's bit 16: the first side
    const int32_t bit = static_cast<int32_t>(HostSeed{2}.Next() & 1);
    SetPlayers(k.mode);
    const uint32_t handle = Launch(k.starter, {2});
    ASSERT_NE(RunFor(handle, 80), 0);
    const std::vector<Logged> shots = Of(k.firing);
    ASSERT_GE(shots.size(), 13u);
    // Shot 0 of burst 0 on frame 2: the aim has turned twice.
    const int32_t aim0 = 256 - 4;
    const bool even0 = bit == 0;
    EXPECT_EQ(shots[0].args[2], even0 ? kX + 0x300000 : kX - 0x300000);
    EXPECT_EQ(shots[0].args[3], kY - 0x100000);
    const int32_t sign0 = even0 ? 1 : -1;
    EXPECT_EQ(shots[0].args[5], aim0 + sign0 * k.first_offset);
    EXPECT_EQ(shots[1].args[5], aim0 + sign0 * (k.first_offset + k.first_step));
    // Burst 1 from the other gun.
    EXPECT_EQ(shots[12].args[2], even0 ? kX - 0x300000 : kX + 0x300000);
    const int32_t aim1 = 256 - 2 * 27;
    EXPECT_EQ(shots[12].args[5], aim1 - sign0 * k.second_offset);
    for (const auto& [shot, speed, tail] : {std::tuple{0, k.speed0, k.tail0}, std::tuple{12, k.speed1, k.tail1}}) {
      SCOPED_TRACE(shot);
      EXPECT_EQ(shots[shot].args[1], 20);
      EXPECT_EQ(shots[shot].args[4], speed);
      EXPECT_EQ(Args(shots[shot].args.begin() + 6, shots[shot].args.end()), tail);
    }
  }
}

// ---- the launches ----------------------------------------------------------------

TEST_F(G5BSequenceTest, TheOffsetLaunchHandsEachBurstItsTableEntryOnAZeroedBlock) {
  SetLaunchTables();
  DirtyStack();
  const uint32_t handle = Launch(sym::StartOffsetLaunchG5B);
  DirtyStack();
  EXPECT_EQ(RunFor(handle, 300), 274);
  const std::vector<Logged> objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int32_t ox = (static_cast<int32_t>(i) - 3) * 8 * kPx, oy = (10 + static_cast<int32_t>(i)) * kPx;
    EXPECT_EQ(objects[i].args[0], 211);
    EXPECT_EQ(objects[i].args[1], kX);
    EXPECT_EQ(objects[i].args[2], kY);
    const Args block(objects[i].args.begin() + 4, objects[i].args.end());
    EXPECT_EQ(block, (Args{0, 0, 0, static_cast<int32_t>(object_), ox, oy, -5 - static_cast<int32_t>(i),
                           -300 - static_cast<int32_t>(i), 0, 0, 0}));
  }
  // The bullets of bursts 0 and 1 from their entries' points, aimed from
  // there, their words stepping up by 20, 6 and 6 a shot.
  const std::vector<Logged> bullets = Of(sym::FireEnemyBullet);
  ASSERT_EQ(bullets.size(), 4u);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(bullets[k].args, (Args{static_cast<int32_t>(object_), 19, LaunchX(k), LaunchY(k), kLaunchWords[k][0],
                                     AimFrom(LaunchX(k), LaunchY(k)), kLaunchWords[k][1], kLaunchWords[k][2], 0}));
  }
}

TEST_F(G5BSequenceTest, TheTripleLaunchesFanAroundAMiddleThatClosesInOnTheBase) {
  struct Case {
    CodeSymbol starter;
    uint32_t side;
    int32_t value, step, spread;
  };
  for (const Case& k : {Case{sym::StartTripleLaunchG5B, 0, 16, 48, 64}, Case{sym::StartTripleLaunchG5B, 1, 16, 48, 64},
                        Case{sym::StartWideTripleLaunchG5B, 0, 32, 64, 64}}) {
    SCOPED_TRACE(Addr(k.starter) + k.side);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyStack();
    const uint32_t handle = Launch(k.starter, {k.side});
    ASSERT_EQ(RunFor(handle, 600), 0);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    ASSERT_GE(objects.size(), 3u * 14);
    const int32_t hand = k.side == 0 ? -1 : 1;
    for (size_t v = 0; v < 14; ++v) {
      SCOPED_TRACE(v);
      // 64, 60, ... down to 16, where it stays.
      const int32_t spread = k.spread - 4 * static_cast<int32_t>(v) > 16 ? k.spread - 4 * static_cast<int32_t>(v) : 16;
      const int32_t middle = 256 + hand * spread;
      for (size_t j = 0; j < 3; ++j) {
        const Logged& o = objects[3 * v + j];
        const int32_t turn = j == 0 ? 0 : j == 1 ? k.step : -k.step;
        EXPECT_EQ(o.args[1], k.side == 0 ? kX + 0x3C0000 : kX - 0x3C0000);
        EXPECT_EQ(o.args[2], kY - 0x200000);
        const Args block(o.args.begin() + 4, o.args.end());
        EXPECT_EQ(block, (Args{0, 0, 0, k.value, middle + turn, static_cast<int32_t>(object_), 0, 0, 0, 0, 0}));
      }
    }
  }
}

// ---- the spreads -----------------------------------------------------------------

TEST_F(G5BSequenceTest, TheTwinGunsCrossInsideTheAimAndOpenWiderPairByPair) {
  struct Case {
    CodeSymbol starter;
    bool mode;
    int32_t row, offset, kind, speed, widening;
    size_t pairs;
  };
  for (const Case& k : {Case{sym::StartTwinGunSpreadG5B, true, -0x100000, 0x300000, 26, -44, 16, 6},
                        Case{sym::StartTwinGunSpreadG5B, false, -0x100000, 0x300000, 26, -44, 32, 4},
                        Case{sym::StartNarrowTwinGunSpreadG5B, true, 0x100000, 0x240000, 59, -32, 16, 6},
                        Case{sym::StartNarrowTwinGunSpreadG5B, false, 0x100000, 0x240000, 59, -37, 32, 3}}) {
    SCOPED_TRACE(Addr(k.starter) + k.mode);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    Area().origin_x = kX;
    SetPlayers(k.mode);
    const uint32_t handle = Launch(k.starter, {2});
    // The first burst aims straight at the target from below the enemy;
    // the enemy then moves so that the target lies 30 further on, and the
    // second burst's aim turns by 4 toward it.
    const int32_t d0 = AimFrom(kX, kY + 0x100000);
    while (Of(sym::FireEnemyBulletChecked).size() < 2 * k.pairs) ASSERT_EQ(RunFor(handle, frame_ + 1), 0);
    Area().origin_x = kX + 10 * kPx;
    ASSERT_NE(RunFor(handle, 100), 0);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    const size_t pairs = k.pairs;
    ASSERT_EQ(shots.size(), 4 * pairs);
    for (size_t p = 0; p < 2 * pairs; ++p) {
      SCOPED_TRACE(p);
      const int32_t aim = p < pairs ? d0 : d0 + 4;
      const int32_t x = p < pairs ? kX : kX + 10 * kPx;
      const int32_t inward = static_cast<int32_t>(p % pairs) * k.widening - 16;
      EXPECT_EQ(shots[2 * p].args,
                (Args{static_cast<int32_t>(object_), k.kind, x - k.offset, kY + k.row, k.speed, aim + inward, 0}));
      EXPECT_EQ(shots[2 * p + 1].args,
                (Args{static_cast<int32_t>(object_), k.kind, x + k.offset, kY + k.row, k.speed, aim - inward, 0}));
    }
  }
}

TEST_F(G5BSequenceTest, TheGrowingSeriesLengthensItsBurstsUpToEightShots) {
  const uint32_t handle = Launch(sym::StartGrowingSweepBurstG5B, {0, 30, 0});
  ASSERT_EQ(RunFor(handle, 1400), 0);
  // Bursts are told apart by the sweep returning to the base.
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  const int32_t base = AimFrom(kX, kY + 0x100000);
  std::vector<int> lengths;
  for (const Logged& s : shots) {
    if (s.args[5] == base) lengths.push_back(0);
    EXPECT_EQ(s.args[5], base - 8 * lengths.back());
    ++lengths.back();
    EXPECT_EQ((Args{s.args[1], s.args[4], s.args[6], s.args[7], s.args[8]}), (Args{19, -20, 30, 40, 0}));
  }
  ASSERT_GE(lengths.size(), 36u);
  for (size_t b = 0; b < 36; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(lengths[b], b < 30 ? 2 + static_cast<int>(b / 5) : 8);
  }
}

TEST_F(G5BSequenceTest, TheRotatingSeriesTurnsItsBaseAwayFromItsHalfAndBackEachSeries) {
  struct Case {
    int32_t y;         // of the enemy, which moves the base
    int32_t rotation;  // parameter word 2
    int32_t turn;      // of the base after the first burst
  };
  const int32_t low = 10 * kPx;    // the base below 256
  const int32_t high = 300 * kPx;  // the base 256 or more
  ASSERT_LT(AimFrom(kX, low + 0x100000), 256);
  ASSERT_GE(AimFrom(kX, high + 0x100000), 256);
  for (const Case& k :
       {Case{low, -10, 10}, Case{low, 10, 10}, Case{high, 10, -10}, Case{high, -10, -10}, Case{low, 0, 0}}) {
    SCOPED_TRACE(k.y + k.rotation);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    Area().origin_y = k.y;
    const int32_t base = AimFrom(kX, k.y + 0x100000);
    // Two bursts a series, two series.
    const uint32_t handle = Launch(sym::StartRotatingSweepBurstG5B, {2, 30, static_cast<uint32_t>(k.rotation), 1});
    ASSERT_NE(RunFor(handle, 200), 0);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 8u);
    const int32_t step = k.rotation > 0 ? 12 : -12;
    // Series 0 turns the base one way after each burst, series 1 the other.
    const int32_t bases[4] = {base, base + k.turn, base + 2 * k.turn, base + k.turn};
    for (size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].args[5], bases[i / 2] + static_cast<int32_t>(i % 2) * step);
      EXPECT_EQ(shots[i].args[7], 40 - static_cast<int32_t>(i));
    }
  }
}

// ---- the aimed shots -------------------------------------------------------------

TEST_F(G5BSequenceTest, TheAimedShotsWaitsShortenToTheirFloorsAndTheirWordsAlternate) {
  struct Case {
    CodeSymbol starter;
    bool mode;
    int first_gap, shortening, floor_gap;
    int32_t speed;
    int32_t b_words[2];
    int32_t c_word;
  };
  // A shot comes two frames after the wait it follows was loaded.
  for (const Case& k : {Case{sym::StartSingleAimedShotG5B, true, 34, 1, 16, -28, {17, 18}, 8},
                        Case{sym::StartSingleAimedShotG5B, false, 34, 1, 16, -28, {8, 9}, 16},
                        Case{sym::StartQuickAimedShotG5B, true, 26, 2, 10, -16, {11, 12}, 16},
                        Case{sym::StartQuickAimedShotG5B, false, 50, 2, 10, -20, {4, 4}, 36}}) {
    SCOPED_TRACE(Addr(k.starter) + k.mode);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    SetPlayers(k.mode);
    SetSeed(0);  // the first draw's bit 16 is 0
    ASSERT_EQ(HostSeed{0}.Next() & 1, 0u);
    const uint32_t handle = Launch(k.starter);
    ASSERT_EQ(RunFor(handle, 2000), 0);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_GE(shots.size(), 30u);
    int gap = k.first_gap;
    for (size_t i = 1; i < 30; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].frame - shots[i - 1].frame, gap);
      gap = gap - k.shortening > k.floor_gap ? gap - k.shortening : k.floor_gap;
    }
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(object_), 25, kX, kY, k.speed, AimFrom(kX, kY),
                                     k.b_words[i % 2], k.c_word, 0}));
    }
  }
}

TEST_F(G5BSequenceTest, ACapturedBurstFiresAtThePointNotedAtItsStart) {
  // No target at the first burst: the bursts aim at the enemy's own
  // position, straight up from the gun.
  const uint32_t handle = Launch(sym::StartCapturedAimBurstG5B, {2, 3});
  ASSERT_EQ(RunFor(handle, 4), 0);
  // The target appears during the first burst (frames 2 and 7): that burst
  // keeps its point, the second (noted on frame 24) takes the target's.
  target_live_ = true;
  target_x_ = 77 * kPx;
  target_y_ = 222 * kPx;
  ASSERT_EQ(RunFor(handle, 30), 0);
  // It goes again before the third burst: that one keeps the second's point.
  target_live_ = false;
  EXPECT_EQ(RunFor(handle, 100), 53);
  const std::vector<Logged> aims = Of(sym::DirectionBetween);
  ASSERT_EQ(aims.size(), 6u);
  const Args gun = {kX, kY + 0x100000};
  const Args points[3] = {{kX, kY}, {77 * kPx, 222 * kPx}, {77 * kPx, 222 * kPx}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(aims[i].args, (Args{points[i / 2][0], points[i / 2][1], gun[0], gun[1]}));
  }
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(shots[0].args, (Args{static_cast<int32_t>(object_), 19, kX, kY + 0x100000, -4, 0, 3, 6, 0}));
  // With the mode byte clear: single, slower shots with other words.
  log_.clear();
  SetPlayers(false);
  const uint32_t thinned = Launch(sym::StartCapturedAimBurstG5B, {2, 3});
  ASSERT_EQ(RunFor(thinned, 2), 0);
  ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args,
            (Args{static_cast<int32_t>(object_), 19, kX, kY + 0x100000, -19, 0, 1, 3, 0}));
}

// ---- per library -----------------------------------------------------------------

class G5BSequenceBuildTest : public G5BSequenceTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G5BSequenceBuildTest() : G5BSequenceTest(*GetParam()) {}
};

// With the mode byte clear the base library's launches wait longer between
// volleys; the others' workers take the set byte's intervals.
TEST_P(G5BSequenceBuildTest, TheLaunchWorkersIgnoreTheModeByteOutsideTheBaseLibrary) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  SetPlayers(false);
  struct Case {
    CodeSymbol starter;
    std::vector<int> base_volleys, common_volleys;
  };
  for (const Case& k : {Case{sym::StartTripleLaunchG5B, {2, 67, 132}, {2, 35, 68, 101, 134}},
                        // The wide starter still reads the byte: the first wait and the
                        // interval are the thinned ones, without the extra 10 frames.
                        Case{sym::StartWideTripleLaunchG5B, {17, 60, 103}, {17, 50, 83, 116}}}) {
    SCOPED_TRACE(Addr(k.starter));
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    const uint32_t handle = Launch(k.starter, {0});
    ASSERT_EQ(RunFor(handle, 140), 0);
    EXPECT_EQ(Frames(sym::StartListedObject), Thrice(base ? k.base_volleys : k.common_volleys));
  }
  for (CodeSymbol routine : {sym::StartRelocatingAimedShotG5B, sym::RelocatingAimedShotG5BWorker,
                             sym::StartClosingSideSweepG5B, sym::ClosingSideSweepG5BWorker, sym::StartOffsetLaunchG5B,
                             sym::OffsetLaunchG5BWorker, sym::TripleLaunchG5BWorker}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

// The others' offset launch and aimed side-unit step take their bullets
// from the pool themselves, with the words the base library's firing
// routines are handed; the no-fire word alone holds them back. The closing
// sweep fires through the library's own routine everywhere.
TEST_P(G5BSequenceBuildTest, TheOtherLibrariesCopiesTakeTheirBulletsFromThePool) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  std::vector<uint32_t> requests;
  RegisterRoutine(ThisImage(), sym::AllocBullet, [&](PPCContext& ctx, uint8_t*) {
    log_.push_back({frame_,
                    Addr(sym::AllocBullet),
                    {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                     static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
    requests.push_back(Alloc(sizeof(BulletRequest)));
    ctx.r3 = requests.back();
  });
  Record(sym::CopyBulletTemplate, 2,
         [this](Logged& l) { l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]))); });
  const auto restart = [&](CodeSymbol starter, const std::vector<uint32_t>& params) {
    log_.clear();
    requests.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    frame_ = 0;
    return Launch(starter, params);
  };

  SetLaunchTables();
  ASSERT_EQ(RunFor(restart(sym::StartOffsetLaunchG5B, {}), 300), 274);
  const std::vector<Logged> fired = Of(sym::FireEnemyBullet), taken = Of(sym::AllocBullet);
  ASSERT_EQ(fired.size(), base ? 4u : 0u);
  ASSERT_EQ(taken.size(), base ? 0u : 4u);
  for (uint32_t k = 0; k < taken.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(taken[k].args, (Args{19, LaunchX(k), LaunchY(k), kLaunchWords[k][0], AimFrom(LaunchX(k), LaunchY(k))}));
    const BulletRequest& r = *gp<BulletRequest>(requests[k]);
    EXPECT_EQ((Args{r.state, r.fan_count.get(), r.fan_spacing.get(), r.layer_offset.get()}),
              (Args{2, kLaunchWords[k][1], kLaunchWords[k][2], 0}));
    // The template names the enemy as the owner.
    EXPECT_EQ(Of(sym::CopyBulletTemplate)[k].args[0], static_cast<int32_t>(requests[k]));
    EXPECT_EQ(Of(sym::CopyBulletTemplate)[k].args[2], static_cast<int32_t>(object_));
  }

  // Aimed shots of kind 25 at word A = parameter word 5 - 24 from the unit.
  const int32_t ux = Area().mover_a.mover_x.get(), uy = Area().mover_a.mover_y.get();
  ASSERT_NE(RunFor(restart(sym::StartRelocatingAimedShotG5B, {1, 0, 0, 3, 0, 4}), 60), 0);
  const std::vector<Logged> checked = Of(sym::FireEnemyBulletChecked), pooled = Of(sym::AllocBullet);
  ASSERT_EQ(checked.size(), base ? 3u : 0u);
  ASSERT_EQ(pooled.size(), base ? 0u : 3u);
  const Args shot = {25, ux, uy, -20, AimFrom(ux, uy)};
  if (base) {
    EXPECT_EQ(Args(checked[0].args.begin() + 1, checked[0].args.begin() + 6), shot);
  } else {
    EXPECT_EQ(pooled[0].args, shot);
  }

  SetWord(sym::NoFireTimer, 1);
  ASSERT_NE(RunFor(restart(sym::StartRelocatingAimedShotG5B, {1, 0, 0, 3, 0, 4}), 60), 0);
  SetLaunchTables();
  ASSERT_EQ(RunFor(restart(sym::StartOffsetLaunchG5B, {}), 300), 274);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
  SetWord(sym::NoFireTimer, 0);

  ASSERT_NE(RunFor(restart(sym::StartClosingSideSweepG5B, {2}), 80), 0);
  EXPECT_FALSE(Of(sym::FireEnemyBulletVariant5).empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, G5BSequenceBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The common sub-task starters A and B and the tracked side fan's starter
// hand their tasks to the opening sweep, the rotating series and the closing
// sweep as the base library runs them with the mode byte set: on a common library with the byte clear their shots come on the
// same frames with the same words, also below the lowest firing height (the
// guns here are at y 104), and the tasks end on the same frame. The opening
// sweep's and the rotating series' copies take their bullets from the pool
// itself, held back by the no-fire word alone.
class CommonSubTaskSweepTest : public G5BSequenceTest {
 protected:
  CommonSubTaskSweepTest() : G5BSequenceTest(kSelaNormalBuild) {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      ctx.r3 = Alloc(sizeof(BulletRequest));
    });
    Record(sym::CopyBulletTemplate, 2,
           [this](Logged& l) { l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]))); });
    target_live_ = true;
    target_x_ = 120 * kPx;
    target_y_ = 300 * kPx;
  }

  struct TaskShots {
    std::vector<Logged> shots, templates;
    int end = 0;
  };
  // Runs `starter` with the byte as `players` says; its shots as the firing
  // routine `fired` logs them (the owner word dropped), or as the pool's
  // requests when `pooled`: their kind, position, speed and direction first.
  TaskShots RunTask(CodeSymbol starter, const std::vector<uint32_t>& params, bool players, CodeSymbol fired,
                    bool pooled) {
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(2);
    SetPlayers(players);
    const uint32_t handle = Launch(starter, params);
    TaskShots r;
    r.end = RunFor(handle, 200);
    r.templates = Of(sym::CopyBulletTemplate);
    for (Logged l : Of(pooled ? sym::AllocBullet : fired)) {
      if (!pooled) l.args.erase(l.args.begin());
      l.routine = 0;
      r.shots.push_back(l);
    }
    return r;
  }
};

TEST_F(CommonSubTaskSweepTest, TheCommonWorkersFireAsTheBaseSweepsDoWithTheByteSet) {
  struct Case {
    const char* name;
    CodeSymbol base_starter, fired, common_starter;
    bool pooled;  // the common copy takes its bullets from the pool
    std::vector<uint32_t> params;
    size_t shots;
  };
  for (const Case& k : {Case{"A", sym::StartOpeningSideSweepG5B, sym::FireEnemyBulletChecked, sym::SubTaskStartA, true,
                             {3, 9}, 36},
                        Case{"B", sym::StartRotatingSweepBurstG5B, sym::FireEnemyBullet, sym::StartRotatingSweepBurstG5B, true,
                             {2, 30, static_cast<uint32_t>(-5), 1}, 8},
                        Case{"tracked fan", sym::StartClosingSideSweepG5B, sym::FireEnemyBulletVariant5,
                             sym::TrackedSideFanStarter, false, {2, 9}, 27}}) {
    SCOPED_TRACE(k.name);
    // The opening sweep's starter is starter A itself outside the base
    // library: the base form runs in the base library.
    SetBuild(kSelaRuzareraBuild);
    const TaskShots base = RunTask(k.base_starter, k.params, true, k.fired, false);
    SetBuild(kSelaNormalBuild);
    const TaskShots common = RunTask(k.common_starter, k.params, false, k.fired, k.pooled);
    ASSERT_NE(common.end, 0);
    EXPECT_EQ(common.end, base.end);
    ASSERT_EQ(base.shots.size(), k.shots);
    ASSERT_EQ(common.shots.size(), k.shots);
    for (size_t i = 0; i < k.shots; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(common.shots[i].frame, base.shots[i].frame);
      // The base sweep's checked routine takes the shot's tag (0) as well.
      EXPECT_EQ(Args(common.shots[i].args.begin(), common.shots[i].args.begin() + 5),
                Args(base.shots[i].args.begin(), base.shots[i].args.begin() + 5));
      EXPECT_EQ(Args(common.shots[i].args.begin() + 5, common.shots[i].args.end()),
                k.pooled ? Args{} : Args(base.shots[i].args.begin() + 5, base.shots[i].args.end()));
    }
  }
  // Each of the opening sweep's pool bullets carries the owner's template.
  const TaskShots opening = RunTask(sym::SubTaskStartA, {3, 9}, false, sym::FireEnemyBulletChecked, true);
  ASSERT_EQ(opening.templates.size(), opening.shots.size());
  for (const Logged& t : opening.templates) EXPECT_EQ(t.args[2], static_cast<int32_t>(object_));

  SetWord(sym::NoFireTimer, 1);
  const TaskShots held = RunTask(sym::SubTaskStartA, {3, 9}, false, sym::FireEnemyBulletChecked, true);
  EXPECT_TRUE(held.shots.empty());
  EXPECT_TRUE(held.templates.empty());
  EXPECT_EQ(held.end, opening.end);
}

}  // namespace
}  // namespace orvane::module
