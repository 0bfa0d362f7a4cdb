// The callback task: the task model's one-shot deferred action. Linked into a
// list, it calls its routine with its target at its turn, once, and then
// finishes, so the list frees it right after that turn.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"

namespace orvane::main_image {

gp<CallbackTask> NewCallbackTask(GuestContext& c, uint32_t target, uint32_t routine) {
  const gp<CallbackTask> task = GuestNew<CallbackTask>(c, sizeof(CallbackTask));
  if (!task) return task;
  InitCallbackTask(c, task, target, routine);
  return task;
}

// Neither the target nor the routine is checked: callers aim callbacks only
// at objects that outlive the list holding the callback.
void UpdateCallbackTask(GuestContext& c, gp<CallbackTask> task) {
  c.Call(task->routine, uint32_t(task->target));
  task->task.state = kTaskFinished;
}

XRT_GUEST_ROUTINE(sym::NewCallbackTask, NewCallbackTask);
XRT_GUEST_ROUTINE(sym::CallbackTask_Update, UpdateCallbackTask);

}  // namespace orvane::main_image
