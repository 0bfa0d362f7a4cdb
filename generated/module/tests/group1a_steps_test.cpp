// The group 1a enemies' attack steps through their entries: the starters'
// blocks and draws, each worker's schedule as the runs on which it fires
// in both states of the mode byte, the stream's bullet records, the wander
// the orbit pairs hand over, and the steps without task memory.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// One pixel in 16.16 fixed point. The gun points and expected bullet positions are built with it,
// and the aim double shifts right by 16 to get whole pixels back.
constexpr int32_t kPixel = 0x10000;

// Runs the starters and workers against doubles: the allocator hands out one fixed block, the aim
// is a plain function of position, and the firing and task services only write to log_. A test
// calls Start, then calls the worker once per run, and compares the logged run numbers and
// arguments with a schedule worked out by hand.
class Group1aStepsTest : public ModuleTest {
 protected:
  // The handle and the manager value are plain markers that the routines pass on; the test without
  // task memory checks that both reach KillTask30 unchanged.
  static constexpr uint32_t kHandle = 7;
  static constexpr uint32_t kManager = 0x100;

  // A call of a firing service or a neighbour, with its run and arguments
  // (stack arguments included).
  struct Shot {
    // The value of run_ when the call came in: 0 for calls made by a starter, from 1 up for calls
    // made by a worker.
    int run;
    uint32_t routine;
    // Index 0 is the first argument, so for the bullet services a[1] is the kind and a[2] and a[3]
    // are the position.
    std::vector<int32_t> a;       // from the object on
    std::vector<int32_t> record;  // a bullet record's words
  };

  // Builds the guest memory the routines walk through and installs the doubles. Tests override
  // single words afterwards, so what is set here has to suit both the starters and the workers.
  Group1aStepsTest() {
    owner_ = Alloc(2400);
    work_ = Alloc(sizeof(Type1a3Work));  // the larger of the two work areas
    // The two areas point at each other: the owner holds the work area's address at 2304, and the
    // work area's first word leads back to the owner.
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(work_, owner_);
    // The gun points: point k at (100 + 10 k, 200 + k) pixels.
    for (uint32_t k = 0; k < 19; ++k) {
      // A point takes 8 bytes, x first and y 4 bytes later. Point 17, for example, lies at (270,
      // 217) pixels, so a routine that reads the wrong gun gives visibly wrong coordinates.
      Poke<int32_t>(work_ + 10060 + 8 * k, (100 + 10 * static_cast<int32_t>(k)) * kPixel);
      Poke<int32_t>(work_ + 10064 + 8 * k, (200 + static_cast<int32_t>(k)) * kPixel);
    }
    entry_ = Alloc(sizeof(HitEntry));
    block_ = Alloc(160);
    // With this filler, a word that a starter leaves unwritten reads as 0xABABABAB and fails the
    // comparison, where zeroed memory would let a missing zero pass.
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 160);  // the heap isn't cleared
    game_ = Alloc(2048);
    // The pointer has to be in place before SetByte, which writes through the current game block.
    SetWord(sym::GameBlockPointer, game_);
    SetByte(true);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    // The same address comes back on each request, which is how the worker finds the state its
    // starter left. Setting no_memory_ turns the answer into 0 for the test of the failing
    // allocation.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = no_memory_ ? 0 : block_; });
    // The double aims from the position it is given in r4 and r5. Point k gives (500 + 31 k) &
    // 511, so point 16 gives 996 & 511 = 484, and a shot aimed from another gun shows up as a
    // wrong direction.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(AimFrom(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    // The number is how many arguments to record. It must cover the highest index a test reads
    // from a, since the tests index the vector without checking its size.
    Log(sym::SetTaskRoutine30, 3);
    Log(sym::KillTask30, 2);
    Log(sym::StartTask20, 3);
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletAlt, 11);
    // Argument 8 is the address of the bullet record, so its words are logged along with the
    // arguments.
    Log(sym::FireEnemyBulletKind2, 9, 8);
    // Argument 2 is the address of the record handed to the new task; the orbit pairs test
    // compares its contents.
    Log(sym::InitMainTaskRecord, 3, 2);
    Log(sym::AddWorkArrayARecord, 8);
  }

  // A straight ramp from -256000 to 255000 in place of a sine. Its 512 values all differ, so a
  // wrong table index can't give the right position by chance as it could on a symmetric curve.
  // The mask lets callers pass an angle plus a quarter turn without wrapping it.
  static int32_t Sin(uint32_t a) { return 1000 * static_cast<int32_t>(a & 511) - 256000; }
  // The aim the double gives from (x, y): a different one for every gun.
  static int32_t AimFrom(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }
  static int32_t PointX(uint32_t k) { return (100 + 10 * static_cast<int32_t>(k)) * kPixel; }
  static int32_t PointY(uint32_t k) { return (200 + static_cast<int32_t>(k)) * kPixel; }

  // A double that logs `args` arguments; with `record_at`, also the 18
  // words of the record whose address is that argument.
  void Log(CodeSymbol routine, int args, int record_at = -1) {
    // The lambda captures the routine and the counts by value, as they outlive this call, and
    // reads run_ through this at the moment the service is called.
    RegisterRoutine(ThisImage(), routine, [this, routine, args, record_at](PPCContext& ctx, uint8_t* b) {
      Shot s{run_, Addr(routine), {}, {}};
      for (int i = 0; i < args; ++i) {
        // ReadPosition takes the position in the argument list, so arguments passed on the stack
        // are recorded in the same way as those in registers.
        s.a.push_back(static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, b, static_cast<unsigned>(i))));
      }
      if (record_at >= 0) {
        const uint32_t record = static_cast<uint32_t>(s.a[static_cast<size_t>(record_at)]);
        // The words are copied during the call, so later writes to that memory can't change what
        // the test compares. Twenty words is the length the orbit pairs test checks.
        for (uint32_t i = 0; i < 20; ++i) s.record.push_back(Peek<int32_t>(record + 4 * i));
      }
      log_.push_back(s);
      // The logging doubles report 1 to their caller, whatever they were passed.
      ctx.r3 = 1;
    });
  }
  // The logged calls of one routine in call order. A kind of 0 or more also filters on the second
  // argument, which tells two guns apart when both fire through FireEnemyBullet; the default of -1
  // takes any kind.
  std::vector<Shot> Of(CodeSymbol routine, int32_t kind = -1) const {
    std::vector<Shot> out;
    for (const Shot& s : log_) {
      if (s.routine == ThisImage().Address(routine) && (kind < 0 || s.a[1] == kind)) out.push_back(s);
    }
    return out;
  }
  // Just the run numbers of the same selection, for comparing a whole schedule in one expectation.
  std::vector<int> Runs(CodeSymbol routine, int32_t kind = -1) const {
    std::vector<int> out;
    for (const Shot& s : Of(routine, kind)) out.push_back(s.run);
    return out;
  }

  // Sets the mode byte, which changes speeds, motion words and series counts, and when clear lets
  // the stage frame counter hold back some of the guns.
  void SetByte(bool set) { GameBlock::Current(Guest())->fire_anywhere = set ? 1 : 0; }
  void SetCounter(uint32_t value) { SetWord(sym::StageFrameCounter, value); }
  // Resets run_ so that the starter's own calls are logged as run 0. The block it fills stays in
  // block_ for the worker calls that follow.
  uint32_t Start(CodeSymbol starter) {
    run_ = 0;
    return Call<uint32_t>(starter, owner_, kManager, kHandle, Alloc(80));
  }
  // Runs the worker `runs` times, or until it calls KillTask30; the run it
  // did that on, or 0.
  int RunWorker(CodeSymbol worker, int runs) {
    // run_ itself is the loop variable, so the doubles stamp the current run on what they log. The
    // end is found by looking for KillTask30 in log_; a test that runs a second worker must clear
    // the log first, or an earlier kill would stop it after one run.
    for (run_ = 1; run_ <= runs; ++run_) {
      Call<uint32_t>(worker, owner_, kManager, kHandle);
      if (!Of(sym::KillTask30).empty()) return run_;
    }
    return 0;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  // A seed whose next draws of 0..1 are `bits`.
  static uint32_t SeedDrawing(std::vector<uint32_t> bits) {
    // Tries seeds from 1 upwards, stepping the generator once per wanted bit and comparing bit 16
    // of the state. Seed 1 steps to 1103527590, whose bit 16 is 0, so {0} gives seed 1; an empty
    // list also gives 1. The loop has no upper limit, so the patterns should stay short.
    for (uint32_t seed = 1;; ++seed) {
      uint32_t s = seed;
      bool match = true;
      for (uint32_t bit : bits) {
        s = s * 1103515245u + 12345u;
        if (((s >> 16) & 1) != bit) match = false;
      }
      if (match) return seed;
    }
  }
  static uint32_t SeedAfter(uint32_t seed, int draws) {
    // The same generator step as in SeedDrawing, wrapping at 32 bits. Comparing its result with
    // the guest's seed proves how many draws a routine made, even when a drawn value goes unused.
    for (int i = 0; i < draws; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }
  // Leaves garbage on the guest stack below the current frame.
  void DirtyStack() {
    // Fills the 4096 bytes below the guest stack pointer, so a record that a routine builds on its
    // stack without clearing it carries 0xA5A5A5A5 into the log.
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }

  // Guest addresses, not host pointers: the owner object, its work area, the linked hit entry, the
  // task block and the game block.
  uint32_t owner_ = 0, work_ = 0, entry_ = 0, block_ = 0, game_ = 0;
  bool no_memory_ = false;
  // Written by Start and by the worker loops, and read by the logging doubles.
  int run_ = 0;
  // Keeps growing until a test clears it. Tests that loop over cases clear it at the top of the
  // loop, both for their counts and for RunWorker's end check.
  std::vector<Shot> log_;
};

// ---- starters ------------------------------------------------------------------

struct StarterRow {
  const char* name;
  // The worker is the routine the starter must hand to SetTaskRoutine30.
  CodeSymbol starter, worker;
  // The length counts too: the test expects exactly this many draws, so a draw whose value is
  // thrown away still needs an entry.
  std::vector<uint32_t> bits;  // the draws of 0..1 the seed is chosen for
  // Whether the starter changes the owner's target word at offset 8, which the test sets to 1
  // beforehand.
  bool flips;
  int32_t anim;                                     // 0: it starts the opening part animation, -1: none
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
  // Fields compared as a single byte; a word read there would also take in the three bytes beside
  // it.
  std::vector<std::pair<uint32_t, uint8_t>> bytes;
};

class Group1aStarterTest : public Group1aStepsTest, public ::testing::WithParamInterface<StarterRow> {};

// Runs one starter with a chosen seed and checks the block it leaves, the target flip, the opening
// animation, the switch to the worker and the number of random draws.
TEST_P(Group1aStarterTest, FillsTheBlockAndSwitchesToItsWorker) {
  const StarterRow& row = GetParam();
  // Of the starters in the table only the spin entries belong to enemy A; the others expect a
  // linked hit entry at offset 9736 of the work area.
  const bool enemy_a = Addr(row.starter) == Addr(sym::StartSpinEntries);
  if (!enemy_a) Poke<uint32_t>(work_ + 9736, entry_);
  // Starting from 1 makes both outcomes visible: a flip leaves 0, and a starter that doesn't flip
  // leaves 1.
  Poke<uint32_t>(owner_ + 8, 1);
  const uint32_t seed = SeedDrawing(row.bits);
  SetWord(sym::RandomSeed, seed);
  EXPECT_EQ(Start(row.starter), 1u);
  for (const auto& [offset, value] : row.words) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BlockWord(offset), value);
  }
  for (const auto& [offset, value] : row.bytes) EXPECT_EQ(Peek<uint8_t>(block_ + offset), value);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), row.flips ? 0u : 1u);
  // Enemy B's linked part is switched on.
  if (!enemy_a) {
    EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)), 1u);
  }
  const std::vector<Shot> anims = Of(sym::StartTask20);
  if (row.anim < 0) {
    EXPECT_TRUE(anims.empty());
  } else {
    ASSERT_EQ(anims.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(anims[0].a[1]), Addr(sym::StartPartModeAnimC));
    EXPECT_EQ(anims[0].a[2], 0);
  }
  // Exactly one switch is expected, as a second one would replace the worker or restart it.
  ASSERT_EQ(Of(sym::SetTaskRoutine30).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Of(sym::SetTaskRoutine30)[0].a[2]), Addr(row.worker));
  // The seed must have moved on by one step per listed bit, no more and no less. For the centred
  // fans B this catches a missing second draw, which no block word would show.
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(seed, static_cast<int>(row.bits.size())));
}

// The Negative rows list mainly the words that follow the draws. For the fans A a first draw of 0
// gives 7 at offset 60 and a 1 gives -7, while the second draw gives 1 or -1 at offset 84. The
// orbit pairs turn by 10 or -10 at offset 28 in the same way.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Group1aStarterTest,
    ::testing::Values(StarterRow{"FansA",
                                 sym::StartCenteredFansA,
                                 sym::CenteredFansAWorker,
                                 {0, 1},
                                 true,
                                 0,
                                 {{0, 48},
                                  {4, 5},
                                  {8, 9},
                                  {16, 34},
                                  {20, 34},
                                  {24, 1},
                                  {28, 1},
                                  {32, 1},
                                  {40, 45},
                                  {44, -32},
                                  {48, -32},
                                  {52, 14},
                                  {56, 15},
                                  {60, 7},
                                  {68, 48},
                                  {76, 11},
                                  {84, -1},
                                  {88, 16},
                                  {92, 13}},
                                 {{64, 0}}},
                      StarterRow{"FansANegative",
                                 sym::StartCenteredFansA,
                                 sym::CenteredFansAWorker,
                                 {1, 0},
                                 true,
                                 0,
                                 {{60, -7}, {84, 1}},
                                 {}},
                      // The second draw is made and not used.
                      StarterRow{"FansB",
                                 sym::StartCenteredFansB,
                                 sym::CenteredFansBWorker,
                                 {0, 1},
                                 true,
                                 0,
                                 {{0, 48},
                                  {4, 7},
                                  {8, 13},
                                  {16, 7},
                                  {20, 7},
                                  {24, 2},
                                  {28, 2},
                                  {32, 3},
                                  {40, 18},
                                  {44, -25},
                                  {48, -25},
                                  {52, 7},
                                  {56, 24},
                                  {60, 9},
                                  {64, 0},
                                  {72, 48},
                                  {80, 5},
                                  {88, 0}},
                                 {{68, 0}}},
                      StarterRow{"FansBNegative",
                                 sym::StartCenteredFansB,
                                 sym::CenteredFansBWorker,
                                 {1, 1},
                                 true,
                                 0,
                                 {{60, -9}, {88, 0}},
                                 {}},
                      StarterRow{"Snipe",
                                 sym::StartSnipeThenStream,
                                 sym::SnipeThenStreamWorker,
                                 {},
                                 false,
                                 -1,
                                 {{0, 176},  {4, 128},  {8, 4},   {12, 0},   {16, 0},   {20, 4}, {24, 4},
                                  {36, -1},  {40, 5},   {44, 0},  {48, 256}, {52, 256}, {56, 2}, {64, 69},
                                  {68, 119}, {72, -30}, {76, 16}, {80, 128}, {84, 0},   {88, 0}},
                                 {}},
                      StarterRow{"Orbit",
                                 sym::StartOrbitPairs,
                                 sym::OrbitPairsWorker,
                                 {0},
                                 true,
                                 -1,
                                 {{0, 60}, {4, 1}, {8, 233}, {12, 13}, {16, 4}, {20, -25}, {24, 0}, {28, 10}, {40, 0}},
                                 {}},
                      StarterRow{
                          "OrbitNegative", sym::StartOrbitPairs, sym::OrbitPairsWorker, {1}, true, -1, {{28, -10}}, {}},
                      // The direction's draw of 0..511 comes first; its bit 0 is what
                      // the row's first entry says, the turn's draw the second.
                      StarterRow{"Spin",
                                 sym::StartSpinEntries,
                                 sym::SpinEntriesWorker,
                                 {0, 1},
                                 true,
                                 -1,
                                 {{0, 80}, {8, -15}, {12, 432}},
                                 {}}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// The word at offset 32 counts the series after the first: 3 stands for the four series of the
// schedule with the byte set, 2 for the three with it clear.
TEST_F(Group1aStepsTest, FansBTakeOneSeriesLessWithTheModeByteClear) {
  for (const bool set : {true, false}) {
    SetByte(set);
    Start(sym::StartCenteredFansB);
    EXPECT_EQ(BlockWord(32), set ? 3 : 2);
  }
}

// The order of the draws matters, because swapping them would give other values from the same
// seed. The first is taken modulo 512 as the direction, and the second picks a turn of -15 for 1
// or 15 for 0.
TEST_F(Group1aStepsTest, SpinEntriesDrawTheDirectionThenTheTurnAndHoldTheOrbits) {
  const uint32_t seed = 99;
  SetWord(sym::RandomSeed, seed);
  Start(sym::StartSpinEntries);
  uint32_t s = SeedAfter(seed, 1);
  EXPECT_EQ(BlockWord(4), static_cast<int32_t>((s >> 16) % 512));
  s = SeedAfter(s, 1);
  EXPECT_EQ(BlockWord(8), ((s >> 16) & 1) ? -15 : 15);
  // The starter loads the hold with 272 runs; the worker's test sees it at 1 after run 271 and at
  // 0 after run 272.
  EXPECT_EQ(Peek<int32_t>(work_ + 26496), 272);
}

// ---- the centred fans ------------------------------------------------------------

struct FanRow {
  const char* name;
  CodeSymbol starter, worker;
  bool byte;
  // The stage frame counter stays fixed for the whole test. With the mode byte clear its value
  // decides whether the main gun fires at all; the sub-gun fires either way.
  uint32_t counter;
  // The run on which the worker calls KillTask30.
  int end_run;
  int32_t sub_kind;
  // A prefix of the schedule. The speeds and motion words beside it must have the same length,
  // since the test walks all four lists with one index.
  std::vector<int> sub_runs;                     // the first shots
  std::vector<int32_t> sub_speed, sub_a, sub_b;  // of the first shots
  int32_t main_kind;
  std::vector<int> main_runs;  // the first wave's first shots
  // The total over the worker's whole life, so an extra or missing wave fails even when the first
  // shots are right. It is 0 in the held rows.
  size_t main_shots;
  int32_t main_speed, main_a, main_b;  // of the first shot
};

class Group1aFanTest : public Group1aStepsTest, public ::testing::WithParamInterface<FanRow> {};

// Plays a fan worker from its first run to its end and checks the sub-gun and the main gun
// separately, told apart by their bullet kinds.
TEST_P(Group1aFanTest, FiresBothGunsOnTheirRunsAndEndsWithASubGunCycle) {
  const FanRow& row = GetParam();
  SetByte(row.byte);
  SetCounter(row.counter);
  // Both draws are fixed to 0 so that the directions are the same in each row; the walk of the
  // directions has its own test.
  SetWord(sym::RandomSeed, SeedDrawing({0, 0}));
  Start(row.starter);
  // Drops the starter's calls, so that what remains comes from the worker.
  log_.clear();
  // The limit of 2000 lies well above the longest schedule, 1035 runs. A worker that doesn't end
  // returns 0 and fails here.
  EXPECT_EQ(RunWorker(row.worker, 2000), row.end_run);
  const std::vector<Shot> sub = Of(sym::FireEnemyBullet, row.sub_kind);
  ASSERT_GE(sub.size(), row.sub_runs.size());
  const uint32_t d = 17;  // the sub-gun's base point
  for (size_t i = 0; i < row.sub_runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sub[i].run, row.sub_runs[i]);
    EXPECT_EQ(sub[i].a[2], PointX(d));
    // The sub-gun fires 24 pixels below its base point, and the aim is taken from that lowered
    // position as well.
    EXPECT_EQ(sub[i].a[3], PointY(d) + 24 * kPixel);
    EXPECT_EQ(sub[i].a[4], row.sub_speed[i]);
    EXPECT_EQ(sub[i].a[6], row.sub_a[i]);
    EXPECT_EQ(sub[i].a[7], row.sub_b[i]);
    EXPECT_EQ(sub[i].a[8], 1);
  }
  // The last sub-gun shot is the end run's, and the main gun skips it.
  EXPECT_EQ(sub.back().run, row.end_run);
  const std::vector<Shot> main = Of(sym::FireEnemyBullet, row.main_kind);
  ASSERT_EQ(main.size(), row.main_shots);
  // The second condition keeps the loop inside the log, because a worker with too few shots has
  // only failed an expectation and the test goes on.
  for (size_t i = 0; i < row.main_runs.size() && i < main.size(); ++i) EXPECT_EQ(main[i].run, row.main_runs[i]);
  // Skipped for the held rows, where there is no first shot to look at.
  if (!main.empty()) {
    EXPECT_EQ(main[0].a[2], PointX(16));
    EXPECT_EQ(main[0].a[3], PointY(16));
    EXPECT_EQ(main[0].a[4], row.main_speed);
    EXPECT_EQ(main[0].a[6], row.main_a);
    EXPECT_EQ(main[0].a[7], row.main_b);
    EXPECT_EQ(main[0].a[8], 0);
    // Strictly less: the main gun has fired its last shot before the run on which the sub-gun
    // closes the task.
    EXPECT_LT(main.back().run, row.end_run);
  }
}

// The opening delay of 48 puts the first shots on run 49. For A the sub-gun cycles start on 49 +
// 104 n; the one that follows main shot 841 starts on 881 and its twelfth shot falls on 881 + 55 =
// 936. For B the cycle starting on 49 + 14 x 69 = 1015 is still firing at main shot 1016 and
// closes on 1015 + 20 = 1035.
INSTANTIATE_TEST_SUITE_P(Schedules, Group1aFanTest,
                         ::testing::Values(
                             // A: sub-gun cycles of 12 shots every 5 runs, 104 runs apart; main gun
                             // waves of 35 and 30 shots every 6 runs, two waves a series, two
                             // series; the last main shot on run 841, the cycle after it ends on 936.
                             FanRow{"A",
                                    sym::StartCenteredFansA,
                                    sym::CenteredFansAWorker,
                                    true,
                                    1,
                                    936,
                                    15,
                                    {49, 54, 59, 64, 69, 74, 79, 84, 89, 94, 99, 104, 153},
                                    {-38, -36, -34, -32, -30, -28, -26, -24, -22, -20, -18, -16, -38},
                                    {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 17},
                                    {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 12},
                                    45,
                                    {49, 55, 61},
                                    2 * 35 + 2 * 30,
                                    -32,
                                    14,
                                    15},
                             FanRow{"AByteClear",
                                    sym::StartCenteredFansA,
                                    sym::CenteredFansAWorker,
                                    false,
                                    5,
                                    936,
                                    15,
                                    {49, 54, 59},
                                    {-43, -41, -39},
                                    {5, 5, 5},
                                    {6, 6, 6},
                                    45,
                                    {49, 55},
                                    2 * 35 + 2 * 30,
                                    -42,
                                    7,
                                    30},
                             // The counter isn't a multiple of 5: the main gun holds its fire and
                             // keeps its schedule.
                             FanRow{"AByteClearHeld",
                                    sym::StartCenteredFansA,
                                    sym::CenteredFansAWorker,
                                    false,
                                    4,
                                    936,
                                    15,
                                    {49},
                                    {-43},
                                    {5},
                                    {6},
                                    45,
                                    {},
                                    0,
                                    0,
                                    0,
                                    0},
                             // B: sub-gun cycles of 6 shots every 4 runs, 69 runs apart; main gun
                             // one shot every 8 runs, waves of 8 then 10, three waves a series,
                             // four series; the last main shot on run 1016, the cycle after it
                             // ends on 1035.
                             FanRow{"B",
                                    sym::StartCenteredFansB,
                                    sym::CenteredFansBWorker,
                                    true,
                                    1,
                                    1035,
                                    34,
                                    {49, 53, 57, 61, 65, 69, 118},
                                    {-21, -20, -19, -18, -17, -16, -21},
                                    {9, 9, 9, 9, 9, 9, 9},
                                    {16, 16, 16, 16, 16, 16, 16},
                                    18,
                                    {49, 57, 65, 73, 81, 89, 97, 105, 119},
                                    3 * 8 + 9 * 10,
                                    -25,
                                    7,
                                    24},
                             // Three series: the last main shot on run 761, the end on 828.
                             FanRow{"BByteClear",
                                    sym::StartCenteredFansB,
                                    sym::CenteredFansBWorker,
                                    false,
                                    3,
                                    828,
                                    34,
                                    {49, 53},
                                    {-21, -20},
                                    {10, 10},
                                    {16, 16},
                                    18,
                                    {49, 57},
                                    3 * 8 + 6 * 10,
                                    -25,
                                    7,
                                    24},
                             FanRow{"BByteClearHeld",
                                    sym::StartCenteredFansB,
                                    sym::CenteredFansBWorker,
                                    false,
                                    4,
                                    828,
                                    34,
                                    {49},
                                    {-21},
                                    {10},
                                    {16},
                                    18,
                                    {},
                                    0,
                                    0,
                                    0,
                                    0}),
                         [](const ::testing::TestParamInfo<FanRow>& info) { return std::string(info.param.name); });

// Member A's sub-gun swings out and back by its step; member B's follows
// the cycle's first aim. The main gun's waves walk across a fan centred on
// the aim and turn back each wave.
TEST_F(Group1aStepsTest, FansWalkTheirDirections) {
  SetWord(sym::RandomSeed, SeedDrawing({0, 0}));  // fan step 7, sub step 1
  // Starts the target word at a known value, so that two flips bring it back to 0.
  Poke<uint32_t>(owner_ + 8, 0);
  Start(sym::StartCenteredFansA);
  // 300 runs reach into the third sub-gun cycle and past the main gun's first wave, which ends on
  // run 49 + 34 x 6 = 253, but stop well before the task's end.
  RunWorker(sym::CenteredFansAWorker, 300);
  const int32_t sub_aim = AimFrom(PointX(17), PointY(17) + 24 * kPixel);
  // One cycle is the first twelve values: out to 4, back through 0 and on to -3. The thirteenth
  // shot opens the next cycle, so the swing starts from the aim again instead of carrying on.
  const int32_t swing[] = {0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, 0, -1, -2};
  const std::vector<Shot> sub = Of(sym::FireEnemyBullet, 15);
  for (size_t i = 0; i < std::size(swing); ++i) EXPECT_EQ(sub[i].a[5], sub_aim + swing[i]) << i;
  const int32_t aim = AimFrom(PointX(16), PointY(16));
  const std::vector<Shot> main = Of(sym::FireEnemyBullet, 45);
  // An assertion and not an expectation, because the lines below index up to shot 36.
  ASSERT_GE(main.size(), 36u);
  // A wave of 35 shots makes 34 steps of 7, or 238 in all. Half of that is 119, so the wave runs
  // from aim + 119 to aim - 119.
  EXPECT_EQ(main[0].a[5], aim + 119);
  EXPECT_EQ(main[1].a[5], aim + 112);
  EXPECT_EQ(main[34].a[5], aim - 119);
  EXPECT_EQ(main[35].a[5], aim - 119);  // the next wave walks back
  EXPECT_EQ(main[36].a[5], aim - 112);
  // The starter and the end of the first wave each turn to the other player.
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);

  log_.clear();
  SetWord(sym::RandomSeed, SeedDrawing({1, 1}));  // fan step -9
  Start(sym::StartCenteredFansB);
  RunWorker(sym::CenteredFansBWorker, 300);
  const int32_t b_aim = AimFrom(PointX(17), PointY(17) + 24 * kPixel);
  // Member B's sub-gun doesn't swing, so its shots all go out in the aimed direction.
  for (const Shot& s : Of(sym::FireEnemyBullet, 34)) EXPECT_EQ(s.a[5], b_aim);
  // The aim worked out above for point 16 still holds, since the gun point and the aim double
  // haven't changed.
  const std::vector<Shot> b_main = Of(sym::FireEnemyBullet, 18);
  ASSERT_GE(b_main.size(), 9u);
  // -9 x 7 / 2 = -31 (toward zero): the wave runs from aim + 31 - 63.
  EXPECT_EQ(b_main[0].a[5], aim + 31 - 63);
  // Eight shots make seven steps of 9, or 63, so the wave goes from aim - 32 up to aim + 31. The
  // halves differ by one because the division drops the fraction.
  EXPECT_EQ(b_main[7].a[5], aim + 31);
  // The second wave uses the negated step and so mirrors the first: it begins at aim + 32.
  EXPECT_EQ(b_main[8].a[5], aim - 31 + 63);
  EXPECT_EQ(b_main[8].a[4], -24);  // each wave a little faster
}

// After its first series the main gun fires with the series' new motion
// words: A's rise by 1 and fall by 2, B's rise by 4 and fall by 2, and B's
// waves each a little faster.
TEST_F(Group1aStepsTest, TheMainGunsSecondSeriesTakesItsNewMotionWords) {
  struct Case {
    CodeSymbol starter, worker;
    int32_t kind;
    size_t first_of_second;  // the second series' first shot
    int32_t speed, a, b;
  };
  // The first series is two waves of 35 shots for A and three waves of 8 for B, so the second
  // starts at index 70 and 24. B's speed climbs by 1 a wave, from -25 through -24 and -23 to -22
  // on its fourth wave.
  const Case cases[] = {{sym::StartCenteredFansA, sym::CenteredFansAWorker, 45, 2 * 35, -32, 15, 13},
                        {sym::StartCenteredFansB, sym::CenteredFansBWorker, 18, 3 * 8, -22, 11, 22}};
  for (const Case& k : cases) {
    // Needed for the second case: the first worker's KillTask30 is still in the log and would end
    // RunWorker after one run.
    log_.clear();
    SetByte(true);
    SetWord(sym::RandomSeed, SeedDrawing({0, 0}));
    Start(k.starter);
    RunWorker(k.worker, 2000);
    const std::vector<Shot> main = Of(sym::FireEnemyBullet, k.kind);
    ASSERT_GT(main.size(), k.first_of_second);
    const Shot& last = main[k.first_of_second - 1];
    const Shot& first = main[k.first_of_second];
    // Shows that the motion word changes exactly between these two shots, not somewhere earlier in
    // the series.
    EXPECT_NE(last.a[6], first.a[6]) << k.kind;
    EXPECT_EQ(first.a[4], k.speed) << k.kind;
    EXPECT_EQ(first.a[6], k.a) << k.kind;
    EXPECT_EQ(first.a[7], k.b) << k.kind;
  }
}

// ---- the snipe-then-stream --------------------------------------------------------

TEST_F(Group1aStepsTest, SnipesFiveAimedShotsThenStreamsStraightDown) {
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    SetByte(set);
    Start(sym::StartSnipeThenStream);
    // Cleared after the starter, so the word at the end counts the worker's flips alone: five of
    // them from 0 leave 1.
    Poke<uint32_t>(owner_ + 8, 0);
    // A return of 0 means the worker was still running after 2600 runs; the stream doesn't end its
    // own task in that time.
    EXPECT_EQ(RunWorker(sym::SnipeThenStreamWorker, 2600), 0);
    // The worker asks for its block with the block's size, as the starter did.
    EXPECT_EQ(CallsOf(sym::AllocTaskMemory30).back().r[2], 92u);
    EXPECT_EQ(Runs(sym::StartTask20), std::vector<int>{144});
    EXPECT_EQ(static_cast<uint32_t>(Of(sym::StartTask20)[0].a[1]), Addr(sym::StartPartModeAnimF));
    const std::vector<Shot> snipes = Of(sym::FireEnemyBulletAlt);
    // The first snipe follows the block's wait of 176 runs, and the others come 169 runs apart:
    // 177 + 4 x 169 = 853.
    EXPECT_EQ(Runs(sym::FireEnemyBulletAlt), (std::vector<int>{177, 346, 515, 684, 853}));
    // The rise grows by 2 a shot and stops at 11, so the fourth and fifth shots share it.
    const int32_t a2[] = {5, 7, 9, 11, 11};
    for (size_t i = 0; i < snipes.size(); ++i) {
      const std::vector<int32_t> want = {static_cast<int32_t>(owner_),
                                         139,
                                         PointX(14),
                                         PointY(14),
                                         -1,
                                         AimFrom(PointX(14), PointY(14)),
                                         a2[i],
                                         set ? 8 : 2,
                                         4,
                                         128,
                                         0};
      EXPECT_EQ(snipes[i].a, want) << i;
    }
    EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 1u);  // five flips
    EXPECT_EQ(Peek<uint32_t>(work_ + 10232), 1u);
    EXPECT_EQ(Peek<uint32_t>(work_ + 10236), 11u);

    const std::vector<Shot> stream = Of(sym::FireEnemyBulletKind2);
    // Makes sure the run was long enough to reach the last marked shot, number 478.
    ASSERT_GT(stream.size(), 480u);
    // The stream opens 257 runs after the fifth snipe and then fires every third run.
    EXPECT_EQ(stream[0].run, 853 + 257);
    EXPECT_EQ(stream[1].run, 853 + 260);
    std::vector<size_t> marked;
    for (size_t i = 0; i < stream.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<int32_t>& a = stream[i].a;
      EXPECT_EQ(a[1], 137);
      EXPECT_EQ(a[5], 256);
      // The speed climbs from -30 by 1 a shot and stays at 0 from index 30 on.
      EXPECT_EQ(a[4], std::min(-30 + static_cast<int32_t>(i), 0));
      EXPECT_EQ(a[6], 8);
      // Falls by 1 a shot from 128 and rests at 64 from index 64 on.
      EXPECT_EQ(a[7], std::max(128 - static_cast<int32_t>(i), 64));
      // The first shot carries 0, then the value advances after every three shots and wraps at 7:
      // indices 1 to 3 carry 1, 4 to 6 carry 2, and 19 to 21 are back at 0.
      EXPECT_EQ(stream[i].record[17], i == 0 ? 0 : static_cast<int32_t>(((i - 1) / 3 + 1) % 7));
      // Collects the shots with word 7 set, counted from 1, so index 69 is listed as 70.
      if (stream[i].record[7] == 1) marked.push_back(i + 1);
      // The rest of the record goes out zeroed.
      for (size_t w : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 8u, 16u}) EXPECT_EQ(stream[i].record[w], 0) << w;
    }
    // The gaps between marked shots shrink from 112 to 104 and then stay at 96.
    EXPECT_EQ(marked, (std::vector<size_t>{70, 182, 286, 382, 478}));
  }
}

// ---- the orbit pairs -------------------------------------------------------------

TEST_F(Group1aStepsTest, OrbitPairsCircleThenAimOnceAndHandOverToTheWander) {
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set);
    log_.clear();
    SetByte(set);
    // With the mode byte clear this counter value lets the pairs through; the next test uses 3,
    // which holds them back.
    SetCounter(10);
    SetWord(sym::RandomSeed, SeedDrawing({0}));
    // The wander record must go out with zeros after its seventh word, and without the filler a
    // record that isn't cleared could pass by luck.
    DirtyStack();
    Start(sym::StartOrbitPairs);
    // The flag at offset 10256 is up while the orbit runs and must be down again at the end of the
    // test.
    EXPECT_EQ(Peek<uint32_t>(work_ + 10256), 1u);
    EXPECT_EQ(RunWorker(sym::OrbitPairsWorker, 1000), 568);
    EXPECT_EQ(CallsOf(sym::AllocTaskMemory30).back().r[2], 44u);
    const std::vector<Shot> pairs = Of(sym::FireEnemyBullet, 35);
    ASSERT_EQ(pairs.size(), 2u * 233);
    for (size_t v = 0; v < 233; ++v) {
      SCOPED_TRACE(v);
      const Shot& s = pairs[2 * v];
      // A pair goes out every second run after the wait of 60, so the last of the 233 leaves on
      // run 61 + 2 x 232 = 525.
      EXPECT_EQ(s.run, 61 + 2 * static_cast<int>(v));
      EXPECT_EQ(pairs[2 * v + 1].run, s.run);
      const uint32_t a = (10 * v) & 511;
      // The net shift multiplies the table value by 128, half the vertical factor of 256, so the
      // muzzle path is twice as tall as it is wide. The y coordinate reads the table a quarter
      // turn, 128 entries, further on.
      EXPECT_EQ(s.a[2], PointX(15) + (Sin(a) << 8 >> 1));
      EXPECT_EQ(s.a[3], PointY(15) + Sin(a + 128) * 256);
      // One step faster every 14 volleys. The last volley gives -25 + 232 / 14 = -9, so the
      // ceiling of 45 isn't reached here.
      const int32_t speed = std::min(-25 + static_cast<int32_t>(v / 14), 45);
      EXPECT_EQ(s.a[4], set ? speed : speed - 15);
      // The direction grows by 5 a volley and isn't wrapped to 0..511: the last one goes out as
      // 1164. The pair's second shot takes the negative of the first, which opens the two spirals
      // in opposite senses.
      EXPECT_EQ(s.a[5], 4 + 5 * static_cast<int32_t>(v));
      EXPECT_EQ(pairs[2 * v + 1].a[5], -(4 + 5 * static_cast<int32_t>(v)));
      EXPECT_EQ(s.a[6], set ? 16 : 8);
      EXPECT_EQ(s.a[7], set ? 32 : 64);
    }
    const std::vector<Shot> closing = Of(sym::FireEnemyBulletChecked);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].run, 527);
    // The closing shot comes from the place where the next pair would have been: 233 x 10 = 2330,
    // and 2330 & 511 = 282, with 410 a quarter turn on. Its speed is -9 in both states of the mode
    // byte.
    EXPECT_EQ(closing[0].a, (std::vector<int32_t>{static_cast<int32_t>(owner_), 35, PointX(15) + (Sin(282) << 8 >> 1),
                                                  PointY(15) + Sin(410) * 256, -9, 256, 0}));
    const std::vector<Shot> aimed = Of(sym::FireEnemyBullet, 138);
    ASSERT_EQ(aimed.size(), 1u);
    EXPECT_EQ(aimed[0].a, (std::vector<int32_t>{static_cast<int32_t>(owner_), 138, PointX(15), PointY(15), 10,
                                                AimFrom(PointX(15), PointY(15)), set ? 56 : 28, set ? 9 : 18, 0}));
    const std::vector<Shot> wander = Of(sym::InitMainTaskRecord);
    ASSERT_EQ(wander.size(), 1u);
    // The handover happens on the worker's last run, the same one that ends its task.
    EXPECT_EQ(wander[0].run, 568);
    EXPECT_EQ(static_cast<uint32_t>(wander[0].a[1]), Addr(sym::StartWanderInBox));
    std::vector<int32_t> words(wander[0].record.begin(), wander[0].record.end());
    // In pixels the second to seventh words are 120, 270, 16, -16, 4 and -4.
    EXPECT_EQ(words, (std::vector<int32_t>{8, 0x780000, 0x10E0000, 0x100000, -0x100000, 0x40000, -0x40000, 0, 0, 0,
                                           0, 0,        0,         0,        0,         0,       0,        0, 0, 0}));
    EXPECT_EQ(Peek<uint32_t>(work_ + 10256), 0u);
  }
}

// Holding back the pairs must not stretch the schedule. The closing shot on run 527 and the aimed
// one on run 568 aren't subject to the counter and still go out.
TEST_F(Group1aStepsTest, OrbitPairsWithheldByTheCounterKeepTheirSchedule) {
  SetByte(false);
  SetCounter(3);
  Start(sym::StartOrbitPairs);
  EXPECT_EQ(RunWorker(sym::OrbitPairsWorker, 1000), 568);
  EXPECT_EQ(Of(sym::FireEnemyBullet, 35).size(), 0u);
  EXPECT_EQ(Runs(sym::FireEnemyBulletChecked), std::vector<int>{527});
  EXPECT_EQ(Runs(sym::FireEnemyBullet, 138), std::vector<int>{568});
}

// ---- the spin entries ------------------------------------------------------------

TEST_F(Group1aStepsTest, SpinEntriesAddTurningOrbitsAndFadeOnce) {
  const uint32_t body = Alloc(sizeof(HitEntry)), shield = Alloc(sizeof(HitEntry));
  for (const bool with_entries : {true, false}) {
    SCOPED_TRACE(with_entries);
    log_.clear();
    // Both entries start opposite to what the worker should leave, so the switch on run 432 shows
    // in each of them.
    Poke<uint32_t>(body + offsetof(HitEntry, enabled), 0);
    Poke<uint32_t>(shield + offsetof(HitEntry, enabled), 1);
    // The second round leaves both links null. The worker then has to skip the switching, and the
    // two entries keep the values set above.
    Poke<uint32_t>(work_ + 1180, with_entries ? body : 0);
    Poke<uint32_t>(work_ + 1324, with_entries ? shield : 0);
    SetWord(sym::RandomSeed, SeedDrawing({0, 1}));
    Start(sym::StartSpinEntries);
    // Read before the worker runs, since the directions below are counted from the starter's drawn
    // value.
    const int32_t first = BlockWord(4);
    std::map<int, int32_t> hold;
    // Steps the worker by hand instead of through RunWorker, because the hold and the body entry
    // have to be looked at between runs.
    for (run_ = 1; run_ <= 700; ++run_) {
      Call<uint32_t>(sym::SpinEntriesWorker, owner_, kManager, kHandle);
      // The last two samples show that the hold stops at 0 and doesn't count on below it.
      if (run_ == 271 || run_ == 272 || run_ == 431) hold[run_] = Peek<int32_t>(work_ + 26496);
      if (run_ == 431) {
        EXPECT_EQ(Peek<uint32_t>(body + offsetof(HitEntry, enabled)), 0u);
      }
    }
    EXPECT_EQ(hold, (std::map<int, int32_t>{{271, 1}, {272, 0}, {431, 0}}));
    const std::vector<Shot> entries = Of(sym::AddWorkArrayARecord);
    // One entry every third run from 81 to 699: (699 - 81) / 3 + 1 = 207.
    ASSERT_EQ(entries.size(), 207u);  // runs 81, 84, ... 699
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(entries[i].run, 81 + 3 * static_cast<int>(i));
      // The direction turns back by 15 an entry and wraps within 0..511; after a first direction
      // of 10 the next would be 507. The fixed position is (300, 400) pixels.
      EXPECT_EQ(entries[i].a, (std::vector<int32_t>{static_cast<int32_t>(owner_), 1, 0x12C0000, 0x1900000, 130,
                                                    (first - 15 * static_cast<int32_t>(i)) & 511, 1024, -15}));
    }
    // The fade starts once, on the same run that switches the entries over.
    EXPECT_EQ(Runs(sym::StartTask20), std::vector<int>{432});
    EXPECT_EQ(static_cast<uint32_t>(Of(sym::StartTask20)[0].a[1]), Addr(sym::StartFadeFromFull));
    EXPECT_EQ(Peek<uint32_t>(body + offsetof(HitEntry, enabled)), with_entries ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(shield + offsetof(HitEntry, enabled)), with_entries ? 0u : 1u);
    EXPECT_TRUE(Of(sym::KillTask30).empty());
  }
}

// ---- without task memory ---------------------------------------------------------

// A starter or worker that gets no block ends its own task at once and
// touches nothing else: no draws, no target flip, no shots, no part tasks.
TEST_F(Group1aStepsTest, EveryRoutineWithoutTaskMemoryEndsItsTask) {
  const CodeSymbol routines[] = {
      sym::StartCenteredFansA,   sym::CenteredFansAWorker,   sym::StartCenteredFansB, sym::CenteredFansBWorker,
      sym::StartSnipeThenStream, sym::SnipeThenStreamWorker, sym::StartOrbitPairs,    sym::OrbitPairsWorker,
      sym::StartSpinEntries,     sym::SpinEntriesWorker,
  };
  no_memory_ = true;
  // Links a real entry so that a starter which wrongly switched it on would be caught at the end.
  Poke<uint32_t>(work_ + 9736, entry_);
  SetWord(sym::RandomSeed, 77);
  for (const CodeSymbol routine : routines) {
    SCOPED_TRACE(Addr(routine));
    log_.clear();
    // A return of 0 sets this path apart from a normal start, which returns 1.
    EXPECT_EQ(Call<uint32_t>(routine, owner_, kManager, kHandle, 0u), 0u);
    // The single call allowed is the KillTask30 checked below; a shot, an animation or a routine
    // switch would make the log longer.
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].routine, Addr(sym::KillTask30));
    EXPECT_EQ(log_[0].a, (std::vector<int32_t>{static_cast<int32_t>(kManager), static_cast<int32_t>(kHandle)}));
  }
  // These words are checked once after the whole loop, so a change by any of the ten routines
  // shows up here. The last four checks count on the fixture's memory starting out as zero.
  EXPECT_EQ(WordAt(sym::RandomSeed), 77u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)), 0u);
  EXPECT_EQ(Peek<int32_t>(work_ + 26496), 0);
  EXPECT_EQ(Peek<uint32_t>(work_ + 10256), 0u);
}

// ---- per library -----------------------------------------------------------------

// Every library runs the same starters at its own addresses; the other
// libraries' snipe-then-stream and centred-fans-B workers are their own
// (tested with the common gun tasks).
class Group1aLibraryTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Hands the library under test to the base fixture; the doubles and guest areas of the steps
  // fixture aren't needed here.
  Group1aLibraryTest() : ModuleTest(*GetParam()) {}
};

// Checks only that a routine is registered for each symbol and doesn't run it. The list is a
// selection of the starters and workers, so a newly added one has to be put in by hand to be
// covered.
TEST_P(Group1aLibraryTest, RegistersTheStartersAndWorkersInEveryLibrary) {
  for (const CodeSymbol s : {sym::SnipeThenStreamWorker, sym::StartSnipeThenStream, sym::StartCenteredFansA,
                             sym::CenteredFansBWorker, sym::OrbitPairsWorker, sym::SpinEntriesWorker}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Group1aLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
