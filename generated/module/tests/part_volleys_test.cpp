// The composite enemies' part tasks frame by frame through their entries,
// on the owner's 30-record pool with the real task manager and doubles at
// the aim, the bullets, the listed objects, the side tasks, the part
// effect, the nearest-player query and the end-request word: the starters'
// blocks with the player-state byte set and clear, the schedules of every
// worker, the part's move orders and steering, the flights' timelines, the
// seed draws, tasks without task memory, and the one difference of the
// other libraries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace part_volley_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

using BlockWords = std::vector<std::pair<uint32_t, int32_t>>;

constexpr int32_t kBodyX = 120 * kPx, kBodyY = 200 * kPx;

class PartTaskTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit PartTaskTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    // A true sine table, 1.0 = 4096.
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(sym::SineTable512,
              static_cast<uint32_t>(static_cast<int32_t>(std::lround(4096.0 * std::sin(a * 3.14159265358979 / 256)))),
              a);
    }
    Poke<int32_t>(area_ + 8, kBodyX);
    Poke<int32_t>(area_ + 12, kBodyY);
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::StartTask20, 3);
    Record(sym::UnitHelperC, 2);
    RegisterRoutine(ThisImage(), sym::GetTaskWord30, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_, Addr(sym::GetTaskWord30), {static_cast<int32_t>(ctx.r4)}});
      ctx.r3 = stop_;
    });
    RegisterRoutine(ThisImage(), sym::GetNearestPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::GetNearestPlayerPosition),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4)}});
      ctx.r3 = nearest_ ? 1 : 0;
      if (nearest_) {
        Poke<int32_t>(static_cast<uint32_t>(ctx.r5), nearest_x_);
        Poke<int32_t>(static_cast<uint32_t>(ctx.r6), nearest_y_);
      }
    });
  }

  int32_t T(int32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(a) & 511)); }
  uint32_t Part(uint32_t n) const { return area_ + 100 + 372 * n; }
  int32_t PartWord(uint32_t n, uint32_t offset) { return Peek<int32_t>(Part(n) + offset); }
  void SetPart(uint32_t n, int32_t x, int32_t y, int32_t direction) {
    Poke<int32_t>(Part(n) + 8, x);
    Poke<int32_t>(Part(n) + 12, y);
    Poke<int32_t>(Part(n) + 88, direction);
  }
  void SetAlternate(bool on) { Poke<int32_t>(area_ + 9108, on ? 1 : 0); }
  // Runs the volley task's first frame, which orders the move, and lets
  // the part's mover report arrival at once.
  void OrderAndArrive(uint32_t handle, uint32_t part) {
    ASSERT_EQ(Run(handle), 1u);
    ASSERT_EQ(PartWord(part, 48), 0);
    Poke<int32_t>(Part(part) + 48, 4);
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  void SetBlockWord(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }
  // Takes every unit of task memory, so that no starter gets a block.
  void FillTaskMemory30() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  }
  std::vector<int> FramesOf(CodeSymbol routine) {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
  // Runs the task for `frames` frames, expecting it to go on.
  void RunFor(uint32_t handle, int frames) {
    for (int i = 0; i < frames; ++i) ASSERT_EQ(Run(handle), 1u) << frame_;
  }

  uint32_t stop_ = 0;
  bool nearest_ = false;
  int32_t nearest_x_ = 0, nearest_y_ = 0;
};

// ---- starters ------------------------------------------------------------------------

struct StarterRow {
  std::string name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> params;
  bool players, alternate;
  int draws;
  BlockWords words;
};

TEST_F(PartTaskTest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  HostSeed volley{kStarterSeed};
  const int32_t delay = static_cast<int32_t>(volley.Int(64)), first_wait = static_cast<int32_t>(volley.Int(16));
  HostSeed bit{kStarterSeed};
  const int32_t pick = (bit.Next() & 1) != 0 ? 384 : 128;
  constexpr int32_t kLeft = -0x460000, kRight = 0x460000, kAbove = -0x640000;
  const BlockWords volley_head = {{4, delay}, {8, 0}, {16, kAbove}, {28, first_wait}, {44, 0}, {60, 3}, {76, 52}};
  auto with = [](BlockWords base, const BlockWords& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  // The words the workers read before anything wrote them are 0, not what
  // the task memory held: A's +96, the stream's +68 and +72, the twin
  // burst's +24. B leaves its +96 as the task memory held it outside the
  // alternate set.
  const int32_t held = static_cast<int32_t>(kTaskMemoryGarbage);
  const std::vector<StarterRow> rows = {
      {"volley C, byte clear", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, {0}, false, false, 2,
       with(volley_head, {{0, 0}, {12, kLeft}, {32, 8}, {36, 2}, {40, 2}, {48, 3}, {80, -18}})},
      {"volley C, byte set, part 1", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, {1}, true, false, 2,
       with(volley_head, {{0, 1}, {12, kRight}, {32, 4}, {80, 4}})},
      {"volley A", sym::PartVolleyStarterA, sym::PartVolleyWorkerA, {1}, false, false, 2,
       with(volley_head, {{12, kRight}, {32, 4}, {36, 2}, {40, 2}, {48, 3}, {80, -2}, {96, 0}, {100, 0}})},
      {"volley A, part 2 sits left", sym::PartVolleyStarterA, sym::PartVolleyWorkerA, {2}, true, true, 2,
       with(volley_head, {{12, kLeft}, {96, 0}})},
      {"volley B, byte clear", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, false, false, 2,
       with(volley_head, {{32, 16}, {36, 15}, {40, 15}, {48, 2}, {80, 0}, {96, held}, {100, 0}})},
      {"volley B, byte set", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, true, false, 2,
       with(volley_head, {{32, 4}, {36, 3}, {40, 3}, {48, 3}})},
      {"volley B, alternate, byte clear", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, false, true, 2,
       with(volley_head, {{32, 56}, {48, 1}, {96, 2}})},
      {"volley B, alternate, byte set", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, true, true, 2,
       with(volley_head, {{32, 14}, {48, 1}, {96, 2}})},
      {"stream flight, byte clear", sym::LaunchedPartStreamStarter, sym::LaunchedPartStreamWorker, {1}, false, false,
       1,
       {{0, 1}, {4, 0}, {8, 0}, {32, -64}, {60, 0}, {64, 0}, {68, 0}, {72, 3}, {76, pick}, {92, 0}, {96, 0},
        {100, 1}}},
      {"stream flight, byte set", sym::LaunchedPartStreamStarter, sym::LaunchedPartStreamWorker, {0}, true, false, 1,
       {{0, 0}, {68, 0}, {72, 0}, {76, pick}}},
      {"tri-shot flight", sym::LaunchedPartTriShotStarter, sym::LaunchedPartTriShotWorker, {1}, false, false, 1,
       {{0, 1}, {4, 0}, {8, 0}, {32, -64}, {52, 19}, {56, -24}, {60, 0}, {64, 0}, {68, pick}, {84, 0}, {88, 0},
        {92, 1}}},
      {"twin burst, byte clear", sym::TwinPartBurstStarter, sym::TwinPartBurstWorker, {}, false, false, 0,
       {{4, 37}, {8, 0}, {24, 0}, {36, 128}, {40, 64}, {44, 0}, {48, 2}, {52, 0}, {56, 1}}},
      {"twin burst, byte set", sym::TwinPartBurstStarter, sym::TwinPartBurstWorker, {}, true, false, 0,
       {{8, 1}, {24, 0}, {56, 2}}},
      {"sweep gun, byte clear", sym::PartSweepGunStarter, sym::PartSweepGunWorker, {1, 30}, false, false, 1,
       {{0, 1}, {4, 0}, {8, 0}, {32, -64}, {56, 19}, {60, 2}, {64, 128}, {68, 112}, {72, pick}, {152, 48}}},
      {"sweep gun, byte clear, -1 truncates", sym::PartSweepGunStarter, sym::PartSweepGunWorker,
       {0, static_cast<uint32_t>(-1)}, false, false, 1, {{60, -8}}},
      {"sweep gun, byte set", sym::PartSweepGunStarter, sym::PartSweepGunWorker, {0, 30}, true, false, 1,
       {{60, 22}, {64, 64}, {68, 56}, {152, 48}}},
      {"spawn burst, byte clear", sym::PartSpawnBurstStarter, sym::PartSpawnBurstWorker, {1, 200, 32}, false, false,
       0, {{0, 1}, {4, 200}, {8, 16}, {12, 0}, {16, 8}, {20, 2}, {32, 0}}},
      {"spawn burst, byte clear, odd negative speed", sym::PartSpawnBurstStarter, sym::PartSpawnBurstWorker,
       {1, 200, static_cast<uint32_t>(-33)}, false, false, 0, {{8, -16}}},
      {"spawn burst, byte set", sym::PartSpawnBurstStarter, sym::PartSpawnBurstWorker, {0, 128, 32}, true, false, 0,
       {{8, 32}, {16, 4}, {20, 3}}},
  };
  for (const StarterRow& row : rows) {
    SCOPED_TRACE(row.name);
    SetAlternate(row.alternate);
    for (uint32_t target : {0u, 1u}) {
      const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, row.players, target, row.draws);
      for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
    }
  }
}

// A starter without task memory writes nothing, draws nothing, leaves the
// owner's target player and ends its task.
TEST_F(PartTaskTest, StartersWithoutTaskMemoryEndTheirTasks) {
  const std::vector<std::pair<CodeSymbol, std::vector<uint32_t>>> starters = {
      {sym::PartVolleyStarterC, {0}},       {sym::PartVolleyStarterA, {0}},         {sym::PartVolleyStarterB, {0}},
      {sym::LaunchedPartStreamStarter, {0}}, {sym::LaunchedPartTriShotStarter, {0}}, {sym::TwinPartBurstStarter, {}},
      {sym::PartSweepGunStarter, {0, 3}},   {sym::PartSpawnBurstStarter, {0, 1, 2}},
  };
  FillTaskMemory30();
  Poke<uint32_t>(object_ + 8, 1);
  for (const auto& [starter, params] : starters) {
    SetSeed(77);
    const uint32_t handle = Launch(starter, params);
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Seed(), 77u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  }
}

// ---- part volleys ----------------------------------------------------------------------

// The part sits still (its mover isn't running) at a point whose aim its
// heading already holds, so that every volley shares one heading.
constexpr int32_t kPartX = 60 * kPx, kPartY = 250 * kPx;
const int32_t kPartAim = Aim(kPartX, kPartY);

struct VolleyScheduleRow {
  std::string name;
  CodeSymbol starter, worker, fires;
  bool players;
  std::vector<int> shots;  // frames, counted from the start of the cycle
};

// With a start delay of 0 and a first wait of 1, the first frame orders the
// move, the second sees the arrival, and the volleys follow the block's
// countdowns; the cycle ends on its last shot.
TEST_F(PartTaskTest, VolleySchedulesRunByTheirCountdowns) {
  const std::vector<VolleyScheduleRow> rows = {
      {"C, byte clear", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, sym::FireEnemyBullet, false,
       {7, 10, 13, 25, 28, 31, 43, 46, 49}},
      {"C, byte set", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, sym::FireEnemyBulletVariant6, true,
       {7, 10, 13, 21, 24, 27, 35, 38, 41}},
      {"A", sym::PartVolleyStarterA, sym::PartVolleyWorkerA, sym::FireEnemyBullet, false,
       {7, 10, 13, 21, 24, 27, 35, 38, 41}},
      {"B, byte clear", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, sym::FireEnemyBulletChecked, false,
       {20, 36, 69, 85, 118, 134}},
      {"B, byte set", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, sym::FireEnemyBulletChecked, true,
       {8, 12, 16, 25, 29, 33, 42, 46, 50}},
  };
  for (const VolleyScheduleRow& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetPart(0, kPartX, kPartY, kPartAim);
    Poke<int32_t>(Part(0) + 48, 4);  // the mover reports arrival at once
    SetPlayers(row.players);
    const uint32_t handle = Launch(row.starter, {0});
    SetBlockWord(handle, 4, 0);
    SetBlockWord(handle, 28, 1);
    OrderAndArrive(handle, 0);
    for (int f = 2; f < row.shots.back(); ++f) ASSERT_EQ(Run(handle), 1u) << f;
    ASSERT_EQ(Run(handle), 1u);
    EXPECT_EQ(FramesOf(row.fires), row.shots);
    EXPECT_EQ(BlockWord(handle, 8), 0);  // back to the move order
    EXPECT_EQ(PartWord(0, 92), 0);
    Run(handle);
    EXPECT_EQ(PartWord(0, 92), 1);  // steered again on the next frame
    EXPECT_EQ(BlockWord(handle, 8), 1);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The move order: the spot beside the body with the jitter of two draws,
// the speed, pacing and mode 0; a part whose mover never reports arrival
// keeps the task waiting while the part turns toward the target player.
TEST_F(PartTaskTest, VolleysOrderTheMoveAndWaitForTheMover) {
  for (CodeSymbol starter : {sym::PartVolleyStarterA, sym::PartVolleyStarterB, sym::PartVolleyStarterC}) {
    log_.clear();
    SetPart(1, kPartX, kPartY, (kPartAim + 20) & 511);
    Poke<int32_t>(Part(1) + 48, 9);
    const uint32_t handle = Launch(starter, {1});
    SetBlockWord(handle, 4, 3);
    RunFor(handle, 3);
    EXPECT_EQ(BlockWord(handle, 4), 0);
    EXPECT_EQ(PartWord(1, 88), (kPartAim + 20 - 6) & 511);  // 2 units a frame
    EXPECT_EQ(PartWord(1, 92), 1);
    HostSeed seed{Seed()};
    const int32_t jx = (static_cast<int32_t>(seed.Int(8)) - 4) * 8 * kPx;
    const int32_t jy = (static_cast<int32_t>(seed.Int(6)) - 3) * 8 * kPx;
    RunFor(handle, 1);
    EXPECT_EQ(Seed(), seed.seed);
    EXPECT_EQ(BlockWord(handle, 20), jx);
    EXPECT_EQ(BlockWord(handle, 24), jy);
    EXPECT_EQ(PartWord(1, 52), kBodyX + 70 * kPx + jx);
    EXPECT_EQ(PartWord(1, 56), kBodyY - 100 * kPx + jy);
    EXPECT_EQ(PartWord(1, 44), 16);
    EXPECT_EQ(PartWord(1, 64), 4);
    EXPECT_EQ(PartWord(1, 48), 0);
    RunFor(handle, 200);
    EXPECT_EQ(BlockWord(handle, 8), 1);
    EXPECT_EQ(PartWord(1, 88), kPartAim);
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty() && Of(sym::FireEnemyBulletChecked).empty() &&
                Of(sym::FireEnemyBulletVariant6).empty());
    Poke<int32_t>(Part(1) + 48, 4);
    RunFor(handle, 1);
    EXPECT_EQ(BlockWord(handle, 8), 2);
    EXPECT_EQ(BlockWord(handle, 60), 3);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

struct VolleyShotRow {
  std::string name;
  CodeSymbol starter, worker;
  bool players, alternate;
  CodeSymbol fires;
  std::vector<Args> tails;  // per volley: the shot's word +12 and the words after its direction
  size_t per_volley;
};

// The shots of one cycle: centre, left and right, from 512 units out along
// the offset heading and 8.0 lower, with the member's words.
TEST_F(PartTaskTest, VolleyShotsTakeTheirPointsHeadingsAndWordsByMember) {
  const std::vector<VolleyShotRow> rows = {
      {"C, byte clear", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, false, false, sym::FireEnemyBullet,
       {{-22, 7, 48, 0}, {-22, 7, 48, 0}, {-22, 7, 48, 0}}, 3},
      {"C, byte set", sym::PartVolleyStarterC, sym::PartVolleyWorkerC, true, false, sym::FireEnemyBulletVariant6,
       {{0, 17, 14, 2, 6, 0}, {0, 17, 14, 2, 6, 0}, {0, 17, 14, 2, 6, 0}}, 3},
      {"A", sym::PartVolleyStarterA, sym::PartVolleyWorkerA, true, false, sym::FireEnemyBullet,
       {{-6, 3, 40, 0}, {-6, 3, 40, 0}, {-6, 3, 40, 0}}, 3},
      // Word +12 drops by 2 a volley; word +18 from the zeroed base.
      {"A, alternate", sym::PartVolleyStarterA, sym::PartVolleyWorkerA, true, true, sym::FireEnemyBullet,
       {{-12, 3, 8, 0}, {-14, 3, 8, 0}, {-16, 3, 8, 0}}, 3},
      {"B", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, true, false, sym::FireEnemyBulletChecked,
       {{4, 0}, {4, 0}, {4, 0}}, 3},
      {"B, alternate, byte set", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, true, true, sym::FireEnemyBullet,
       {{-8, 3, 28, 0}, {-8, 3, 28, 0}, {-8, 3, 28, 0}}, 1},
      {"B, alternate, byte clear", sym::PartVolleyStarterB, sym::PartVolleyWorkerB, false, true,
       sym::FireEnemyBullet, {{-8, 3, 56, 0}, {-8, 3, 56, 0}, {-8, 3, 56, 0}}, 1},
  };
  const int32_t offsets[3] = {0, -64, 64}, turns[3] = {0, -12, 12};
  for (const VolleyShotRow& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetAlternate(row.alternate);
    SetPlayers(row.players);
    SetPart(0, kPartX, kPartY, kPartAim);
    Poke<int32_t>(Part(0) + 48, 4);
    const uint32_t handle = Launch(row.starter, {0});
    SetBlockWord(handle, 4, 0);
    OrderAndArrive(handle, 0);
    while (BlockWord(handle, 8) != 0 || frame_ < 3) ASSERT_EQ(Run(handle), 1u);
    std::vector<Logged> shots;
    for (const Logged& l : Of(row.fires))
      if (l.args[1] == 52) shots.push_back(l);
    ASSERT_EQ(shots.size(), 3 * row.per_volley);
    const size_t per_volley = row.per_volley;
    for (size_t i = 0; i < shots.size(); ++i) {
      const size_t v = i / per_volley;
      const Args& a = shots[i].args;
      EXPECT_EQ(a[0], static_cast<int32_t>(object_));
      EXPECT_EQ(a[2], kPartX + 512 * T(kPartAim + offsets[v])) << i;
      EXPECT_EQ(a[3], kPartY + 512 * T(kPartAim + offsets[v] + 128) + 8 * kPx) << i;
      EXPECT_EQ(a[5], kPartAim + turns[v]) << i;
      Args tail = {a[4]};
      tail.insert(tail.end(), a.begin() + 6, a.end());
      EXPECT_EQ(tail, row.tails[v]) << i;
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// Worker B closes every volley with a shot to the part's outer side from
// the last shot point, when the nearer player is at 152.0 or below; its
// volleys grow by a shot a cycle up to 8 (the alternate set widens its
// word +18 instead), and each cycle after the first waits 12 frames.
TEST_F(PartTaskTest, VolleyBClosesItsVolleysAndGrowsFromCycleToCycle) {
  struct Row {
    std::string name;
    bool found;
    int32_t target_y;
    bool players;
    uint32_t part;
    size_t closing;
  };
  const std::vector<Row> rows = {
      {"no player", false, 200 * kPx, true, 0, 0},
      {"player too high", true, 0x980000 - 1, true, 0, 0},
      {"part 0, byte set", true, 0x980000, true, 0, 3},
      {"part 1, byte clear", true, 300 * kPx, false, 1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    nearest_ = row.found;
    nearest_y_ = row.target_y;
    SetPlayers(row.players);
    SetPart(row.part, kPartX, kPartY, kPartAim);
    Poke<int32_t>(Part(row.part) + 48, 4);
    const uint32_t handle = Launch(sym::PartVolleyStarterB, {row.part});
    SetBlockWord(handle, 4, 0);
    OrderAndArrive(handle, row.part);
    // Each volley's last shot frame: the draw of the closing shot follows it.
    std::vector<uint32_t> seeds;
    while (BlockWord(handle, 8) != 0 || frame_ < 3) {
      const size_t before = Of(sym::FireEnemyBulletChecked).size();
      const uint32_t seed = Seed();
      ASSERT_EQ(Run(handle), 1u);
      if (Of(sym::FireEnemyBulletChecked).size() > before && BlockWord(handle, 44) == 0) seeds.push_back(seed);
    }
    const std::vector<Logged> queries = Of(sym::GetNearestPlayerPosition);
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].args[1], static_cast<int32_t>(area_ + 8));
    std::vector<Logged> closing;
    for (const Logged& l : Of(sym::FireEnemyBullet)) closing.push_back(l);
    ASSERT_EQ(closing.size(), row.closing);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    for (size_t v = 0; v < closing.size(); ++v) {
      HostSeed seed{seeds[v]};
      const int32_t direction = static_cast<int32_t>(seed.Int(48)) + (row.part == 0 ? 120 : 344);
      const Args& a = closing[v].args;
      const Args& last = shots[(v + 1) * shots.size() / 3 - 1].args;
      EXPECT_EQ(a[2], last[2]);
      EXPECT_EQ(a[3], last[3]);
      EXPECT_EQ(a[4], row.players ? 40 : 8);
      EXPECT_EQ(a[5], direction);
      EXPECT_EQ(a[6], row.players ? 13 : 6);
      EXPECT_EQ(a[7], row.players ? 8 : 16);
    }
    EXPECT_EQ(BlockWord(handle, 28), 12);
    EXPECT_EQ(BlockWord(handle, 48), row.players ? 4 : 3);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }

  // Growth stops at 8 shots; the alternate set widens word +18 instead.
  for (bool alternate : {false, true}) {
    SCOPED_TRACE(alternate);
    SetAlternate(alternate);
    SetPart(0, kPartX, kPartY, kPartAim);
    const uint32_t handle = Launch(sym::PartVolleyStarterB, {0});
    SetBlockWord(handle, 4, 0);
    SetBlockWord(handle, 48, 7);
    for (int cycle = 0; cycle < 2; ++cycle) {
      while (BlockWord(handle, 8) != 2) {
        ASSERT_EQ(Run(handle), 1u);
        Poke<int32_t>(Part(0) + 48, 4);  // the mover arrives at once
      }
      while (BlockWord(handle, 8) != 0) ASSERT_EQ(Run(handle), 1u);
    }
    EXPECT_EQ(BlockWord(handle, 48), alternate ? 7 : 8);
    EXPECT_EQ(BlockWord(handle, 96), alternate ? 4 : 0);
    EXPECT_EQ(BlockWord(handle, 100), 0);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// An end request is honoured only at the end of a cycle: the task finishes
// its volleys and ends on its last shot.
TEST_F(PartTaskTest, VolleysEndOnlyAtTheEndOfACycle) {
  for (CodeSymbol starter : {sym::PartVolleyStarterA, sym::PartVolleyStarterB, sym::PartVolleyStarterC}) {
    log_.clear();
    stop_ = 1;
    SetPart(0, kPartX, kPartY, kPartAim);
    Poke<int32_t>(Part(0) + 48, 4);
    const uint32_t handle = Launch(starter, {0});
    SetBlockWord(handle, 4, 0);
    SetBlockWord(handle, 28, 1);
    OrderAndArrive(handle, 0);
    const int end = RunToEnd(handle, 400);
    EXPECT_FALSE(Alive(handle));
    const std::vector<Logged> polls = Of(sym::GetTaskWord30);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].frame, end);
    EXPECT_EQ(polls[0].args[0], static_cast<int32_t>(handle));
    EXPECT_EQ(PartWord(0, 92), 0);
    std::vector<int> fired;
    for (CodeSymbol s : {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant6}) {
      for (const Logged& l : Of(s))
        if (l.args[1] == 52 && l.args[5] >= kPartAim - 12 && l.args[5] <= kPartAim + 12) fired.push_back(l.frame);
    }
    std::sort(fired.begin(), fired.end());
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.back(), end);
    stop_ = 0;
  }
}

// ---- launched parts ----------------------------------------------------------------------

struct FlightRow {
  std::string name;
  CodeSymbol starter, worker;
  uint32_t part;
  bool alternate;
};

// The flight of part 0 (to the right edge) and of any other part (to the
// left one): the side task at the start, the aim point, the recoil and the
// homing run, the crossing with its request and effect, the 16-frame wait,
// 40 frames of falling with a spawn burst every 9th, the closing task.
TEST_F(PartTaskTest, LaunchedPartsFlyRecoilHomeFallAndHandOver) {
  const std::vector<FlightRow> rows = {
      {"stream, part 1", sym::LaunchedPartStreamStarter, sym::LaunchedPartStreamWorker, 1, false},
      {"stream, part 0, alternate", sym::LaunchedPartStreamStarter, sym::LaunchedPartStreamWorker, 0, true},
      {"tri-shot, part 3", sym::LaunchedPartTriShotStarter, sym::LaunchedPartTriShotWorker, 3, false},
      {"tri-shot, part 0", sym::LaunchedPartTriShotStarter, sym::LaunchedPartTriShotWorker, 0, false},
  };
  SetWord(sym::CameraTableList, 0x4444, 4);
  SetWord(sym::CameraTableList, 0x5555, 5);
  for (const FlightRow& row : rows) {
    SCOPED_TRACE(row.name);
    log_.clear();
    SetAlternate(row.alternate);
    const bool first = row.part == 0;
    SetPart(row.part, 120 * kPx, 200 * kPx, first ? 128 : 384);
    const uint32_t handle = Launch(row.starter, {row.part});
    SetBlockWord(handle, 8, -5);  // a negative wait is stored as 0
    RunFor(handle, 1);
    EXPECT_EQ(BlockWord(handle, 8), 0);
    EXPECT_TRUE(Of(sym::StartTask20).empty());
    RunFor(handle, 1);
    ASSERT_EQ(Of(sym::StartTask20).size(), 1u);
    EXPECT_EQ(Of(sym::StartTask20)[0].args[1],
              static_cast<int32_t>(Addr(first ? sym::StartPartOpen0 : sym::StartPartOpen1)));
    EXPECT_EQ(Of(sym::StartTask20)[0].args[2], 0);
    EXPECT_EQ(BlockWord(handle, 16), first ? 240 * kPx : 0);
    EXPECT_EQ(BlockWord(handle, 20), row.alternate ? 40 * kPx : 60 * kPx);
    EXPECT_EQ(BlockWord(handle, 24), 120 * kPx);
    EXPECT_EQ(BlockWord(handle, 44), 8);
    EXPECT_EQ(BlockWord(handle, 4), 1);

    // The homing run: the speed's steps, the part placed and steered, the
    // aim point sinking from the 23rd frame, when the speed reaches +2.
    const std::vector<int32_t> speeds = {-64, -64, -63, -63, -61, -61, -58, -58, -54, -54, -49, -49,
                                         -43, -43, -36, -36, -28, -28, -19, -19, -9,  -9,  2};
    const int start = frame_;
    for (size_t k = 0; k < speeds.size(); ++k) {
      const int32_t x = BlockWord(handle, 24), y = BlockWord(handle, 28), aim_y = BlockWord(handle, 20);
      RunFor(handle, 1);
      ASSERT_EQ(BlockWord(handle, 4), 1) << k;
      EXPECT_EQ(BlockWord(handle, 32), speeds[k]) << k;
      const int32_t d = PartWord(row.part, 88);
      EXPECT_EQ(BlockWord(handle, 24), x + speeds[k] * T(d)) << k;
      EXPECT_EQ(BlockWord(handle, 28), y + speeds[k] * T(d + 128)) << k;
      EXPECT_EQ(PartWord(row.part, 8), BlockWord(handle, 24));
      EXPECT_EQ(PartWord(row.part, 48), 7);
      EXPECT_EQ(PartWord(row.part, 92), 1);
      EXPECT_EQ(BlockWord(handle, 20), aim_y + (speeds[k] >= 0 ? 2 * kPx : 0)) << k;
    }
    std::vector<int> shot_frames;
    for (const Logged& l : log_)
      if (l.routine == Addr(sym::FireEnemyBullet) || l.routine == Addr(sym::FireEnemyBulletChecked) ||
          l.routine == Addr(sym::FireEnemyBulletVariant6))
        shot_frames.push_back(l.frame);
    ASSERT_FALSE(shot_frames.empty());
    EXPECT_EQ(*std::min_element(shot_frames.begin(), shot_frames.end()), start + 23);

    // On to the crossing.
    while (BlockWord(handle, 4) == 1 && frame_ < 400) {
      const int32_t was = PartWord(row.part, 8);
      RunFor(handle, 1);
      if (BlockWord(handle, 4) == 1) {
        EXPECT_TRUE(first ? PartWord(row.part, 8) < BlockWord(handle, 16) : PartWord(row.part, 8) > 0) << was;
      }
    }
    ASSERT_EQ(BlockWord(handle, 4), 2);
    const int crossed = frame_;
    EXPECT_TRUE(first ? PartWord(row.part, 8) >= 240 * kPx : PartWord(row.part, 8) <= 0);
    ASSERT_EQ(Of(sym::UnitHelperC).size(), 1u);
    EXPECT_EQ(Of(sym::UnitHelperC)[0].frame, crossed);
    EXPECT_EQ(Of(sym::UnitHelperC)[0].args, (Args{static_cast<int32_t>(object_), first ? 0 : 1}));
    EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x4444u);
    EXPECT_EQ(BlockWord(handle, 36), first ? 384 : 128);
    EXPECT_EQ(BlockWord(handle, 8), 16);

    // The fall: no shots, x held, y by the growing fall speed.
    log_.erase(std::remove_if(log_.begin(), log_.end(),
                              [&](const Logged& l) { return l.routine != Addr(sym::StartTask20); }),
               log_.end());
    RunFor(handle, 16);
    EXPECT_EQ(BlockWord(handle, 12), 40);
    const int32_t x = PartWord(row.part, 8), y = BlockWord(handle, 28);
    int32_t fall = 0, expected_y = y;
    for (int k = 1; k <= 40; ++k) {
      RunFor(handle, 1);
      expected_y += fall;
      fall += 0x2000;
      EXPECT_EQ(PartWord(row.part, 8), x);
      EXPECT_EQ(PartWord(row.part, 12), expected_y) << k;
    }
    EXPECT_TRUE(Of(sym::FireEnemyBullet).empty() && Of(sym::FireEnemyBulletChecked).empty() &&
                Of(sym::FireEnemyBulletVariant6).empty());
    const std::vector<Args> bursts = TasksOf(sym::PartSpawnBurstStarter, 4);
    ASSERT_EQ(bursts.size(), 5u);
    for (const Args& b : bursts)
      EXPECT_EQ(b, (Args{static_cast<int32_t>(row.part), first ? 384 : 128, 32, 0}));
    EXPECT_EQ(WordAt(sym::CameraTableState, 0), 5u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x5555u);
    EXPECT_EQ(Of(sym::StartTask20).size(), 1u);
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    ASSERT_EQ(Of(sym::StartTask20).size(), 2u);
    EXPECT_EQ(Of(sym::StartTask20)[1].args[1],
              static_cast<int32_t>(Addr(first ? sym::StartPartClose0 : sym::StartPartClose1)));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The spawn bursts' frames within the fall: the first on the fall's first
// frame, then every 9th.
TEST_F(PartTaskTest, LaunchedPartsReleaseSpawnBurstsEveryNinthFallFrame) {
  const uint32_t handle = Launch(sym::LaunchedPartTriShotStarter, {1});
  SetBlockWord(handle, 4, 2);
  SetBlockWord(handle, 8, 0);
  SetBlockWord(handle, 12, 40);
  SetBlockWord(handle, 40, 0);
  SetBlockWord(handle, 44, 8);
  SetBlockWord(handle, 36, 128);
  std::vector<int> releases;
  for (int k = 1; k <= 40; ++k) {
    const size_t before = TasksOf(sym::PartSpawnBurstStarter, 1).size();
    RunFor(handle, 1);
    if (TasksOf(sym::PartSpawnBurstStarter, 1).size() > before) releases.push_back(k);
  }
  EXPECT_EQ(releases, (std::vector<int>{1, 10, 19, 28, 37}));
  EXPECT_EQ(Run(handle), 0u);
}

// The stream member's shots: with the byte set the perpendicular shot and
// the aimed stream every frame; with it clear the perpendicular shot every
// fourth frame (the first at once, from the zeroed countdown) and the
// stream every frame. Both from 16.0 below the part.
TEST_F(PartTaskTest, StreamFlightFiresPerpendicularShotsAndAStream) {
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetPlayers(players);
    SetPart(1, 200 * kPx, 100 * kPx, 300);
    const uint32_t handle = Launch(sym::LaunchedPartStreamStarter, {1});
    RunFor(handle, 1);
    SetBlockWord(handle, 32, 0);  // the recoil is over
    std::vector<int32_t> headings;
    for (int k = 0; k < 9; ++k) {
      RunFor(handle, 1);
      headings.push_back(PartWord(1, 88));
    }
    ASSERT_EQ(BlockWord(handle, 4), 1);
    const std::vector<Logged> cross = Of(sym::FireEnemyBulletVariant6), stream = Of(sym::FireEnemyBullet);
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletVariant6),
              players ? (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}) : (std::vector<int>{2, 6, 10}));
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (const Logged& l : cross) {
      const int32_t d = headings[static_cast<size_t>(l.frame - 2)];
      EXPECT_EQ(l.args[1], 33);
      EXPECT_EQ(l.args[4], -35);
      EXPECT_EQ(l.args[5], d < 256 ? d + 128 : d - 128);
      EXPECT_EQ(Args(l.args.begin() + 6, l.args.end()), (Args{2, 64, players ? 6 : 4, 1, 0}));
    }
    for (const Logged& l : stream) {
      EXPECT_EQ(l.args[1], 19);
      EXPECT_EQ(l.args[5], Aim(l.args[2], l.args[3]));
      for (const Logged& k : cross) {
        if (k.frame != l.frame) continue;
        EXPECT_EQ(k.args[2], l.args[2]);
        EXPECT_EQ(k.args[3], l.args[3]);
      }
      EXPECT_EQ(Args(l.args.begin() + 4, l.args.begin() + 5), (Args{players ? -15 : -30}));
      EXPECT_EQ(Args(l.args.begin() + 6, l.args.end()), players ? (Args{15, 16, -1}) : (Args{7, 48, -1}));
    }
    // The shot point is 16.0 below the part's new position.
    const Logged& last = stream.back();
    EXPECT_EQ(last.args[2], PartWord(1, 8));
    EXPECT_EQ(last.args[3], PartWord(1, 12) + 16 * kPx);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The tri-shot member's volleys: side shots from the points A, B and C and
// aimed shots from those at 144.0 or below; with the byte clear only on
// frames whose counter is divisible by 3; the side flips every volley.
TEST_F(PartTaskTest, TriShotFlightFiresFromThreePoints) {
  constexpr int32_t kY = 130 * kPx;
  for (bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetPlayers(players);
    // Heading 128 (along +x) toward an aim point level with the part: C
    // lies 32.0 ahead and 16.0 below it (at 146.0), A 24.0 above C (122.0,
    // too high for an aimed shot) and B 24.0 below it.
    SetPart(0, 100 * kPx, kY, 128);
    const uint32_t handle = Launch(sym::LaunchedPartTriShotStarter, {0});
    RunFor(handle, 1);
    SetBlockWord(handle, 32, 0);
    SetBlockWord(handle, 16, 1000 * kPx);
    const int32_t side = BlockWord(handle, 68);
    for (int k = 0; k < 6; ++k) {
      SetBlockWord(handle, 20, kY - 2 * kPx);  // level with the part once it has sunk
      SetWord(sym::StageFrameCounter, static_cast<uint32_t>(k + 10));
      RunFor(handle, 1);
    }
    ASSERT_EQ(PartWord(0, 88), 128);
    ASSERT_EQ(BlockWord(handle, 4), 1);
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    std::vector<int> frames;
    for (const Logged& l : shots)
      if (frames.empty() || frames.back() != l.frame) frames.push_back(l.frame);
    // Counters 12 and 15 fall on worker frames 4 and 7.
    EXPECT_EQ(frames, players ? (std::vector<int>{2, 3, 4, 5, 6, 7}) : (std::vector<int>{4, 7}));
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 12u);  // B and C, whether they fire or not
    ASSERT_GE(shots.size(), 5u);
    const std::vector<Logged> last(shots.end() - 5, shots.end());
    const int32_t o = static_cast<int32_t>(object_);
    const int32_t cx = PartWord(0, 8) + 32 * kPx, cy = kY + 16 * kPx;
    const int32_t heading = 128 + side + 256 * 5;
    EXPECT_EQ(last[0].args, (Args{o, 19, cx, cy - 24 * kPx, -24, heading, 0}));
    EXPECT_EQ(last[1].args, (Args{o, 19, cx, cy + 24 * kPx, -24, heading, 0}));
    EXPECT_EQ(last[2].args, (Args{o, 20, cx, cy + 24 * kPx, -24, Aim(cx, cy + 24 * kPx), 1}));
    EXPECT_EQ(last[3].args, (Args{o, 19, cx, cy, -24, heading, 0}));
    EXPECT_EQ(last[4].args, (Args{o, 20, cx, cy, -24, Aim(cx, cy), 1}));
    EXPECT_EQ(BlockWord(handle, 68), side + 256 * 6);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// ---- twin part bursts ------------------------------------------------------------------------

// The pauses 128, 64, 63 ...; one shot a burst with the byte clear, two
// three frames apart with it set; part 1 first, then turn about; a burst
// keeps the heading of its first shot, and part 0's shots go one unit
// below it.
TEST_F(PartTaskTest, TwinPartBurstsTakeTurns) {
  struct Row {
    bool players;
    std::vector<int> shots;
  };
  for (const Row& row : {Row{false, {130, 198, 265, 331}}, Row{true, {130, 133, 201, 204, 271, 274}}}) {
    SCOPED_TRACE(row.players);
    log_.clear();
    SetPlayers(row.players);
    SetPart(0, 40 * kPx, 300 * kPx, 0);
    SetPart(1, 200 * kPx, 300 * kPx, 0);
    const uint32_t handle = Launch(sym::TwinPartBurstStarter);
    for (int f = 1; f <= row.shots.back() + 2; ++f) {
      // The parts move every frame, so every aim differs.
      Poke<int32_t>(Part(0) + 8, (40 + f) * kPx);
      Poke<int32_t>(Part(1) + 8, (200 - f) * kPx);
      ASSERT_EQ(Run(handle), 1u);
    }
    const std::vector<Logged> shots = Of(sym::FireEnemyBulletChecked);
    EXPECT_EQ(FramesOf(sym::FireEnemyBulletChecked), row.shots);
    const size_t per_burst = row.players ? 2 : 1;
    for (size_t i = 0; i < shots.size(); ++i) {
      const size_t burst = i / per_burst;
      const bool part0 = burst % 2 == 1;
      const int first = shots[burst * per_burst].frame;
      const int32_t px = part0 ? (40 + first) * kPx : (200 - first) * kPx;
      const int32_t heading = Aim(px, 300 * kPx);
      const int32_t x = part0 ? (40 + shots[i].frame) * kPx : (200 - shots[i].frame) * kPx;
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(object_), 37, x + 512 * T(heading),
                                     300 * kPx + 512 * T(heading + 128) + 8 * kPx, row.players ? 1 : 0,
                                     part0 ? heading - 1 : heading, 0}))
          << i;
    }
    // Both parts aim on every shot frame.
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 2 * shots.size());
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The twin burst ends on the first frame its end request is set, whatever
// it was doing.
TEST_F(PartTaskTest, TwinPartBurstEndsOnTheFirstEndRequest) {
  const uint32_t handle = Launch(sym::TwinPartBurstStarter);
  RunFor(handle, 129);
  EXPECT_EQ(BlockWord(handle, 52), 2);
  stop_ = 1;
  EXPECT_EQ(Run(handle), 0u);
  EXPECT_FALSE(Alive(handle));
  EXPECT_EQ(FramesOf(sym::FireEnemyBulletChecked), (std::vector<int>{130}));
}

// ---- the sweep gun ------------------------------------------------------------------------------

// The station flight, the turn up, the slide out and back and the closing
// task, for part 0 (left) and any other part (right).
TEST_F(PartTaskTest, SweepGunFliesToItsStationTurnsUpAndSlides) {
  for (uint32_t part : {0u, 2u}) {
    SCOPED_TRACE(part);
    log_.clear();
    const bool first = part == 0;
    const int32_t sx = first ? 80 * kPx : 160 * kPx, sy = 280 * kPx;
    SetPart(part, sx + 60 * kPx, sy - 90 * kPx, 0);
    Poke<int32_t>(Part(part) + 44, 9);
    Poke<int32_t>(Part(part) + 60, 9);
    const uint32_t handle = Launch(sym::PartSweepGunStarter, {part, 30});
    SetBlockWord(handle, 8, 2);
    RunFor(handle, 2);
    EXPECT_TRUE(Of(sym::StartTask20).empty());
    RunFor(handle, 1);
    ASSERT_EQ(Of(sym::StartTask20).size(), 1u);
    EXPECT_EQ(Of(sym::StartTask20)[0].args[1],
              static_cast<int32_t>(Addr(first ? sym::StartPartOpen0 : sym::StartPartOpen1)));
    EXPECT_EQ(BlockWord(handle, 16), sx);
    EXPECT_EQ(BlockWord(handle, 20), sy);
    EXPECT_EQ(BlockWord(handle, 32), 24);
    while (BlockWord(handle, 4) == 1 && frame_ < 600) {
      RunFor(handle, 1);
      EXPECT_EQ(PartWord(part, 8), BlockWord(handle, 24));
      EXPECT_EQ(PartWord(part, 48), 7);
    }
    ASSERT_EQ(BlockWord(handle, 4), 2);
    EXPECT_LE(EstimatedDistance(PartWord(part, 8), PartWord(part, 12), sx, sy), 16 * kPx);
    EXPECT_EQ(PartWord(part, 44), 0);
    EXPECT_EQ(PartWord(part, 60), 0);
    EXPECT_EQ(BlockWord(handle, 32), 0);
    while (BlockWord(handle, 4) == 2 && frame_ < 900) {
      const int32_t d = PartWord(part, 88);
      RunFor(handle, 1);
      EXPECT_EQ(static_cast<uint32_t>(PartWord(part, 88)), TurnAngle(256, static_cast<uint32_t>(d), 4));
    }
    ASSERT_EQ(BlockWord(handle, 4), 3);
    EXPECT_EQ(PartWord(part, 88), 256);
    // From the station's own x, so that the slide meets its bounds exactly.
    SetBlockWord(handle, 24, sx);
    Poke<int32_t>(Part(part) + 8, sx);
    const int32_t x0 = sx;
    RunFor(handle, 16);
    EXPECT_EQ(PartWord(part, 8), x0);
    RunFor(handle, 1);
    EXPECT_EQ(PartWord(part, 8), x0 + (first ? -0x4000 : 0x4000));
    EXPECT_EQ(PartWord(part, 88), Aim(PartWord(part, 8) - (first ? -0x4000 : 0x4000), PartWord(part, 12)));
    int32_t turned = 0;
    while (BlockWord(handle, 4) == 3 && frame_ < 3000) {
      RunFor(handle, 1);
      if (turned == 0 && BlockWord(handle, 96) == 1) turned = PartWord(part, 8);
    }
    ASSERT_EQ(BlockWord(handle, 4), 4);
    EXPECT_EQ(turned, first ? 32 * kPx : 208 * kPx);
    EXPECT_EQ(PartWord(part, 8), first ? 80 * kPx : 160 * kPx);
    const size_t gun = Of(sym::AimAtTargetPlayer).size();
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), gun);  // no gun step on the last frame
    ASSERT_EQ(Of(sym::StartTask20).size(), 2u);
    EXPECT_EQ(Of(sym::StartTask20)[1].args[1],
              static_cast<int32_t>(Addr(first ? sym::StartPartClose0 : sym::StartPartClose1)));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The gun fires from the first frame on at shrinking intervals, its word
// +20 shrinking with them; a state past the last runs the gun alone.
TEST_F(PartTaskTest, SweepGunFiresFasterAndFaster) {
  struct Row {
    bool players;
    std::vector<int> gaps;  // from one shot to the next
    int first;
  };
  for (const Row& row : {Row{false, {113, 111, 109, 107}, 129}, Row{true, {57, 55, 53, 51}, 65}}) {
    SCOPED_TRACE(row.players);
    log_.clear();
    SetPlayers(row.players);
    SetPart(1, 100 * kPx, 150 * kPx, 0);
    const uint32_t handle = Launch(sym::PartSweepGunStarter, {1, 30});
    SetBlockWord(handle, 4, 5);
    RunFor(handle, 3400);
    const std::vector<Logged> shots = Of(sym::FireEnemyBullet);
    ASSERT_GE(shots.size(), 10u);
    EXPECT_EQ(shots[0].frame, row.first);
    for (size_t i = 0; i < row.gaps.size(); ++i) EXPECT_EQ(shots[i + 1].frame - shots[i].frame, row.gaps[i]);
    EXPECT_EQ(shots.back().frame - shots[shots.size() - 2].frame, 25);
    for (size_t i = 0; i < shots.size(); ++i) {
      const int32_t aim = Aim(100 * kPx, 150 * kPx);
      EXPECT_EQ(shots[i].args, (Args{static_cast<int32_t>(object_), 19, 100 * kPx + 512 * T(aim),
                                     150 * kPx + 512 * T(aim + 128) + 8 * kPx, row.players ? 22 : 2, aim, 5,
                                     std::max(48 - 2 * static_cast<int32_t>(i), 32), 0}))
          << i;
    }
    EXPECT_EQ(static_cast<int>(Of(sym::AimAtTargetPlayer).size()), frame_);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// ---- spawn bursts -------------------------------------------------------------------------------

TEST_F(PartTaskTest, SpawnBurstsSpawnAtThePartsFirstPosition) {
  struct Row {
    bool players;
    std::vector<int> frames;
    int32_t speed;
  };
  for (const Row& row : {Row{false, {1, 10}, 16}, Row{true, {1, 6, 11}, 32}}) {
    SCOPED_TRACE(row.players);
    log_.clear();
    SetPlayers(row.players);
    SetPart(1, 70 * kPx, 90 * kPx, 0);
    const uint32_t handle = Launch(sym::PartSpawnBurstStarter, {1, 200, 32});
    int end = 0;
    for (int f = 1; f <= 20 && end == 0; ++f) {
      DirtyStack();
      if (Run(handle) == 0) end = f;
      SetPart(1, (70 + f) * kPx, 90 * kPx, 0);  // later spawns keep the first position
    }
    EXPECT_EQ(end, row.frames.back());
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(FramesOf(sym::StartListedObject), row.frames);
    for (const Logged& l : Of(sym::StartListedObject)) {
      const Args expected = {164, 70 * kPx, 90 * kPx, l.args[3], 0, 0, 0, static_cast<int32_t>(area_), 200,
                             row.speed, 0, 0, 0, 0, 0};
      EXPECT_EQ(l.args, expected);
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// ---- per library -----------------------------------------------------------------------------------

class PartTaskBuildTest : public PartTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PartTaskBuildTest() : PartTaskTest(*GetParam()) {}
};

// Every library but the base one makes no choice by the player-state byte
// in the launched parts, part volleys A, B and C, twin bursts, sweep guns
// and spawn bursts: with the byte clear they take the set byte's values.
TEST_P(PartTaskBuildTest, OnlyTheBaseLibraryChoosesByTheByte) {
  const bool base = std::string(GetParam()->library) == "orvane_sela_ruzarera";
  EXPECT_EQ(GetParam()->part_tasks_ignore_player_byte, !base);
  struct Row {
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    uint32_t offset;
    int32_t clear, set;
    int draws;
  };
  const std::vector<Row> rows = {
      {sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, 48, 2, 3, 2},
      {sym::PartVolleyStarterB, sym::PartVolleyWorkerB, {0}, 36, 15, 3, 2},
      {sym::LaunchedPartStreamStarter, sym::LaunchedPartStreamWorker, {0}, 72, 3, 0, 1},
      {sym::TwinPartBurstStarter, sym::TwinPartBurstWorker, {}, 56, 1, 2, 0},
      {sym::PartSweepGunStarter, sym::PartSweepGunWorker, {0, 30}, 64, 128, 64, 1},
      {sym::PartSweepGunStarter, sym::PartSweepGunWorker, {0, 30}, 60, 2, 22, 1},
      {sym::PartSpawnBurstStarter, sym::PartSpawnBurstWorker, {0, 0, 32}, 20, 2, 3, 0},
      {sym::PartVolleyStarterC, sym::PartVolleyWorkerC, {0}, 32, 8, 4, 2},
  };
  // The fourth character's libraries carry their own part volley B, sweep
  // gun and spawn burst, which aren't built: they register none of them.
  const bool vostik = GetParam()->group6_sub_tasks == Group6SubTaskVersion::kVostik;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    const uint32_t starter = row.starter.index;
    if (vostik && (starter == sym::PartVolleyStarterB.index || starter == sym::PartSweepGunStarter.index ||
                   starter == sym::PartSpawnBurstStarter.index)) {
      continue;
    }
    const uint32_t handle = LaunchStarter(row.starter, row.worker, row.params, false, 0, row.draws);
    EXPECT_EQ(BlockWord(handle, row.offset), base ? row.clear : row.set);
  }

  // The barrage worker: the base library's fires its volleys through the
  // checked shot; the common libraries' takes its bullets from the pool
  // and brings the bullets' word down to 24 at the cycle's end.
  if (!vostik) {
    SCOPED_TRACE("barrage worker");
    Record(sym::AllocBullet, 5);
    SetPlayers(false);
    log_.clear();
    SetPart(0, 60 * kPx, 250 * kPx, 0);
    Poke<int32_t>(Part(0) + 48, 4);
    const uint32_t handle = Launch(sym::PartVolleyStarterB, {0});
    SetBlockWord(handle, 4, 0);
    SetBlockWord(handle, 80, 30);
    OrderAndArrive(handle, 0);
    while (BlockWord(handle, 8) != 0 || frame_ < 3) ASSERT_EQ(Run(handle), 1u);
    EXPECT_EQ(Of(sym::FireEnemyBulletChecked).size(), base ? 6u : 0u);
    EXPECT_EQ(Of(sym::AllocBullet).size(), base ? 0u : 9u);
    EXPECT_EQ(BlockWord(handle, 80), base ? 30 : 24);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }

  // The tri-shot flight fires on every frame, not only on every third.
  SetPlayers(false);
  log_.clear();
  SetPart(0, 100 * kPx, 100 * kPx, 0);
  const uint32_t handle = Launch(sym::LaunchedPartTriShotStarter, {0});
  RunFor(handle, 1);
  SetBlockWord(handle, 32, 0);
  for (int k = 0; k < 3; ++k) {
    SetWord(sym::StageFrameCounter, static_cast<uint32_t>(k + 1));
    RunFor(handle, 1);
  }
  size_t side_shots = 0;
  for (const Logged& l : Of(sym::FireEnemyBulletChecked)) side_shots += l.args[1] == 19;
  EXPECT_EQ(side_shots, base ? 3u : 9u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PartTaskBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace part_volley_tests
}  // namespace orvane::module
