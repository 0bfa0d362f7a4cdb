// The composite unit 3A's aimed stream workers as the common build carries
// them, run frame by frame on the owner's 30-record pool with a pool of fire
// requests: a short pause, then a burst of three shots whose aim turns at
// most 4 units a shot toward a target that moved. The base library
// registers none of them. The player-state byte is clear throughout: the
// common build fires the set byte's patterns.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/request_pool_fixture.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

constexpr int32_t kMoved = 10 * kPx;               // the anchor moves right when the pause ends
constexpr int32_t kMuzzleY = kAnchorY + 8 * kPx;   // the unit shoots from half a block below it
constexpr int32_t kGun = 16 * kPx;                 // the twin stream's guns either side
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
    DirtyTaskMemory();
    Poke<int32_t>(area_ + 8, kAnchorX);
    const uint32_t params = Alloc(80);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), params);
    EXPECT_NE(handle, 0u);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 48u);
    const int32_t words[] = {0, 2, 8, 0, 4, 0, shots, 1, 256, 0, kSpeed, 0};
    for (uint32_t i = 0; i < 12; ++i) Poke<int32_t>(block_ + 4 * i, words[i]);
    return handle;
  }
  // Runs the worker `frames` frames (each must return 1), moving the anchor
  // right once the pause has ended; every request made, and the frame after
  // which the task was gone (0 while it lives).
  std::vector<PoolRequest> RunFor(uint32_t handle, int frames) {
    std::vector<PoolRequest> all;
    ended_ = 0;
    for (int f = 0; f < frames && ended_ == 0; ++f) {
      EXPECT_EQ(Run(handle), 1u);
      if (frame_ == 3) Poke<int32_t>(area_ + 8, kAnchorX + kMoved);
      for (const PoolRequest& r : Collect(frame_)) all.push_back(r);
      if (Record30(handle) == 0) ended_ = frame_;
    }
    return all;
  }
  uint32_t Record30(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord30, manager_, handle); }

  uint32_t block_ = 0;
  int ended_ = 0;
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

void ExpectRequests(const std::vector<PoolRequest>& got, const std::vector<Want>& want, uint32_t owner) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const PoolRequest& r = got[i];
    const Want& w = want[i];
    EXPECT_EQ(r.frame, w.frame);
    EXPECT_EQ(r.kind, w.kind);
    EXPECT_EQ(r.x, w.x);
    EXPECT_EQ(r.y, kMuzzleY);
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
};

// The base library has its own workers there, not built: it registers none.
TEST_P(CommonUnit3AStreamTest, OnlyTheCommonLibrariesRegisterTheWorkers) {
  for (const WorkerCase& w : kWorkers) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(ThisImage().RoutineOf(w.worker) != nullptr, Common());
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

INSTANTIATE_TEST_SUITE_P(AllLibraries, CommonUnit3AStreamTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
