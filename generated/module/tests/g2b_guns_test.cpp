// G2B's turning gun pair, side sweep streams and side launcher, frame by
// frame through their entries: the starters' blocks, the guns' turning, the
// streams' sides and sweeps, the launcher's sides, tables and wobble, the
// stop word and the common build's copies.
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace g2b_sub_task_tests {
namespace {

// The turning guns' fans, as the library's copy fires them.
struct GunFans {
  int32_t ways, spacing;
};

// The gun sub-tasks' checks, for the base build and the libraries' copies.
class G2BGunTest : public G2BSubTaskTest {
 protected:
  explicit G2BGunTest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2BSubTaskTest(build) {}

  // Runs a burst of four volleys with the body moving 10 pixels right after
  // every volley, and checks each gun's fan: along its aim first, then turned
  // toward the moving aim by at most 2 units.
  void CheckTurningGuns(GunFans fans) {
    const uint32_t handle = Launch(sym::G2BTurningGunPairStarter, {4});
    uint32_t heading[2] = {0, 0};
    int32_t x = kBodyX;
    std::vector<int> volleys;
    for (int f = 1; f <= 17; ++f) {
      const uint32_t result = Run(handle);
      const auto shots = On(sym::FireEnemyBullet, f);
      if (shots.empty()) continue;
      SCOPED_TRACE(f);
      volleys.push_back(f);
      ASSERT_EQ(shots.size(), 2u);
      const int32_t y = kBodyY - 0x1C0000;
      const int32_t gx[2] = {x + 0xC0000, x - 0xC0000};
      for (int g = 0; g < 2; ++g) {
        const uint32_t aim = static_cast<uint32_t>(Aim(gx[g], y));
        heading[g] = volleys.size() == 1 ? aim : TurnAngle(aim, heading[g], 2);
        EXPECT_EQ(shots[g],
                  (Args{Owner(), 19, gx[g], y, 4, static_cast<int32_t>(heading[g]), fans.ways, fans.spacing, -1}));
      }
      EXPECT_EQ(result, volleys.size() == 4 ? 0u : 1u);
      x += 10 * kPx;
      MoveBody(x, kBodyY);
    }
    EXPECT_EQ(volleys, (std::vector<int>{2, 7, 12, 17}));
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
  }

  // Runs the launcher for `frames` frames and checks each launch: sides in
  // turn, each walking its own table, the heading turned toward the aim by
  // 4 units a launch plus a wobble of the frame's phase, rounded down.
  void CheckSideLauncher(const std::vector<int>& launch_frames, int frames,
                         CodeSymbol starter = sym::G2BSideLauncherStarter) {
    SetSeed(8);
    const uint32_t handle = Launch(starter);
    HostSeed s{8};
    const int32_t first = static_cast<int32_t>(s.Next() % 2);
    for (int f = 1; f <= frames; ++f) {
      DirtyStack();
      EXPECT_EQ(Run(handle), 1u);
    }
    const auto launches = Of(sym::StartListedObject);
    ASSERT_EQ(FramesOf(sym::StartListedObject), launch_frames);
    const int32_t aim = Aim(kBodyX, kMuzzleY);
    uint32_t heading = 256, index[2] = {0, 0};
    for (size_t n = 0; n < launches.size(); ++n) {
      SCOPED_TRACE(n);
      const bool right = ((first + static_cast<int32_t>(n)) & 1) != 0;
      const uint32_t k = index[right];
      index[right] = (k + 1) & 3;
      heading = TurnAngle(static_cast<uint32_t>(aim), heading, 4);
      const int32_t h = static_cast<int32_t>(heading) + ((28 * Sin(static_cast<uint32_t>(launches[n].frame))) >> 11);
      const int32_t spread = static_cast<int32_t>(s.Int(8)) + 8;
      const int32_t dx = LauncherDx(k) * kPx;
      const Args& l = launches[n].args;
      EXPECT_EQ(Args(l.begin(), l.begin() + 3),
                (Args{141, right ? kBodyX + dx : kBodyX - dx, kBodyY + LauncherDy(k) * kPx}));
      EXPECT_EQ(Args(l.begin() + 4, l.end()),
                (Args{0, 0, 0, Owner(), 32, right ? h - LauncherTurn(k) : h + LauncherTurn(k), right ? spread : -spread,
                      0, 0, 0, 0}));
    }
    EXPECT_EQ(BlockWord(handle, 36), frames);
    EXPECT_EQ(Seed(), s.seed);
  }
};

TEST_F(G2BGunTest, GunStartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  const std::vector<StarterCase> cases = {
      {"turning guns",
       sym::G2BTurningGunPairStarter,
       sym::G2BTurningGunPair,
       {7},
       true,
       1,
       {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, 7}, {32, kBit}, {36, 256}, {44, 19}, {48, 4}, {52, 4}}},
      {"turning guns, byte clear", sym::G2BTurningGunPairStarter, sym::G2BTurningGunPair, {7}, false, 1, {{20, 3}}},
      {"turning guns, one volley, byte clear",
       sym::G2BTurningGunPairStarter,
       sym::G2BTurningGunPair,
       {1},
       false,
       1,
       {{20, 0}}},
      {"sweep streams",
       sym::G2BSideSweepStreamsStarter,
       sym::G2BSideSweepStreams,
       {5},
       true,
       1,
       {{0, 0},
        {4, 5},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 5},
        {32, kBit},
        {36, 256},
        {40, 5},
        {76, 33},
        {80, -16},
        {84, -16}}},
      {"sweep streams, byte clear",
       sym::G2BSideSweepStreamsStarter,
       sym::G2BSideSweepStreams,
       {5},
       false,
       1,
       {{20, 2}}},
      {"side launcher",
       sym::G2BSideLauncherStarter,
       sym::G2BSideLauncher,
       {},
       true,
       1,
       {{0, 0},
        {4, 96},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 4},
        {24, 0},
        {28, 0},
        {32, kBit},
        {36, 0},
        {48, 256},
        {56, 46},
        {60, 12},
        {64, 12}}},
  };
  for (const StarterCase& k : cases) CheckStarter(k);
}

// ---- [turning gun pair] -----------------------------------------------------------

TEST_F(G2BGunTest, TurningGunsFollowTheirAimsByTwoUnitsAVolleyAndEndAfterTheirBurst) { CheckTurningGuns({7, 38}); }

TEST_F(G2BGunTest, TurningGunsWithNoVolleysRearmForeverWithoutFiring) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::G2BTurningGunPairStarter, {1});
  for (int f = 1; f <= 300; ++f) ASSERT_EQ(Run(handle), 1u);
  EXPECT_TRUE(log_.empty());
  // Armed on frames 1, 130 and 259, each time with no volleys to fire.
  EXPECT_EQ(BlockWord(handle, 0), 128 - (300 - 259));
}

// ---- [side sweep streams] ----------------------------------------------------------

TEST_F(G2BGunTest, SideSweepStreamsSweepAwayFromEachBurstsAimOnAlternatingSides) {
  struct Case {
    const char* name;
    bool players;
    int32_t speed_add;
    int volleys, interval;
  };
  const std::vector<Case> cases = {
      {"byte set", true, 0, 5, 4},
      {"byte clear", false, 10, 2, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log_.clear();
    SetPlayers(k.players);
    SetSeed(12);
    const uint32_t handle = Launch(sym::G2BSideSweepStreamsStarter, {5});
    const int32_t first = static_cast<int32_t>(HostSeed{12}.Next() % 2);
    // Two bursts: the wait ends on frame 1 and the first volley comes on
    // frame 2, the others every `interval` frames; a wait of 6 frames arms
    // the next burst, whose volleys resume the step countdown where the
    // last burst left it.
    const int last = 2 + (k.volleys - 1) * k.interval;
    const int second_armed = last + 6;
    for (int f = 1; f <= second_armed + k.volleys * k.interval; ++f) EXPECT_EQ(Run(handle), 1u);
    const auto shots = Of(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), static_cast<size_t>(4 * k.volleys));
    for (int b = 0; b < 2; ++b) {
      // The side counter moves on as each burst is armed.
      const bool right = ((first + 1 + b) & 1) != 0;
      const int32_t side = right ? 1 : -1;
      for (int v = 0; v < k.volleys; ++v) {
        SCOPED_TRACE(testing::Message() << "burst " << b << " volley " << v);
        const int32_t aim = Aim(kBodyX, kBodyY - 0x400000);
        const int32_t heading = aim + side * -2 * v;
        const int32_t speed = -16 + 3 * v + k.speed_add;
        const Logged& one = shots[static_cast<size_t>(2 * (b * k.volleys + v))];
        const Logged& two = shots[static_cast<size_t>(2 * (b * k.volleys + v) + 1)];
        EXPECT_EQ(one.frame, (b == 0 ? 2 : second_armed + k.interval) + v * k.interval);
        EXPECT_EQ(one.args, (Args{Owner(), 33, kBodyX + side * 0x140000, kBodyY - 0x4A0000, speed, heading, 3, 96, 0}));
        EXPECT_EQ(two.args,
                  (Args{Owner(), 33, kBodyX + side * 0x180000, kBodyY - 0x600000, speed, heading, 2, 112, 0}));
      }
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

TEST_F(G2BGunTest, SideSweepStreamsEndAtTheEndOfTheBurstDuringWhichTheyWereStopped) {
  const uint32_t handle = Launch(sym::G2BSideSweepStreamsStarter, {5});
  RunFor(handle, 3);
  Stop(handle);
  // Volleys on frames 2, 6, 10, 14 and 18; the last one ends the task.
  EXPECT_EQ(RunToEnd(handle), 18);
  EXPECT_EQ(FramesOf(sym::FireEnemyBullet).back(), 18);
}

// ---- [side launcher] ----------------------------------------------------------------

TEST_F(G2BGunTest, SideLauncherLaunchesFromAlternatingSidesWithAWobbleRoundedDown) {
  CheckSideLauncher({2, 6, 10, 14, 18, 22, 26}, 26);
}

TEST_F(G2BGunTest, SideLauncherLaunchesEveryFourteenFramesWhileTheByteIsClear) {
  SetPlayers(false);
  CheckSideLauncher({2, 16, 30}, 30);
}

// ---- [the libraries' copies] --------------------------------------------------------

class G2BGunBuildTest : public G2BGunTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G2BGunBuildTest() : G2BGunTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// The common libraries run their second side burst at the sweep streams,
// the second copies of the turning guns and of the launcher with its starter
// at those routines, and the first copies at the first block's twin stream
// and spawn stream with its starter.
TEST_P(G2BGunBuildTest, TheCommonBuildCarriesItsOwnCopiesAndItsSideBurstAtTheSweepStreams) {
  const RecompiledFunction side_burst = &xrt::kit::Entry<&CompositeUnit2BSideBurstTaskB, &ThisImage>;
  ASSERT_NE(ThisImage().RoutineOf(sym::G2BSideSweepStreams), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::G2BSideSweepStreams) == side_burst, !Base());
  for (CodeSymbol routine : {sym::G2BTurningGunPairStarter, sym::G2BSideSweepStreamsStarter, sym::G2BTurningGunPair,
                             sym::G2BSideLauncherStarter, sym::G2BSideLauncher, sym::G2BTwinStream}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  CheckStarter({"side launcher",
                sym::G2BSideLauncherStarter,
                sym::G2BSideLauncher,
                {},
                true,
                1,
                {{4, 96}, {12, 3}, {20, 4}, {48, 256}, {60, 12}, {64, 12}}});
  // The byte is clear: the base build's spawn stream starter reads it, the
  // common build's launcher copy doesn't.
  const std::vector<std::pair<uint32_t, int32_t>> spawn_words =
      Base() ? std::vector<std::pair<uint32_t, int32_t>>{{4, 96}, {12, 4}, {20, 4}, {48, 256}}
             : std::vector<std::pair<uint32_t, int32_t>>{{4, 96}, {12, 1}, {20, 4}, {48, 256}, {56, 46}, {60, 12},
                                                          {64, 12}};
  CheckStarter({"spawn stream", sym::G2BSpawnStreamStarter, sym::G2BSpawnStream, {}, false, 1, spawn_words});
}

// The second copy of the turning guns fires the base build's fans; the
// first, at the twin stream, the wider ones whatever the byte holds, from
// the block its starter fills with the set byte's wait, interval and speed
// (the base build's starter there gives 160, 5 and -11 while it is clear).
TEST_P(G2BGunBuildTest, TheCommonBuildsTurningGunsFireWiderFans) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    bool players;
    int32_t wait, interval, speed;
    int32_t ways, spacing;
  };
  const Row rows[] = {
      {"turning guns", sym::G2BTurningGunPairStarter, true, 128, 4, 4, 7, 38},
      {"twin stream, byte set", sym::G2BTwinStreamStarter, true, 128, 4, 4, 11, 22},
      {"twin stream, byte clear", sym::G2BTwinStreamStarter, false, Base() ? 160 : 128, Base() ? 5 : 4,
       Base() ? -11 : 4, Base() ? 5 : 11, Base() ? 56 : 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(row.starter, {2});
    EXPECT_EQ(BlockWord(handle, 4), row.wait);
    EXPECT_EQ(BlockWord(handle, 12), row.interval);
    const int32_t speed = BlockWord(handle, 48);
    EXPECT_EQ(speed, row.speed);
    RunFor(handle, 2);
    const int32_t y = kBodyY - 0x1C0000;
    std::vector<Args> expected;
    for (int32_t x : {kBodyX + 0xC0000, kBodyX - 0xC0000}) {
      expected.push_back({Owner(), 19, x, y, speed, Aim(x, y), row.ways, row.spacing, -1});
    }
    EXPECT_EQ(On(sym::FireEnemyBullet, 2), expected);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// Both copies of the launcher launch every 4 frames whatever the byte
// holds, the first from the spawn stream's starter every 2.
TEST_P(G2BGunBuildTest, TheCommonBuildsLauncherDoesNotSlowDownWhileTheByteIsClear) {
  SetPlayers(false);
  std::vector<int> frames;
  for (int f = 2; f <= 30; f += Base() ? 14 : 4) frames.push_back(f);
  CheckSideLauncher(frames, 30);
  if (Base()) return;
  log_.clear();
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  frames.clear();
  for (int f = 2; f <= 30; f += 2) frames.push_back(f);
  CheckSideLauncher(frames, 30, sym::G2BSpawnStreamStarter);
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2BGunBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace g2b_sub_task_tests
}  // namespace orvane::module
