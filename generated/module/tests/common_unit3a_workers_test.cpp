// The composite unit 3A's attack workers as the common build carries them,
// run frame by frame on the owner's 30-record pool with a pool of fire
// requests: the aimed streams (a short pause, then a burst of three shots
// whose aim turns at most 4 units a shot toward a target that moved) and
// the workers that fire from above the unit and the sweeping fans. They run
// at the workers of the unit's attack families, which the families'
// starters install; the base library runs its own workers there. The
// player-state byte is clear throughout: the common build fires the set
// byte's patterns.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/tests/request_pool_fixture.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kMoved = 10 * kPx;              // the anchor moves right when the pause ends
constexpr int32_t kMuzzleY = kAnchorY + 8 * kPx;  // the unit shoots from half a block below it
constexpr int32_t kGun = 16 * kPx;                // the twin stream's guns either side
constexpr int32_t kSpeed = -20;
// The aim as the pause ends, and after it the target the aim turns toward.
const int32_t kFirstAim = Aim(kAnchorX, kMuzzleY);
const int32_t kTurned[3] = {kFirstAim + 4, kFirstAim + 8, kFirstAim + 12};
// The pause ends on frame 3; the shots come on frames 4, 9 and 14.
constexpr int kShotFrames[3] = {4, 9, 14};

class CommonUnit3AStreamTest : public WithRequestPool<SubTaskTest>,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonUnit3AStreamTest() : WithRequestPool<SubTaskTest>(*GetParam()) {
    UseModuleRoutine(sym::TurnAngleToward);
    SetPlayers(false);
  }
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }

  // Starts `worker` on a block as its starter leaves it (a pause of 2, a
  // shot every 5 frames, three shots), over stale task memory.
  uint32_t Start(CodeSymbol worker, int32_t shots = 3) {
    return StartOn(worker, {0, 2, 8, 0, 4, 0, shots, 1, 256, 0, kSpeed, 0});
  }
  // The same with the block's words as given.
  uint32_t StartOn(CodeSymbol worker, const std::vector<int32_t>& words) {
    DirtyTaskMemory();
    Poke<int32_t>(area_ + 8, kAnchorX);
    const uint32_t params = Alloc(80);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), params);
    EXPECT_NE(handle, 0u);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, static_cast<uint32_t>(4 * words.size()));
    for (uint32_t i = 0; i < words.size(); ++i) Poke<int32_t>(block_ + 4 * i, words[i]);
    return handle;
  }
  // Runs the worker `frames` frames (each must return 1), moving the anchor
  // right once the frame `move_after` has run; every request made, and the frame after
  // which the task was gone (0 while it lives).
  std::vector<PoolRequest> RunFor(uint32_t handle, int frames) {
    std::vector<PoolRequest> all;
    ended_ = 0;
    for (int f = 0; f < frames && ended_ == 0; ++f) {
      const uint32_t result = Run(handle);
      if (frame_ == move_after_) Poke<int32_t>(area_ + 8, kAnchorX + kMoved);
      for (const PoolRequest& r : Collect(frame_)) all.push_back(r);
      if (Record30(handle) == 0) {
        ended_ = frame_;
        end_result_ = result;
      } else {
        EXPECT_EQ(result, 1u);
      }
    }
    return all;
  }
  uint32_t Record30(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord30, manager_, handle); }

  uint32_t block_ = 0;
  int ended_ = 0;
  int move_after_ = 3;
  uint32_t end_result_ = 0;
};

struct Want {
  int frame;
  uint32_t kind;
  int32_t x;
  int16_t v12;
  uint16_t angle;
  uint16_t w16, w18, w20;
  bool fired;
};

void ExpectRequests(const std::vector<PoolRequest>& got, const std::vector<Want>& want, uint32_t owner,
                    int32_t y = kMuzzleY) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& r = got[i];
    const Want& w = want[i];
    EXPECT_EQ(r.frame, w.frame);
    EXPECT_EQ(r.kind, w.kind);
    EXPECT_EQ(r.x, w.x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.v12, w.v12);
    EXPECT_EQ(r.angle, w.angle);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.w16, w.w16);
    EXPECT_EQ(r.w18, w.w18);
    EXPECT_EQ(r.w20, w.w20);
    // The words the workers leave alone keep the pool's start values.
    EXPECT_EQ(r.w22, 1);
    EXPECT_EQ(r.w24, 0);
    EXPECT_EQ(r.w26, 1);
    EXPECT_EQ(r.w28, 0);
    EXPECT_EQ(r.owner, owner);
    EXPECT_EQ(r.fired, w.fired);
  }
}

struct WorkerCase {
  const char* name;
  CodeSymbol worker;
  std::vector<Want> (*want)();
};

const int32_t kX = kAnchorX + kMoved;
auto U16 = [](int32_t a) { return static_cast<uint16_t>(a); };

// Both guns' pair on each shot: the right gun on even shots, the left on
// odd; the second bullet faster and 16 units off the aim.
std::vector<Want> TwinWant() {
  std::vector<Want> w;
  for (int i = 0; i < 3; ++i) {
    const int32_t x = kX + (i % 2 == 0 ? kGun : -kGun);
    w.push_back({kShotFrames[i], 42, x, kSpeed, U16(kTurned[i]), 0, 16, 32, false});
    w.push_back({kShotFrames[i], 59, x, kSpeed + 6, U16(kTurned[i] + 16), 0, 16, 32, false});
  }
  return w;
}
// The faster kind 4 units off the aim on even shots, the lead kind on odd,
// through the firing service with the extra word 4.
std::vector<Want> AlternatingWant() {
  return {{kShotFrames[0], 59, kX, kSpeed + 6, U16(kTurned[0] + 4), 4, 64, 8, true},
          {kShotFrames[1], 42, kX, kSpeed, U16(kTurned[1]), 4, 64, 8, true},
          {kShotFrames[2], 59, kX, kSpeed + 6, U16(kTurned[2] + 4), 4, 64, 8, true}};
}
// The same alternation 8 units off, made by the worker itself.
std::vector<Want> AlternatingBWant() {
  return {{kShotFrames[0], 59, kX, kSpeed + 6, U16(kTurned[0] + 8), 0, 32, 16, false},
          {kShotFrames[1], 42, kX, kSpeed, U16(kTurned[1]), 0, 32, 16, false},
          {kShotFrames[2], 59, kX, kSpeed + 6, U16(kTurned[2] + 8), 0, 32, 16, false}};
}

const WorkerCase kWorkers[] = {
    {"twin", sym::CompositeUnit3ATwinStreamWorker, &TwinWant},
    {"alternating", sym::CompositeUnit3AAlternatingStreamWorker, &AlternatingWant},
    {"alternating B", sym::CompositeUnit3AAlternatingStreamWorkerB, &AlternatingBWant},
    // The second double ring's worker fires the twin stream too.
    {"twin, 3B6", sym::AttackTask3B6DoubleRingWorker, &TwinWant},
};

// The unit's workers run at the family workers' symbols, which every
// starter installs: the base library runs its own workers there, the
// common libraries the unit's (both double rings the one twin stream, both
// volleys the one object fan).
TEST_P(CommonUnit3AStreamTest, TheFamilyWorkersRunTheUnitsWorkersInTheCommonLibraries) {
  const struct {
    CodeSymbol worker;
    RecompiledFunction common;
  } versions[] = {
      {sym::AttackTask3B5DoubleRingWorker, &xrt::kit::Entry<&CompositeUnit3ATwinStreamWorker, &ThisImage>},
      {sym::AttackTask3B6DoubleRingWorker, &xrt::kit::Entry<&CompositeUnit3ATwinStreamWorker, &ThisImage>},
      {sym::AttackTask3B5AlternateRingWorker, &xrt::kit::Entry<&CompositeUnit3AAlternatingStreamWorker, &ThisImage>},
      {sym::AttackTask3B6AlternateRingWorker, &xrt::kit::Entry<&CompositeUnit3AAlternatingStreamWorkerB, &ThisImage>},
      {sym::AttackTask3B5StreamWorker, &xrt::kit::Entry<&CompositeUnit3ARandomSpreadWorker, &ThisImage>},
      {sym::AttackTask3B6StreamWorker, &xrt::kit::Entry<&CompositeUnit3ARandomSpreadBurstWorker, &ThisImage>},
      {sym::AttackTask3B7VeeWorker, &xrt::kit::Entry<&CompositeUnit3AFixedAimPairWorker, &ThisImage>},
      {sym::AttackTask3B4BodyShotWorker, &xrt::kit::Entry<&CompositeUnit3AStoppableAimedWorker, &ThisImage>},
      {sym::AttackTask3B5SweepWorker, &xrt::kit::Entry<&CompositeUnit3ASweepFanWorker, &ThisImage>},
      {sym::AttackTask3B6SweepWorker, &xrt::kit::Entry<&CompositeUnit3ASweepFanWorkerB, &ThisImage>},
      {sym::AttackTask3B7SweepWorker, &xrt::kit::Entry<&CompositeUnit3ASweepFanWorkerC, &ThisImage>},
      {sym::AttackTask3B2TripleWorker, &xrt::kit::Entry<&CompositeUnit3APartOrbitWorker, &ThisImage>},
      {sym::AttackTask3B3TwinWorker, &xrt::kit::Entry<&CompositeUnit3APartOrbitWorkerB, &ThisImage>},
      {sym::AttackTask3B4TwoChannelWorker, &xrt::kit::Entry<&CompositeUnit3APartTwoStageWorker, &ThisImage>},
      {sym::AttackTask3B2SprayWorker, &xrt::kit::Entry<&CompositeUnit3APartSpreadWorker, &ThisImage>},
      {sym::AttackTask3B5VolleyWorker, &xrt::kit::Entry<&CompositeUnit3AObjectFanWorker, &ThisImage>},
      {sym::AttackTask3B6VolleyWorker, &xrt::kit::Entry<&CompositeUnit3AObjectFanWorker, &ThisImage>},
  };
  for (const auto& v : versions) {
    ASSERT_NE(ThisImage().RoutineOf(v.worker), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(v.worker) == v.common, Common());
  }
}

// Each worker as requests per frame: the pause, three shots along the aim
// turned 4 units a shot, then its task ends on the frame of the last shot.
// Its block's counters are left as the last shot set them.
TEST_P(CommonUnit3AStreamTest, FiresItsBurstAndEnds) {
  if (!Common()) GTEST_SKIP();
  for (const WorkerCase& w : kWorkers) {
    SCOPED_TRACE(w.name);
    const uint32_t handle = Start(w.worker);
    const std::vector<PoolRequest> got = RunFor(handle, 40);
    ExpectRequests(got, w.want(), object_);
    EXPECT_EQ(ended_, 14);
    EXPECT_EQ(end_result_, 1u);
    EXPECT_EQ(Peek<int32_t>(block_ + 20), 0);
    EXPECT_EQ(Peek<int32_t>(block_ + 44), 3);
    EXPECT_EQ(Peek<int32_t>(block_ + 32), kTurned[2]);
    // The target player is aimed at from the gun point of the unit's centre,
    // also for the twin guns.
    for (const Logged& l : Of(sym::AimAtTargetPlayer)) {
      EXPECT_EQ(l.args[0], static_cast<int32_t>(object_));
      EXPECT_EQ(l.args[2], kMuzzleY);
    }
    log_.clear();
    frame_ = 0;
  }
}

// With the no-fire word set or the pool full nothing is made, but the burst
// runs down as if it had fired and the task ends on the same frame. With
// room for one request the twin stream's first bullet comes and its second
// is dropped.
TEST_P(CommonUnit3AStreamTest, NoFireAndFullPoolStillRunTheBurstDown) {
  if (!Common()) GTEST_SKIP();
  struct Row {
    const char* name;
    uint32_t no_fire;
    size_t room;
  };
  const Row rows[] = {{"no-fire word", 1, 1000}, {"full pool", 0, 0}};
  for (const Row& row : rows) {
    for (const WorkerCase& w : kWorkers) {
      SCOPED_TRACE(std::string(row.name) + " " + w.name);
      SetWord(sym::NoFireTimer, row.no_fire);
      room_ = row.room;
      const uint32_t handle = Start(w.worker);
      EXPECT_TRUE(RunFor(handle, 40).empty());
      EXPECT_EQ(ended_, 14);
      EXPECT_EQ(Peek<int32_t>(block_ + 44), 3);
      frame_ = 0;
    }
  }
  SetWord(sym::NoFireTimer, 0);
  room_ = 1;
  const uint32_t handle = Start(sym::CompositeUnit3ATwinStreamWorker);
  const std::vector<PoolRequest> got = RunFor(handle, 40);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, 42u);
  EXPECT_EQ(got[0].frame, 4);
  EXPECT_EQ(ended_, 14);
}

// A burst of no shots: the worker pauses again every reload + 1 frames,
// never fires and never ends its task.
TEST_P(CommonUnit3AStreamTest, NoShotsKeepsPausing) {
  if (!Common()) GTEST_SKIP();
  const uint32_t handle = Start(sym::CompositeUnit3AAlternatingStreamWorkerB, 0);
  EXPECT_TRUE(RunFor(handle, 40).empty());
  EXPECT_EQ(ended_, 0);
  // Pauses ended on frames 3, 12, 21, 30 and 39, each taking an aim.
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 5u);
  EXPECT_EQ(Peek<int32_t>(block_ + 4), 8 - 1);
}

// The ring starters with the byte clear, over stale task memory: the base
// library's store the clear byte's words, leave the owner's target player
// and install the ring workers; the common libraries' store the set byte's,
// flip the target player and install the unit's stream workers (both double
// ring starters the one twin stream).
TEST_P(CommonUnit3AStreamTest, RingStartersInstallTheStreamWorkersWithASetBytesWords) {
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    int32_t set[4], clear[4];  // +4, +8, +16, +40
    int32_t tag;
  };
  const Row rows[] = {
      {"3B5 double",
       sym::AttackTask3B5DoubleRingStarter,
       sym::AttackTask3B5DoubleRingWorker,
       {32, 8, 4, -20},
       {48, 20, 8, -35},
       1},
      {"3B6 double",
       sym::AttackTask3B6DoubleRingStarter,
       sym::AttackTask3B6DoubleRingWorker,
       {32, 8, 4, -20},
       {32, 8, 4, -20},
       1},
      {"3B5 alternate",
       sym::AttackTask3B5AlternateRingStarter,
       sym::AttackTask3B5AlternateRingWorker,
       {8, 8, 8, -20},
       {40, 40, 40, -35},
       3},
      {"3B6 alternate",
       sym::AttackTask3B6AlternateRingStarter,
       sym::AttackTask3B6AlternateRingWorker,
       {8, 8, 8, -16},
       {8, 8, 8, -16},
       3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, {7});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), Common() ? 0u : 1u);
    const int32_t* v = Common() ? row.set : row.clear;
    const std::vector<std::pair<uint32_t, int32_t>> words = {
        {4, v[0]},     {8, v[1]},
        {12, 0},       {16, v[2]},
        {20, 0},       {24, 7},
        {28, row.tag}, {32, 256},
        {40, v[3]},    {44, static_cast<int32_t>(kTaskMemoryGarbage)}};  // the shot count is left as the block held it
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
  }
}

// ---- the workers that fire from above the unit ---------------------------------

constexpr int32_t kSpreadY = kAnchorY - 64 * kPx, kStoppableY = kAnchorY - 88 * kPx;

// The other starters of the unit's attack families with the byte clear,
// over stale task memory: the base library's store the clear byte's words,
// leave the owner's target player and install the family's workers; the
// common libraries' store the set byte's, flip the target player and
// install the unit's own workers.
TEST_P(CommonUnit3AStreamTest, FamilyStartersInstallTheUnitsWorkersWithASetBytesWords) {
  using Words = std::vector<std::pair<uint32_t, int32_t>>;
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    std::vector<uint32_t> params;
    Words set;
    Words clear;  // the base library's instead of some of them, with the byte clear
  };
  const Words stream = {{4, 8}, {8, 32}, {12, 0}, {16, 3}, {20, 0}, {24, 6}, {28, 2}, {36, 18}};
  const Words volley = {{0, 0},  {4, 7},  {8, 64},  {12, 0}, {16, 24}, {20, 0},
                        {24, 1}, {28, 1}, {36, 36}, {48, 0}, {52, 3}};
  auto with = [](Words words, const Words& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  // The endless stream's +56: 3 in the third character's libraries.
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const Row rows[] = {
      {"3B5 stream",
       sym::AttackTask3B5StreamStarter,
       sym::AttackTask3B5StreamWorker,
       {6, 2, 3},
       with(stream, {{40, -28}, {56, ambrel ? 3 : 5}, {60, 4}}),
       {{40, -38}, {56, 3}, {60, 3}}},
      {"3B6 stream",
       sym::AttackTask3B6StreamStarter,
       sym::AttackTask3B6StreamWorker,
       {6, 2, 3},
       with(stream, {{40, -24}, {56, 9}, {60, 24}}),
       {}},
      {"3B5 volley, side 1",
       sym::AttackTask3B5VolleyStarter,
       sym::AttackTask3B5VolleyWorker,
       {7, 1, 3},
       with(volley, {{32, 32}, {40, 1}, {44, 32 * kPx}}),
       {{32, 48}}},
      {"3B5 volley, side 0",
       sym::AttackTask3B5VolleyStarter,
       sym::AttackTask3B5VolleyWorker,
       {7, 0, 3},
       with(volley, {{32, 480}, {40, -1}, {44, -32 * kPx}}),
       {{32, 464}}},
      {"3B6 volley",
       sym::AttackTask3B6VolleyStarter,
       sym::AttackTask3B6VolleyWorker,
       {7, 1, 3},
       with(volley, {{32, 32}, {40, 1}, {44, 32 * kPx}}),
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, row.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), Common() ? 0u : 1u);
    Words words = row.set;
    for (const auto& [offset, value] : Common() ? Words{} : row.clear) {
      for (auto& w : words) {
        if (w.first == offset) w.second = value;
      }
    }
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
  }
}

// The endless scattered stream aims afresh at every shot (it never lowers
// its shots left), scatters by 3 times a draw of -8..8 and fires through
// the service with its block's request words and 9, 32 and 1.
TEST_P(CommonUnit3AStreamTest, RandomSpreadAimsAfreshAndScattersByThrees) {
  if (!Common()) GTEST_SKIP();
  const uint32_t draws[] = {0, 16, 11};
  size_t next = 0;
  RegisterRoutine(ThisImage(), sym::RandomInt, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, 16u);
    ctx.r3 = draws[next++ % 3];
  });
  Record(sym::FireEnemyBulletAlt, 11);
  move_after_ = 4;
  const uint32_t handle =
      StartOn(sym::CompositeUnit3ARandomSpreadWorker, {0, 2, 32, 0, 3, 0, 2, 5, 256, 18, -28, 0, 0, 0, 5, 4});
  EXPECT_TRUE(RunFor(handle, 12).empty());
  EXPECT_EQ(ended_, 0);
  const int32_t o = static_cast<int32_t>(object_);
  const std::vector<Logged> shots = Of(sym::FireEnemyBulletAlt);
  ASSERT_EQ(shots.size(), 3u);
  const int frames[] = {4, 8, 12};
  const int32_t angles[] = {Aim(kAnchorX, kSpreadY) - 24, Aim(kX, kSpreadY) + 24, Aim(kX, kSpreadY) + 9};
  const int32_t xs[] = {kAnchorX, kX, kX};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shots[i].frame, frames[i]);
    EXPECT_EQ(shots[i].args, (Args{o, 18, xs[i], kSpreadY, -28, angles[i], 5, 4, 9, 32, 1}));
  }
  EXPECT_EQ(Peek<int32_t>(block_ + 44), 3);
  EXPECT_EQ(Peek<int32_t>(block_ + 20), 2);
}

// The scattered bursts: the aim is taken at each burst's first shot and
// then turns 1 unit a shot, the scatter is 2 times the draw, the bullets
// are made here, and the task ends with its last burst.
TEST_P(CommonUnit3AStreamTest, RandomSpreadBurstsTurnByOneAndEnd) {
  if (!Common()) GTEST_SKIP();
  const uint32_t draws[] = {0, 16, 8, 9};
  size_t next = 0;
  RegisterRoutine(ThisImage(), sym::RandomInt, [&](PPCContext& ctx, uint8_t*) { ctx.r3 = draws[next++ % 4]; });
  move_after_ = 4;
  const uint32_t handle =
      StartOn(sym::CompositeUnit3ARandomSpreadBurstWorker, {0, 2, 3, 0, 1, 0, 2, 2, 256, 18, -24, 0, 0, 0, 9, 24});
  const std::vector<PoolRequest> got = RunFor(handle, 30);
  const int32_t first = Aim(kAnchorX, kSpreadY), moved = Aim(kX, kSpreadY);
  ExpectRequests(got,
                 {{4, 18, kAnchorX, -24, U16(first - 16), 0, 9, 24, false},
                  {6, 18, kX, -24, U16(first + 1 + 16), 0, 9, 24, false},
                  {12, 18, kX, -24, U16(moved), 0, 9, 24, false},
                  {14, 18, kX, -24, U16(moved + 2), 0, 9, 24, false}},
                 object_, kSpreadY);
  EXPECT_EQ(ended_, 14);
}

// One burst along its first shot's aim, though the target moves: a pair
// whose spacings come from block +48, or in the fourth character's
// libraries one bullet with the block's +44 and +48. The bullets name the
// object that owns the unit's work area.
TEST_P(CommonUnit3AStreamTest, FixedAimPairKeepsItsFirstAim) {
  constexpr uint32_t kUnitRecord = 0x00ABC000;
  const bool single = GetParam()->unit3a_single_fixed_aim_shot;
  EXPECT_EQ(single, GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild);
  if (!Common()) GTEST_SKIP();
  Poke<uint32_t>(area_, kUnitRecord);
  move_after_ = 2;
  const uint32_t handle =
      StartOn(sym::CompositeUnit3AFixedAimPairWorker, {77, 0, 32, 0, 2, 0, 2, 1, 256, 34, -6, 7, 3});
  const std::vector<PoolRequest> got = RunFor(handle, 30);
  const uint16_t aim = U16(Aim(kAnchorX, kSpreadY));
  std::vector<Want> want;
  for (const auto& [frame, x] : {std::pair{2, kAnchorX}, std::pair{5, kX}}) {
    if (single) {
      want.push_back({frame, 52, x, -6, aim, 0, 7, 3, false});
    } else {
      want.push_back({frame, 52, x, -6, aim, 0, 2, 22, false});
      want.push_back({frame, 52, x, -6, aim, 0, 2, 28, false});
    }
  }
  ExpectRequests(got, want, kUnitRecord, kSpreadY);
  EXPECT_EQ(ended_, 5);
}

// Active after its first pause, then an aimed bullet every interval; the
// frame its task word is set it ends before anything else.
TEST_P(CommonUnit3AStreamTest, StoppableAimedFiresUntilAskedToStop) {
  if (!Common()) GTEST_SKIP();
  const uint32_t handle =
      StartOn(sym::CompositeUnit3AStoppableAimedWorker, {0, 40, 2, 3, 0, 1, 0, 1, 256, -32, 0, 0, 0, 0, 0});
  const std::vector<PoolRequest> got = RunFor(handle, 7);
  ExpectRequests(got,
                 {{3, 46, kAnchorX, -32, U16(Aim(kAnchorX, kStoppableY)), 0, 9, 8, false},
                  {7, 46, kX, -32, U16(Aim(kX, kStoppableY)), 0, 9, 8, false}},
                 object_, kStoppableY);
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(Peek<int32_t>(block_ + 16), 1);
  Poke<uint16_t>(Record30(handle) + offsetof(TaskRecord, mark), 1);
  const size_t aims = Of(sym::AimAtTargetPlayer).size();
  EXPECT_TRUE(RunFor(handle, 1).empty());
  EXPECT_EQ(ended_, 8);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), aims);
}

// The workers that make their bullets here make none while the no-fire
// word is set, and end on the frames they would have.
TEST_P(CommonUnit3AStreamTest, NoFireHoldsBackTheBulletsFromAbove) {
  if (!Common()) GTEST_SKIP();
  RegisterRoutine(ThisImage(), sym::RandomInt, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 4; });
  SetWord(sym::NoFireTimer, 1);
  struct Row {
    const char* name;
    CodeSymbol worker;
    std::vector<int32_t> block;
    int end;
  };
  const Row rows[] = {
      {"bursts",
       sym::CompositeUnit3ARandomSpreadBurstWorker,
       {0, 2, 3, 0, 1, 0, 2, 2, 256, 18, -24, 0, 0, 0, 9, 24},
       14},
      {"pair", sym::CompositeUnit3AFixedAimPairWorker, {77, 0, 32, 0, 2, 0, 2, 1, 256, 34, -6, 7, 3}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t handle = StartOn(row.worker, row.block);
    EXPECT_TRUE(RunFor(handle, 30).empty());
    EXPECT_EQ(ended_, row.end);
    frame_ = 0;
  }
  log_.clear();
  const uint32_t handle =
      StartOn(sym::CompositeUnit3AStoppableAimedWorker, {0, 40, 2, 3, 0, 1, 0, 1, 256, -32, 0, 0, 0, 0, 0});
  // It still aims at every due shot: frames 3, 7 and 11.
  EXPECT_TRUE(RunFor(handle, 12).empty());
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 3u);
}

// ---- the sweeping fans -----------------------------------------------------------

// A burst of three plain bullets from the muzzle beside the unit, the first
// at the aim taken then less the sweep start times the sign, each further
// by 12 units; the first fan closes with a two-parameter bullet along the
// first aim, and both end their task on the last shot's frame, returning
// 0. The aim is not taken again when the target moves.
TEST_P(CommonUnit3AStreamTest, SweepFansTurnAwayFromTheFirstAim) {
  if (!Common()) GTEST_SKIP();
  struct Row {
    const char* name;
    CodeSymbol worker;
    int32_t sign;
    bool closing;
  };
  const Row rows[] = {{"fan, sign +1", sym::CompositeUnit3ASweepFanWorker, 1, true},
                      {"fan, sign -1", sym::CompositeUnit3ASweepFanWorker, -1, true},
                      {"fan B", sym::CompositeUnit3ASweepFanWorkerB, 1, false}};
  constexpr int32_t kSide = 24 * kPx, kDrop = 36 * kPx;
  const int32_t aim = Aim(kAnchorX, kAnchorY);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frame_ = 0;
    std::vector<int32_t> block(21, 0);
    const int32_t head[] = {1, 20, 0, 1, 0, 3, 0, 0, 256, 0, 25, -16, 8, row.sign, kSide};
    for (size_t i = 0; i < 15; ++i) block[i] = head[i];
    const uint32_t handle = StartOn(row.worker, block);
    const std::vector<PoolRequest> got = RunFor(handle, 30);
    EXPECT_EQ(ended_, 7);
    EXPECT_EQ(end_result_, 0u);
    const int frames[] = {3, 5, 7};
    ASSERT_EQ(got.size(), row.closing ? 4u : 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const PoolRequest& r = got[i];
      EXPECT_EQ(r.frame, frames[i]);
      EXPECT_EQ(r.kind, 25u);
      EXPECT_EQ(r.x, kX + kSide - (i == 0 ? kMoved : 0));
      EXPECT_EQ(r.y, kAnchorY + kDrop);
      EXPECT_EQ(r.v12, -16);
      EXPECT_EQ(r.angle, U16(aim - row.sign * (8 + 12 * static_cast<int32_t>(i))));
      EXPECT_EQ(r.state, 1);
      EXPECT_EQ(r.w16, 1);
      EXPECT_EQ(r.w18, 1);
      EXPECT_EQ(r.w20, 0);
      EXPECT_EQ(r.owner, object_);
      EXPECT_FALSE(r.fired);
    }
    if (row.closing) {
      const PoolRequest& r = got[3];
      EXPECT_EQ(r.frame, 7);
      EXPECT_EQ(r.kind, 46u);
      EXPECT_EQ(r.x, kX + kSide);
      EXPECT_EQ(r.v12, -32);
      EXPECT_EQ(r.angle, U16(aim));
      EXPECT_EQ(r.state, 2);
      EXPECT_EQ(r.w16, 0xFFFF);
      EXPECT_EQ(r.w18, 32);
      EXPECT_EQ(r.w20, 16);
      EXPECT_TRUE(r.fired);
    }
  }
}

// The no-fire word holds the fan bullets back (and the closing one, in the
// firing service); a full pool drops them. The burst still ends on time.
TEST_P(CommonUnit3AStreamTest, SweepFanHeldBackStillEnds) {
  if (!Common()) GTEST_SKIP();
  for (const auto& [no_fire, room] : {std::pair<uint32_t, size_t>{1, 1000}, std::pair<uint32_t, size_t>{0, 0}}) {
    SetWord(sym::NoFireTimer, no_fire);
    room_ = room;
    frame_ = 0;
    std::vector<int32_t> block(21, 0);
    const int32_t head[] = {1, 20, 0, 1, 0, 3, 0, 0, 256, 0, 25, -16, 8, 1, 0};
    for (size_t i = 0; i < 15; ++i) block[i] = head[i];
    const uint32_t handle = StartOn(sym::CompositeUnit3ASweepFanWorker, block);
    EXPECT_TRUE(RunFor(handle, 30).empty());
    EXPECT_EQ(ended_, 7);
  }
}

// The third fan's block: a pause of 1, a shot every other frame, three
// shots of kind 25 from the muzzle beside the unit, starting `start` steps
// of `step` units off the aim; the aim word holds stale memory.
std::vector<int32_t> SweepCBlock(int32_t start, int32_t step) {
  std::vector<int32_t> block(25, 0);
  const int32_t head[] = {0, 1, 20, 0, 1, 0, 3, 0, 0, 0x7777, 0, 25, -8, start, step, 24 * kPx};
  for (size_t i = 0; i < 16; ++i) block[i] = head[i];
  return block;
}

// The third fan: three plain bullets, the first `start` steps off the aim
// taken at the first shot, each further by two steps (four in the third
// character's libraries); a negative step turns the other way. The task
// ends on the last shot's frame, still returning 1, its shot count cleared.
TEST_P(CommonUnit3AStreamTest, ThirdSweepFanTurnsItsOwnSteps) {
  if (!Common()) GTEST_SKIP();
  const int32_t turn = std::string(GetParam()->library).rfind("orvane_vostik", 0) == 0 ? 4 : 2;
  constexpr int32_t kSide = 24 * kPx, kDrop = 36 * kPx;
  const int32_t aim = Aim(kAnchorX, kAnchorY);
  for (const int32_t step : {5, -5}) {
    SCOPED_TRACE(step);
    frame_ = 0;
    const uint32_t handle = StartOn(sym::CompositeUnit3ASweepFanWorkerC, SweepCBlock(3, step));
    const std::vector<PoolRequest> got = RunFor(handle, 30);
    EXPECT_EQ(ended_, 7);
    EXPECT_EQ(end_result_, 1u);
    EXPECT_EQ(Peek<int32_t>(block_ + 20), 0);
    EXPECT_EQ(Peek<int32_t>(block_ + 36), aim);
    const int frames[] = {3, 5, 7};
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const PoolRequest& r = got[i];
      EXPECT_EQ(r.frame, frames[i]);
      EXPECT_EQ(r.kind, 25u);
      EXPECT_EQ(r.x, kX + kSide - (i == 0 ? kMoved : 0));
      EXPECT_EQ(r.y, kAnchorY + kDrop);
      EXPECT_EQ(r.v12, -8);
      EXPECT_EQ(r.angle, U16(aim - step * 3 - turn * step * static_cast<int32_t>(i)));
      EXPECT_EQ(r.state, 1);
      EXPECT_EQ(r.w16, 1);
      EXPECT_EQ(r.w18, 1);
      EXPECT_EQ(r.w20, 0);
      EXPECT_EQ(r.owner, object_);
      EXPECT_FALSE(r.fired);
    }
  }
}

// The no-fire word and a full pool cost the third fan its bullets, not its
// timing: it still ends on the last shot's frame.
TEST_P(CommonUnit3AStreamTest, ThirdSweepFanHeldBackStillEnds) {
  if (!Common()) GTEST_SKIP();
  for (const auto& [no_fire, room] : {std::pair<uint32_t, size_t>{1, 1000}, std::pair<uint32_t, size_t>{0, 0}}) {
    SetWord(sym::NoFireTimer, no_fire);
    room_ = room;
    frame_ = 0;
    const uint32_t handle = StartOn(sym::CompositeUnit3ASweepFanWorkerC, SweepCBlock(3, 5));
    EXPECT_TRUE(RunFor(handle, 30).empty());
    EXPECT_EQ(ended_, 7);
    EXPECT_EQ(end_result_, 1u);
  }
}

// The listed-object starter fills its worker's 104-byte block over stale
// memory, the muzzle and turning side by the side word P4 and the rows from
// P8, flips the target player and hands over to the worker, whatever the
// player-state byte holds. It is the common copy of family 3B2's drop
// starter: in the base library the drop starter there installs the drop
// worker.
TEST_P(CommonUnit3AStreamTest, ListedObjectStarterFillsItsWorkersBlock) {
  if (!Common()) {
    const uint32_t handle = Launch(sym::AttackTask3B2DropStarter, {0, 1, 9});
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::AttackTask3B2DropWorker));
    return;
  }
  struct Row {
    uint32_t side;
    bool players;
    int32_t sign, muzzle, flag;
  };
  const Row rows[] = {{1, false, 1, -0x200000, 1}, {0, false, -1, 0x200000, 0}, {7, true, 1, -0x200000, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    const uint32_t handle = LaunchStarter(sym::AttackTask3B2DropStarter, sym::CompositeUnit3AListedObjectWorker,
                                          {0, row.side, 9}, row.players, 0, 0);
    const std::pair<uint32_t, int32_t> want[] = {
        {0, 0},   {4, 56},        {8, 4},    {12, 16},  {16, 0},        {20, 4},          {24, 0}, {28, 1},
        {32, 48}, {36, 5},        {40, -32}, {44, 9},   {48, row.sign}, {52, row.muzzle}, {60, 1}, {64, 24},
        {68, 32}, {84, row.flag}, {88, 960}, {92, 256}, {96, 1},        {100, -1}};
    for (const auto& [offset, value] : want) EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
  }
}

// The listed-object starter's worker is family 3B2's drop worker: it drops
// its objects from the part the starter named at +84 (part 1 for a non-zero
// side word). The third character's libraries have a worker of their own.
TEST_P(CommonUnit3AStreamTest, ListedObjectWorkerDropsFromTheStartersPart) {
  const bool shared = GetParam()->drop_worker == DropWorkerVersion::kShared;
  EXPECT_EQ(ThisImage().RoutineOf(sym::CompositeUnit3AListedObjectWorker) != nullptr, shared);
  if (!Common() || !shared) GTEST_SKIP();
  for (uint32_t part = 0; part < 2; ++part) {
    Poke<int32_t>(area_ + 804 * part + 84, (40 + 60 * static_cast<int32_t>(part)) * kPx);
    Poke<int32_t>(area_ + 804 * part + 88, (70 + 10 * static_cast<int32_t>(part)) * kPx);
  }
  for (uint32_t side : {0u, 5u}) {
    SCOPED_TRACE(side);
    log_.clear();
    const uint32_t handle =
        LaunchStarter(sym::AttackTask3B2DropStarter, sym::CompositeUnit3AListedObjectWorker, {0, side, 9}, false, 0, 0);
    Poke<int32_t>(Block(handle) + 72, 0);  // the row starts at the part
    RunFor(handle, 10);
    const std::vector<Logged> drops = Of(sym::StartListedObject);
    ASSERT_FALSE(drops.empty());
    const uint32_t part = side != 0 ? 1 : 0;
    EXPECT_EQ(drops[0].args[0], 182);
    EXPECT_EQ(drops[0].args[1], Peek<int32_t>(area_ + 804 * part + 84));
    EXPECT_EQ(drops[0].args[2], Peek<int32_t>(area_ + 804 * part + 88));
  }
}

// The object fan: after the pause, each volley starts its rows of five
// objects beside the unit around the target angle of that frame less 480,
// the row index times 4 in word +28; no rows start nothing, and the burst
// of two volleys still ends on the second's frame.
TEST_P(CommonUnit3AStreamTest, ObjectFanStartsRowsOfFive) {
  if (!Common()) GTEST_SKIP();
  constexpr int32_t kSide = 32 * kPx, kDrop = kPx;
  const int32_t first = Aim(kAnchorX, kAnchorY), second = Aim(kAnchorX + kMoved, kAnchorY);
  // Both volleys' workers run the one fan.
  for (const CodeSymbol worker : {sym::AttackTask3B5VolleyWorker, sym::AttackTask3B6VolleyWorker}) {
    for (const int32_t rows : {2, 0}) {
      SCOPED_TRACE(rows);
      frame_ = 0;
      log_.clear();
      const uint32_t handle = StartOn(worker, {7, 1, 64, 0, 2, 0, 2, 0x5555, 480, 36, 0x5555, kSide, kDrop, rows});
      EXPECT_TRUE(RunFor(handle, 20).empty());
      EXPECT_EQ(ended_, 6);
      EXPECT_EQ(end_result_, 1u);
      EXPECT_EQ(Of(sym::AimAtTargetPlayer).size(), 6u);
      const std::vector<Logged> got = Of(sym::StartListedObject);
      ASSERT_EQ(got.size(), static_cast<size_t>(2 * rows * 5));
      const int32_t spread[5] = {0, 48, -48, 96, -96};
      for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<int32_t>& a = got[i].args;
        const bool later = i >= got.size() / 2;
        const int32_t target = later ? second : first;
        EXPECT_EQ(got[i].frame, later ? 6 : 3);
        EXPECT_EQ(a[0], 180);
        EXPECT_EQ(a[1], (later ? kX : kAnchorX) + kSide);
        EXPECT_EQ(a[2], kAnchorY + kDrop);
        EXPECT_EQ(a[4 + 3], 7);
        EXPECT_EQ(a[4 + 4], target - 480 + spread[i % 5]);
        EXPECT_EQ(a[4 + 5], 36);
        EXPECT_EQ(a[4 + 6], static_cast<int32_t>(object_));
        EXPECT_EQ(a[4 + 7], static_cast<int32_t>(4 * ((i / 5) % rows)));
        EXPECT_EQ(a[4 + 8], target);
        for (const int k : {0, 1, 2, 9, 10}) EXPECT_EQ(a[4 + k], 0) << k;
      }
    }
  }
}

// Where an orbit shot leaves the part at (x, y) with the angle word `turn`:
// the muzzle on the part's circle, the aim from there, pushed out along it.
struct OrbitWant {
  int32_t x, y, aim;
};
// The fixture's ramp sine table.
int32_t RampSin(int32_t a) { return 1000 * (a & 511) - 256000; }
int32_t RampCos(int32_t a) { return RampSin(a + 128); }
OrbitWant OrbitShotOf(int32_t x, int32_t y, int32_t turn) {
  const int32_t k = ((turn / 8) & 63) * 8;
  const int32_t mx = x + RampSin(k) * 1024, my = y + RampCos(k) * 1024;
  const int32_t aim = Aim(mx, my);
  return {mx + RampSin(aim) * 128, my + RampCos(aim) * 128, aim};
}

// The first orbit worker: two bursts (two shots, then three), three bullets
// a shot through the firing service from the muzzle circling part 1 with
// the part's angle word read at every shot, their spread word growing 3 a
// shot; the second character's libraries fire them faster and wider. The
// part faces the last shot; the swing is back at 256 as the task ends.
TEST_P(CommonUnit3AStreamTest, PartOrbitFiresFromTheCirclingMuzzle) {
  if (!Common()) GTEST_SKIP();
  const bool fast = std::string(GetParam()->library).rfind("orvane_ambrel", 0) == 0;
  SetRampSine();
  constexpr int32_t kPartX = 40 * kPx, kPartY = 30 * kPx, kSide = 4 * kPx;
  const uint32_t part = area_ + 804;
  Poke<int32_t>(part + 84, kPartX);
  Poke<int32_t>(part + 88, kPartY);
  Poke<int32_t>(part + 164, 100);
  frame_ = 0;
  const uint32_t handle = StartOn(sym::CompositeUnit3APartOrbitWorker,
                                  {0, 1, 2, 0, 1, 0, 2, 1, 2, 256, 58, -44, 0x33, 1, kSide, 0, 0, 0, 0, 5, 1});
  std::vector<PoolRequest> got = RunFor(handle, 5);
  Poke<int32_t>(part + 164, -5);
  for (const PoolRequest& r : RunFor(handle, 20)) got.push_back(r);
  EXPECT_EQ(ended_, 14);
  // The interval counter carries over: the second burst fires a frame later.
  const int frames[] = {3, 5, 10, 12, 14};
  const int32_t lift[3] = {fast ? 22 : 8, fast ? 18 : 4, fast ? 15 : 0};
  const int32_t spread[3] = {16, 13, 10};
  ASSERT_EQ(got.size(), 15u);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const int shot = static_cast<int>(i / 3);
    const OrbitWant w = OrbitShotOf(kPartX + kSide, kPartY, shot < 2 ? 100 : -5);
    const PoolRequest& r = got[i];
    EXPECT_EQ(r.frame, frames[shot]);
    EXPECT_EQ(r.kind, 58u);
    EXPECT_EQ(r.x, w.x);
    EXPECT_EQ(r.y, w.y);
    EXPECT_EQ(r.v12, -44 + lift[i % 3]);
    EXPECT_EQ(r.angle, U16(w.aim));
    EXPECT_EQ(r.w16, 1);
    EXPECT_EQ(r.w18, 3 * shot + spread[i % 3]);
    EXPECT_EQ(r.w20, fast ? 20 : 12);
    EXPECT_TRUE(r.fired);
  }
  EXPECT_EQ(Peek<int32_t>(part + 188), 48);
  EXPECT_EQ(Peek<int32_t>(part + 192), (OrbitShotOf(kPartX + kSide, kPartY, -5).aim - 256) & 511);
  const std::pair<uint32_t, int32_t> block[] = {{24, 4}, {32, 0}, {36, 256}, {48, 0}, {72, 15}};
  for (const auto& [offset, value] : block) EXPECT_EQ(Peek<int32_t>(block_ + offset), value) << "+" << offset;
}

// The second orbit worker: one burst of two shots from the muzzle circling
// part 0, two two-parameter bullets a shot made here, the swing turning by
// the sign times the step (+72) and reset as the burst ends; the no-fire
// word and a full pool cost it its bullets, not its timing.
TEST_P(CommonUnit3AStreamTest, PartOrbitBFiresTwoPerShot) {
  if (!Common()) GTEST_SKIP();
  SetRampSine();
  constexpr int32_t kPartX = 20 * kPx, kPartY = 70 * kPx;
  Poke<int32_t>(area_ + 84, kPartX);
  Poke<int32_t>(area_ + 88, kPartY);
  Poke<int32_t>(area_ + 164, 17);
  const OrbitWant w = OrbitShotOf(kPartX, kPartY, 17);
  struct Row {
    uint32_t no_fire;
    size_t room;
    size_t requests;
  };
  for (const Row& row : {Row{0, 1000, 4}, Row{1, 1000, 0}, Row{0, 0, 0}}) {
    SCOPED_TRACE(row.requests);
    SetWord(sym::NoFireTimer, row.no_fire);
    room_ = row.room;
    frame_ = 0;
    const uint32_t handle = StartOn(sym::CompositeUnit3APartOrbitWorkerB,
                                    {0, 1, 2, 0, 1, 0, 2, 0, 1, 256, 19, -16, 0, -1, 0, 0, 0, 0, 7, 0});
    const std::vector<PoolRequest> got = RunFor(handle, 20);
    EXPECT_EQ(ended_, 5);
    EXPECT_EQ(end_result_, 1u);
    EXPECT_EQ(Peek<int32_t>(block_ + 36), 256);
    EXPECT_EQ(Peek<int32_t>(area_ + 188), 48);
    EXPECT_EQ(Peek<int32_t>(area_ + 192), (w.aim - 256) & 511);
    ASSERT_EQ(got.size(), row.requests);
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const PoolRequest& r = got[i];
      EXPECT_EQ(r.frame, i < 2 ? 3 : 5);
      EXPECT_EQ(r.kind, 19u);
      EXPECT_EQ(r.x, w.x);
      EXPECT_EQ(r.y, w.y);
      EXPECT_EQ(r.v12, i % 2 == 0 ? -8 : -16);
      EXPECT_EQ(r.angle, U16(w.aim));
      EXPECT_EQ(r.state, 2);
      EXPECT_EQ(r.w18, i % 2 == 0 ? 7 : 6);
      EXPECT_EQ(r.w20, 24);
      EXPECT_EQ(r.owner, object_);
      EXPECT_FALSE(r.fired);
    }
  }
}

// The two-stage emitter: the aim taken as the pause ends turns 2 units a
// shot toward the target (the part moved away); two first-stage bullets with
// the block's parameters, then from the last one's frame three small
// bullets alternating +18 from the random bit's 8; faster in the third
// character's libraries. The part faces the first stage's last shot.
TEST_P(CommonUnit3AStreamTest, PartTwoStageTurnsTowardTheTarget) {
  if (!Common()) GTEST_SKIP();
  const int16_t small = std::string(GetParam()->library).rfind("orvane_vostik", 0) == 0 ? 24 : 4;
  constexpr int32_t kPartX = 40 * kPx, kPartY = 30 * kPx;
  const uint32_t part = area_ + 804;
  Poke<int32_t>(part + 84, kPartX);
  Poke<int32_t>(part + 88, kPartY);
  const int32_t first = Aim(kPartX, kPartY);
  frame_ = 0;
  std::vector<int32_t> block(24, 0);
  const std::pair<uint32_t, int32_t> words[] = {{4, 0},   {8, 56}, {16, 1}, {24, 2}, {40, 1}, {48, 3}, {52, 0x4444},
                                                {56, 21}, {60, 2}, {68, 1}, {80, 5}, {84, 6}, {92, 1}};
  for (const auto& [offset, value] : words) block[offset / 4] = value;
  const uint32_t handle = StartOn(sym::CompositeUnit3APartTwoStageWorker, block);
  std::vector<PoolRequest> got = RunFor(handle, 1);
  Poke<int32_t>(part + 84, kPartX + 10 * kPx);
  for (const PoolRequest& r : RunFor(handle, 20)) got.push_back(r);
  EXPECT_EQ(ended_, 8);
  EXPECT_EQ(end_result_, 1u);
  struct Shot {
    int frame;
    uint32_t kind;
    int16_t speed;
    int32_t turned;
    uint16_t w18, w20;
  };
  const Shot want[] = {{2, 21, 2, 2, 5, 6},
                       {4, 21, 2, 4, 5, 6},
                       {4, 18, small, 6, 8, 24},
                       {6, 18, small, 8, 7, 24},
                       {8, 18, small, 10, 8, 24}};
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& r = got[i];
    EXPECT_EQ(r.frame, want[i].frame);
    EXPECT_EQ(r.kind, want[i].kind);
    EXPECT_EQ(r.x, kPartX + 10 * kPx);
    EXPECT_EQ(r.y, kPartY);
    EXPECT_EQ(r.v12, want[i].speed);
    EXPECT_EQ(r.angle, U16(first + want[i].turned));
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.w18, want[i].w18);
    EXPECT_EQ(r.w20, want[i].w20);
    EXPECT_EQ(r.owner, object_);
  }
  EXPECT_EQ(Peek<int32_t>(part + 188), 16);
  EXPECT_EQ(Peek<int32_t>(part + 192), (first + 4 - 256) & 511);
  EXPECT_EQ(Peek<int32_t>(block_ + 4), 65536 - 4);
}

// The part spread: each shot a slowing bullet along the burst's first aim
// through FireEnemyBulletAlt and three pairs (A, A + 48, A - 48), each one
// bullet through FireEnemyBullet and one plain bullet 4 faster made here;
// the pairs speed up by 4 and the slowing bullet slows by 2 a shot; the part
// faces the shot; the task ends with its burst. With fire held no plain
// bullet is made and the burst still runs down.
TEST_P(CommonUnit3AStreamTest, PartSpreadFiresTheSlowingBulletAndThreePairs) {
  if (!Common()) GTEST_SKIP();
  Record(sym::FireEnemyBulletAlt, 11);
  constexpr int32_t kPartX = 40 * kPx, kPartY = 30 * kPx;
  const uint32_t part = area_ + 804;
  Poke<int32_t>(part + 84, kPartX - 6 * kPx);
  Poke<int32_t>(part + 88, kPartY);
  const int32_t a = Aim(kPartX, kPartY);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    log_.clear();
    frame_ = 0;
    SetWord(sym::NoFireTimer, held ? 1 : 0);
    std::vector<int32_t> block(21, 0);
    const std::pair<uint32_t, int32_t> words[] = {{4, 0},    {8, 56},   {12, 4},       {16, 3},  {20, 0},
                                                  {24, 2},   {36, 256}, {44, 16},      {48, 19}, {52, 54},
                                                  {56, -12}, {60, -8},  {72, 6 * kPx}, {80, 1}};
    for (const auto& [offset, value] : words) block[offset / 4] = value;
    const uint32_t handle = StartOn(sym::CompositeUnit3APartSpreadWorker, block);
    const std::vector<PoolRequest> got = RunFor(handle, 20);
    EXPECT_EQ(ended_, 10);
    EXPECT_EQ(end_result_, 1u);

    const auto slow = Of(sym::FireEnemyBulletAlt);
    ASSERT_EQ(slow.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(slow[k].frame, 6 + 4 * static_cast<int>(k));
      EXPECT_EQ(slow[k].args, (Args{static_cast<int32_t>(object_), 54, kPartX, kPartY, -8 - 2 * static_cast<int32_t>(k),
                                    a, 2, 16, 4, 48, 1}));
    }
    const size_t per_shot = held ? 0 : 6;
    ASSERT_EQ(got.size(), 2 * per_shot);
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const PoolRequest& r = got[i];
      const int shot = static_cast<int>(i / 6);
      const bool fired = i % 2 == 0;
      const int32_t turns[3] = {0, 48, -48};
      EXPECT_EQ(r.frame, 6 + 4 * shot);
      EXPECT_EQ(r.kind, 19u);
      EXPECT_EQ(r.x, kPartX);
      EXPECT_EQ(r.y, kPartY);
      EXPECT_EQ(r.v12, -12 + 4 * shot + (fired ? 0 : 4));
      EXPECT_EQ(r.angle, U16(a + turns[(i % 6) / 2]));
      EXPECT_EQ(r.fired, fired);
      EXPECT_EQ(r.owner, object_);
      if (fired) {
        EXPECT_EQ(r.state, 2);
        EXPECT_EQ(r.w16, 0xFFFF);
        EXPECT_EQ(r.w18, 2);
        EXPECT_EQ(r.w20, 10);
      }
    }
    EXPECT_EQ(Peek<int32_t>(part + 188), 16);
    EXPECT_EQ(Peek<int32_t>(part + 192), (a - 256) & 511);
  }
  SetWord(sym::NoFireTimer, 0);
}

// The side sweep starters of families 3B5, 3B6 and 3B7 with the byte clear,
// over stale task memory, by the side word 1 (1 right, 0 left, any other
// value as 1) with the first shot's offset from word 2: the base library's
// install their own workers and leave the owner's target player; the
// common libraries' install the unit's sweeping fans, flip the target
// player and store the set byte's words (3B7's pause, burst and interval).
// Words a starter leaves keep the stale memory.
TEST_P(CommonUnit3AStreamTest, SideSweepStartersInstallTheSweepingFans) {
  struct Row {
    const char* name;
    CodeSymbol starter, worker;
    uint32_t side;
    std::vector<std::pair<uint32_t, int32_t>> words, base_words, common_words;  // (offset, value)
    // The common build's 3B5 and 3B6 starters flip the owner's target
    // player; its 3B7 sweep starter doesn't read the owner at all.
    bool common_flips_target = true;
  };
  constexpr int32_t kSide = 0x180000, kStale = static_cast<int32_t>(kTaskMemoryGarbage);
  const Row rows[] = {
      {"3B5 right",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       1,
       {{0, 16},
        {4, 20},
        {8, 0},
        {12, 0},
        {16, 0},
        {20, 16},
        {24, 1},
        {36, 256},
        {40, 25},
        {44, -16},
        {48, 5},
        {52, 1},
        {56, kSide},
        {64, 0},
        {68, 4}},
       {{32, kStale}},
       {{32, 244}}},
      {"3B5 left",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       0,
       {{52, -1}, {56, -kSide}},
       {{32, kStale}},
       {{32, 268}}},
      {"3B5, other side",
       sym::AttackTask3B5SweepStarter,
       sym::AttackTask3B5SweepWorker,
       7,
       {{52, 1}, {56, kSide}},
       {},
       {{32, 244}}},
      {"3B6 right",
       sym::AttackTask3B6SweepStarter,
       sym::AttackTask3B6SweepWorker,
       1,
       {{0, 16}, {4, 20}, {12, 1}, {20, 8}, {40, 25}, {44, -12}, {48, 5}, {52, 1}, {56, kSide}},
       {{32, 244}},
       {{32, kStale}}},
      {"3B7 left",
       sym::AttackTask3B7SweepStarter,
       sym::AttackTask3B7SweepWorker,
       0,
       {{0, 0}, {12, 0}, {20, 0}, {36, 268}, {44, 25}, {48, 0}, {52, 5}, {56, -1}, {60, -kSide}},
       {{4, 32}, {8, 40}, {16, 2}, {24, 2}},
       {{4, 16}, {8, 20}, {16, 1}, {24, 4}},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    Poke<uint32_t>(object_ + 8, 1);
    const uint32_t handle = Launch(row.starter, {0, row.side, 5});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), Common() && row.common_flips_target ? 0u : 1u);
    for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
    for (const auto& [offset, value] : Common() ? row.common_words : row.base_words) {
      EXPECT_EQ(BlockWord(handle, offset), value) << offset;
    }
  }
}

// Started by its starter, fan B waits 17 frames and then fires its eight
// shots every other frame from the side's muzzle, turning 12 units a shot
// away from the first aim from 5 units off it, and ends with the
// eighth.
TEST_P(CommonUnit3AStreamTest, SweepFanBStartedByItsStarterFiresItsBurst) {
  if (!Common()) GTEST_SKIP();
  const uint32_t handle =
      LaunchStarter(sym::AttackTask3B6SweepStarter, sym::CompositeUnit3ASweepFanWorkerB, {0, 0, 5}, false, 0, 0);
  Poke<int32_t>(area_ + 8, kAnchorX);
  const std::vector<PoolRequest> got = RunFor(handle, 60);
  EXPECT_EQ(ended_, 32);
  ASSERT_EQ(got.size(), 8u);
  const int32_t aim = Aim(kAnchorX + kMoved, kAnchorY);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].frame, 18 + 2 * static_cast<int>(i));
    EXPECT_EQ(got[i].kind, 25u);
    EXPECT_EQ(got[i].x, kX - 0x180000);
    EXPECT_EQ(got[i].v12, -12);
    EXPECT_EQ(got[i].angle, U16(aim + 5 + 12 * static_cast<int32_t>(i)));
  }
}

// A starter that finds no block writes nothing and ends its task.
TEST_P(CommonUnit3AStreamTest, SweepFanStartersWithoutABlockEndTheirTask) {
  if (!Common()) GTEST_SKIP();
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  for (CodeSymbol starter :
       {sym::AttackTask3B5SweepStarter, sym::AttackTask3B6SweepStarter, sym::AttackTask3B7SweepStarter}) {
    Poke<uint32_t>(object_ + 8, 0);
    const uint32_t handle = Launch(starter, {0, 1, 5});
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, CommonUnit3AStreamTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
