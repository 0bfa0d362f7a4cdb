// The segmented unit's attack tasks through their entries on the owner's
// real task manager: the starters' blocks on dirty task memory, and each
// worker's schedule as the frames and words of its shots and launches, with
// the player-state byte set and clear and the module's real seed word.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/tests/segmented_fixture.h"

namespace orvane::module {
namespace segmented_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;

class SegmentedAttackTest : public SegmentedTest {
 protected:
  int32_t Owner() const { return static_cast<int32_t>(object_); }
  // A seed whose first draw of 0..1 gives `bit`.
  static uint32_t SeedForBit(uint32_t bit) {
    for (uint32_t s = 1;; ++s) {
      HostSeed h{s};
      if (h.Int(1) == bit) return s;
    }
  }
  // The calls of one routine as (frame, arguments).
  std::vector<std::pair<int, Args>> Calls(CodeSymbol routine) const {
    std::vector<std::pair<int, Args>> out;
    for (const Logged& l : Of(routine)) out.push_back({l.frame, l.args});
    return out;
  }
};

// ---- starters ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  int draws;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
};

class SegmentedStarterTest : public SegmentedAttackTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(SegmentedStarterTest, FillsItsBlockFlipsTheTargetAndSwitches) {
  const StarterRow& row = GetParam();
  const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, row.players, 0, row.draws);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(handle, offset), value);
  }
}

const int32_t kTipAim = TipAim();

INSTANTIATE_TEST_SUITE_P(
    Blocks, SegmentedStarterTest,
    ::testing::Values(
        StarterRow{
            "ShotSeriesSet",
            sym::ArmShotSeriesStarter,
            sym::ArmShotSeriesWorker,
            {3, 7},
            true,
            0,
            {{0, 16}, {4, 4}, {8, 0}, {12, 5}, {16, 0}, {20, 4}, {28, 7}, {32, 44}, {40, 3}, {44, 61}, {48, -22}}},
        StarterRow{"ShotSeriesClear",
                   sym::ArmShotSeriesStarter,
                   sym::ArmShotSeriesWorker,
                   {3, 7},
                   false,
                   0,
                   {{0, 16}, {4, 7}, {12, 5}, {20, 4}, {28, 7}, {32, 44}, {40, 3}, {44, 61}, {48, -27}}},
        StarterRow{"DoubleShotSeries",
                   sym::ArmDoubleShotSeriesStarter,
                   sym::ArmDoubleShotSeriesWorker,
                   {3, 7},
                   false,
                   0,
                   {{0, 0}, {4, 4}, {8, 0}, {12, 3}, {16, 0}, {20, 5}, {28, 7}, {32, 32}, {40, 3}, {44, 33}, {48, -4}}},
        StarterRow{
            "SweepVolleySet",
            sym::ArmSweepVolleyStarter,
            sym::ArmSweepVolleyWorker,
            {5},
            true,
            1,
            {{0, 0}, {4, 4}, {8, 0}, {12, 4}, {16, 0}, {24, kTipAim}, {28, 0}, {32, 5}, {36, 5}, {40, 1}, {44, 2}}},
        StarterRow{
            "SweepVolleyClear",
            sym::ArmSweepVolleyStarter,
            sym::ArmSweepVolleyWorker,
            {5},
            false,
            2,
            {{0, 16}, {4, 8}, {8, 0}, {12, 8}, {16, 0}, {24, kTipAim}, {28, 0}, {32, 5}, {36, 5}, {40, 1}, {44, 1}}},
        StarterRow{"SweepGuns",
                   sym::ArmSweepGunsStarter,
                   sym::ArmSweepGunsWorker,
                   {5, 7, 20},
                   false,
                   1,
                   {{0, 0},
                    {4, 4},
                    {8, 0},
                    {12, 2},
                    {16, 0},
                    {24, kTipAim},
                    {28, 0},
                    {32, 5},
                    {36, 5},
                    {40, 1},
                    {44, 7},
                    {60, 20}}},
        // The launch count is written 0: the first spit is from mount point 0.
        StarterRow{"SpitSet",
                   sym::AlternatingSpitStarter,
                   sym::AlternatingSpitWorker,
                   {},
                   true,
                   0,
                   {{0, 0}, {4, 16}, {8, 0}, {12, 8}, {16, 0}, {20, 6}, {28, 0}, {44, 0x1180000}}},
        StarterRow{"SpitClear",
                   sym::AlternatingSpitStarter,
                   sym::AlternatingSpitWorker,
                   {},
                   false,
                   0,
                   {{0, 32}, {4, 64}, {8, 0}, {12, 72}, {16, 0}, {20, 3}, {28, 0}, {44, 0x1180000}}},
        StarterRow{"SpitB",
                   sym::AlternatingSpitStarterB,
                   sym::AlternatingSpitWorkerB,
                   {},
                   false,
                   0,
                   {{0, 0}, {4, 64}, {8, 0}, {12, 8}, {16, 0}, {20, 10}, {28, 0}, {44, 0x1180000}}},
        StarterRow{"Scatter",
                   sym::ScatterLaunchStarter,
                   sym::ScatterLaunchWorker,
                   {},
                   true,
                   0,
                   {{0, 0}, {4, 4}, {16, 16}, {32, 0xF00000}}},
        StarterRow{"ScatterB",
                   sym::ScatterLaunchStarterB,
                   sym::ScatterLaunchWorkerB,
                   {},
                   false,
                   0,
                   {{0, 0}, {4, 4}, {16, 16}, {32, 0xF00000}}},
        StarterRow{"TrioSet",
                   sym::BodyLaunchTrioStarter,
                   sym::BodyLaunchTrioWorker,
                   {},
                   true,
                   1,
                   {{0, 0}, {4, 80}, {8, 0}, {12, 168}, {16, 0}, {20, 2}}},
        StarterRow{"TrioClear",
                   sym::BodyLaunchTrioStarter,
                   sym::BodyLaunchTrioWorker,
                   {},
                   false,
                   1,
                   {{0, 0}, {4, 80}, {8, 0}, {12, 232}, {16, 0}, {20, 2}}},
        StarterRow{"Single",
                   sym::BodyLaunchSingleStarter,
                   sym::BodyLaunchSingleWorker,
                   {},
                   false,
                   1,
                   {{0, 0}, {4, 112}, {8, 0}, {12, 40}, {16, 0}, {20, 2}}}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// The words the starters draw: the sweep steps' signs (a second draw with
// the byte clear) and the body launches' counters.
TEST_F(SegmentedAttackTest, StartersDrawTheSweepStepsAndCounters) {
  struct Row {
    CodeSymbol starter, worker;
    bool players;
    int draws;
    uint32_t offset;
    int32_t magnitude;  // the step for a last draw of 0, its negative for 1; 0: the draw itself
  };
  const Row rows[] = {
      {sym::ArmSweepVolleyStarter, sym::ArmSweepVolleyWorker, true, 1, 20, 3},
      {sym::ArmSweepVolleyStarter, sym::ArmSweepVolleyWorker, false, 2, 20, 4},
      {sym::ArmSweepGunsStarter, sym::ArmSweepGunsWorker, true, 1, 20, 5},
      {sym::BodyLaunchTrioStarter, sym::BodyLaunchTrioWorker, true, 1, 28, 0},
      {sym::BodyLaunchSingleStarter, sym::BodyLaunchSingleWorker, true, 1, 28, 0},
  };
  for (const Row& row : rows) {
    HostSeed h{kStarterSeed};
    uint32_t last = 0;
    for (int i = 0; i < row.draws; ++i) last = h.Int(1);
    const int32_t expected =
        row.magnitude == 0 ? static_cast<int32_t>(last) : (last == 1 ? -row.magnitude : row.magnitude);
    const uint32_t handle = LaunchStarter(row.starter, row.worker, {1, 0, 0}, row.players, 1, row.draws);
    EXPECT_EQ(BlockWord(handle, row.offset), expected) << ThisImage().Address(row.starter);
  }
}

// Without task memory a starter ends its task and leaves the owner, the
// seed and the guns alone.
TEST_F(SegmentedAttackTest, AStarterWithoutTaskMemoryEndsAndWritesNothing) {
  const CodeSymbol starters[] = {sym::ArmShotSeriesStarter,   sym::ArmDoubleShotSeriesStarter,
                                 sym::ArmSweepVolleyStarter,  sym::ArmSweepGunsStarter,
                                 sym::AlternatingSpitStarter, sym::AlternatingSpitStarterB,
                                 sym::ScatterLaunchStarter,   sym::ScatterLaunchStarterB,
                                 sym::BodyLaunchTrioStarter,  sym::BodyLaunchSingleStarter};
  FillTaskMemory();
  Poke<uint32_t>(object_ + 8, 1);
  SetSeed(kStarterSeed);
  for (CodeSymbol starter : starters) {
    const uint32_t handle = Launch(starter, {3, 7, 20});
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_EQ(Record30(handle), 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  EXPECT_EQ(Seed(), kStarterSeed);
  EXPECT_TRUE(Shots().empty());
  EXPECT_TRUE(Of(sym::AimAtTargetPlayer).empty());
}

// ---- shot series ---------------------------------------------------------------

using Shot = std::pair<int, Args>;

// The owner's address goes in word 0 of every row.
std::vector<Shot> WithOwner(std::vector<Shot> shots, int32_t owner) {
  for (Shot& s : shots) s.second[0] = owner;
  return shots;
}

struct SeriesRow {
  const char* name;
  bool players;
  int ended;
  std::vector<Shot> alt, plain;  // FireEnemyBulletAlt, FireEnemyBullet
};

class ArmShotSeriesTest : public SegmentedAttackTest, public ::testing::WithParamInterface<SeriesRow> {};

// A wait of 17 frames, four shots six frames apart, a wait of 5 (8 with the
// byte clear) and the second series; the first shot of each goes through
// the two-stage gun, and the series' changes follow.
TEST_P(ArmShotSeriesTest, FiresItsSeriesAndEnds) {
  const SeriesRow& row = GetParam();
  SetPlayers(row.players);
  const uint32_t handle = Launch(sym::ArmShotSeriesStarter, {2, 7});
  EXPECT_EQ(RunToEnd(handle), row.ended);
  EXPECT_EQ(Calls(sym::FireEnemyBulletAlt), WithOwner(row.alt, Owner()));
  EXPECT_EQ(Calls(sym::FireEnemyBullet), WithOwner(row.plain, Owner()));
  EXPECT_EQ(Record30(handle), 0u);
}

const int32_t kSeriesY = kTipY - 8 * kPx;
Args Plain(int32_t kind, int32_t p5, int32_t p6, int32_t p7, int32_t p8) {
  return {static_cast<int32_t>(0), kind, kTipX, kSeriesY, p5, p6, p7, p8, 0};
}
Args Alt(int32_t p5, int32_t p6, int32_t p7, int32_t p9) { return {0, 61, kTipX, kSeriesY, p5, p6, p7, 44, p9, 3, 0}; }

INSTANTIATE_TEST_SUITE_P(Rows, ArmShotSeriesTest,
                         ::testing::Values(SeriesRow{"ByteSet",
                                                     true,
                                                     65,
                                                     {{18, Alt(-22, kTipAim, 6, 13)}, {47, Alt(-19, kTipAim, 7, 13)}},
                                                     {{24, Plain(61, -22, kTipAim, 7, 44)},
                                                      {30, Plain(61, -22, kTipAim, 7, 44)},
                                                      {36, Plain(61, -22, kTipAim, 7, 44)},
                                                      {53, Plain(61, -19, kTipAim, 8, 44)},
                                                      {59, Plain(61, -19, kTipAim, 8, 44)},
                                                      {65, Plain(61, -19, kTipAim, 8, 44)}}},
                                           SeriesRow{
                                               "ByteClear",
                                               false,
                                               68,
                                               {{18, Alt(-27, kTipAim - 1, 5, 5)}, {50, Alt(-27, kTipAim - 1, 6, 5)}},
                                               {{24, Plain(61, -27, kTipAim, 7, 44)},
                                                {30, Plain(61, -27, kTipAim, 7, 44)},
                                                {36, Plain(61, -27, kTipAim, 7, 44)},
                                                {56, Plain(61, -27, kTipAim, 8, 44)},
                                                {62, Plain(61, -27, kTipAim, 8, 44)},
                                                {68, Plain(61, -27, kTipAim, 8, 44)}}}),
                         [](const ::testing::TestParamInfo<SeriesRow>& info) { return std::string(info.param.name); });

TEST_F(SegmentedAttackTest, ArmShotSeriesAimsOncePerSeriesFromTheTip) {
  const uint32_t handle = Launch(sym::ArmShotSeriesStarter, {2, 7});
  RunToEnd(handle);
  const std::vector<Shot> aims = Calls(sym::AimAtTargetPlayer);
  ASSERT_EQ(aims.size(), 2u);
  EXPECT_EQ(aims[0], Shot(17, Args({Owner(), kTipX, kTipY})));
  EXPECT_EQ(aims[1], Shot(41, Args({Owner(), kTipX, kTipY})));
}

// Five shots four frames apart from the first frame on, two bullets on the
// first; the aim spreads by a draw of 0..16 per series.
TEST_F(SegmentedAttackTest, ArmDoubleShotSeriesAddsAShotAndSpreadsItsAim) {
  constexpr uint32_t kSeed = 777;
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::ArmDoubleShotSeriesStarter, {2, 7});
  EXPECT_EQ(RunToEnd(handle), 43);
  HostSeed h{kSeed};
  const int32_t a1 = kTipAim + 2 * static_cast<int32_t>(h.Int(16)) - 16;
  const int32_t a2 = kTipAim + 2 * static_cast<int32_t>(h.Int(16)) - 16;
  const std::vector<Shot> expected = WithOwner(
      {
          {2, Plain(33, -16, a1, 8, 32)},
          {2, Plain(33, -4, a1, 7, 32)},
          {6, Plain(33, -4, a1, 7, 32)},
          {10, Plain(33, -4, a1, 7, 32)},
          {14, Plain(33, -4, a1, 7, 32)},
          {18, Plain(33, -4, a1, 7, 32)},
          {27, Plain(33, -12, a2, 9, 32)},
          {27, Plain(33, 0, a2, 8, 32)},
          {31, Plain(33, 0, a2, 8, 32)},
          {35, Plain(33, 0, a2, 8, 32)},
          {39, Plain(33, 0, a2, 8, 32)},
          {43, Plain(33, 0, a2, 8, 32)},
      },
      Owner());
  EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 2));
}

// ---- arm sweeps ------------------------------------------------------------------

// With the byte set: a volley of three and a single bullet every five
// frames along the unclamped sweep; the arm is asked for the same direction
// kept within 192..320, and the task ends at the first reversal.
TEST_F(SegmentedAttackTest, ArmSweepVolleySteersTheArmAndEndsAtItsReversal) {
  constexpr int32_t kLowTipX = 10 * kPx, kLowTipY = 20 * kPx;  // an aim of 50
  Unit().arm_tip().x = kLowTipX;
  Unit().arm_tip().y = kLowTipY;
  SetSeed(SeedForBit(1));  // the sweep turns the negative way
  const uint32_t handle = Launch(sym::ArmSweepVolleyStarter, {1});
  ASSERT_EQ(BlockWord(handle, 20), -3);
  log_.clear();  // the starter's aim
  std::vector<std::pair<int, uint32_t>> requests;
  int ended = 0;
  for (int f = 1; f <= 40 && ended == 0; ++f) {
    if (Run(handle) == 0) ended = f;
    requests.push_back({f, Unit().arm_request.get()});
    EXPECT_EQ(Unit().arm_turn_rate.get(), 3u);
  }
  EXPECT_EQ(ended, 32);
  // 50 - 3 f, within 192..320: 47 and 2 lie low, -1 (511) and -43 (469) high.
  EXPECT_EQ(requests[0].second, 192u);
  EXPECT_EQ(requests[15].second, 192u);
  EXPECT_EQ(requests[16].second, 320u);
  EXPECT_EQ(requests[30].second, 320u);

  const int32_t y1 = kLowTipY - 4 * kPx, y2 = kLowTipY - 8 * kPx;
  std::vector<Shot> expected;
  for (int f = 1; f <= 31; f += 5) {
    const int32_t d = 50 - 3 * (f - 1);
    for (int32_t p5 : {-30, -20, -10}) expected.push_back({f, {Owner(), 59, kLowTipX, y1, p5, d, 2, 4, 0}});
    expected.push_back({f, {Owner(), 15, kLowTipX, y2, -34, d, 9, 45, 1}});
  }
  EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
  // A fresh aim at the reversal.
  EXPECT_EQ(Frames(sym::AimAtTargetPlayer), std::vector<int>({32}));
}

TEST_F(SegmentedAttackTest, ArmSweepVolleyWithTheByteClearFiresPairsLater) {
  SetPlayers(false);
  SetSeed(kStarterSeed);
  const uint32_t handle = Launch(sym::ArmSweepVolleyStarter, {1});
  const int32_t step = BlockWord(handle, 20);
  ASSERT_EQ(step * step, 16);
  EXPECT_EQ(RunToEnd(handle), 24);
  const int32_t y1 = kTipY - 4 * kPx, y2 = kTipY - 8 * kPx;
  const int32_t d17 = kTipAim + 16 * step, d1 = kTipAim, d10 = kTipAim + 9 * step, d19 = kTipAim + 18 * step;
  const std::vector<Shot> expected = {
      {1, {Owner(), 15, kTipX, y2, -34, d1, 3, 96, 1}},   {10, {Owner(), 15, kTipX, y2, -34, d10, 3, 96, 1}},
      {17, {Owner(), 59, kTipX, y1, -40, d17, 1, 4, 0}},  {17, {Owner(), 59, kTipX, y1, -20, d17, 1, 4, 0}},
      {19, {Owner(), 15, kTipX, y2, -34, d19, 3, 96, 1}},
  };
  EXPECT_EQ(Calls(sym::FireEnemyBullet), expected);
}

// Two passes (the second seeded): the pass change speeds gun 1 up and
// holds both guns for 64 frames; the countdowns go on where they stood.
TEST_F(SegmentedAttackTest, ArmSweepGunsPauseBetweenPasses) {
  SetSeed(SeedForBit(0));
  const uint32_t handle = Launch(sym::ArmSweepGunsStarter, {1, 7, 20});
  ASSERT_EQ(BlockWord(handle, 20), 5);
  Poke<int32_t>(Block(handle) + 40, 2);
  log_.clear();  // the starter's aim
  EXPECT_EQ(RunToEnd(handle), 164);
  const std::vector<int> gun1 = Frames(sym::FireEnemyBullet);
  const std::vector<int> gun2 = Frames(sym::FireEnemyBulletChecked);
  ASSERT_GE(gun1.size(), 6u);
  EXPECT_EQ(std::vector<int>(gun1.begin(), gun1.begin() + 6), std::vector<int>({1, 6, 11, 16, 85, 90}));
  ASSERT_GE(gun2.size(), 8u);
  EXPECT_EQ(std::vector<int>(gun2.begin(), gun2.begin() + 8), std::vector<int>({1, 4, 7, 10, 13, 16, 19, 86}));
  const std::vector<Shot> g1 = Calls(sym::FireEnemyBullet);
  const std::vector<Shot> g2 = Calls(sym::FireEnemyBulletChecked);
  EXPECT_EQ(g1[0].second, Args({Owner(), 52, kTipX, kTipY - 4 * kPx, 20, kTipAim, 7, 8, 0}));
  EXPECT_EQ(g1[4].second[4], 24);
  EXPECT_EQ(g2[0].second, Args({Owner(), 26, kTipX, kTipY - 8 * kPx, 4, kTipAim, 0}));
  EXPECT_EQ(g2[7].second[4], 8);
  // Reversals at 20, 124 and 164, each with a fresh aim.
  EXPECT_EQ(Frames(sym::AimAtTargetPlayer), std::vector<int>({20, 124, 164}));
}

TEST_F(SegmentedAttackTest, ArmSweepGunsWithTheByteClearReloadSlower) {
  SetPlayers(false);
  SetSeed(SeedForBit(0));
  const uint32_t handle = Launch(sym::ArmSweepGunsStarter, {1, 7, 20});
  EXPECT_EQ(RunToEnd(handle), 20);
  EXPECT_EQ(Frames(sym::FireEnemyBullet), std::vector<int>({1, 11}));
  EXPECT_EQ(Frames(sym::FireEnemyBulletChecked), std::vector<int>({1, 9, 17}));
}

// ---- alternating spits -------------------------------------------------------------

Args Spawn(int32_t x12, int32_t x16, int32_t x20, int32_t x24, int32_t x28, int32_t x32 = 0, int32_t x36 = 0) {
  return {0, 0, 0, x12, x16, x20, x24, x28, x32, x36, 0};
}

// Six spits nine frames apart from mount points 0 and 1 in turn, each with
// its mount point's task; an end request posted during the burst ends the
// task after the burst's last spit.
TEST_F(SegmentedAttackTest, AlternatingSpitEndsAtTheEndOfTheBurstItWasAskedIn) {
  constexpr uint32_t kSeed = 99;
  SetSeed(kSeed);
  const uint32_t handle = Launch(sym::AlternatingSpitStarter);
  stop_from_ = 10;
  DirtyStack();  // the blocks handed on are zeroed whole
  EXPECT_EQ(RunToEnd(handle), 47);
  EXPECT_EQ(Frames(sym::GetTaskWord30), std::vector<int>({47}));
  EXPECT_EQ(Frames(sym::StartListedObject), std::vector<int>({2, 11, 20, 29, 38, 47}));

  HostSeed h{kSeed};
  std::vector<Shot> expected;
  for (int n = 0; n < 6; ++n) {
    const int f = 2 + 9 * n;
    h.Int(16);  // the spread of the direction the block keeps
    const int32_t q = static_cast<int32_t>(h.Int(4));
    const uint32_t k = n % 2;
    const int32_t tx = k == 0 ? 0xE0000 + q * 0x80000 : 0xD20000;
    const CodeSymbol task = k == 0 ? sym::SwingStarterF : sym::SwingStarterE;
    expected.push_back({f, {static_cast<int32_t>(manager_), static_cast<int32_t>(Addr(task)), 0, 0, 0, 0, 0}});
    Args spawn = {8, MountX(k), MountY(k), 0};
    for (int32_t w : Spawn(tx, 0x1180000, 256, 256, Owner())) spawn.push_back(w);
    expected.push_back({f, spawn});
  }
  std::vector<Shot> got;
  for (const Logged& l : Shots()) {
    Args a = l.args;
    if (l.routine == Addr(sym::StartTask20)) a[2] = 0;  // the block's address
    if (l.routine == Addr(sym::StartListedObject)) a[3] = 0;
    got.push_back({l.frame, a});
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 12));
}

// With the byte clear three spits to a burst: the mount points alternate
// across the bursts too.
TEST_F(SegmentedAttackTest, AlternatingSpitAlternatesAcrossBursts) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::AlternatingSpitStarter);
  for (int f = 1; f <= 320; ++f) ASSERT_EQ(Run(handle), 1u);
  const std::vector<Logged> spits = Of(sym::StartListedObject);
  ASSERT_EQ(spits.size(), 4u);
  const int frames[] = {34, 107, 180, 318};
  const uint32_t mounts[] = {0, 1, 0, 1};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(spits[n].frame, frames[n]);
    EXPECT_EQ(spits[n].args[1], MountX(mounts[n]));
  }
}

// B's pauses shorten by eight frames from burst to burst.
TEST_F(SegmentedAttackTest, AlternatingSpitBShortensItsPauses) {
  const uint32_t handle = Launch(sym::AlternatingSpitStarterB);
  for (int f = 1; f <= 320; ++f) ASSERT_EQ(Run(handle), 1u);
  const std::vector<int> frames = Frames(sym::StartListedObject);
  ASSERT_EQ(frames.size(), 22u);
  EXPECT_EQ(frames[0], 2);
  EXPECT_EQ(frames[9], 83);
  EXPECT_EQ(frames[10], 157);  // after a pause of 65 frames
  EXPECT_EQ(frames[19], 238);
  EXPECT_EQ(frames[20], 304);  // after 57
  EXPECT_EQ(BlockWord(handle, 4), 40);
}

// ---- scatter launches ----------------------------------------------------------------

struct ScatterRow {
  const char* name;
  CodeSymbol starter;
  DataSymbol mounts, columns;
};

class ScatterLaunchTest : public SegmentedAttackTest, public ::testing::WithParamInterface<ScatterRow> {};

// Sixteen launches five frames apart, five draws each, from the mount
// points the table names (entries 6 and 7 name none: the launch is skipped
// but still counts and moves the line).
TEST_P(ScatterLaunchTest, LaunchesFromTheTablesMountPoints) {
  const ScatterRow& row = GetParam();
  for (uint32_t i = 0; i < 24; ++i)
    Poke<int8_t>(Addr(row.mounts) + i, static_cast<int8_t>(i % 8 == 7 ? -1 : static_cast<int>(i % 8)));
  for (uint32_t j = 0; j < 8; ++j) SetWord(row.columns, static_cast<uint32_t>(2 * static_cast<int32_t>(j) - 3), j);
  constexpr uint32_t kSeed = 2024;
  SetSeed(kSeed);
  const uint32_t handle = Launch(row.starter);
  DirtyStack();
  EXPECT_EQ(RunToEnd(handle), 76);
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 80));

  const CodeSymbol tasks[] = {sym::SwingStarterF, sym::SwingStarterE, sym::SwingStarterD,
                              sym::SwingStarterC, sym::SwingStarterB, sym::SwingStarterA};
  HostSeed h{kSeed};
  std::vector<Shot> expected;
  for (int n = 0; n < 16; ++n) {
    const int f = 1 + 5 * n;
    const int32_t e1 = static_cast<int32_t>(h.Int(16));
    const int32_t d = BodyAim() + 10 * (e1 - 8);
    const int32_t b = (static_cast<int32_t>(h.Int(24)) - 12) * 0x10000 + 0xF00000 + n * 0x40000;
    const int32_t j = static_cast<int32_t>(h.Int(7));
    const int32_t a = ((2 * j - 3) * 35 + static_cast<int32_t>(h.Int(20)) - 10) * 0x10000;
    const uint32_t e4 = h.Int(23);
    const uint32_t k = e4 % 8;
    if (k > 5) continue;
    expected.push_back({f, {static_cast<int32_t>(manager_), static_cast<int32_t>(Addr(tasks[k])), 0, a, b, 0, d}});
    Args spawn = {7, MountX(k), MountY(k), 0};
    for (int32_t w : Spawn(a, b, 0, d, Owner())) spawn.push_back(w);
    expected.push_back({f, spawn});
  }
  std::vector<Shot> got;
  for (const Logged& l : Shots()) {
    Args a = l.args;
    if (l.routine == Addr(sym::StartTask20)) a[2] = 0;
    if (l.routine == Addr(sym::StartListedObject)) a[3] = 0;
    got.push_back({l.frame, a});
  }
  EXPECT_EQ(got, expected);
  EXPECT_LT(expected.size(), 32u);  // the seed skips some launches
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ScatterLaunchTest,
    ::testing::Values(ScatterRow{"A", sym::ScatterLaunchStarter, sym::ScatterMountPoints, sym::ScatterColumns},
                      ScatterRow{"B", sym::ScatterLaunchStarterB, sym::ScatterMountPointsB, sym::ScatterColumnsB}),
    [](const ::testing::TestParamInfo<ScatterRow>& info) { return std::string(info.param.name); });

// ---- body launches ---------------------------------------------------------------------

const int32_t kLaunchX = kAnchorX - 14 * kPx, kLaunchY = kAnchorY + 16 * kPx;
const int32_t kLaunchAim = Aim(kLaunchX, kLaunchY);

std::vector<Shot> BodyLaunches(const std::vector<Logged>& calls) {
  std::vector<Shot> out;
  for (const Logged& l : calls) {
    Args a(l.args.begin() + 4, l.args.end());
    EXPECT_EQ(l.args[0], 10);
    EXPECT_EQ(l.args[1], kLaunchX);
    EXPECT_EQ(l.args[2], kLaunchY);
    out.push_back({l.frame, a});
  }
  return out;
}

// The interval is fixed by the byte at the start (232 frames clear); each
// volley reads the byte again for its form.
TEST_F(SegmentedAttackTest, BodyLaunchTrioChoosesItsFormAtEveryVolley) {
  SetPlayers(false);
  SetSeed(kStarterSeed);
  const uint32_t handle = Launch(sym::BodyLaunchTrioStarter);
  const int32_t c = BlockWord(handle, 28);
  DirtyStack();
  for (int f = 1; f <= 234; ++f) ASSERT_EQ(Run(handle), 1u);
  SetPlayers(true);
  for (int f = 235; f <= 400; ++f) ASSERT_EQ(Run(handle), 1u);
  const int32_t o = Owner(), a = kLaunchAim;
  const std::vector<Shot> expected = {
      {2, Spawn(-2, a, (c + 1) & 1, o, 512, 11, 12)},  {2, Spawn(-2, a, (c + 2) & 1, o, 208, 4, 5)},
      {235, Spawn(8, a, (c + 3) & 1, o, 624, 16, 15)}, {235, Spawn(8, a, (c + 4) & 1, o, 416, 11, 10)},
      {235, Spawn(8, a, (c + 5) & 1, o, 208, 6, 5)},
  };
  EXPECT_EQ(BodyLaunches(Of(sym::StartListedObject)), expected);
  EXPECT_EQ(BlockWord(handle, 28), c + 6);
}

// One launch every 41 frames, 16 to 64 units off the aim, the side
// alternating with the counter; the task never ends by itself.
TEST_F(SegmentedAttackTest, BodyLaunchSingleAlternatesItsSide) {
  SetSeed(kStarterSeed);
  const uint32_t handle = Launch(sym::BodyLaunchSingleStarter);
  HostSeed h{kStarterSeed};
  int32_t c = static_cast<int32_t>(h.Int(1));
  for (int f = 1; f <= 100; ++f) ASSERT_EQ(Run(handle), 1u);
  std::vector<Shot> expected;
  for (int f : {2, 43, 84}) {
    const int32_t off = 16 * static_cast<int32_t>(h.Int(3)) + 16;
    const int32_t d = (c & 1) != 0 ? kLaunchAim + off : kLaunchAim - off;
    expected.push_back({f, Spawn(16, d, c & 1, Owner(), 416, 5, 10)});
    ++c;
  }
  EXPECT_EQ(BodyLaunches(Of(sym::StartListedObject)), expected);
  EXPECT_EQ(Seed(), h.seed);
}

}  // namespace
}  // namespace segmented_tests
}  // namespace orvane::module
