// The second and third groups of attack sub-tasks, frame by frame on the
// owner's 30-record pool: their starters' blocks and draws, and each
// worker's calls as rows of (frame, routine, arguments), with the
// player-state byte set and clear.
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {

// The shots of the second group leave 16 units above the anchor.
constexpr int32_t kShotY = kAnchorY - 0x100000;
// The shots' expected aim is taken from the lowered point, not from the anchor. If kPx is 0x10000,
// that is 3 * 50 + 44 = 194, while the anchor itself would give 210, so a worker that aimed from
// the wrong point would show up.
const int32_t kShotAim = Aim(kAnchorX, kShotY);

// Adds to the base fixture the doubles the workers tested here also call, and fills the sine table
// with a ramp, so the tests can compute expected angles and points with Sin and Cos.
class SubTaskGroupTest : public SubTaskTest {
 protected:
  SubTaskGroupTest() {
    // The seventh argument is the address of an 18-word template. The words are copied into the
    // row during the call, because the worker may reuse that memory once the call returns. A row
    // therefore holds the arguments at 0 to 6 and the template at 7 to 24.
    Record(sym::FireEnemyBulletBasic, 7, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[6]) + 4 * i));
    });
    Record(sym::FireEnemyBulletVariant5, 9);
    // This double returns 0, so the worker gets no bullet to fill and the log counts requests
    // only. TwinStreamTest replaces it with one that hands out real entries.
    Record(sym::AllocBullet, 5);
    // Since the ramp's entries all differ, a worker that looks up a wrong index lands on a
    // different point or angle than the test expects.
    SetRampSine();
  }
  int32_t Flag(uint32_t first, uint32_t i) { return Peek<int32_t>(area_ + first + 4 * i); }
  // Checks eight consecutive words. The groups the tests use lie next to each other: 1820 covers
  // the words up to 1848 and 1852 starts the next group, so a write past the eighth flag of the
  // first would land in the second.
  bool FlagsAre(uint32_t first, int32_t value) {
    for (uint32_t i = 0; i < 8; ++i) {
      if (Flag(first, i) != value) return false;
    }
    return true;
  }
  // Only marks the task. The worker acts on the mark the next time it runs, which is why the tests
  // call Run once more and expect 0 from it.
  void Stop(uint32_t handle) { Call<uint32_t>(sym::MarkTask30, manager_, handle); }
  // Signed because the logged rows are vectors of int32_t; the owner's address is compared as one
  // of their entries.
  int32_t Owner() const { return static_cast<int32_t>(object_); }
};

// ---- [starters] ----------------------------------------------------------------

TEST_F(SubTaskGroupTest, StartersFillTheirBlocksDrawAndLeaveTheTargetPlayerAlone) {
  // Placeholders for words that depend on the random draw. They must differ from every literal
  // word value in the table below, or a fixed value would be mistaken for a drawn one.
  constexpr int32_t kDraw7 = -100, kSign = -101, kBit = -102;
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    int draws;
    // Pairs of byte offset in the task's block and expected word. An offset left out of a case
    // isn't checked, as in the second sway fan case, which lists only the two words it is about.
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const std::vector<Case> cases = {
      {"pulse signal",
       sym::StartPulseSignalTask,
       sym::RunPulseSignalTask,
       {},
       1,
       {{0, 0},
        {4, 128},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 4},
        {24, 37},
        {28, -32},
        {32, -32},
        {44, 0},
        {48, kDraw7},
        {52, 1},
        {56, 48}}},
      {"sway fan, p0 clear",
       sym::StartSwayFanTask,
       sym::RunSwayFanTask,
       {0},
       1,
       {{4, 64},
        {12, 8},
        {20, 128},
        {24, 37},
        {36, 320},
        {44, 45},
        {48, -40},
        {52, 0},
        {60, 0},
        {64, 0},
        {68, 1},
        {72, 1},
        {76, 1},
        {80, kSign}}},
      {"sway fan, p0 set", sym::StartSwayFanTask, sym::RunSwayFanTask, {5}, 1, {{36, 192}, {68, 1}}},
      {"double fan",
       sym::StartDoubleFanTask,
       sym::RunDoubleFanTask,
       {},
       0,
       {{4, 0}, {12, 16}, {20, 2}, {24, 19}, {28, -40}, {44, 19}, {48, -28}, {52, 0}}},
      {"sweep shot",
       sym::StartSweepShotTask,
       sym::RunSweepShotTask,
       {1, 33},
       0,
       {{4, 8}, {12, 10}, {20, 16}, {24, 71}, {28, -16}, {36, 256}, {40, 33}, {44, -20}}},
      {"turning ring",
       sym::StartTurningRingTask,
       sym::RunTurningRingTask,
       {},
       0,
       {{4, 8}, {12, 16}, {20, 32}, {24, 17}, {28, -40}, {36, 256}}},
      {"waving ring",
       sym::StartWavingRingTask,
       sym::RunWavingRingTask,
       {},
       1,
       {{4, 8},
        {12, 2},
        {20, 32},
        {24, 33},
        {28, -12},
        {36, 256},
        {40, 0},
        {44, 0},
        {48, 64},
        {52, 0},
        {56, 0},
        {60, 32},
        {64, 32},
        {68, kSign},
        {72, 72},
        {84, 32},
        {88, 32},
        {92, kSign}}},
      {"listed spawn",
       sym::StartListedSpawnTask,
       sym::RunListedSpawnTask,
       {9},
       1,
       {{4, 64}, {12, 2}, {20, 1}, {24, 72}, {28, 44}, {32, 44}, {36, 9}, {44, 0}, {52, kDraw7}, {56, 1}, {60, 48}}},
      {"listed ring",
       sym::StartListedRingTask,
       sym::RunListedRingTask,
       {3},
       0,
       {{4, 8}, {12, 64}, {20, 3}, {24, 17}, {28, 32}, {36, 256}, {40, 32}}},
      {"aimed curtain",
       sym::StartAimedCurtainTask,
       sym::RunAimedCurtainTask,
       {},
       1,
       {{0, 64},
        {8, 32},
        {12, 1},
        {16, 1},
        {20, 15},
        {24, 24},
        {40, 53},
        {44, 7},
        {48, 21},
        {52, 13},
        {56, 16},
        {60, kBit},
        {64, 0},
        {72, 8},
        {76, 1}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    // The block the starter gets is full of 0xDEADBEEF, so an expected 0 passes only if the
    // starter wrote it.
    DirtyTaskMemory();
    // The target player is set to 1 and must still be 1 after the starter's frame. LaunchStarter
    // can't be used here, since it expects the starter to flip this word.
    Poke<uint32_t>(object_ + 8, 1);
    SetSeed(4321);
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(k.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), SeedAfter(4321, k.draws));
    // Replays the generator on the host from the same seed. No case draws more than once, so the
    // first value is enough, and the waving ring's two sign words (68 and 92) both come from that
    // one draw.
    HostSeed s{4321};
    const uint32_t drawn = s.Next();
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      // Turns a placeholder into the value the draw leads to. A draw of 13, for example, gives 13
      // % 8 = 5 for kDraw7, -1 for kSign because it is odd, and 1 for kBit.
      const int32_t expected = value == kDraw7  ? static_cast<int32_t>(drawn % 8)
                               : value == kSign ? (drawn % 2 == 1 ? -1 : 1)
                               : value == kBit  ? static_cast<int32_t>(drawn % 2)
                                                : value;
      EXPECT_EQ(BlockWord(handle, offset), expected);
    }
  }
}

// These starters all draw at least once when they get a block, so an unchanged seed shows that the
// memory is requested before the first draw. Keep that order: a failed start must not shift the
// random sequence.
TEST_F(SubTaskGroupTest, AStarterWithoutTaskMemoryEndsItsTaskWithoutDrawing) {
  for (CodeSymbol starter :
       {sym::StartPulseSignalTask, sym::StartSwayFanTask, sym::StartWavingRingTask, sym::StartListedSpawnTask,
        sym::StartTwinStreamTask, sym::StartAimedCurtainTask, sym::StartSpiralPairTask, sym::StartCrossfireTask}) {
    SCOPED_TRACE(Addr(starter));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    SetSeed(99);
    // Started by hand instead of through Launch, because the test needs the handle and the result
    // of the very first frame together, with the task memory already full.
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    // Run calls the routine directly, so the manager never sees the returned 0. The task can be
    // gone only because the routine ended it itself.
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
    EXPECT_EQ(Seed(), 99u);
    // The top of the loop clears only the 30-record pool, so the 20-record pool is emptied here
    // before the next starter runs.
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// ---- [signals and fans] -----------------------------------------------------------

TEST_F(SubTaskGroupTest, PulseSignalRaisesItsFlagsEveryFourthFrameUntilStopped) {
  // Seven is neither 0 nor 1, so the check on frame 1, where no step is due, passes only if the
  // worker lowers the flags itself.
  Poke<int32_t>(area_ + 1820, 7);
  const uint32_t handle = Launch(sym::StartPulseSignalTask);
  // The starting phase is drawn, so the test keeps it and later compares the growth, not a fixed
  // value.
  const int32_t phase = BlockWord(handle, 48);
  for (int f = 1; f <= 14; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Run(handle), 1u);
    // The conditional operator binds last, so the whole test picks 1 or 0. The flags are up on
    // frames 2, 6, 10 and 14 and must be down again on the frame after each.
    EXPECT_TRUE(FlagsAre(1820, f >= 2 && (f - 2) % 4 == 0 ? 1 : 0));
  }
  // Steps on frames 2, 6, 10 and 14.
  EXPECT_EQ(BlockWord(handle, 44), 8);
  // Word 56 starts at 48 and grows by 16 a step: four steps give 112. In the same steps word 44
  // grows by 2 each, and word 48 by 1.
  EXPECT_EQ(BlockWord(handle, 56), 48 + 64);
  EXPECT_EQ(BlockWord(handle, 48), phase + 4);
  EXPECT_TRUE(log_.empty());
  // A stop on a due step's frame ends the task before the step, flags down.
  Run(handle);
  Run(handle);
  Run(handle);
  // Frames 15, 16 and 17 have run, so the next one is 18, where a fifth step would fall (14 + 4).
  // The stop must win over that step.
  Stop(handle);
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_TRUE(FlagsAre(1820, 0));
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
}

TEST_F(SubTaskGroupTest, DoubleFanFiresAWideThenANarrowFanAlongTheFirstAim) {
  struct Row {
    bool players;
    // Number of ways and the spacing between them. The arc stays nearly the same when the fan is
    // thinned: 25 gaps of 8 span 200 units and 7 gaps of 32 span 224; for the narrow fan it is 10
    // gaps of 4 (40) against 2 gaps of 16 (32).
    Args wide, narrow;
  };
  for (const Row& row : std::vector<Row>{{true, {26, 8}, {11, 4}}, {false, {8, 32}, {3, 16}}}) {
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::StartDoubleFanTask);
    std::vector<int> flagged;
    // The limit of 40 makes a worker that never ends fail the frame check below instead of hanging
    // the test.
    while (frame_ < 40) {
      const uint32_t r = Run(handle);
      // Read before the loop can break, so the last frame is examined too. The flags must be up on
      // frame 2, with the wide fan, and not again on frame 19, with the narrow one.
      if (FlagsAre(1852, 1)) flagged.push_back(frame_);
      if (r == 0) break;
    }
    // The narrow fan is the task's last act: the worker fires it and returns 0 on the same frame,
    // 17 frames after the wide fan.
    EXPECT_EQ(frame_, 19);
    EXPECT_EQ(flagged, (std::vector<int>{2}));
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0].frame, 2);
    EXPECT_EQ(fans[0].args, (Args{Owner(), 19, kAnchorX, kShotY, -40, kShotAim, row.wide[0], row.wide[1], 0}));
    EXPECT_EQ(fans[1].frame, 19);
    // The second fan differs from the first in speed (-28, from block word 48, against -40 from
    // word 28) and in its ways and spacing. Kind, point and angle are the same.
    EXPECT_EQ(fans[1].args, (Args{Owner(), 19, kAnchorX, kShotY, -28, kShotAim, row.narrow[0], row.narrow[1], 0}));
  }
}

// With the byte clear the fans wait for a frame counter that is a multiple
// of 5; the odd steps' bursts and the sway go on regardless.
TEST_F(SubTaskGroupTest, SwayFanThinsItsFansButNotItsBurstsWhileTheByteIsClear) {
  struct Row {
    bool players;
    uint32_t counter;
    size_t fans_first_two_steps;
    // Angles of the bursts relative to the base of 320. With the byte set they are 64 apart; with
    // it clear every other one is dropped, leaving gaps of 128.
    std::vector<int32_t> burst_turns;
    uint32_t layers, step;
  };
  // Rows two and three differ only in the counter. At 3 the fans are held back and at 10, a
  // multiple of 5, they come through, but the bursts are the same in both.
  const std::vector<Row> rows = {{true, 3, 3, {128, 192, 256, 320, 384}, 6, 2},
                                 {false, 3, 0, {128, 256, 384}, 2, 1},
                                 {false, 10, 3, {128, 256, 384}, 2, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.counter);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    // Set once for the row. Run calls the worker alone, not a whole stage frame, so both steps are
    // expected to see the same counter value.
    SetWord(sym::StageFrameCounter, row.counter);
    // Parameter 0 selects the base angle 320; a nonzero one gives 192, as the starters' table
    // shows.
    const uint32_t handle = Launch(sym::StartSwayFanTask, {0});
    // The round starts on frame 1; steps come on frames 2 and 11.
    for (int f = 0; f < 11; ++f) EXPECT_EQ(Run(handle), 1u);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), row.fans_first_two_steps);
    // The row that holds its fans back has nothing to index here. The size was asserted above, so
    // a nonempty list has all three entries.
    if (!fans.empty()) {
      EXPECT_EQ(fans[0].frame, 2);
      // The way count changes between the first two fans: 22 then 21 with the byte set, 11 then 10
      // with it clear.
      EXPECT_EQ(fans[0].args[6], row.players ? 22 : 11);
      EXPECT_EQ(fans[1].args, (Args{Owner(), 45, kAnchorX, kShotY, -40, 320, row.players ? 21 : 10, 8, 1}));
      EXPECT_EQ(fans[2].frame, 11);
    }
    const std::vector<Logged> bursts = Of(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(bursts.size(), row.burst_turns.size());
    for (size_t i = 0; i < bursts.size(); ++i) {
      EXPECT_EQ(bursts[i].frame, 11);
      // The burst angles are not wrapped to 0..511: 320 + 384 is passed on as 704. They are also
      // built on 320 itself, although the swayed angle in block word 36 has moved away from it by
      // this frame.
      EXPECT_EQ(bursts[i].args, (Args{Owner(), 27, kAnchorX, kShotY, -32, 320 + row.burst_turns[i], 5, 7,
                                      static_cast<int32_t>(row.layers), static_cast<int32_t>(row.step), 2}));
    }
    // The sway phase grows by 1 every 2 frames: 5 after 11 frames.
    EXPECT_EQ(BlockWord(handle, 64), 5);
    // The shift rounds a negative product down, not toward zero. Sin(5) is -251000, times 16 is
    // -4016000, and shifted right by 11 gives -1961, so the word holds -1641: the sway is added
    // without wrapping.
    EXPECT_EQ(BlockWord(handle, 36), 320 + ((Sin(5) * 16) >> 11));
  }
}

// The side parameter picks the sweep's direction, and the player byte changes the pace and
// density. Each row changes both at once, so the two rows together cover both values of each.
TEST_F(SubTaskGroupTest, SweepShotSweepsFromTheSideItMovesAwayFrom) {
  struct Row {
    uint32_t side;
    bool players;
    int32_t sweep;
    int gap;
    // With the byte set the template's reach word equals the launch parameter 31; with it clear
    // the same parameter yields 10.
    int32_t reach;
    int32_t small_ways;
  };
  for (const Row& row : std::vector<Row>{{0, true, 20, 11, 31, 4}, {1, false, -20, 26, 10, 2}}) {
    SCOPED_TRACE(row.side);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    // Fills the stack below the frame with 0xA5 bytes, so that template words expected to be 0
    // must have been cleared by the worker.
    DirtyStack();
    const uint32_t handle = Launch(sym::StartSweepShotTask, {row.side, 31});
    // Sixteen shots make 15 gaps, and the task ends on the frame of the last shot: 2 + 11 * 15 =
    // 167 with the byte set, 2 + 26 * 15 = 392 with it clear.
    EXPECT_EQ(RunToEnd(handle), 2 + row.gap * 15);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletBasic);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 16u);
    ASSERT_EQ(fans.size(), 16u);
    for (int32_t n = 0; n < 16; ++n) {
      SCOPED_TRACE(n);
      // The sweep starts eight steps to one side of the aim and crosses it on the ninth shot. With
      // a step of 20 it runs from -160 to +140 about the aim, so it isn't symmetric; with -20 it
      // runs from +160 to -140.
      const int32_t angle = kShotAim - 8 * row.sweep + n * row.sweep;
      const Logged& s = shots[static_cast<size_t>(n)];
      EXPECT_EQ(s.frame, 2 + row.gap * n);
      // Only the first six arguments are compared. The seventh is the template's address, which
      // the test can't predict; the words read from it start at index 7.
      EXPECT_EQ(Args(s.args.begin(), s.args.begin() + 6), (Args{Owner(), 71, kAnchorX, kShotY, -16, angle}));
      Args words(s.args.begin() + 7, s.args.end());
      // All 18 template words must be 0 except the three set below: word 2 is the sweep's
      // direction as 1 or -1, word 3 the aim, and word 12 the reach.
      Args expected(18, 0);
      expected[2] = row.sweep / 20;
      expected[3] = kShotAim;
      expected[12] = row.reach;
      EXPECT_EQ(words, expected);
      // Every shot comes with a fan along the same angle, so the small bullets follow the sweep
      // instead of the aim.
      EXPECT_EQ(fans[static_cast<size_t>(n)].args,
                (Args{Owner(), 18, kAnchorX, kShotY, -40, angle, row.small_ways, 8, 0xFFFF}));
    }
  }
}

// ---- [rings] ----------------------------------------------------------------------

TEST_F(SubTaskGroupTest, RingsFireWholeTurnsUntilTheOwnerStopsThem) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    bool players;
    int gap;  // frames between rings, the first on frame 2
    // Ways times spacing is 512 in each row, one full turn: 64 * 8, 16 * 32 or 8 * 64. A change to
    // one of them must be matched in the other to keep the ring closed.
    int32_t kind, speed, ways, spacing;
  };
  const std::vector<Row> rows = {
      {"turning, set", sym::StartTurningRingTask, true, 17, 17, -40, 64, 8},
      {"turning, clear", sym::StartTurningRingTask, false, 17, 17, -40, 16, 32},
      {"waving, set", sym::StartWavingRingTask, true, 3, 33, -12, 16, 32},
      {"waving, clear", sym::StartWavingRingTask, false, 3, 33, -12, 8, 64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(row.starter);
    // The round of 32 steps never runs out: more than 32 rings pass.
    const int frames = 2 + 40 * row.gap;
    for (int f = 0; f < frames; ++f) EXPECT_EQ(Run(handle), 1u);
    const std::vector<Logged> rings = Of(sym::FireEnemyBullet);
    ASSERT_EQ(rings.size(), 41u);
    for (size_t i = 0; i < rings.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rings[i].frame, 2 + row.gap * static_cast<int>(i));
      const Args& a = rings[i].args;
      // The angle, argument 5, is left out because it changes from ring to ring. It is checked for
      // the turning ring below.
      EXPECT_EQ((Args{a[0], a[1], a[2], a[3], a[4], a[6], a[7], a[8]}),
                (Args{Owner(), row.kind, kAnchorX, kShotY, row.speed, row.ways, row.spacing, 0}));
    }
    // The turning ring's angle word carries the bias above the 16 bits the
    // bullet keeps; the angle turns toward the aim by 4 a step.
    if (row.kind == 17) {
      const uint32_t toward = static_cast<uint32_t>(kShotAim);
      uint32_t angle = 256;
      for (const Logged& r : rings) {
        // The angle turns before it is compared, so even the first ring is expected one step away
        // from the starting 256. The loop carries the angle from ring to ring, as the worker does
        // in its block.
        angle = TurnAngle(toward, angle, 4);
        EXPECT_EQ(static_cast<uint32_t>(r.args[5]), angle + 0x0C46A6A4u);
      }
    }
    Stop(handle);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
  }
}

// The wave holds for 64 frames, then its speed creeps by the direction every
// 33 frames until it sticks at 4 or -4.
TEST_F(SubTaskGroupTest, WavingRingWaveSpeedCreepsToItsBound) {
  for (const auto& [seed, bound] : std::vector<std::pair<uint32_t, int32_t>>{{1, 0}, {2, 0}}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetSeed(seed);
    const uint32_t handle = Launch(sym::StartWavingRingTask);
    // Read from the block rather than fixed, so the test holds whichever sign the seed draws.
    const int32_t direction = BlockWord(handle, 68);
    // The 64 frames of hold and three periods of 33 give 163 frames, hence a wave speed of three
    // times the direction. Word 44 must still be 0 here.
    for (int f = 0; f < 64 + 33 * 3; ++f) Run(handle);
    EXPECT_EQ(BlockWord(handle, 56), 3 * direction);
    EXPECT_EQ(BlockWord(handle, 44), bound);
    for (int f = 0; f < 33 * 2; ++f) Run(handle);
    // Two more periods pass but the speed moves by only one: a fifth step is refused at the bound
    // of 4. Word 44 has changed from 0 to 1 by then.
    EXPECT_EQ(BlockWord(handle, 56), 4 * direction);
    EXPECT_EQ(BlockWord(handle, 44), 1);
  }
}

// ---- [listed objects] -------------------------------------------------------------

TEST_F(SubTaskGroupTest, ListedObjectsCarryTheirSpawnWordsAndNothingElse) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    uint32_t p0;
    bool players;
    int end;
  };
  for (const Row& row : std::vector<Row>{{"spawn, set", sym::StartListedSpawnTask, 9, true, 2},
                                         {"spawn, clear", sym::StartListedSpawnTask, 9, false, 2},
                                         {"ring", sym::StartListedRingTask, 4, true, 2 + 65 * 3}}) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    DirtyStack();
    const uint32_t handle = Launch(row.starter, {row.p0});
    EXPECT_EQ(RunToEnd(handle), row.end);
    const std::vector<Logged> objects = Of(sym::StartListedObject);
    if (Addr(row.starter) == Addr(sym::StartListedSpawnTask)) {
      ASSERT_EQ(objects.size(), 1u);
      // The block's address is compared with itself, since the test can't know it. The parameter 9
      // must reach the sixth spawn word unchanged, and both spawn rows expect the same words, so
      // the player byte makes no difference here.
      EXPECT_EQ(objects[0].args,
                (Args{247, kAnchorX, kShotY, objects[0].args[3], 0, 0, 0, Owner(), 44, 9, 0, 0, 0, 0, 0}));
      continue;
    }
    ASSERT_EQ(objects.size(), 4u * 8u);
    // The speed falls by 8 a step and stops at 16, so the third and fourth steps share it.
    const int32_t speeds[] = {32, 24, 16, 16};
    for (size_t i = 0; i < objects.size(); ++i) {
      SCOPED_TRACE(i);
      const int32_t step = static_cast<int32_t>(i / 8), k = static_cast<int32_t>(i % 8);
      // Eight objects start on each of the frames 2, 67, 132 and 197, and the task ends with the
      // last group.
      EXPECT_EQ(objects[i].frame, 2 + 65 * step);
      EXPECT_EQ(objects[i].args, (Args{245, kAnchorX, kShotY, objects[i].args[3], 0, 0, 0, Owner(), 32,
                                       kShotAim + 32 + 64 * k, speeds[step], 0, 0, 0, 0}));
    }
  }
}

TEST_F(SubTaskGroupTest, CrossFanFiresFourAimedFansAQuarterTurnApart) {
  // The worker is put on the pool directly, with no starter to fill its block, so the test
  // allocates the block and writes its words itself. The block must exist before the first Run.
  const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::RunCrossFanTask), 0u);
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 40u);
  // The last two words come back in the calls, 44 as the kind and -30 as the speed.
  const int32_t start[] = {0, 3, 0, 5, 0, 2, 44, -30};
  for (uint32_t i = 0; i < 8; ++i) Poke<int32_t>(block + 4 * i, start[i]);
  EXPECT_EQ(RunToEnd(handle), 8);
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 8u);
  for (size_t i = 0; i < fans.size(); ++i) {
    EXPECT_EQ(fans[i].frame, i < 4 ? 2 : 8);
    // The four angles are 0, 128, 256 and 384 from the aim, in that order, and the second set on
    // frame 8 repeats them. They are passed on without wrapping.
    EXPECT_EQ(fans[i].args,
              (Args{Owner(), 44, kAnchorX, kShotY, -30, kShotAim + 128 * static_cast<int32_t>(i % 4), 31, 4, 0}));
  }
}

// ---- [twin streams and curtains] ---------------------------------------------------

class MuzzleTaskTest : public SubTaskGroupTest {
 protected:
  // Lays out seven muzzle points, each with its x at 10060 + 8 i and its y four bytes later, at
  // (100 + 20 i, 200 + 10 i) pixels. No two share a coordinate on the same axis, so a shot from
  // the wrong muzzle can't match.
  MuzzleTaskTest() {
    for (uint32_t i = 0; i < 7; ++i) {
      Poke<int32_t>(area_ + 10060 + 8 * i, (100 + 20 * static_cast<int32_t>(i)) * kPx);
      Poke<int32_t>(area_ + 10064 + 8 * i, (200 + 10 * static_cast<int32_t>(i)) * kPx);
    }
    // No hit entry by default; the starter that uses this pointer has to cope with null.
    Poke<uint32_t>(area_ + 9736, 0);
  }
  // The body animations queued on the 20-record pool.
  size_t Animations(CodeSymbol starter) {
    // Counts records that are in use and still hold the starter's address. Run steps only the
    // 30-record task under test, so queued animations aren't advanced and keep adding up over a
    // test.
    size_t n = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0 &&
          Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(starter)) {
        ++n;
      }
    }
    return n;
  }
};

// 40 lines, the first on frame 97 and then every 25 frames; with the byte
// clear only the lower two bullets of each line are considered.
TEST_F(MuzzleTaskTest, TwinStreamFiresFortyLinesAndEndsWithTheLast) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    SetSeed(77);
    const uint32_t handle = Launch(sym::StartTwinStreamTask);
    // The starter makes four draws whatever the byte says; the block test below shows what each
    // one decides.
    EXPECT_EQ(Seed(), SeedAfter(77, 4));
    int end = 0;
    while (frame_ < 1200) {
      const uint32_t r = Run(handle);
      // The worker returns 1 even on the frame it ends its own task, so RunToEnd, which waits for
      // a 0, can't be used. The loop asks the manager whether the task still exists.
      EXPECT_EQ(r, 1u);
      if (Call<uint32_t>(sym::HasRunningTask30, manager_, handle) == 0) {
        end = frame_;
        break;
      }
    }
    // The first line comes on frame 97 and the fortieth 39 gaps later, on frame 1072, well inside
    // the loop's limit of 1200.
    EXPECT_EQ(end, 97 + 25 * 39);
    size_t lines = 0;
    for (const Logged& l : Of(sym::AllocBullet)) {
      // These four kinds belong to the lines and 61 and 35 to the streams. A line has four bullets
      // at each of the two muzzles, or two each with the byte clear, which gives 320 or 160 in
      // all.
      if (l.args[0] == 17 || l.args[0] == 15 || l.args[0] == 18 || l.args[0] == 19) ++lines;
      // Every stream bullet lies inside 64..448.
      if (l.args[0] == 61 || l.args[0] == 35) {
        EXPECT_GE(l.args[4], 64);
        EXPECT_LE(l.args[4], 448);
      }
    }
    EXPECT_EQ(lines, 40u * (players ? 8u : 4u));
  }
}

TEST_F(MuzzleTaskTest, TwinStreamFiresNothingUnderTheNoFireWordAndEndsOnTime) {
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = Launch(sym::StartTwinStreamTask);
  while (frame_ < 1200 && Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0) Run(handle);
  // The same frame 1072 as when it fires: holding fire must suppress the bullets without stopping
  // the task's clocks.
  EXPECT_EQ(frame_, 97 + 25 * 39);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
}

TEST_F(MuzzleTaskTest, TwinStreamBlockFollowsItsDraws) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    SetPlayers(players);
    SetSeed(1234);
    const uint32_t handle = Launch(sym::StartTwinStreamTask);
    HostSeed s{1234};
    // The declarators are evaluated from left to right, so the first draw decides which stream
    // gets the longer run and the second the turning direction. Reordering them would break the
    // match with the starter.
    const uint32_t longer = s.Next() & 1, flip = s.Next() & 1;
    const int32_t a = static_cast<int32_t>(s.Next() & 511), r = static_cast<int32_t>(s.Next() & 63);
    // The mask runs from 479 to 542, so this is not a plain wrap. With a = 500, r = 0 gives 628 &
    // 479 = 84, while r = 63 gives 628 & 542 = 532, which lies above 511.
    const int32_t b = (a + 128) & (r + 479);
    // Words 12 and 60 are the two run lengths. With the byte set one of them is 12 and the other
    // 6, as the first draw says; with it clear both are 6.
    const std::vector<std::pair<uint32_t, int32_t>> words = {{0, 32},
                                                             {4, players ? 13 : 38},
                                                             {8, 1},
                                                             {12, players && longer == 1 ? 12 : 6},
                                                             {24, b},
                                                             {28, a},
                                                             {32, -30},
                                                             {36, -18},
                                                             {40, flip ? -2 : 2},
                                                             {44, flip ? -4 : 4},
                                                             {48, 32},
                                                             {52, players ? 13 : 38},
                                                             {60, players && longer == 0 ? 12 : 6},
                                                             {64, b},
                                                             {68, a},
                                                             {72, 96},
                                                             {76, 9},
                                                             {80, 9},
                                                             {84, 3},
                                                             {88, 2}};
    for (const auto& [offset, value] : words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value);
    }
  }
}

TEST_F(MuzzleTaskTest, AimedCurtainEndsAfterItsWaves) {
  for (const auto& [players, waves] : std::vector<std::pair<bool, size_t>>{{true, 16}, {false, 8}}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::StartAimedCurtainTask);
    while (frame_ < 3000 && Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0) Run(handle);
    EXPECT_LT(frame_, 3000);
    // The first wave is aimed: 7 or 8 bullets of the 3-way variant.
    const std::vector<Logged> aimed = Of(sym::FireEnemyBulletVariant5);
    ASSERT_FALSE(aimed.empty());
    EXPECT_EQ(aimed[0].frame, 65);
    // The speed is the wave's own value, 53 at the start and held in block word 40, less 68: -15.
    EXPECT_EQ(aimed[0].args[4], 53 - 68);
    // The target player flips with every wave, so an even number of waves brings the word back to
    // 0.
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), waves % 2);
  }
}

TEST_F(MuzzleTaskTest, CrossfireEnablesTheHitEntryOnlyWhenThereIsOne) {
  const uint32_t entry = Alloc(40);
  // The real entry comes first and null second. The entry's word is cleared before each launch, so
  // on the null pass it must stay 0, and the starter must still return 1.
  for (const uint32_t at : {entry, 0u}) {
    SCOPED_TRACE(at);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<uint32_t>(area_ + 9736, at);
    Poke<uint32_t>(entry + 8, 0);
    Launch(sym::StartCrossfireTask);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), at != 0 ? 1u : 0u);
  }
}

TEST_F(MuzzleTaskTest, CrossfireEndsWhenItsFanSeriesRunOut) {
  const uint32_t handle = Launch(sym::StartCrossfireTask);
  while (frame_ < 5000 && Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0) Run(handle);
  EXPECT_LT(frame_, 5000);
  // Three series of four fans; a body animation with each series and one
  // 32 frames after each but the last.
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  size_t below = 0;
  // The task fires everything through the same routine, so the fans are told apart by kind 37; the
  // walls use 15 and the corner shots 61.
  for (const Logged& f : fans) below += f.args[1] == 37 ? 1 : 0;
  EXPECT_EQ(below, 12u);
  EXPECT_EQ(Animations(sym::StartBodyAnimationTask1), 3u);
  EXPECT_EQ(Animations(sym::StartBodyAnimationTask3), 2u);
}

TEST_F(MuzzleTaskTest, SpiralPairStartsItsAnimationAndEndsAfterTwoCycles) {
  const uint32_t handle = Launch(sym::StartSpiralPairTask);
  // Checked straight after Launch, before any worker frame: the starter itself queues the
  // animation.
  EXPECT_EQ(Animations(sym::StartBodyAnimationTask1), 1u);
  while (frame_ < 5000 && Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0) Run(handle);
  EXPECT_LT(frame_, 5000);
  size_t streams = 0;
  // Kind 19 is the streams'; the rings fired by the same task use 46 and are left out. The two
  // cycles make 64 volleys a muzzle, 128 in all.
  for (const Logged& f : Of(sym::FireEnemyBullet)) streams += f.args[1] == 19 ? 1 : 0;
  // 25 volleys from each muzzle in the first cycle, 39 in the second.
  EXPECT_EQ(streams, 2u * (25u + 39u));
}

// The points of the test's work area, in pixels.
constexpr int32_t kC1X = 100 * kPx, kC1Y = 200 * kPx, kC2X = 120 * kPx, kC2Y = 210 * kPx;
// These must agree with the MuzzleTaskTest layout, where point i is (100 + 20 i, 200 + 10 i): P1
// and P2 are points 2 and 3, Q is 4, M2 is 5 and M1 is 6.
constexpr int32_t kP1X = 140 * kPx, kP1Y = 220 * kPx, kP2X = 160 * kPx, kP2Y = 230 * kPx;
// M1 has no constant for its y. The tests read or set it at area_ + 10112 (10060 + 8 * 6 + 4),
// since one of them moves that muzzle.
constexpr int32_t kQX = 180 * kPx, kQY = 240 * kPx, kM2X = 200 * kPx, kM2Y = 250 * kPx, kM1X = 220 * kPx;

// Bullets taken from the pool straight: each entry starts filled with 0xEE.
class TwinStreamTest : public MuzzleTaskTest {
 protected:
  // Takes the place of the base fixture's double, so the worker now gets an entry and its writes
  // can be checked. The 0xEE fill tells bytes the worker cleared or set from those it left alone.
  TwinStreamTest() {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = Alloc(108);
      for (uint32_t i = 0; i < 108; ++i) Poke<uint8_t>(entry + i, 0xEE);
      // The entry's address is logged as a sixth value after the five arguments, so a test can go
      // back and inspect what was written to it.
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), static_cast<int32_t>(entry)}});
      ctx.r3 = entry;
    });
  }
  // Drops the entry's address from each row, because it differs for every bullet and would spoil a
  // comparison with fixed values.
  std::vector<Args> BulletsOn(int frame) {
    std::vector<Args> out;
    for (const Logged& l : Of(sym::AllocBullet)) {
      if (l.frame == frame) out.push_back(Args(l.args.begin(), l.args.begin() + 5));
    }
    return out;
  }
};

// Both streams' first volleys on frame 33: the 2-way half a turn apart, the
// 3-way 170 units apart, each bullet outside 64..448 skipped. The first
// angle is tested as it stands: seeds 1, 2 and 6 give the second stream a
// base of 597, 639 and 630, whose first bullet is skipped.
TEST_F(TwinStreamTest, FirstVolleysSkipTheBulletsOutsideTheArcAndCarryTheTemplate) {
  for (uint32_t seed : {1u, 2u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetSeed(seed);
    const uint32_t handle = Launch(sym::StartTwinStreamTask);
    HostSeed s{seed};
    // The first two draws decide the run lengths and the turning direction, which don't affect the
    // first volleys, but they must be consumed to reach the angle draws.
    s.Next();
    s.Next();
    const int32_t a = static_cast<int32_t>(s.Next() & 511);
    const int32_t b = (a + 128) & (static_cast<int32_t>(s.Next() & 63) + 479);
    for (int f = 0; f < 33; ++f) {
      // Repeated before every frame, so the zero bytes expected in the entries can't come from a
      // stack that happened to be clean.
      DirtyStack();
      Run(handle);
    }
    std::vector<Args> expected;
    auto volley = [&](int32_t x, int32_t y, int32_t two, int32_t three) {
      // The starting angle is used as given and only the later ones are wrapped. A 3-way base of
      // 597 is skipped, the next bullet is (597 + 170) & 511 = 255 and the last 425, and both are
      // fired.
      for (int32_t i = 0, t = two; i < 2; ++i, t = (t - 256) & 511) {
        if (t >= 64 && t <= 448) expected.push_back({61, x, y, -18, t});
      }
      for (int32_t i = 0, t = three; i < 3; ++i, t = (t + 170) & 511) {
        if (t >= 64 && t <= 448) expected.push_back({35, x, y, -30, t});
      }
    };
    // M1 fires before M2, and each fires its 2-way volley before its 3-way one. The comparison
    // covers this order as well as the bullets.
    volley(kM1X, Peek<int32_t>(area_ + 10112), a, b);
    volley(kM2X, kM2Y, a + 128, b + 85);
    EXPECT_EQ(BulletsOn(33), expected);
    for (const Logged& l : Of(sym::AllocBullet)) {
      const uint32_t entry = static_cast<uint32_t>(l.args[5]);
      EXPECT_EQ(Peek<uint32_t>(entry + 32), 1u);
      EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
      // The bytes from 40 to 107 are the rest of the entry, 17 words, and must all have been
      // overwritten with 0.
      for (uint32_t i = 40; i < 108; ++i) EXPECT_EQ(Peek<uint8_t>(entry + i), 0u);
      // Only the 3-way kind gets a 1 in this halfword. For the other bullets it must be left as
      // the pool handed it over.
      EXPECT_EQ(Peek<uint16_t>(entry + 16), l.args[0] == 35 ? 1u : 0xEEEEu);
    }
  }
}

// With the byte clear a bullet must start at 160 pixels or lower: here M1
// sits at 128, so its streams and all but its lowest line bullet are
// skipped; the lines' upper two bullets aren't considered at all.
TEST_F(TwinStreamTest, WithTheByteClearOnlyLowBulletsAreFired) {
  SetPlayers(false);
  Poke<int32_t>(area_ + 10112, 128 * kPx);
  const uint32_t handle = Launch(sym::StartTwinStreamTask);
  for (int f = 0; f < 97; ++f) Run(handle);
  for (const Logged& l : Of(sym::AllocBullet)) {
    if (l.args[0] == 61 || l.args[0] == 35) {
      EXPECT_EQ(l.args[1], kM2X);
    }
  }
  // The offsets put M2's two bullets at 273 and 286 pixels. From M1 at 128 the same offsets give
  // 151, which is above the limit of 160 and skipped, and 164, which is fired. The x offsets and
  // the angles 260 and 252 mirror each other about the vertical.
  EXPECT_EQ(BulletsOn(97), (std::vector<Args>{{18, kM2X - 0xA0000, kM2Y + 0x170000, -17, 260},
                                              {19, kM2X - 0x100000, kM2Y + 0x240000, -14, 260},
                                              {19, kM1X + 0x100000, 128 * kPx + 0x240000, -14, 252}}));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
}

class CrossfireTest : public MuzzleTaskTest, public testing::WithParamInterface<bool> {};

// The wall's ten bullets from around the two corners, on frames 17, 21 and
// 25 and then after a pause of 20.
TEST_P(CrossfireTest, WallsAndCorners) {
  const bool players = GetParam();
  SetPlayers(players);
  const uint32_t handle = Launch(sym::StartCrossfireTask);
  for (int f = 0; f < 97; ++f) Run(handle);
  std::vector<int> walls;
  std::vector<Args> first;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] != 15) continue;
    // One wall is ten calls on the same frame, so a frame is noted only when it differs from the
    // last one.
    if (walls.empty() || walls.back() != l.frame) walls.push_back(l.frame);
    // The owner and the kind are cut off, leaving the point, speed, angle, ways, spacing and last
    // argument.
    if (l.frame == 17) first.push_back(Args(l.args.begin() + 2, l.args.end()));
  }
  // Walls come 4 frames apart in threes, and the next three start 21 frames after the last: the
  // pause of 20 and then the firing frame.
  EXPECT_EQ(walls, (std::vector<int>{17, 21, 25, 46, 50, 54, 75, 79, 83}));
  constexpr int32_t ox = 0x180000, oy = 0xE0000, s = -23;
  // The bullets come in mirrored pairs, one about each corner point, whose angles add up to 512,
  // such as 292 and 220 or 279 and 233. An edit to one side needs the same edit on the other.
  EXPECT_EQ(first, (std::vector<Args>{{kC2X - ox, kC2Y - oy, s, 292, 1, 16, 0},
                                      {kC1X + ox, kC1Y - oy, s, 220, 1, 16, 0},
                                      {kC2X, kC2Y, s + 2, 279, 1, 16, 0},
                                      {kC2X, kC2Y, s + 3, 259, 1, 16, 0},
                                      {kC1X, kC1Y, s + 2, 233, 1, 16, 0},
                                      {kC1X, kC1Y, s + 3, 253, 1, 16, 0},
                                      {kC2X + ox, kC2Y + oy, s, 253, 1, 16, 0},
                                      {kC2X + ox, kC2Y + oy, s + 2, 235, 1, 16, 0},
                                      {kC1X - ox, kC1Y + oy, s, 259, 1, 16, 0},
                                      {kC1X - ox, kC1Y + oy, s + 2, 277, 1, 16, 0}}));
  // Only the first wall of a series turns the heading, by 4 toward the aim.
  uint32_t heading = 256;
  // Three series have begun by frame 97, on frames 17, 46 and 75, so three turns are expected.
  // This aim is taken from the anchor itself, not from the point 16 pixels above it.
  for (int turn = 0; turn < 3; ++turn) heading = TurnAngle(static_cast<uint32_t>(Aim(kAnchorX, kAnchorY)), heading, 4);
  EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, 60)), heading);
  // The first corner shot on frame 97, from the first or the last corner
  // as the order bit says.
  std::vector<Logged> corners;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] == 61) corners.push_back(l);
  }
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_EQ(corners[0].frame, 97);
  const bool reversed = BlockWord(handle, 76) != 0;
  // Not reversed starts at the corner of the wall's first bullet, reversed at that of its ninth.
  // The shot's aim is then taken from that corner and not from the anchor.
  const int32_t x = reversed ? kC1X - ox : kC2X - ox, y = reversed ? kC1Y + oy : kC2Y - oy;
  EXPECT_EQ(corners[0].args, (Args{Owner(), 61, x, y, -24, Aim(x, y), players ? 5 : 10, 2, 1}));
}

INSTANTIATE_TEST_SUITE_P(ByteSetAndClear, CrossfireTest, testing::Bool());

TEST_F(MuzzleTaskTest, SpiralPairAndCrossfireStartersFillTheirBlocksFromTheirDraws) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    SetPlayers(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetSeed(2024);
    uint32_t handle = Launch(sym::StartSpiralPairTask);
    HostSeed s{2024};
    // The modulo draw adds 0 to 4 to the base, so there are 40 to 44 rings with the byte set and
    // 20 to 24 with it clear.
    const int32_t rings = static_cast<int32_t>(s.Next() % 5) + (players ? 40 : 20);
    const int32_t angle = static_cast<int32_t>(s.Next() & 511);
    const int32_t bit = static_cast<int32_t>(s.Next() & 1);
    EXPECT_EQ(Seed(), s.seed);
    // The two ring angles, words 48 and 52, start as mirror images: a drawn 100 gives 412 for the
    // other, and 0 stays 0.
    const std::vector<std::pair<uint32_t, int32_t>> spiral = {
        {0, bit},  {4, 0},    {8, 64},  {12, 3}, {16, rings}, {20, rings},          {24, 1},
        {32, -17}, {36, -17}, {40, 5},  {44, 5}, {48, angle}, {52, (-angle) & 511}, {56, 96},
        {60, 24},  {64, 24},  {68, -5}, {72, -5}};
    for (const auto& [offset, value] : spiral) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value);
    }

    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetSeed(2024);
    handle = Launch(sym::StartCrossfireTask);
    // The crossfire starter draws once, and the low bit of that draw is the order bit in word 76,
    // which decides the corner the shots start from.
    EXPECT_EQ(Seed(), SeedAfter(2024, 1));
    const std::vector<std::pair<uint32_t, int32_t>> crossfire = {
        {0, 16},   {8, 3},    {12, 2},   {16, 2},
        {20, 0},   {28, 2},   {32, -5},  {36, 7},
        {40, 7},   {44, 14},  {48, 0},   {60, 256},
        {64, 5},   {68, 2},   {72, -24}, {76, static_cast<int32_t>(HostSeed{2024}.Next() & 1)},
        {84, -23}, {88, -23}, {96, 96},  {100, 128},
        {104, 28}, {108, 0},  {112, 0},  {116, 3}};
    for (const auto& [offset, value] : crossfire) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(BlockWord(handle, offset), value);
    }
  }
}

// Rings of 5 from both muzzles, turning apart by 10 a ring, the speed 3
// faster on odd counts.
TEST_F(MuzzleTaskTest, SpiralPairRingsTurnApart) {
  for (const auto& [players, gap] : std::vector<std::pair<bool, int>>{{true, 4}, {false, 14}}) {
    SCOPED_TRACE(players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(players);
    SetSeed(31);
    const uint32_t handle = Launch(sym::StartSpiralPairTask);
    // Read after the starter and before the first worker frame, while the ring count still has its
    // starting value.
    const int32_t rings = BlockWord(handle, 20), bit = BlockWord(handle, 0);
    // The first muzzle uses the mirrored angle in word 52, the second the drawn one in word 48.
    int32_t a1 = BlockWord(handle, 52), a2 = BlockWord(handle, 48);
    const int32_t turn = bit % 2 != 0 ? 10 : -10;
    for (int f = 0; f < 65 + gap * 2; ++f) Run(handle);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 6u);
    for (int32_t ring = 0; ring < 3; ++ring) {
      SCOPED_TRACE(ring);
      // The parity is that of the rings still to come, not of the ring's index. With 43 rings the
      // first is fired at -20, the second, with 42 left, at -17.
      const int32_t speed = -17 - ((rings - ring) % 2 != 0 ? 3 : 0);
      const Logged& one = shots[static_cast<size_t>(2 * ring)];
      const Logged& two = shots[static_cast<size_t>(2 * ring + 1)];
      EXPECT_EQ(one.frame, 65 + gap * ring);
      // Five bullets 102 units apart cover 510 of the 512 units, a whole turn as nearly as this
      // spacing allows.
      EXPECT_EQ(one.args, (Args{Owner(), 46, kP1X, kP1Y, speed, a1, 5, 102, 0}));
      EXPECT_EQ(two.args, (Args{Owner(), 46, kP2X, kP2Y, speed, a2, 5, 102, 0}));
      // The muzzles turn in opposite directions, and the mask keeps each angle in 0..511: 4 less
      // 10 becomes 506.
      a1 = (a1 - turn) & 511;
      a2 = (a2 + turn) & 511;
    }
  }
}

class AimedCurtainTest : public MuzzleTaskTest {
 protected:
  static constexpr int32_t kTargetX = 150 * kPx, kTargetY = 400 * kPx;
  static constexpr uint32_t kHeading = 77;
  AimedCurtainTest() {
    // Reports a fixed target by writing its x and y through the pointers in r4 and r5 and
    // returning 1, so the expected aim points can be computed.
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      Poke<int32_t>(static_cast<uint32_t>(ctx.r4), kTargetX);
      Poke<int32_t>(static_cast<uint32_t>(ctx.r5), kTargetY);
      ctx.r3 = 1;
    });
    // Logs the two points it was asked about and answers with a constant heading. A bullet that
    // leaves at 77 must therefore have taken its angle from this call.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AngleStep),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6)}});
      ctx.r3 = kHeading;
    });
  }
  static constexpr int32_t kLowQ = kQY + 0x180000;
};

// The aimed volleys: n bullets spread by 21 about the aim taken from a
// point ahead of the muzzle, each the 3-way variant; n alternates between
// 7 and 8 with the parity word.
TEST_F(AimedCurtainTest, AimedVolleysSpreadAboutTheAimFromAheadOfTheMuzzle) {
  SetSeed(11);
  const uint32_t handle = Launch(sym::StartAimedCurtainTask);
  // Taken before the first volley, because the worker changes the parity from volley to volley: a
  // start of 0 gives 8 bullets and then 7, a start of 1 gives 7 and then 8.
  const int32_t parity = BlockWord(handle, 60);
  for (int f = 0; f < 98; ++f) Run(handle);
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
  // The aim is found in two steps: a first angle from the muzzle, then the final one from a point
  // moved along it. Both use the ramp table, so the points are far from realistic but can be
  // computed exactly.
  const int32_t a0 = Aim(kQX, kLowQ);
  const int32_t a1 =
      Aim(kQX + 768 * Sin(static_cast<uint32_t>(a0)), kLowQ + 0x180000 + 576 * Cos(static_cast<uint32_t>(a0)));
  size_t at = 0;
  for (int volley = 0; volley < 2; ++volley) {
    SCOPED_TRACE(volley);
    const int32_t n = 7 + ((parity + 1 + volley) & 1);
    // Seven bullets start 63 units before the aim, which puts the middle one on it. Eight start 73
    // before (147 / 2 rounded down), so the aim falls between the middle two, at -10 and +11.
    int32_t angle = n % 2 != 0 ? a1 - 21 * ((n - 1) / 2) : a1 - (21 * (n - 1)) / 2;
    for (int32_t i = 0; i < n; ++i, angle += 21, ++at) {
      SCOPED_TRACE(i);
      // Stops the test before it indexes past the end when too few bullets were fired; the check
      // after the loops catches too many.
      ASSERT_LT(at, shots.size());
      EXPECT_EQ(shots[at].frame, volley == 0 ? 65 : 98);
      EXPECT_EQ(shots[at].args, (Args{Owner(), n % 2 != 0 ? 37 : 19, kQX + 768 * Sin(static_cast<uint32_t>(angle)),
                                      kLowQ + 384 * Cos(static_cast<uint32_t>(angle)), 53 - 68, angle, 3, -5, 0}));
    }
  }
  EXPECT_EQ(at, shots.size());
}

// A converging volley: the bullets leave an arc below the muzzle centred on
// 256 and head for a point near the target.
TEST_F(AimedCurtainTest, ConvergingVolleysHeadForAPointNearTheTarget) {
  SetSeed(12);
  const uint32_t handle = Launch(sym::StartAimedCurtainTask);
  for (int f = 0; f < 65; ++f) Run(handle);
  const int32_t parity = BlockWord(handle, 60);
  // Word 76 selects the kind of volley: the starter leaves 1 for aimed, and 0 makes it converging.
  // It is changed after the first volley on frame 65, and the log is cleared so that only the
  // volley on frame 98 is examined.
  Poke<int32_t>(Block(handle) + 76, 0);
  log_.clear();
  for (int f = 0; f < 33; ++f) Run(handle);
  const int32_t n = 7 + ((parity + 1) & 1);
  // The aim point lies this many percent of the way from above the arc's base to the target. If
  // kPx is 0x10000, odd volleys head for (147, 412), beyond the target at (150, 400), and even
  // ones for (151.5, 394), short of it.
  const int32_t k = n % 2 != 0 ? 110 : 95;
  const int32_t high = kLowQ + 0x100000;
  const int32_t aim_x = kQX + (kTargetX - kQX) * k / 100, aim_y = high + (kTargetY - high) * k / 100;
  const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
  const std::vector<Logged> headings = Of(sym::AngleStep);
  ASSERT_EQ(shots.size(), static_cast<size_t>(n));
  ASSERT_EQ(headings.size(), static_cast<size_t>(n));
  // Seven bullets cover the angles 217 to 295, evenly about 256. Eight cover 211 to 302, since
  // half of 91 is rounded down.
  int32_t arc = 256 - (13 * (n - 1)) / 2;
  for (int32_t i = 0; i < n; ++i, arc += 13) {
    SCOPED_TRACE(i);
    const int32_t x = kQX + 1536 * Sin(static_cast<uint32_t>(arc));
    const int32_t y = kLowQ + 0x780000 + 2304 * Cos(static_cast<uint32_t>(arc));
    // The heading looks from the bullet's point toward the aim point.
    EXPECT_EQ(headings[static_cast<size_t>(i)].args, (Args{aim_x, aim_y, x, y}));
    // The wave's speed is cut to 95 percent with integer division before the 68 is taken off: 53 *
    // 95 / 100 is 50, so these bullets leave at -18 where aimed ones leave at -15.
    EXPECT_EQ(shots[static_cast<size_t>(i)].args, (Args{Owner(), n % 2 != 0 ? 37 : 19, x, y, 53 * 95 / 100 - 68,
                                                        static_cast<int32_t>(kHeading), 9, 16, 1}));
  }
}

// The waves' mode is drawn only once their speed passes 61: from the third
// wave's end on.
TEST_F(AimedCurtainTest, TheModeIsDrawnOnceTheSpeedPassesSixtyOne) {
  SetSeed(13);
  const uint32_t handle = Launch(sym::StartAimedCurtainTask);
  // Taken after the starter's own draw, so the seeds below count only what the worker draws.
  const uint32_t started = Seed();
  std::vector<uint32_t> seeds;
  uint32_t target = Peek<uint32_t>(object_ + 8);
  while (seeds.size() < 4 && frame_ < 2000) {
    Run(handle);
    // A change of the target player marks the end of a wave. The seed is noted on that same frame,
    // so a draw made along with the flip is included.
    if (Peek<uint32_t>(object_ + 8) != target) {
      target = Peek<uint32_t>(object_ + 8);
      seeds.push_back(Seed());
    }
  }
  EXPECT_EQ(seeds, (std::vector<uint32_t>{started, started, SeedAfter(started, 1), SeedAfter(started, 2)}));
}

}  // namespace sub_task_tests
}  // namespace orvane::module
