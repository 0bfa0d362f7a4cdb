#pragma once
// A composite owner for the tests of its tasks: an object record in use with
// a phased-target work area, a game block and a claimed task manager whose
// tasks a test runs frame by frame through the task runner.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/objects/phased_target_work.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class CompositeOwnerTest : public ModuleTest {
 protected:
  explicit CompositeOwnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(sizeof(PhasedTargetWork));
    game_block_ = Alloc(2048);
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + 2300, game_block_);
    Poke<uint32_t>(object_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + 36, manager_);
  }

  // A 20-pool task of `routine` with a parameter block of `words`.
  uint32_t Start(CodeSymbol routine, std::vector<uint32_t> words = {}) {
    const uint32_t block = Alloc(80);
    for (uint32_t i = 0; i < words.size(); ++i) Poke<uint32_t>(block + 4 * i, words[i]);
    return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), block);
  }
  // One frame of the owner's tasks.
  void Frame() { Call(sym::RunTasks, object_, manager_); }
  // Runs one task's current routine for one frame; its result.
  uint32_t RunTask(uint32_t handle) {
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
    EXPECT_NE(record, 0u);
    if (record == 0) return 0;
    GuestContext c = Guest();
    return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                            record + offsetof(TaskRecord, parameters));
  }
  // The routine the task runs now.
  uint32_t RoutineOf(uint32_t handle) {
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
    return record ? Peek<uint32_t>(record + offsetof(TaskRecord, routine)) : 0;
  }
  // How many running tasks of the owner's manager (or of `manager`) run
  // `routine`.
  size_t TasksAt(CodeSymbol routine, uint32_t manager = 0) {
    if (manager == 0) manager = manager_;
    size_t count = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0) continue;
      if (Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(routine)) ++count;
    }
    return count;
  }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory() {
    const uint32_t hog = Start(sym::GuestReturnOne);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory20, manager_, hog, 399u * 64u), 0u);
    ASSERT_EQ(Call<uint32_t>(sym::AllocTaskMemory20, manager_, Start(sym::GuestReturnOne), 0u), 0u);
  }

  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  void SetWork(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }

  uint32_t object_ = 0, work_ = 0, game_block_ = 0, manager_ = 0;
};

}  // namespace orvane::module
