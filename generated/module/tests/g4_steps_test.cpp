// Composite enemy G4's attack steps through their entries: the starters'
// blocks, and each worker's schedule as the runs on which it fires, in both
// states of the player-state byte.
#include <climits>
#include <cstring>
#include <vector>

#include "generated/module/composites/g4.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Calls the G4 attack starters and workers directly, without a task manager, and records what they
// fire. Start runs a starter, which fills the one shared block. RunWorker then calls the worker on
// that same block, one call per run, until it returns 0. The stubbed firing routines log each shot
// with the current run number, so schedules can be compared as lists of runs. Aim, random draw and
// sine are fixed to simple values, which lets the expected shot values be worked out by hand.
// SetByte must come before the worker's runs, since both the gaps and the shot values depend on
// it.
class G4StepsTest : public ModuleTest {
 protected:
  static constexpr uint32_t kHandle = 7;
  static constexpr uint32_t kSeed = 0x13579BD;

  struct Shot {
    // The RunWorker call the shot was fired in, counted from 1.
    int run;
    uint32_t routine;
    int32_t kind, x, y, speed, direction;
  };

  G4StepsTest() {
    owner_ = Alloc(2400);
    work_ = Alloc(sizeof(CompositeEnemyG4WorkArea));
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 8, 0);
    // Each point carries its own index: x is k times 0x100000, the low bits of y are k and the
    // direction is 100 + k. A shot's x divided by 0x100000 therefore names the point it left from;
    // point 0 is the main gun.
    for (uint32_t k = 0; k < 21; ++k) {
      LayoutTrailSegment& p = gp<CompositeEnemyG4WorkArea>(work_)->layout.segments[k];
      p.x = static_cast<int32_t>(k) * 0x100000;
      p.y = 0x1000000 + static_cast<int32_t>(k);
      p.direction = 100 + k;
    }
    block_ = Alloc(160);
    SetWord(sym::GameBlockPointer, Alloc(512));
    // A word left alone reads 0xABABABAB, so a 0 expected in a starter's table shows that the
    // starter wrote it.
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // the heap isn't cleared
    SetWord(sym::RandomSeed, kSeed);
    // With the sine of a equal to a, an offset along an angle shows the angle itself: 128 units at
    // 16 is 128 * 16 in x and, a quarter turn of 128 further on, 128 * 144 in y.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a, a);
    // Each request gets the same block, so BlockWord reads what the last starter left. A test that
    // needs several tasks at once can't use this stub.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = block_; });
    // Reads stop_ at the time of the call, so a test can raise the word between two runs.
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = stop_; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 300; });
    RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 8; });
    // These two are only recorded. Switching the routine starts nothing, so tests call the worker
    // themselves, and a task's end shows in the return value 0.
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30}) RegisterRoutine(ThisImage(), s);
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletAlt, sym::FireEnemyBulletChecked}) {
      // Register r3 + k is argument k, so r4 holds the kind, matching r[1] in the recorded calls.
      // The casts bring negative speeds back to signed values.
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
        shots_.push_back({run_, Addr(s), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), static_cast<int32_t>(ctx.r8)});
      });
    }
  }

  // Goes through the game block pointer set in the constructor. A set byte selects the faster
  // schedules, a clear one the rows named Thinned.
  void SetByte(bool set) { GameBlock::Current(Guest())->fire_anywhere = set ? 1 : 0; }
  // Passes a parameter block in which only the first word is set here; the series takes it as its
  // number of shots. Returns the starter's own result, 1 after a switch and 0 when it got no
  // memory.
  uint32_t Start(CodeSymbol starter, int32_t word0 = 0) {
    const uint32_t parameters = Alloc(80);
    Poke<int32_t>(parameters, word0);
    return Call<uint32_t>(starter, owner_, manager_, kHandle, parameters);
  }
  // Runs the worker until it ends or `limit` runs; the run it ended on.
  int RunWorker(CodeSymbol worker, int limit) {
    // The loop counts in the member, not in a local, because the firing stubs stamp shots with it.
    // After a full run without an end it stands at limit + 1.
    for (run_ = 1; run_ <= limit; ++run_) {
      if (Call<uint32_t>(worker, owner_, manager_, kHandle) == 0) return run_;
    }
    return 0;
  }
  // The runs of the shots through one firing routine, in firing order; a negative kind takes shots
  // of every kind. Several matching shots in one run give that run several times.
  std::vector<int> Runs(CodeSymbol firing, int32_t kind = -1) {
    std::vector<int> out;
    for (const Shot& s : shots_)
      if (s.routine == Addr(firing) && (kind < 0 || s.kind == kind)) out.push_back(s.run);
    return out;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }

  uint32_t owner_ = 0, work_ = 0, block_ = 0, manager_ = 0x100, stop_ = 0;
  int run_ = 0;
  std::vector<Shot> shots_;
};

// ---- starters ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  // Only the offsets listed are checked; other words may differ without failing the test.
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
  // How many times the starter advances the random seed; 0 means the seed must stay as it was.
  uint32_t seed_steps;
};

class G4StarterTest : public G4StepsTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(G4StarterTest, FillsTheBlockFlipsTheTargetAndSwitches) {
  // The first parameter word is 5. It comes back at offset 20 for the series and at 76 for the
  // sweep, while the stream and the rotor keep their own 2 and 14 at offset 20.
  const StarterRow& row = GetParam();
  Poke<uint32_t>(owner_ + 8, 1);
  EXPECT_EQ(Start(row.starter, 5), 1u);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(offset), value);
  }
  // The word at offset 8 of the owner was set to 1 above, so 0 shows the flip.
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  ASSERT_EQ(CallsOf(sym::SetTaskRoutine30).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetTaskRoutine30)[0].r[2], Addr(row.worker));
  uint32_t seed = kSeed;
  // The same step the starter makes, in unsigned 32-bit arithmetic that wraps on overflow.
  for (uint32_t i = 0; i < row.seed_steps; ++i) seed = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, G4StarterTest,
    ::testing::Values(StarterRow{"Series",
                                 sym::StartMainGunSeriesG4,
                                 sym::MainGunSeriesG4Worker,
                                 {{0, 0}, {4, 32}, {8, 0}, {12, 8}, {16, 0}, {20, 5}, {76, -4}, {80, -4}},
                                 0},
                      StarterRow{"Stream",
                                 sym::StartMainGunStreamG4,
                                 sym::MainGunStreamG4Worker,
                                 {{0, 0}, {8, 0}, {12, 32}, {16, 0}, {20, 2}, {36, 256}, {80, -20}, {84, -20}},
                                 0},
                      // The rotor angle starts at 0, not at what the heap held.
                      StarterRow{"Rotor",
                                 sym::StartRotorAndRowG4,
                                 sym::RotorAndRowG4Worker,
                                 {{0, 64},
                                  {4, 64},
                                  {8, 0},
                                  {12, 16},
                                  {16, 0},
                                  {20, 14},
                                  {24, 0},
                                  {56, 64},
                                  {60, 4},
                                  {64, 0},
                                  {68, 16},
                                  {104, 46},
                                  {108, -36},
                                  {112, -36},
                                  {120, -20}},
                                 1},
                      // So does the wobble phase.
                      StarterRow{"Sweep",
                                 sym::StartSweepAndRowG4,
                                 sym::SweepAndRowG4Worker,
                                 {{0, 64},
                                  {4, 64},
                                  {8, 0},
                                  {12, 8},
                                  {16, 0},
                                  {24, 0},
                                  {28, 64},
                                  {32, 3},
                                  {40, 0},
                                  {44, -16},
                                  {48, 33},
                                  {52, 0},
                                  {56, 64},
                                  {76, 5},
                                  {112, 46},
                                  {116, -18},
                                  {120, -18},
                                  {124, 0}},
                                 0}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// Uses the rotor's starter because it is the one that advances the seed, so an unchanged seed
// shows that it gave up before its draw. The owner's target word must also keep its 1.
TEST_F(G4StepsTest, AStarterWithoutTaskMemoryEndsAndWritesNothing) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Poke<uint32_t>(owner_ + 8, 1);
  EXPECT_EQ(Start(sym::StartRotorAndRowG4), 0u);
  EXPECT_EQ(CallsOf(sym::KillTask30).size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// ---- schedules -----------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter, worker;
  int32_t word0;
  bool byte_set;
  CodeSymbol firing;
  // Needed beside the routine because one worker can fire several kinds through the same routine,
  // as the rotor does with 19 and 46.
  int32_t kind;
  std::vector<int> runs;  // of the shots
  int ended;              // the run the worker ended on, 0 for none
};

class G4ScheduleTest : public G4StepsTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(G4ScheduleTest, FiresOnItsRunsAndEnds) {
  const ScheduleRow& row = GetParam();
  SetByte(row.byte_set);
  Start(row.starter, row.word0);
  // The limit of 800 is part of the expected lists for workers that don't end by themselves.
  EXPECT_EQ(RunWorker(row.worker, 800), row.ended);
  EXPECT_EQ(Runs(row.firing, row.kind), row.runs);
}

// Evenly spaced runs: Every(2, 9, 3) gives 2, 11 and 20.
std::vector<int> Every(int first, int gap, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}

// With the byte set, the gap is one more than the word the starter leaves at offset 12: 8 gives 9,
// 16 gives 17, 32 gives 33. A clear byte adds 10 for the series, 5 for the stream and 15 for the
// two rows. A series of 0 neither fires nor ends, while -1 fires once and ends. The stream's 25th
// shot falls on run 794 and the next would be on 827; thinned, the 22nd falls on 800 exactly, so
// another limit changes both counts.
INSTANTIATE_TEST_SUITE_P(
    Runs, G4ScheduleTest,
    ::testing::Values(ScheduleRow{"Series", sym::StartMainGunSeriesG4, sym::MainGunSeriesG4Worker, 3, true,
                                  sym::FireEnemyBullet, 19, Every(2, 9, 3), 20},
                      ScheduleRow{"SeriesThinned", sym::StartMainGunSeriesG4, sym::MainGunSeriesG4Worker, 3, false,
                                  sym::FireEnemyBullet, 19, Every(2, 19, 3), 40},
                      ScheduleRow{"SeriesOfNone",
                                  sym::StartMainGunSeriesG4,
                                  sym::MainGunSeriesG4Worker,
                                  0,
                                  true,
                                  sym::FireEnemyBullet,
                                  19,
                                  {},
                                  0},
                      ScheduleRow{"SeriesNegative",
                                  sym::StartMainGunSeriesG4,
                                  sym::MainGunSeriesG4Worker,
                                  -1,
                                  true,
                                  sym::FireEnemyBullet,
                                  19,
                                  {2},
                                  2},
                      ScheduleRow{"Stream", sym::StartMainGunStreamG4, sym::MainGunStreamG4Worker, 0, true,
                                  sym::FireEnemyBullet, 19, Every(2, 33, 25), 0},
                      ScheduleRow{"StreamThinned", sym::StartMainGunStreamG4, sym::MainGunStreamG4Worker, 0, false,
                                  sym::FireEnemyBullet, 19, Every(2, 38, 22), 0},
                      ScheduleRow{"RotorRow", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, true,
                                  sym::FireEnemyBullet, 46, Every(66, 17, 14), 66 + 17 * 13},
                      ScheduleRow{"RotorRowThinned", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, false,
                                  sym::FireEnemyBulletAlt, 46, Every(66, 32, 14), 66 + 32 * 13},
                      ScheduleRow{"SweepRow", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, true,
                                  sym::FireEnemyBulletChecked, 46, Every(66, 9, 19), 66 + 9 * 18},
                      ScheduleRow{"SweepNoSeries", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 0, false,
                                  sym::FireEnemyBulletChecked, 46, Every(66, 24, 19), 66 + 24 * 18}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// ---- shot values ---------------------------------------------------------------

// The n-th shot of one kind through one firing routine: where it starts,
// its speed and direction and the two motion words after them (the aim
// gives 300, each draw 8; point k stands at (k, 16.0 + k/65536) with
// direction 100 + k; sine of a is a). kAny: not checked (the checked
// firing routine takes no second word; the sweep's aim comes from the
// direction routine).
constexpr int32_t kAny = INT32_MIN;
struct ShotRow {
  const char* name;
  CodeSymbol starter, worker;
  int32_t word0;
  bool byte_set;
  CodeSymbol firing;
  int32_t kind;
  // Counted from 0 among the shots of this kind through this routine.
  size_t nth;
  int32_t x, y, speed, direction, a, b;
};

class G4ShotTest : public G4StepsTest, public ::testing::WithParamInterface<ShotRow> {};

TEST_P(G4ShotTest, FiresWithItsValues) {
  const ShotRow& row = GetParam();
  SetByte(row.byte_set);
  Start(row.starter, row.word0);
  RunWorker(row.worker, 400);
  // Reads the recorded calls instead of shots_, which doesn't keep the two motion words r[6] and
  // r[7].
  std::vector<xrt::testkit::RecordedCall> calls;
  for (const auto& call : CallsOf(row.firing))
    if (static_cast<int32_t>(call.r[1]) == row.kind) calls.push_back(call);
  // Stops the test before the index below could run past the recorded calls.
  ASSERT_GT(calls.size(), row.nth);
  const auto& r = calls[row.nth].r;
  EXPECT_EQ(static_cast<int32_t>(r[2]), row.x);
  EXPECT_EQ(static_cast<int32_t>(r[3]), row.y);
  EXPECT_EQ(static_cast<int32_t>(r[4]), row.speed);
  if (row.direction != kAny) {
    EXPECT_EQ(static_cast<int32_t>(r[5]), row.direction);
  }
  EXPECT_EQ(static_cast<int32_t>(r[6]), row.a);
  if (row.b != kAny) {
    EXPECT_EQ(static_cast<int32_t>(r[7]), row.b);
  }
}

// The y of point 0, then x and y of point 1. Point 2 follows as 2 * kP1X and kP1Y + 1.
constexpr int32_t kP0Y = 0x1000000, kP1X = 0x100000, kP1Y = 0x1000001;

// A clear byte lowers the speed by 10, such as -4 to -14, but the rotor's by 5, -20 to -25. The
// rotor's second shot is used because its angle of 16 gives an offset in x, where the first, at 0,
// gives none. The first shot of kind 53 leaves from point 2, since the row's slot k uses point k +
// 1 and slot 1 is the first odd one.
INSTANTIATE_TEST_SUITE_P(
    Values, G4ShotTest,
    ::testing::Values(
        ShotRow{"Series", sym::StartMainGunSeriesG4, sym::MainGunSeriesG4Worker, 3, true, sym::FireEnemyBullet, 19, 0,
                0, kP0Y, -4, 100, 7, 24},
        ShotRow{"SeriesThinned", sym::StartMainGunSeriesG4, sym::MainGunSeriesG4Worker, 3, false,
                sym::FireEnemyBullet, 19, 0, 0, kP0Y, -14, 100, 5, 44},
        ShotRow{"Stream", sym::StartMainGunStreamG4, sym::MainGunStreamG4Worker, 0, true, sym::FireEnemyBullet, 19, 0,
                0, kP0Y, -20, 100, 3, 18},
        ShotRow{"StreamThinned", sym::StartMainGunStreamG4, sym::MainGunStreamG4Worker, 0, false,
                sym::FireEnemyBullet, 19, 0, 0, kP0Y, -30, 100, 3, 48},
        // The rotor's shots stand 128 units from the main gun along their
        // angle: sine for x, cosine for y.
        ShotRow{"Rotor", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, true, sym::FireEnemyBullet, 19, 1,
                128 * 16, kP0Y + 128 * 144, -20, 16, 3, 170},
        ShotRow{"RotorThinned", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, false, sym::FireEnemyBullet, 19,
                0, 0, kP0Y + 128 * 128, -25, 0, 3, 170},
        ShotRow{"RowSecond", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, true, sym::FireEnemyBullet, 46, 1,
                2 * kP1X, kP1Y + 1, -32, 300, 1, 4},
        ShotRow{"RowPair", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, true, sym::FireEnemyBulletAlt, 46, 0,
                kP1X, kP1Y, -40, 300, 2, 32},
        ShotRow{"RowThinned", sym::StartRotorAndRowG4, sym::RotorAndRowG4Worker, 0, false, sym::FireEnemyBulletAlt,
                46, 0, kP1X, kP1Y, -50, 300, 2, 62},
        // The sweep fires from 128 units along the main gun's direction.
        ShotRow{"Sweep", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, true, sym::FireEnemyBullet, 33, 1,
                128 * 100, kP0Y + 128 * 228, -16, kAny, 4, 127},
        ShotRow{"SweepRow", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, true, sym::FireEnemyBulletChecked,
                46, 1, 2 * kP1X, kP1Y + 1, -18, 300, 0, kAny},
        ShotRow{"SweepRowThinned", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, false,
                sym::FireEnemyBulletChecked, 46, 0, kP1X, kP1Y, -28, 300, 0, kAny},
        ShotRow{"SweepRowOdd", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, true,
                sym::FireEnemyBulletChecked, 53, 0, 2 * kP1X, kP1Y + 1, -26, 300, 0, kAny},
        ShotRow{"SweepRowOddThinned", sym::StartSweepAndRowG4, sym::SweepAndRowG4Worker, 1, false,
                sym::FireEnemyBulletChecked, 53, 0, 2 * kP1X, kP1Y + 1, -36, 300, 0, kAny}),
    [](const ::testing::TestParamInfo<ShotRow>& info) { return std::string(info.param.name); });

TEST_F(G4StepsTest, TheStreamEndsAfterTheShotOnWhichItsTaskWordIsSet) {
  SetByte(true);
  Start(sym::StartMainGunStreamG4);
  // With a gap of 33, shots fall on runs 2, 35 and 68, so run 40 lies between two shots. The word
  // raised here must not end the task at once: the worker goes on to 68, fires and ends in that
  // same run.
  EXPECT_EQ(RunWorker(sym::MainGunStreamG4Worker, 40), 0);
  stop_ = 1;
  run_ = 41;
  int ended = 0;
  // Not RunWorker, which would count from 1 again; the shots after the pause must go on from run
  // 41.
  for (; run_ <= 80 && ended == 0; ++run_)
    if (Call<uint32_t>(sym::MainGunStreamG4Worker, owner_, manager_, kHandle) == 0) ended = run_;
  EXPECT_EQ(ended, 68);
  EXPECT_EQ(Runs(sym::FireEnemyBullet).back(), 68);
}

TEST_F(G4StepsTest, TheRotorRowWalksPointsOneToFourteenAndTheRotorTurnsBackAfterTheSixth) {
  SetByte(true);
  Start(sym::StartRotorAndRowG4);
  RunWorker(sym::RotorAndRowG4Worker, 800);
  std::vector<int32_t> xs, rotor;
  for (const Shot& s : shots_) {
    // The row also fires kind 46 through FireEnemyBulletAlt from the same points, so without the
    // routine test points would appear twice.
    if (s.kind == 46 && s.routine == Addr(sym::FireEnemyBullet)) xs.push_back(s.x / 0x100000);
    if (s.kind == 19) rotor.push_back(s.direction);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // Keeps the index size() - 2 below in range.
  ASSERT_GE(rotor.size(), 3u);
  EXPECT_EQ(rotor[0], 0);
  EXPECT_EQ(rotor[1], 16);
  // The angle first rises from 0 to 16, so a last direction below the one before it shows the
  // rotor turning the other way.
  EXPECT_LT(rotor.back(), rotor[rotor.size() - 2]);
}

TEST_F(G4StepsTest, TheSweepsSecondRowWalksBackFromTheLastPoint) {
  SetByte(true);
  // A first word of 2 asks for two rows; with 0 or 1 the schedules above show a single row of 19.
  Start(sym::StartSweepAndRowG4, 2);
  RunWorker(sym::SweepAndRowG4Worker, 1000);
  std::vector<int32_t> xs;
  for (const Shot& s : shots_)
    if (s.kind == 46) xs.push_back(s.x / 0x100000);
  ASSERT_EQ(xs.size(), 38u);
  for (int i = 0; i < 19; ++i) {
    // The first row goes from point 1 to 19 and the second from 19 to 1, so xs[18] and xs[19] are
    // both 19 and the last point fires twice in a row.
    EXPECT_EQ(xs[i], i + 1);
    EXPECT_EQ(xs[19 + i], 19 - i);
  }
}

}  // namespace
}  // namespace orvane::module
