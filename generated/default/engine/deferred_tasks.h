#pragma once
// One-shot tasks that defer an action on another task (hide, show, finish,
// suspend, resume, clear a list) to the moment their list reaches them.

#include "generated/default/engine/task_list.h"

namespace orvane::main_image {

// A task that calls `routine` once with `target`, then finishes.
struct CallbackTask {
  Task task;
  be<uint32_t> unused;
  be<uint32_t> target;
  be<uint32_t> routine;  // guest code address
};
XRT_CHECK_OFFSET(CallbackTask, target, 20);
XRT_CHECK_OFFSET(CallbackTask, routine, 24);
XRT_CHECK_SIZE(CallbackTask, 28);

// Fills a fresh callback task: its class, state 0, shown, the target and the
// routine. The link, the flag bytes and +16 keep what the allocation left.
inline void InitCallbackTask(GuestContext& c, gp<CallbackTask> task, uint32_t target, uint32_t routine) {
  task->target = target;
  task->routine = routine;
  task->task.state = kTaskRunning;
  task->task.vtable = c.Address(sym::CallbackTask_vtable);
  task->task.hidden = 0;
}

// A new callback task (through the sprite code's factory), or 0.
gp<Task> NewCallback(GuestContext& c, uint32_t target, CodeSymbol routine);

void HideTask(GuestContext& c, gp<Task> task);
void ShowTask(GuestContext& c, gp<Task> task);
void FinishTask(GuestContext& c, gp<Task> task);
void SuspendTask(GuestContext& c, gp<Task> task);
void ResumeTask(GuestContext& c, gp<Task> task);

gp<Task> NewDeleteAllTask(GuestContext& c, gp<TaskList> list);

}  // namespace orvane::main_image
