#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "generated/module/tests/g2c_attack_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr uint32_t kAttackMode = 15644;
constexpr int32_t kFanSpawnY = kOriginY - 0x300000;
constexpr int32_t kDropSpawnY = kOriginY - 0x2C0000;
constexpr int32_t kDropMuzzleY = kOriginY - 0x440000;

class G2CSpawnTest : public G2CAttackTest {
 protected:
  // A seed whose next inline draw of 0..1 gives `bit`.
  static uint32_t SeedDrawing(uint32_t bit) {
    for (uint32_t seed = 1;; ++seed) {
      HostSeed s{seed};
      if (s.Next() % 2 == bit) return seed;
    }
  }
  // The spawn block words a listed object got (after the type, x, y and
  // the block's address).
  static Args InitOf(const Logged& l) { return Args(l.args.begin() + 4, l.args.end()); }
  int32_t AttackMode() { return Peek<int32_t>(area_ + kAttackMode); }
  void SetAttackMode(int32_t mode) { Poke<int32_t>(area_ + kAttackMode, mode); }
};

TEST_F(G2CSpawnTest, FanSpawnStarterDrawsItsDirection) {
  for (uint32_t bit : {0u, 1u}) {
    SCOPED_TRACE(bit);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    const uint32_t seed = SeedDrawing(bit);
    SetSeed(seed);
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(sym::G2CFanSpawnStarter);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::G2CFanSpawn));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    const BlockWords words = {{4, 0},  {8, 0},  {12, 0},   {16, 24}, {20, 0},
                              {24, 6}, {28, 3}, {32, 256}, {40, 0},  {44, bit == 1 ? -1 : 1}};
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
    for (uint32_t offset : {0u, 36u}) EXPECT_EQ(static_cast<uint32_t>(BlockWord(handle, offset)), kDirtyWord) << offset;
  }
}

// The spawn heading points down and to the side, or along the side while
// the target player is at 0xF00000 or lower; with no player it stays.
TEST_F(G2CSpawnTest, DropSpawnVolleyStarterChoosesItsHeadingByThePlayersHeight) {
  struct Row {
    const char* name;
    uint32_t direction_word;
    std::optional<int32_t> player_y;
    int32_t direction, heading;
  };
  const std::vector<Row> rows = {
      {"high player, +1", 1, 0xEFFFFF, 1, 176},   {"high player, -1", 0, 0x100000, -1, 336},
      {"low player, +1", 1, 0xF00000, 1, 128},    {"low player, -1", 0, 0x1200000, -1, 384},
      {"no player, +1", 1, std::nullopt, 1, 176}, {"no player, -1", 0, std::nullopt, -1, 336},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    DirtyStack();
    log_.clear();
    target_y_ = row.player_y;
    const uint32_t handle = Launch(sym::G2CDropSpawnVolleyStarter, {5, row.direction_word, 3});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::G2CDropSpawnVolley));
    ASSERT_EQ(Of(sym::GetTargetPlayerPosition).size(), 1u);
    const BlockWords words = {{0, 3},  {4, 0},  {8, 12},           {12, 4},  {16, 2},  {20, 0}, {24, 5},
                              {28, 4}, {32, 3}, {36, row.heading}, {40, 19}, {44, -4}, {48, 0}, {52, row.direction},
                              {56, 80}};
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
  }
}

TEST_F(G2CSpawnTest, RoutinesWithoutTaskMemoryEndTheirTask) {
  for (CodeSymbol routine :
       {sym::G2CFanSpawnStarter, sym::G2CDropSpawnVolleyStarter, sym::G2CFanSpawn, sym::G2CDropSpawnVolley}) {
    SetAttackMode(1);
    ExpectEndsWithoutTaskMemory(routine);
    EXPECT_EQ(AttackMode(), 1);
  }
}

// Series of six objects, one waiting frame between series; each series
// start puts the attack mode at 2 and draws the first offset's shift; the
// offsets step by 40 in the series' direction, which flips every series.
TEST_F(G2CSpawnTest, FanSpawnReleasesSeriesOfSixAndKeepsTheAttackModeAtTwo) {
  struct Row {
    const char* name;
    bool players;
    uint32_t bit;
    int gap;  // frames between the spawns of a series
  };
  for (const Row& row : std::vector<Row>{{"byte set", true, 0, 25}, {"byte clear", false, 1, 55}}) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t seed = SeedDrawing(row.bit);
    SetSeed(seed);
    SetAttackMode(1);
    const uint32_t handle = Launch(sym::G2CFanSpawnStarter);
    DirtyStack();
    EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(AttackMode(), 2);
    SetAttackMode(1);
    const int last = 3 + 11 * row.gap;  // the second series' last spawn
    while (frame_ < last) EXPECT_EQ(Run(handle), 1u);
    EXPECT_EQ(AttackMode(), 2);
    EXPECT_TRUE(Alive(handle));

    HostSeed s{seed};
    s.Next();
    int32_t d = row.bit == 1 ? -1 : 1;
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    ASSERT_GE(spawns.size(), 10u);
    int frame = 2;
    for (size_t k = 0; k * 6 < spawns.size(); ++k, d = -d) {
      const int32_t first = (d >= 0 ? -48 : 48) + 3 * (static_cast<int32_t>(s.Int(16)) - 8);
      for (size_t i = 0; i < 6 && k * 6 + i < spawns.size(); ++i) {
        SCOPED_TRACE(k * 6 + i);
        const Logged& spawn = spawns[k * 6 + i];
        EXPECT_EQ(spawn.frame, frame);
        EXPECT_EQ(Args(spawn.args.begin(), spawn.args.begin() + 3), (Args{196, kOriginX, kFanSpawnY}));
        const int32_t offset = first + 40 * d * static_cast<int32_t>(i);
        EXPECT_EQ(InitOf(spawn), (Args{0, 0, 0, Owner(), d, offset, 0, 0, 0, 0, 0}));
        // The next series arms on the frame after a series' last spawn and
        // spawns a reload and a frame later.
        frame += i == 5 ? row.gap + 1 : row.gap;
      }
    }
    EXPECT_EQ(Seed(), s.seed);
  }
}

// One object of type 194 a volley beside the origin, every third frame from
// the sixth; with the byte clear only when a draw of 0..5 gives 0. Every
// second volley (while the volleys left are even) fires at the target by
// the style, and its speed rises by 2 up to 24.
TEST_F(G2CSpawnTest, DropSpawnVolleySpawnsAndFiresByItsStyle) {
  struct Row {
    const char* name;
    bool players;
    uint32_t volleys, direction_word, style;
    int32_t side;  // x of the spawns from the origin
  };
  const std::vector<Row> rows = {
      {"style 0, +1, even count", true, 40, 1, 0, 0x240000},
      {"style 3, -1, odd count", true, 5, 0, 3, -0x140000},
      {"style 1, byte clear", false, 12, 1, 1, 0x140000},
      {"style 4", true, 4, 1, 4, 0x240000},
      {"style 5", true, 4, 0, 5, -0x140000},
      {"style -1", true, 3, 1, static_cast<uint32_t>(-1), 0x140000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    SetWord(sym::EmitterShotSpeed, 7);
    SetSeed(4321);
    target_y_ = 0x800000;
    const uint32_t handle = Launch(sym::G2CDropSpawnVolleyStarter, {row.volleys, row.direction_word, row.style});
    const int32_t heading = BlockWord(handle, 36);
    DirtyStack();
    const int ended = RunUntilEnded(handle, 500);
    const int n = static_cast<int>(row.volleys);
    EXPECT_EQ(ended, 6 + 3 * (n - 1));

    HostSeed s{4321};
    const std::vector<Logged> spawns = Of(sym::StartListedObject);
    size_t spawned = 0;
    std::vector<int> bullet_frames;
    for (int v = 0; v < n; ++v) {
      SCOPED_TRACE(v);
      const int frame = 6 + 3 * v;
      const int32_t h = heading + 2 * (static_cast<int32_t>(s.Int(16)) - 8);
      if (!row.players && s.Int(5) != 0) continue;
      ASSERT_LT(spawned, spawns.size());
      const Logged& spawn = spawns[spawned++];
      EXPECT_EQ(spawn.frame, frame);
      EXPECT_EQ(Args(spawn.args.begin(), spawn.args.begin() + 3), (Args{194, kOriginX + row.side, kDropSpawnY}));
      EXPECT_EQ(InitOf(spawn), (Args{0, 0, 0, static_cast<int32_t>(row.style), h, 3, Owner(), 0, 0, 0, 0}));
    }
    EXPECT_EQ(spawned, spawns.size());
    EXPECT_EQ(Seed(), s.seed);

    // The bullets: on the volleys whose count left is even.
    std::vector<int> expected_frames;
    for (int v = 0; v < n; ++v) {
      if ((n - v) % 2 == 0) expected_frames.push_back(6 + 3 * v);
    }
    const int32_t style = static_cast<int32_t>(row.style);
    const std::vector<Logged> singles = Of(sym::FireEnemyBulletChecked);
    const std::vector<Logged> fans = Of(sym::FireEnemyBullet);
    const std::vector<Logged>& bullets = style == 0 ? singles : fans;
    EXPECT_TRUE((style == 0 ? fans : singles).empty());
    if (style < 0 || style > 4) {
      EXPECT_TRUE(bullets.empty());
      continue;
    }
    ASSERT_EQ(bullets.size(), expected_frames.size());
    for (size_t j = 0; j < bullets.size(); ++j) {
      SCOPED_TRACE(j);
      const int32_t speed = std::min(-4 + 2 * static_cast<int32_t>(j), 24);
      const int32_t aim = Aim(kOriginX, kDropMuzzleY);
      EXPECT_EQ(bullets[j].frame, expected_frames[j]);
      EXPECT_EQ(bullets[j].args, style == 0
                                     ? (Args{Owner(), 19, kOriginX, kDropMuzzleY, speed, aim, -1})
                                     : (Args{Owner(), 19, kOriginX, kDropMuzzleY, speed, aim, style + 1, 44, -1}));
    }
  }
}

// A negative count gives one volley; a count of 0 leaves the task waiting
// for good without spawning.
TEST_F(G2CSpawnTest, DropSpawnVolleyWithNoVolleysLeftInItsCount) {
  const uint32_t negative = Launch(sym::G2CDropSpawnVolleyStarter, {static_cast<uint32_t>(-2), 1, 0});
  EXPECT_EQ(RunUntilEnded(negative, 100), 6);
  EXPECT_EQ(Of(sym::StartListedObject).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), 1u);

  log_.clear();
  const uint32_t none = Launch(sym::G2CDropSpawnVolleyStarter, {0, 1, 0});
  EXPECT_EQ(RunUntilEnded(none, 200), 0);
  EXPECT_TRUE(Of(sym::StartListedObject).empty());
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
