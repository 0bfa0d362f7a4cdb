#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kUnitPx = 0x10000;

class PhaseCycleATest : public PhaseCycleTest {
 protected:
  explicit PhaseCycleATest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    for (CodeSymbol symbol : {sym::CycleAMoveTask, sym::CycleAHoldTask})
      RegisterRoutine(ThisImage(), symbol);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, a * 0x100, a);
  }
  // Runs phase 1 to its end with the mover at rest from the first frame.
  void RunPhase1() {
    StartCycle(sym::CycleAPhase1Init);
    Frame();
    Arrive(sym::CycleAHoldTask);
    ASSERT_GT(RunUntil([&] {
                return Pool5Routines() == std::vector<uint32_t>{Addr(sym::CycleAPhase2Step)};
              }),
              0);
  }
  void W(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + offset, value); }
  int CountedFrames(const std::vector<Started>& s, size_t i) { return s[i].frame - s[i - 1].frame; }
};

TEST_F(PhaseCycleATest, PhaseOneWaitsForTheMoverThenRunsItsSchedule) {
  StartCycle(sym::CycleAPhase1Init);
  Frame();
  ASSERT_EQ(moves_.size(), 1u);
  EXPECT_EQ(moves_[0].routine, Addr(sym::CycleAMoveTask));
  EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{2, 120 * kUnitPx, 260 * kUnitPx}));
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>{Addr(sym::CycleAPhase1Step)});
  // The owner is still moving: nothing starts, however long it takes.
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_TRUE(tasks_.empty());

  Arrive(sym::CycleAHoldTask);
  const int rest = frame_ + 1;
  RunUntil([&] { return Pool5Routines() == std::vector<uint32_t>{Addr(sym::CycleAPhase2Step)}; });
  struct Expected {
    CodeSymbol routine;
    int frame;
    std::vector<uint32_t> words;
  };
  const std::vector<Expected> expected = {
      {sym::CycleAPartTask, rest, {0, 0, 0, 0}},
      {sym::StartSweepFans, rest + 65, {5, 48, 0, 0}},
      {sym::StartAimedShots, rest + 65 + 113, {3, 0, 0, 0}},
      {sym::CycleAAuxTask, rest + 65 + 113 + 97, {0, 0, 0, 0}},
  };
  ASSERT_EQ(tasks_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tasks_[i].routine, Addr(expected[i].routine)) << i;
    EXPECT_EQ(tasks_[i].frame, expected[i].frame) << i;
    EXPECT_EQ(tasks_[i].words, expected[i].words) << i;
  }
  // Phase 2 took over 33 frames after the last task, in the same frame.
  EXPECT_EQ(frame_, rest + 65 + 113 + 97 + 33);
  EXPECT_EQ(moves_.size(), 2u);
}

TEST_F(PhaseCycleATest, PhaseOneWaitsWhileItsPreviousThirtyPoolTaskRuns) {
  StartCycle(sym::CycleAPhase1Init);
  Frame();
  Arrive(sym::CycleAHoldTask);
  // The timer of 112 frames only counts once the task has ended.
  EXPECT_EQ(FramesAfterEnd(sym::StartSweepFans, sym::StartAimedShots, 400), 113);
}

TEST_F(PhaseCycleATest, PhaseTwoMakesFourObjectsAndFiveLaunches) {
  RunPhase1();
  W(8, 60 * kUnitPx);
  W(12, 90 * kUnitPx);
  Frame();  // the move of phase 2's initialiser
  Arrive(sym::CycleAHoldTask);
  RunUntil([&] {
    return TasksOf(sym::StartSingleAimedShot).size() == 5 && Pool5Routines().size() == 1 &&
           Pool5Routines()[0] == Addr(sym::CycleAPhase3Step);
  });
  ASSERT_EQ(objects_.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(objects_[i].routine, 191u);
    EXPECT_EQ(objects_[i].words[0], 60 * kUnitPx);
    EXPECT_EQ(objects_[i].words[1], 90 * kUnitPx);
    // Words 3 to 5 of the block: the owner, the object word, the parity of
    // the objects still to make.
    EXPECT_EQ(objects_[i].words[2 + 3], owner_);
    EXPECT_EQ(objects_[i].words[2 + 4], 1u);
    EXPECT_EQ(objects_[i].words[2 + 5], (4 - i) & 1);
    if (i > 0) {
      EXPECT_EQ(CountedFrames(objects_, i), 129) << i;
    }
  }
  // The first object on the first counted frame after the 64-frame timer.
  const std::vector<Started> part = TasksOf(sym::CycleAPartTask);
  EXPECT_EQ(objects_[0].frame, part.back().frame + 65);

  const std::vector<Started> launches = TasksOf(sym::StartSingleAimedShot);
  const std::vector<Started> sweep = TasksOf(sym::StartTrackingStream);
  ASSERT_EQ(sweep.size(), 1u);
  EXPECT_EQ(sweep[0].frame, objects_[3].frame + 1);
  EXPECT_EQ(launches[0].frame - sweep[0].frame, 129);
  const std::vector<int> gaps = {113, 97, 81, 65};
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(CountedFrames(launches, i), gaps[i - 1]) << i;
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(launches[i].words[0], 4 * i);
  // State 40 ends the sweep task and raises the owner's closing flag.
  const auto kill = std::find_if(calls().begin(), calls().end(), [&](const auto& call) {
    return call.address == Addr(sym::KillTask30);
  });
  ASSERT_NE(kill, calls().end());
  EXPECT_EQ(kill->r[1], sweep[0].handle);
  EXPECT_EQ(Peek<uint32_t>(work_ + 1688), 1u);
}

TEST_F(PhaseCycleATest, PhaseTwoCountsLaunchFramesOnlyWhileTheLastLaunchIsOver) {
  RunPhase1();
  Frame();
  Arrive(sym::CycleAHoldTask);
  RunUntil([&] { return TasksOf(sym::StartSingleAimedShot).size() == 1; });
  const uint32_t first = TasksOf(sym::StartSingleAimedShot)[0].handle;
  running_.insert(first);
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(TasksOf(sym::StartSingleAimedShot).size(), 1u);
  running_.erase(first);
  const int freed = frame_;
  RunUntil([&] { return TasksOf(sym::StartSingleAimedShot).size() == 2; });
  EXPECT_EQ(TasksOf(sym::StartSingleAimedShot)[1].frame, freed + 113);
  RunUntil([&] { return TasksOf(sym::StartSingleAimedShot).size() == 5; });
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(TasksOf(sym::StartSingleAimedShot).size(), 5u);
}

TEST_F(PhaseCycleATest, PhaseTwoSendsTheOwnerFromSideToSide) {
  SetWord(sym::RandomSeed, 0x1234);
  RunPhase1();
  Frame();
  Arrive(sym::CycleAHoldTask);
  const size_t before = moves_.size();
  // Each rest of the mover after the objects are made starts a new move.
  std::vector<Started> wanders;
  for (int i = 0; i < 2000 && wanders.size() < 6; ++i) {
    Frame();
    if (moves_.size() > before + wanders.size()) {
      wanders.push_back(moves_.back());
      Arrive(sym::CycleAHoldTask);
    }
  }
  ASSERT_EQ(wanders.size(), 6u);
  EXPECT_EQ(wanders[0].frame, objects_.back().frame + 1);
  int32_t previous_side = 0;
  for (const Started& move : wanders) {
    const int32_t x = static_cast<int32_t>(move.words[1]) >> 16;
    const int32_t y = static_cast<int32_t>(move.words[2]) >> 16;
    EXPECT_EQ(move.words[0], 2u);
    const int32_t side = x < 120 ? -1 : 1;
    EXPECT_TRUE(side < 0 ? (x >= 24 && x <= 72) : (x >= 168 && x <= 216)) << x;
    EXPECT_EQ(x % 8, 0);
    EXPECT_TRUE(y == 242 || y == 250 || y == 258) << y;
    EXPECT_NE(side, previous_side);
    previous_side = side;
  }
}

TEST_F(PhaseCycleATest, PhaseThreeSweepsTwentyFourObjectsAndLeadsBackToPhaseOne) {
  RunPhase1();
  Frame();
  Arrive(sym::CycleAHoldTask);
  RunUntil([&] { return Pool5Routines() == std::vector<uint32_t>{Addr(sym::CycleAPhase3Step)}; });
  objects_.clear();
  W(8, 100 * kUnitPx);
  W(12, 50 * kUnitPx);
  EXPECT_EQ(moves_.back().words, (std::vector<uint32_t>{2, 120 * kUnitPx, 210 * kUnitPx}));
  Arrive(sym::CycleAHoldTask);
  RunUntil([&] { return Pool5Routines() == std::vector<uint32_t>{Addr(sym::CycleAPhase1Step)}; });
  ASSERT_EQ(objects_.size(), 24u);
  // Phase 3 takes the block phase 2 gave back and counts its objects on
  // from the handle phase 2 kept in the same word.
  ASSERT_EQ(TasksOf(sym::StartTrackingStream).size(), 1u);
  const uint32_t left = TasksOf(sym::StartTrackingStream)[0].handle;
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(objects_[i].routine, 114u);
    EXPECT_EQ(objects_[i].words[1], 34 * kUnitPx);
    EXPECT_EQ(objects_[i].words[2 + 5], (left + i) & 1) << i;
    if (i > 0) {
      EXPECT_EQ(CountedFrames(objects_, i), 65);
    }
  }
  // The sweep phase advances every third counted frame: the object made on
  // counted frame n carries sine(n / 3) * 16 >> 13 (the test's sine table
  // holds 256 a).
  for (size_t i = 0; i < 24; ++i) {
    const int n = 65 * static_cast<int>(i) + 65;
    const uint32_t phase = static_cast<uint32_t>((n + 2) / 3);
    EXPECT_EQ(objects_[i].words[2 + 4], ((phase & 511) * 256 * 16) >> 13) << i;
  }
  EXPECT_EQ(moves_.back().words, (std::vector<uint32_t>{2, 120 * kUnitPx, 260 * kUnitPx}));
}

TEST_F(PhaseCycleATest, AFullPoolStillEndsTheOldPhase) {
  StartCycle(sym::CycleAPhase1Init);
  Frame();
  // Four more records fill the pool: the next phase finds no room.
  const uint32_t idle = NewRoutine();
  for (int i = 0; i < 4; ++i) Call<uint32_t>(sym::StartTask5, manager_, idle, 0u);
  Arrive(sym::CycleAHoldTask);
  for (int i = 0; i < 400; ++i) Frame();
  EXPECT_EQ(Pool5Routines(), std::vector<uint32_t>(4, idle));
}

TEST_F(PhaseCycleATest, ObjectBlocksCarryOnlyTheirWordsWhateverTheStackHeld) {
  RunPhase1();
  Frame();
  Arrive(sym::CycleAHoldTask);
  SoilStack();
  RunUntil([&] { return !objects_.empty(); });
  std::vector<uint32_t> block(objects_[0].words.begin() + 2, objects_[0].words.end());
  EXPECT_EQ(block, (std::vector<uint32_t>{0, 0, 0, owner_, 1, 0, 0, 0, 0, 0, 0}));
  SoilStack();
  RunUntil([&] { return !TasksOf(sym::StartSingleAimedShot).empty(); });
  EXPECT_EQ(TasksOf(sym::StartSingleAimedShot)[0].words, (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(PhaseCycleATest, APhaseWithoutTaskMemoryEnds) {
  std::memset(HostOf(Addr(sym::TaskMemoryMap)), 1, kTaskMemoryUnits);
  StartCycle(sym::CycleAPhase1Init);
  Frame();
  EXPECT_TRUE(Pool5Routines().empty());
  EXPECT_TRUE(moves_.empty());
}

// The owner's step signal lies where the library's type 1a-3 keeps it:
// +1692 in the first character's normal module, +1688 elsewhere.
class PhaseCycleALibraryTest : public PhaseCycleATest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PhaseCycleALibraryTest() : PhaseCycleATest(*GetParam()) {}
};

TEST_P(PhaseCycleALibraryTest, PhaseTwoClearsTheOwnersStepSignalWhereTheLibraryKeepsIt) {
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const uint32_t signal = sela_normal ? 1692 : 1688, other = sela_normal ? 1688 : 1692;
  Poke<uint32_t>(work_ + signal, 7);
  Poke<uint32_t>(work_ + other, 7);
  StartCycle(sym::CycleAPhase2Init);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(work_ + signal), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + other), 7u);
}

INSTANTIATE_TEST_SUITE_P(Builds, PhaseCycleALibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
