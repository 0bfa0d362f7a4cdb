// The third composite group's eight attack sub-tasks, frame by frame through
// their entries on the owner's 30-record pool: the starters' blocks and
// draws, the burst schedule, each worker's calls under the player-state
// byte, the firing rule of the requests they make themselves, the part
// routines they start, and tasks without task memory.
#include <algorithm>

#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace attack3c_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

// A sentinel that no table word uses as a real value, so the lookup in the starter test can swap
// it for the drawn bit. The drop case uses -101 in the same way for a drawn table index.
constexpr int32_t kBit = -100;  // a starter's random bit, in a table of words
constexpr int32_t kUnitX = 200 * kPx, kUnitY = 400 * kPx;
// Written to BulletSpeedWord for each test. The twin fans subtract it from their request speed, so
// they expect -5, or 4 - 5 = -1 on the faster side.
constexpr int32_t kSpeedWord = 5;

// Sets up the state the eight tasks read: the manager pointer in the work area, a body at a known
// place, and sine, speed and drop tables with known contents. The tests then work out their
// expected arguments from the same formulas instead of from recorded output.
class Attack3CTest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  explicit Attack3CTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2BSubTaskTest(build) {
    Poke<uint32_t>(area_ + 36, manager_);
    MoveBody(kUnitX, kUnitY);
    // All 512 entries are filled, since a ring's start angle is drawn from the full range 0 to 511
    // and each point also reads the cosine a quarter turn on.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    SetWord(sym::BulletSpeedWord, static_cast<uint32_t>(kSpeedWord));
    for (uint32_t k = 0; k < 30; ++k) Poke<uint16_t>(Addr(sym::Attack3CDropTable) + 2 * k, DropX(k));
  }

  // A sine table whose entries all differ and stay small: 320 or 512 of them
  // reach only a few pixels out.
  static int32_t Sin(uint32_t a) { return 10 * static_cast<int32_t>(a & 511) - 2560; }
  // A full turn is 512 units, so the cosine is the sine 128 entries on. Sin masks its index, so
  // Cos(384) wraps to Sin(0) = -2560.
  static int32_t Cos(uint32_t a) { return Sin(a + 128); }
  // The 30 values run from 7 to 326 and all differ, so a drop made from the wrong table entry
  // gives a wrong x.
  static uint16_t DropX(uint32_t k) { return static_cast<uint16_t>(7 + 11 * k); }
  // Slot records are 84 bytes apart. The tests use a frame counter at +0, x and y at +12 and +16,
  // and an open or closed state at +64.
  uint32_t Slot(uint32_t k) const { return area_ + 6800 + 84 * k; }
  void PlaceSlot(uint32_t k, int32_t x, int32_t y) {
    Poke<int32_t>(Slot(k) + 12, x);
    Poke<int32_t>(Slot(k) + 16, y);
  }
  // Runs up to `frames` frames, fewer when the task ends.
  void RunLive(uint32_t handle, int frames) {
    // Checks the task record before each frame, so a finished task is never run again. The frame
    // count can therefore stop short of the number asked for.
    for (int f = 0; f < frames && Record30(handle) != 0; ++f) Run(handle);
  }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory() {
    // A task must own the block, so a dummy one is started to hold all 399 * 64 units. It stays in
    // the pool, and later allocations fail until that task goes.
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  }
  // The ring point, or any point `distance` out along `angle`.
  static std::pair<int32_t, int32_t> Out(int32_t x, int32_t y, int32_t distance, int32_t angle) {
    // Adds the sine to x and the cosine to y. At angle 256 the sine is 0 and the cosine is
    // Sin(384) = 1280, so x stays and y grows by 1280 * distance. The cast lets a negative angle
    // wrap correctly, because 2^32 is a multiple of 512.
    return {x + distance * Sin(static_cast<uint32_t>(angle)), y + distance * Cos(static_cast<uint32_t>(angle))};
  }
  // The words a copied template carries: the owner and `words` (from +4 on),
  // the rest zero.
  Args TemplateWords(std::vector<int32_t> words) const {
    // A template is 18 words long. For example {1, 1, 16, 3, -1} gives the owner, those five words
    // and twelve zeros, so the comparison also proves that the remaining words are zero.
    Args out = {Owner()};
    out.insert(out.end(), words.begin(), words.end());
    out.resize(18, 0);
    return out;
  }
  // A logged template copy's words.
  static Args Copied(const Args& row) { return Args(row.begin() + 2, row.end()); }
};

// ---- [starters] ----------------------------------------------------------------

struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players;
  // The number of random draws the starter is expected to make, handed to LaunchStarter.
  int draws;
  // Pairs of a byte offset in the task block and the value expected there. Offsets not listed are
  // not checked, so the byte-clear cases can name just a few words.
  std::vector<std::pair<uint32_t, int32_t>> words;
};

// Several words follow the launch parameters. In the wing cases the parameters 7, 4, -3 and 9 land
// as the first delay (+0), the burst count (+24), part of the speed (+44) and the pause (+4). The
// speed is 8 - 3 = 5 with the byte set and -4 - 3 = -7 with it clear.
TEST_F(Attack3CTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  const auto p = [](int32_t v) { return static_cast<uint32_t>(v); };
  const std::vector<StarterCase> cases = {
      {"ring", sym::AttackTask3CRingStarter, sym::AttackTask3CRingWorker, {}, true, 0, {{0, 0}, {4, 0}}},
      {"twin fan, byte set",
       sym::AttackTask3CTwinFanStarter,
       sym::AttackTask3CTwinFanWorker,
       {3},
       true,
       1,
       {{0, 0},
        {4, 2},
        {8, 0},
        {12, 1},
        {16, 0},
        {20, 4},
        {24, 3},
        {44, 40},
        {48, 0},
        {52, 0},
        {60, kBit},
        {64, 2},
        {68, 0},
        {72, 12},
        {76, 24}}},
      {"twin fan, byte clear",
       sym::AttackTask3CTwinFanStarter,
       sym::AttackTask3CTwinFanWorker,
       {2},
       false,
       1,
       {{20, 2}, {24, 2}, {72, 8}, {76, 40}}},
      {"aimed burst, byte set",
       sym::AttackTask3CAimedBurstStarter,
       sym::AttackTask3CAimedBurstWorker,
       {},
       true,
       0,
       {{0, 0},
        {4, 28},
        {8, 0},
        {12, 2},
        {16, 0},
        {20, 6},
        {24, 3},
        {32, 256},
        {36, 19},
        {40, 0},
        {44, 0},
        {56, 0},
        {60, 3}}},
      {"aimed burst, byte clear",
       sym::AttackTask3CAimedBurstStarter,
       sym::AttackTask3CAimedBurstWorker,
       {},
       false,
       0,
       {{4, 52}, {12, 4}, {20, 3}, {40, -12}, {44, -12}, {60, 1}}},
      {"tracking fan, byte set",
       sym::AttackTask3CTrackingFanStarter,
       sym::AttackTask3CTrackingFanWorker,
       {5, 3},
       true,
       0,
       {{0, 0}, {4, 0}, {8, 0}, {12, 3}, {16, 0}, {20, 5}, {24, 8}, {32, 19}, {36, -8}, {40, -8}}},
      {"tracking fan, byte clear",
       sym::AttackTask3CTrackingFanStarter,
       sym::AttackTask3CTrackingFanWorker,
       {5, 3},
       false,
       0,
       {{36, -17}, {40, -17}}},
      {"drop",
       sym::AttackTask3CDropStarter,
       sym::AttackTask3CDropWorker,
       {0},
       true,
       1,
       {{0, 32}, {4, 3}, {16, 100}, {52, -101}}},
      {"drop, longer",
       sym::AttackTask3CDropStarter,
       sym::AttackTask3CDropWorker,
       {1},
       false,
       1,
       {{0, 32}, {4, 2}, {16, 184}}},
      {"wing, byte set",
       sym::AttackTask3CWingStarter,
       sym::AttackTask3CWingWorker,
       {7, 4, p(-3), 9},
       true,
       1,
       {{0, 7},
        {4, 9},
        {8, 0},
        {12, 2},
        {16, 0},
        {20, 5},
        {24, 4},
        {40, 18},
        {44, 5},
        {48, 5},
        {56, kBit},
        {60, 2},
        {68, 0}}},
      {"wing, byte clear",
       sym::AttackTask3CWingStarter,
       sym::AttackTask3CWingWorker,
       {7, 4, p(-3), 9},
       false,
       1,
       {{20, 3}, {44, -7}, {48, -7}}},
      {"turret, byte set",
       sym::AttackTask3CTurretStarter,
       sym::AttackTask3CTurretWorker,
       {},
       true,
       1,
       {{0, 64},
        {4, 4},
        {16, 12},
        {20, 12},
        {24, 0},
        {28, 64},
        {32, 6},
        {36, 4},
        {44, 256},
        {48, 0},
        {52, 0},
        {56, 19},
        {60, 12},
        {64, 48},
        {68, 0},
        {72, 0},
        {80, kBit}}},
      {"turret, byte clear",
       sym::AttackTask3CTurretStarter,
       sym::AttackTask3CTurretWorker,
       {},
       false,
       1,
       {{28, 80}, {32, 22}, {60, -8}, {64, 32}}},
      {"sweep, byte set, side 0",
       sym::AttackTask3CSweepStarter,
       sym::AttackTask3CSweepWorker,
       {0},
       true,
       0,
       {{0, 64},
        {4, 4},
        {8, 2},
        {12, 3},
        {16, 60},
        {24, 96},
        {28, 12},
        {32, 64},
        {36, 3},
        {48, 216},
        {52, 1},
        {56, 19},
        {60, 4},
        {64, 128}}},
      {"sweep, byte clear, other side",
       sym::AttackTask3CSweepStarter,
       sym::AttackTask3CSweepWorker,
       {1},
       false,
       0,
       {{16, 36}, {48, 296}, {52, -1}, {60, -11}, {64, 80}}},
  };
  for (const StarterCase& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, k.players, 0, k.draws);
    // Replays the draw from the seed the starter begins with, so the expected random word is
    // computed and not hard-coded. Cases without a draw never look at the result.
    HostSeed drawn{kStarterSeed};
    const uint32_t upper = drawn.Next();
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      // Resolves the two sentinels from the same draw: its remainder by 2 is the side or row bit,
      // its remainder by 30 an index into the 30-entry drop table.
      const int32_t want = value == kBit   ? static_cast<int32_t>(upper % 2)
                           : value == -101 ? static_cast<int32_t>(upper % 30)
                                           : value;
      EXPECT_EQ(BlockWord(handle, offset), want);
    }
  }
}

// The sweep runs here with side 1 and the byte set and still starts at angle 296, which shows that
// the start angle follows the side parameter and not the player-state byte.
TEST_F(Attack3CTest, TurretStartersSetTheTurretAndOpenAClosedSlot) {
  struct Case {
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int32_t angle, mode;
    int draws;
  };
  for (const Case& k : {Case{sym::AttackTask3CTurretStarter, sym::AttackTask3CTurretWorker, {}, 256, 2, 1},
                        Case{sym::AttackTask3CSweepStarter, sym::AttackTask3CSweepWorker, {1}, 296, 4, 0}}) {
    // The opener task is expected for slot states 0 and 2. States 1 and 3 must start nothing in
    // the other task pool.
    for (const auto& [state, opens] :
         std::vector<std::pair<int32_t, bool>>{{0, true}, {1, false}, {2, true}, {3, false}}) {
      SCOPED_TRACE(state);
      // Empties the pool before each state, or an opener left from the state before would be
      // counted again.
      Call<uint32_t>(sym::KillAllTasks20, manager_);
      Poke<int32_t>(Slot(0) + 64, state);
      LaunchStarter(k.starter, k.worker, k.params, true, 1, k.draws);
      // The starter itself publishes the angle and the mode in the work area, before any worker
      // frame. The mode is 2 for the turret and 4 for the sweep; the workers change it to 1 once
      // they run.
      EXPECT_EQ(Peek<int32_t>(area_ + 76), k.angle);
      EXPECT_EQ(Peek<int32_t>(area_ + 80), k.mode);
      const std::vector<uint32_t> want =
          opens ? std::vector<uint32_t>{Addr(sym::PartSlot0Opener)} : std::vector<uint32_t>{};
      EXPECT_EQ(Pool20Routines(), want);
    }
  }
}

// Without task memory a starter ends its task and leaves the owner, the
// seed and the work area alone; a worker without a block ends too.
TEST_F(Attack3CTest, TasksWithoutTaskMemoryEndAndWriteNothing) {
  const std::vector<std::pair<CodeSymbol, CodeSymbol>> pairs = {
      {sym::AttackTask3CRingStarter, sym::AttackTask3CRingWorker},
      {sym::AttackTask3CTwinFanStarter, sym::AttackTask3CTwinFanWorker},
      {sym::AttackTask3CAimedBurstStarter, sym::AttackTask3CAimedBurstWorker},
      {sym::AttackTask3CTrackingFanStarter, sym::AttackTask3CTrackingFanWorker},
      {sym::AttackTask3CDropStarter, sym::AttackTask3CDropWorker},
      {sym::AttackTask3CWingStarter, sym::AttackTask3CWingWorker},
      {sym::AttackTask3CTurretStarter, sym::AttackTask3CTurretWorker},
      {sym::AttackTask3CSweepStarter, sym::AttackTask3CSweepWorker},
  };
  FillTaskMemory();
  SetSeed(99);
  // The values 7 and 8 differ from every angle and mode the turret and sweep starters store (256
  // and 2, 296 and 4), so a stray write would show.
  Poke<int32_t>(area_ + 76, 7);
  Poke<int32_t>(area_ + 80, 8);
  for (const auto& [starter, worker] : pairs) {
    for (const CodeSymbol routine : {starter, worker}) {
      // Four parameters cover the widest starter, the wing, and are passed to all of them. Workers
      // are launched directly here, which leaves them without the block a starter would have given
      // them.
      const uint32_t handle = Launch(routine, {1, 1, 1, 1});
      EXPECT_EQ(starter_result_, 0u);
      EXPECT_EQ(Record30(handle), 0u);
    }
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  EXPECT_EQ(Seed(), 99u);
  EXPECT_EQ(Peek<int32_t>(area_ + 76), 7);
  EXPECT_EQ(Peek<int32_t>(area_ + 80), 8);
  EXPECT_TRUE(Pool20Routines().empty());
  EXPECT_TRUE(log_.empty());
}

// ---- [the burst schedule] ----------------------------------------------------------

// The four burst pairs share the schedule: a burst starts when the pause runs
// out, a volley comes every (reload + 1) frames, and the pause after a burst
// is the one loaded as it started.
TEST_F(Attack3CTest, BurstPairsPauseAndFireOnTheSharedSchedule) {
  struct Case {
    const char* name;
    CodeSymbol starter, fires;
    std::vector<uint32_t> params;
    bool players;
    // The frames, counted from the launch, on which volleys are expected. From the last volley of
    // one burst to the first of the next it takes one volley period plus the pause plus 1: for the
    // aimed burst 17 + 3 + 28 + 1 = 49, for the twin fan 4 + 2 + 2 + 1 = 9.
    std::vector<int> frames;
  };
  const std::vector<Case> cases = {
      // Pause 28, a volley every 3 frames, 6 a burst; the second burst's
      // pause is still 28, and its first volley waits for the volley
      // countdown left by the first burst.
      {"aimed burst",
       sym::AttackTask3CAimedBurstStarter,
       sym::FireEnemyBullet,
       {},
       true,
       {2, 5, 8, 11, 14, 17, 49, 52, 55, 58, 61, 64}},
      // One burst of 3 volleys, every 4 frames.
      {"tracking fan", sym::AttackTask3CTrackingFanStarter, sym::FireEnemyBullet, {3, 3}, true, {2, 6, 10}},
      // Pause 2, every 2 frames; 2 volleys, then 3 (byte clear).
      {"twin fan", sym::AttackTask3CTwinFanStarter, sym::AllocBullet, {2}, false, {2, 4, 9, 11, 13}},
      // A first delay of 4 frames, then pause 6; 3, 3, then 4 volleys.
      {"wing",
       sym::AttackTask3CWingStarter,
       sym::FireEnemyBulletChecked,
       {4, 3, 0, 6},
       false,
       {6, 9, 12, 22, 25, 28, 38, 41, 44, 47}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    // Removes the task of the case before, since most of these workers go on past the frames
    // compared here.
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter, k.params);
    RunLive(handle, k.frames.back() + 1);
    std::vector<int> frames = FramesOf(k.fires);
    // The list is shortened but never padded: volleys past the expected ones are not compared,
    // while a missing one still fails.
    frames.resize(std::min(frames.size(), k.frames.size()));
    EXPECT_EQ(frames, k.frames);
  }
}

// ---- [aimed bursts] -------------------------------------------------------------

TEST_F(Attack3CTest, AimedBurstLatchesItsAimAndRampsUpEveryThirdBurst) {
  const uint32_t handle = Launch(sym::AttackTask3CAimedBurstStarter);
  const int32_t y = kUnitY - 104 * kPx;
  RunLive(handle, 2);
  ASSERT_EQ(On(sym::FireEnemyBullet, 2).size(), 1u);
  // The muzzle lies 104 pixels above the unit. The arguments are owner, bullet kind 19, position,
  // speed, aim, ways, spacing 28 and a last word of -1.
  EXPECT_EQ(On(sym::FireEnemyBullet, 2)[0], (Args{Owner(), 19, kUnitX, y, 0, Aim(kUnitX, y), 3, 28, -1}));
  // The unit moves: the rest of the burst keeps the first aim.
  MoveBody(kUnitX + 9 * kPx, kUnitY);
  RunLive(handle, 3);
  EXPECT_EQ(On(sym::FireEnemyBullet, 5)[0][5], Aim(kUnitX, y));
  // The aim routine is still called on later volleys, and with the moved muzzle, but its result
  // does not reach the request. Dropping the call would change the log even though the bullets
  // stay the same.
  EXPECT_EQ(On(sym::AimAtTargetPlayer, 5)[0], (Args{Owner(), kUnitX + 9 * kPx, y}));

  // Per burst: volleys, ways and speed.
  struct Burst {
    size_t volleys;
    int32_t ways, speed;
  };
  // Groups the logged volleys of one run into bursts, taking ways and speed from the first volley
  // of each and counting the rest.
  const auto bursts = [&](bool players) {
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    const uint32_t h = Launch(sym::AttackTask3CAimedBurstStarter);
    RunLive(h, 800);
    std::vector<Burst> out;
    // Far enough before frame 0 that the first volley, on frame 2, opens the first burst.
    int last = -100;
    for (const Logged& l : Of(sym::FireEnemyBullet)) {
      // Volleys inside a burst are 3 frames apart with the byte set and 5 with it clear, and the
      // pauses are much longer, so a gap above 5 marks a new burst.
      if (l.frame - last > 5) out.push_back({0, l.args[6], l.args[4]});
      ++out.back().volleys;
      last = l.frame;
    }
    return out;
  };
  const std::vector<Burst> set = bursts(true);
  ASSERT_GE(set.size(), 7u);
  // The speed rises by 2 with each burst and the ways by 2 after every third. The volleys drop
  // from 6 to 5 at the first such step and stay there at the second.
  const std::vector<Burst> want_set = {{6, 3, 0}, {6, 3, 2}, {6, 3, 4}, {5, 5, 6}, {5, 5, 8}, {5, 5, 10}, {5, 7, 12}};
  for (size_t i = 0; i < want_set.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set[i].volleys, want_set[i].volleys);
    EXPECT_EQ(set[i].ways, want_set[i].ways);
    EXPECT_EQ(set[i].speed, want_set[i].speed);
  }
  const std::vector<Burst> clear = bursts(false);
  ASSERT_GE(clear.size(), 7u);
  // With the byte clear the speed rises by 1 a burst. Here the volleys grow along with the ways,
  // 3, 4 and then 5.
  const std::vector<Burst> want_clear = {{3, 1, -12}, {3, 1, -11}, {3, 1, -10}, {4, 3, -9},
                                         {4, 3, -8},  {4, 3, -7},  {5, 5, -6}};
  for (size_t i = 0; i < want_clear.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clear[i].volleys, want_clear[i].volleys);
    EXPECT_EQ(clear[i].ways, want_clear[i].ways);
    EXPECT_EQ(clear[i].speed, want_clear[i].speed);
  }
  EXPECT_EQ(Of(sym::FireEnemyBullet).back().args[7], 36);
}

TEST_F(Attack3CTest, AimedBurstEndsAfterTheBurstInWhichItsTaskWordIsSet) {
  const uint32_t handle = Launch(sym::AttackTask3CAimedBurstStarter);
  RunLive(handle, 60);
  EXPECT_NE(Record30(handle), 0u);
  // Marked in the middle of the second burst, which runs from frame 49. The mark must not cut that
  // burst short.
  Call<uint32_t>(sym::MarkTask30, manager_, handle);
  // The second burst's last volley comes on frame 64.
  EXPECT_EQ(RunUntilGone(handle), 64);
}

// ---- [tracking fans] -----------------------------------------------------------------

TEST_F(Attack3CTest, TrackingFanTurnsOneUnitAVolleyAndEndsAfterOneBurst) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    MoveBody(kUnitX, kUnitY);
    const int32_t y = kUnitY - 104 * kPx;
    const int32_t first = Aim(kUnitX, y);
    const uint32_t handle = Launch(sym::AttackTask3CTrackingFanStarter, {3, 1});
    RunLive(handle, 2);
    MoveBody(kUnitX + 20 * kPx, kUnitY);  // the target now lies 60 units further round
    // With parameters 3 and 1 there are three volleys, one every 2 frames: 2, 4 and 6. The task
    // goes on the frame of its last volley, without a closing pause.
    EXPECT_EQ(RunUntilGone(handle), 6);
    // The speed climbs by a fixed amount each volley: -8, -5, -2 with the byte set and -17, -16,
    // -15 with it clear.
    const int32_t speed = players ? -8 : -17, rise = players ? 3 : 1;
    const int32_t ways = players ? 15 : 9, spacing = players ? 16 : 32;
    EXPECT_EQ(On(sym::FireEnemyBullet, 2),
              (std::vector<Args>{{Owner(), 19, kUnitX, y, speed, first, ways, spacing, 0}}));
    // The position follows the moved unit at once, while the aim goes from first to first + 1,
    // although the target is 60 units off.
    EXPECT_EQ(On(sym::FireEnemyBullet, 4)[0],
              (Args{Owner(), 19, kUnitX + 20 * kPx, y, speed + rise, first + 1, ways, spacing, 0}));
    EXPECT_EQ(On(sym::FireEnemyBullet, 6)[0][4], speed + 2 * rise);
    EXPECT_EQ(On(sym::FireEnemyBullet, 6)[0][5], first + 2);
  }
}

// ---- [drops] ---------------------------------------------------------------------

TEST_F(Attack3CTest, DropsWalkTheTableFromARandomEntryAlongTheTopEdge) {
  for (const uint32_t longer : {0u, 1u}) {
    SCOPED_TRACE(longer);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(kStarterSeed);
    HostSeed drawn{kStarterSeed};
    const uint32_t start = drawn.Next() % 30;
    DirtyStack();
    const uint32_t handle = Launch(sym::AttackTask3CDropStarter, {longer});
    const int reload = longer ? 3 : 4, drops = longer ? 184 : 100;
    // A start delay of 32 puts the first drop on frame 33, and the task ends with its last drop.
    // That gives 33 + 99 * 4 = 429 for the short form and 33 + 183 * 3 = 582 for the longer one.
    EXPECT_EQ(RunUntilGone(handle), 33 + (drops - 1) * reload);
    const std::vector<Logged> spawned = Of(sym::StartListedObject);
    ASSERT_EQ(spawned.size(), static_cast<size_t>(drops));
    // Checking 32 drops is enough to pass the end of the 30-entry table, so the wrap back to its
    // start is covered from any starting entry.
    for (int i = 0; i < 32; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(spawned[i].frame, 33 + i * reload);
      const int32_t x = DropX((start + static_cast<uint32_t>(i)) % 30) * kPx;
      // The fourth argument is copied from the log because the test does not predict it. The 11
      // words after it must be zero except the fourth, which holds the work area.
      Args want = {161, x, 0, static_cast<int32_t>(spawned[i].args[3])};
      std::vector<int32_t> block(11, 0);
      block[3] = static_cast<int32_t>(area_);
      want.insert(want.end(), block.begin(), block.end());
      EXPECT_EQ(spawned[i].args, want);
    }
  }
}

// ---- [rings] ---------------------------------------------------------------------

TEST_F(Attack3CTest, RingsFireInTheSlotsLastPhaseOnEverySecondFrame) {
  struct Case {
    int32_t frame;
    bool fires;
  };
  // The ring fires while the slot's frame, as a signed remainder by 512, is 496 or more: 1008
  // leaves 496 and fires. Negative counters must stay silent. A bit mask in place of the remainder
  // would turn -1 into 511 and fire.
  for (const Case& k : {Case{495, false}, Case{496, true}, Case{511, true}, Case{512, false}, Case{1008, true},
                        Case{-1, false}, Case{-496, false}}) {
    SCOPED_TRACE(k.frame);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(false);
    PlaceSlot(3, 0, 300 * kPx);
    Poke<int32_t>(Slot(3), k.frame);
    // Slot 4 also feeds the ring task, so its frame is held at 0 to keep it out of the result.
    Poke<int32_t>(Slot(4), 0);
    const uint32_t handle = Launch(sym::AttackTask3CRingStarter);
    RunLive(handle, 3);
    const std::vector<int> want = k.fires ? std::vector<int>{1, 3} : std::vector<int>{};
    EXPECT_EQ(FramesOf(sym::AllocBullet), want);
  }
}

TEST_F(Attack3CTest, RingsAreEightRequestsWithTheByteClearAndSixtyFourFansWithItSet) {
  PlaceSlot(3, 100 * kPx, 500 * kPx);
  PlaceSlot(4, 300 * kPx, 600 * kPx);
  Poke<int32_t>(Slot(3), 500);
  Poke<int32_t>(Slot(4), 500);
  SetSeed(kStarterSeed);
  HostSeed drawn{kStarterSeed};
  SetPlayers(false);
  const uint32_t handle = Launch(sym::AttackTask3CRingStarter);
  Run(handle);
  const std::vector<Args> made = On(sym::AllocBullet, 1);
  ASSERT_EQ(made.size(), 16u);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    // Each slot makes its own draw, slot 3 first, so the order in which the slots are visited
    // decides which start angle each one gets.
    const int32_t start = static_cast<int32_t>(drawn.Next() & 511);
    const int32_t cx = slot == 0 ? 100 * kPx : 300 * kPx, cy = (slot == 0 ? 500 : 600) * kPx - 16 * kPx;
    for (int32_t n = 0; n < 8; ++n) {
      SCOPED_TRACE(n);
      // Eight angles in four pairs: the pairs are 128 apart and the second of a pair is 64 further
      // on. For n = 3 this is start + 128 + 64 = start + 192.
      const int32_t angle = start + 128 * (n / 2) + 64 * (n % 2);
      const auto [x, y] = Out(cx, cy, 320, angle);
      // The angle is kept to 16 bits and not folded into 0 to 511. A start of 500 with n = 7 gives
      // 948, and that is the value sent.
      EXPECT_EQ(made[8 * slot + n], (Args{37, x, y, n % 2 ? -38 : -35, angle & 0xFFFF}));
    }
  }
  // The template is the owner alone.
  EXPECT_EQ(On(sym::CopyBulletTemplate, 1)[0][0], static_cast<int32_t>(bullet_entry_));
  // Copied drops the first two logged arguments, the first of which is the bullet entry checked
  // above, and leaves the 18 template words.
  EXPECT_EQ(Copied(On(sym::CopyBulletTemplate, 1)[0]), TemplateWords({}));
  EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, 2));

  log_.clear();
  SetPlayers(true);
  Run(handle);  // latched
  Run(handle);
  const std::vector<Args> fans = On(sym::FireEnemyBulletVariant5, 3);
  ASSERT_EQ(fans.size(), 128u);
  // The third draw of the run belongs to slot 3 on frame 3. The host seed carries on from the two
  // draws of frame 1, so this line depends on the loop above having taken exactly two.
  const int32_t start = static_cast<int32_t>(drawn.Next() & 511);
  const auto [x, y] = Out(100 * kPx, 484 * kPx, 320, start + 16);
  // Fans come in pairs from one ring point: numbers 2 and 3 share the point at start + 16, and the
  // second is turned 8 units further and sent at -35, not -30. The centre is again 16 pixels above
  // the slot, 500 - 16 = 484.
  EXPECT_EQ(fans[2], (Args{Owner(), 37, x, y, -30, start + 16, 2, -1, 0}));
  EXPECT_EQ(fans[3], (Args{Owner(), 37, x, y, -35, start + 24, 2, -1, 0}));
  EXPECT_TRUE(On(sym::AllocBullet, 3).empty());
}

// The requests the family makes itself keep the firing rule and skip a
// request the pool can't make.
TEST_F(Attack3CTest, DirectRequestsKeepTheFiringRule) {
  struct Case {
    const char* name;
    bool players;
    uint32_t no_fire;
    int32_t slot_y;
    bool full;
    // The requests made and the templates copied are counted apart. With a full pool the task
    // still asks eight times, but it must not copy into an entry it did not get.
    size_t made, copied;
  };
  for (const Case& k :
       {Case{"low, byte clear", false, 0, 300 * kPx, false, 8, 8},
        Case{"high, byte clear", false, 0, 100 * kPx, false, 0, 0},
        Case{"no-fire word", false, 1, 300 * kPx, false, 0, 0}, Case{"pool full", false, 0, 300 * kPx, true, 8, 0}}) {
    SCOPED_TRACE(k.name);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    SetWord(sym::NoFireTimer, k.no_fire);
    // Set on every pass, so that neither a full pool nor the no-fire word carries over into
    // another case.
    pool_full_ = k.full;
    PlaceSlot(3, 0, k.slot_y);
    Poke<int32_t>(Slot(3), 496);
    Poke<int32_t>(Slot(4), 0);
    Run(Launch(sym::AttackTask3CRingStarter));
    EXPECT_EQ(Of(sym::AllocBullet).size(), k.made);
    EXPECT_EQ(Of(sym::CopyBulletTemplate).size(), k.copied);
  }
}

// ---- [twin fans] -----------------------------------------------------------------

TEST_F(Attack3CTest, TwinFanSweepsFromTheAimsOfItsFirstVolley) {
  struct Case {
    bool players;
    int32_t direction;
    int32_t speed, reload;
  };
  constexpr int32_t kShift = 30 * kPx;
  for (const Case& k : {Case{true, 0, -kSpeedWord, 1}, Case{true, 1, -kSpeedWord, 1}, Case{false, 0, -kSpeedWord, 3},
                        Case{false, 1, 4 - kSpeedWord, 3}}) {
    SCOPED_TRACE(k.players * 2 + k.direction);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    MoveBody(kUnitX, kUnitY);
    // The shift in the work area moves the guns vertically: each sits 160 pixels above the unit
    // plus this shift, and 40 pixels to its side.
    Poke<int32_t>(area_ + 16, kShift);
    const uint32_t handle = Launch(sym::AttackTask3CTwinFanStarter, {2});
    // Overwrites the drawn direction before the first worker frame, so both directions are tested
    // whatever the seed gives.
    Poke<int32_t>(Block(handle) + 60, k.direction);
    RunLive(handle, 2);
    const int32_t left = kUnitX - 40 * kPx, right = kUnitX + 40 * kPx, y = kUnitY + kShift - 160 * kPx;
    const int32_t n = k.players ? 12 : 8, s = k.players ? 24 : 40;
    const int32_t left_aim = Aim(left, y), right_aim = Aim(right, y);
    // Builds one volley in request order, the whole left gun and then the right. With 12 bullets
    // spaced 24 apart the offsets from the aim run from -144 to +120: the integer half makes an
    // even fan lean to one side.
    const auto fan = [&](int32_t sweep, int32_t x_shift, int32_t count, int32_t spacing) {
      std::vector<Args> out;
      const int32_t turn = k.direction ? -sweep : sweep;
      for (const auto& [x, aim] : {std::pair<int32_t, int32_t>{left, left_aim}, {right, right_aim}}) {
        for (int32_t j = 0; j < count; ++j) {
          out.push_back({40, x + x_shift, y, k.speed, (aim - spacing * (count / 2) + j * spacing + turn) & 0xFFFF});
        }
      }
      return out;
    };
    EXPECT_EQ(On(sym::AllocBullet, 2), fan(0, 0, n, s));
    // The reload is also written into the template, as 1 with the byte set and 3 with it clear,
    // after the constants 1, 1 and 16.
    EXPECT_EQ(Copied(On(sym::CopyBulletTemplate, 2)[0]), TemplateWords({1, 1, 16, k.reload, -1}));
    // The unit moves: the guns follow, their aims stay.
    MoveBody(kUnitX + 8 * kPx, kUnitY);
    RunLive(handle, 2);
    EXPECT_EQ(On(sym::AllocBullet, 4), fan(1, 8 * kPx, n, s));
    // The second burst: one more bullet a gun, the step one narrower, the
    // sweep the other way round from 0.
    const int volleys = k.players ? 4 : 2;
    // Four frames have run, so this reaches frame 2 * volleys + 7. The second burst starts on
    // frame 2 * volleys + 5, which is 13 with the byte set and 9 with it clear, so its opening
    // volley is in the log.
    RunLive(handle, 2 * volleys + 3);
    const std::vector<int> frames = FramesOf(sym::AllocBullet);
    ASSERT_GT(frames.size(), static_cast<size_t>(volleys));
    // The log gives each firing frame once, so the index equal to the first burst's volley count
    // is the second burst's first frame.
    const int first = frames[static_cast<size_t>(volleys)];
    std::vector<Args> second = On(sym::AllocBullet, first);
    ASSERT_EQ(second.size(), static_cast<size_t>(2 * (n + 1)));
    // With the byte set this is 13 bullets 23 apart, so the first lies 23 * 6 = 138 below the left
    // aim. No sweep term is added, as the turn starts again from 0.
    EXPECT_EQ(second[0][4], (left_aim - (s - 1) * ((n + 1) / 2)) & 0xFFFF);
    // With the byte clear the speed depends on the direction, so reversing the sweep swaps -5 and
    // -1. With the byte set it stays at -5.
    EXPECT_EQ(second[0][3], k.players ? -kSpeedWord : (k.direction ? -kSpeedWord : 4 - kSpeedWord));
    // The second burst is longer by two volleys with the byte set and by one with it clear, and
    // the task ends on its last volley: 13 + 2 * 5 = 23 and 9 + 2 * 2 = 13.
    EXPECT_EQ(RunUntilGone(handle), first + 2 * (volleys + (k.players ? 2 : 1) - 1));
  }
}

// The common build's unit burst is the twin fan with the set byte's values
// whatever the byte holds: its starter installs it, its requests go out at
// any height, held only by the no-fire word, and each burst is two volleys
// longer than the last.
class Attack3CCommonTest : public Attack3CTest {
 protected:
  // The build is the one difference from the base fixture. Tables, body and work area are set up
  // the same way.
  Attack3CCommonTest() : Attack3CTest(kSelaNormalBuild) {}
};

TEST_F(Attack3CCommonTest, UnitBurstFiresTheSetBytesFansAtAnyHeightUnlessHeld) {
  struct Case {
    const char* name;
    bool players;
    int32_t direction;
    int32_t unit_y;
    uint32_t no_fire;
    size_t first_volley;
  };
  for (const Case& k : {Case{"byte set", true, 0, 400 * kPx, 0, 24}, Case{"byte clear, turned", false, 1, 400 * kPx, 0, 24},
                        Case{"above the firing line", false, 0, 100 * kPx, 0, 24},
                        Case{"no-fire word", true, 0, 400 * kPx, 1, 0}}) {
    SCOPED_TRACE(k.name);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    SetWord(sym::NoFireTimer, k.no_fire);
    MoveBody(kUnitX, k.unit_y);
    Poke<int32_t>(area_ + 16, 0);
    const uint32_t handle = Launch(sym::StartUnitBurstTask, {2});
    // After the launch the task record must already point at the worker, because the starter
    // switches its own task over and does not start a second one.
    ASSERT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::UnitBurstTask));
    Poke<int32_t>(Block(handle) + 60, k.direction);
    RunLive(handle, 2);
    const std::vector<Args> volley = On(sym::AllocBullet, 2);
    ASSERT_EQ(volley.size(), k.first_volley);
    // With the no-fire word set there is no volley to compare, so the case ends once the empty log
    // is confirmed.
    if (k.first_volley == 0) continue;
    const int32_t left = kUnitX - 40 * kPx, y = k.unit_y - 160 * kPx;
    const int32_t left_aim = Aim(left, y);
    EXPECT_EQ(volley[0], (Args{40, left, y, -kSpeedWord, (left_aim - 24 * 6) & 0xFFFF}));
    EXPECT_EQ(volley[1][4], (left_aim - 24 * 5) & 0xFFFF);
    EXPECT_EQ(Copied(On(sym::CopyBulletTemplate, 2)[0]), TemplateWords({1, 1, 16, 1, -1}));
    // Four volleys to the first burst, then the second burst's six.
    RunLive(handle, 2 * 4 + 3);
    const std::vector<int> frames = FramesOf(sym::AllocBullet);
    ASSERT_GT(frames.size(), 4u);
    // Thirteen bullets from each of two guns, one more a gun than the 24 of the first burst, with
    // the byte clear as well.
    EXPECT_EQ(On(sym::AllocBullet, frames[4]).size(), 26u);
    EXPECT_EQ(RunUntilGone(handle), frames[4] + 2 * (4 + 2 - 1));
  }
}

// ---- [wings] ---------------------------------------------------------------------

TEST_F(Attack3CTest, WingFiresItsPairsFromTheThirdBurstAndHandsThePartsBack) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    SetPlayers(players);
    SetSeed(kStarterSeed);
    HostSeed drawn{kStarterSeed};
    // The drawn bit picks the gun that opens, the left one for 1. It is replayed here from the
    // seed given to the starter.
    const bool left_first = drawn.Next() % 2 != 0;
    const uint32_t handle = Launch(sym::AttackTask3CWingStarter, {0, 3, 10, 2});
    // The third parameter, 10, is added to a base of 8 with the byte set and -4 with it clear.
    const int32_t speed = players ? 18 : 6;
    // The first two bursts have 5 volleys with the byte set and 3 with it clear, the third one
    // more, and a volley comes every 3 frames. The third burst so begins on frame 38 or 26, and
    // its last volley ends the task: 38 + 5 * 3 = 53 or 26 + 3 * 3 = 35.
    const int end = players ? 53 : 35;
    const int third = players ? 38 : 26;
    EXPECT_EQ(RunUntilGone(handle), end);
    EXPECT_EQ(FramesOf(sym::AllocBullet).front(), third);
    // Burst 3 fires from the first burst's gun.
    const int32_t gx = left_first ? kUnitX - 80 * kPx : kUnitX + 80 * kPx, gy = kUnitY - 120 * kPx;
    const int32_t a = Aim(gx, gy);
    EXPECT_EQ(On(sym::FireEnemyBulletChecked, 2), (std::vector<Args>{{Owner(), 18, gx, gy, speed, a, 0}}));
    EXPECT_EQ(On(sym::FireEnemyBulletChecked, third), (std::vector<Args>{{Owner(), 18, gx, gy, speed, a, 0}}));
    std::vector<Args> want;
    // The extra bullets stand a quarter turn to either side of the aim, 128 further out for each
    // pair, slower and turned by a growing offset. With the byte set the speeds are 14 and 10 at
    // offsets 16 and 32; with it clear there is one pair at speed 1 and offset 32.
    for (int32_t k = 1; k <= (players ? 2 : 1); ++k) {
      const int32_t offset = (players ? 16 : 32) * k, slower = speed - (players ? 4 : 5) * k;
      const auto [x1, y1] = Out(gx, gy, 128 * k, a + 384);
      want.push_back({18, x1, y1, slower, (a - offset) & 0xFFFF});
      const auto [x2, y2] = Out(gx, gy, 128 * k, a + 128);
      want.push_back({18, x2, y2, slower, (a + offset) & 0xFFFF});
    }
    EXPECT_EQ(On(sym::AllocBullet, third), want);
    // Once the task has ended, the starters of part slots 1 and 2 are in the other pool, in that
    // order.
    EXPECT_EQ(Pool20Routines(), (std::vector<uint32_t>{Addr(sym::PartSlot1Starter), Addr(sym::PartSlot2Starter)}));
  }
}

// ---- [turret] --------------------------------------------------------------------

TEST_F(Attack3CTest, TurretTracksTheClampedTargetOneUnitAFrame) {
  struct Case {
    int32_t target, angle;
  };
  // The aim from (0, target pixels) equals the target number in this fixture, so the slot's y sets
  // the angle directly. However far off the target is, one frame moves the turret from 256 to 255
  // or 257 at most.
  for (const Case& k : {Case{0, 255}, Case{500, 257}, Case{250, 255}, Case{256, 256}, Case{192, 255}}) {
    SCOPED_TRACE(k.target);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    // State 1 keeps the starter from launching the opener, which the empty pool checked at the end
    // of the test relies on.
    Poke<int32_t>(Slot(0) + 64, 1);
    PlaceSlot(0, 0, k.target * kPx);
    const uint32_t handle = Launch(sym::AttackTask3CTurretStarter);
    Run(handle);
    EXPECT_EQ(BlockWord(handle, 44), k.angle);
    EXPECT_EQ(Peek<int32_t>(area_ + 76), k.angle);
    EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
  }
  EXPECT_TRUE(Pool20Routines().empty());
}

TEST_F(Attack3CTest, TurretLaunchesTriplesInGrowingBurstsWithTheTurretFrozen) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    Poke<int32_t>(Slot(0) + 64, 1);
    PlaceSlot(0, 0, 250 * kPx);
    const uint32_t handle = Launch(sym::AttackTask3CTurretStarter);
    RunLive(handle, 65);
    // Turned from 256 to the target 250, then three launches.
    const int32_t w = players ? 80 : 104;
    const auto [x, y] = Out(0, 250 * kPx, 512, 250);
    const auto launch = [&](int32_t direction, int32_t word) {
      return Args{162, x, y, 0, 0, 0, 0, static_cast<int32_t>(area_), direction, word, 0, 0, 0, 0, 0};
    };
    std::vector<Args> made;
    for (Args a : On(sym::StartListedObject, 65)) {
      // The fourth argument is blanked before comparing, because the test makes no prediction for
      // it.
      a[3] = 0;
      made.push_back(a);
    }
    const int32_t first_word = players ? 48 : 32;
    EXPECT_EQ(made,
              (std::vector<Args>{launch(250 + w, first_word), launch(250 - w, first_word), launch(250, first_word)}));
    // Frozen through the burst although the target moves.
    PlaceSlot(0, 0, 300 * kPx);
    // This ends on frame 120, the twelfth and last launch of the first burst (65 + 11 * 5). The
    // turret is free again on the next frame and turns to 251.
    RunLive(handle, 55);
    EXPECT_EQ(BlockWord(handle, 44), 250);
    EXPECT_EQ(On(sym::StartListedObject, 70)[0][9], first_word + (players ? 4 : 3));
    RunLive(handle, 1);
    EXPECT_EQ(BlockWord(handle, 44), 251);
    // Bursts of growing size, the pause between them, and the end.
    const std::vector<int> firsts = players ? std::vector<int>{65, 153, 261, 389} : std::vector<int>{65, 185, 315, 455};
    const std::vector<int> sizes = players ? std::vector<int>{12, 16, 20, 24} : std::vector<int>{12, 14, 16, 18};
    const int end = firsts.back() + 5 * (sizes.back() - 1);
    RunLive(handle, end - 1 - frame_);
    // The fans of the last frame still fire before the task goes.
    Poke<int32_t>(Block(handle) + 28, 0);
    EXPECT_EQ(Run(handle), 1u);  // also on the frame the task ends
    EXPECT_EQ(frame_, end);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(On(sym::FireEnemyBullet, end).size(), 2u);
    std::vector<int> frames = FramesOf(sym::StartListedObject);
    // The index of a burst's first launch is the sum of the sizes before it: 0, 12, 28 and 48 with
    // the byte set.
    for (size_t b = 0, at = 0; b < firsts.size(); at += static_cast<size_t>(sizes[b]), ++b) {
      SCOPED_TRACE(b);
      ASSERT_LT(at, frames.size());
      EXPECT_EQ(frames[at], firsts[b]);
    }
    // The four bursts add up to 72 launch frames with the byte set. With it clear they are 12 + 14
    // + 16 + 18 = 60.
    EXPECT_EQ(frames.size(), static_cast<size_t>(12 + 16 + 20 + 24 - (players ? 0 : 12)));
    EXPECT_EQ(Of(sym::StartListedObject).size(), 3 * frames.size());
  }
}

TEST_F(Attack3CTest, TurretFansAlternateTheirRows) {
  struct Case {
    bool players;
    int32_t row;
    int32_t ways, spacing, speed;
    int frame;
  };
  // Row 0 has one way fewer and is one faster than row 1. The first fans come one frame after the
  // starter's countdown of 64 or 80 has run out, on frame 65 or 81.
  for (const Case& k : {Case{true, 0, 12, 12, 13, 65}, Case{true, 1, 13, 12, 12, 65}, Case{false, 0, 4, 32, -7, 81},
                        Case{false, 1, 5, 32, -8, 81}}) {
    SCOPED_TRACE(k.players * 2 + k.row);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(k.players);
    Poke<int32_t>(Slot(0) + 64, 1);
    PlaceSlot(0, 0, 256 * kPx);
    const uint32_t handle = Launch(sym::AttackTask3CTurretStarter);
    // Replaces the drawn row, so that each row is checked under both states of the byte.
    Poke<int32_t>(Block(handle) + 80, k.row);
    RunLive(handle, k.frame);
    const int32_t y = 280 * kPx, a = 256;
    EXPECT_EQ(On(sym::FireEnemyBullet, k.frame),
              (std::vector<Args>{{Owner(), 19, 0, y, k.speed, a + 80, k.ways, k.spacing, 0},
                                 {Owner(), 19, 0, y, k.speed, a - 80, k.ways, k.spacing, 0}}));
    // The row word counts up and is not flipped: after row 1 it holds 2.
    EXPECT_EQ(BlockWord(handle, 80), k.row + 1);
  }
}

// ---- [sweep] ---------------------------------------------------------------------

TEST_F(Attack3CTest, SweepLaunchesAlongItsTurningAngleAndFiresFansInGroups) {
  struct Case {
    bool players;
    uint32_t side;
    int32_t start, step, launches, word, speed, spread, ways, spacing;
  };
  for (const Case& k :
       {Case{true, 0, 216, 1, 60, 128, 4, 80, 7, 24}, Case{false, 1, 296, -1, 36, 80, -11, 96, 4, 40}}) {
    SCOPED_TRACE(k.side);
    log_.clear();
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    SetPlayers(k.players);
    // State 3 counts as open, so the starter must leave the slot alone.
    Poke<int32_t>(Slot(0) + 64, 3);
    PlaceSlot(0, 100 * kPx, 256 * kPx);
    const uint32_t handle = Launch(sym::AttackTask3CSweepStarter, {k.side});
    RunLive(handle, 65);
    // The angle has already turned by one step when the first launch goes out, on frame 65.
    const int32_t a = k.start + k.step;
    const auto [x, y] = Out(100 * kPx, 256 * kPx, 512, a);
    Args made = On(sym::StartListedObject, 65).at(0);
    made[3] = 0;
    EXPECT_EQ(made, (Args{162, x, y, 0, 0, 0, 0, static_cast<int32_t>(area_), a, k.word, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Peek<int32_t>(area_ + 76), a);
    EXPECT_EQ(Peek<int32_t>(area_ + 80), 1);
    RunLive(handle, 40);
    // The launch word grows by 4 up to a limit of 128. From 80 it becomes 84, while the byte-set
    // case starts at 128 and stays there.
    EXPECT_EQ(On(sym::StartListedObject, 70).at(0)[9], std::min(k.word + 4, 128));
    // Nine steps have been made by frame 97, but there have been seven launches, on frames 65 to
    // 95. The angle turns on its own clock, eight steps in the 32 frames since 65, and not once
    // per launch.
    const int32_t at97 = k.start + 9 * k.step;
    EXPECT_EQ(On(sym::FireEnemyBullet, 97),
              (std::vector<Args>{{Owner(), 19, 100 * kPx, 280 * kPx, k.speed, at97 + k.spread, k.ways, k.spacing, 0},
                                 {Owner(), 19, 100 * kPx, 280 * kPx, k.speed, at97 - k.spread, k.ways, k.spacing, 0}}));
    // The launches are 5 frames apart with no pause, so 60 of them end on frame 65 + 5 * 59 = 360
    // and 36 on frame 240.
    const int end = 65 + 5 * (k.launches - 1);
    RunLive(handle, end - 1 - frame_);
    Poke<int32_t>(Block(handle) + 24, 0);
    EXPECT_EQ(Run(handle), 1u);  // also on the frame the task ends
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(On(sym::FireEnemyBullet, end).size(), 2u);
    EXPECT_EQ(Of(sym::StartListedObject).size(), static_cast<size_t>(k.launches));
    std::vector<int> fans = FramesOf(sym::FireEnemyBullet);
    fans.resize(10);
    // The first group has three fans and the second five, 4 frames apart inside a group and 13
    // between groups. If fewer than ten were logged, the resize would pad with zeros and the
    // comparison would fail.
    EXPECT_EQ(fans, (std::vector<int>{97, 101, 105, 118, 122, 126, 130, 134, 147, 151}));
    EXPECT_TRUE(Pool20Routines().empty());  // the slot stayed open (state 3)
  }
}

}  // namespace
}  // namespace attack3c_tests
}  // namespace orvane::module
