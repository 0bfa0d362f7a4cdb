#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The fan volleys' muzzle and its aim with the double at rest.
constexpr int32_t kFanY = kOriginY - 0x480000;
const int32_t kFanAim = Aim(kOriginX, kFanY);  // 488
// The twin muzzles.
constexpr int32_t kSide = 0x2D0000;
constexpr int32_t kPincerY = kOriginY + 0x290000;
constexpr int32_t kScatterY = kOriginY - 0x170000;
constexpr int32_t kFlankY = kOriginY - 0x500000;

class G2CVolleyTest : public G2CAttackTest {
 protected:
  // A seed whose next inline draws of 0..1 give `bits`.
  static uint32_t SeedDrawing(const std::vector<uint32_t>& bits) {
    for (uint32_t seed = 1;; ++seed) {
      HostSeed s{seed};
      if (std::all_of(bits.begin(), bits.end(), [&](uint32_t bit) { return s.Next() % 2 == bit; })) return seed;
    }
  }
  // Runs worker frames up to `last`, each with the aim turned 5 units a
  // frame further (a target player on the move).
  void RunMovingTo(uint32_t handle, int last) {
    while (frame_ < last) {
      aim_shift_ = 5 * (frame_ + 1);
      Run(handle);
    }
  }
  int32_t Selector() { return Peek<int32_t>(object_ + 8); }
  void Stop(uint32_t handle) { Call<uint32_t>(sym::MarkTask30, manager_, handle); }
  static Args FanOf(const Logged& l) { return Args(l.args.begin() + 1, l.args.end()); }
};

TEST_F(G2CVolleyTest, StartersFillTheirBlocksAndSwitchToTheirWorkers) {
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> parameters;
    bool players;
    std::vector<uint32_t> bits;  // the starter's draws of 0..1
    int32_t aim_shift;
    BlockWords words;
    std::vector<uint32_t> left_alone;
  };
  // The cross's base angle turns one unit toward the aim from what the task
  // memory held there (the dirty word, 239 in its low nine bits): 488 lies
  // ahead, 1 behind, and 240 is one unit ahead, where it snaps to the aim.
  const std::vector<Row> rows = {
      {"cross volley",
       sym::G2CCrossVolleyStarter,
       sym::G2CCrossVolley,
       {3},
       true,
       {1, 0, 0},
       0,
       {{4, 0},
        {8, 32},
        {12, 0},
        {16, 4},
        {20, 0},
        {24, 4},
        {28, 0},
        {32, 3},
        {36, 3},
        {40, 240},
        {44, 61},
        {48, -20},
        {52, 0},
        {56, 1},
        {60, 1},
        {64, 16}},
       {0}},
      {"cross volley, byte clear, aim next to 0",
       sym::G2CCrossVolleyStarter,
       sym::G2CCrossVolley,
       {5},
       false,
       {0, 1, 1},
       25,
       {{8, 64}, {16, 3}, {24, 2}, {32, 5}, {36, 5}, {40, 238}, {48, -30}, {56, 0}, {60, -1}, {64, -24}},
       {0}},
      {"cross volley, aim one unit ahead",
       sym::G2CCrossVolleyStarter,
       sym::G2CCrossVolley,
       {1},
       true,
       {0, 0, 1},
       264,
       {{40, 240}, {64, -16}},
       {0}},
      {"twin fan volley",
       sym::G2CTwinFanVolleyStarter,
       sym::G2CTwinFanVolley,
       {},
       false,
       {},
       0,
       {{4, 0},
        {8, 32},
        {12, 64},
        {16, 8},
        {20, 0},
        {24, 1},
        {28, 1},
        {32, 256},
        {36, 59},
        {40, -40},
        {44, -40},
        {60, 55},
        {64, -32}},
       {0, 48, 52, 56}},
      {"split fan volley",
       sym::G2CSplitFanVolleyStarter,
       sym::G2CSplitFanVolley,
       {3, 9, 5},
       true,
       {1},
       0,
       {{4, 24},  {8, 28},   {12, 0}, {16, 2}, {20, 0}, {24, 6},  {28, 0}, {32, 3}, {36, 3}, {48, 20},
        {52, 18}, {56, -16}, {64, 0}, {68, 1}, {72, 7}, {76, -1}, {80, 9}, {84, 0}, {88, 2}, {92, 2}},
       {0, 40, 44, 60, 96}},
      {"split fan volley, byte clear",
       sym::G2CSplitFanVolleyStarter,
       sym::G2CSplitFanVolley,
       {2, 0, static_cast<uint32_t>(-3)},
       false,
       {0},
       0,
       {{4, 40}, {8, 54}, {24, 5}, {32, 2}, {48, -12}, {56, -30}, {72, 5}, {76, 1}},
       {0, 40, 44, 60, 96}},
      {"pincer stream",
       sym::G2CPincerStreamStarter,
       sym::G2CPincerStream,
       {7},
       true,
       {},
       0,
       {{4, 7},
        {8, 16},
        {12, 0},
        {16, 2},
        {20, 0},
        {24, 12},
        {28, 1},
        {32, 2},
        {36, 256},
        {48, 19},
        {52, -24},
        {56, 0},
        {68, 0}},
       {0, 40, 44, 60, 64}},
      {"pincer stream, byte clear",
       sym::G2CPincerStreamStarter,
       sym::G2CPincerStream,
       {7},
       false,
       {},
       0,
       {{8, 32}, {16, 3}, {24, 10}, {52, -30}},
       {0, 40, 44, 60, 64}},
      {"twin scatter shot",
       sym::G2CTwinScatterShotStarter,
       sym::G2CTwinScatterShot,
       {5, 1},
       true,
       {},
       0,
       {{0, 5},
        {4, 0},
        {8, 16},
        {12, 16},
        {16, 24},
        {20, 0},
        {24, 4},
        {28, 1},
        {32, 1},
        {36, 256},
        {48, 78},
        {52, 0},
        {56, 0},
        {60, 1},
        {64, 1},
        {68, 0}},
       {40, 44}},
      {"twin scatter shot, side word 0",
       sym::G2CTwinScatterShotStarter,
       sym::G2CTwinScatterShot,
       {5, 0},
       false,
       {},
       0,
       {{16, 24}, {60, -1}, {64, -1}},
       {40, 44}},
      {"flank stack shot",
       sym::G2CFlankStackShotStarter,
       sym::G2CFlankStackShot,
       {5, 1, 8},
       true,
       {},
       0,
       {{0, 5},
        {4, 0},
        {8, 32},
        {12, 4},
        {16, 8},
        {20, 0},
        {24, 1},
        {28, 0},
        {32, 3},
        {36, 256},
        {40, 40},
        {44, -16},
        {48, 8},
        {52, 1}},
       {}},
      {"flank stack shot, byte clear, side word 0",
       sym::G2CFlankStackShotStarter,
       sym::G2CFlankStackShot,
       {5, 0, 8},
       false,
       {},
       0,
       {{44, -31}, {52, -1}},
       {}},
  };
  for (const Row& row : rows) {
    ExpectStarterFills({row.name, row.starter, row.worker, row.parameters, row.players,
                        row.bits.empty() ? 77 : SeedDrawing(row.bits), static_cast<int>(row.bits.size()), row.words,
                        row.left_alone, row.aim_shift});
  }
}

TEST_F(G2CVolleyTest, RoutinesWithoutTaskMemoryEndTheirTask) {
  for (CodeSymbol routine : {sym::G2CCrossVolleyStarter, sym::G2CCrossVolley, sym::G2CTwinFanVolleyStarter,
                             sym::G2CTwinFanVolley, sym::G2CSplitFanVolleyStarter, sym::G2CSplitFanVolley,
                             sym::G2CPincerStreamStarter, sym::G2CPincerStream, sym::G2CTwinScatterShotStarter,
                             sym::G2CTwinScatterShot, sym::G2CFlankStackShotStarter, sym::G2CFlankStackShot}) {
    ExpectEndsWithoutTaskMemory(routine);
  }
}

// Bursts of crosses, the first on the second frame; between the bursts of
// a cycle only the longer shot pause, between cycles the wait. The bullet
// count alternates, the cross turns by the rotation each burst.
TEST_F(G2CVolleyTest, CrossVolleyFiresTurningCrossesInCycles) {
  struct Row {
    const char* name;
    bool starter_players, players;
    std::vector<int> frames;  // of the crosses: two bursts, then the next cycle's first
    int32_t rotation, speed, ways, spacing;
  };
  const std::vector<Row> rows = {
      {"byte set", true, true, {2, 7, 12, 17, 38, 43, 48, 53, 107}, 16, -20, 4, 24},
      {"byte clear", false, false, {2, 6, 26, 30, 115}, 24, -30, 2, 36},
      // The burst start and the shots read the byte; the schedule is the
      // starter's.
      {"byte set after the starter", false, true, {2, 6, 26, 30, 115}, 24, -20, 4, 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.starter_players);
    SetSeed(SeedDrawing({1, 0, 0}));
    const uint32_t handle = Launch(sym::G2CCrossVolleyStarter, {2});
    const int32_t angle = BlockWord(handle, 40);
    SetPlayers(row.players);
    while (frame_ < row.frames.back()) EXPECT_EQ(Run(handle), 1u);

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 4 * row.frames.size());
    const size_t per_cycle = row.frames.size() - 1;
    for (size_t shot = 0; shot < row.frames.size(); ++shot) {
      SCOPED_TRACE(shot);
      const size_t burst = shot / (per_cycle / 2);
      // The second cycle turns back: the third burst's cross stands where
      // the second burst's turn left it.
      const int32_t turned = burst < 2 ? angle + row.rotation * static_cast<int32_t>(burst) : angle + 2 * row.rotation;
      const int32_t ways = row.ways + static_cast<int32_t>((1 + burst) & 1);
      for (int32_t arm = 0; arm < 4; ++arm) {
        const Logged& fan = fans[4 * shot + static_cast<size_t>(arm)];
        EXPECT_EQ(fan.frame, row.frames[shot]);
        EXPECT_EQ(FanOf(fan), (Args{61, kOriginX, kFanY, row.speed, turned + 128 * (arm + 1), ways, row.spacing, 0}));
      }
    }
    EXPECT_TRUE(Alive(handle));
    EXPECT_EQ(BlockWord(handle, 64), -row.rotation);
  }
}

// Each cycle has two bursts more than the last, up to eight, and turns the
// other way.
TEST_F(G2CVolleyTest, CrossVolleyCyclesGrowToEightBursts) {
  for (const auto& [bursts, next] : {std::pair{2, 4}, std::pair{7, 8}, std::pair{0, 2}}) {
    SCOPED_TRACE(bursts);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetSeed(SeedDrawing({0, 0, 0}));
    const uint32_t handle = Launch(sym::G2CCrossVolleyStarter, {static_cast<uint32_t>(bursts)});
    const size_t crosses = 4 * static_cast<size_t>(std::max(bursts, 1));
    while (Of(sym::FireEnemyBullet).size() < 4 * crosses) EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(BlockWord(handle, 20), 0);
    EXPECT_EQ(BlockWord(handle, 32), next);
    EXPECT_EQ(BlockWord(handle, 36), next);
    EXPECT_EQ(BlockWord(handle, 64), -16);
  }
}

// A stop word set during a burst ends the task when the burst ends, on the
// frame of its last cross, which then returns 0.
TEST_F(G2CVolleyTest, VolleysStopAtTheEndOfTheirBurst) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    int stop_after, ended;
    size_t fans;
  };
  const std::vector<Row> rows = {
      {"cross volley", sym::G2CCrossVolleyStarter, 7, 17, 16},
      {"twin fan volley, stop while waiting", sym::G2CTwinFanVolleyStarter, 30, 66, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    const uint32_t handle = Launch(row.starter, {3});
    while (frame_ < row.stop_after) EXPECT_EQ(Run(handle), 1u);
    Stop(handle);
    EXPECT_EQ(RunToEnd(handle, 200), row.ended);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Of(sym::FireEnemyBullet).size(), row.fans);
  }
}

// A wide and a dense fan at the target player, aimed afresh each shot: the
// first on the 66th frame, then every 42nd.
TEST_F(G2CVolleyTest, TwinFanVolleyFiresTwoAimedFansEachBurst) {
  const uint32_t handle = Launch(sym::G2CTwinFanVolleyStarter);
  RunMovingTo(handle, 150);
  EXPECT_TRUE(Alive(handle));
  const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 6u);
  const int frames[] = {66, 108, 150};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int32_t aim = (kFanAim + 5 * frames[k]) & 511;
    EXPECT_EQ(fans[2 * k].frame, frames[k]);
    EXPECT_EQ(FanOf(fans[2 * k]), (Args{59, kOriginX, kFanY, -40, aim, 14, 6, 0}));
    EXPECT_EQ(FanOf(fans[2 * k + 1]), (Args{55, kOriginX, kFanY, -32, aim, 19, 2, 0}));
  }
}

// Six fans a shot in three directions; the first group gains a bullet and
// speed each shot, the second loses a bullet (never below one) and speed.
// Each burst has one shot more, takes its aim at its first shot and goes
// for the other player; the task ends after its bursts.
TEST_F(G2CVolleyTest, SplitFanVolleyTradesBulletsBetweenItsGroups) {
  struct Row {
    const char* name;
    bool players;
    uint32_t bursts;
    int32_t offset_steps;
    int first_shot, interval, shots, wait, ended;
    int32_t side, speed, speed_step, second_speed, spacing;
  };
  const std::vector<Row> rows = {
      {"byte set", true, 5, 5, 26, 3, 6, 28, 0, 72, -16, 4, -20, 7},
      {"byte clear", false, 2, 5, 42, 3, 5, 54, 0, 80, -30, 1, -34, 5},
      {"no bursts", true, 0, 0, 26, 3, 6, 28, 0, 72, -16, 4, -20, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    Poke<uint32_t>(object_ + 8, 0);
    const uint32_t handle =
        Launch(sym::G2CSplitFanVolleyStarter, {row.bursts, 0, static_cast<uint32_t>(row.offset_steps)});
    std::vector<int32_t> selectors;
    int frame = row.first_shot;
    const uint32_t bursts = std::max(row.bursts, 1u);
    for (uint32_t burst = 0; burst < bursts; ++burst) {
      const int last = frame + row.interval * (row.shots + static_cast<int>(burst) - 1);
      RunMovingTo(handle, last);
      selectors.push_back(Selector());
      frame = last + row.wait + 1 + row.interval;
    }
    EXPECT_FALSE(Alive(handle));

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    size_t i = 0;
    frame = row.first_shot;
    for (uint32_t burst = 0; burst < bursts; ++burst) {
      SCOPED_TRACE(burst);
      EXPECT_EQ(selectors[burst], static_cast<int32_t>((burst + 1) & 1));
      const int32_t base = ((kFanAim + 5 * frame) & 511) + (row.players ? 4 * row.offset_steps : 0);
      const int shots = row.shots + static_cast<int>(burst);
      for (int k = 0; k < shots; ++k, frame += row.interval) {
        SCOPED_TRACE(k);
        for (int group = 0; group < 2; ++group) {
          const int32_t speed = group == 0 ? row.speed + row.speed_step * k : row.second_speed - k;
          const int32_t ways = group == 0 ? k + 1 : std::max(9 - k, 1);
          for (int32_t angle : {base, base + row.side, base - row.side}) {
            ASSERT_LT(i, fans.size());
            EXPECT_EQ(fans[i].frame, frame);
            EXPECT_EQ(FanOf(fans[i]), (Args{18, kOriginX, kFanY, speed, angle, ways, row.spacing, 0}));
            ++i;
          }
        }
      }
      frame += row.wait + 1;
    }
    EXPECT_EQ(i, fans.size());
  }
}

// Two streams of fans from below the origin, opening wide of the aim and
// closing on it; the aim is taken at the first shot only. The byte is read
// at every shot: a change turns the fans and the closing step, not the
// burst's length.
TEST_F(G2CVolleyTest, PincerStreamClosesOnItsAim) {
  struct Row {
    const char* name;
    bool players;
    int clear_after;  // shots after which the byte is cleared; -1 never
    int first_shot, interval, shots;
    int32_t spread;
  };
  const std::vector<Row> rows = {
      {"byte set", true, -1, 5, 3, 12, 160},
      {"byte clear", false, -1, 5, 4, 10, 112},
      {"byte cleared after four shots", true, 4, 5, 3, 12, 160},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2CPincerStreamStarter, {3});
    const int ended = row.first_shot + row.interval * (row.shots - 1);
    const int change = row.first_shot + row.interval * (row.clear_after - 1);
    while (frame_ < ended - 1) {
      if (frame_ == change) SetPlayers(false);
      aim_shift_ = 5 * (frame_ + 1);
      EXPECT_EQ(Run(handle), 1u);
    }
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));

    const int32_t aim = (Aim(kOriginX, kPincerY) + 5 * row.first_shot) & 511;
    EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), std::vector<int>{row.first_shot});
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 2u * static_cast<size_t>(row.shots));
    int32_t spread = row.spread;
    for (int k = 0; k < row.shots; ++k) {
      SCOPED_TRACE(k);
      const bool players = row.players && (row.clear_after < 0 || k < row.clear_after);
      const int32_t ways = players ? 9 : 5, spacing = players ? 16 : 32;
      const int32_t speed = row.players ? -24 : -30;
      EXPECT_EQ(fans[2 * k].frame, row.first_shot + row.interval * k);
      EXPECT_EQ(FanOf(fans[2 * k]), (Args{19, kOriginX + kSide, kPincerY, speed, aim - spread, ways, spacing, 0}));
      EXPECT_EQ(FanOf(fans[2 * k + 1]), (Args{19, kOriginX - kSide, kPincerY, speed, aim + spread, ways, spacing, 0}));
      spread -= players ? 14 : 5;
    }
  }
}

// Four pairs of single bullets, the right-hand muzzle first, each scattered
// by its own draw about the aim taken at the first pair.
TEST_F(G2CVolleyTest, TwinScatterShotScattersEachBulletAboutOneAim) {
  SetSeed(2024);
  const uint32_t handle = Launch(sym::G2CTwinScatterShotStarter, {0, 1});
  while (frame_ < 92) {
    aim_shift_ = 5 * (frame_ + 1);
    EXPECT_EQ(Run(handle), 1u);
  }
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_FALSE(Alive(handle));

  EXPECT_EQ(FramesOf(sym::AimAtTargetPlayer), std::vector<int>{18});
  const int32_t aim = (Aim(kOriginX, kScatterY) + 5 * 18) & 511;
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 8u);
  HostSeed s{2024};
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].frame, 18 + 25 * static_cast<int>(i / 2));
    const int32_t x = i % 2 == 0 ? kOriginX + kSide : kOriginX - kSide;
    const int32_t angle = aim + static_cast<int32_t>(s.Int(16)) - 8;
    EXPECT_EQ(FanOf(shots[i]), (Args{78, x, kScatterY, 0, angle, 0}));
  }
  EXPECT_EQ(Seed(), s.seed);
}

// One layered fan from the near flank muzzle on the sixth frame, then the
// wide fan from the far one, aimed at the same player; the owner then aims
// at its other player and the task has ended.
TEST_F(G2CVolleyTest, FlankStackShotFiresFromOneFlank) {
  struct Row {
    const char* name;
    bool players;
    uint32_t side_word;
    int32_t v;
    int32_t side, layers, ways, spacing, far_ways, far_spacing, speed;
  };
  const std::vector<Row> rows = {
      {"right, V 0", true, 1, 0, 1, 2, 15, 14, 31, 10, -16},
      {"left, V -6", true, 0, -6, -1, 1, 15, 14, 31, 10, -22},
      {"left, V 8, byte clear", false, 0, 8, -1, 6, 7, 40, 11, 48, -23},
      {"right, V -7, byte clear", false, 1, -7, 1, -1, 7, 40, 11, 48, -38},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    Poke<uint32_t>(object_ + 8, 0);
    std::vector<int32_t> aimed_at;  // the target selector at each aim
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [&](PPCContext& ctx, uint8_t*) {
      aimed_at.push_back(Selector());
      ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
    });
    const uint32_t handle = Launch(sym::G2CFlankStackShotStarter, {0, row.side_word, static_cast<uint32_t>(row.v)});
    EXPECT_EQ(RunUntilEnded(handle, 10), 6);
    const int32_t near_x = kOriginX + row.side * 0x180000, far_x = kOriginX + row.side * 0x300000;
    const std::vector<Logged> stacks = Of(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(FanOf(stacks[0]),
              (Args{40, near_x, kFlankY, row.speed, Aim(near_x, kFlankY), row.ways, row.spacing, row.layers, -2, 0}));
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(FanOf(fans[0]),
              (Args{59, far_x, kFlankY, row.speed - 4, Aim(far_x, kFlankY), row.far_ways, row.far_spacing, 1}));
    EXPECT_EQ(aimed_at, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Selector(), 1);
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
