// Composite enemy G5A's attack steps through their entries: the twelve
// members' schedules in one table, their starters against their blocks,
// the bullets and launched objects of each kind, the streams' stop, the
// workers whose other libraries read the byte as set or pass another word,
// and the starters without task memory.
#include <string>
#include <vector>

#include "generated/module/composites/g5a.h"
#include "generated/module/tests/attack_step_fixture.h"

namespace orvane::module {
namespace attack_step_tests {
namespace g5a_steps_test {
namespace {

// 1.0 in the 16.16 positions, so kX is 200.0 and kY is 120.0.
constexpr int32_t kPx = 0x10000;
constexpr int32_t kX = 200 * kPx, kY = 120 * kPx;
// y grows downwards, so the gun's height is subtracted. The bursts and streams fire from here,
// while the sweeps fire from the unit's own position.
constexpr int32_t kGunY = kY - 0x1C0000;  // 28.0 above the unit

// Base of the G5A step tests: it puts the unit at a known position and adds helpers for the
// expected aim and the drawn bit. The usual order is to set the byte and the seed, call Start so
// that the starter fills the block, call RunWorker, and then read the log.
class G5AStepsTest : public AttackStepTest {
 protected:
  explicit G5AStepsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : AttackStepTest(build) { MoveTo(kX, kY); }
  void MoveTo(int32_t x, int32_t y) {
    gp<CompositeEnemyG5AWorkArea>(work_)->x = x;
    gp<CompositeEnemyG5AWorkArea>(work_)->y = y;
  }
  // Asks the same aim_ function that the tests can replace, so an expected direction follows
  // whatever aim the step was given. A replacement that counts its calls would be advanced by this
  // call as well.
  int32_t AimFrom(int32_t x, int32_t y) { return static_cast<int32_t>(aim_(x, y)); }
  // The seed's random bit after one inline draw from kSeed.
  static int32_t FirstBit() { return static_cast<int32_t>((SeedAfter(kSeed, 1) >> 16) & 1); }
  // A seed whose first inline draw gives `bit`.
  static uint32_t SeedGiving(int32_t bit) {
    // Tries seeds upwards from 1 and compares the lowest bit of the high half after one step, the
    // same bit as in FirstBit.
    uint32_t seed = 1;
    while (static_cast<int32_t>((SeedAfter(seed, 1) >> 16) & 1) != bit) ++seed;
    return seed;
  }
  // Signed because the logged arguments are compared as Ints.
  int32_t O() const { return static_cast<int32_t>(owner_); }
};

// ---- the twelve members --------------------------------------------------------------

struct MemberRow {
  // One step's whole schedule. The set and clear columns hold the runs on which it fires and the
  // run on which it ends, with the byte set and with it clear.
  const char* name;
  CodeSymbol starter, worker;
  Ints parameters;
  CodeSymbol firing;
  int32_t kind;
  // The run from which a stop is requested, or 0 for no request. A stream doesn't end at once:
  // asked from run 30 with shots every 9 runs from run 2, it still fires on run 38 and ends there.
  int stop_from;  // the sequencer's request, for the streams
  // Runs are counted from 1 and a run is listed once, however many bullets it fires. Every(66, 7,
  // 3) stands for runs 66, 73 and 80.
  Ints runs_set;
  int ended_set;
  Ints runs_clear;
  int ended_clear;
};

class G5AMemberTest : public G5AStepsTest, public ::testing::WithParamInterface<MemberRow> {};

// Runs each member twice on the same fixture, once for each state of the byte, and compares the
// firing runs and the last run with the row.
TEST_P(G5AMemberTest, FiresOnItsRunsInBothStatesOfTheByteAndEnds) {
  const MemberRow& row = GetParam();
  for (bool byte_set : {true, false}) {
    SCOPED_TRACE(byte_set);
    // The log is emptied between the two passes, but the recorded calls are not; that is why the
    // kill count after the loop is 2.
    log_.clear();
    SetByte(byte_set);
    stop_from_ = row.stop_from;
    // Started after the byte is set, because a starter may already choose by it: the mode-2 sweep
    // gets 10 volleys with the byte set and 8 with it clear.
    Start(row.starter, row.parameters);
    // The cap of 400 runs lies well beyond the longest schedule, 297. RunWorker gives the run on
    // which the task was killed, or 0 if it never was.
    EXPECT_EQ(RunWorker(row.worker, 400), byte_set ? row.ended_set : row.ended_clear);
    EXPECT_EQ(Runs(row.firing, row.kind), byte_set ? row.runs_set : row.runs_clear);
  }
  // One kill for each pass: a worker that ended twice, or not at all, would change the sum.
  EXPECT_EQ(CallsOf(sym::KillTask30).size(), 2u);
}

// The steps follow from the block words checked further down. A word +12 of 6 makes a shot every 7
// runs, and 24 makes one every 25. Between two series the sweep waits one volley step and then the
// pause plus one: in mode 2 with the byte set, run 119 + 13 + 25 gives 157, and with it clear, 128
// + 18 + 25 gives 171. The mode-0 sweep has a pause of 0, so 56 + 6 + 1 gives 63. Each step except
// the streams ends on the run of its last shot without being asked.
INSTANTIATE_TEST_SUITE_P(Members, G5AMemberTest,
                         ::testing::Values(
                             // Aimed bursts of 3: armed on run 65, the shots from run 66.
                             MemberRow{"AimedBurstMode2",
                                       sym::StartAimedBurstMode2G5A,
                                       sym::AimedBurstMode2G5AWorker,
                                       {3},
                                       sym::FireEnemyBulletAlt,
                                       19,
                                       0,
                                       Every(66, 7, 3),
                                       80,
                                       Every(66, 7, 3),
                                       80},
                             MemberRow{"AimedBurstMode1",
                                       sym::StartAimedBurstMode1G5A,
                                       sym::AimedBurstMode1G5AWorker,
                                       {3},
                                       sym::FireEnemyBulletAlt,
                                       19,
                                       0,
                                       Every(66, 25, 3),
                                       116,
                                       Every(66, 25, 3),
                                       116},
                             MemberRow{"AimedPairBurstMode0",
                                       sym::StartAimedPairBurstMode0G5A,
                                       sym::AimedPairBurstMode0G5AWorker,
                                       {3},
                                       sym::FireEnemyBullet,
                                       19,
                                       0,
                                       Every(66, 25, 3),
                                       116,
                                       Every(66, 35, 3),
                                       136},
                             // Streams from run 2, ended by the first shot after the request.
                             MemberRow{"TrackingStreamMode2",
                                       sym::StartTrackingStreamMode2G5A,
                                       sym::TrackingStreamMode2G5AWorker,
                                       {1},
                                       sym::FireEnemyBullet,
                                       58,
                                       30,
                                       Every(2, 9, 5),
                                       38,
                                       Every(2, 19, 3),
                                       40},
                             MemberRow{"AimedStreamMode1",
                                       sym::StartAimedStreamMode1G5A,
                                       sym::AimedStreamMode1G5AWorker,
                                       {1},
                                       sym::FireEnemyBullet,
                                       58,
                                       30,
                                       Every(2, 13, 4),
                                       41,
                                       Every(2, 13, 4),
                                       41},
                             MemberRow{"AimedStreamMode0",
                                       sym::StartAimedStreamMode0G5A,
                                       sym::AimedStreamMode0G5AWorker,
                                       {1},
                                       sym::FireEnemyBullet,
                                       58,
                                       30,
                                       Every(2, 13, 4),
                                       41,
                                       Every(2, 13, 4),
                                       41},
                             // Two series of sweeping volleys; the second waits the pause and
                             // what is left of the volley countdown.
                             MemberRow{"SweepLaunchMode2",
                                       sym::StartSweepLaunchMode2G5A,
                                       sym::SweepLaunchMode2G5AWorker,
                                       {2},
                                       sym::FireEnemyBulletChecked,
                                       46,
                                       0,
                                       Join({Every(2, 13, 10), Every(157, 13, 10)}),
                                       274,
                                       Join({Every(2, 18, 8), Every(171, 18, 8)}),
                                       297},
                             MemberRow{"SweepLaunchMode1",
                                       sym::StartSweepLaunchMode1G5A,
                                       sym::SweepLaunchMode1G5AWorker,
                                       {2},
                                       sym::FireEnemyBullet,
                                       33,
                                       0,
                                       Join({Every(2, 13, 10), Every(157, 13, 10)}),
                                       274,
                                       Join({Every(2, 13, 10), Every(157, 13, 10)}),
                                       274},
                             MemberRow{"SweepVolleyMode0",
                                       sym::StartSweepVolleyMode0G5A,
                                       sym::SweepVolleyMode0G5AWorker,
                                       {2, 5},
                                       sym::FireEnemyBulletChecked,
                                       37,
                                       0,
                                       Join({Every(2, 6, 10), Every(63, 6, 10)}),
                                       117,
                                       Join({Every(2, 6, 10), Every(63, 6, 10)}),
                                       117},
                             // One launch on the second run.
                             MemberRow{"LaunchOnceMode2",
                                       sym::StartLaunchOnceMode2G5A,
                                       sym::LaunchOnceMode2G5AWorker,
                                       {},
                                       sym::StartListedObject,
                                       147,
                                       0,
                                       {2},
                                       2,
                                       {2},
                                       2},
                             MemberRow{"LaunchOnceMode1",
                                       sym::StartLaunchOnceMode1G5A,
                                       sym::LaunchOnceMode1G5AWorker,
                                       {},
                                       sym::StartListedObject,
                                       147,
                                       0,
                                       {2},
                                       2,
                                       {2},
                                       2},
                             MemberRow{"LaunchOnceMode0",
                                       sym::StartLaunchOnceMode0G5A,
                                       sym::LaunchOnceMode0G5AWorker,
                                       {},
                                       sym::StartListedObject,
                                       147,
                                       0,
                                       {2},
                                       2,
                                       {2},
                                       2}),
                         [](const ::testing::TestParamInfo<MemberRow>& info) { return std::string(info.param.name); });

// ---- the starters --------------------------------------------------------------------

struct StarterRow {
  // One starter call and the block it must leave. A row lists just the words it wants checked, so
  // an offset missing from a row is not covered by it.
  const char* name;
  CodeSymbol starter, worker;
  // Where each parameter lands depends on the step: the bursts and streams store it at +20, the
  // sweeps store the number of series at +36, and the mode-0 sweep stores its second parameter at
  // +12.
  Ints parameters;
  bool byte_set;
  uint32_t draws;                                   // inline seed steps
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value; kBit for the drawn bit
  // The build is chosen per row because some starters write other words in the common build, such
  // as +32 in the two sweeps.
  const BuildDescriptor* build = &kSelaRuzareraBuild;
};

// A marker in the expected column, not a value a starter writes. The bit depends on the seed, so
// the test replaces the marker with FirstBit() when it compares.
constexpr int32_t kBit = 0x7FFF0001;
// Expected where the starter leaves a word untouched: the filling that was there before must still
// be there.
constexpr int32_t kD = kDirtyWord;

class G5AStarterTest : public G5AStepsTest, public ::testing::WithParamInterface<StarterRow> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so the row's build can already be
  // read here.
  G5AStarterTest() : G5AStepsTest(*GetParam().build) {}
};

// Calls the starter once for each target and checks the return value, the listed words, the flip
// of the target and the number of seed steps.
TEST_P(G5AStarterTest, FillsItsBlockFlipsTheTargetAndSwitches) {
  const StarterRow& row = GetParam();
  SetByte(row.byte_set);
  // Both values are needed: a starter that simply stored 0 or 1 would pass with one of them.
  for (uint32_t target : {0u, 1u}) {
    SCOPED_TRACE(target);
    SetTarget(target);
    // Seeded again on each pass, since the first start may have moved the seed and FirstBit()
    // counts from kSeed.
    SetWord(sym::RandomSeed, kSeed);
    EXPECT_EQ(Start(row.starter, row.parameters), 1u);
    for (const auto& [offset, value] : row.words) {
      // The offset is printed on failure, because one row checks many words in the same line of
      // code.
      EXPECT_EQ(BlockWord(offset), value == kBit ? FirstBit() : value) << "+" << offset;
    }
    // 0 becomes 1 and 1 becomes 0.
    EXPECT_EQ(Target(), 1 - target);
    // Checks the number of draws as well as the drawn bit; one draw too many would shift whatever
    // is drawn later.
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, row.draws));
  }
  ASSERT_EQ(CallsOf(sym::SetTaskRoutine30).size(), 2u);
  EXPECT_EQ(CallsOf(sym::SetTaskRoutine30)[0].r[2], Addr(row.worker));
  // The bit has to come from the inline seed step, with no request to the random routines.
  EXPECT_TRUE(draws_asked_.empty());
}

// Word +0 is the wait before arming: 64 gives the bursts their first shot on run 66, while 0 gives
// the streams and sweeps theirs on run 2. Word +20 is the number of shots or volleys: the
// parameter 5 for a burst, 10 for a sweep, 8 for the mode-2 sweep with the byte clear, and 1 for a
// single launch. The rows marked Common run on the other build, where word +32 of the sweeps
// starts at 256, half a turn of 512.
INSTANTIATE_TEST_SUITE_P(
    Blocks, G5AStarterTest,
    ::testing::Values(
        StarterRow{
            "AimedBurstMode2",
            sym::StartAimedBurstMode2G5A,
            sym::AimedBurstMode2G5AWorker,
            {5},
            true,
            0,
            {{0, 64}, {4, 128}, {8, 0}, {12, 6}, {16, 0}, {20, 5}, {24, kD}, {32, -4}, {36, -4}, {40, 4}, {44, 0}}},
        StarterRow{"AimedBurstMode1",
                   sym::StartAimedBurstMode1G5A,
                   sym::AimedBurstMode1G5AWorker,
                   {5},
                   true,
                   0,
                   {{0, 64}, {4, 128}, {8, 0}, {12, 24}, {16, 0}, {20, 5}, {32, 4}, {36, 4}}},
        StarterRow{"AimedPairBurstMode0",
                   sym::StartAimedPairBurstMode0G5A,
                   sym::AimedPairBurstMode0G5AWorker,
                   {5},
                   true,
                   0,
                   {{0, 64}, {4, 128}, {8, 0}, {12, 24}, {16, 0}, {20, 5}, {32, kD}, {36, 4}, {40, 4}}},
        StarterRow{
            "TrackingStreamMode2",
            sym::StartTrackingStreamMode2G5A,
            sym::TrackingStreamMode2G5AWorker,
            {6},
            true,
            0,
            {{0, 0}, {4, 128}, {8, 0}, {12, 8}, {16, 0}, {20, 6}, {24, 0}, {32, kD}, {48, 58}, {52, -12}, {56, -12}}},
        StarterRow{"AimedStreamMode1",
                   sym::StartAimedStreamMode1G5A,
                   sym::AimedStreamMode1G5AWorker,
                   {6},
                   true,
                   0,
                   {{0, 0}, {4, 128}, {8, 0}, {12, 12}, {16, 0}, {20, 6}, {28, kD}, {44, 58}, {48, 6}, {52, 6}}},
        StarterRow{"AimedStreamMode0",
                   sym::StartAimedStreamMode0G5A,
                   sym::AimedStreamMode0G5AWorker,
                   {6},
                   true,
                   1,
                   {{0, 0}, {4, 128}, {8, 0}, {12, 12}, {16, 0}, {20, 6}, {32, kBit}, {44, 58}, {48, 6}, {52, 6}}},
        StarterRow{"SweepLaunchMode2",
                   sym::StartSweepLaunchMode2G5A,
                   sym::SweepLaunchMode2G5AWorker,
                   {3},
                   true,
                   1,
                   {{0, 0},
                    {4, 24},
                    {8, 0},
                    {12, 12},
                    {16, 0},
                    {20, 10},
                    {28, kBit},
                    {32, kD},
                    {36, 3},
                    {40, kD},
                    {44, 64},
                    {80, 46},
                    {84, -28},
                    {88, -28}}},
        // The common build's starter also opens the sweep straight up.
        StarterRow{"SweepLaunchMode2Common",
                   sym::StartSweepLaunchMode2G5A,
                   sym::SweepLaunchMode2G5AWorker,
                   {3},
                   false,
                   1,
                   {{0, 0}, {4, 24}, {12, 12}, {20, 10}, {28, kBit}, {32, 256}, {36, 3}, {44, 64}, {80, 46}},
                   &kSelaNormalBuild},
        StarterRow{"SweepLaunchMode2Thinned",
                   sym::StartSweepLaunchMode2G5A,
                   sym::SweepLaunchMode2G5AWorker,
                   {3},
                   false,
                   1,
                   {{20, 8}, {28, kBit}}},
        StarterRow{"SweepLaunchMode1",
                   sym::StartSweepLaunchMode1G5A,
                   sym::SweepLaunchMode1G5AWorker,
                   {3},
                   false,
                   1,
                   {{0, 0},
                    {4, 24},
                    {8, 0},
                    {12, 12},
                    {16, 0},
                    {20, 10},
                    {28, kBit},
                    {36, 3},
                    {44, 64},
                    {80, 33},
                    {84, -20},
                    {88, -20}}},
        StarterRow{
            "SweepVolleyMode0",
            sym::StartSweepVolleyMode0G5A,
            sym::SweepVolleyMode0G5AWorker,
            {3, 9},
            true,
            1,
            {{0, 0}, {4, 0}, {8, 0}, {12, 9}, {16, 0}, {20, 10}, {28, kBit}, {36, 3}, {72, 37}, {76, -16}, {80, -16}}},
        StarterRow{"SweepVolleyMode0Common",
                   sym::StartSweepVolleyMode0G5A,
                   sym::SweepVolleyMode0G5AWorker,
                   {3, 9},
                   false,
                   1,
                   {{12, 9}, {20, 10}, {28, kBit}, {32, 256}, {36, 3}, {72, 37}, {76, -16}},
                   &kSelaNormalBuild},
        StarterRow{"LaunchOnceMode2",
                   sym::StartLaunchOnceMode2G5A,
                   sym::LaunchOnceMode2G5AWorker,
                   {},
                   true,
                   0,
                   {{0, 0}, {4, 96}, {8, 0}, {12, 0}, {16, 0}, {20, 1}}},
        StarterRow{"LaunchOnceMode1",
                   sym::StartLaunchOnceMode1G5A,
                   sym::LaunchOnceMode1G5AWorker,
                   {},
                   true,
                   0,
                   {{0, 0}, {4, 96}, {8, 0}, {12, 0}, {16, 0}, {20, 1}}},
        StarterRow{"LaunchOnceMode0",
                   sym::StartLaunchOnceMode0G5A,
                   sym::LaunchOnceMode0G5AWorker,
                   {},
                   true,
                   0,
                   {{0, 0}, {4, 96}, {8, 0}, {12, 0}, {16, 0}, {20, 1}}}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// ---- the aimed bursts ----------------------------------------------------------------

TEST_F(G5AStepsTest, TheMode2BurstBouncesBWhileAStaysPut) {
  // Each case has its own fixed words and its own list of values for the ninth argument, one per
  // shot.
  struct Case {
    bool byte_set;
    Ints head;  // speed, then G, H
    Ints bs;
  };
  // With the byte set the value climbs from 4 to 9, falls back to 4 and climbs again. The clear
  // case is the same walk halved and rounded down: 4, 5, 6, 7 become 2, 2, 3, 3, and the 9 at the
  // top becomes 4.
  const Case cases[] = {{true, {-12, 7, 32}, {4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 5}},
                        {false, {-15, 7, 47}, {2, 2, 3, 3, 4, 4, 4, 3, 3, 2, 2, 2}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.byte_set);
    log_.clear();
    SetByte(k.byte_set);
    // Twelve shots are the fewest that show both turns: the top comes on the sixth, the bottom on
    // the eleventh, and the twelfth is on its way up again.
    Start(sym::StartAimedBurstMode2G5A, {12});
    RunWorker(sym::AimedBurstMode2G5AWorker, 400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletAlt);
    // The loop below indexes twelve shots, so a short log has to stop the test here.
    ASSERT_EQ(shots.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].args,
                (Ints{O(), 19, kX, kGunY, k.head[0], AimFrom(kX, kGunY), k.head[1], k.head[2], k.bs[i], 3, 0}));
    }
  }
}

TEST_F(G5AStepsTest, TheMode1BurstSpeedsUpBy2AShot) {
  struct Case {
    bool byte_set;
    int32_t g, b;
  };
  // Only two arguments depend on the byte; the speeds are the same in both cases.
  for (const Case& k : {Case{true, 7, 6}, Case{false, 10, 8}}) {
    SCOPED_TRACE(k.byte_set);
    log_.clear();
    SetByte(k.byte_set);
    Start(sym::StartAimedBurstMode1G5A, {3});
    RunWorker(sym::AimedBurstMode1G5AWorker, 400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletAlt);
    ASSERT_EQ(shots.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
      // The speed grows with the shot's index: -4, -2, 0.
      EXPECT_EQ(shots[static_cast<size_t>(i)].args,
                (Ints{O(), 19, kX, kGunY, -4 + 2 * i, AimFrom(kX, kGunY), k.g, 32, k.b, 3, 0}));
    }
  }
}

TEST_F(G5AStepsTest, TheMode0PairOpensTwiceAsWideWithoutTheByte) {
  struct Case {
    bool byte_set;
    // half is the distance of each bullet from the aim, so the pair is 16 units apart with the
    // byte set and 32 with it clear.
    int32_t speed, half;
  };
  for (const Case& k : {Case{true, 12, 8}, Case{false, -3, 16}}) {
    SCOPED_TRACE(k.byte_set);
    log_.clear();
    SetByte(k.byte_set);
    // Two bursts of two bullets each, hence four logged shots.
    Start(sym::StartAimedPairBurstMode0G5A, {2});
    RunWorker(sym::AimedPairBurstMode0G5AWorker, 400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 4u);
    const int32_t aim = AimFrom(kX, kGunY);
    for (int32_t i = 0; i < 2; ++i) {
      // Both bullets of a pair share one speed, and the next pair is 2 faster: 12 then 14, or -3
      // then -1.
      const int32_t speed = k.speed + 2 * i;
      // The order within a pair matters to the log: the bullet on the plus side is fired first.
      EXPECT_EQ(shots[static_cast<size_t>(2 * i)].args, (Ints{O(), 19, kX, kGunY, speed, aim + k.half, 7, 32, 0}));
      EXPECT_EQ(shots[static_cast<size_t>(2 * i + 1)].args, (Ints{O(), 19, kX, kGunY, speed, aim - k.half, 7, 32, 0}));
    }
  }
}

// ---- the streams ---------------------------------------------------------------------

TEST_F(G5AStepsTest, TheMode2StreamFliesAtTheAimThenTurnsAtMost2UnitsAShot) {
  int32_t shots_aimed = 0;
  // The target appears to jump by 10 after the first aim, so the turn limit has something to hold
  // back. The function must not be called by the checks, because every call counts.
  aim_ = [&shots_aimed](int32_t, int32_t) { return shots_aimed++ == 0 ? 100u : 110u; };
  Start(sym::StartTrackingStreamMode2G5A, {1});
  // 65 runs: shots on runs 2, 11, 20 and so on up to 65, eight in all.
  RunWorker(sym::TrackingStreamMode2G5AWorker, 2 + 9 * 7);
  Ints directions;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    directions.push_back(l.args[5]);
    EXPECT_EQ(Ints(l.args.begin() + 6, l.args.end()), (Ints{12, 16, 1}));
    EXPECT_EQ(l.args[4], -28);
  }
  // The first shot takes the aim of 100 as it is. The next five each turn by 2 until 110 is
  // reached, and after that the direction stays there without overshooting.
  EXPECT_EQ(directions, (Ints{100, 102, 104, 106, 108, 110, 110, 110}));
}

TEST_F(G5AStepsTest, TheMode0StreamAlternatesBFromARandomParity) {
  struct Case {
    // The bit the starter is to draw. It decides which of the two values the first shot carries.
    bool byte_set;
    int32_t bit;
    Ints tail;  // speed, then B, C of the first three shots
  };
  // With the bit at 1 the values run 7, 6, 7, and with 0 they run 6, 7, 6. With the byte clear
  // they run 3, 2, 3, beside 64 in place of 32.
  const Case cases[] = {{true, 1, {-10, 7, 32, 6, 32, 7, 32}},
                        {true, 0, {-10, 6, 32, 7, 32, 6, 32}},
                        {false, 1, {-20, 3, 64, 2, 64, 3, 64}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bit);
    log_.clear();
    SetByte(k.byte_set);
    // The seed has to be set before Start, because the starter draws the bit.
    SetWord(sym::RandomSeed, SeedGiving(k.bit));
    Start(sym::StartAimedStreamMode0G5A, {1});
    // Stops on the run of the third shot: runs 2, 15 and 28.
    RunWorker(sym::AimedStreamMode0G5AWorker, 28);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      // Shot i reads its pair at 1 + 2 * i and 2 + 2 * i: the second shot takes entries 3 and 4.
      EXPECT_EQ(shots[i].args,
                (Ints{O(), 58, kX, kGunY, k.tail[0], AimFrom(kX, kGunY), k.tail[1 + 2 * i], k.tail[2 + 2 * i], 0}));
    }
  }
}

TEST_F(G5AStepsTest, TheMode1StreamAimsEveryShotStraight) {
  for (bool byte_set : {true, false}) {
    SCOPED_TRACE(byte_set);
    log_.clear();
    SetByte(byte_set);
    Start(sym::StartAimedStreamMode1G5A, {1});
    // The step arms on run 1 and fires on run 2, so two runs give exactly one shot.
    RunWorker(sym::AimedStreamMode1G5AWorker, 2);
    ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
    EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args,
              (Ints{O(), 58, kX, kGunY, -10, AimFrom(kX, kGunY), byte_set ? 6 : 10, 32, 1}));
    // The worker also stores the aim in its block, at a word the starter leaves untouched.
    EXPECT_EQ(BlockWord(28), AimFrom(kX, kGunY));
  }
}

// A step started with a count of 0 never arms: it never fires and, for the
// streams, never reads its task word, so it doesn't end on request either.
struct NeverArmedRow {
  const char* name;
  CodeSymbol starter, worker;
};

class G5ANeverArmedTest : public G5AStepsTest, public ::testing::WithParamInterface<NeverArmedRow> {};

// A count of 0 leaves the task alive and idle: it is not ended early, so whoever starts it this
// way has to end it.
TEST_P(G5ANeverArmedTest, ACountOf0NeverArmsTheStep) {
  // The stop request stands from the first run, so a stream that read its task word would have
  // ended.
  stop_from_ = 1;
  Start(GetParam().starter, {0});
  // 0 means that no kill came within the 600 runs, far longer than the wait of 64 before a burst
  // arms.
  EXPECT_EQ(RunWorker(GetParam().worker, 600), 0);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(CallsOf(sym::GetTaskWord30).empty());
  EXPECT_TRUE(CallsOf(sym::KillTask30).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, G5ANeverArmedTest,
    ::testing::Values(
        NeverArmedRow{"AimedBurstMode2", sym::StartAimedBurstMode2G5A, sym::AimedBurstMode2G5AWorker},
        NeverArmedRow{"AimedBurstMode1", sym::StartAimedBurstMode1G5A, sym::AimedBurstMode1G5AWorker},
        NeverArmedRow{"AimedPairBurstMode0", sym::StartAimedPairBurstMode0G5A, sym::AimedPairBurstMode0G5AWorker},
        NeverArmedRow{"TrackingStreamMode2", sym::StartTrackingStreamMode2G5A, sym::TrackingStreamMode2G5AWorker},
        NeverArmedRow{"AimedStreamMode1", sym::StartAimedStreamMode1G5A, sym::AimedStreamMode1G5AWorker},
        NeverArmedRow{"AimedStreamMode0", sym::StartAimedStreamMode0G5A, sym::AimedStreamMode0G5AWorker}),
    [](const ::testing::TestParamInfo<NeverArmedRow>& info) { return std::string(info.param.name); });

// ---- the sweeps ----------------------------------------------------------------------

TEST_F(G5AStepsTest, TheMode2SweepAimsFromAboveAndLaunchesAnObjectWithEveryVolley) {
  struct Case {
    int32_t bit;  // the starter's; the first series flips it
    // The direction of the sweep: 1 runs upwards in angle and -1 downwards. A starter bit of 1 is
    // flipped to 0 and gives -1.
    int32_t sense;
  };
  for (const Case& k : {Case{1, -1}, Case{0, 1}}) {
    SCOPED_TRACE(k.bit);
    log_.clear();
    SetWord(sym::RandomSeed, SeedGiving(k.bit));
    Start(sym::StartSweepLaunchMode2G5A, {1});
    // Leaves nonzero words on the stack, so the zero check on the object's block proves that the
    // worker clears it and does not merely find it clear.
    DirtyStack();
    // One series: the tenth volley comes on run 2 + 9 * 13 = 119, and the task ends with it.
    EXPECT_EQ(RunWorker(sym::SweepLaunchMode2G5AWorker, 400), 119);
    // The aim is taken from 64.0 above the unit, although the bullets and objects start at the
    // unit itself.
    const int32_t aim = AimFrom(kX, kY - 0x400000);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    const std::vector<Logged> bullets = Of(sym::FireEnemyBulletChecked);
    ASSERT_EQ(objects.size(), 10u);
    // Ten volleys of eleven bullets each.
    ASSERT_EQ(bullets.size(), 110u);
    for (int32_t v = 0; v < 10; ++v) {
      SCOPED_TRACE(v);
      // From 100 units to one side of the aim, 20 units a volley to the other.
      const int32_t d = aim - k.sense * 100 + k.sense * 20 * v;
      const Logged& o = objects[static_cast<size_t>(v)];
      EXPECT_EQ(Ints(o.args.begin(), o.args.begin() + 3), (Ints{145, kX, kY}));
      EXPECT_EQ(o.block[3], 64);
      EXPECT_EQ(o.block[4], d);
      // The object carries the bit as it is after the flip, not as the starter drew it.
      EXPECT_EQ(o.block[5], 1 - k.bit);
      EXPECT_EQ(o.block[6], O());
      // The four words checked above are the only ones that may be nonzero.
      ExpectZeroBut(o.block, {3, 4, 5, 6});
      for (int32_t j = 0; j <= 10; ++j) {
        // Within a volley each bullet is 1 lower in speed and 2 units further along the sweep.
        // With sense 1, the first volley runs from speed -28 at aim - 100 to speed -38 at aim -
        // 80.
        EXPECT_EQ(bullets[static_cast<size_t>(11 * v + j)].args,
                  (Ints{O(), 46, kX, kY, -28 - j, d + k.sense * 2 * j, -1}));
      }
    }
  }
}

TEST_F(G5AStepsTest, TheNextSeriesSweepsBackTheOtherWay) {
  // The drawn 1 is flipped to 0 before the first series, which therefore runs downwards from aim +
  // 100.
  SetWord(sym::RandomSeed, SeedGiving(1));
  Start(sym::StartSweepLaunchMode1G5A, {2});
  EXPECT_EQ(RunWorker(sym::SweepLaunchMode1G5AWorker, 400), 274);
  // Unlike mode 2, this sweep aims from the unit's own position.
  const int32_t aim = AimFrom(kX, kY);
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 20u);
  EXPECT_EQ(shots[0].args, (Ints{O(), 33, kX, kY, -20, aim + 100, 6, 2, 1}));
  // Nine steps of 20 down from aim + 100. The sweep doesn't reach aim - 100, so the series is not
  // symmetric around the aim.
  EXPECT_EQ(shots[9].args[5], aim - 80);
  // The bit is flipped again for the second series, which starts on the opposite side and ends at
  // aim + 80.
  EXPECT_EQ(shots[10].args[5], aim - 100);
  EXPECT_EQ(shots[19].args[5], aim + 80);
  // Mode 1's objects carry side 0.
  for (const Logged& o : Of(sym::StartListedObject)) EXPECT_EQ(o.block[5], 0);
}

TEST_F(G5AStepsTest, TheMode0SweepSpeedsUpThroughEachSeries) {
  struct Case {
    bool byte_set;
    size_t per_volley;
    // What each volley adds to the speed. After nine volleys the base has gone from -16 to 20 with
    // the byte set, and to 2 with it clear.
    int32_t growth;
  };
  for (const Case& k : {Case{true, 4, 4}, Case{false, 1, 2}}) {
    SCOPED_TRACE(k.byte_set);
    log_.clear();
    SetByte(k.byte_set);
    SetWord(sym::RandomSeed, SeedGiving(0));  // odd after the flip: the sweep runs up
    Start(sym::StartSweepVolleyMode0G5A, {2, 5});
    RunWorker(sym::SweepVolleyMode0G5AWorker, 400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    // Two series of ten volleys, so 80 bullets with the byte set and 20 with it clear.
    ASSERT_EQ(shots.size(), 20 * k.per_volley);
    const int32_t aim = AimFrom(kX, kY);
    for (int32_t v = 0; v < 10; ++v) {
      SCOPED_TRACE(v);
      const int32_t base = -16 + k.growth * v;
      const Logged& first = shots[static_cast<size_t>(v) * k.per_volley];
      if (k.byte_set) {
        for (int32_t j = 0; j < 4; ++j) {
          // The four bullets of a volley fan out in speed and angle together: each is 4 faster and
          // 2 units further on than the one before.
          EXPECT_EQ(shots[static_cast<size_t>(4 * v + j)].args,
                    (Ints{O(), 37, kX, kY, base + 4 * j, aim - 100 + 20 * v + 2 * j, 0}));
        }
      } else {
        // The single bullet flies 15 below the base, so the first one has speed -31.
        EXPECT_EQ(first.args, (Ints{O(), 37, kX, kY, base - 15, aim - 100 + 20 * v, 0}));
      }
    }
    // The second series starts slow again and sweeps back.
    const Logged& second = shots[10 * k.per_volley];
    // The growth starts over with each series. With the byte clear the second series opens at -36,
    // which is 20 below the base and not 15 as in the first.
    EXPECT_EQ(second.args[4], k.byte_set ? -16 : -16 - 20);
    EXPECT_EQ(second.args[5], aim + 100);
  }
}

// ---- the single launches -------------------------------------------------------------

TEST_F(G5AStepsTest, TheLaunchStartsItsObjectWhereTheUnitIsOnTheSecondRun) {
  Start(sym::StartLaunchOnceMode1G5A);
  DirtyStack();
  // The callback acts before the worker's run of the same number. Moving the unit on run 2
  // therefore shows that the position is read at the launch and not kept from the start.
  EXPECT_EQ(RunWorker(sym::LaunchOnceMode1G5AWorker, 10,
                      [&](int run) {
                        if (run == 2) MoveTo(kX + 5 * kPx, kY - 7 * kPx);
                      }),
            2);
  const std::vector<Logged> objects = Of(sym::StartListedObject);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].args[0], 147);
  EXPECT_EQ(objects[0].args[1], kX + 5 * kPx);
  EXPECT_EQ(objects[0].args[2], kY - 7 * kPx);
  // The owner stands in word 3 here, while the sweep's objects carry it in word 6.
  EXPECT_EQ(objects[0].block[3], O());
  ExpectZeroBut(objects[0].block, {3});
}

// ---- per library ---------------------------------------------------------------------

// Outside the base library the mode-2 tracking stream and the mode-1 aimed
// stream take the set byte's values whatever it holds, and the mode-1
// sweep passes 8 for B in place of 6.
class G5ABuildTest : public AttackStepBuildTest {
 protected:
  // This fixture has no MoveTo, so the position is written directly. The byte starts clear because
  // that is the state in which the libraries differ; a test that needs it set does so itself.
  G5ABuildTest() {
    gp<CompositeEnemyG5AWorkArea>(work_)->x = kX;
    gp<CompositeEnemyG5AWorkArea>(work_)->y = kY;
    SetByte(false);
  }
};

TEST_P(G5ABuildTest, TheTrackingStreamKeepsItsPaceAndWords) {
  Start(sym::StartTrackingStreamMode2G5A, {1});
  RunWorker(sym::TrackingStreamMode2G5AWorker, 20);
  // In the base library the clear byte puts the next shot on run 21, just beyond these 20 runs.
  // The others keep the step of 9 and fit three shots in.
  EXPECT_EQ(Runs(sym::FireEnemyBullet), Base() ? (Ints{2}) : (Ints{2, 11, 20}));
  ASSERT_FALSE(Of(sym::FireEnemyBullet).empty());
  const Ints a = Of(sym::FireEnemyBullet)[0].args;
  // Argument 4 is the speed; the range of one element lets both sides be compared as Ints.
  EXPECT_EQ(Ints(a.begin() + 4, a.begin() + 5), Base() ? (Ints{-20}) : (Ints{-28}));
  EXPECT_EQ(Ints(a.begin() + 6, a.end()), Base() ? (Ints{6, 32, 1}) : (Ints{12, 16, 1}));
}

TEST_P(G5ABuildTest, TheMode1StreamKeepsItsB) {
  Start(sym::StartAimedStreamMode1G5A, {1});
  RunWorker(sym::AimedStreamMode1G5AWorker, 2);
  ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[6], Base() ? 10 : 6);
}

TEST_P(G5ABuildTest, TheMode1SweepPassesTheLibrarysB) {
  // Set here so that the difference found can only come from the library and not from the byte.
  SetByte(true);
  Start(sym::StartSweepLaunchMode1G5A, {1});
  RunWorker(sym::SweepLaunchMode1G5AWorker, 2);
  ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[6], Base() ? 6 : 8);
}

// The base library's mode-0 stream and pair burst thin out with the byte
// clear; the other libraries run the common build's homing stream and
// twin-fan burst there, which keep the set byte's pace and take their fans
// from the pool.
TEST_P(G5ABuildTest, TheMode0StreamAndPairBurstThinOutInTheBaseLibraryOnly) {
  // The pool gives no entry; its requests are logged with their runs.
  for (const CodeSymbol s : {sym::AllocBullet, sym::CopyBulletTemplate}) {
    // The double returns 0 as if the pool were full, so no bullet record is needed, and the run
    // number in the log is enough to check the pace.
    RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
      log_.push_back({run_, ThisImage().Address(s), {0, static_cast<int32_t>(ctx.r3)}, {}});
      ctx.r3 = 0;
    });
  }
  Start(sym::StartAimedStreamMode0G5A, {1});
  RunWorker(sym::AimedStreamMode0G5AWorker, 2);
  if (Base()) {
    ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
    EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args[7], 64);
  } else {
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
    // The request comes on run 2, the same run as the base library's bullet.
    EXPECT_EQ(Runs(sym::AllocBullet), (Ints{2}));
  }
  log_.clear();
  Start(sym::StartAimedPairBurstMode0G5A, {2});
  RunWorker(sym::AimedPairBurstMode0G5AWorker, 400);
  // The base library waits 35 runs between its two pairs, the slower pace of the clear byte. The
  // others ask the pool 25 runs apart, as with the byte set.
  EXPECT_EQ(Runs(sym::FireEnemyBullet), Base() ? (Ints{66, 101}) : (Ints{}));
  EXPECT_EQ(Runs(sym::AllocBullet), Base() ? (Ints{}) : (Ints{66, 91}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, G5ABuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- without task memory -------------------------------------------------------------

struct StarterOnly {
  const char* name;
  CodeSymbol starter;
};

class G5ANoMemoryTest : public G5AStepsTest, public ::testing::WithParamInterface<StarterOnly> {};

TEST_P(G5ANoMemoryTest, AStarterWithoutTaskMemoryEndsItsOwnTaskAndLeavesTheUnitAlone) {
  // Has to be set before Start, since the starter asks for its block at once.
  no_memory_ = true;
  // Starts at 1 so that both a flip and a plain reset to 0 would show.
  SetTarget(1);
  // One parameter list serves all the starters; two is as many as any of them takes in the tables
  // above.
  EXPECT_EQ(Start(GetParam().starter, {3, 5}), 0u);
  ASSERT_EQ(CallsOf(sym::KillTask30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[0], kManager);
  EXPECT_EQ(CallsOf(sym::KillTask30)[0].r[1], kHandle);
  // Without a block the worker must not be installed, since it keeps its whole state there.
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine30).empty());
  EXPECT_EQ(Target(), 1u);
  // Several of these starters draw a bit when they have memory, so the unchanged seed shows that
  // they give up before the draw.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

INSTANTIATE_TEST_SUITE_P(Starters, G5ANoMemoryTest,
                         ::testing::Values(StarterOnly{"AimedBurstMode2", sym::StartAimedBurstMode2G5A},
                                           StarterOnly{"AimedBurstMode1", sym::StartAimedBurstMode1G5A},
                                           StarterOnly{"AimedPairBurstMode0", sym::StartAimedPairBurstMode0G5A},
                                           StarterOnly{"TrackingStreamMode2", sym::StartTrackingStreamMode2G5A},
                                           StarterOnly{"AimedStreamMode1", sym::StartAimedStreamMode1G5A},
                                           StarterOnly{"AimedStreamMode0", sym::StartAimedStreamMode0G5A},
                                           StarterOnly{"SweepLaunchMode2", sym::StartSweepLaunchMode2G5A},
                                           StarterOnly{"SweepLaunchMode1", sym::StartSweepLaunchMode1G5A},
                                           StarterOnly{"SweepVolleyMode0", sym::StartSweepVolleyMode0G5A},
                                           StarterOnly{"LaunchOnceMode2", sym::StartLaunchOnceMode2G5A},
                                           StarterOnly{"LaunchOnceMode1", sym::StartLaunchOnceMode1G5A},
                                           StarterOnly{"LaunchOnceMode0", sym::StartLaunchOnceMode0G5A}),
                         [](const ::testing::TestParamInfo<StarterOnly>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace g5a_steps_test
}  // namespace attack_step_tests
}  // namespace orvane::module
