// Small members that many task classes share: the step of every group that
// keeps its current state routine in its word +72, one empty destructor for
// the classes that own nothing beyond their task fields, and the signal task,
// whose done byte tells its creator that it has run or gone.
//
// The step-then-finish member of two task classes is Task::StepAndFinish.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"

namespace orvane::main_image {
namespace {

struct StateRoutineTask {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address, called with the task
};
XRT_CHECK_OFFSET(StateRoutineTask, state_routine, 72);

struct SignalTask {
  Task task;
  be<uint32_t> unset;  // not written by the constructor
  be<uint32_t> value;
  uint8_t cleared;
  uint8_t done;
  uint8_t pad26[2];
};
XRT_CHECK_OFFSET(SignalTask, value, 20);
XRT_CHECK_OFFSET(SignalTask, cleared, 24);
XRT_CHECK_OFFSET(SignalTask, done, 25);
XRT_CHECK_SIZE(SignalTask, 28);

// The state routine receives the registers as they came, and its result is
// the step's: a state routine that stores its successor runs that one on the
// next step, not in this one.
void RunStateRoutine(GuestContext& c, gp<StateRoutineTask> task) { c.Call(task->state_routine.get(), task); }

void EmptyTaskDestructor(GuestContext& c, gp<Task> task) { task->vtable = c.Address(sym::Task_vtable); }

gp<SignalTask> SignalTaskConstructor(GuestContext& c, gp<SignalTask> task, uint32_t value) {
  task->task.state = kTaskRunning;
  task->task.hidden = 0;
  task->value = value;
  task->cleared = 0;
  task->done = 0;
  task->task.vtable = c.Address(sym::SignalTask_vtable);
  return task;
}

void MarkSignalDone(GuestContext&, gp<SignalTask> task) { task->done = 1; }

// A signal task that is deleted before it ran counts as done too.
void SignalTaskDestructor(GuestContext& c, gp<SignalTask> task) {
  task->done = 1;
  task->task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StateMachineTask_Update, RunStateRoutine);
XRT_GUEST_ROUTINE(sym::StateMachineTask_Update2, RunStateRoutine);
XRT_GUEST_ROUTINE(sym::Task_EmptyDestructor, EmptyTaskDestructor);
XRT_GUEST_ROUTINE(sym::SignalTask_SignalTask, SignalTaskConstructor);
XRT_GUEST_ROUTINE(sym::SignalTask_MarkDone, MarkSignalDone);
XRT_GUEST_ROUTINE(sym::SignalTask_DeletingDestructor, DeleteWithBody<SignalTaskDestructor>);

}  // namespace orvane::main_image
