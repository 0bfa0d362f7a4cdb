// G2B's sweeping fan, spawn stream, gap fan, twin ring and aimed fan, frame
// by frame through their entries on the owner's 30-record pool: the
// starters' blocks and draws, each worker's calls as rows with the
// player-state byte set and clear, blocked fire, the stop word, tasks
// without task memory, and the common build's copies of the starters.
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace g2b_sub_task_tests {
namespace {

// Each row lists only the block words it wants checked, as byte offset and value. Reading them
// against the worker tests, word 32 is the drift per volley, word 36 the half gap and word 40 the
// first centre. The two sides mirror around heading 256: 224 and 288 lie 32 to either side, 240
// and 272 lie 16. Rows with side 0 give just the words that differ from their side 1 row.
TEST_F(G2BSubTaskTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  const std::vector<StarterCase> cases = {
      {"sweep fan, side 1",
       sym::G2BSweepFanStarter,
       sym::G2BSweepFan,
       {1},
       true,
       0,
       {{0, 0},
        {4, 128},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 1},
        {32, 6},
        {36, 32},
        {40, 224},
        {48, 46},
        {52, 0},
        {56, 0},
        {60, 0}}},
      {"sweep fan, side 0", sym::G2BSweepFanStarter, sym::G2BSweepFan, {0}, true, 0, {{32, -6}, {40, 288}}},
      {"sweep fan, side 1, byte clear",
       sym::G2BSweepFanStarter,
       sym::G2BSweepFan,
       {1},
       false,
       0,
       {{12, 4}, {32, 4}, {36, 64}, {40, 240}, {52, -5}, {56, -5}}},
      {"sweep fan, side 0, byte clear",
       sym::G2BSweepFanStarter,
       sym::G2BSweepFan,
       {0},
       false,
       0,
       {{32, -4}, {40, 272}}},
      {"spawn stream",
       sym::G2BSpawnStreamStarter,
       sym::G2BSpawnStream,
       {},
       true,
       1,
       {{0, 0}, {4, 96}, {8, 0}, {12, 1}, {16, 0}, {20, 4}, {24, 0}, {28, 0}, {32, kBit}, {36, 0}, {48, 256}}},
      {"spawn stream, byte clear", sym::G2BSpawnStreamStarter, sym::G2BSpawnStream, {}, false, 1, {{12, 4}}},
      {"gap fan, side 1",
       sym::G2BGapFanVolleyStarter,
       sym::G2BGapFanVolley,
       {1},
       true,
       0,
       {{0, 0},
        {4, 128},
        {8, 0},
        {12, 14},
        {16, 0},
        {20, 1},
        {32, 13},
        {36, 32},
        {40, 224},
        {48, 46},
        {52, 0},
        {56, 0}}},
      {"gap fan, side 0, byte clear",
       sym::G2BGapFanVolleyStarter,
       sym::G2BGapFanVolley,
       {0},
       false,
       0,
       {{12, 14}, {32, -13}, {40, 288}}},
      {"twin ring",
       sym::G2BTwinRingStarter,
       sym::G2BTwinRing,
       {},
       true,
       1,
       {{0, 0}, {4, 128}, {8, 0}, {12, 16}, {16, 0}, {20, 2}, {32, kBit}, {36, 256}, {44, 19}, {48, -20}, {52, -20}}},
      {"aimed fan",
       sym::G2BAimedFanStarter,
       sym::G2BAimedFan,
       {5},
       false,
       1,
       {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, 1}, {32, kBit}, {36, 256}, {44, 46}, {48, 11}, {52, 11}}},
  };
  // CheckStarter resets the seed, the target selector and the task memory for each row, so the
  // rows do not depend on their order. Words marked kBit are compared with the low bit of the
  // first draw from seed 4321.
  for (const StarterCase& k : cases) CheckStarter(k);
}

TEST_F(G2BSubTaskTest, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  // Starters and workers are both listed because each is started directly as a task here, so a
  // worker has to cope without memory even when no starter ran before it. The log is not cleared
  // between routines, so a call made by one of them also fails the checks of those after it.
  for (CodeSymbol routine :
       {sym::G2BSweepFanStarter, sym::G2BSweepFan, sym::G2BSpawnStreamStarter, sym::G2BSpawnStream,
        sym::G2BGapFanVolleyStarter, sym::G2BGapFanVolley, sym::G2BTwinRingStarter, sym::G2BTwinRing,
        sym::G2BAimedFanStarter, sym::G2BAimedFan, sym::G2BTurningGunPairStarter, sym::G2BTurningGunPair,
        sym::G2BSideSweepStreamsStarter, sym::G2BSideSweepStreams, sym::G2BSideLauncherStarter, sym::G2BSideLauncher}) {
    CheckEndsWithoutTaskMemory(routine);
  }
}

// ---- [sweeping fan and gap fan] --------------------------------------------------

// The pairs of a split fan: first centre - half gap - k step, then centre +
// half gap + k step.
std::vector<int32_t> SplitFan(int32_t centre, int32_t half_gap, int32_t pairs, int32_t step) {
  // The order matters as much as the values, since the tests compare whole lists: the two sides
  // alternate from the gap outwards. SplitFan(224, 32, 14, 14) begins 192, 256, 178, 270.
  std::vector<int32_t> out;
  for (int32_t k = 0; k < pairs; ++k) {
    // Headings wrap at 16 bits and not at the 512 steps of a full turn, so a heading of -2 would
    // be expected as 65534 and not as 510.
    out.push_back((centre - half_gap - step * k) & 0xFFFF);
    out.push_back((centre + half_gap + step * k) & 0xFFFF);
  }
  return out;
}

// With the byte set a volley comes every 4 frames, one more than the 3 in block word 12. After
// each volley the centre moves by 6 and the half gap shrinks by 1.
TEST_F(G2BSubTaskTest, SweepFanFiresSplitFansAndALayeredExtraShotEveryVolleyWithTheByteSet) {
  SetSeed(777);
  const uint32_t handle = Launch(sym::G2BSweepFanStarter, {1});
  for (int f = 1; f <= 10; ++f) {
    // Dirtying the stack before each frame keeps leftovers from passing as zeros in the template
    // words compared below.
    DirtyStack();
    EXPECT_EQ(Run(handle), 1u);
  }
  EXPECT_EQ(FramesOf(sym::AllocBullet), (std::vector<int>{2, 6, 10}));
  EXPECT_EQ(PoolHeadings(2), SplitFan(224, 32, 14, 14));
  EXPECT_EQ(PoolHeadings(6), SplitFan(230, 31, 14, 14));
  // The first bullet of the volley has heading 224 - 32 = 192 and speed 0, the value the starter
  // leaves in words 52 and 56 when the byte is set.
  EXPECT_EQ(On(sym::AllocBullet, 2)[0], (Args{46, kBodyX, kMuzzleY, 0, 192}));
  // Every bullet gets a template of the owner alone.
  const auto copies = On(sym::CopyBulletTemplate, 2);
  // 14 pairs make 28 bullets, each with its own copy. The recorded arguments are destination and
  // source followed by the 18 words read at the source, so the comparison skips the first two.
  ASSERT_EQ(copies.size(), 28u);
  Args template_words(18, 0);
  template_words[0] = Owner();
  EXPECT_EQ(Args(copies[0].begin() + 2, copies[0].end()), template_words);
  EXPECT_EQ(copies[0][0], static_cast<int32_t>(bullet_entry_));

  HostSeed s{777};
  for (int f : {2, 6, 10}) {
    SCOPED_TRACE(f);
    // Volleys are 4 frames apart, so (f - 2) / 4 is the volley number: frame 6 gives 224 + 24 / 4
    // = 230.
    const int32_t centre = 224 + 6 * (f - 2) / 4;
    // The draw 0 to 8 becomes an even offset from -8 to 8 around the centre, which keeps the extra
    // shot inside the gap.
    const int32_t d = centre + 2 * (static_cast<int32_t>(s.Mod(9)) - 4);
    EXPECT_EQ(On(sym::FireEnemyBulletVariant6, f),
              (std::vector<Args>{{Owner(), 15, kBodyX, kMuzzleY, -2, d, 9, 24, 2, -2, 1}}));
  }
  // Equal seeds mean that one number was drawn per volley and nothing else used the generator, the
  // starter included.
  EXPECT_EQ(Seed(), s.seed);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
}

TEST_F(G2BSubTaskTest, SweepFanWithTheByteClearFiresItsExtraShotOnEveryOtherVolley) {
  // With the byte clear, bullets are refused while the muzzle is above 160 pixels. A body at 300
  // pixels puts the muzzle at 260, well past that line.
  constexpr int32_t kHighY = 300 * kPx, kHighMuzzle = kHighY - 0x280000;
  MoveBody(kBodyX, kHighY);
  SetPlayers(false);
  SetSeed(31);
  const uint32_t handle = Launch(sym::G2BSweepFanStarter, {0});
  RunFor(handle, 17);
  EXPECT_EQ(FramesOf(sym::AllocBullet), (std::vector<int>{2, 7, 12, 17}));
  EXPECT_EQ(PoolHeadings(2), SplitFan(272, 64, 10, 20));
  EXPECT_EQ(PoolHeadings(7), SplitFan(268, 63, 10, 20));
  EXPECT_EQ(On(sym::AllocBullet, 2)[0][3], -5);
  HostSeed s{31};
  std::vector<Args> extra;
  for (int v = 0; v < 4; ++v) {
    // The number is drawn on every volley, also on those that skip the extra shot. Moving the draw
    // under the condition would leave the seed two draws short after four volleys and change the
    // second extra shot's heading.
    const int32_t d = 272 - 4 * v + 2 * (static_cast<int32_t>(s.Mod(9)) - 4);
    if (v % 2 == 0) extra.push_back({Owner(), 15, kBodyX, kHighMuzzle, -29, d, 5, 48, 1});
  }
  std::vector<Args> fired;
  for (const Logged& l : Of(sym::FireEnemyBullet)) fired.push_back(l.args);
  EXPECT_EQ(fired, extra);
  EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{2, 12}));
  EXPECT_EQ(Seed(), s.seed);
  EXPECT_TRUE(Of(sym::FireEnemyBulletVariant6).empty());
}

// The starter stores the same delay and speed words in both states, so the worker makes the
// difference when it runs: volleys come 25 frames apart and not 15, and both speeds are 5 lower
// with the byte clear. The clear fan has half the pairs at twice the step, so it covers nearly the
// same arc with 18 bullets in place of 36.
TEST_F(G2BSubTaskTest, GapFanOpensAroundItsDriftingCentreAndShootsIntoTheGap) {
  struct Case {
    const char* name;
    bool players;
    int32_t pairs, step, fan_speed, gap_speed;
    std::vector<int> volleys;
  };
  const std::vector<Case> cases = {
      {"byte set", true, 18, 8, 0, -2, {2, 17, 32}},
      {"byte clear", false, 9, 16, -5, -7, {2, 27}},
  };
  constexpr int32_t kHighY = 300 * kPx, kHighMuzzle = kHighY - 0x280000;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The log is shared by all cases of the test, and FramesOf would otherwise mix in the volleys
    // of the case before.
    log_.clear();
    MoveBody(kBodyX, kHighY);
    SetPlayers(k.players);
    SetSeed(555);
    const uint32_t handle = Launch(sym::G2BGapFanVolleyStarter, {1});
    RunFor(handle, 32);
    EXPECT_EQ(FramesOf(sym::AllocBullet), k.volleys);
    HostSeed s{555};
    for (size_t v = 0; v < k.volleys.size(); ++v) {
      const int f = k.volleys[v];
      SCOPED_TRACE(f);
      // Each volley moves the centre by 13 and takes 3 off the half gap, so the third has centre
      // 250 and half gap 26. The gap shot strays at most 8 from the centre and stays between the
      // two fans.
      const int32_t centre = 224 + 13 * static_cast<int32_t>(v), half = 32 - 3 * static_cast<int32_t>(v);
      EXPECT_EQ(PoolHeadings(f), SplitFan(centre, half, k.pairs, k.step));
      EXPECT_EQ(On(sym::AllocBullet, f)[0], (Args{46, kBodyX, kHighMuzzle, k.fan_speed, centre - half}));
      const int32_t r = static_cast<int32_t>(s.Mod(9));
      EXPECT_EQ(On(sym::FireEnemyBulletVariant5, f),
                (std::vector<Args>{{Owner(), 19, kBodyX, kHighMuzzle, k.gap_speed, centre + 2 * r - 8, 3, -2, 0}}));
    }
    EXPECT_EQ(Seed(), s.seed);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The outermost pair is 17 steps of 8 beyond the gap: 224 - 32 - 136 = 56 and 224 + 32 + 136 =
// 392. The block already holds the next volley's values, 237 and 29, once the first has been
// fired.
TEST_F(G2BSubTaskTest, GapFanFirstVolleyHasTheEdgeHeadingsAndANegativeHalfGapCrossesTheFans) {
  const uint32_t handle = Launch(sym::G2BGapFanVolleyStarter, {1});
  RunFor(handle, 2);
  const std::vector<int32_t> headings = PoolHeadings(2);
  ASSERT_EQ(headings.size(), 36u);
  EXPECT_EQ(std::vector<int32_t>(headings.begin(), headings.begin() + 4), (std::vector<int32_t>{192, 256, 184, 264}));
  EXPECT_EQ(std::vector<int32_t>(headings.end() - 2, headings.end()), (std::vector<int32_t>{56, 392}));
  EXPECT_EQ(BlockWord(handle, 40), 237);
  EXPECT_EQ(BlockWord(handle, 36), 29);

  // The half gap is signed and is not held at zero. With centre 237 and half gap -1, the lower
  // side starts at 237 + 1 = 238 and the upper side at 237 - 1 = 236.
  Poke<int32_t>(Block(handle) + 36, -1);
  RunFor(handle, 15);
  const std::vector<int32_t> crossed = PoolHeadings(17);
  ASSERT_GE(crossed.size(), 2u);
  EXPECT_EQ(crossed[0], 238);
  EXPECT_EQ(crossed[1], 236);
}

TEST_F(G2BSubTaskTest, SplitFanBulletsAreLostWhileFireIsBlockedAndTheScheduleGoesOn) {
  constexpr int32_t kLowY = 100 * kPx;  // muzzle at 60 pixels, above the lowest firing line
  struct Case {
    const char* name;
    bool no_fire, players, pool_full;
    int32_t body_y;
    bool pool_asked, copied;
  };
  // The cases separate three outcomes: the pool is never asked, it is asked and refuses, or it
  // hands out an entry that gets a template. The muzzle at exactly 0xA00000, 160 pixels, still
  // fires, so the limit is inclusive.
  const std::vector<Case> cases = {
      {"no-fire word set", true, true, false, kBodyY, false, false},
      {"byte clear, muzzle above the firing line", false, false, false, kLowY, false, false},
      {"byte clear, muzzle at the firing line", false, false, false, 0xA00000 + 0x280000, true, true},
      {"pool full", false, true, true, kBodyY, true, false},
  };
  for (CodeSymbol starter : {sym::G2BSweepFanStarter, sym::G2BGapFanVolleyStarter}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      log_.clear();
      // The no-fire word, the player byte, the pool flag and the body are all set on every pass,
      // since any of them left over from the previous case would change what blocks the fire.
      SetWord(sym::NoFireTimer, k.no_fire ? 5 : 0);
      SetPlayers(k.players);
      pool_full_ = k.pool_full;
      MoveBody(kBodyX, k.body_y);
      const uint32_t handle = Launch(starter, {1});
      RunFor(handle, 2);
      EXPECT_EQ(On(sym::AllocBullet, 2).empty(), !k.pool_asked);
      EXPECT_EQ(On(sym::CopyBulletTemplate, 2).empty(), !k.copied);
      // The shot into the gap or the extra shot is the firing routines' to refuse.
      const size_t shots = On(sym::FireEnemyBulletVariant5, 2).size() + On(sym::FireEnemyBulletVariant6, 2).size() +
                           On(sym::FireEnemyBullet, 2).size();
      // The three firing routines are summed because the one used depends on the fan and on the
      // byte: the gap fan uses variant 5, the sweep fan variant 6 with the byte set and the plain
      // routine with it clear.
      EXPECT_EQ(shots, 1u);
      // A centre that has left its starting value shows that the volley was counted although its
      // bullets were lost. Only the sweep fan with the byte clear starts at 240; the gap fan
      // starts at 224 in both states.
      EXPECT_NE(BlockWord(handle, 40), Addr(starter) == Addr(sym::G2BSweepFanStarter) && !k.players ? 240 : 224);
      Call<uint32_t>(sym::KillAllTasks30, manager_);
    }
  }
}

// The stop word is looked at on volley frames, not on every frame. Set after frame 3, it takes
// effect at the second volley, on frame 6 for the sweep fan and 17 for the gap fan, and that
// volley is still fired before the task ends.
TEST_F(G2BSubTaskTest, TheFansEndOnTheFirstVolleyAfterTheirStopWordIsSet) {
  for (CodeSymbol starter : {sym::G2BSweepFanStarter, sym::G2BGapFanVolleyStarter}) {
    SCOPED_TRACE(Addr(starter));
    log_.clear();
    const uint32_t handle = Launch(starter, {1});
    RunFor(handle, 3);
    Stop(handle);
    const int end = RunToEnd(handle);
    EXPECT_EQ(end, Addr(starter) == Addr(sym::G2BSweepFanStarter) ? 6 : 17);
    EXPECT_EQ(FramesOf(sym::AllocBullet).back(), end);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
  }
}

// ---- [spawn stream] ---------------------------------------------------------------

TEST_F(G2BSubTaskTest, SpawnStreamLaunchesFromAlternatingSidesEachWalkingItsOwnTable) {
  struct Case {
    const char* name;
    bool players;
    uint32_t seed;
    int frames;
    int32_t speed;
    std::vector<int> spawns;
  };
  // Launches are 2 frames apart with the byte set and 5 with it clear. The nine launches of the
  // first case give one side five, which takes its index past the fourth table entry and back to
  // entry 0.
  const std::vector<Case> cases = {
      {"byte set", true, 5, 18, 32, {2, 4, 6, 8, 10, 12, 14, 16, 18}},
      {"byte clear", false, 6, 17, 20, {2, 7, 12, 17}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    SetPlayers(k.players);
    SetSeed(k.seed);
    const uint32_t handle = Launch(sym::G2BSpawnStreamStarter);
    HostSeed s{k.seed};
    // The starter's single draw picks the first side. It has to be taken before the loop, because
    // each launch then draws its own spread from the same sequence.
    const int32_t first = static_cast<int32_t>(s.Next() % 2);
    for (int f = 1; f <= k.frames; ++f) {
      DirtyStack();
      EXPECT_EQ(Run(handle), 1u);
    }
    EXPECT_EQ(FramesOf(sym::StartListedObject), k.spawns);
    const auto launches = Of(sym::StartListedObject);
    ASSERT_EQ(launches.size(), k.spawns.size());
    // The aim is measured from the muzzle, 40 pixels above the body, while the launch points below
    // are offsets from the body itself.
    const int32_t aim = Aim(kBodyX, kMuzzleY);
    uint32_t heading = 256, index[2] = {0, 0};
    for (size_t n = 0; n < launches.size(); ++n) {
      SCOPED_TRACE(n);
      const int f = launches[n].frame;
      // Sides alternate through the low bit of a running launch count, and each side keeps its own
      // index. With first = 0 the launches go left entry 0, right entry 0, left entry 1, right
      // entry 1.
      const bool right = ((first + static_cast<int32_t>(n)) & 1) != 0;
      const uint32_t i = index[right];
      index[right] = (i + 1) & 3;
      // The heading is carried from launch to launch and turned once per launch, not per frame,
      // starting from the 256 the starter stores in word 48. The sine sway is added to a copy, so
      // it never feeds back into the turning.
      heading = TurnAngle(static_cast<uint32_t>(aim), heading, 4);
      const int32_t a = static_cast<int32_t>(heading) + 28 * Sin(static_cast<uint32_t>(f)) / 2048;
      const int32_t spread = static_cast<int32_t>(s.Int(8)) + 8;
      const int32_t dx = SpawnDx(i) * kPx;
      const Args& l = launches[n].args;
      // The left side mirrors the right: the x offset, the table turn and the spread change sign,
      // the y offset does not. Argument 3 is left unchecked.
      EXPECT_EQ(Args(l.begin(), l.begin() + 3),
                (Args{141, right ? kBodyX + dx : kBodyX - dx, kBodyY + SpawnDy(i) * kPx}));
      const int32_t turn = SpawnTurn(i, k.players);
      EXPECT_EQ(Args(l.begin() + 4, l.end()),
                (Args{0, 0, 0, Owner(), k.speed, right ? a - turn : a + turn, right ? spread : -spread, 0, 0, 0, 0}));
    }
    // Word 36 counts every worker frame and drives the sway, whereas word 32 grows only on
    // launches, starting from the random bit.
    EXPECT_EQ(BlockWord(handle, 36), k.frames);
    EXPECT_EQ(BlockWord(handle, 32), first + static_cast<int32_t>(launches.size()));
    EXPECT_EQ(Seed(), s.seed);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// ---- [twin ring and aimed fan] -----------------------------------------------------

TEST_F(G2BSubTaskTest, TwinRingFiresTwoRingsOnOppositeSidesAsTheAreaOwnerAndEnds) {
  struct Case {
    const char* name;
    bool players;
    int32_t body_y;
    int second;
  };
  const std::vector<Case> cases = {
      {"byte set", true, kBodyY, 19},
      {"byte clear", false, kBodyY, 24},
  };
  // The starter stores a delay of 16 in both states, so the 5 extra frames before the second ring
  // with the byte clear come from the worker.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    SetPlayers(k.players);
    // A seed whose first draw gives the bit 1: the first ring on the right.
    uint32_t seed = 1;
    while ((HostSeed{seed}.Next() & 1) != 1) ++seed;
    SetSeed(seed);
    const uint32_t handle = Launch(sym::G2BTwinRingStarter);
    EXPECT_EQ(RunToEnd(handle), k.second);
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletChecked), (std::vector<int>{2, k.second}));
    HostSeed s{seed};
    // This skips the starter's draw for the side, so that the next number is the first ring's
    // starting angle.
    s.Next();
    for (int f : {2, k.second}) {
      SCOPED_TRACE(f);
      const int32_t a0 = 2 * static_cast<int32_t>(s.Int(255));
      // The rings sit 64 pixels to either side of the body and 68 pixels above it. The seed chosen
      // above fixes the first on the right, and the second takes the other side without a new
      // draw.
      const int32_t cx = kBodyX + (f == 2 ? 0x400000 : -0x400000), cy = kBodyY - 0x440000;
      std::vector<Args> ring;
      for (int32_t i = 0; i < 32; ++i) {
        // 32 bullets at steps of 16 close the full turn of 512. The angle is wrapped for the sine
        // table only; the heading passed on is not. With a0 = 500, bullet 1 is placed at angle 4
        // but gets heading 516 + 256 = 772.
        const uint32_t a = static_cast<uint32_t>(a0 + 16 * i) & 511;
        ring.push_back({kAreaOwner, 19, cx + 384 * Sin(a), cy + 384 * Cos(a), -20, a0 + 16 * i + 256, -1});
      }
      EXPECT_EQ(On(sym::FireEnemyBulletChecked, f), ring);
    }
    EXPECT_EQ(Seed(), s.seed);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
  }
}

TEST_F(G2BSubTaskTest, AimedFanFiresOneAimedFanOnItsSecondFrameAndEnds) {
  struct Case {
    uint32_t base;
    bool players;
    int32_t speed;
  };
  // The speed is 6 plus the parameter, less 5 when the byte is clear, so base 5 gives 11 or 6. The
  // starter stores 11 even with the byte clear, which places the subtraction in the worker.
  for (const Case& k : std::vector<Case>{{0, true, 6}, {0, false, 1}, {5, true, 11}, {5, false, 6}}) {
    SCOPED_TRACE(testing::Message() << k.base << (k.players ? " set" : " clear"));
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::G2BAimedFanStarter, {k.base});
    EXPECT_EQ(RunToEnd(handle), 2);
    EXPECT_EQ(On(sym::FireEnemyBullet, 2),
              (std::vector<Args>{{Owner(), 46, kBodyX, kMuzzleY, k.speed, Aim(kBodyX, kMuzzleY), 11, 12, 0}}));
    EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  }
}

// ---- [the libraries' copies] -------------------------------------------------------

class G2BStarterBuildTest : public G2BSubTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member in GoogleTest, so it can be read here although the interface that
  // provides it is the second base and is not yet constructed.
  G2BStarterBuildTest() : G2BSubTaskTest(*GetParam()) {}
};

// The common build carries the gap fan's, the twin ring's and the aimed
// fan's starters twice: the second copies, with the base build's values, at
// those starters, and the first copies, with the values the base build's
// sweep fan, ring volley and aimed shot starters store for a set byte, at
// those three (the byte is clear here, which the copies never read).
TEST_P(G2BStarterBuildTest, TheCommonBuildsStartersCarryTheFirstCopysValuesAndSwitchToItsOwnWorkers) {
  // Builds are told apart by the address of their descriptor, so the parameters have to point at
  // these very objects and not at copies.
  const bool base = GetParam() == &kSelaRuzareraBuild;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // The expected values split on the build only for the sweep fan and the ring volley. The Ambrel
  // builds differ in one word, a half gap of 46 where the other non-base builds have 32.
  const std::vector<StarterCase> cases = {
      {"gap fan",
       sym::G2BGapFanVolleyStarter,
       sym::G2BGapFanVolley,
       {1},
       false,
       0,
       {{4, 128}, {12, 14}, {20, 1}, {32, 13}, {36, 32}, {40, 224}, {48, 46}, {52, 0}, {56, 0}}},
      {"gap fan, side 0", sym::G2BGapFanVolleyStarter, sym::G2BGapFanVolley, {0}, false, 0, {{32, -13}, {40, 288}}},
      {"sweep fan",
       sym::G2BSweepFanStarter,
       sym::G2BSweepFan,
       {1},
       false,
       0,
       {{4, 128},
        {12, base ? 4 : 3},
        {20, 1},
        {32, base ? 4 : 6},
        {36, base ? 64 : ambrel ? 46 : 32},
        {40, base ? 240 : 224},
        {48, 46},
        {52, base ? -5 : 0},
        {56, base ? -5 : 0}}},
      {"sweep fan, side 0",
       sym::G2BSweepFanStarter,
       sym::G2BSweepFan,
       {0},
       false,
       0,
       {{32, base ? -4 : -6}, {40, base ? 272 : 288}}},
      {"twin ring",
       sym::G2BTwinRingStarter,
       sym::G2BTwinRing,
       {},
       false,
       1,
       {{4, 128}, {12, 16}, {20, 2}, {32, kBit}, {36, 256}, {44, 19}, {48, -20}, {52, -20}}},
      {"ring volley",
       sym::G2BRingVolleyStarter,
       sym::G2BRingVolley,
       {},
       false,
       1,
       {{4, 128},
        {12, base ? 64 : 4},
        {20, base ? 4 : 8},
        {32, kBit},
        {36, 256},
        {44, 18},
        {48, base ? -36 : -20},
        {52, base ? -36 : -20}}},
      {"aimed fan",
       sym::G2BAimedFanStarter,
       sym::G2BAimedFan,
       {2},
       true,
       1,
       {{4, 128}, {12, 4}, {20, 1}, {32, kBit}, {44, 46}, {48, 8}, {52, 8}}},
  };
  // Besides the words, this checks that each starter leaves its task on this build's own worker
  // address and flips the target selector from 0 to 1.
  for (const StarterCase& k : cases) CheckStarter(k);
  // The workers are every library's own (the common ones:
  // unit2_common_barrages_test.cpp and common_unit_2b_test.cpp).
  for (CodeSymbol worker :
       {sym::G2BGapFanVolley, sym::G2BTwinRing, sym::G2BAimedFan, sym::G2BSweepFan, sym::G2BRingVolley}) {
    EXPECT_NE(ThisImage().RoutineOf(worker), nullptr);
  }
  // The spawn stream has no row above, so for it the test asks only that the build has both
  // routines.
  for (CodeSymbol routine : {sym::G2BSpawnStreamStarter, sym::G2BSpawnStream}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2BStarterBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace g2b_sub_task_tests
}  // namespace orvane::module
