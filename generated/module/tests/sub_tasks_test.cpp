// The composite enemies' attack sub-tasks, run frame by frame on the owner's
// 30-record pool: their starters' blocks, and each worker's calls as rows of
// (frame, routine, arguments) with the player-state byte set and clear.
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {

// ---- [starters] ----------------------------------------------------------------

TEST_F(SubTaskTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  // One starter launch and the block it must leave. Each entry of words pairs a byte offset in the
  // task block with the 32-bit value read back there; offsets not listed are not checked. players
  // sets the player-state byte for the launch, and draws is the number of random draws handed to
  // LaunchStarter along with it.
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    bool players;
    int draws;
    std::vector<std::pair<uint32_t, int32_t>>
        words;  // offset, value: kBit for the random bit, kSign for the sign it picks
  };
  // Placeholders for values that depend on the random draw, replaced in the loop below. They must
  // stay clear of every real value in the table, whose lowest literal is -20, or a plain word
  // would be taken for a placeholder.
  constexpr int32_t kBit = -100, kSign = -101;
  // In the rows with the byte set, the word at offset 12 is one less than the frames between steps
  // in the worker tests: 16 for the streams' 17, 1 for the scissor burst's 2, 2 for the fan
  // burst's 3. Ring burst A has a row for each byte state because its starter picks both interval
  // and step count from the byte: 14 and 10 when set, 42 and 6 when clear, which the worker test
  // sees as 15 and 43 frames.
  const std::vector<Case> cases = {
      {"aimed stream A",
       sym::StartAimedStreamTaskA,
       sym::RunAimedStreamTaskA,
       {3},
       true,
       1,
       {{0, 64},
        {4, 16},
        {8, 0},
        {12, 16},
        {16, 0},
        {24, 0},
        {40, 256},
        {44, 3},
        {80, 33},
        {84, -8},
        {88, -8},
        {96, -20},
        {100, 2},
        {104, 0},
        {116, kBit}}},
      {"aimed stream B",
       sym::StartAimedStreamTaskB,
       sym::RunAimedStreamTaskB,
       {2},
       true,
       0,
       {{0, 64},
        {4, 16},
        {8, 0},
        {12, 16},
        {16, 0},
        {24, 0},
        {40, 256},
        {44, 2},
        {80, 33},
        {84, -8},
        {88, -8},
        {96, -12},
        {100, 0}}},
      {"scissor burst",
       sym::StartScissorBurstTask,
       sym::RunScissorBurstTask,
       {4, 7, static_cast<uint32_t>(-4), 200, 2, 1},
       true,
       0,
       {{0, 0},
        {8, 0},
        {12, 1},
        {16, 0},
        {20, 10},
        {24, 4},
        {28, 200},
        {32, 200},
        {40, 1},
        {48, -6},
        {76, 26},
        {84, -17}}},
      {"fan burst",
       sym::StartFanBurstTask,
       sym::RunFanBurstTask,
       {5, 3, static_cast<uint32_t>(-2), 120, 1},
       true,
       0,
       {{0, 0}, {8, 0}, {12, 2}, {16, 0}, {20, 6}, {24, 5}, {28, 120}, {40, -2}, {68, 46}, {76, -5}}},
      {"ring burst A, byte set",
       sym::StartRingBurstTaskA,
       sym::RunRingBurstTaskA,
       {},
       true,
       1,
       {{0, 64}, {8, 0}, {12, 14}, {16, 0}, {20, 10}, {32, kSign}, {48, 256}, {88, 46}, {96, -20}}},
      {"ring burst A, byte clear",
       sym::StartRingBurstTaskA,
       sym::RunRingBurstTaskA,
       {},
       false,
       1,
       {{0, 64}, {8, 0}, {12, 42}, {16, 0}, {20, 6}, {32, kSign}, {48, 256}, {88, 46}, {96, -20}}},
      {"ring burst B, byte clear",
       sym::StartRingBurstTaskB,
       sym::RunRingBurstTaskB,
       {},
       false,
       1,
       {{0, 64}, {8, 0}, {12, 14}, {16, 0}, {20, 10}, {32, kSign}, {48, 256}, {88, 46}, {96, -16}}},
      {"listed volley A",
       sym::StartListedVolleyTaskA,
       sym::RunListedVolleyTaskA,
       {4, 0},
       true,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 12}, {16, 0}, {20, 2}, {32, 0}, {36, 256}, {40, 4}, {80, -8}}},
      {"listed volley B, fast",
       sym::StartListedVolleyTaskB,
       sym::RunListedVolleyTaskB,
       {6, 1},
       true,
       0,
       {{0, 0}, {4, 8}, {8, 0}, {12, 12}, {16, 0}, {20, 2}, {32, 0}, {36, 256}, {40, 6}, {80, -8}}},
  };
  for (const Case& k : cases) {
    // Each starter runs from both target values, so a starter that wrote a fixed player instead of
    // switching could not pass both rounds.
    for (uint32_t target : {0u, 1u}) {
      SCOPED_TRACE(k.name);
      SCOPED_TRACE(target);
      const uint32_t handle = LaunchStarter(k.starter, k.worker, k.params, k.players, target, k.draws);
      // The host generator repeats the starter's first draw from the same seed, so the expected
      // bit follows the generator rather than a copied constant. Rows with no draws hold neither
      // placeholder, so the bit goes unused there.
      HostSeed s{kStarterSeed};
      const int32_t bit = static_cast<int32_t>(s.Next() % 2);
      for (const auto& [offset, value] : k.words) {
        SCOPED_TRACE(offset);
        // A drawn 1 selects the sign -1 and a drawn 0 selects 1; the bit itself is stored
        // unchanged where kBit stands.
        const int32_t expected = value == kBit ? bit : value == kSign ? (bit == 1 ? -1 : 1) : value;
        EXPECT_EQ(BlockWord(handle, offset), expected);
      }
    }
  }
}

// Every starter needs a block from task memory before it can hand over to its worker. With that
// memory filled, the task must finish on its first run, returning 0, and leave no trace.
TEST_F(SubTaskTest, AStarterWithoutTaskMemoryEndsItsTaskAndLeavesTheOwnerAlone) {
  for (CodeSymbol starter :
       {sym::StartAimedStreamTaskA, sym::StartAimedStreamTaskB, sym::StartScissorBurstTask, sym::StartFanBurstTask,
        sym::StartRingBurstTaskA, sym::StartRingBurstTaskB, sym::StartListedVolleyTaskA, sym::StartListedVolleyTaskB}) {
    SCOPED_TRACE(Addr(starter));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    // A known seed makes an early random draw visible: the check for 99 below fails if a starter
    // draws before it finds out that it has no block.
    SetSeed(99);
    const uint32_t block = Alloc(80);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(starter), block);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), 99u);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// ---- [aimed streams] -----------------------------------------------------------

// One wave of stream A: 19 aimed fans one segment further down per step,
// scissor bursts on steps 2 to 11, aiming alone on 12 to 15 and layered fans
// on 16 to 19.
TEST_F(SubTaskTest, AimedStreamAFiresOneWaveDownTheTrail) {
  // What changes with the player-state byte. With the byte clear the steps are further apart, the
  // bullets' speed argument is 15 lower, and the late fans stay at 2 layers instead of growing
  // from 2 to 5.
  struct Row {
    bool players;
    int gap;  // frames between steps
    int32_t speed;
    std::vector<int32_t> layers;
  };
  for (const Row& row : std::vector<Row>{{true, 17, -8, {2, 3, 4, 5}}, {false, 42, -23, {2, 2, 2, 2}}}) {
    SCOPED_TRACE(row.players);
    // Both rounds share one pool and one log, so leftovers from the first would spoil the call
    // counts of the second.
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    SetSeed(777);
    const uint32_t handle = Launch(sym::StartAimedStreamTaskA, {1});
    HostSeed s{777};
    const int32_t bit = static_cast<int32_t>(s.Next() % 2);
    // Step n counts from 1. Step 1 falls on frame 66 because the starter writes 64 into the word
    // at offset 0; bursts whose starter writes 0 there take their first step on frame 2. With the
    // byte set, step 19 falls on 66 + 17 * 18 = 372, with it clear on 66 + 42 * 18 = 822.
    auto frame_of = [&](int32_t n) { return 66 + row.gap * (n - 1); };
    // The task ends in the very frame of its last step, with no idle frame after it.
    EXPECT_EQ(RunToEnd(handle), frame_of(19));
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 19u);
    for (int32_t n = 1; n <= 19; ++n) {
      SCOPED_TRACE(n);
      const Logged& f = fans[static_cast<size_t>(n - 1)];
      EXPECT_EQ(f.frame, frame_of(n));
      // The fan leaves from segment n and is aimed from there on every step, so its angle follows
      // the target, unlike the bursts' sweep below.
      EXPECT_EQ(f.args, (Args{static_cast<int32_t>(object_), 33, SegX(n), SegY(n), row.speed, AimAt(n), 9, 18, 1}));
    }
    // The sweep starts on the first aim and follows by 4 units a step.
    const std::vector<Args> bursts = TasksOf(sym::StartScissorBurstTask, 6);
    // Step 1 starts no burst, so the ten bursts belong to steps 2 to 11 and step n sits at index n
    // - 2.
    ASSERT_EQ(bursts.size(), 10u);
    for (int32_t n = 2; n <= 11; ++n) {
      SCOPED_TRACE(n);
      // The first word is a zero-based segment: n - 1 makes the burst fire from segment n, the one
      // the stream has reached. The last word alternates from the drawn bit. Step 2 hands on
      // AimAt(1) + 4 and the bit itself, step 11 hands on AimAt(1) + 40 and the opposite bit.
      EXPECT_EQ(bursts[static_cast<size_t>(n - 2)], (Args{n - 1, 0, -4, AimAt(1) + 4 * (n - 1), 0, (bit + n - 2) & 1}));
    }
    const std::vector<Logged> late = Of(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(late.size(), 4u);
    for (int32_t n = 16; n <= 19; ++n) {
      SCOPED_TRACE(n);
      const Logged& f = late[static_cast<size_t>(n - 16)];
      EXPECT_EQ(f.frame, frame_of(n));
      // The number of ways alternates with the step: 20 on steps 16 and 18, 19 on steps 17 and 19.
      // The speed argument stays at 14 through all four.
      EXPECT_EQ(f.args, (Args{static_cast<int32_t>(object_), 19, SegX(n), SegY(n), 14, AimAt(n), 19 + ((n - 1) & 1), 8,
                              row.layers[static_cast<size_t>(n - 16)], 4, 0}));
    }
    // One aim per step, and a second from the same segment on steps 12 to 19.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 19u + 8u);
  }
}

// A second wave restarts the walk down the segments but not the words that the late fans and the
// bursts' arm depend on. Resetting the whole block between waves would break this test.
TEST_F(SubTaskTest, AimedStreamAKeepsItsLateWordsIntoTheSecondWave) {
  SetSeed(5);
  const uint32_t handle = Launch(sym::StartAimedStreamTaskA, {2});
  const int32_t bit = static_cast<int32_t>(HostSeed{5}.Next() % 2);
  // Step 19 of the first wave with the byte set: 66 + 306 = frame 372.
  const int last_of_first = 66 + 17 * 18;
  while (frame_ < last_of_first) EXPECT_EQ(Run(handle), 1u);
  // One wave raises this word by 32, from the starter's -20 to 12, and the second wave goes on
  // from there.
  EXPECT_EQ(BlockWord(handle, 96), 12);
  // The wave starts 17 frames on; its first step waits out the step
  // countdown left from the last one.
  for (int f = 1; f < 17; ++f) Run(handle);
  // Sixteen frames into the pause the word at offset 16 is still 0; the seventeenth, frame 389,
  // loads it with the 19 steps of the new wave.
  EXPECT_EQ(BlockWord(handle, 16), 0);
  Run(handle);
  EXPECT_EQ(BlockWord(handle, 16), 19);
  const int end = RunToEnd(handle);
  // The wave is loaded on frame 389, its first step comes on 406 and its nineteenth on 712. The
  // two separate 17s are the pause and the leftover step countdown.
  EXPECT_EQ(end, last_of_first + 17 + 17 + 17 * 18);

  const std::vector<Logged> late = Of(sym::FireEnemyBulletVariant6);
  ASSERT_EQ(late.size(), 8u);
  // The late fans' speed is the word at offset 96 as it stood when the wave began, plus 34: -20
  // gives the first wave's 14, 12 gives 46 here.
  EXPECT_EQ(late[4].args[4], 12 + 32 + 2);
  // Layers count on as well: 2 to 5 in the first wave, 6 to 9 in the second.
  EXPECT_EQ(late[4].args[8], 6);
  EXPECT_EQ(late[7].args[8], 9);
  const std::vector<Args> bursts = TasksOf(sym::StartScissorBurstTask, 6);
  ASSERT_EQ(bursts.size(), 20u);
  // Index 10 is the second wave's first burst. The arm bit has been flipped ten times by then,
  // which brings it back to the drawn value, while the segment word on the next line starts again
  // at 1.
  EXPECT_EQ(bursts[10][5], (bit + 10) & 1);
  EXPECT_EQ(bursts[10][0], 1);
}

// One wave of stream B: fan bursts on steps 1 to 11, 6-way fans on 12 to 15,
// 11- or 12-way fans on 16 to 19.
TEST_F(SubTaskTest, AimedStreamBChainsFanBurstsFromItsFirstStep) {
  // Stream B's counterpart of the row in the stream A test. Its steps are 27 frames apart with the
  // byte clear, so the wave ends on 66 + 27 * 18 = 552 instead of 372, and the speed argument is
  // 10 lower.
  struct Row {
    bool players;
    int gap;
    int32_t speed;
  };
  for (const Row& row : std::vector<Row>{{true, 17, -8}, {false, 27, -18}}) {
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::StartAimedStreamTaskB, {1});
    auto frame_of = [&](int32_t n) { return 66 + row.gap * (n - 1); };
    EXPECT_EQ(RunToEnd(handle), frame_of(19));

    // Stream B fires its three sorts of fan through the same routine, so they are told apart by
    // the second argument: 33 on every step, 18 on steps 12 to 15, and whatever remains, expected
    // to be 19, on steps 16 to 19.
    std::vector<Logged> streams, middle, late;
    for (const Logged& l : Of(sym::FireEnemyBullet))
      (l.args[1] == 33 ? streams : l.args[1] == 18 ? middle : late).push_back(l);
    ASSERT_EQ(streams.size(), 19u);
    EXPECT_EQ(streams[0].args,
              (Args{static_cast<int32_t>(object_), 33, SegX(1), SegY(1), row.speed, AimAt(1), 9, 18, 0}));
    EXPECT_EQ(streams[18].frame, frame_of(19));

    const std::vector<Args> bursts = TasksOf(sym::StartFanBurstTask, 5);
    // The turn handed to each of the eleven bursts, in step order. It climbs from -3 to 3
    // unevenly, repeating some values, so it is listed rather than computed.
    const std::vector<int32_t> turns = {-3, -2, -1, -1, 0, 0, 1, 1, 2, 3, 3};
    ASSERT_EQ(bursts.size(), 11u);
    for (int32_t n = 1; n <= 11; ++n) {
      SCOPED_TRACE(n);
      // The second word is the burst's speed base and grows by one a step, while the start angle
      // sweeps by 4 units from the first aim, as in stream A.
      EXPECT_EQ(bursts[static_cast<size_t>(n - 1)],
                (Args{n - 1, n - 1, turns[static_cast<size_t>(n - 1)], AimAt(1) + 4 * (n - 1), 0}));
    }
    ASSERT_EQ(middle.size(), 4u);
    ASSERT_EQ(late.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const int32_t n = 12 + i, m = 16 + i;
      EXPECT_EQ(middle[static_cast<size_t>(i)].frame, frame_of(n));
      // Speed climbs by 8 a step from the starter's -12, giving -12, -4, 4 and 12 on steps 12 to
      // 15.
      EXPECT_EQ(middle[static_cast<size_t>(i)].args,
                (Args{static_cast<int32_t>(object_), 18, SegX(n), SegY(n), -12 + 8 * i, AimAt(n), 6, 4, 0}));
      // Ways alternate 12, 11, 12, 11 over steps 16 to 19. The speed of 22 is two above 20, the
      // value the climb of 8 a step would reach next.
      EXPECT_EQ(late[static_cast<size_t>(i)].args,
                (Args{static_cast<int32_t>(object_), 19, SegX(m), SegY(m), 22, AimAt(m), 11 + ((m - 1) & 1), 12, 0}));
    }
  }
}

// ---- [chained bursts on the pool] ---------------------------------------------------

// The streams' bursts run on the pool beside them: each starter runs in the
// frame its stream started it (a later record) and fires from the
// stream's segment along the words handed on.
TEST_F(SubTaskTest, StreamsChainTheirBurstsOnThePool) {
  SetSeed(8);
  const int32_t bit = static_cast<int32_t>(HostSeed{8}.Next() % 2);
  const uint32_t a = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartAimedStreamTaskA), Words({1}));
  // Long enough for everything to finish: the stream's last step falls on frame 373, one later
  // than its worker's own 372 because the starter takes frame 1.
  RunFrames(400);
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, a), 0u);
  // Consecutive bursts fire along alternate arms.
  const std::vector<Logged> specials = Of(sym::FireEnemyBulletKind2);
  // Each burst closes with one special shot, so ten bursts give ten. Argument 11 carries the side
  // chosen by the arm bit the stream handed over.
  ASSERT_EQ(specials.size(), 10u);
  for (int32_t m = 0; m < 10; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(specials[static_cast<size_t>(m)].args[11], ((bit + m) & 1) != 0 ? 1 : -1);
  }
  // The first burst: started by the stream's second step (frame 84, the
  // stream's starter having run on frame 1), its starter runs at once, its
  // worker begins on 85 and fires on 86.
  std::vector<Logged> scissor;
  // The stream's own fans go through the same routine with 33 as second argument; 26 picks out
  // those of the scissor bursts.
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] == 26) scissor.push_back(l);
  }
  // Ten bursts of seven fans each.
  ASSERT_EQ(scissor.size(), 70u);
  // An even arm bit turns the fans by 6 units a shot, an odd one by -6.
  const int32_t arm = bit == 0 ? 6 : -6;
  EXPECT_EQ(scissor[0].frame, 86);
  EXPECT_EQ(scissor[0].args, (Args{static_cast<int32_t>(object_), 26, SegX(2), SegY(2), -24, AimAt(1) + 4, 5, 36, -1}));
  // The next entry still belongs to the first burst: that burst ends 16 frames after its start, on
  // frame 100, and the next one starts only on 101. The log therefore holds the bursts one after
  // another.
  EXPECT_EQ(scissor[1].args[5], AimAt(1) + 4 + arm);

  // B over two waves: the burst speed counts on across the waves, the turn
  // starts again.
  log_.clear();
  const uint32_t b = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartAimedStreamTaskB), Words({2}));
  RunFrames(800);
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, b), 0u);
  std::vector<Logged> fans;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] == 46) fans.push_back(l);
  }
  // Eleven bursts in each of two waves, five fans in each burst.
  ASSERT_EQ(fans.size(), 22u * 5u);
  struct Burst {
    size_t index;
    int32_t speed, turn;
  };
  // The fan speed is the burst's speed base minus 8. Burst 10, the last of the first wave, has
  // base 10 and speed 2; burst 11 opens the second wave with base 11 and speed 3, but its turn is
  // back at -3.
  for (const Burst& k : std::vector<Burst>{{0, -8, -3}, {10, 2, 3}, {11, 3, -3}}) {
    SCOPED_TRACE(k.index);
    // A fan burst is over 14 frames after its start and the next starts 17 frames after it, so
    // burst k owns the five entries from 5 * k on.
    const Logged& first = fans[5 * k.index];
    EXPECT_EQ(first.args[4], k.speed);
    for (size_t i = 1; i < 5; ++i)
      EXPECT_EQ(fans[5 * k.index + i].args[5] - first.args[5], k.turn * static_cast<int32_t>(i));
  }
}

TEST_F(SubTaskTest, AStreamGoesOnWhenThePoolHasNoRoomForItsBursts) {
  const uint32_t a = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartAimedStreamTaskA), Words({1}));
  // The stream and these 29 tasks take all 30 records. A task whose routine returns 1 keeps
  // running, so no record comes free while the stream tries to start its bursts.
  for (uint32_t i = 0; i < 29; ++i) Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  RunFrames(400);
  EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, a), 0u);
  // The stream's own shots are all there, the same 19 and 4 as in a wave with room. Scissor fans
  // would raise the first count, and a special shot would show in the last check.
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 19u);
  EXPECT_EQ(Of(sym::FireEnemyBulletVariant6).size(), 4u);
  EXPECT_TRUE(Of(sym::FireEnemyBulletKind2).empty());
}

// ---- [scissor and fan bursts] ----------------------------------------------------

TEST_F(SubTaskTest, ScissorBurstFiresAlongOneArmAndEndsWithItsSpecialShot) {
  struct Row {
    int32_t arm_bit;
    bool players;
    int gap;
    int32_t angle_step;  // of the arm fired along
  };
  // The row with arm bit 2 gives the same arm as 0, since only the lowest bit counts. The
  // byte-clear row stretches the gap from 2 frames to 12, moving the last shot from frame 16 to
  // 86.
  for (const Row& row : std::vector<Row>{{0, true, 2, 6}, {1, true, 2, -6}, {1, false, 12, -6}, {2, true, 2, 6}}) {
    SCOPED_TRACE(row.arm_bit);
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::StartScissorBurstTask,
                                   {3, 0, static_cast<uint32_t>(-4), 200, 0, static_cast<uint32_t>(row.arm_bit)});
    // Junk on the stack before the worker runs would show up in the special shot's template, which
    // is compared word for word at the end.
    DirtyStack();
    auto frame_of = [&](int32_t n) { return 2 + row.gap * (n - 1); };
    EXPECT_EQ(RunToEnd(handle), frame_of(8));

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 7u);
    for (int32_t n = 1; n <= 7; ++n) {
      SCOPED_TRACE(n);
      const Logged& f = fans[static_cast<size_t>(n - 1)];
      // Speed rises by one a shot and the angle moves along the arm. From angle 200 with a step of
      // 6, the seventh fan has speed -18 and angle 236, and the special shot carries on with -17
      // and 242.
      const int32_t speed = -24 + (n - 1), angle = 200 + row.angle_step * (n - 1);
      EXPECT_EQ(f.frame, frame_of(n));
      // With the byte clear each fan is 10 lower in speed and has 2 ways spaced 72 apart instead
      // of 5 spaced 36 apart. The special shot further down is the same in both states.
      const Args expected =
          row.players ? Args{static_cast<int32_t>(object_), 26, SegX(4), SegY(4), speed, angle, 5, 36, -1}
                      : Args{static_cast<int32_t>(object_), 26, SegX(4), SegY(4), speed - 10, angle, 2, 72, -1};
      EXPECT_EQ(f.args, expected);
    }
    const std::vector<Logged> last = Of(sym::FireEnemyBulletKind2);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].frame, frame_of(8));
    // The arguments are compared in two parts: indexes 0 to 7 here and the 18 words from index 9
    // on below. Index 8 is in neither part.
    EXPECT_EQ(Args(last[0].args.begin(), last[0].args.begin() + 8),
              (Args{static_cast<int32_t>(object_), 79, SegX(4), SegY(4), -17, 200 + 7 * row.angle_step, 5, 36}));
    // The template carries the side word and nothing from the stack.
    Args side(18, 0);
    // Index 2 here is argument 11 of the call, the one the pool test reads for the alternating
    // sides.
    side[2] = (row.arm_bit & 1) == 0 ? -1 : 1;
    EXPECT_EQ(Args(last[0].args.begin() + 9, last[0].args.end()), side);
  }
}

TEST_F(SubTaskTest, FanBurstFiresFiveTurningFansThreeFramesApart) {
  // The middle row clears the player-state byte and expects the same timing, ways and spacing as
  // the others, so this burst must not depend on it.
  struct Row {
    int32_t turn;
    uint32_t speed_base;
    bool players;
  };
  for (const Row& row : std::vector<Row>{{-3, 0, true}, {0, 10, false}, {3, 11, true}}) {
    SCOPED_TRACE(row.turn);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle =
        Launch(sym::StartFanBurstTask, {5, row.speed_base, static_cast<uint32_t>(row.turn), 100, 0});
    // Five fans, three frames apart from frame 2, put the last one and the end of the task on
    // frame 14.
    EXPECT_EQ(RunToEnd(handle), 14);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fans[static_cast<size_t>(i)].frame, 2 + 3 * i);
      // The segment word 5 means segment 6. With base 11 and turn 3 the fans keep speed 3 while
      // the angle runs 100, 103, 106, 109, 112; a turn of 0 fires all five the same way.
      EXPECT_EQ(fans[static_cast<size_t>(i)].args,
                (Args{static_cast<int32_t>(object_), 46, SegX(6), SegY(6), static_cast<int32_t>(row.speed_base) - 8,
                      100 + row.turn * i, 5, 36, -1}));
    }
  }
}

// ---- [ring bursts] -------------------------------------------------------------

TEST_F(SubTaskTest, RingBurstAFiresARandomRingAndTwoAimedRingsPerStep) {
  // Steps and gap follow the byte as it was when the starter ran; the speed, ways and spacing
  // columns follow the byte as the worker finds it. The middle row separates the two: 10 steps 15
  // frames apart, but with the byte-clear fans.
  struct Row {
    const char* name;
    bool players_at_start, players_later;
    int steps, gap;
    int32_t speed_off, ways, spacing, side_speed, side_ways, side_spacing;
  };
  for (const Row& row : std::vector<Row>{{"byte set", true, true, 10, 15, 0, 64, 8, -12, 64, 8},
                                         {"byte cleared later", true, false, 10, 15, 15, 32, 16, -22, 21, 24},
                                         {"byte clear", false, false, 6, 43, 15, 32, 16, -22, 21, 24}}) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players_at_start);
    SetSeed(2024);
    const uint32_t handle = Launch(sym::StartRingBurstTaskA);
    // This must come after Launch, which has already run the starter with the first setting.
    SetPlayers(row.players_later);
    auto frame_of = [&](int32_t n) { return 66 + row.gap * (n - 1); };
    EXPECT_EQ(RunToEnd(handle), frame_of(row.steps));

    HostSeed s{2024};
    // Skips the starter's own draw. Without it every angle below would be computed one draw too
    // early.
    s.Next();
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), static_cast<size_t>(3 * row.steps));
    for (int32_t n = 1; n <= row.steps; ++n) {
      SCOPED_TRACE(n);
      // The draws must be made in the worker's order, the wide one first and then the small offset
      // around it, so they stand in separate statements.
      const int32_t turn = static_cast<int32_t>(s.Int(511));
      const int32_t angle = turn + static_cast<int32_t>(s.Int(8)) - 4;
      const Logged& ring = fans[static_cast<size_t>(3 * (n - 1))];
      EXPECT_EQ(ring.frame, frame_of(n));
      // Speed rises by one a step: -20 to -11 over ten steps with the byte set, starting from -35
      // when it is clear.
      EXPECT_EQ(ring.args, (Args{static_cast<int32_t>(object_), 46, SegX(n), SegY(n), -20 + (n - 1) - row.speed_off,
                                 angle, row.ways, row.spacing, -1}));
      // The two aimed rings start 16 pixels to either side of the segment, and each is aimed from
      // its own shifted point, so their angles can differ.
      const int32_t right = SegX(n) + 16 * kPx, left = SegX(n) - 16 * kPx;
      EXPECT_EQ(fans[static_cast<size_t>(3 * (n - 1) + 1)].args,
                (Args{static_cast<int32_t>(object_), 33, right, SegY(n), row.side_speed, Aim(right, SegY(n)),
                      row.side_ways, row.side_spacing, 0}));
      EXPECT_EQ(fans[static_cast<size_t>(3 * (n - 1) + 2)].args,
                (Args{static_cast<int32_t>(object_), 33, left, SegY(n), row.side_speed, Aim(left, SegY(n)),
                      row.side_ways, row.side_spacing, 0}));
    }
    // Equal seeds at the end show that the worker drew exactly twice a step and nothing more.
    EXPECT_EQ(Seed(), s.seed);
  }
}

TEST_F(SubTaskTest, RingBurstBTurnsItsExtraRingsToAlternateSides) {
  struct Row {
    bool players;
    int gap;
    int32_t speed_off;
  };
  for (const Row& row : std::vector<Row>{{true, 15, 0}, {false, 25, 10}}) {
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    // Gives segment 1 a known direction for the extra rings, set again on each round because the
    // loop body changes it to 77 further down.
    Poke<int32_t>(Segment(1) + 8, 301);
    SetPlayers(row.players);
    SetSeed(31337);
    const uint32_t handle = Launch(sym::StartRingBurstTaskB);
    HostSeed s{31337};
    // Same mapping as in the starter test: a drawn 1 gives -1, a drawn 0 gives 1.
    int32_t sign = s.Next() % 2 == 1 ? -1 : 1;
    auto frame_of = [&](int32_t n) { return 66 + row.gap * (n - 1); };
    // The volley keeps the direction segment 1 had at its first step.
    while (frame_ < frame_of(1)) Run(handle);
    // Changed once the first step has fired. If the worker read the direction again on later
    // steps, their rings would show 77 instead of 301.
    Poke<int32_t>(Segment(1) + 8, 77);
    EXPECT_EQ(RunToEnd(handle), frame_of(10));

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    // With the byte set a step fires the random ring and three more; with it clear only the first
    // of those three remains.
    const size_t per_step = row.players ? 4 : 2;
    ASSERT_EQ(fans.size(), 10 * per_step);
    for (int32_t n = 1; n <= 10; ++n) {
      SCOPED_TRACE(n);
      const int32_t turn = static_cast<int32_t>(s.Int(511));
      const int32_t angle = turn + static_cast<int32_t>(s.Int(8)) - 4;
      const size_t at = per_step * static_cast<size_t>(n - 1);
      EXPECT_EQ(fans[at].frame, frame_of(n));
      EXPECT_EQ(fans[at].args, (Args{static_cast<int32_t>(object_), 46, SegX(n), SegY(n), -16 + (n - 1) - row.speed_off,
                                     angle, 32, 16, -1}));
      const int32_t o = static_cast<int32_t>(object_);
      // The turn widens by one unit a step and changes side each time. Starting from sign 1, step
      // 1 turns its rings to 299 and 297, step 2 has t = -3 and turns them to 304 and 307.
      const int32_t t = sign * (n + 1);
      EXPECT_EQ(fans[at + 1].args, (Args{o, 33, SegX(n), SegY(n), -20, 301, 32, 16, 0}));
      if (row.players) {
        EXPECT_EQ(fans[at + 2].args, (Args{o, 33, SegX(n), SegY(n), -18, 301 - t, 32, 16, 0}));
        EXPECT_EQ(fans[at + 3].args, (Args{o, 33, SegX(n), SegY(n), -16, 301 - 2 * t, 32, 16, 0}));
      }
      sign = -sign;
    }
    // The worker still aims once a step, although none of the angles expected above comes from an
    // aim.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 10u);
  }
}

// ---- [listed volleys] ----------------------------------------------------------

TEST_F(SubTaskTest, ListedVolleysLaunchOneObjectPerWave) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    uint32_t waves, fast;
    bool players;
    // Worker frames of the spawns (the last ends the task): a wave begins
    // its pause after the last spawn, and its first step comes a step
    // interval later, as the step countdown was reloaded by the last step.
    std::vector<int> spawns;
    int32_t reach;
    std::vector<int> fan_frames;
    int32_t fan_spacing;
  };
  // The time between spawns shrinks by 4 frames a wave in the normal rows: 59, 55, 51, or 79, 75,
  // 71 for B with the byte clear. The fast rows keep 35 throughout and fire no fans. Only B reacts
  // to the byte; A's byte-clear row equals its byte-set one. B's second fan of a wave shares its
  // frame with the spawn.
  const std::vector<Row> rows = {
      {"A", sym::StartListedVolleyTaskA, 4, 0, true, {15, 74, 129, 180}, 48, {}, 0},
      {"A, fast", sym::StartListedVolleyTaskA, 6, 1, true, {15, 50, 85, 120, 155, 190}, 64, {}, 0},
      {"A, byte clear", sym::StartListedVolleyTaskA, 4, 0, false, {15, 74, 129, 180}, 48, {}, 0},
      {"B", sym::StartListedVolleyTaskB, 4, 0, true, {15, 74, 129, 180}, 48, {2, 15, 61, 74, 116, 129, 167, 180}, 24},
      {"B, byte clear",
       sym::StartListedVolleyTaskB,
       4,
       0,
       false,
       {25, 104, 179, 250},
       24,
       {2, 25, 81, 104, 156, 179, 227, 250},
       34},
      {"B, fast", sym::StartListedVolleyTaskB, 6, 1, true, {15, 50, 85, 120, 155, 190}, 64, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    DirtyTaskMemory();
    SetPlayers(row.players);
    // The head's direction starts at 40 and the hook below raises it by one after each spawn, so
    // wave w must report 40 + w. Seeing that number proves the direction is read anew for every
    // wave.
    Poke<int32_t>(Segment(0) + 8, 40);
    // Each wave's launch takes the head segment's direction at its first step.
    after_spawn_ = [this] { Poke<int32_t>(Segment(0) + 8, Peek<int32_t>(Segment(0) + 8) + 1); };
    const uint32_t handle = Launch(row.starter, {row.waves, row.fast});
    DirtyStack();
    EXPECT_EQ(RunToEnd(handle), row.spawns.back());
    after_spawn_ = nullptr;

    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    ASSERT_EQ(spawns.size(), row.spawns.size());
    for (size_t w = 0; w < spawns.size(); ++w) {
      SCOPED_TRACE(w);
      EXPECT_EQ(spawns[w].frame, row.spawns[w]);
      // The fourth argument is copied from the logged call, so it always matches and is left
      // unchecked; all the others are fixed by the row and the wave.
      Args expected = {153,       SegX(0),
                       SegY(0),   spawns[w].args[3],
                       0,         0,
                       0,         static_cast<int32_t>(object_),
                       row.reach, 40 + static_cast<int32_t>(w),
                       1,         0,
                       0,         0,
                       0};
      EXPECT_EQ(spawns[w].args, expected);
    }
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), row.fan_frames.size());
    for (size_t i = 0; i < fans.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fans[i].frame, row.fan_frames[i]);
      // Fans come in pairs, one pair a wave, so i / 2 is the wave. Both fans of a pair share its
      // direction, the first with 8 ways and the second with 7.
      EXPECT_EQ(fans[i].args, (Args{static_cast<int32_t>(object_), 19, SegX(0), SegY(0), -8,
                                    40 + static_cast<int32_t>(i / 2), i % 2 == 0 ? 8 : 7, row.fan_spacing, 0}));
    }
    const std::vector<Logged> aims = Of(sym::AimAtTargetPlayer);
    // Two aims a wave, even in the rows that fire no fans: 8 for four waves, 12 for six.
    ASSERT_EQ(aims.size(), 2 * row.spawns.size());
    // The first aim is taken from a point 64 pixels off the anchor in y, not from the head segment
    // the shots leave from.
    EXPECT_EQ(aims[0].args, (Args{static_cast<int32_t>(object_), kAnchorX, kAnchorY - 64 * kPx}));
  }
}

}  // namespace sub_task_tests
}  // namespace orvane::module
