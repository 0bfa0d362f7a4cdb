// The third character's task runner: the pools' part as a routine of its
// own, run a second time in a frame of the speed mode, and the priority
// list once, paused or not.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kMainRoutine = offsetof(TaskManager, main) + offsetof(MainTaskRecord, routine);
constexpr uint32_t kMainParameters = offsetof(TaskManager, main) + offsetof(MainTaskRecord, parameters);
constexpr uint32_t kNegativePhase = 0xFFFFFFFF;

// A claimed manager for an object of the table, with routines that log
// their runs by name and the arguments they got.
class AmbrelTaskRunnerTest : public ModuleTest {
 protected:
  explicit AmbrelTaskRunnerTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    game_block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_block_);
    object_ = Addr(sym::ObjectTable);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }

  struct Run {
    std::string name;
    uint32_t args[4];
  };
  uint32_t Logging(const std::string& name, std::function<void()> also = {}) {
    return NewRoutine([this, name, also](PPCContext& ctx, uint8_t*) {
      runs_.push_back({name, {static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                              static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)}});
      if (also) also();
    });
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Run& run : runs_) names.push_back(run.name);
    return names;
  }
  // A frame routine, a stand-alone record, a pool-30 task and a priority
  // task, each logging under its own name.
  void FillManager(uint32_t manager) {
    Poke<uint32_t>(manager + offsetof(TaskManager, owner), Logging("frame"));
    Poke<uint32_t>(manager + kMainRoutine, Logging("standalone"));
    Call<uint32_t>(sym::StartTask30, manager, Logging("pool"), 0u);
    Call<uint32_t>(sym::CreatePriorityTask, manager, 0u, Logging("priority"), 0u);
  }
  // The speed-mode words: the encounter phase word, the frame counter and
  // the current player block's mode word.
  void SetSpeedWords(uint32_t phase, uint32_t frame, uint32_t mode) {
    SetWord(sym::SpeedModeWord, phase);
    SetWord(sym::StageFrameCounter, frame);
    Poke<uint32_t>(game_block_ + 84, mode);
  }
  void RunFrame() { Call(sym::RunTasks, object_, manager_); }

  uint32_t game_block_ = 0, object_ = 0, manager_ = 0;
  std::vector<Run> runs_;
};

struct SpeedRow {
  const char* what;
  uint32_t paused, phase, frame, mode;
  int passes;
};

TEST_F(AmbrelTaskRunnerTest, PassesFollowThePauseThePhaseWordTheFrameBitAndTheMode) {
  FillManager(manager_);
  const SpeedRow rows[] = {
      {"speed mode, odd frame, mode 0", 0, 2, 7, 0, 2},
      {"speed mode, mode 1", 0, 2, 7, 1, 2},
      {"a negative phase word counts as neither 0 nor 1", 0, kNegativePhase, 1, 0, 2},
      {"phase word 3", 0, 3, 1, 0, 2},
      {"phase word 0", 0, 0, 7, 0, 1},
      {"phase word 1", 0, 1, 7, 0, 1},
      {"even frame", 0, 2, 8, 0, 1},
      {"mode 2", 0, 2, 7, 2, 1},
      {"paused: only the priority list", 1, 2, 7, 0, 0},
      {"paused outside the speed mode", 1, 0, 8, 2, 0},
  };
  for (const SpeedRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetWord(sym::ModulePauseWord, row.paused);
    SetSpeedWords(row.phase, row.frame, row.mode);
    runs_.clear();
    RunFrame();
    std::vector<std::string> expected;
    for (int pass = 0; pass < row.passes; ++pass) {
      expected.insert(expected.end(), {"frame", "standalone", "pool"});
    }
    expected.push_back("priority");
    EXPECT_EQ(Names(), expected);
  }
}

TEST_F(AmbrelTaskRunnerTest, EveryRoutineGetsTheObjectTheManagerAndItsRecord) {
  FillManager(manager_);
  const uint32_t handle = Call<uint32_t>(sym::StartTask5, manager_, Logging("pool5"), 0u);
  RunFrame();
  ASSERT_EQ(runs_.size(), 5u);
  const uint32_t pool5 = manager_ + offsetof(TaskManager, pool5);
  const uint32_t pool30 = manager_ + offsetof(TaskManager, pool30);
  const uint32_t entry = manager_ + offsetof(TaskManager, entries);
  struct Expected {
    const char* name;
    uint64_t third, fourth;
  };
  const Expected expected[] = {
      {"frame", 0, 0},
      {"standalone", manager_ + offsetof(TaskManager, main), manager_ + kMainParameters},
      {"pool5", handle, pool5 + offsetof(TaskRecord, parameters)},
      {"pool", Peek<uint16_t>(pool30 + offsetof(TaskRecord, handle)), pool30 + offsetof(TaskRecord, parameters)},
      {"priority", Peek<uint16_t>(entry + offsetof(PriorityTask, handle)), entry + offsetof(PriorityTask, parameters)},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(runs_[i].name, expected[i].name);
    EXPECT_EQ(runs_[i].args[0], object_);
    EXPECT_EQ(runs_[i].args[1], manager_);
    EXPECT_EQ(runs_[i].args[2], expected[i].third);
    if (i > 0) {
      EXPECT_EQ(runs_[i].args[3], expected[i].fourth);
    }
  }
}

TEST_F(AmbrelTaskRunnerTest, TasksStartedOrSwitchedDuringAPassRunAsTheWalkReachesThem) {
  SetSpeedWords(2, 1, 0);
  // A pool-5 task starts a pool-30 task: the walk reaches it in the same
  // pass. A pool-30 task switches itself: the second pass runs the new
  // routine.
  const uint32_t started = Logging("started");
  const uint32_t switched = Logging("switched");
  bool once = true;
  Call<uint32_t>(sym::StartTask5, manager_, Logging("starter", [&] {
    if (!once) return;
    once = false;
    GuestContext c = Guest();
    c.Call<uint32_t>(sym::StartTask30, manager_, started, 0u);
  }), 0u);
  uint32_t switching = 0;
  switching = Call<uint32_t>(sym::StartTask20, manager_, Logging("switching", [&] {
    GuestContext c = Guest();
    c.Call<uint32_t>(sym::SetTaskRoutine20, manager_, switching, switched);
  }), 0u);
  RunFrame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"starter", "started", "switching", "starter", "started", "switched"}));
}

TEST_F(AmbrelTaskRunnerTest, TheSecondPassIsDecidedAfterTheFirst) {
  // A first pass that ends the speed mode leaves no second; one that starts
  // it gets one.
  struct Row {
    const char* what;
    uint32_t phase_before, phase_set;
    int passes;
  };
  const Row rows[] = {{"the phase word set to 1", 2, 1, 1}, {"the phase word set to 2", 0, 2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(Call<uint32_t>(sym::ReleaseTaskManager, manager_), 1u);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    const uint32_t phase = row.phase_set;
    Call<uint32_t>(sym::StartTask30, manager_, Logging("pool", [this, phase] { SetWord(sym::SpeedModeWord, phase); }),
                   0u);
    SetSpeedWords(row.phase_before, 1, 0);
    runs_.clear();
    RunFrame();
    EXPECT_EQ(runs_.size(), static_cast<size_t>(row.passes));
  }
}

TEST_F(AmbrelTaskRunnerTest, ThePriorityWalkFollowsTheLinkAsTheRoutineLeftIt) {
  SetWord(sym::ModulePauseWord, 1);
  const uint32_t entries = manager_ + offsetof(TaskManager, entries);
  const uint32_t third = entries + 2 * sizeof(PriorityTask);
  // The first task unlinks the second by pointing its own link past it.
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 0u,
                 Logging("first", [&] { Poke<uint32_t>(entries + offsetof(PriorityTask, next), third); }), 0u);
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 1u, Logging("second"), 0u);
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 2u, Logging("third"), 0u);
  // A suspended entry is passed over, its link still followed.
  const uint32_t fourth = Call<uint32_t>(sym::CreatePriorityTask, manager_, 3u, Logging("fourth"), 0u);
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 4u, Logging("fifth"), 0u);
  Call(sym::SetPriorityTaskState, manager_, fourth, 0u);
  RunFrame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "third", "fifth"}));

  // A count of 0, or an empty head, runs nothing of the list.
  runs_.clear();
  const uint32_t head = Peek<uint32_t>(manager_ + offsetof(TaskManager, head));
  Poke<uint32_t>(manager_ + offsetof(TaskManager, head), 0);
  RunFrame();
  Poke<uint32_t>(manager_ + offsetof(TaskManager, head), head);
  Poke<uint16_t>(manager_ + offsetof(TaskManager, priority_count), 0);
  RunFrame();
  EXPECT_TRUE(runs_.empty());
}

TEST_F(AmbrelTaskRunnerTest, ANullManagerRunsNothing) {
  FillManager(manager_);
  SetSpeedWords(2, 1, 0);
  Call(sym::RunTasks, object_, 0u);
  EXPECT_TRUE(runs_.empty());
}

TEST_F(AmbrelTaskRunnerTest, ThePoolsPartRunsOneManagerAndHandsOnTheOther) {
  // The pools of a second manager, given to the routines as the first.
  const uint32_t pools = Call<uint32_t>(sym::InitTaskManager, object_ + kObjectRecordSize, 0u);
  FillManager(pools);
  Call(sym::RunTaskPools, object_, manager_, pools);
  ASSERT_EQ(Names(), (std::vector<std::string>{"frame", "standalone", "pool"}));
  for (const Run& run : runs_) {
    SCOPED_TRACE(run.name);
    EXPECT_EQ(run.args[0], object_);
    EXPECT_EQ(run.args[1], manager_);
  }
  EXPECT_EQ(runs_[1].args[2], pools + offsetof(TaskManager, main));
  EXPECT_EQ(runs_[2].args[3], pools + offsetof(TaskManager, pool30) + offsetof(TaskRecord, parameters));
}

// Only the third character's libraries carry the pools' part as a routine,
// and only theirs run the pools twice.
class AmbrelTaskRunnerBuildTest : public AmbrelTaskRunnerTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelTaskRunnerBuildTest() : AmbrelTaskRunnerTest(*GetParam()) {}
};

TEST_P(AmbrelTaskRunnerBuildTest, OnlyTheThirdCharactersLibrariesCarryThePoolsPart) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::RunTaskPools) != nullptr, ambrel);
  FillManager(manager_);
  SetSpeedWords(2, 1, 0);
  RunFrame();
  EXPECT_EQ(runs_.size(), ambrel ? 7u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelTaskRunnerBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
