// The group-5 composite enemy's common side-gun, aimed-fan and spray
// sub-tasks: their starters over dirty task memory, their frame timings as
// the requests the pool double hands out, the no-fire word, a full pool,
// the end request, and the values of the fourth character's libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/group56_starters.h"
#include "generated/module/composites/group5_aimed_fans.h"
#include "generated/module/composites/group5_side_guns.h"
#include "generated/module/composites/group5_sprays.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Logged;

// The enemy's centre and its attack origin, in pixels.
constexpr int32_t kX = 200, kY = 300, kOriginX = 120, kOriginY = 250;
constexpr int32_t P(int32_t pixels) { return pixels * kPx; }
// Aim() takes 16.16 positions; these take pixels.
int32_t AimPx(int32_t x, int32_t y) { return Aim(P(x), P(y)); }

// One request of the pool double: the frame, what AllocBullet got, and the
// fan words the routine wrote into it (state, +18, +20; 0 when none).
struct Request {
  int frame;
  int32_t kind, x, y, speed, angle;
  int32_t state = 0, count = 0, spacing = 0;
  bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Request& r) {
  return os << "{f" << r.frame << " k" << r.kind << " (" << r.x / kPx << "," << r.y / kPx << ") v" << r.speed << " a"
            << r.angle << " s" << r.state << " n" << r.count << " d" << r.spacing << "}";
}
Request Single(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
  return {frame, kind, P(x), P(y), speed, angle & 0xFFFF};
}
Request FanOf(int frame, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, int32_t n, int32_t d) {
  return {frame, kind, P(x), P(y), speed, angle & 0xFFFF, 2, n, d};
}

class Group5SideTaskTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit Group5SideTaskTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    area_ = Alloc(G2CWorkArea::kSize);
    Poke<uint32_t>(object_ + 2304, area_);
    MoveTo(kX, kY);
    Poke<int32_t>(area_ + 14664, P(kOriginX));
    Poke<int32_t>(area_ + 14668, P(kOriginY));
    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::UnitStepA, 6);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t request = pool_full_ ? 0 : Alloc(108);
      calls_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)});
      requests_.push_back(request);
      ctx.r3 = request;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const auto t = static_cast<uint32_t>(ctx.r4);
      bool rest_zero = true;
      for (uint32_t i = 4; i < 72; ++i) rest_zero = rest_zero && Peek<uint8_t>(t + i) == 0;
      copies_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(t), rest_zero});
      ctx.r3 = 0;
    });
  }

  void MoveTo(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + 8, P(x));
    Poke<int32_t>(area_ + 12, P(y));
  }
  void SetNoFire(bool set) { SetWord(sym::NoFireTimer, set ? 1 : 0); }
  void RequestEnd(uint32_t handle) { Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1); }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }

  // A 30-pool task at `worker` whose block of `size` bytes holds the
  // (offset, value) words a starter would write, the others 0.
  uint32_t StartOn(CodeSymbol worker, uint32_t size, std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, size);
    for (uint32_t i = 0; i < size; i += 4) Poke<uint32_t>(block + i, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  // Runs the worker on a dirty stack until its task has gone or `limit`
  // frames have run; the frame it went on (0: still running). Every frame
  // returns 1, or `end_result` on the last.
  int RunUntilGone(uint32_t handle, int limit, uint32_t end_result) {
    while (frame_ < limit) {
      DirtyStack();
      const uint32_t result = Run(handle);
      if (!Alive(handle)) {
        EXPECT_EQ(result, end_result) << "frame " << frame_;
        return frame_;
      }
      EXPECT_EQ(result, 1u) << "frame " << frame_;
    }
    return 0;
  }

  // The requests so far with the fan words written into them.
  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (size_t i = 0; i < calls_.size(); ++i) {
      Request r = calls_[i];
      if (requests_[i] != 0 && Peek<uint8_t>(requests_[i]) == 2) {
        r.state = 2;
        r.count = Peek<int16_t>(requests_[i] + 18);
        r.spacing = Peek<int16_t>(requests_[i] + 20);
      }
      out.push_back(r);
    }
    return out;
  }
  std::vector<int> Frames() {
    std::vector<int> out;
    for (const Request& r : calls_) out.push_back(r.frame);
    return out;
  }
  // Every request got the owner's template, zero past its first word.
  void ExpectOwnerTemplates() {
    ASSERT_EQ(copies_.size(), calls_.size());
    for (size_t i = 0; i < copies_.size(); ++i) {
      EXPECT_EQ(copies_[i].request, requests_[i]);
      EXPECT_EQ(copies_[i].owner, object_);
      EXPECT_TRUE(copies_[i].rest_zero) << "request " << i;
    }
  }

  struct Copy {
    uint32_t request, owner;
    bool rest_zero;
  };
  bool pool_full_ = false;
  std::vector<Request> calls_;
  std::vector<uint32_t> requests_;
  std::vector<Copy> copies_;
};

class Group5SideTaskLibraries : public Group5SideTaskTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Group5SideTaskLibraries() : Group5SideTaskTest(*GetParam()) {}
  bool base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool vostik() const { return GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild; }
};

// ---- the starters ---------------------------------------------------------------

using Words = std::vector<std::pair<uint32_t, int32_t>>;

struct StarterCase {
  const char* name;
  CodeSymbol starter, worker;
  std::vector<uint32_t> parameters;
  bool flips_target;
  int draws;
  Words words;  // kDrawn stands for the starter's 0..1 draw
};
constexpr int32_t kDrawn = 0x7FFF0001;

const StarterCase kStarters[] = {
    {"tracked sweep",
     sym::TrackedSideSweepStarter,
     sym::TrackedSideSweepWorker,
     {3, 9},
     true,
     1,
     {{0, 0},
      {4, 0},
      {8, 0},
      {12, 1},
      {16, 0},
      {20, 12},
      {48, 256},
      {52, 0},
      {56, kDrawn},
      {60, 16},
      {64, 3},
      {68, 9},
      {92, 20},
      {96, -36},
      {100, -36}}},
    {"tracked fan",
     sym::TrackedSideFanStarter,
     sym::TrackedSideFanWorker,
     {3, 9},
     true,
     1,
     {{0, 0},
      {4, 0},
      {8, 0},
      {12, 1},
      {16, 0},
      {20, 12},
      {48, 256},
      {52, 0},
      {56, kDrawn},
      {60, 16},
      {64, 3},
      {68, 9},
      {72, 1},
      {96, 20},
      {100, -7},
      {104, -7}}},
    {"cross pair",
     sym::CrossPairStarter,
     sym::CrossPairWorker,
     {},
     true,
     0,
     {{0, 0}, {4, 16}, {8, 0}, {12, 4}, {16, 0}, {20, 7}, {28, 3}, {48, 19}, {52, -8}, {56, -8}}},
    {"scissor pair",
     sym::ScissorPairStarter,
     sym::ScissorPairWorker,
     {4, 0, 300},
     true,
     0,
     {{0, 0},
      {4, 16},
      {8, 0},
      {12, 1},
      {16, 0},
      {20, 6},
      {24, 4},
      {28, 4},
      {32, 0},
      {36, 4},
      {40, 300},
      {44, 0},
      {52, 0},
      {60, 5},
      {68, 4},
      {72, 26},
      {80, -44}}},
    {"scissor pair B",
     sym::ScissorPairStarterB,
     sym::ScissorPairWorkerB,
     {4, 0, 300},
     true,
     0,
     {{0, 8},
      {4, 16},
      {8, 0},
      {12, 1},
      {16, 0},
      {20, 6},
      {24, 4},
      {28, 4},
      {32, 0},
      {36, 4},
      {40, 300},
      {44, 0},
      {52, 0},
      {60, 5},
      {68, 4},
      {72, 59},
      {80, -32}}},
    // The first gun word is not the starter's to leave as the memory held it.
    {"side step",
     sym::SideStepShotStarter,
     sym::SideStepShotWorker,
     {},
     true,
     0,
     {{0, 0}, {4, 16}, {8, 32}, {12, 31}, {16, 0}, {20, 6}, {28, 0}, {44, 5}, {48, 19}, {52, -20}, {56, -20}}},
    {"side switch",
     sym::SideSwitchVolleyStarter,
     sym::SideSwitchVolleyWorker,
     {5, 30},
     true,
     1,
     {{0, 5}, {4, 20}, {8, 0}, {12, 2}, {16, 0}, {20, 1}, {32, kDrawn}, {36, 256}, {80, 7}, {84, 7}}},
    {"wide fan, word 1 zero",
     sym::WideFanBurstStarter,
     sym::WideFanBurstWorker,
     {3, 0, 2},
     false,
     0,
     {{4, 32}, {8, 40}, {12, 0}, {16, 2}, {20, 0}, {24, 3}, {28, 0}, {32, 256}, {36, 19}, {40, -28}, {52, -1}}},
    {"wide fan, word 1 set", sym::WideFanBurstStarter, sym::WideFanBurstWorker, {3, 5, 2}, false, 0, {{52, 1}}},
    // The callers start the base module's symbols of the same places; the
    // common versions run there, whatever the byte.
    {"tracked fan at the closing sweep",
     sym::StartClosingSideSweepG5B,
     sym::ClosingSideSweepG5BWorker,
     {3, 9},
     true,
     1,
     {{20, 12}, {52, 0}, {68, 9}, {72, 1}}},
    {"cross pair at the crossing streams",
     sym::StartCrossingGunStreamsG5B,
     sym::CrossingGunStreamsG5BWorker,
     {},
     true,
     0,
     {{12, 4}, {52, -8}}},
    {"side step at the alternating shots",
     sym::StartAlternatingGunShotG5B,
     sym::AlternatingGunShotG5BWorker,
     {},
     true,
     0,
     {{44, 5}, {52, -20}}},
    {"side switch at the alternate-muzzle burst",
     sym::AlternateMuzzleBurstStarter,
     sym::AlternateMuzzleBurstWorker,
     {5, 30},
     true,
     1,
     {{36, 256}, {80, 7}, {84, 7}}},
    {"lattice at the aimed triple volley",
     sym::AimedTripleVolleyStarter,
     sym::AimedTripleVolleyWorker,
     {6, 0},
     false,
     0,
     {{24, 6}, {44, -20}, {56, -1}, {60, -1}}},
    {"cycling fan at the accelerating burst",
     sym::AcceleratingBurstStarter,
     sym::CyclingFanWorker,
     {7},
     false,
     0,
     {{16, 28}, {24, 7}, {84, 38}}},
};

TEST_F(Group5SideTaskTest, StartersFillTheirBlocksOverDirtyMemory) {
  for (const StarterCase& row : kStarters) {
    for (const uint32_t seed : {4321u, 98765u}) {
      SCOPED_TRACE(row.name);
      Call<uint32_t>(sym::KillAllTasks30, manager_);
      DirtyTaskMemory();
      // The common starters never read the player-state byte.
      SetPlayers(false);
      Poke<uint32_t>(object_ + 8, 1);
      SetSeed(seed);
      DirtyStack();
      const uint32_t handle = Launch(row.starter, row.parameters);
      EXPECT_EQ(starter_result_, 1u);
      EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
      EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips_target ? 0u : 1u);
      EXPECT_EQ(Seed(), SeedAfter(seed, row.draws));
      HostSeed s{seed};
      const int32_t drawn = static_cast<int32_t>(s.Int(1));
      for (const auto& [offset, value] : row.words) {
        EXPECT_EQ(BlockWord(handle, offset), value == kDrawn ? drawn : value) << "+" << offset;
      }
    }
  }
}

// Without task memory a starter writes nothing and ends its task.
TEST_F(Group5SideTaskTest, StartersWithoutABlockEndTheirTask) {
  for (const StarterCase& row : kStarters) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    FillTaskMemory();
    log_.clear();
    Poke<uint32_t>(object_ + 8, 1);
    SetSeed(4321);
    const uint32_t handle = Launch(row.starter, row.parameters);
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(Seed(), 4321u);
    EXPECT_TRUE(log_.empty());
  }
}

// A worker whose task has no block ends it on its first run, touching
// nothing.
TEST_F(Group5SideTaskTest, WorkersWithoutABlockEndTheirTask) {
  for (const CodeSymbol worker :
       {sym::TrackedSideSweepWorker, sym::CrossPairWorker, sym::ScissorPairWorker, sym::ScissorPairWorkerB,
        sym::TwinFanBurstWorker, sym::HomingStreamWorker, sym::SideStepShotWorker, sym::SideSwitchVolleyWorker,
        sym::WideFanBurstWorker, sym::WobbleSprayWorker, sym::DoubleFanLatticeWorker}) {
    SCOPED_TRACE(Addr(worker));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    FillTaskMemory();
    log_.clear();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  }
}

// ---- the tracked side-sweep -----------------------------------------------------

class TrackedSideSweep : public Group5SideTaskTest {
 protected:
  uint32_t Start(int32_t volleys) {
    return StartOn(sym::TrackedSideSweepWorker, 112,
                   {{12, 1}, {20, 12}, {48, 256}, {56, 0}, {60, 16}, {64, volleys}, {92, 20}, {96, -36}});
  }
  // The tracked aim from the guns' height: 372, reached 2 a frame from 256.
  static int32_t Tracked(int frame) { return std::min(256 + 2 * frame, AimPx(kX, kY - 16)); }
};

// Two volleys: twelve bursts two frames apart from the right gun, sweeping
// down from tracked + 16; one frame of wait; twelve from the left gun,
// sweeping up from tracked - 40, 12 faster. The task ends on the last.
TEST_F(TrackedSideSweep, FiresTwoVolleysFromAlternateGuns) {
  ASSERT_EQ(AimPx(kX, kY - 16), 372);
  const uint32_t handle = Start(2);
  EXPECT_EQ(RunUntilGone(handle, 100, 0u), 49);
  std::vector<Request> want;
  for (int k = 0; k < 12; ++k) want.push_back(Single(2 + 2 * k, 20, kX + 48, kY - 16, -36, Tracked(2) + 16 - 12 * k));
  for (int k = 0; k < 12; ++k) want.push_back(Single(27 + 2 * k, 20, kX - 48, kY - 16, -24, Tracked(27) - 40 + 12 * k));
  EXPECT_EQ(Requests(), want);
  // The right gun's last burst is 116 below the tracked aim.
  EXPECT_EQ(want[11].angle, Tracked(2) - 116);
  ExpectOwnerTemplates();
}

// The tracked aim turns 2 a frame, also while waiting, and then sits on
// the aim.
TEST_F(TrackedSideSweep, TracksTheAimEveryFrame) {
  const uint32_t handle = Start(10);
  for (int f = 1; f <= 62; ++f) {
    Run(handle);
    EXPECT_EQ(BlockWord(handle, 48), Tracked(f)) << "frame " << f;
  }
}

TEST_F(TrackedSideSweep, AVolleyCountOfZeroOrOneGivesOneVolley) {
  for (const int32_t volleys : {0, 1}) {
    SCOPED_TRACE(volleys);
    calls_.clear();
    EXPECT_EQ(RunUntilGone(Start(volleys), 100, 0u), 24);
    EXPECT_EQ(calls_.size(), 12u);
  }
}

// No bullets under the no-fire word, but the sweep runs its course; a full
// pool loses the bullets and the templates go nowhere.
TEST_F(TrackedSideSweep, HeldFireAndAFullPoolKeepTheSweep) {
  SetNoFire(true);
  uint32_t handle = Start(1);
  EXPECT_EQ(RunUntilGone(handle, 100, 0u), 24);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(copies_.empty());

  SetNoFire(false);
  pool_full_ = true;
  handle = Start(2);
  Run(handle);
  Run(handle);
  Run(handle);
  EXPECT_EQ(BlockWord(handle, 44), Tracked(2) - 12);
  EXPECT_EQ(BlockWord(handle, 16), 11);
  EXPECT_EQ(RunUntilGone(handle, 100, 0u), 49);
  EXPECT_EQ(calls_.size(), 24u);
  ASSERT_EQ(copies_.size(), 24u);
  for (const Copy& copy : copies_) EXPECT_EQ(copy.request, 0u);
}

// Run at the opening sweep's symbol, which the callers start: each volley's
// start clears the burst count at +28, every burst adds one, and the first
// burst keeps the tracked aim at +32 and +36.
TEST_F(TrackedSideSweep, CountsTheBurstsAndKeepsTheFirstAim) {
  const uint32_t handle =
      StartOn(sym::OpeningSideSweepG5BWorker, 112,
              {{12, 1}, {20, 12}, {28, 99}, {32, 7}, {36, 7}, {48, 256}, {60, 16}, {64, 2}, {92, 20}, {96, -36}});
  for (int f = 0; f < 4; ++f) Run(handle);
  EXPECT_EQ(BlockWord(handle, 28), 2);
  EXPECT_EQ(BlockWord(handle, 32), Tracked(2));
  EXPECT_EQ(BlockWord(handle, 36), Tracked(2));
}

// ---- the mirrored pairs --------------------------------------------------------

// Three volleys of seven bursts 5 frames apart, the pair swung 22 a burst
// across each burst's aim; 17 frames of wait after each volley, the next
// volley's first burst 5 frames after its start.
TEST_F(Group5SideTaskTest, CrossPairSwingsAcrossTheAim) {
  const int32_t aim = AimPx(kX, kY);
  const uint32_t handle =
      StartOn(sym::CrossPairWorker, 60, {{4, 16}, {12, 4}, {20, 7}, {28, 3}, {48, 19}, {52, -8}, {56, -8}});
  EXPECT_EQ(RunUntilGone(handle, 300, 0u), 136);
  std::vector<int> frames;
  for (const int first : {2, 54, 106}) {
    for (int k = 0; k < 7; ++k) frames.insert(frames.end(), {first + 5 * k, first + 5 * k});
  }
  EXPECT_EQ(Frames(), frames);
  const std::vector<Request> got = Requests();
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(got[2 * k], Single(2 + 5 * k, 19, kX - 48, kY - 16, -8, aim + 96 - 22 * k));
    EXPECT_EQ(got[2 * k + 1], Single(2 + 5 * k, 19, kX + 48, kY - 16, -8, aim - 96 + 22 * k));
  }
  EXPECT_EQ(got[12].angle, aim - 36);
  ExpectOwnerTemplates();
}

struct ScissorCase {
  const char* name;
  CodeSymbol worker;
  int32_t first_wait, kind, speed, gun_side, gun_y;
};
const ScissorCase kScissors[] = {
    {"upper guns", sym::ScissorPairWorker, 0, 26, -44, 48, kY - 16},
    {"lower guns", sym::ScissorPairWorkerB, 8, 59, -32, 36, kY + 16},
};

// Each volley: six bursts two frames apart, the first the frame after the
// volley's start, opening 16 a burst from 16 off the base angle. The base
// angle takes the aim before the first volley, then turns 4 toward it.
TEST_F(Group5SideTaskTest, ScissorPairsOpenFromATurningBase) {
  for (const ScissorCase& row : kScissors) {
    SCOPED_TRACE(row.name);
    calls_.clear();
    copies_.clear();
    requests_.clear();
    MoveTo(kX, kY);
    const uint32_t handle = StartOn(
        row.worker, 84,
        {{0, row.first_wait}, {4, 16}, {12, 1}, {20, 6}, {24, 2}, {28, 2}, {40, 100}, {72, row.kind}, {80, row.speed}});
    const int first = row.first_wait + 1;
    for (int f = 0; f < first + 11; ++f) Run(handle);
    // The target moves: the second volley's base turns toward it by 4.
    MoveTo(kX, kY + 20);
    const int second = first + 11 + 17;
    EXPECT_EQ(RunUntilGone(handle, 200, 0u), second + 11);
    const int32_t base1 = AimPx(kX, kY + 16), base2 = base1 + 4;
    ASSERT_EQ(AimPx(kX, kY + 36), base1 + 20);
    std::vector<Request> want;
    for (const auto& [start, base, y] :
         {std::tuple{first, base1, row.gun_y}, std::tuple{second, base2, row.gun_y + 20}}) {
      for (int k = 0; k < 6; ++k) {
        want.push_back(Single(start + 1 + 2 * k, row.kind, kX - row.gun_side, y, row.speed, base + 16 * k - 16));
        want.push_back(Single(start + 1 + 2 * k, row.kind, kX + row.gun_side, y, row.speed, base - 16 * k + 16));
      }
    }
    EXPECT_EQ(Requests(), want);
    ExpectOwnerTemplates();
  }
}

TEST_F(Group5SideTaskTest, PairsUnderHeldFireKeepCounting) {
  SetNoFire(true);
  const uint32_t handle =
      StartOn(sym::ScissorPairWorker, 84, {{4, 16}, {12, 1}, {20, 6}, {24, 1}, {28, 1}, {72, 26}, {80, -44}});
  EXPECT_EQ(RunUntilGone(handle, 100, 0u), 12);
  EXPECT_TRUE(calls_.empty());
}

// ---- the aimed fans ------------------------------------------------------------

// A wait of 3 frames, then two bursts 4 frames apart of two seven-bullet
// fans 8 to either side of the aim, 2 faster at the second; the task ends
// on the last.
TEST_F(Group5SideTaskTest, TwinFanBurstFiresItsSeries) {
  const int32_t aim = AimPx(kX, kY - 28);
  const uint32_t handle = StartOn(sym::TwinFanBurstWorker, 44, {{0, 2}, {4, 5}, {12, 3}, {20, 2}, {36, 99}, {40, 10}});
  EXPECT_EQ(RunUntilGone(handle, 50, 0u), 8);
  EXPECT_EQ(Requests(), (std::vector<Request>{
                            FanOf(4, 19, kX, kY - 28, 18, aim + 8, 7, 32),
                            FanOf(4, 19, kX, kY - 28, 18, aim - 8, 7, 32),
                            FanOf(8, 19, kX, kY - 28, 20, aim + 8, 7, 32),
                            FanOf(8, 19, kX, kY - 28, 20, aim - 8, 7, 32),
                        }));
  ExpectOwnerTemplates();
}

// The stream entered through its wait aims every fan at the target, six
// and seven bullets in turn, and ends at the first burst after the end
// request.
TEST_F(Group5SideTaskTest, HomingStreamRunsUntilAskedToEnd) {
  const int32_t aim = AimPx(kX, kY - 28);
  const uint32_t handle =
      StartOn(sym::HomingStreamWorker, 56, {{4, 9}, {12, 1}, {20, 1}, {28, 7}, {44, 0x121}, {52, 20}});
  for (int f = 0; f < 5; ++f) Run(handle);
  RequestEnd(handle);
  EXPECT_EQ(RunUntilGone(handle, 50, 0u), 6);
  EXPECT_EQ(Requests(), (std::vector<Request>{
                            FanOf(2, 0x21, kX, kY - 28, 4, aim, 6, 32),
                            FanOf(4, 0x21, kX, kY - 28, 4, aim, 7, 32),
                            FanOf(6, 0x21, kX, kY - 28, 4, aim, 6, 32),
                        }));
}

// A stream whose block was prepared with +16 unlike +20 turns its angle 2
// a burst; one with no bursts a wave never fires.
TEST_F(Group5SideTaskTest, HomingStreamTurnsOnlyFromAPreparedBlock) {
  uint32_t handle = StartOn(sym::HomingStreamWorker, 56, {{12, 1}, {16, 1}, {20, 2}, {28, 300}, {44, 19}});
  for (int f = 0; f < 4; ++f) Run(handle);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].angle, 302);
  EXPECT_EQ(calls_[1].angle, 304);

  calls_.clear();
  handle = StartOn(sym::HomingStreamWorker, 56, {{4, 1}, {12, 1}, {20, 0}, {44, 19}});
  for (int f = 0; f < 20; ++f) Run(handle);
  EXPECT_TRUE(calls_.empty());
}

// Six fans from the right and the left gun in turn, each one bullet larger
// and 6 faster than the last, the intervals 33, 32, 29, 26, 23 and 20.
TEST_F(Group5SideTaskTest, SideStepShotsQuicken) {
  Poke<uint32_t>(object_ + 8, 1);
  const uint32_t handle = Launch(sym::SideStepShotStarter);
  EXPECT_EQ(RunUntilGone(handle, 300, 0u), 164);
  const int32_t right = AimPx(kX + 48, kY - 16), left = AimPx(kX - 48, kY - 16);
  EXPECT_EQ(Requests(), (std::vector<Request>{
                            FanOf(34, 19, kX + 48, kY - 16, -20, right, 5, 5),
                            FanOf(66, 19, kX - 48, kY - 16, -14, left, 6, 5),
                            FanOf(95, 19, kX + 48, kY - 16, -8, right, 7, 5),
                            FanOf(121, 19, kX - 48, kY - 16, -2, left, 8, 5),
                            FanOf(144, 19, kX + 48, kY - 16, 4, right, 9, 5),
                            FanOf(164, 19, kX - 48, kY - 16, 10, left, 10, 5),
                        }));
  ExpectOwnerTemplates();
}

// A full pool loses the fans, their words unwritten; the shots go on.
TEST_F(Group5SideTaskTest, AFullPoolLosesTheFans) {
  pool_full_ = true;
  const uint32_t handle = Launch(sym::SideStepShotStarter);
  EXPECT_EQ(RunUntilGone(handle, 300, 0u), 164);
  EXPECT_EQ(calls_.size(), 6u);
  ASSERT_EQ(copies_.size(), 6u);
  for (const Copy& copy : copies_) EXPECT_EQ(copy.request, 0u);
}

// ---- the side-switch volley ----------------------------------------------------

class SideSwitchVolley : public Group5SideTaskLibraries {
 protected:
  // Both muzzles of a side fire along the inner muzzle's aim.
  std::vector<Request> Shot(int frame, int32_t side, int32_t v) {
    const int32_t a = AimPx(kX + 20 * side, kY - 74);
    const int32_t spacing = vostik() ? 64 : 80;
    return {Single(frame, 19, kX + 20 * side, kY - 74, v, a), Single(frame, 18, kX + 20 * side, kY - 74, v - 4, a),
            FanOf(frame, 19, kX + 24 * side, kY - 96, v, a, 2, spacing),
            FanOf(frame, 18, kX + 24 * side, kY - 96, v - 4, a, 2, spacing)};
  }
};

// The first shot two frames after the start, the next ones 24 apart (the
// shot countdown runs on through the wait), the side changing each shot
// and the speed 7 up; an end request in the wait ends the task next frame.
TEST_P(SideSwitchVolley, AlternatesSidesUntilAskedToEnd) {
  if (base()) GTEST_SKIP();
  // A draw of 0: the first burst's parity is odd, the right side.
  uint32_t seed = 1;
  for (HostSeed s{seed}; s.Int(1) != 0; s = HostSeed{++seed}) {
  }
  SetSeed(seed);
  const uint32_t handle = Launch(sym::SideSwitchVolleyStarter, {0, 30});
  const int32_t v = vostik() ? 10 : 7;
  for (int f = 0; f < 51; ++f) EXPECT_EQ(Run(handle), 1u);
  RequestEnd(handle);
  EXPECT_EQ(RunUntilGone(handle, 60, 0u), 52);
  std::vector<Request> want;
  for (const auto& [frame, side, speed] : {std::tuple{2, 1, v}, std::tuple{26, -1, v + 7}, std::tuple{50, 1, v + 14}}) {
    for (const Request& r : Shot(frame, side, speed)) want.push_back(r);
  }
  EXPECT_EQ(Requests(), want);
  ExpectOwnerTemplates();
  // The aim from the centre is kept, 64 up.
  for (const Logged& l : Of(sym::AimAtTargetPlayer)) EXPECT_EQ(l.args[0], static_cast<int32_t>(object_));
}

// With several shots a burst, an end request waits for the burst's last
// shot; under held fire the shots' counters still run.
TEST_P(SideSwitchVolley, HonoursTheEndAfterABurstsLastShot) {
  if (base()) GTEST_SKIP();
  SetNoFire(true);
  const uint32_t handle = StartOn(sym::SideSwitchVolleyWorker, 96, {{4, 20}, {12, 2}, {20, 3}, {32, 0}, {80, 5}});
  Run(handle);
  RequestEnd(handle);
  Run(handle);
  EXPECT_EQ(BlockWord(handle, 80), 12);
  EXPECT_EQ(BlockWord(handle, 24), -1);
  EXPECT_EQ(RunUntilGone(handle, 60, 0u), 8);
  EXPECT_TRUE(calls_.empty());
}

// ---- the wide-fan burst --------------------------------------------------------

// The aim is taken as the 33-frame wait ends (the target flipped there),
// then the burst's fans follow parameter word 2 + 1 frames apart, 18 and 16
// ways in turn; the task ends on the last fan, its frame still returning 1.
TEST_F(Group5SideTaskTest, WideFanBurstAlternatesItsWidth) {
  for (const auto& [word1, first_ways] : {std::pair{0u, 18}, std::pair{5u, 16}}) {
    SCOPED_TRACE(word1);
    calls_.clear();
    requests_.clear();
    copies_.clear();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(sym::WideFanBurstStarter, {3, word1, 2});
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
    EXPECT_EQ(RunUntilGone(handle, 100, 1u), 40);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    const int32_t aim = AimPx(kOriginX, kOriginY - 68);
    const int32_t other = 34 - first_ways;
    EXPECT_EQ(Requests(), (std::vector<Request>{
                              FanOf(34, 19, kOriginX, kOriginY - 68, -28, aim, first_ways, 12),
                              FanOf(37, 19, kOriginX, kOriginY - 68, -28, aim, other, 12),
                              FanOf(40, 19, kOriginX, kOriginY - 68, -28, aim, first_ways, 12),
                          }));
    ExpectOwnerTemplates();
  }
}

// No fans per wave: the wait repeats for ever, re-aiming and flipping the
// target each time; under held fire a burst still ends after its count.
TEST_F(Group5SideTaskTest, WideFanBurstEdges) {
  Poke<uint32_t>(object_ + 8, 1);
  uint32_t handle = Launch(sym::WideFanBurstStarter, {0, 0, 0});
  EXPECT_EQ(RunUntilGone(handle, 33 + 41 * 3, 1u), 0);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 4u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1u);
  EXPECT_TRUE(calls_.empty());

  Call<uint32_t>(sym::KillAllTasks30, manager_);
  SetNoFire(true);
  handle = Launch(sym::WideFanBurstStarter, {4, 0, 0});
  EXPECT_EQ(RunUntilGone(handle, 100, 1u), 37);
  EXPECT_TRUE(calls_.empty());
}

// ---- the sprays ----------------------------------------------------------------

class WobbleSpray : public Group5SideTaskLibraries {
 protected:
  uint32_t Start(int32_t side, int32_t tracked, int32_t phase = 0) {
    return StartOn(sym::WobbleSprayWorker, 84,
                   {{8, 24},
                    {16, 2},
                    {24, 16},
                    {28, 2},
                    {32, 3},
                    {36, tracked},
                    {40, 61},
                    {56, 36},
                    {60, side},
                    {68, phase},
                    {72, 4},
                    {76, 22},
                    {80, 64}});
  }
  // The wobble for phase p with the ramp sine.
  static int32_t Wobble(int32_t p) { return (22 * Sin(static_cast<uint32_t>(p))) >> 13; }
};

// The first shot on the second frame, then every third; six bullets a gun
// on three angle pairs around bases 64 either side of the tracked aim,
// each gun's point and base left in the ring records.
TEST_P(WobbleSpray, SpraysFromBothGuns) {
  if (base()) GTEST_SKIP();
  SetRampSine();
  Poke<uint32_t>(object_ + 8, 1);
  // The tracked aim starts 5 short of the aim and turns 1 a shot.
  const int32_t aim = AimPx(kOriginX, kOriginY - 88);
  const uint32_t handle = Start(1, aim - 5);
  for (int f = 0; f < 5; ++f) EXPECT_EQ(Run(handle), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);  // flipped as the wait ended
  const int32_t o = vostik() ? 0 : 32;
  std::vector<Request> want;
  for (const auto& [frame, tracked, converge] : {std::tuple{2, aim - 4, 62}, std::tuple{5, aim - 3, 59}}) {
    const int32_t w = Wobble(4 * frame);
    const int32_t b1 = converge + tracked, b2 = tracked - converge;
    const int32_t g1 = kOriginX + 48, g2 = kOriginX - 48, y = kOriginY - 88;
    for (const int32_t a :
         {b1 + w + o, b1 - w + o + 64, b1 + w + o + 128, b1 - w + o, b1 + w + o + 64, b1 - w + o + 128}) {
      want.push_back(Single(frame, 61, g1, y, 0, a));
    }
    for (const int32_t a :
         {b2 - w - o, b2 + w - o - 64, b2 - w - o - 128, b2 + w - o, b2 - w - o - 64, b2 + w - o - 128}) {
      want.push_back(Single(frame, 61, g2, y, 0, a));
    }
  }
  EXPECT_EQ(Requests(), want);
  ExpectOwnerTemplates();
  const std::vector<Logged> ring = Of(sym::UnitStepA);
  ASSERT_EQ(ring.size(), 4u);
  EXPECT_EQ(ring[0].args, (sub_task_tests::Args{static_cast<int32_t>(object_), P(kOriginX + 48), P(kOriginY - 88),
                                                62 + aim - 4, 0, 0}));
  EXPECT_EQ(ring[1].args, (sub_task_tests::Args{static_cast<int32_t>(object_), P(kOriginX - 48), P(kOriginY - 88),
                                                aim - 4 - 62, 0, 0}));
}

// The guns meet on the aim 64 frames in; the phase step rises by 2 only at
// wraps after that, to at most 16; under held fire the ring records and the
// end request still go on.
TEST_P(WobbleSpray, ConvergesThenQuickensAndEndsOnRequest) {
  if (base()) GTEST_SKIP();
  SetNoFire(true);
  // The phase wraps on frame 8 too, before the guns have met.
  const uint32_t handle = Start(-1, 100, 480);
  std::vector<int32_t> steps;
  for (int f = 1; f <= 600; ++f) {
    Run(handle);
    if (f == 63) {
      EXPECT_EQ(BlockWord(handle, 80), 1);
    }
    if (f == 64) {
      EXPECT_EQ(BlockWord(handle, 80), 0);
      EXPECT_EQ(BlockWord(handle, 72), 4);  // no rise at the early wrap
    }
    if (steps.empty() || steps.back() != BlockWord(handle, 72)) steps.push_back(BlockWord(handle, 72));
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{4, 6, 8, 10, 12, 14, 16}));
  EXPECT_TRUE(calls_.empty());
  EXPECT_FALSE(Of(sym::UnitStepA).empty());
  // The first gun is on the left for side -1.
  EXPECT_EQ(Of(sym::UnitStepA)[0].args[1], P(kOriginX - 48));
  // A request between shots is honoured at the next shot.
  ASSERT_EQ(frame_ % 3, 0);
  RequestEnd(handle);
  const int asked = frame_;
  EXPECT_EQ(RunUntilGone(handle, asked + 10, 0u), asked + 2);
}

// A block whose spray word +20 differs from +24 (none the starter makes)
// leaves no ring records; with +0 at 20 it then lets the aim creep back 1
// a shot.
TEST_P(WobbleSpray, APreparedBlockCreepsBack) {
  if (base()) GTEST_SKIP();
  const int32_t aim = AimPx(kOriginX, kOriginY - 88);
  struct Row {
    int32_t ring_word, on, tracked;
    size_t records;
  };
  for (const Row& row : {Row{20, 15, aim - 5, 0}, Row{20, 16, aim - 4, 2}, Row{0, 15, aim - 4, 0}}) {
    SCOPED_TRACE(row.on);
    log_.clear();
    const uint32_t handle = Start(1, aim - 5);
    Poke<int32_t>(Block(handle), row.ring_word);
    Poke<int32_t>(Block(handle) + 20, row.on);
    Run(handle);
    EXPECT_EQ(BlockWord(handle, 36), row.tracked);
    EXPECT_EQ(Of(sym::UnitStepA).size(), row.records);
    if (row.records) {
      EXPECT_EQ(Of(sym::UnitStepA)[0].args[5], row.ring_word);
    }
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// The lattice each shot, the two wide fans every second one; the target
// flips after every shot and the task ends on the last, returning 1.
TEST_P(Group5SideTaskLibraries, DoubleFanLatticeFiresItsBurst) {
  if (base()) GTEST_SKIP();
  const uint32_t handle =
      StartOn(sym::DoubleFanLatticeWorker, 64,
              {{4, 32}, {8, 40}, {16, 12}, {24, 3}, {36, 256}, {40, 17}, {44, -20}, {48, -40}, {56, -1}, {60, -1}});
  Poke<uint32_t>(object_ + 8, 1);
  EXPECT_EQ(RunUntilGone(handle, 200, 1u), 60);
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  const int32_t owner = static_cast<int32_t>(object_), mx = P(kOriginX), my = P(kOriginY - 68);
  const int32_t a = AimPx(kOriginX, kOriginY - 68);
  const int32_t drop = vostik() ? 2 : 4, spacing = vostik() ? 28 : 30;
  std::vector<sub_task_tests::Args> fans, lattices;
  std::vector<int> fan_frames, lattice_frames;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    fans.push_back(l.args);
    fan_frames.push_back(l.frame);
  }
  for (const Logged& l : Of(sym::FireEnemyBulletAlt)) {
    lattices.push_back(l.args);
    lattice_frames.push_back(l.frame);
  }
  EXPECT_EQ(fan_frames, (std::vector<int>{34, 34, 60, 60}));
  EXPECT_EQ(lattice_frames, (std::vector<int>{34, 47, 60}));
  ASSERT_EQ(fans.size(), 4u);
  EXPECT_EQ(fans[0], (sub_task_tests::Args{owner, 17, mx, my, -20, a, 18, 7, -1}));
  EXPECT_EQ(fans[1], (sub_task_tests::Args{owner, 17, mx, my, -20 - drop, a, 17, 7, -1}));
  ASSERT_EQ(lattices.size(), 3u);
  EXPECT_EQ(lattices[0], (sub_task_tests::Args{owner, 59, mx, my, -40, a, 5, 4, 3, spacing, -2}));
  EXPECT_TRUE(calls_.empty());  // the firing routines take the requests
}

// No shots a burst: the lattice's wait repeats for ever and the task
// never ends.
TEST_F(Group5SideTaskTest, DoubleFanLatticeWithoutShotsWaitsForEver) {
  const uint32_t handle = StartOn(sym::DoubleFanLatticeWorker, 64, {{4, 32}, {8, 40}, {16, 12}, {56, -1}});
  EXPECT_EQ(RunUntilGone(handle, 33 + 41 * 3, 1u), 0);
  EXPECT_TRUE(Of(sym::FireEnemyBullet).empty());
  EXPECT_TRUE(Of(sym::FireEnemyBulletAlt).empty());
  EXPECT_EQ(BlockWord(handle, 4), 40);
}

// Every sub-task stands at the base module's routine of the same place,
// which the base library keeps.
TEST_P(Group5SideTaskLibraries, TheCommonVersionsStandAtTheBaseRoutines) {
  // The tracked side-sweep and side fan run at the G5B opening and closing
  // sweeps' symbols, the wide-fan burst at the fixed-angle stream's.
  for (const CodeSymbol routine :
       {sym::TrackedSideSweepStarter, sym::TrackedSideFanStarter, sym::TrackedSideSweepWorker,
        sym::TrackedSideFanWorker, sym::WideFanBurstStarter, sym::WideFanBurstWorker, sym::WobbleSprayStarter}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }
  // The others' starters and workers stand at the G5B crossing streams',
  // alternating gun shots', twin-gun spread's and narrow twin-gun spread's,
  // G5A's mode-0 pair burst and stream workers, the alternate-muzzle
  // burst's, the sweeping twin fan worker and the aimed triple volley's.
  struct Standing {
    CodeSymbol base;
    RecompiledFunction common;
  };
  for (const Standing& s :
       {Standing{sym::StartCrossingGunStreamsG5B, &xrt::kit::Entry<&CrossPairStarter, &ThisImage>},
        Standing{sym::CrossingGunStreamsG5BWorker, &xrt::kit::Entry<&CrossPairWorker, &ThisImage>},
        Standing{sym::StartAlternatingGunShotG5B, &xrt::kit::Entry<&SideStepShotStarter, &ThisImage>},
        Standing{sym::AlternatingGunShotG5BWorker, &xrt::kit::Entry<&SideStepShotWorker, &ThisImage>},
        Standing{sym::AimedPairBurstMode0G5AWorker, &xrt::kit::Entry<&TwinFanBurstWorker, &ThisImage>},
        Standing{sym::AimedStreamMode0G5AWorker, &xrt::kit::Entry<&HomingStreamWorker, &ThisImage>},
        Standing{sym::AlternateMuzzleBurstStarter, &xrt::kit::Entry<&SideSwitchVolleyStarter, &ThisImage>},
        Standing{sym::AlternateMuzzleBurstWorker, &xrt::kit::Entry<&SideSwitchVolleyWorker, &ThisImage>},
        Standing{sym::SweepingTwinFanWorker, &xrt::kit::Entry<&WobbleSprayWorker, &ThisImage>},
        Standing{sym::AimedTripleVolleyStarter, &xrt::kit::Entry<&DoubleFanLatticeStarter, &ThisImage>},
        Standing{sym::AimedTripleVolleyWorker, &xrt::kit::Entry<&DoubleFanLatticeWorker, &ThisImage>},
        Standing{sym::StartTwinGunSpreadG5B, &xrt::kit::Entry<&ScissorPairStarter, &ThisImage>},
        Standing{sym::TwinGunSpreadG5BWorker, &xrt::kit::Entry<&ScissorPairWorker, &ThisImage>},
        Standing{sym::StartNarrowTwinGunSpreadG5B, &xrt::kit::Entry<&ScissorPairStarterB, &ThisImage>},
        Standing{sym::NarrowTwinGunSpreadG5BWorker, &xrt::kit::Entry<&ScissorPairWorkerB, &ThisImage>}}) {
    ASSERT_NE(ThisImage().RoutineOf(s.base), nullptr) << ThisImage().Address(s.base);
    EXPECT_EQ(ThisImage().RoutineOf(s.base) == s.common, !base()) << ThisImage().Address(s.base);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Group5SideTaskLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(Libraries, SideSwitchVolley, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(Libraries, WobbleSpray, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
