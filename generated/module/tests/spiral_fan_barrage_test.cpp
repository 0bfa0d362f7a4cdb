// Enemy 1a-10's spiral and fan barrage through its entries: the starter's
// block, the schedule of spirals, fans, side volleys and part tasks in both
// states of the player-state byte, the volleys' and bursts' bullets, and how
// each switch of mode tightens the pattern.
#include <cstddef>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/attack_step_fixture.h"

namespace orvane::module {
namespace attack_step_tests {
namespace barrage_test {
namespace {

// Drives the starter once and the worker once per numbered run, then compares the logged bullet
// calls, part tasks, draws and block words with values worked out by hand. The starter fills a
// block of words and installs the worker; after that the worker's state shows only through that
// block, the linked hit entry, the tail of the work record and the fixture's logs. The block
// alternates between spiral waves (mode word +60 at 0) and fan bursts (mode 1), and the run
// numbers follow from its countdown words. The player-state byte has to be set before the starter,
// which picks its counts from it.
constexpr int32_t kPx = 0x10000;
constexpr int32_t kMainX = 100 * kPx, kMainY = 200 * kPx;
constexpr int32_t kGun1X = 60 * kPx, kGun1Y = 150 * kPx;
constexpr int32_t kGun2X = 140 * kPx, kGun2Y = 152 * kPx;

class SpiralFanBarrageTest : public AttackStepTest {
 protected:
  // The three guns get distinct positions, so a shot fired from the wrong anchor shows up in its x
  // and y. The hit entry is linked through the part, which is where the starter finds it.
  SpiralFanBarrageTest() {
    SetMainGun(kMainX, kMainY);
    W()->Tail().anchors.part16.x = kGun1X;
    W()->Tail().anchors.part16.y = kGun1Y;
    W()->Tail().anchors.part15.x = kGun2X;
    W()->Tail().anchors.part15.y = kGun2Y;
    entry_ = Alloc(sizeof(HitEntry));
    W()->part.entry = entry_;
  }
  gp<Type1a10Work> W() { return gp<Type1a10Work>(work_); }
  // Also used in the middle of a test, to move the gun between two runs and so change the aim.
  void SetMainGun(int32_t x, int32_t y) {
    W()->Tail().anchors.part20.x = x;
    W()->Tail().anchors.part20.y = y;
  }
  // Expected directions come from the same aim double the worker is given, so the tests hold
  // whatever angle it returns for a point.
  uint32_t Aim(int32_t x, int32_t y) { return aim_(x, y); }
  // Starts no task itself: call Start first. The schedule test takes a result of 0 to mean that
  // the worker never ended within the limit.
  int Run(
      int limit, const std::function<void(int)>& each = [](int) {}) {
    return RunWorker(sym::SpiralFanBarrageWorker, limit, each);
  }

  uint32_t entry_ = 0;
};

// ---- the starter ---------------------------------------------------------------------

struct StarterRow {
  const char* name;
  bool byte_set;
  // When false, the part's entry pointer is cleared, and the starter must still fill the block and
  // switch to the worker.
  bool with_entry;
  int32_t wave, sequence;  // +12/+16 and +80/+84
};

class BarrageStarterTest : public SpiralFanBarrageTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(BarrageStarterTest, FillsTheBlockMakesThePartHittableAndSwitches) {
  const StarterRow& row = GetParam();
  // The byte has to be in place before Start, because the starter itself chooses the wave and
  // sequence lengths from it.
  SetByte(row.byte_set);
  if (!row.with_entry) W()->part.entry = 0;
  SetTarget(1);
  EXPECT_EQ(Start(sym::StartSpiralFanBarrage), 1u);
  // Counts are stored one below what they stand for, since zero still fires: 14 at +12 gives 15
  // volleys a wave, 2 at +20 gives three waves, and 49 at +80 gives 50 bursts. Pauses work alike:
  // 96 at +0 puts the first volley on run 97.
  const std::vector<std::pair<uint32_t, int32_t>> words = {{0, 96},
                                                           {4, 128},
                                                           {8, 3},
                                                           {12, row.wave},
                                                           {16, row.wave},
                                                           {20, 2},
                                                           {24, 2},
                                                           {44, 5},
                                                           {52, 11},
                                                           {60, 0},
                                                           {64, 64},
                                                           {68, 64},
                                                           {72, 2},
                                                           {76, 2},
                                                           {80, row.sequence},
                                                           {84, row.sequence},
                                                           {88, 5},
                                                           {92, 5},
                                                           {96, 0},
                                                           {100, 12},
                                                           // The worker writes these before it reads them.
                                                           {28, kDirtyWord},
                                                           {32, kDirtyWord},
                                                           {36, kDirtyWord},
                                                           {40, kDirtyWord},
                                                           {48, kDirtyWord},
                                                           {56, kDirtyWord}};
  for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(offset), value) << "+" << offset;
  // Read through entry_ and not through the part, so the row without a link can check that the
  // unlinked entry stays at 0.
  EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)), row.with_entry ? 1u : 0u);
  EXPECT_EQ(Target(), 1u);
  // The starter must not use up random numbers; the draws belong to the first volley of a wave.
  EXPECT_TRUE(draws_asked_.empty());
  ASSERT_EQ(CallsOf(sym::SetTaskRoutine30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetTaskRoutine30)[0].r[2], Addr(sym::SpiralFanBarrageWorker));
}

INSTANTIATE_TEST_SUITE_P(Blocks, BarrageStarterTest,
                         ::testing::Values(StarterRow{"ByteSet", true, true, 14, 49},
                                           StarterRow{"ByteClear", false, true, 9, 39},
                                           StarterRow{"NoLinkedPart", true, false, 14, 49}),
                         [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// ---- the schedule --------------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  bool byte_set;
  int limit;
  Ints spirals, fans, sides, opening, closing;
};

class BarrageScheduleTest : public SpiralFanBarrageTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(BarrageScheduleTest, FiresOnItsRunsAndNeverEnds) {
  const ScheduleRow& row = GetParam();
  SetByte(row.byte_set);
  Start(sym::StartSpiralFanBarrage);
  // 1300 runs reach into the third round of spirals with the byte set, and into the second round
  // without it.
  EXPECT_EQ(Run(row.limit), 0);
  // A volley fires three bullets in one run, yet its run is expected once in the list; bullet
  // counts are checked by other tests.
  EXPECT_EQ(Runs(sym::FireEnemyBullet, 20), row.spirals);
  // The fan's ninth bullet leaves through the basic routine and the other eight through the full
  // one, so both lists must name the same runs.
  EXPECT_EQ(Runs(sym::FireEnemyBulletBasic, 37), row.fans);
  EXPECT_EQ(Runs(sym::FireEnemyBullet, 37), row.fans);
  Ints sides = Runs(sym::FireEnemyBullet, 18);
  // The rows give the side volleys of the first fan sequence only, so later ones are cut off.
  // Taking the smaller size keeps a list that is too short from being padded with zeros, and the
  // comparison then fails as it should.
  sides.resize(std::min(sides.size(), row.sides.size()));
  EXPECT_EQ(sides, row.sides);
  EXPECT_EQ(PartTaskRuns(sym::StartPartModeAnimF), row.opening);
  EXPECT_EQ(PartTaskRuns(sym::StartPartModeAnimE), row.closing);
  EXPECT_TRUE(CallsOf(sym::KillTask30).empty());
}

// The bursts of the first sequence that come with a side volley: those whose
// count of bursts left has bit 1 clear.
Ints SideBursts(int first, int gap, int sequence) {
  Ints out;
  for (int i = 0; i <= sequence; ++i) {
    if (((sequence - i) & 2) == 0) out.push_back(first + gap * i);
  }
  return out;
}

// The runs chain together. With the byte set, the third wave ends at 259 + 14 * 4 = 315, the fans
// start 65 runs later at 380, and their last burst falls on 380 + 49 * 3 = 527, where the closing
// part task starts. The next spirals come 113 runs after that, at 640, and the opening task runs
// 33 runs ahead of them, at 607. A change to one pause or count moves every later number.
INSTANTIATE_TEST_SUITE_P(
    Runs, BarrageScheduleTest,
    ::testing::Values(
        // Waves of 15 volleys 4 runs apart, 25 runs between waves; three
        // waves, then four; 50 and then 60 bursts 3 runs apart.
        ScheduleRow{"ByteSet",
                    true,
                    1300,
                    Join({Every(97, 4, 15), Every(178, 4, 15), Every(259, 4, 15), Every(640, 4, 15), Every(721, 4, 15),
                          Every(802, 4, 15), Every(883, 4, 15), Every(1277, 4, 6)}),
                    Join({Every(380, 3, 50), Every(1003, 3, 60)}),
                    SideBursts(380, 3, 49),
                    {64, 607, 1244},
                    {527, 1180}},
        // Waves of 10 volleys 9 runs apart, 30 runs between waves; 40
        // bursts 7 runs apart.
        ScheduleRow{"ByteClear",
                    false,
                    1300,
                    Join({Every(97, 9, 10), Every(208, 9, 10), Every(319, 9, 10), Every(851, 9, 10), Every(962, 9, 10),
                          Every(1073, 9, 10), Every(1184, 9, 10)}),
                    Every(465, 7, 40),
                    SideBursts(465, 7, 39),
                    {64, 818},
                    {738}}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

TEST_F(SpiralFanBarrageTest, EverySideVolleyHasSixShotsOrFourWithoutTheByte) {
  for (bool byte_set : {true, false}) {
    SCOPED_TRACE(byte_set);
    // Without this the second pass would also count the bullets of the first.
    log_.clear();
    SetByte(byte_set);
    Start(sym::StartSpiralFanBarrage);
    // 800 runs cover the whole first fan sequence in both states (it ends at 527 or 738) and stop
    // before the next one, so the expected count is 26 * 6 = 156 or 20 * 4 = 80 shots.
    Run(800);
    const size_t volleys = byte_set ? SideBursts(380, 3, 49).size() : SideBursts(465, 7, 39).size();
    EXPECT_EQ(Of(sym::FireEnemyBullet, 18).size(), volleys * (byte_set ? 6 : 4));
  }
}

// ---- the spiral volleys --------------------------------------------------------------

struct VolleyRow {
  const char* name;
  bool byte_set;
  std::vector<uint32_t> draws;  // R(127), R(1) for the variant, R(1) for the sense
  int32_t direction, speed, a, b;
  // Serves as the run limit too, so the log ends with exactly two volleys.
  int second_run;
  int32_t second_direction;
};

class BarrageVolleyTest : public SpiralFanBarrageTest, public ::testing::WithParamInterface<VolleyRow> {};

TEST_P(BarrageVolleyTest, TheWavesFirstVolleyDrawsItsStartAndVariant) {
  const VolleyRow& row = GetParam();
  SetByte(row.byte_set);
  // Queued in the order the worker asks for them. The first draw times 4 is the start direction: 5
  // gives 20, 100 gives 400 and 127 gives 508.
  draws_.assign(row.draws.begin(), row.draws.end());
  Start(sym::StartSpiralFanBarrage);
  Run(row.second_run);
  // Only three draws over two volleys: the second one carries on with the wave's stored direction
  // and variant.
  EXPECT_EQ(draws_asked_, (Ints{127, 1, 1}));
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet, 20);
  ASSERT_EQ(shots.size(), 6u);
  const int32_t d = row.direction;
  // The circle has 512 units, so the three arms stand about a third apart, and the mask keeps them
  // in 0 to 511. From 508 they are 508, 678 & 511 = 166 and 338.
  const Ints directions = {d, (d + 170) & 511, (d - 170) & 511};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].run, 97);
    EXPECT_EQ(shots[i].args,
              (Ints{static_cast<int32_t>(owner_), 20, kMainX, kMainY, row.speed, directions[i], row.a, row.b, 0}));
  }
  // The next volley: one step further round and one faster.
  EXPECT_EQ(shots[3].run, row.second_run);
  EXPECT_EQ(shots[3].args[5], row.second_direction);
  EXPECT_EQ(shots[3].args[4], row.speed + 1);
}

// The speed starts at 5 less the volleys left (14 or 9), with 6 more taken off in the slow
// variant. The plain variant turns by 11 a volley, the slow one by 6 in the drawn sense: 400 - 6 =
// 394, and 508 + 6 = 514 wraps to 2. The slow variant also fires 4 runs later, at 105 instead of
// 101 and at 110 instead of 106.
INSTANTIATE_TEST_SUITE_P(
    Variants, BarrageVolleyTest,
    ::testing::Values(VolleyRow{"Plain", true, {5, 0, 0}, 20, 5 - 14, 11, 13, 101, 31},
                      // The slow variant turning back: a negative speed goes out as it is.
                      VolleyRow{"SlowBackward", true, {100, 1, 1}, 400, -6 + 5 - 14, 14, 12, 105, 394},
                      // Without the byte a third of the variant's A, and the turn wraps past 511.
                      VolleyRow{"SlowThinned", false, {127, 1, 0}, 508, -6 + 5 - 9, 12, 12, 110, 2}),
    [](const ::testing::TestParamInfo<VolleyRow>& info) { return std::string(info.param.name); });

// ---- the fan bursts ------------------------------------------------------------------

TEST_F(SpiralFanBarrageTest, ABurstFiresTheSideVolleyThenNineBulletsAlongTheAim) {
  Start(sym::StartSpiralFanBarrage);
  // Fills the stack with junk first, so a bullet template that is not fully cleared fails the zero
  // check at the end.
  DirtyStack();
  // Run 380 is the first burst, and stopping there leaves one burst in the log.
  Run(380);
  const int32_t o = static_cast<int32_t>(owner_);
  // The side volley: each shot aimed from its own start point, spread by 12.
  struct Side {
    int32_t x, y, speed, spread;
  };
  // The second gun's points mirror the first's: 8, 5 and 15 units to the other side in x, with the
  // same heights, the same speeds and the spread's sign reversed.
  const Side sides[] = {{kGun1X - 0x80000, kGun1Y - 0x160000, -5, -12}, {kGun1X + 0x50000, kGun1Y - 0x80000, 0, 0},
                        {kGun1X + 0xF0000, kGun1Y + 0x80000, 5, 12},    {kGun2X + 0x80000, kGun2Y - 0x160000, -5, 12},
                        {kGun2X - 0x50000, kGun2Y - 0x80000, 0, 0},     {kGun2X - 0xF0000, kGun2Y + 0x80000, 5, -12}};
  const std::vector<Logged> side_shots = Of(sym::FireEnemyBullet, 18);
  ASSERT_EQ(side_shots.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Side& s = sides[i];
    EXPECT_EQ(side_shots[i].args,
              (Ints{o, 18, s.x, s.y, s.speed, static_cast<int32_t>(Aim(s.x, s.y)) + s.spread, 5, 23, 1}));
  }
  const int32_t aim = static_cast<int32_t>(Aim(kMainX, kMainY));
  const std::vector<Logged> fan = Of(sym::FireEnemyBullet, 37);
  ASSERT_EQ(fan.size(), 8u);
  for (int32_t j = 1; j <= 8; ++j) {
    // The eight bullets share position, speed and aim and differ only in the last but one
    // argument, which goes 44, 88 and so on up to 352.
    EXPECT_EQ(fan[static_cast<size_t>(j - 1)].args, (Ints{o, 37, kMainX, kMainY, 5, aim, 2, 44 * j, 0}));
  }
  const std::vector<Logged> last = Of(sym::FireEnemyBulletBasic, 37);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(Ints(last[0].args.begin(), last[0].args.begin() + 6), (Ints{o, 37, kMainX, kMainY, 5, aim}));
  // Its template is zeroed whole but for the owner.
  EXPECT_EQ(last[0].block[0], o);
  ExpectZeroBut(last[0].block, {0});
}

TEST_F(SpiralFanBarrageTest, TheFanTurnsOneUnitABurstTowardAMovingAim) {
  Start(sym::StartSpiralFanBarrage);
  Run(380);
  const int32_t first = static_cast<int32_t>(Aim(kMainX, kMainY));
  // The aim jumps 30 units; the next bursts follow one unit at a time.
  SetMainGun(kMainX + 10 * kPx, kMainY);
  // Counts on with the fixture's own run number instead of starting over. Bursts fall on 383, 386
  // and 389, which with the one at 380 makes four directions.
  for (run_ = 381; run_ <= 389; ++run_) Call<uint32_t>(sym::SpiralFanBarrageWorker, owner_, kManager, kHandle);
  Ints directions;
  for (const Logged& l : Of(sym::FireEnemyBulletBasic)) directions.push_back(l.args[5]);
  EXPECT_EQ(directions, (Ints{first, first + 1, first + 2, first + 3}));
  // Only the direction lags behind; the bullets leave from the gun's new place at once.
  EXPECT_EQ(Of(sym::FireEnemyBulletBasic).back().args[2], kMainX + 10 * kPx);
}

// ---- the switches --------------------------------------------------------------------

struct Switch {
  int run;
  int32_t mode;
  std::vector<std::pair<uint32_t, int32_t>> words;
  uint32_t glow, target;
};

TEST_F(SpiralFanBarrageTest, EachSwitchTightensThePatternWithinItsLimits) {
  Start(sym::StartSpiralFanBarrage);
  // Fixes the starting value, since the target word is compared at each switch and does not simply
  // follow the mode: it reads 1, 0, 0, 1.
  SetTarget(0);
  std::vector<Switch> seen;
  int32_t mode = 0;
  for (run_ = 1; run_ <= 1300; ++run_) {
    Call<uint32_t>(sym::SpiralFanBarrageWorker, owner_, kManager, kHandle);
    // A snapshot is taken only on the run where the mode word changes, after the worker has
    // finished that run's updates.
    if (BlockWord(60) == mode) continue;
    mode = BlockWord(60);
    seen.push_back({run_, mode, {}, W()->Tail().glow_switch.get(), Target()});
    // The words are compared as an ordered list, so a new offset here needs an entry at the same
    // place in every expected row.
    for (uint32_t offset : {0u, 4u, 20u, 24u, 44u, 52u, 64u, 68u, 72u, 80u, 84u, 88u, 92u, 100u}) {
      seen.back().words.push_back({offset, BlockWord(offset)});
    }
  }
  // Going into the fans (315, 939) changes the spiral words: the pause drops from 112 to 96, +20
  // goes up by 1 and +44 by 2. Going back (527, 1180) changes the fan words: the pause at +64
  // loses 1 and the sequence gains 10 bursts. The limits show in +88, which goes 5, 15, 20, and in
  // +100, which goes from 12 to 10 and stays there.
  const std::vector<Switch> expected = {{315,
                                         1,
                                         {{0, 112},
                                          {4, 112},
                                          {20, 3},
                                          {24, 3},
                                          {44, 7},
                                          {52, 11},
                                          {64, 64},
                                          {68, 64},
                                          {72, 2},
                                          {80, 49},
                                          {84, 49},
                                          {88, 5},
                                          {92, 5},
                                          {100, 12}},
                                         1,
                                         1},
                                        {527,
                                         0,
                                         {{0, 112},
                                          {4, 112},
                                          {20, 3},
                                          {24, 3},
                                          {44, 7},
                                          {52, 11},
                                          {64, 63},
                                          {68, 63},
                                          {72, 2},
                                          {80, 59},
                                          {84, 59},
                                          {88, 15},
                                          {92, 15},
                                          {100, 10}},
                                         0,
                                         0},
                                        {939,
                                         1,
                                         {{0, 96},
                                          {4, 96},
                                          {20, 4},
                                          {24, 4},
                                          {44, 9},
                                          {52, 11},
                                          {64, 63},
                                          {68, 63},
                                          {72, 2},
                                          {80, 59},
                                          {84, 59},
                                          {88, 15},
                                          {92, 15},
                                          {100, 10}},
                                         1,
                                         0},
                                        {1180,
                                         0,
                                         {{0, 96},
                                          {4, 96},
                                          {20, 4},
                                          {24, 4},
                                          {44, 9},
                                          {52, 11},
                                          {64, 62},
                                          {68, 62},
                                          {72, 2},
                                          {80, 69},
                                          {84, 69},
                                          {88, 20},
                                          {92, 20},
                                          {100, 10}},
                                         0,
                                         1}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].run);
    EXPECT_EQ(seen[i].run, expected[i].run);
    EXPECT_EQ(seen[i].mode, expected[i].mode);
    EXPECT_EQ(seen[i].words, expected[i].words);
    EXPECT_EQ(seen[i].glow, expected[i].glow);
    EXPECT_EQ(seen[i].target, expected[i].target);
  }
  EXPECT_EQ(W()->Tail().glow_selector.get(), 10u);
}

// ---- without task memory -------------------------------------------------------------

TEST_F(SpiralFanBarrageTest, AStarterWithoutTaskMemoryEndsItsOwnTaskAndTouchesNothing) {
  // The starter must return 0 and end its task with the manager and handle it was given. The
  // entry's enabled word staying 0 shows that it left before making the part hittable.
  no_memory_ = true;
  EXPECT_EQ(Start(sym::StartSpiralFanBarrage), 0u);
  ASSERT_EQ(CallsOf(sym::KillTask30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[0], kManager);
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[1], kHandle);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine30).empty());
  EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)), 0u);
}

}  // namespace
}  // namespace barrage_test
}  // namespace attack_step_tests
}  // namespace orvane::module
