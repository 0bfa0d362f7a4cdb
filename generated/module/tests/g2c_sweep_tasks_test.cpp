#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The sweeps' muzzle, and the points they aim from at a series start.
constexpr int32_t kSweepY = kOriginY - 0xC0000;
constexpr int32_t kSweepStartY = kOriginY + 0x40000;
// The streams' muzzle.
constexpr int32_t kStreamY = kOriginY - 0x440000;

class G2CSweepTest : public G2CAttackTest {
 protected:
  // Runs a worker frame with the target player moved on: the aim from
  // anywhere turns by 5 units a frame.
  uint32_t RunMoving(uint32_t handle) {
    aim_shift_ = 5 * (frame_ + 1);
    return Run(handle);
  }
  // The frames of the aims taken from (x, y).
  std::vector<int> AimFramesFrom(int32_t x, int32_t y) const {
    std::vector<int> frames;
    for (const Logged& l : Of(sym::AimAtTargetPlayer)) {
      if (l.args[1] == x && l.args[2] == y) frames.push_back(l.frame);
    }
    return frames;
  }
};

TEST_F(G2CSweepTest, StartersFillTheirBlocksAndSwitchToTheirWorkers) {
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> parameters;
    bool players;
    BlockWords words;
    std::vector<uint32_t> left_alone;  // words the starter doesn't write
  };
  const std::vector<Row> rows = {
      {"aimed sweep",
       sym::G2CAimedSweepStarter,
       sym::G2CAimedSweep,
       {7, 1, 3},
       true,
       {{0, 7},
        {4, 30},
        {8, 16},
        {12, 0},
        {16, 2},
        {20, 0},
        {24, 16},
        {28, 0},
        {32, 3},
        {36, 64},
        {40, 49},
        {44, -16},
        {48, 0},
        {52, 1},
        {56, 0},
        {60, 0},
        {64, 1},
        {68, 11},
        {76, 1}},
       {72}},
      {"aimed sweep, byte clear, direction word 0",
       sym::G2CAimedSweepStarter,
       sym::G2CAimedSweep,
       {7, 0, 3},
       false,
       {{24, 8}, {52, -1}, {16, 2}, {8, 16}},
       {72}},
      {"endless sweep",
       sym::G2CEndlessSweepStarter,
       sym::G2CEndlessSweep,
       {5, 1, 9},
       true,
       {{0, 5},    {4, 30}, {8, 16}, {12, 0},  {16, 2}, {20, 0}, {24, 16}, {28, 0}, {32, 9},  {36, 64}, {40, 49},
        {44, -16}, {48, 0}, {52, 1}, {56, 16}, {60, 1}, {64, 0}, {68, 0},  {72, 1}, {76, 11}, {84, 0}},
       {80}},
      {"endless sweep, byte clear, direction word 0",
       sym::G2CEndlessSweepStarter,
       sym::G2CEndlessSweep,
       {5, 0, 9},
       false,
       {{4, 30}, {8, 48}, {16, 6}, {24, 8}, {60, -1}},
       {80}},
      {"pair stream",
       sym::G2CAimedPairStreamStarter,
       sym::G2CAimedPairStream,
       {6, 1},
       true,
       {{4, 32},
        {8, 40},
        {12, 0},
        {16, 28},
        {20, 0},
        {24, 6},
        {28, 0},
        {32, 0},
        {36, 256},
        {40, 19},
        {44, 4},
        {48, 0},
        {52, 1},
        {56, 1}},
       {0}},
      {"pair stream, sign word 0",
       sym::G2CAimedPairStreamStarter,
       sym::G2CAimedPairStream,
       {6, 0},
       true,
       {{52, -1}, {56, -1}},
       {0}},
      {"stream",
       sym::G2CAimedStreamStarter,
       sym::G2CAimedStream,
       {6, 1, 5},
       true,
       {{4, 32}, {8, 40}, {12, 0}, {16, 5},  {20, 0}, {24, 6},  {28, 0},  {32, 0},   {36, 256}, {40, 19},
        {44, 4}, {48, 0}, {52, 1}, {56, 16}, {60, 2}, {64, 16}, {68, -2}, {72, 256}, {76, 1},   {80, 1}},
       {0}},
      {"stream, sign word 0",
       sym::G2CAimedStreamStarter,
       sym::G2CAimedStream,
       {6, 0, 5},
       true,
       {{76, -1}, {80, -1}},
       {0}},
  };
  for (const Row& row : rows) {
    ExpectStarterFills(
        {row.name, row.starter, row.worker, row.parameters, row.players, 77, 0, row.words, row.left_alone});
  }
}

// A starter without task memory and a worker without a block both end
// their task at once, firing and aiming nothing.
TEST_F(G2CSweepTest, RoutinesWithoutTaskMemoryEndTheirTask) {
  for (CodeSymbol routine : {sym::G2CAimedSweepStarter, sym::G2CEndlessSweepStarter, sym::G2CAimedPairStreamStarter,
                             sym::G2CAimedStreamStarter, sym::G2CAimedSweep, sym::G2CEndlessSweep,
                             sym::G2CAimedPairStream, sym::G2CAimedStream}) {
    ExpectEndsWithoutTaskMemory(routine);
  }
}

// The aimed sweep over its series: each shot aimed afresh (the target moves
// every frame) and turned by the offset, which runs from step * (shots / 2)
// down one step a shot; the shots' interval and the wait between series
// shrink by a frame a series, the speed and the first parameter rise.
TEST_F(G2CSweepTest, AimedSweepFiresItsSeriesAndEnds) {
  struct Row {
    const char* name;
    bool players;
    uint32_t direction_word;
    uint32_t series_word;
    int series;
    int shots;
    std::vector<int> gaps;  // frames between the shots of each series
    int32_t q;
  };
  for (const Row& row : std::vector<Row>{{"byte set", true, 1, 3, 3, 16, {3, 2, 2}, -4},
                                         {"byte clear", false, 0, 3, 3, 8, {8, 7, 7}, -2},
                                         {"no series count", true, 1, 0, 1, 16, {3}, -4}}) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2CAimedSweepStarter, {20, row.direction_word, row.series_word});
    int ended = 0;
    while (ended == 0 && frame_ < 1000) {
      EXPECT_EQ(RunMoving(handle), 1u);
      if (!Alive(handle)) ended = frame_;
    }

    const std::vector<Logged> shots = Of(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(shots.size(), static_cast<size_t>(row.series * row.shots));
    const std::vector<int> starts = AimFramesFrom(kOriginX, kSweepStartY);
    ASSERT_EQ(starts.size(), static_cast<size_t>(row.series));
    int32_t d = row.direction_word != 0 ? 1 : -1;
    int wait = 16;
    for (int k = 0; k < row.series; ++k, d = -d, --wait) {
      SCOPED_TRACE(k);
      // The first series arms on frame 31; each later one after its wait
      // has let wait + 1 frames pass from the last series' last shot.
      const int last_before = k == 0 ? 0 : shots[static_cast<size_t>(k * row.shots - 1)].frame;
      EXPECT_EQ(starts[static_cast<size_t>(k)], k == 0 ? 31 : last_before + wait + 2);
      for (int i = 0; i < row.shots; ++i) {
        SCOPED_TRACE(i);
        const Logged& s = shots[static_cast<size_t>(k * row.shots + i)];
        if (i > 0) {
          EXPECT_EQ(s.frame - shots[static_cast<size_t>(k * row.shots + i - 1)].frame, row.gaps[k]);
        }
        const int32_t offset = 11 * (row.shots / 2 - i);
        const int32_t aim = (Aim(kOriginX, kSweepY) + 5 * s.frame) & 511;
        EXPECT_EQ(s.args, (Args{Owner(), 20, kOriginX, kSweepY, -16 + 2 * k, aim + d * offset, 1 + k, row.q, -1}));
      }
    }
    EXPECT_EQ(shots.front().frame, 32);
    EXPECT_EQ(ended, shots.back().frame);
  }
}

// The endless sweep never ends by itself. Per series end: the speed rises
// to its cap, the direction flips, and the wait reload loses 4 at each
// series start (held at 0) and 1 at each end, so that it stands at -1 and
// the next series arms on the first waiting frame.
TEST_F(G2CSweepTest, EndlessSweepSpeedsUpToItsCapAndShortensItsWait) {
  struct Row {
    const char* name;
    bool players;
    int shots;
    int32_t offset_scale, speed_drop;
    int32_t speed_step, top_speed;
    std::vector<int32_t> reloads;  // +8 after the first series' ends
    std::vector<int> arm_gaps;     // frames from a series' last shot to the next series' arming
  };
  const std::vector<Row> rows = {
      {"byte set", true, 16, 1, 0, 4, 20, {11, 6, 1, -1, -1, -1}, {17, 12, 7, 2, 1, 1}},
      {"byte clear",
       false,
       8,
       2,
       15,
       1,
       6,
       {43, 38, 33, 28, 23, 18, 13, 8, 3, -1, -1},
       {49, 44, 39, 34, 29, 24, 19, 14, 9, 4}},
  };
  constexpr size_t kSeries = 24;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2CEndlessSweepStarter, {20, 1, 8});
    std::vector<int32_t> speeds, reloads, directions;
    std::vector<int> ends;
    size_t fired = 0;
    while (ends.size() < kSeries && frame_ < 5000) {
      EXPECT_EQ(RunMoving(handle), 1u);
      const size_t now = Of(sym::FireEnemyBulletChecked).size();
      if (now > fired && BlockWord(handle, 20) == 0) {
        ends.push_back(frame_);
        speeds.push_back(BlockWord(handle, 44));
        reloads.push_back(BlockWord(handle, 8));
        directions.push_back(BlockWord(handle, 60));
      }
      fired = now;
    }
    EXPECT_TRUE(Alive(handle));
    ASSERT_EQ(ends.size(), kSeries);
    for (size_t k = 0; k < kSeries; ++k) {
      const int32_t rises = static_cast<int32_t>(k + 1) * row.speed_step;
      EXPECT_EQ(speeds[k], std::min(-16 + rises, row.top_speed)) << k;
    }
    EXPECT_EQ(std::vector<int32_t>(reloads.begin(), reloads.begin() + static_cast<std::ptrdiff_t>(row.reloads.size())),
              row.reloads);
    for (size_t k = 0; k < directions.size(); ++k) EXPECT_EQ(directions[k], k % 2 == 0 ? -1 : 1);
    const std::vector<int> starts = AimFramesFrom(kOriginX, kSweepStartY);
    ASSERT_GT(starts.size(), row.arm_gaps.size());
    for (size_t k = 0; k < row.arm_gaps.size(); ++k) EXPECT_EQ(starts[k + 1] - ends[k], row.arm_gaps[k]) << k;

    // The first series: armed on frame 31, its shots from frame 32 on, the
    // offset doubled and the bullets slower while the byte is clear.
    EXPECT_EQ(starts.front(), 31);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    for (int i = 0; i < row.shots; ++i) {
      SCOPED_TRACE(i);
      const Logged& s = shots[static_cast<size_t>(i)];
      const int32_t aim = (Aim(kOriginX, kSweepY) + 5 * s.frame) & 511;
      const int32_t offset = row.offset_scale * 11 * (row.shots / 2 - i);
      EXPECT_EQ(s.args, (Args{Owner(), 20, kOriginX, kSweepY, -16 - row.speed_drop, aim + offset, 0}));
    }
    EXPECT_EQ(shots.front().frame, 32);
  }
}

// The streams take their heading as the series starts and keep it while
// the target moves; the fan count alternates from the starter's sign. The
// pair stream's interval shrinks a frame a shot down to 12.
TEST_F(G2CSweepTest, StreamsFireTheirSeriesAlongOneHeadingAndEnd) {
  struct Row {
    const char* name;
    CodeSymbol starter;
    std::vector<uint32_t> parameters;
    int shots;
    std::vector<int32_t> first_ways;
    int32_t spacing;
    bool pair;
    std::vector<int> gaps;
  };
  std::vector<int> pair_gaps;
  for (int i = 0; i < 19; ++i) pair_gaps.push_back(std::max(29 - i, 13));
  const std::vector<Row> rows = {
      {"pair stream, sign set", sym::G2CAimedPairStreamStarter, {20, 1}, 20, {8, 9, 8}, 32, true, pair_gaps},
      {"pair stream, sign clear", sym::G2CAimedPairStreamStarter, {3, 0}, 3, {9, 8, 9}, 32, true, {29, 28}},
      {"stream, sign set", sym::G2CAimedStreamStarter, {4, 1, 5}, 4, {8, 9, 8}, 24, false, {6, 6, 6}},
      {"stream, sign clear", sym::G2CAimedStreamStarter, {4, 0, 5}, 4, {9, 8, 9}, 24, false, {6, 6, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    const uint32_t handle = Launch(row.starter, row.parameters);
    int ended = 0;
    while (ended == 0 && frame_ < 1000) {
      EXPECT_EQ(RunMoving(handle), 1u);
      if (!Alive(handle)) ended = frame_;
    }
    EXPECT_EQ(AimFramesFrom(kOriginX, kStreamY), std::vector<int>{33});
    const int32_t heading = (Aim(kOriginX, kStreamY) + 5 * 33) & 511;

    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    const size_t per_shot = row.pair ? 2 : 1;
    ASSERT_EQ(fans.size(), static_cast<size_t>(row.shots) * per_shot);
    for (int i = 0; i < row.shots; ++i) {
      SCOPED_TRACE(i);
      const Logged& first = fans[static_cast<size_t>(i) * per_shot];
      const int32_t ways = row.first_ways[static_cast<size_t>(i % 2)];
      EXPECT_EQ(first.frame, i == 0 ? 34 : fans[static_cast<size_t>(i - 1) * per_shot].frame + row.gaps[i - 1]);
      EXPECT_EQ(first.args, (Args{Owner(), 19, kOriginX, kStreamY, 4, heading, ways, row.spacing, 0}));
      if (row.pair) {
        const Logged& second = fans[static_cast<size_t>(i) * 2 + 1];
        EXPECT_EQ(second.frame, first.frame);
        EXPECT_EQ(second.args, (Args{Owner(), 18, kOriginX, kStreamY, -8, heading, 4, 24, 0}));
      }
    }
    EXPECT_EQ(ended, fans.back().frame);
  }
}

// A negative shot count gives one shot; a count of 0 leaves the stream
// waiting for good, aiming again at every wait's end without firing.
TEST_F(G2CSweepTest, StreamsWithNoShotsLeftInTheirCount) {
  for (CodeSymbol starter : {sym::G2CAimedPairStreamStarter, sym::G2CAimedStreamStarter}) {
    SCOPED_TRACE(Addr(starter));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    const uint32_t negative = Launch(starter, {static_cast<uint32_t>(-3), 1, 5});
    EXPECT_EQ(RunUntilEnded(negative, 200), 34);
    EXPECT_EQ(Of(sym::FireEnemyBullet).front().frame, 34);

    log_.clear();
    const uint32_t none = Launch(starter, {0, 1, 5});
    EXPECT_EQ(RunUntilEnded(none, 120), 0);
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
    EXPECT_EQ(AimFramesFrom(kOriginX, kStreamY), (std::vector<int>{33, 74, 115}));
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
