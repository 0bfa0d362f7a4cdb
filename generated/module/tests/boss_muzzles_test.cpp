// The boss's sweeping twin-muzzle shooters, missile fan, twin-muzzle volleys
// and timed volleys through their entries, on the owner's 30-record pool of
// the real task manager, with doubles at the firing services, the trail,
// the listed objects and the aim: the starters' records by player-state
// byte on dirty task memory, each worker's schedule frame by frame in both
// states of the byte, the seed they draw, the blocks they hand on, their
// end requests and tasks without task memory.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace boss_muzzles_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

// The reference point and the launch point differ on both axes, so a routine that reads the wrong
// pair of work-area words hands on other positions and aims and fails the comparison.
constexpr int32_t kRefX = 160 * kPx, kRefY = 200 * kPx;        // the boss's reference point
constexpr int32_t kLaunchX = 120 * kPx, kLaunchY = 150 * kPx;  // its launch point
// The two side muzzles stand 88 above the reference point and 48 to either side of it. With the
// reference at 160, 200 they are at x 112 and 208, both at y 112.
constexpr int32_t kTwinRise = 88 * kPx, kTwinSide = 48 * kPx;
// The centre muzzle shares the reference point's x and stands 68 above it, at y 132 for the
// default reference.
constexpr int32_t kCentreRise = 68 * kPx;
// The tests start from 0, so an odd number of target changes leaves 1 in the owner's word +8 and
// an even number leaves 0.
constexpr int32_t kOwnerTarget = 0;

// Builds the boss's work area behind the owner object and replaces the called services with
// logging doubles. Tests read the results in two ways: from the words of the task's memory block,
// and from the logged calls with their frame numbers.
class BossMuzzlesTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit BossMuzzlesTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    area_ = Alloc(G2CWorkArea::kSize);
    // The routines reach the reference and launch points through this pointer in the owner, so it
    // has to be in place before a starter runs.
    Poke<uint32_t>(object_ + 2304, area_);
    SetReference(kRefX, kRefY);
    Poke<int32_t>(area_ + 8, kLaunchX);
    Poke<int32_t>(area_ + 12, kLaunchY);
    // The number is how many arguments the double logs for each call; tests may index the log only
    // below it, here args[0] to args[6].
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::UnitStepA, 6);
    // Stands in for the player lookup. Without a target it returns 0 and leaves both output
    // addresses untouched; with one it writes x 100 and the row's y through r4 and r5 and returns
    // 1.
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTargetPlayerPosition), {}});
      ctx.r3 = target_found_ ? 1 : 0;
      if (!target_found_) return;
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), 100 * kPx);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), target_y_);
    });
    // The ramp gives the sine entries values that depend on their index, so a wobble read at the
    // wrong phase is noticed. Tests that want the same wobble at every phase overwrite it with
    // SetSine.
    SetRampSine();
  }

  // May be called between frames to move the boss under a running worker; this is how the tests
  // tell a latched aim from one taken anew.
  void SetReference(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + 14664, x);
    Poke<int32_t>(area_ + 14668, y);
  }
  // Fills all 512 entries with one value, which makes the wobble independent of the phase.
  void SetSine(int32_t value) {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(value), a);
  }
  // Starts `starter` on dirty task memory with the boss at its reference
  // point, the byte as `players` says and the owner's target player 0; the
  // starter's frame has run.
  uint32_t Begin(CodeSymbol starter, const std::vector<uint32_t>& params, bool players) {
    // Ends what an earlier row left in the pool, so that rows in a loop do not influence each
    // other. The log is not cleared here: a test that reads it in a loop must clear it before each
    // Begin.
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetReference(kRefX, kRefY);
    // Has to come before Launch: a block word that the starter forgets to write then holds rubbish
    // instead of a zero that would pass by chance.
    DirtyTaskMemory();
    SetPlayers(players);
    Poke<uint32_t>(object_ + 8, kOwnerTarget);
    // StarterSign and the expected seeds are computed from this same value, so it must be set
    // again for every start.
    SetSeed(kStarterSeed);
    return Launch(starter, params);
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // Sets the mark in the task's record directly, without calling the task manager. The worker
  // notices it at a point of its own choosing, not at once.
  void RequestEnd(uint32_t handle) { Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1); }
  // Runs the worker for `frames` frames or until its task has gone; the
  // frame it went on, or 0.
  int RunFor(uint32_t handle, int frames) {
    // The limit is an absolute frame number, not a count from now: RunFor(h, 1) followed by
    // RunFor(h, 10) runs nine more frames. If the limit has been reached already, nothing runs and
    // the result is 0.
    while (frame_ < frames) {
      Run(handle);
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  // Lists each frame with a call once, however many calls it had. Only neighbouring equal frames
  // are merged, which is enough because the log is in call order and the frames of one run ascend.
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    std::vector<int> unique;
    for (int f : out)
      if (unique.empty() || unique.back() != f) unique.push_back(f);
    return unique;
  }
  // Keeps the call order within the frame, so the tests can also check which muzzle fires first.
  std::vector<Logged> OnFrame(CodeSymbol routine, int frame) const {
    std::vector<Logged> out;
    for (const Logged& l : Of(routine))
      if (l.frame == frame) out.push_back(l);
    return out;
  }
  // Argument `i` of every call of `routine`.
  std::vector<int32_t> Column(CodeSymbol routine, size_t i) const {
    std::vector<int32_t> out;
    for (const Logged& l : Of(routine)) out.push_back(l.args[i]);
    return out;
  }
  // Repeats on the host the single draw that the template and rounds starters make from
  // kStarterSeed: an even number gives side +1, an odd one -1.
  static int32_t StarterSign() { return (HostSeed{kStarterSeed}.Next() & 1) == 0 ? 1 : -1; }

  // By default there is no target player; only the starter table switches this on.
  bool target_found_ = false;
  int32_t target_y_ = 0;
};

// ---- [starters] -------------------------------------------------------------------------

struct Word {
  // Byte offset into the task's memory block; the value is compared as a signed word.
  uint32_t offset;
  int32_t value;
};
// One start and what it must leave behind. The words need not be complete: offsets that are not
// listed are not checked, so rows for the clear byte mostly name just the words that matter there.
struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  // How many numbers the starter takes from the shared seed; one draw too many or too few gives
  // another seed and fails.
  int draws;
  int32_t target_y;  // 0: no target player
  std::vector<Word> words;
};

// Several words can be traced into the schedules tested further down. A wait of n at +16 puts n +
// 1 frames between volleys: 2 gives every third frame, 32 every 33rd. The missile heading at +36
// is 256 less the side times the word at +60: 256 - 80 = 176 and 256 + 112 = 368. A low player
// makes the offset 128 instead, giving 128 and 384.
TEST_F(BossMuzzlesTest, StartersFillTheirRecordsByPlayerState) {
  // The sweeping shooters take one aim for both muzzles, from the point midway between them.
  const int32_t twin_aim = Aim(kRefX, kRefY - kTwinRise);
  const int32_t sign = StarterSign();
  const std::vector<StarterRow> rows = {
      {"sweeping fan",
       sym::SweepingTwinFanStarter,
       sym::SweepingTwinFanWorker,
       {7, 0},
       true,
       0,
       0,
       {{0, 0},  {4, 0},  {8, 24}, {12, 0},  {16, 2},  {20, 0}, {24, 16}, {28, 2}, {32, 3},  {36, twin_aim}, {40, 61},
        {44, 0}, {48, 0}, {52, 7}, {56, 36}, {60, -1}, {64, 0}, {68, 0},  {72, 4}, {76, 22}, {80, 64}}},
      {"sweeping shot, side +1",
       sym::SweepingTwinShotStarter,
       sym::SweepingTwinShotWorker,
       {7, 3},
       false,
       0,
       0,
       {{0, 0}, {36, twin_aim}, {40, 27}, {44, 4}, {60, 1}, {72, 4}, {80, 88}}},
      {"missile fan set",
       sym::MissileFanVolleyStarter,
       sym::MissileFanVolleyWorker,
       {4, 1, 3},
       true,
       0,
       100 * kPx,
       {{0, 3},
        {4, 0},
        {8, 12},
        {12, 4},
        {16, 2},
        {20, 0},
        {24, 4},
        {28, 4},
        {32, 3},
        {36, 176},
        {40, 19},
        {44, -20},
        {48, 0},
        {52, 256},
        {56, 1},
        {60, 80}}},
      {"missile fan clear, side -1",
       sym::MissileFanVolleyStarter,
       sym::MissileFanVolleyWorker,
       {4, 0, 2},
       false,
       0,
       0,
       {{0, 2}, {8, 32}, {36, 368}, {44, -36}, {56, -1}, {60, 112}}},
      {"missile fan, low player, side +1",
       sym::MissileFanVolleyStarter,
       sym::MissileFanVolleyWorker,
       {4, 1, 0},
       true,
       0,
       240 * kPx,
       {{36, 128}}},
      {"missile fan, low player, side -1",
       sym::MissileFanVolleyStarter,
       sym::MissileFanVolleyWorker,
       {4, 0, 0},
       true,
       0,
       240 * kPx,
       {{36, 384}}},
      {"template volley set",
       sym::TwinMuzzleTemplateVolleyStarter,
       sym::TwinMuzzleTemplateVolleyWorker,
       {5, 9},
       true,
       1,
       0,
       {{0, 0},
        {4, 0},
        {8, 24},
        {12, 0},
        {16, 32},
        {20, 0},
        {24, 4},
        {28, 2},
        {32, 3},
        {40, 77},
        {44, -16},
        {48, 0},
        {52, 5},
        {56, 36},
        {60, sign},
        {64, 9}}},
      {"template volley clear",
       sym::TwinMuzzleTemplateVolleyStarter,
       sym::TwinMuzzleTemplateVolleyWorker,
       {5, 9},
       false,
       1,
       0,
       {{8, 40}, {16, 64}, {24, 3}, {56, 56}, {60, sign}}},
      {"rounds set",
       sym::TwinMuzzleRoundsStarter,
       sym::TwinMuzzleRoundsWorker,
       {3},
       true,
       1,
       0,
       {{0, 0},
        {4, 0},
        {8, 4},
        {12, 0},
        {16, 2},
        {20, 0},
        {24, 4},
        {28, 2},
        {32, 3},
        {44, 61},
        {48, -8},
        {52, 0},
        {56, 1},
        {60, 36},
        {64, sign},
        {68, 0},
        {72, 0}}},
      {"rounds clear", sym::TwinMuzzleRoundsStarter, sym::TwinMuzzleRoundsWorker, {3}, false, 1, 0, {{24, 2}}},
      {"triple volley set",
       sym::AimedTripleVolleyStarter,
       sym::AimedTripleVolleyWorker,
       {6, 0},
       true,
       0,
       0,
       {{4, 32},
        {8, 40},
        {12, 0},
        {16, 12},
        {20, 0},
        {24, 6},
        {28, 0},
        {32, 0},
        {36, 256},
        {40, 17},
        {44, -20},
        {48, -40},
        {52, 0},
        {56, -1},
        {60, -1},
        {64, 0}}},
      {"triple volley clear",
       sym::AimedTripleVolleyStarter,
       sym::AimedTripleVolleyWorker,
       {6, 1},
       false,
       0,
       0,
       {{44, -30}, {56, 1}, {60, 1}, {64, 0}}},
      {"accelerating bursts",
       sym::AcceleratingBurstStarter,
       sym::AcceleratingBurstWorker,
       {5},
       false,
       0,
       0,
       {{4, 32},
        {8, 40},
        {12, 0},
        {16, 28},
        {20, 0},
        {24, 5},
        {28, 0},
        {32, 0},
        {36, 256},
        {40, 19},
        {44, 0},
        {48, 0},
        {52, 3},
        {56, 6},
        {72, 256},
        {76, 0},
        {80, 3},
        {84, 38},
        {88, 0}}},
      {"fixed stream set",
       sym::FixedAngleStreamStarter,
       sym::FixedAngleStreamWorker,
       {6, 0, 9},
       true,
       0,
       0,
       {{4, 32}, {8, 40}, {12, 0}, {16, 9}, {20, 0}, {24, 6}, {28, 0}, {32, 256}, {36, 19}, {40, -28}, {52, -1}}},
      {"fixed stream clear",
       sym::FixedAngleStreamStarter,
       sym::FixedAngleStreamWorker,
       {6, 2, 9},
       false,
       0,
       0,
       {{40, -32}, {52, 1}}},
      {"fixed stream B set",
       sym::FixedAngleStreamStarterB,
       sym::FixedAngleStreamWorkerB,
       {7, 1, 5},
       true,
       0,
       0,
       {{4, 32}, {8, 40}, {12, 0},  {16, 5}, {20, 0},  {24, 7},  {28, 0},   {32, 0}, {36, 256}, {40, 19}, {44, 0},
        {48, 0}, {52, 1}, {56, 16}, {60, 2}, {64, 16}, {68, -6}, {72, 256}, {76, 1}, {80, 3},   {84, 38}, {88, 1}}},
      {"fixed stream B clear halves the volleys",
       sym::FixedAngleStreamStarterB,
       sym::FixedAngleStreamWorkerB,
       {7, 0, 5},
       false,
       0,
       0,
       {{24, 3}, {76, -1}, {88, -1}}},
  };
  for (const StarterRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Must be set before Begin, because the starter itself looks up the player within that call.
    target_found_ = row.target_y != 0;
    target_y_ = row.target_y;
    const uint32_t handle = Begin(row.starter, row.params, row.players);
    EXPECT_EQ(starter_result_, 1u);
    // The starter does not create a second task: the record it was launched on now names the
    // worker as its routine, and the same handle goes on.
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), static_cast<uint32_t>(kOwnerTarget));  // no starter flips the target
    EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, row.draws));
    for (const Word& w : row.words) EXPECT_EQ(BlockWord(handle, w.offset), w.value) << "+" << w.offset;
  }
}

// Launches starters and workers alike while no task memory can be had. Each must give 0, end its
// own task, and leave the log, the seed and the owner's target as they were.
TEST_F(BossMuzzlesTest, TasksWithoutTaskMemoryEndAndWriteNothing) {
  const std::vector<CodeSymbol> routines = {
      sym::SweepingTwinFanStarter,          sym::SweepingTwinFanWorker,          sym::SweepingTwinShotStarter,
      sym::SweepingTwinShotWorker,          sym::MissileFanVolleyStarter,        sym::MissileFanVolleyWorker,
      sym::TwinMuzzleTemplateVolleyStarter, sym::TwinMuzzleTemplateVolleyWorker, sym::TwinMuzzleRoundsStarter,
      sym::TwinMuzzleRoundsWorker,          sym::AimedTripleVolleyStarter,       sym::AimedTripleVolleyWorker,
      sym::AcceleratingBurstStarter,        sym::AcceleratingBurstWorker,        sym::FixedAngleStreamStarter,
      sym::FixedAngleStreamWorker,          sym::FixedAngleStreamStarterB,       sym::FixedAngleStreamWorkerB};
  // The task memory is full: every block taken fails.
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  // If this block could not be taken, the routines below would find memory and the test would show
  // nothing, hence the assertion.
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 400u * 64 - 64), 0u);
  for (CodeSymbol routine : routines) {
    SCOPED_TRACE(ThisImage().NameAt(Addr(routine)));
    log_.clear();
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, kOwnerTarget);
    // Launch is called directly because Begin kills every task first, including the one that holds
    // the memory.
    const uint32_t handle = Launch(routine, {5, 1, 3});
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_TRUE(log_.empty());
    // No number may be drawn before the memory is known to be there, or a failed start would shift
    // the random sequence for everything after it.
    EXPECT_EQ(Seed(), kStarterSeed);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), static_cast<uint32_t>(kOwnerTarget));
  }
}

// ---- [sweeping shooters] -----------------------------------------------------------------

// The wobble term of a frame whose sine entry is `sine`: amplitude 22, the
// product shifted down with its sign, so negative terms round down.
int32_t Wobble(int32_t sine) { return (sine * 22) >> 13; }

TEST_F(BossMuzzlesTest, SweepingShootersFireTheirGroupsAroundTheTurnedAim) {
  // One pattern's volley at frame 2. Group 1 leaves the muzzle on the side's own side and group 2
  // the opposite one, with mirrored offsets and the wobble's sign reversed.
  struct Row {
    const char* name;
    CodeSymbol starter;
    // Any word other than 0 means side +1 and 0 means -1; the side decides which muzzle fires
    // first.
    uint32_t side_word;
    bool players;
    // The spread starts at 64 for the fan and 88 for the shot and loses one a frame, so the first
    // volley on frame 2 sees 62 and 86.
    int32_t kind, term, spread_on_first;  // the spread at the first volley (frame 2)
    std::vector<int32_t> first, second;   // group offsets from b1 and b2, s = 0
    std::vector<int32_t> s_sign1;         // the wobble's sign in each bullet of group 1
  };
  const std::vector<Row> rows = {
      {"fan set",
       sym::SweepingTwinFanStarter,
       1,
       true,
       61,
       0,
       62,
       {32, 96, 160, 32, 96, 160},
       {-32, -96, -160, -32, -96, -160},
       {1, -1, 1, -1, 1, -1}},
      {"fan clear",
       sym::SweepingTwinFanStarter,
       0,
       false,
       61,
       0,
       62,
       {64, 128, 64, 128},
       {-64, -128, -64, -128},
       {-1, 1, 1, -1}},
      {"shot set", sym::SweepingTwinShotStarter, 1, true, 27, 4, 86, {0}, {0}, {1}},
      {"shot clear", sym::SweepingTwinShotStarter, 0, false, 27, 4, 86, {0, 15}, {0, -15}, {1, 1}},
  };
  const int32_t sine = -1000;  // every entry: the wobble is -3, rounded down
  const int32_t s = Wobble(sine);
  // -1000 * 22 is -22000, and divided by 8192 that is about -2.7. The shift rounds it down to -3
  // where a division would give -2, so this value tells the two apart.
  ASSERT_EQ(s, -3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetSine(sine);
    log_.clear();
    const uint32_t handle = Begin(row.starter, {7, row.side_word}, row.players);
    const int32_t side = row.side_word != 0 ? 1 : -1;
    // The aim has moved by 20 since the starter took it: the volley turns by
    // the pattern's step toward it.
    SetReference(kRefX + 20 * kPx / 3, kRefY);
    const int32_t t = Aim(kRefX + 20 * kPx / 3, kRefY - kTwinRise);
    const int32_t from = Aim(kRefX, kRefY - kTwinRise);
    // The fan turns toward the new aim by 1 a volley and the shot by 4; the pattern's kind tells
    // them apart.
    const int32_t step = row.kind == 61 ? 1 : 4;
    const int32_t a = from + (t > from ? step : -step);
    RunFor(handle, 2);
    const int32_t y = kRefY - kTwinRise;
    // The muzzles follow the moved reference point, while the direction only creeps toward the new
    // aim.
    const int32_t m1 = kRefX + 20 * kPx / 3 + side * kTwinSide, m2 = kRefX + 20 * kPx / 3 - side * kTwinSide;
    // The spread opens the two bases in opposite directions. For the set fan the first bullet of
    // group 1 goes to a + 62 + 32 - 3 = a + 91 and the first of group 2 to a - 62 - 32 + 3 = a -
    // 91.
    const int32_t b1 = a + row.spread_on_first, b2 = a - row.spread_on_first;
    std::vector<Args> want;
    // The leading 61 is a fixed filler that the logged side repeats; the real kind is compared on
    // its own below.
    for (size_t i = 0; i < row.first.size(); ++i)
      want.push_back({61, m1, y, row.term, b1 + row.first[i] + row.s_sign1[i] * s, 0});
    for (size_t i = 0; i < row.second.size(); ++i)
      want.push_back({61, m2, y, row.term, b2 + row.second[i] - row.s_sign1[i] * s, 0});
    std::vector<Args> got;
    for (const Logged& l : OnFrame(sym::FireEnemyBulletChecked, 2)) {
      EXPECT_EQ(l.args[0], static_cast<int32_t>(object_));
      got.push_back({61, l.args[2], l.args[3], l.args[4], l.args[5], l.args[6]});
      EXPECT_EQ(l.args[1], row.kind);
    }
    EXPECT_EQ(got, want);
    // The turned aim is written back to the block, so the next volley turns on from here and not
    // from the starter's aim.
    EXPECT_EQ(BlockWord(handle, 36), a);
    // A trail entry at each muzzle after its group: direction the base, the
    // term base as its value and the record's word +0 (0) last.
    const std::vector<Logged> trail = OnFrame(sym::UnitStepA, 2);
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].args, (Args{static_cast<int32_t>(object_), m1, y, b1, row.term, 0}));
    EXPECT_EQ(trail[1].args, (Args{static_cast<int32_t>(object_), m2, y, b2, row.term, 0}));
  }
}

// Checks the rhythm and the end request for both sweeping shooters. They have no volley count of
// their own here: they go on until the mark in their record is set.
TEST_F(BossMuzzlesTest, SweepingShootersVolleyEveryThirdFrameUntilAskedToEnd) {
  for (const CodeSymbol starter : {sym::SweepingTwinFanStarter, sym::SweepingTwinShotStarter}) {
    SCOPED_TRACE(ThisImage().NameAt(Addr(starter)));
    log_.clear();
    const bool fan = Addr(starter) == Addr(sym::SweepingTwinFanStarter);
    const uint32_t handle = Begin(starter, {7, 1}, true);
    RunFor(handle, 1);
    // Armed on the first frame; only the fan turns the owner to the other
    // player then.
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), fan ? 1u : 0u);
    // Frame 10 lies between the third volley and the one due on frame 11, so the request falls
    // into a wait.
    RunFor(handle, 10);
    EXPECT_EQ(FramesOf(sym::UnitStepA), (std::vector<int>{2, 5, 8}));
    // The request is seen after the next volley, which still fires.
    RequestEnd(handle);
    EXPECT_EQ(RunFor(handle, 20), 11);
    EXPECT_EQ(FramesOf(sym::UnitStepA), (std::vector<int>{2, 5, 8, 11}));
    // With the byte set a fan volley is two groups of six and a shot volley two single bullets;
    // four volleys make 48 and 8.
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), (fan ? 12u : 2u) * 4);
  }
}

// Follows three words of the block: the spread at +80, the phase at +68 and the phase speed at
// +72. Nothing is read from the log, so it need not be cleared.
TEST_F(BossMuzzlesTest, SweepingSpreadClosesAndTheWobbleSpeedsUpAfterwards) {
  struct Row {
    CodeSymbol starter;
    int32_t floor;
    // One a frame from the starting spread: 64 down to 0 takes 64 frames, 88 down to 16 takes 72.
    int closed_on;  // the frame the spread reaches its floor
  };
  for (const Row& row : {Row{sym::SweepingTwinFanStarter, 0, 64}, Row{sym::SweepingTwinShotStarter, 16, 72}}) {
    SCOPED_TRACE(ThisImage().NameAt(Addr(row.starter)));
    const uint32_t handle = Begin(row.starter, {7, 1}, true);
    RunFor(handle, row.closed_on - 1);
    // One frame early the spread is still one above its floor, which pins the exact frame and not
    // just the final value.
    EXPECT_EQ(BlockWord(handle, 80), row.floor + 1);
    RunFor(handle, row.closed_on);
    EXPECT_EQ(BlockWord(handle, 80), row.floor);
    RunFor(handle, row.closed_on + 5);
    EXPECT_EQ(BlockWord(handle, 80), row.floor);
    // The phase turns once every 128 frames at speed 4; the first full turn
    // after the spread has closed makes it 6.
    RunFor(handle, 127);
    EXPECT_EQ(BlockWord(handle, 72), 4);
    EXPECT_EQ(BlockWord(handle, 68), 508);
    RunFor(handle, 128);
    EXPECT_EQ(BlockWord(handle, 68), 0);
    EXPECT_EQ(BlockWord(handle, 72), 6);
    // Frame 2000 leaves room for many more turns of the phase; the speed must have stopped at 16
    // by then.
    RunFor(handle, 2000);
    EXPECT_EQ(BlockWord(handle, 72), 16);
  }
}

// Uses the ramp instead of a constant, so the expected direction is right only if the worker reads
// the entry of its current phase.
TEST_F(BossMuzzlesTest, SweepingWobbleFollowsTheSineOfItsPhase) {
  const uint32_t handle = Begin(sym::SweepingTwinShotStarter, {7, 1}, true);
  RunFor(handle, 2);
  // Frame 2: phase 8, spread 86; the ramp sine's entry 8 is -248000.
  const int32_t s = Wobble(Sin(8));
  const int32_t a = Aim(kRefX, kRefY - kTwinRise);
  EXPECT_EQ(Column(sym::FireEnemyBulletChecked, 5), (std::vector<int32_t>{a + 86 + s, a - 86 - s}));
}

TEST_F(BossMuzzlesTest, SweepingVolleysCountWhenTheServicesFireNothing) {
  // The services may fire nothing (no-fire word, low muzzle): the real
  // checked service runs here, and the trail entries still come.
  UseModuleRoutine(sym::FireEnemyBulletChecked);
  // With this word set the real service fires nothing; the trail entries on frames 2 and 5 then
  // show that the worker keeps its schedule without looking at the outcome.
  SetWord(sym::NoFireWord, 1);
  const uint32_t handle = Begin(sym::SweepingTwinFanStarter, {7, 1}, true);
  RunFor(handle, 5);
  EXPECT_EQ(FramesOf(sym::UnitStepA), (std::vector<int>{2, 5}));
}

// ---- [missile fan] -----------------------------------------------------------------------

TEST_F(BossMuzzlesTest, MissileFanLaunchesAndFiresEveryVolleyThenEnds) {
  // The fields that change from bullet to bullet; position, kind and direction are the same for
  // the whole run and are checked in the loop.
  struct Bullet {
    int frame;
    int32_t term, ways, spacing;
  };
  struct Row {
    const char* name;
    bool players;
    uint32_t variant;
    std::vector<Bullet> bullets;
  };
  // Each volley that fires has one bullet call, and the first and third volleys add a second with
  // one more way and a higher term: 10 more with the byte set, 5 more with it clear. The base term
  // climbs by 2 or by 1 a volley, so the set rows read -20, -18, -16, -14.
  const std::vector<Row> rows = {
      {"set, variant 0",
       true,
       0,
       {{6, -20, 3, 64}, {6, -10, 4, 64}, {9, -18, 3, 64}, {12, -16, 3, 64}, {12, -6, 4, 64}, {15, -14, 3, 64}}},
      {"set, variant 3",
       true,
       3,
       {{6, -20, 6, 64}, {6, -10, 7, 64}, {9, -18, 6, 64}, {12, -16, 6, 64}, {12, -6, 7, 64}, {15, -14, 6, 64}}},
      {"clear, variant 4",
       false,
       4,
       {{6, -36, 5, 104}, {6, -31, 6, 104}, {9, -35, 5, 104}, {12, -34, 5, 104}, {12, -29, 6, 104}, {15, -33, 5, 104}}},
      {"set, variant 5 fires nothing", true, 5, {}},
  };
  SetWord(sym::EmitterShotSpeed, 11);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    const uint32_t handle = Begin(sym::MissileFanVolleyStarter, {4, 1, row.variant}, row.players);
    // Read before the worker runs, as the middle heading around which the missiles scatter.
    const int32_t launch = BlockWord(handle, 36);
    // Taken after the starter, so only the worker's own draws are counted from here.
    const uint32_t seed = Seed();
    // Rubbish on the stack makes a word that the worker fails to fill in the missile's block show
    // up as something other than zero.
    DirtyStack();
    EXPECT_EQ(RunFor(handle, 30), 15);
    // The latched aim of the first volley, from the centre muzzle.
    const int32_t cy = kRefY - kCentreRise;
    const int32_t a = Aim(kRefX, cy);
    std::vector<Bullet> got;
    for (const Logged& l : Of(sym::FireEnemyBullet)) {
      EXPECT_EQ(l.args[1], 19);
      EXPECT_EQ(l.args[2], kRefX);
      EXPECT_EQ(l.args[3], cy);
      EXPECT_EQ(l.args[5], a);
      EXPECT_EQ(l.args[8], 0);
      got.push_back({l.frame, l.args[4], l.args[6], l.args[7]});
    }
    ASSERT_EQ(got.size(), row.bullets.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].frame, row.bullets[i].frame) << i;
      EXPECT_EQ(got[i].term, row.bullets[i].term) << i;
      EXPECT_EQ(got[i].ways, row.bullets[i].ways) << i;
      EXPECT_EQ(got[i].spacing, row.bullets[i].spacing) << i;
    }
    // One missile a volley from the side muzzle, its heading scattered by
    // one draw in steps of 4; the rest of its block zero.
    const int32_t side = (row.variant & 1) != 0 ? 20 * kPx : 36 * kPx;
    HostSeed host{seed};
    const std::vector<Logged> missiles = Of(sym::StartListedObject);
    // The missiles come with every volley, even in the row whose variant fires no bullets.
    ASSERT_EQ(missiles.size(), 4u);
    for (size_t i = 0; i < missiles.size(); ++i) {
      // A draw of 8 keeps the launch heading and a draw of 0 turns it by -32, always in steps of
      // 4.
      const int32_t heading = launch + 4 * (static_cast<int32_t>(host.Int(16)) - 8);
      EXPECT_EQ(missiles[i].frame, 6 + 3 * static_cast<int>(i));
      // Argument 3 is copied from the logged call and so left open. The value 11 - 4 is the shot
      // speed set above less 4.
      EXPECT_EQ(missiles[i].args,
                (Args{194, kRefX + side, kRefY - 44 * kPx, static_cast<int32_t>(missiles[i].args[3]), 0, 0, 0,
                      static_cast<int32_t>(row.variant), heading, 11 - 4, static_cast<int32_t>(object_), 0, 0, 0, 0}));
    }
    // Equal seeds mean exactly one draw for each missile and none for the bullets.
    EXPECT_EQ(Seed(), host.seed);
  }
}

// The single volley is the first and the last at once. It fires only the plain bullet, without the
// second one that the first of four volleys adds in the rows above, and the task ends on that same
// frame.
TEST_F(BossMuzzlesTest, MissileFanWithOneVolleyFiresOneBullet) {
  const uint32_t handle = Begin(sym::MissileFanVolleyStarter, {1, 0, 2}, true);
  EXPECT_EQ(RunFor(handle, 30), 6);
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  ASSERT_EQ(Of(sym::StartListedObject).size(), 1u);
  // Side -1, even variant: 36.0 to the left.
  EXPECT_EQ(Of(sym::StartListedObject)[0].args[1], kRefX - 36 * kPx);
}

// With the byte set the term needs 22 volleys from -20 to 24, with it clear 52 from -36 to 16, the
// latter done on frame 159. The 80 volleys last beyond frame 200, so the block still belongs to a
// living task when it is read.
TEST_F(BossMuzzlesTest, MissileFanTermsClimbToTheirCeilings) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players ? "set" : "clear");
    const uint32_t handle = Begin(sym::MissileFanVolleyStarter, {80, 1, 9}, players);
    RunFor(handle, 200);
    EXPECT_EQ(BlockWord(handle, 44), players ? 24 : 16);
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());  // variant 9 fires nothing
  }
}

// ---- [twin-muzzle volleys] -------------------------------------------------------------------

TEST_F(BossMuzzlesTest, TemplateVolleyMarksEachSideAndRampsItsTerm) {
  // The expected volley frames, one term for each volley and the spacing argument d. Both bullets
  // of a volley share their term.
  struct Row {
    bool players;
    std::vector<int> frames;
    std::vector<int32_t> terms;
    int32_t d;
  };
  for (const Row& row :
       {Row{true, {2, 35, 68, 101}, {-16, -8, 0, 8}, 36}, Row{false, {2, 67, 132}, {-16, -12, -8}, 56}}) {
    SCOPED_TRACE(row.players ? "set" : "clear");
    log_.clear();
    const uint32_t handle = Begin(sym::TwinMuzzleTemplateVolleyStarter, {5, 9}, row.players);
    // The starter draws which muzzle fires first, so the expected order follows from the seed and
    // not from a parameter.
    const int32_t side = StarterSign();
    DirtyStack();
    EXPECT_EQ(RunFor(handle, 300), row.frames.back());
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletKind2), row.frames);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletKind2);
    ASSERT_EQ(shots.size(), 2 * row.frames.size());
    // Aimed from 64.0 above the launch point, fired from the reference
    // point's muzzles: the two bullets run parallel.
    const int32_t a = Aim(kLaunchX, kLaunchY - 64 * kPx);
    for (size_t i = 0; i < shots.size(); ++i) {
      const int32_t muzzle = i % 2 == 0 ? side : -side;
      const Args& g = shots[i].args;
      EXPECT_EQ((Args{g[1], g[2], g[3], g[4], g[5], g[6], g[7]}),
                (Args{77, kRefX + muzzle * kTwinSide, kRefY - kTwinRise, row.terms[i / 2], a, 5, row.d}))
          << i;
      // The template: +8 the side, +12 the caller's word, zero elsewhere.
      for (uint32_t w = 0; w < 18; ++w) {
        // The side in the template is the bullet's place in the pair, not the drawn sign: with a
        // drawn side of -1 the first bullet leaves the left muzzle and still carries 1.
        const int32_t want = w == 2 ? (i % 2 == 0 ? 1 : -1) : w == 3 ? 9 : 0;
        EXPECT_EQ(g[9 + w], want) << i << " word " << w;
      }
    }
    // Trail entries on the first volley only: a round has fewer than five.
    EXPECT_EQ(FramesOf(sym::UnitStepA), (std::vector<int>{2}));
    EXPECT_EQ(Of(sym::UnitStepA).size(), 2u);
    // The second entry belongs to the muzzle that fires second and carries the first volley's term
    // of -16.
    EXPECT_EQ(Of(sym::UnitStepA)[1].args,
              (Args{static_cast<int32_t>(object_), kRefX - side * kTwinSide, kRefY - kTwinRise, a, -16, 0}));
  }
}

// Runs the same fixture once for each library build.
class BossMuzzlesBuildTest : public ::testing::WithParamInterface<const BuildDescriptor*>, public BossMuzzlesTest {
 protected:
  // GetParam is a static member in GoogleTest, so it can be read here while the bases are still
  // being constructed.
  BossMuzzlesBuildTest() : BossMuzzlesTest(*GetParam()) {}
};

// With the byte clear the base library's round is three volleys ramping by
// 4; the others start the template volley with their own starter D, whose
// round is the set byte's four, ramping by 8.
TEST_P(BossMuzzlesBuildTest, TemplateVolleyRampReadsTheByteOnlyInTheBaseLibrary) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const uint32_t handle = Begin(sym::TwinMuzzleTemplateVolleyStarter, {5, 9}, false);
  // Both schedules are over well before frame 300, on frame 132 or 101, so the list of terms is
  // complete.
  RunFor(handle, 300);
  std::vector<int32_t> terms;
  for (const Logged& l : Of(sym::FireEnemyBulletKind2)) terms.push_back(l.args[4]);
  EXPECT_EQ(terms, base ? (std::vector<int32_t>{-16, -16, -12, -12, -8, -8})
                        : (std::vector<int32_t>{-16, -16, -8, -8, 0, 0, 8, 8}));
}

// The other libraries' own fourth sub-task starter hands its task to the
// same template volley: with the byte clear it fires the set byte's four
// volleys, 33 frames apart, its terms ramping by 8.
TEST_P(BossMuzzlesBuildTest, TheCommonFourthSubTaskRunsTheTemplateVolley) {
  // The symbol started below exists only in the other libraries, so the base library has to leave
  // before Begin.
  if (GetParam() == &kSelaRuzareraBuild) GTEST_SKIP() << "the base library has no common sub-task starters";
  log_.clear();
  const uint32_t handle = Begin(sym::SubTaskStartD, {5, 9}, false);
  // The fourth volley comes at 2 + 3 * 33 = 101, and the task ends on that frame.
  EXPECT_EQ(RunFor(handle, 300), 101);
  EXPECT_EQ(FramesOf(sym::FireEnemyBulletKind2), (std::vector<int>{2, 35, 68, 101}));
  std::vector<Args> shots;
  // Keeps kind, term and the two arguments after the direction. The positions are left out; the
  // base library's test above covers them.
  for (const Logged& l : Of(sym::FireEnemyBulletKind2)) shots.push_back({l.args[1], l.args[4], l.args[6], l.args[7]});
  const std::vector<Args> want = {{77, -16, 5, 36}, {77, -16, 5, 36}, {77, -8, 5, 36}, {77, -8, 5, 36},
                                  {77, 0, 5, 36},   {77, 0, 5, 36},   {77, 8, 5, 36},  {77, 8, 5, 36}};
  EXPECT_EQ(shots, want);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BossMuzzlesBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The boss is moved twice a round: before the first volley, which must take new aims, and after
// it, where the remaining volleys must keep them. The volleys of a round are three frames apart
// and the next round begins eight frames after the last.
TEST_F(BossMuzzlesTest, RoundsLatchTheirAimsAndCycleTheirOffsets) {
  struct Row {
    bool players;
    std::vector<int> frames;
    std::vector<int32_t> terms;  // by round
  };
  const std::vector<Row> rows = {
      {true, {2, 5, 8, 11, 19, 22, 25, 28, 36, 39, 42, 45}, {-8, -4, 0}},
      {false, {2, 5, 13, 16, 24, 27}, {-18, -14, -10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.players ? "set" : "clear");
    log_.clear();
    const uint32_t handle = Begin(sym::TwinMuzzleRoundsStarter, {3}, row.players);
    const int32_t side = StarterSign();
    // Four volleys a round with the byte set, two with it clear; three rounds in both.
    const size_t per_round = row.frames.size() / 3;
    std::vector<int32_t> right, left;
    int ended = 0;
    for (int round = 0; round < 3 && ended == 0; ++round) {
      // Each round aims from where the boss is at its first volley; the
      // boss moves after it, and the round keeps its aims.
      const int32_t x = kRefX + round * 10 * kPx;
      SetReference(x, kRefY);
      // Unlike the template volley, each muzzle aims from its own position, so the two directions
      // differ.
      right.push_back(Aim(x + kTwinSide, kRefY - kTwinRise));
      left.push_back(Aim(x - kTwinSide, kRefY - kTwinRise));
      ended = RunFor(handle, row.frames[round * per_round]);
      SetReference(x + 3 * kPx, kRefY);
      // Runs one frame past the round's last volley, so the next move of the boss falls into the
      // pause and cannot touch a volley of this round. In the last round the task ends before that
      // frame.
      if (ended == 0) ended = RunFor(handle, row.frames[round * per_round + per_round - 1] + 1);
    }
    if (ended == 0) ended = RunFor(handle, 100);
    EXPECT_EQ(ended, row.frames.back());
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), row.frames);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 2 * row.frames.size());
    // The first round goes straight at the aim, the second is turned by 32 toward the drawn side
    // and the third by 32 the other way.
    const int32_t offsets[3] = {0, 32 * side, -32 * side};
    for (size_t i = 0; i < shots.size(); ++i) {
      const size_t round = i / 2 / per_round;
      const int32_t aim = (i % 2 == 0 ? right : left)[round];
      const Args& g = shots[i].args;
      EXPECT_EQ((Args{g[1], g[4], g[5], g[6], g[7], g[8]}),
                (Args{61, row.terms[round], aim + offsets[round], 1, 36, 0}))
          << i;
    }
    // A trail entry at both muzzles on each round's first volley.
    std::vector<int> trail_frames;
    for (size_t r = 0; r < 3; ++r) trail_frames.push_back(row.frames[r * per_round]);
    EXPECT_EQ(FramesOf(sym::UnitStepA), trail_frames);
    EXPECT_EQ(Of(sym::UnitStepA).size(), 6u);
  }
}

// The round count is looked at only after a round has been fired, so 0 acts like 1: four volleys
// of two bullets, ending on frame 11.
TEST_F(BossMuzzlesTest, RoundsOfNoneOrOneEndAfterTheFirstRound) {
  for (const uint32_t rounds : {0u, 1u}) {
    SCOPED_TRACE(rounds);
    log_.clear();
    const uint32_t handle = Begin(sym::TwinMuzzleRoundsStarter, {rounds}, true);
    EXPECT_EQ(RunFor(handle, 100), 11);
    EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 8u);
  }
}

// ---- [timed volleys] ---------------------------------------------------------------------------

TEST_F(BossMuzzlesTest, TripleVolleyWithTheByteSetFiresThePairOnAlternateVolleys) {
  const uint32_t handle = Begin(sym::AimedTripleVolleyStarter, {3, 0}, true);
  EXPECT_EQ(RunFor(handle, 200), 60);
  const int32_t cy = kRefY - kCentreRise;
  const int32_t a = Aim(kRefX, cy);
  std::vector<Args> pairs;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    pairs.push_back({l.frame, l.args[4], l.args[5], l.args[6], l.args[7], l.args[8]});
  EXPECT_EQ(pairs,
            (std::vector<Args>{
                {34, -20, a, 18, 7, -1}, {34, -24, a, 17, 7, -1}, {60, -20, a, 18, 7, -1}, {60, -24, a, 17, 7, -1}}));
  EXPECT_EQ(FramesOf(sym::FireEnemyBulletAlt), (std::vector<int>{34, 47, 60}));
  EXPECT_EQ(Of(sym::FireEnemyBulletAlt)[0].args,
            (Args{static_cast<int32_t>(object_), 59, kRefX, cy, -40, a, 5, 4, 3, 30, -2}));
  // The target player changes after every volley: three times.
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
}

// Eight volleys are needed to see the every-fourth rule twice: the extra shot comes with volleys 4
// and 8, on frames 73 and 125.
TEST_F(BossMuzzlesTest, TripleVolleyWithTheByteClearTurnsItsAimAndShootsEveryFourth) {
  const uint32_t handle = Begin(sym::AimedTripleVolleyStarter, {8, 1}, false);
  RunFor(handle, 34);
  const int32_t cy = kRefY - kCentreRise;
  const int32_t first = Aim(kRefX, cy);
  // The boss moves: later volleys turn by one toward the new aim.
  SetReference(kRefX + 30 * kPx, kRefY);
  EXPECT_EQ(RunFor(handle, 200), 34 + 13 * 7);
  const std::vector<int32_t> directions = Column(sym::FireEnemyBulletAlt, 5);
  ASSERT_EQ(directions.size(), 8u);
  // The boss moves far enough that the aim never catches up within the run: one step a volley
  // gives first + 0 up to first + 7.
  for (size_t i = 0; i < directions.size(); ++i) EXPECT_EQ(directions[i], first + static_cast<int32_t>(i)) << i;
  EXPECT_EQ(Of(sym::FireEnemyBulletAlt)[0].args,
            (Args{static_cast<int32_t>(object_), 59, kRefX, cy, -40, first, 4, 4, 3, 40, -2}));
  std::vector<Args> shots;
  for (const Logged& l : Of(sym::FireEnemyBullet))
    shots.push_back({l.frame, l.args[4], l.args[5], l.args[6], l.args[7], l.args[8]});
  // The extra shot uses the direction already turned for its volley, hence + 3 and + 7.
  EXPECT_EQ(shots,
            (std::vector<Args>{{34 + 13 * 3, -30, first + 3, 7, 24, -1}, {34 + 13 * 7, -30, first + 7, 7, 24, -1}}));
}

TEST_F(BossMuzzlesTest, AcceleratingBurstsCloseUpAndWidenTheirThirdShot) {
  struct Row {
    bool players;
    std::vector<Args> shots;  // frame, term, c, d
  };
  // The gap shrinks by 2 with every shot, and after each third shot 8 frames are added. With the
  // byte set that reads 29, 27, 25 + 8, 23, 21, 19 + 8 and so on; with it clear the gaps are 10
  // longer to begin with. The third shot of each burst gains one way a burst: 3, 4, 5 or 1, 2.
  const std::vector<Row> rows = {
      {true,
       {{34, 4, 6, 12},
        {63, 16, 5, 12},
        {90, 0, 3, 6},
        {123, 4, 6, 12},
        {146, 16, 5, 12},
        {167, 0, 4, 6},
        {194, 4, 6, 12},
        {211, 16, 5, 12},
        {226, 0, 5, 6},
        {247, 4, 6, 12}}},
      {false,
       {{34, -15, 3, 36},
        {73, -15, 2, 36},
        {110, -15, 1, 18},
        {153, -15, 3, 36},
        {186, -15, 2, 36},
        {217, -15, 2, 18}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.players ? "set" : "clear");
    log_.clear();
    const uint32_t handle =
        Begin(sym::AcceleratingBurstStarter, {static_cast<uint32_t>(row.shots.size())}, row.players);
    // The shot count is the starter's only parameter, so the task must end on the frame of the
    // last listed shot.
    EXPECT_EQ(RunFor(handle, 400), row.shots.back()[0]);
    std::vector<Args> got;
    for (const Logged& l : Of(sym::FireEnemyBullet)) got.push_back({l.frame, l.args[4], l.args[6], l.args[7]});
    EXPECT_EQ(got, row.shots);
    // Aimed once at arming and at every shot.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), row.shots.size() + 1);
  }
}

// Covers both fixed streams. They differ in whether arming hands the owner's target to the other
// player, and stream B fires half its volleys when the byte is clear.
TEST_F(BossMuzzlesTest, FixedStreamsAimOnceAndAlternateTheirSpreads) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> params;
    bool players;
    bool flips;
    std::vector<Args> shots;  // frame, term, c, d
  };
  // The last parameter is the wait, so volleys are one frame more apart: 5 gives every sixth
  // frame, 2 every third. The ways alternate between two values, except in the last row, where
  // both are 2 and the five volleys halve to two.
  const std::vector<Row> rows = {
      {"stream set",
       sym::FixedAngleStreamStarter,
       {4, 0, 5},
       true,
       true,
       {{34, -28, 18, 12}, {40, -28, 16, 12}, {46, -28, 18, 12}, {52, -28, 16, 12}}},
      {"stream clear",
       sym::FixedAngleStreamStarter,
       {3, 1, 2},
       false,
       true,
       {{34, -32, 11, 24}, {37, -32, 13, 24}, {40, -32, 11, 24}}},
      {"stream B set",
       sym::FixedAngleStreamStarterB,
       {4, 1, 3},
       true,
       false,
       {{34, 0, 4, 32}, {38, 0, 5, 32}, {42, 0, 4, 32}, {46, 0, 5, 32}}},
      {"stream B clear", sym::FixedAngleStreamStarterB, {5, 0, 3}, false, false, {{34, -15, 2, 64}, {38, -15, 2, 64}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    const uint32_t handle = Begin(row.starter, row.params, row.players);
    // Stops right after arming on frame 33 and before the first shot on 34, so the change of
    // target seen here belongs to arming and not to a volley.
    RunFor(handle, 33);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips ? 1u : 0u);
    const int32_t cy = kRefY - kCentreRise;
    const int32_t heading = Aim(kRefX, cy);
    // The boss moves after arming: the muzzle follows, the heading stays.
    SetReference(kRefX + 8 * kPx, kRefY);
    EXPECT_EQ(RunFor(handle, 200), row.shots.back()[0]);
    std::vector<Args> got;
    for (const Logged& l : Of(sym::FireEnemyBullet)) {
      EXPECT_EQ((Args{l.args[1], l.args[2], l.args[3], l.args[5], l.args[8]}),
                (Args{19, kRefX + 8 * kPx, cy, heading, 0}));
      got.push_back({l.frame, l.args[4], l.args[6], l.args[7]});
    }
    EXPECT_EQ(got, row.shots);
    // One aim for the whole stream, in contrast to the accelerating bursts, which aim again at
    // every shot.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 1u);
  }
}

TEST_F(BossMuzzlesTest, TimedVolleysWithoutVolleysKeepReArming) {
  // A volley count of 0 (here one volley halved with the byte clear) arms
  // every 41 frames, never fires and lives on.
  const uint32_t handle = Begin(sym::FixedAngleStreamStarterB, {1, 0, 3}, false);
  // 0 here means that the task was still alive at frame 200, not that it ended early.
  EXPECT_EQ(RunFor(handle, 200), 0);
  EXPECT_TRUE(Alive(handle));
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  // First armed on frame 33 and then every 41 frames; five armings fit into 200 frames, each with
  // its own aim.
  EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), (std::vector<int>{33, 74, 115, 156, 197}));
}

}  // namespace
}  // namespace boss_muzzles_tests
}  // namespace orvane::module
