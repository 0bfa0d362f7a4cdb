/*
 * Calls the module's task-manager routines by symbol and checks their results, the bytes of the
 * manager record and the order in which tasks run. The fixture claims a manager for the table's
 * first object; tests start tasks in its pools, main slot or priority list, and a run makes
 * logging routines append their names. Handles come from one 16-bit serial shared by the pools and
 * the list, so expected handle values depend on the starts before them. The parameterized suite
 * repeats one scenario per library.
 */
#include "generated/module/objects/task_manager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Place of the 16-bit word that holds the last handle given out.
constexpr uint32_t kSerialOffset = offsetof(TaskManager, serial);

// One claimed manager for an object of the table, and task routines that
// log their runs by name.
class TaskManagerTest : public ModuleTest {
 protected:
  // The block behind the game block pointer has to cover the guard word at byte 84, which the
  // per-library test sets.
  explicit TaskManagerTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build) {
    SetWord(sym::GameBlockPointer, Alloc(256));
    object_ = Addr(sym::ObjectTable);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }

  // A routine that logs `name` (and its handle argument) when it runs.
  uint32_t Logging(const std::string& name, xrt::testkit::TestRoutine also = {}) {
    // `name` and `also` are captured by value, so callers can pass temporaries. The name is logged
    // before `also` runs, so a task started inside it comes later in `ran_` than its starter.
    return NewRoutine([this, name, also](PPCContext& c, uint8_t* b) {
      ran_.push_back(name);
      if (also) also(c, b);
    });
  }
  // `pool` is the start routine of the wanted pool. The result is the new task's handle, or 0 when
  // the pool is full.
  uint32_t Start(CodeSymbol pool, uint32_t routine, uint32_t parameters = 0) {
    return Call<uint32_t>(pool, manager_, routine, parameters);
  }
  // One frame's walk over `manager_`; a test that claims again has to store the new address there
  // first.
  void Run() { Call(sym::RunTasks, object_, manager_); }
  uint16_t Serial() { return Peek<uint16_t>(manager_ + kSerialOffset); }

  uint32_t object_ = 0;
  uint32_t manager_ = 0;
  std::vector<std::string> ran_;
};

// The fixture's claim for object 0 is the first of the ten, so the loop begins at 1. The object at
// index 10 is refused: the call returns 0 and its manager field stays 0.
TEST_F(TaskManagerTest, ClaimsUpToTenManagersAndStoresTheAddressInTheObject) {
  ASSERT_NE(manager_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + offsetof(ObjectRecord, task_manager)), manager_);
  for (uint32_t i = 1; i < kTaskManagerCount; ++i) {
    EXPECT_NE(Call<uint32_t>(sym::InitTaskManager, object_ + i * kObjectRecordSize, 0u), 0u);
  }
  const uint32_t eleventh = object_ + kTaskManagerCount * kObjectRecordSize;
  EXPECT_EQ(Call<uint32_t>(sym::InitTaskManager, eleventh, 0u), 0u);
  EXPECT_EQ(Peek<uint32_t>(eleventh + offsetof(ObjectRecord, task_manager)), 0u);

  // A released manager is the first free one again.
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseTaskManager, manager_), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::InitTaskManager, eleventh, 0u), manager_);
}

// A handle is the incremented serial, with 0 skipped because it stands for no task. From 0xFFFE
// the first start gives 0xFFFF; the second would wrap to 0 and gives 1.
TEST_F(TaskManagerTest, HandlesAreNeverZero) {
  Poke<uint16_t>(manager_ + kSerialOffset, 0xFFFE);
  const uint32_t routine = NewRoutine();
  EXPECT_EQ(Start(sym::StartTask30, routine), 0xFFFFu);
  EXPECT_EQ(Start(sym::StartTask30, routine), 1u);

  // The serial survives a release and a new claim; a reset starts it over.
  Call(sym::ReleaseTaskManager, manager_);
  manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  EXPECT_EQ(Start(sym::StartTask5, routine), 2u);
  Call(sym::ResetTaskSystem);
  manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  EXPECT_EQ(Start(sym::StartTask20, routine), 1u);

  // Handle 0 finds nothing, even in a record whose handle field is 0.
  EXPECT_EQ(Call<uint32_t>(sym::KillTask20, manager_, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::FindTaskRecord20, manager_, 0u), 0u);
}

// `offset` is the distance in bytes from the manager to the pool's first record. Records are 104
// bytes, so five end at 520 and thirty more at 520 + 3120 = 3640: the pools lie back to back.
struct PoolCase {
  const char* name;
  CodeSymbol start;
  CodeSymbol kill;
  CodeSymbol find;
  uint32_t capacity;
  uint32_t offset;
};

TEST_F(TaskManagerTest, AFullPoolRefusesAStartWithoutUsingAHandle) {
  const PoolCase cases[] = {
      {"5-pool", sym::StartTask5, sym::KillTask5, sym::FindTaskRecord5, 5, 0},
      {"30-pool", sym::StartTask30, sym::KillTask30, sym::FindTaskRecord30, 30, 520},
      {"20-pool", sym::StartTask20, sym::KillTask20, sym::FindTaskRecord20, 20, 3640},
  };
  const uint32_t routine = NewRoutine();
  for (const PoolCase& pool : cases) {
    SCOPED_TRACE(pool.name);
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < pool.capacity; ++i) handles.push_back(Start(pool.start, routine));
    EXPECT_EQ(Call<uint32_t>(pool.find, manager_, handles[0]), manager_ + pool.offset);
    // Read after the fill, so the refused start can be seen to leave the serial alone.
    const uint16_t serial = Serial();
    EXPECT_EQ(Start(pool.start, routine), 0u);
    EXPECT_EQ(Serial(), serial);

    // A killed task frees its record and no longer answers to its handle.
    EXPECT_EQ(Call<uint32_t>(pool.kill, manager_, handles[3]), 1u);
    EXPECT_EQ(Call<uint32_t>(pool.kill, manager_, handles[3]), 0u);
    EXPECT_EQ(Call<uint32_t>(pool.find, manager_, handles[3]), 0u);
    // A start takes the first free record. Index 3 is the only gap, so the new task lands 3 * 104
    // = 312 bytes into the pool.
    EXPECT_EQ(Call<uint32_t>(pool.find, manager_, Start(pool.start, routine)),
              manager_ + pool.offset + 3 * sizeof(TaskRecord));
  }
}

// Starting in the 30-pool clears the mark of a reused record; starting in the 5-pool does not. The
// second 5-pool task therefore reads 1 without having been marked itself.
TEST_F(TaskManagerTest, AFivePoolRecordKeepsTheMarkOfItsPreviousTask) {
  const uint32_t routine = NewRoutine();
  const uint32_t old5 = Start(sym::StartTask5, routine);
  const uint32_t old30 = Start(sym::StartTask30, routine);
  Call(sym::MarkTask5, manager_, old5);
  Call(sym::MarkTask30, manager_, old30);
  Call(sym::KillTask5, manager_, old5);
  Call(sym::KillTask30, manager_, old30);
  // The killed task's handle finds no record, so this reads 0 although the mark is still in the
  // record.
  EXPECT_EQ(Call<uint32_t>(sym::GetTaskWord5, manager_, old5), 0u);

  EXPECT_EQ(Call<uint32_t>(sym::GetTaskWord5, manager_, Start(sym::StartTask5, routine)), 1u);
  const uint32_t new30 = Start(sym::StartTask30, routine);
  EXPECT_EQ(Call<uint32_t>(sym::GetTaskWord30, manager_, new30), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::MarkTask30, manager_, new30), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetTaskWord30, manager_, new30), 1u);
}

// Lower numbers run first, and an equal priority goes behind those already listed.
TEST_F(TaskManagerTest, PriorityTasksRunInPriorityOrderAndEqualOnesInCreationOrder) {
  const std::pair<uint32_t, const char*> created[] = {
      {5, "5 first"}, {3, "3"}, {5, "5 second"}, {1, "1"}};
  for (const auto& [priority, name] : created) {
    EXPECT_NE(Call<uint32_t>(sym::CreatePriorityTask, manager_, priority, Logging(name), 0u), 0u);
  }
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"1", "3", "5 first", "5 second"}));

  // A suspended entry is skipped.
  const uint32_t handle_of_3 = 2;
  // Handles follow creation, not priority: the entry with priority 3 was created second in a fresh
  // manager, so its handle is 2. State 0 suspends it.
  EXPECT_EQ(Call<uint32_t>(sym::SetPriorityTaskState, manager_, handle_of_3, 0u), 1u);
  ran_.clear();
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"1", "5 first", "5 second"}));
}

TEST_F(TaskManagerTest, TheThirtyFirstPriorityTaskIsRefused) {
  const uint32_t routine = NewRoutine();
  // Handles 1 to 30 are used up here. The refused start takes none and clearing the list leaves
  // the serial running, which is why the next entry gets 31.
  for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
    EXPECT_EQ(Call<uint32_t>(sym::CreatePriorityTask, manager_, i, routine, 0u), i + 1);
  }
  EXPECT_EQ(Call<uint32_t>(sym::CreatePriorityTask, manager_, 0u, routine, 0u), 0u);
  EXPECT_EQ(Serial(), kPriorityTaskCount);
  // Clearing the list lets new entries start again at the first.
  Call(sym::ClearPriorityList, manager_);
  EXPECT_EQ(Call<uint32_t>(sym::CreatePriorityTask, manager_, 0u, routine, 0u), 31u);
  EXPECT_EQ(Peek<uint32_t>(manager_ + offsetof(TaskManager, head)),
            manager_ + offsetof(TaskManager, entries));
}

// The parameters are copied into the record at the start, so the routine gets a pointer to that
// copy and not to the caller's buffer.
TEST_F(TaskManagerTest, RunTasksPassesObjectManagerHandleAndParameters) {
  const uint32_t parameters = Alloc(kTaskParameterSize);
  Poke<uint32_t>(parameters, 0xCAFEF00D);
  const uint32_t routine = NewRoutine();
  const uint32_t handle = Start(sym::StartTask20, routine, parameters);
  ClearCalls();
  Run();
  ASSERT_EQ(calls().size(), 1u);
  const uint32_t record = manager_ + offsetof(TaskManager, pool20);
  EXPECT_EQ(calls()[0].r[0], object_);
  EXPECT_EQ(calls()[0].r[1], manager_);
  EXPECT_EQ(calls()[0].r[2], handle);
  EXPECT_EQ(calls()[0].r[3], record + offsetof(TaskRecord, parameters));
  EXPECT_EQ(Peek<uint32_t>(record + offsetof(TaskRecord, parameters)), 0xCAFEF00Du);
}

// Apart from the owner, tasks are created in the reverse of the expected order, so a walk by
// creation or handle would fail here.
TEST_F(TaskManagerTest, RunsOwnerMainTaskAndPoolsInOrderAndThePriorityListLast) {
  // The owner routine is a plain word of the manager and has no handle, so it is poked directly.
  Poke<uint32_t>(manager_ + offsetof(TaskManager, owner), Logging("owner"));
  Call(sym::CreatePriorityTask, manager_, 0u, Logging("priority"), 0u);
  Start(sym::StartTask20, Logging("20"));
  Start(sym::StartTask30, Logging("30"));
  Start(sym::StartTask5, Logging("5"));
  Call(sym::InitMainTaskRecord, manager_, Logging("main"), 0u);
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"owner", "main", "5", "30", "20", "priority"}));

  // While paused only the priority list runs.
  SetWord(sym::ModulePauseWord, 1);
  ran_.clear();
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"priority"}));
}

// The walk passes the 5-pool, then the 30-pool, and looks at a record when it gets there. A start
// from the 5-pool fills record 1 of the 30-pool ahead of the walk and runs in this frame; a start
// from the 30-pool fills record 1 of the 5-pool, already passed, and waits for the next.
TEST_F(TaskManagerTest, TasksStartedAheadOfTheWalkRunInTheSameFrame) {
  const uint32_t late5 = Logging("late 5");
  const uint32_t early30 = Logging("early 30");
  // Captured by reference, so setting it to false stops the two routines from starting more tasks
  // in the second frame.
  bool first_frame = true;
  Start(sym::StartTask5, Logging("5 starts 30", [&](PPCContext&, uint8_t*) {
          if (first_frame) Start(sym::StartTask30, early30);
        }));
  Start(sym::StartTask30, Logging("30 starts 5", [&](PPCContext&, uint8_t*) {
          if (first_frame) Start(sym::StartTask5, late5);
        }));
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"5 starts 30", "30 starts 5", "early 30"}));
  first_frame = false;
  ran_.clear();
  Run();
  EXPECT_EQ(ran_, (std::vector<std::string>{"5 starts 30", "late 5", "30 starts 5", "early 30"}));
}

// A block takes size / 64 + 1 units of 64 bytes: 64 gives 2, 0 gives 1 and 100 gives 2. An exact
// multiple thus takes one unit more than its bytes fill.
TEST_F(TaskManagerTest, TaskMemoryIsTakenFirstFitAndKeptPerTask) {
  const uint32_t routine = NewRoutine();
  const uint32_t heap = Addr(sym::TaskMemoryHeap);
  const uint32_t first = Start(sym::StartTask30, routine);
  const uint32_t second = Start(sym::StartTask30, routine);
  // 64 bytes take two units, 0 bytes one.
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, first, 64u), heap);
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, second, 0u), heap + 128);
  // A task that owns a block gets it back, whatever the size.
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, first, 1000u), heap);
  // No task here has handle 999, so nothing is allocated.
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, 999u, 8u), 0u);

  // Killing the first task gives its two units back for the next.
  Call(sym::KillTask30, manager_, first);
  const uint32_t third = Start(sym::StartTask30, routine);
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, third, 100u), heap);
}

// Unit 0 is marked taken by hand, which leaves 399 of the 400. A size of 399 * 64 - 1 = 25535
// gives 398 + 1 = 399 units and fits from unit 1 on; 400 units do not fit, even with the first
// block freed.
TEST_F(TaskManagerTest, TaskMemoryHeapHoldsFourHundredUnits) {
  const uint32_t descriptor = Alloc(sizeof(TaskMemoryDescriptor));
  const uint32_t other = Alloc(sizeof(TaskMemoryDescriptor));
  Poke<uint8_t>(Addr(sym::TaskMemoryMap), 1);
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemoryUnits, descriptor, 399u * 64 - 1), 1u);
  // The halfword at offset 4 is the block's first unit, the one at offset 6 its number of units.
  EXPECT_EQ(Peek<uint16_t>(descriptor + 4), 1u);
  EXPECT_EQ(Peek<uint16_t>(descriptor + 6), 399u);
  Call(sym::FreeTaskMemory, descriptor);
  EXPECT_EQ(Peek<uint32_t>(descriptor), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::AllocTaskMemoryUnits, other, 400u * 64 - 1), 0u);
  EXPECT_EQ(Peek<uint16_t>(other + 6), 0u);
}

// The four tasks share one routine, so an empty log rules out each of them. The two 10-byte blocks
// take one unit apiece, hence the two map bytes checked.
TEST_F(TaskManagerTest, ReleaseEndsEveryTaskAndFreesItsMemory) {
  const uint32_t routine = Logging("task");
  Start(sym::StartTask5, routine);
  const uint32_t task = Start(sym::StartTask20, routine);
  Call(sym::AllocTaskMemory20, manager_, task, 10u);
  const uint32_t main = Call<uint32_t>(sym::InitMainTaskRecord, manager_, routine, 0u);
  Call(sym::AllocMainTaskMemory, main, 10u);
  Call(sym::CreatePriorityTask, manager_, 0u, routine, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ReleaseTaskManager, manager_), 1u);
  // `manager_` still points at the released record, and the walk over it has to find nothing to
  // run.
  Run();
  EXPECT_TRUE(ran_.empty());
  for (uint32_t unit = 0; unit < 2; ++unit) {
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::TaskMemoryMap) + unit), 0u) << unit;
  }
}

// The ensure call compares its routine with `initial`, not with the routine now set. Asking for
// `first` after the switch to `second` therefore leaves the task as it is, while asking for
// `second` restarts it.
TEST_F(TaskManagerTest, MainTaskRestartsOnlyForANewRoutine) {
  const uint32_t first = NewRoutine();
  const uint32_t second = NewRoutine();
  const uint32_t main = Call<uint32_t>(sym::EnsureMainTask, manager_, first, 0u);
  EXPECT_EQ(main, manager_ + offsetof(TaskManager, main));
  Call(sym::SetMainTaskRoutine, main, second);
  // Same initial routine: nothing changes.
  Call(sym::EnsureMainTask, manager_, first, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsMainTaskRoutine, manager_, second), 1u);
  Call(sym::EnsureMainTask, manager_, second, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::IsMainTaskRoutine, manager_, second), 1u);
  // The current routine was `second` before that call too, so this field is what shows the
  // restart.
  EXPECT_EQ(Peek<uint32_t>(main + offsetof(MainTaskRecord, initial)), second);
  Call(sym::KillMainTask, manager_);
  EXPECT_EQ(Call<uint32_t>(sym::IsMainTaskRoutine, manager_, 0u), 1u);
}

// What differs between the libraries: counting the runs in the frame
// tallies, and the second pool run of the speed mode.
struct TaskBuildRow {
  const BuildDescriptor* build;
  bool counts;
  bool doubles;
};

class TaskManagerBuildTest : public TaskManagerTest,
                             public ::testing::WithParamInterface<TaskBuildRow> {
 protected:
  TaskManagerBuildTest() : TaskManagerTest(*GetParam().build) {}
};

TEST_P(TaskManagerBuildTest, CountsRunsAndDoublesPoolRunsAsItsLibraryDoes) {
  const TaskBuildRow& row = GetParam();
  Start(sym::StartTask5, Logging("5"));
  Start(sym::StartTask30, Logging("30"));
  Call(sym::CreatePriorityTask, manager_, 0u, Logging("priority"), 0u);
  Run();
  const uint32_t counted = row.counts ? 1 : 0;
  EXPECT_EQ(WordAt(sym::FrameTallies, kPool5Tally), counted);
  EXPECT_EQ(WordAt(sym::FrameTallies, kPool30Tally), counted);
  // No 20-pool task was started, so this tally stays 0 in the counting libraries as well.
  EXPECT_EQ(WordAt(sym::FrameTallies, kPool20Tally), 0u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kPriorityTally), counted);

  // Speed mode 2 (the encounter phase word, as a composite's later phase
  // sets it) on an odd stage frame, the game block's guard word not 2.
  SetWord(sym::EnemyDefeatWord, 2);
  SetWord(sym::StageFrameCounter, 7);
  ran_.clear();
  Run();
  // The whole pool walk is repeated, rather than each task running twice in a row, and the
  // priority list still runs once.
  const std::vector<std::string> once = {"5", "30", "priority"};
  const std::vector<std::string> twice = {"5", "30", "5", "30", "priority"};
  EXPECT_EQ(ran_, row.doubles ? twice : once);

  // Never on an even frame, in speed mode 1, or with the guard word 2.
  const uint32_t guard = WordAt(sym::GameBlockPointer) + 84;
  const std::pair<const char*, std::function<void()>> quiet[] = {
      {"even frame", [&] { SetWord(sym::StageFrameCounter, 8); }},
      {"speed 1", [&] { SetWord(sym::SpeedModeWord, 1); }},
      {"guard 2", [&] { Poke<uint32_t>(guard, 2); }},
  };
  // The three words go back to the doubling state before each case, so that only the case's own
  // change can stop the second walk. The doubling libraries have to give `once` here too.
  for (const auto& [what, set_up] : quiet) {
    SCOPED_TRACE(what);
    SetWord(sym::SpeedModeWord, 2);
    SetWord(sym::StageFrameCounter, 7);
    Poke<uint32_t>(guard, 0);
    set_up();
    ran_.clear();
    Run();
    EXPECT_EQ(ran_, once);
  }
}

// Each row holds build, counts, doubles. The library string becomes part of the test name, so it
// has to be unique and limited to letters, digits and underscores for GoogleTest.
INSTANTIATE_TEST_SUITE_P(
    Libraries, TaskManagerBuildTest,
    ::testing::Values(TaskBuildRow{&kSelaRuzareraBuild, true, false},
                      TaskBuildRow{&kSelaNormalBuild, false, false},
                      TaskBuildRow{&kTamoRuzareraBuild, true, false},
                      TaskBuildRow{&kTamoNormalBuild, true, false},
                      TaskBuildRow{&kAmbrelRuzareraBuild, true, true},
                      TaskBuildRow{&kAmbrelNormalBuild, true, true},
                      TaskBuildRow{&kVostikRuzareraBuild, true, false},
                      TaskBuildRow{&kVostikNormalBuild, true, false}),
    [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
