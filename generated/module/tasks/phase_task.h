#pragma once
// The frame of the composite owners' phase tasks: a phase is an initialiser
// that runs once as a 5-pool task and a step routine that the initialiser
// switches its task record to; the step routine counts down timers, moves
// the owner through its main task record and waits for the mover to come to
// rest, and at its end starts the next phase's initialiser as a new 5-pool
// task and ends its own.

#include <cstdint>
#include <initializer_list>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// A 5-pool task routine's arguments.
struct PhaseTask {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<TaskManager> manager;
  uint32_t handle;

  // The task's block of task memory; 0 when the task has none and none can
  // be had. The heap hands a block out as its last user left it: a word the
  // initialiser doesn't write keeps what the heap held.
  template <typename Memory>
  gp<Memory> TakeMemory() const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, uint32_t{sizeof(Memory)}));
  }
  template <typename Memory>
  gp<Memory> Memory5() const {
    return gp<Memory>(c.Call<uint32_t>(sym::AllocTaskMemory5, manager, handle, 0u));
  }
  template <typename Work>
  gp<Work> OwnerWork() const {
    return gp<Work>(owner->work_address.get());
  }

  bool MoverIdle(CodeSymbol resting_routine) const {
    return manager->main.routine.get() == c.Address(resting_routine);
  }
  bool Runs30(uint32_t task) const { return c.Call<uint32_t>(sym::HasTask30, manager, task) != 0; }

  // Restarts the owner's main task with a move to (x, y) at a speed entry.
  void MoveOwner(CodeSymbol mover, uint32_t speed, int32_t x, int32_t y) const {
    StartWithWords(sym::InitMainTaskRecord, mover,
                   {speed, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
  }
  // Starts a task with a parameter block whose first words are given and
  // whose others are 0; its handle.
  uint32_t StartWithWords(CodeSymbol starter, CodeSymbol routine,
                          std::initializer_list<uint32_t> words) const {
    StackFrame frame(c.ctx, c.base, kTaskParameterSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
    uint32_t i = 0;
    for (uint32_t word : words) block[i++] = word;
    return c.Call<uint32_t>(starter, manager, c.Address(routine), block);
  }
  // Starts a task that reads no parameters; its handle.
  uint32_t Start(CodeSymbol starter, CodeSymbol routine) const {
    return c.Call<uint32_t>(starter, manager, c.Address(routine), 0u);
  }
  // Hands over to the next phase: its initialiser first, then this task
  // ends (also when the pool had no room for the next phase).
  uint32_t EndPhase(CodeSymbol next_init) const {
    Start(sym::StartTask5, next_init);
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
  // A task without its memory cannot go on: it ends.
  uint32_t EndWithoutMemory() const {
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
  void SwitchTo(CodeSymbol step) const {
    c.Call<uint32_t>(sym::SetTaskRoutine5, manager, handle, c.Address(step));
  }

  // Creates an object of `type` at (x, y) whose spawn parameter words 3, 4,
  // 5 and 6 are given; its other words are 0.
  void SpawnObject(uint32_t type, int32_t x, int32_t y, uint32_t word4, uint32_t word5,
                   uint32_t word6 = 0) const {
    StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(sizeof(ObjectRecord::parameters) / 4);
    block[3] = owner.address();
    block[4] = word4;
    block[5] = word5;
    block[6] = word6;
    c.Call<uint32_t>(sym::StartListedObject, type, x, y, block);
  }
};

// A phase timer: while it is non-zero it counts down (never below 0) and
// the frame is spent; true then.
inline bool CountingDown(be<int32_t>& timer) {
  if (timer.get() == 0) return false;
  timer = timer.get() - 1 < 1 ? 0 : timer.get() - 1;
  return true;
}

}  // namespace orvane::module
